#include "app/view/ViewLinks.h"

#include <algorithm>
#include <filesystem>

#include "app/view/CTrHoundView.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwUnzip.h"
#include "foundation/KwUrlFile.h"
#include "model/base/DispModeBlock.h"
#include "model/db/VltBlob.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"
#include "render/view/VltHitList.h"
#include "render/view/VltHitListSink.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr uint32_t kTestOnly = 0x80000000u, kKeyShift = 0x4, kKeyControl = 0x8;
constexpr uint32_t kNearestOptions = 18;
constexpr const char16_t* kPictureExtensions[] = {u".png", u".jpg", u".tif", u".bmp", u".gif"};
// What a project's link may open on this machine: documents, never programs or scripts.
constexpr const char16_t* kDataExtensions[] = {
    u".png", u".jpg", u".jpeg", u".tif", u".tiff", u".bmp", u".gif", u".pdf", u".txt", u".csv", u".htm",
    u".html", u".xml", u".kml", u".kmz", u".rtf", u".doc", u".docx", u".xls", u".xlsx", u".ppt", u".pptx",
    u".odt", u".ods", u".odp", u".mp3", u".wav", u".mp4"};

std::filesystem::path PathOf(const KwString& s) { return std::filesystem::path(KwUtf16ToUtf8(s)); }

KwString Lower(KwString s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return s;
}

bool EndsWithAny(const KwString& path, std::initializer_list<const char16_t*> list) {
  const KwString lower = Lower(path);
  for (const char16_t* ext : list) {
    const KwString e(ext);
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

bool IsPicture(const KwString& path) {
  const KwString ext = Lower(KwUtf8ToUtf16(PathOf(path).extension().string()));
  return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                     [&](const char16_t* e) { return ext == e; });
}

bool IsWebAddress(const KwString& text) {
  return KwAsciiStartsNoCase(text, u"http://") || KwAsciiStartsNoCase(text, u"https://");
}

bool Confirm(ViewLinkServices& s, const KwString& question) {
  if (s.confirm) return s.confirm(question);
  return KwGetUiServices().MessageBoxes().Show(question, KwString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool Open(ViewLinkServices& s, const KwString& target) {
  return s.open ? s.open(target) : KwGetUiServices().Launcher().Open(target);
}

// A new private folder for one operation's files inside the program's temporary folder.
KwString MakeOperationFolder() {
  const KwString temp = KwGetTempFolder();
  if (temp.empty()) return {};
  KwString name;
  KwMakeTempName(name, temp.c_str(), u"link", u"");
  std::error_code ec;
  if (name.empty() || !std::filesystem::create_directory(PathOf(name), ec)) return {};
  std::filesystem::permissions(PathOf(name), std::filesystem::perms::owner_all, ec);
  return name + u"/";
}

KwString StemOf(const KwString& path) { return KwUtf8ToUtf16(PathOf(path).stem().string()); }

// Opens one written attachment: a picture in the viewer when allowed, else through the gate.
bool OpenWrittenFile(const KwString& path, bool viewerAllowed, ViewLinkServices& s) {
  if (viewerAllowed && IsPicture(path) && s.showImage && s.showImage(path, StemOf(path))) return true;
  if (!IsOpenableDataFile(path)) return false;
  if (!Confirm(s, KwFormat(u"次のファイルを開きますか？\n\n%s", path.c_str()))) return false;
  return Open(s, path);
}

// A KML or KMZ link on the web: downloaded, the KML (the last one of a KMZ) imported.
bool ImportWebKml(const KwString& link, ViewLinkServices& s) {
  if (!s.importKml) return false;
  std::unique_ptr<CFile> in = s.download ? s.download(link) : KwOpenFile(link);
  if (!in) return false;
  const bool kmz = EndsWithAny(link, {u".kmz"});
  KwString temp;
  std::unique_ptr<CFile> out = KwCreateNamedTempFile(u"KMLLink", kmz ? u".kmz" : u".kml", temp, 0);
  if (!out || temp.empty()) return false;
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    const uint32_t n = in->Read(buffer.data(), uint32_t(buffer.size()));
    if (n == 0) break;
    out->Write(buffer.data(), n);
  }
  out->Close();
  in->Close();
  KwString file = temp;
  KwUnzip archive;
  std::vector<KwString> entries;
  if (kmz) {
    file = link;
    if (archive.Open(temp) > 0 && archive.ExtractToTemp(entries, 0))
      for (const KwString& e : entries)
        if (EndsWithAny(e, {u".kml"})) file = e;
  }
  const size_t slash = link.rfind(u'/');
  const KwString folder = slash == KwString::npos ? link : link.substr(0, slash + 1);
  const bool imported = s.importKml(file, CollapseUrlDotDot(folder));
  std::error_code ec;
  std::filesystem::remove(PathOf(temp), ec);
  return imported;
}

}  // namespace

std::vector<VltLayer*> ViewSearchLayers(VltMgr& project, VltDispMode* mode, double scale, bool others, bool tipFlags) {
  std::vector<VltLayer*> out;
  VltLayer* current = project.GetCurrentLayer();
  const bool scaleFore = mode && mode->Block().FlagSet(DispModeBlockAt::Foreground)[DispFlagAt::ScaleCtrl];
  const bool scaleBack = mode && mode->Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::ScaleCtrl];
  if (current && !(tipFlags && current->GetNoQDisp(false)) && (!scaleFore || current->IsVisibleAtScale(scale)))
    out.push_back(current);
  if (!others) return out;
  std::vector<uint32_t> order;
  project.GetLayerOrder(order);
  for (uint32_t id : order) {
    VltLayer* layer = project.GetLayerById(id);
    if (!layer || layer == current || layer->GetStatus() == 0 || (tipFlags && layer->GetNoQDisp(true))) continue;
    if (scaleBack && !layer->IsVisibleAtScale(scale)) continue;
    out.push_back(layer);
  }
  return out;
}

ViewLinkServices& GetViewLinkServices() {
  static ViewLinkServices services;
  return services;
}

KwString CollapseUrlDotDot(const KwString& text) {
  KwString s = text;
  for (;;) {
    const size_t p = s.find(u"/..");
    if (p == KwString::npos || p == 0) return s;
    const size_t cut = s.rfind(u'/', p - 1);
    const KwString head = cut == KwString::npos ? KwString() : s.substr(0, cut);
    s = head + s.substr(p + 3);
  }
}

bool IsOpenableDataFile(const KwString& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(PathOf(path), ec);
  if (ec || !std::filesystem::is_regular_file(st)) return false;
  using perms = std::filesystem::perms;
  if ((st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none) return false;
  const KwString ext = Lower(KwUtf8ToUtf16(PathOf(path).extension().string()));
  return std::any_of(std::begin(kDataExtensions), std::end(kDataExtensions), [&](const char16_t* e) { return ext == e; });
}

int32_t OpenLinkText(const KwString& text, ViewLinkServices& services) {
  if (text.empty()) return 0;
  if (IsWebAddress(text)) return Open(services, text) ? 1 : 0;
  return OpenWrittenFile(text, false, services) ? 1 : 0;
}

int32_t OpenAttachedFile(VltDb& db, int32_t field, int32_t record, ViewLinkServices& services) {
  _DBFIELD_DATA ref;
  if (!db.GetValueRef(field, record, ref, 10) || ref.IsNull || !ref.ValuePtr || ref.ValueLength == 0) return 0;
  const VltBlob blob = VltBlob::View(ref.ValuePtr, ref.ValueLength);
  if (!blob.IsValid() || blob.GetType() != VltBlob::kTypeFiles) return 0;
  std::vector<KwString> names;
  if (blob.ExtractFiles(KwString(), names, 1) <= 0 || names.empty()) return 0;
  const KwString folder = MakeOperationFolder();
  if (folder.empty()) return 0;
  std::vector<KwString> written;
  blob.ExtractFiles(folder, written, 0);
  for (size_t i = 0; i < written.size(); ++i) {
    // Only the first file may be a picture shown in the viewer; later pictures stay closed.
    if (IsPicture(written[i]) && i > 0) continue;
    OpenWrittenFile(written[i], i == 0, services);
  }
  if (services.addTempFiles) services.addTempFiles(written);
  return 1;
}

int32_t OpenLinkAtPoint(CTrHoundView& view, uint32_t flags, POINT client, int screenDpi,
                        ViewLinkServices& services) {
  VltMgr* project = view.GetMgr();
  if (!project || (flags & (kKeyShift | kKeyControl))) return 0;
  const bool test = (flags & kTestOnly) != 0;
  _FPOINT world{};
  if (!view.DevicePtToWorld(client, world)) return 0;
  double scale = 0;
  view.GetScale(scale);
  VltHitList hits;
  const _FPOINT tolerance = view.PixelsToWorldSize(screenDpi * 5 / 25.4);
  hits.toleranceX = tolerance.x;
  hits.toleranceY = tolerance.y;
  VltHitListSink sink(hits);
  for (VltLayer* layer : ViewSearchLayers(*project, view.GetDispMode(), scale, true, false))
    layer->FindNearest(world, kVltKindPnt, sink, kNearestOptions, scale);
  hits.SortByDistance();
  for (int32_t i = 0; i < hits.GetCount(); ++i) {
    VltLayer* layer = project->GetLayerById(uint32_t(hits.Hit(i).layerId));
    VltDb* db = layer ? layer->GetDb(kVltKindPnt) : nullptr;
    if (!db) continue;
    const int32_t record = hits.Hit(i).itemId;
    for (int32_t f = 0; f < db->GetFieldCount(); ++f) {
      const VltDbField* field = db->GetField(f);
      if (!field) continue;
      if (field->Type == kVltTypeBlob) {
        if (test) return 1;
        if (OpenAttachedFile(*db, f, record, services) == 1) return 1;
      } else if (field->Flags & VltDbField::kRelation) {
        KwString text;
        db->GetValueText(f, record, text, 4096, true);
        if (text.empty()) continue;
        if (test) return 1;
        if (OpenLinkText(text, services) == 1) return 1;
      }
    }
  }
  return 0;
}

int32_t OnTipLinkClick(VltMgr* project, const _ITEMID& item, const KwString& text, ViewLinkServices& services) {
  KwString link = text.substr(0, std::min<size_t>(text.size(), 1024));
  if (link.size() >= 2 && (link.front() == u'"' || link.front() == u'\'') && link.back() == link.front())
    link = link.substr(1, link.size() - 2);
  const KwString lower = Lower(link);
  if (!KwAsciiStartsNoCase(lower, u"http")) {
    static constexpr const char16_t* kLinked[] = {u".png", u".jpg", u".tif", u".bmp", u".gif", u".pdf"};
    if (std::none_of(std::begin(kLinked), std::end(kLinked),
                     [&](const char16_t* e) { return lower.find(e) != KwString::npos; }))
      return 0;
    VltLayer* layer = project ? project->GetLayerById(uint32_t(item.LayerId)) : nullptr;
    VltDb* db = layer ? layer->GetDb(item.Kind) : nullptr;
    if (!db) return 0;
    std::vector<int32_t> records{item.ItemId};
    if (item.Kind == kVltKindPnt) {
      // The points within 10 m of the item: pictures of stacked points are found as well.
      if (const VltPnt* p = layer->GetPnt(item.ItemId)) {
        double dx = 0, dy = 0;
        if (layer->MetresToNativeLength(10, &dx, &dy, &p->Pos)) {
          KwIntArray near;
          layer->PickPntsInRect(p->Pos, dx, dy, near, false, false, nullptr, 0);
          if (near.GetSize() > 0) records.assign(near.GetData(), near.GetData() + near.GetSize());
        }
      }
    }
    for (int32_t record : records)
      for (int32_t f = 0; f < db->GetFieldCount(); ++f) {
        const VltDbField* field = db->GetField(f);
        if (!field || field->Type != kVltTypeBlob) continue;
        KwString value;
        db->GetValueTextEx(f, record, value, 256, true);
        if (Lower(value).find(lower) != KwString::npos && OpenAttachedFile(*db, f, record, services) == 1) return 1;
      }
    return 0;
  }
  if (EndsWithAny(lower, {u".kml", u".kmz"}) && ImportWebKml(link, services)) return 1;
  // Anything else goes through the gate; the tooltip never opens it a second time.
  OpenLinkText(link, services);
  return 1;
}
