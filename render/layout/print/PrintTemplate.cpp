#include "render/layout/print/PrintTemplate.h"

#include <cmath>
#include <optional>
#include <vector>

#include "foundation/KwDirectory.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "geometry/datum/Convert2000.h"
#include "model/base/CoordInfo.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/LayerDisp.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerServices.h"
#include "model/project/VltMgr.h"
#include "online/tiles/CJOuterMapUrl.h"
#include "platform/KwLastError.h"
#include "raster/image/VltImage.h"
#include "render/layout/VltPrintInfo.h"
#include "render/layout/picture/VltPicture.h"
#include "render/layout/print/DegreeTicks.h"
#include "render/layout/print/FrameText.h"
#include "render/paint/VltPaintNeighbours.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kTextRoom = 8191, kPathRoom = 2047;

bool IsAddress(const KwString& path) {
  const int scheme = KwUrlScheme(path.c_str());
  return scheme == 2 || scheme == 3;
}

bool StartsWithAt(const KwString& name) { return !name.empty() && name[0] == u'@'; }

std::vector<VltPicture*> Pictures(VltMgr& project) {
  std::vector<VltPicture*> out;
  for (int32_t i = 0; i < project.GetPictureCount(); ++i)
    if (auto* p = dynamic_cast<VltPicture*>(project.GetPictureBy(i, true))) out.push_back(p);
  return out;
}

void Grow(std::optional<_FRECT>& box, const _FRECT& r) {
  if (!box) box = r;
  else box->Union(r);
}

// The first existing file among the path made full against each base in turn (the last
// candidate when none exists). Template pictures and tables are local files only.
KwString Resolve(const KwString& path, std::initializer_list<KwString> bases, bool& exists) {
  KwString candidate;
  exists = false;
  if (path.empty() || IsAddress(path)) return candidate;
  for (const KwString& base : bases) {
    candidate = KwMakeFullPath(path, base);
    if (KwFileExists(candidate)) {
      exists = true;
      return candidate;
    }
  }
  return candidate;
}

// Reloads a picture's content from a file, keeping its place and size on the sheet.
void ReloadPicture(VltPicture& picture, const KwString& path) {
  CoordInfoData place;
  picture.GetCoordData(place);
  int32_t error = 0;
  picture.LoadFile(path, &error, nullptr);
  picture.SetCoordData(place);
  picture.Recalc();
}

KwString Record0Text(VltDb& table, int32_t field, int32_t room) {
  KwString value;
  table.GetValueText(field, 0, value, room, true);
  if (value.size() > size_t(room)) value.resize(size_t(room));
  return value;
}

}  // namespace

void ComputePrintCorners(VltMgr& document, const _ROTRECT& frame, _FPOINT corners[4]) {
  frame.GetCorners(corners);
  VltLayer* layer = document.GetCurrentLayer();
  if (frame.angle == 0 || !layer || !layer->IsDegree()) return;
  // A turned frame in degrees is turned in the plane of its UTM zone, where the turn keeps
  // its angles, and taken back to degrees.
  _ROTRECT upright = frame;
  upright.angle = 0;
  _FPOINT flat[4];
  upright.GetCorners(flat);
  const _FPOINT centreLl{frame.cx, frame.cy, 0};
  const int zone = int(std::floor((frame.cx + 180) / 6)) + 1;
  _FPOINT centre;
  if (!layer->DegToTm(centreLl, centre, frame.cx)) return;
  const double a = -frame.angle * kPi / 180;
  for (int i = 0; i < 4; ++i) {
    _FPOINT u;
    if (!layer->DegToTm(flat[i], u, frame.cx)) return;
    const double x = u.x - centre.x, y = u.y - centre.y;
    const _FPOINT turned{x * std::cos(a) - y * std::sin(a) + centre.x, x * std::sin(a) + y * std::cos(a) + centre.y, 0};
    _FPOINT ll;
    if (!layer->TmToDeg(turned, ll, zone)) return;
    corners[i] = ll;
  }
}

namespace {

void ExpandLayerTexts(VltMgr& templ, const FrameTextContext& context) {
  for (VltLayer* layer : templ.CollectLayers()) {
    for (int32_t kind : {2, 1, 3, 4}) {
      VltDb* db = layer->GetDb(kind);
      if (!db) continue;
      const int32_t records = db->GetCount(0);
      for (int32_t f = 0; f < db->GetFieldCount(); ++f) {
        const VltDbField* field = db->GetField(f);
        if (!field || field->GetStorageClass() != 0) continue;
        for (int32_t r = 1; r <= records; ++r) {
          KwString value;
          db->GetValueText(f, r, value, kTextRoom, true);
          if (value.find(u'%') == KwString::npos && value.find(u'％') == KwString::npos) continue;
          db->SetValueText(f, r, ExpandTemplateText(context, value).c_str(), 0);
        }
      }
    }
  }
}

void SetViewPictures(VltMgr& templ, VltMgr& document, double scale, const _ROTRECT& viewFrame) {
  for (VltPicture* picture : Pictures(templ)) {
    if (picture->GetKind() != kPictureView) continue;
    const KwString name = picture->GetName();
    static constexpr KwStringView kArea = u"@VIEWAREA@", kAreaEx = u"@VIEWAREAEX@";
    if (const size_t at = name.find(kArea); at != KwString::npos) {
      double factor = KwWtof(name.substr(at + kArea.size()));
      if (!(factor >= 1)) factor = 1;
      picture->ViewProjectName = document.GetName();
      picture->ViewMode = 1;
      picture->ViewScale = scale * factor;
    } else if (const size_t ex = name.find(kAreaEx); ex != KwString::npos) {
      const KwString rest = name.substr(ex + kAreaEx.size());
      const size_t sep = rest.find(u'@');
      if (sep == KwString::npos || sep == 0) continue;
      const size_t end = rest.find(u'@', sep + 1);
      if (end == KwString::npos || end == sep + 1) continue;
      const double factor = KwWtof(rest.substr(sep + 1, end - sep - 1));
      picture->ViewProjectName = rest.substr(0, sep);
      picture->ViewMode = 3;
      picture->ViewFrame = viewFrame;
      picture->ViewFrame.width *= factor;
      picture->ViewFrame.height *= factor;
    }
  }
}

}  // namespace

int QRCodeZoom(double scale) {
  int zoom = 18;
  for (double limit = 1000; zoom > 5 && scale > limit; limit *= 2) --zoom;
  return zoom;
}

namespace {

void FillQRCodeLayers(VltMgr& templ, VltMgr& document, double scale, const _ROTRECT& viewFrame) {
  VltLayer* current = document.GetCurrentLayer();
  for (VltLayer* layer : templ.CollectLayers()) {
    if (layer->GetName() != u"@QRCode" || !current) continue;
    _FPOINT ll;
    if (!current->NativeToLonLat(_FPOINT{viewFrame.cx, viewFrame.cy, 0}, ll)) continue;
    if (!current->IsJgd()) {
      Convert2000& service = Convert2000Shared();
      service.Load();
      _FPOINT jgd = ll;
      service.TokyoToJgd(ll, jgd, 1);
      ll = jgd;
    }
    const int32_t map = layer->GetKeyInt(u"QRMap", 0);
    const int32_t level = std::clamp(layer->GetKeyInt(u"QRLevel", 2), 0, 3);
    const int32_t zoom = std::clamp(layer->GetKeyInt(u"Zoom", QRCodeZoom(scale)), 5, 18);
    const KwString url = CJOuterMapUrl(map, ll.x, ll.y, zoom);
    const auto dib = VltPaintNeighbours::Current().Ui().MakeQRCodeDib(url, level, 1);
    if (!dib || dib->empty()) {
      KwSetLastError(kKwErrNotAvailable, u"no QR code for the print template: no QR encoder took the link " + url);
      continue;
    }
    VltLayerServices* services = VltLayerServicesFind();
    if (!services || !services->imageFactory) {
      KwSetLastError(kKwErrNotAvailable, u"no QR code for the print template: no raster images are available");
      continue;
    }
    std::unique_ptr<VltLayerImage> image = services->imageFactory->CreateImage();
    auto* raster = image ? dynamic_cast<VltImage*>(image->GetXmlObject()) : nullptr;
    if (!raster) continue;
    raster->SetDib(PackedDib(*dib));
    CoordInfoData place;
    image->SetCoordParam(layer->GetCoordParam(place));
    layer->SetImage(std::move(image), nullptr, 1);
    layer->GetLayerBkImage().Disp = 1;
  }
}

}  // namespace

std::unique_ptr<VltMgr> LoadPrintTemplateProject(KwStringView fileName, KwStringView documentPath) {
  const KwString path = KwMakeFullPath(fileName, documentPath);
  if (IsAddress(path)) {
    KwSetLastError(2, u"print templates are read from local files only: " + path);
    return nullptr;
  }
  auto templ = std::make_unique<VltMgr>(1);
  int32_t error = 0;
  if (!templ->LoadFile(path, &error, nullptr)) return nullptr;
  VltLayer* layer = templ->GetCurrentLayer();
  if (!layer || !layer->IsPaper()) {
    KwSetLastError(1002, u"not a print template (no current layer in paper coordinates): " + path);
    return nullptr;
  }
  VltMgr::PrepareLayers(templ.get());
  return templ;
}

std::unique_ptr<VltDb> LoadPrintTemplateDb(KwStringView fileName, int32_t index, KwStringView templatePath,
                                           KwStringView documentPath) {
  const KwString name(fileName);
  if (IsAddress(name)) {
    KwSetLastError(2, u"print template tables are read from local files only: " + name);
    return nullptr;
  }
  auto table = std::make_unique<VltDb>();
  int32_t error = 0;
  bool loaded = table->LoadFile(KwMakeFullPath(name, templatePath), &error, nullptr);
  if (!loaded) {
    table = std::make_unique<VltDb>();
    loaded = table->LoadFile(KwMakeFullPath(name, documentPath), &error, nullptr);
  }
  if (!loaded || index < 0 || table->GetCount(0) < index) return nullptr;
  if (index > 0) table->CopyRecord(0, index, 0);
  return table;
}

int TemplateContentExtent(VltMgr* templ, _FRECT& out, int32_t flags) {
  out = _FRECT{};
  if (!templ) return 0;
  VltLayer* current = templ->GetCurrentLayer();
  std::optional<_FRECT> box;
  std::optional<CoordInfo> first;
  std::vector<VltLayer*> layers;
  for (VltLayer* layer : templ->CollectLayers())
    if ((layer->GetStatus() != 0 || layer == current) && !StartsWithAt(layer->GetName()) && layer->IsPaper())
      layers.push_back(layer);
  for (VltLayer* layer : layers) {
    _FRECT r{};
    int32_t n = layer->GetExtent(1, false, 0, r);
    n = layer->GetExtent(4, false, n, r);
    if (n <= 0) continue;
    Grow(box, r);
    if (!first) first = *layer;
  }
  if (!box) {
    for (VltLayer* layer : layers) {
      _FRECT r{};
      if (!layer->CoordInfo::GetExtent(r)) continue;
      Grow(box, r);
      if (!first) first = *layer;
    }
  }
  const int32_t excluded = templ->GetKeyInt(u"@BkPictureFlag", 0);
  for (VltPicture* picture : Pictures(*templ)) {
    if (picture->GetStatus() == 0 || StartsWithAt(picture->GetName())) continue;
    const int32_t kind = picture->GetKind();
    if (((excluded & 1) && kind == kPictureScaleBar) || ((excluded & 2) && kind == kPictureCompass) ||
        ((excluded & 4) && kind == kPicturePalette) || ((excluded & 8) && kind == kPictureImage))
      continue;
    CoordInfo paper(*picture);
    paper.ConvertToRect(0);
    if (current) paper.SetScaleDenominator(current->GetScaleDenominator());
    paper.ConvertToPaper();
    _FRECT r{};
    if (!paper.IsPaper() || !paper.GetExtent(r)) continue;
    Grow(box, r);
    if (!first) first = static_cast<const CoordInfo&>(*picture);
  }
  if (!box) return 0;
  out = *box;
  if (!(flags & 1) && first) {
    _FPOINT a, b;
    first->NativeToPaper(_FPOINT{out.minx, out.miny, 0}, a);
    first->NativeToPaper(_FPOINT{out.maxx, out.maxy, 0}, b);
    out = _FRECT{a.x, a.y, b.x, b.y};
  }
  return 1;
}

int GetPrintMargins(VltMgr* templ, _FRECT& m) {
  m = _FRECT{};
  _FRECT content;
  if (!templ || !TemplateContentExtent(templ, content, 0)) return 0;
  VltLayer* current = templ->GetCurrentLayer();
  const double w = current ? current->Data().PaperSize[0] : 0, h = current ? current->Data().PaperSize[1] : 0;
  m.minx = -content.minx;
  m.miny = -content.miny;
  m.maxx = content.maxx - w;
  m.maxy = content.maxy - h;
  const auto atLeast = [&](const char16_t* key, double& side, double absent) {
    side = std::max(side, templ->GetKeyDouble(key, absent));
  };
  atLeast(u"LeftMargin", m.minx, 0);
  atLeast(u"RightMargin", m.maxx, 0);
  atLeast(u"TopMargin", m.miny, 0);
  atLeast(u"BottomMargin", m.maxy, 0);
  atLeast(u"MarginX0", m.minx, m.minx);
  atLeast(u"MarginX1", m.maxx, m.maxx);
  atLeast(u"MarginY0", m.maxy, m.maxy);
  atLeast(u"MarginY1", m.miny, m.miny);
  m.minx = templ->GetKeyDouble(u"LeftMarginFIX", m.minx);
  m.maxx = templ->GetKeyDouble(u"RightMarginFIX", m.maxx);
  m.miny = templ->GetKeyDouble(u"TopMarginFIX", m.miny);
  m.maxy = templ->GetKeyDouble(u"BottomMarginFIX", m.maxy);
  return templ->GetKeyInt(u"MarginFIX", 0) != 0 ? 2 : 1;
}

int ApplyPrintTemplate(VltMgr* templ, VltMgr* document, double scale, const _ROTRECT& viewFrame, VltDb* table,
                       VltPrintInfo* printInfo) {
  if (!templ || !templ->GetCurrentLayer()) return 0;
  FrameTextContext context;
  context.document = document;
  context.scale = scale;
  context.keyHolder = templ;
  context.templateRecord = table;
  const KwString title = printInfo ? printInfo->GetName() : KwString();
  context.title = title.c_str();
  if (document) ComputePrintCorners(*document, viewFrame, context.corners);
  else viewFrame.GetCorners(context.corners);

  ExpandLayerTexts(*templ, context);

  const KwString templPath = templ->GetPathName();
  if (table) {
    const KwString tablePath = table->GetPathName();
    for (VltPicture* picture : Pictures(*templ)) {
      const int32_t field = table->FindField(KwStringView(picture->GetName()));
      if (field < 0) continue;
      bool exists = false;
      const KwString path = Resolve(Record0Text(*table, field, kPathRoom), {tablePath, templPath}, exists);
      if (exists) ReloadPicture(*picture, path);
    }
  }
  if (document) {
    const KwString docPath = document->GetPathName();
    for (VltPicture* picture : Pictures(*templ)) {
      const KwString key = u"@PicPath@" + picture->GetName();
      bool present = false;
      for (const VltKeyPair& pair : document->GetKeyList().GetPairs()) present = present || pair.key == key;
      if (!present) continue;
      bool exists = false;
      const KwString path = Resolve(document->GetKey(key.c_str()), {docPath, templPath}, exists);
      if (exists) ReloadPicture(*picture, path);
    }
  }
  if (table && document) {
    static constexpr KwStringView kKeyList = u"@KeyList@";
    for (int32_t f = 0; f < table->GetFieldCount(); ++f) {
      const VltDbField* field = table->GetField(f);
      if (!field || field->Name.size() <= kKeyList.size() || !KwAsciiStartsNoCase(field->Name, kKeyList)) continue;
      document->SetKey(field->Name.substr(kKeyList.size()).c_str(), Record0Text(*table, f, kPathRoom).c_str());
    }
  }
  if (document) {
    SetViewPictures(*templ, *document, scale, viewFrame);
    FillQRCodeLayers(*templ, *document, scale, viewFrame);
    AddTemplateDegreeTicks(*templ, *document, viewFrame);
    AddTemplateNorthMarks(*templ, *document);
  }
  return 1;
}
