// The web tile layer's KML network links and bounding-box links, drawn over the tiles:
// documents and answers are fetched into private temporary files (deleted on every way
// out, a cancel included), KMZ archives are opened through the archive reader (which
// refuses entry names that leave its folder), overlay images are kept in the tile caches
// under the "kml" and "kml2" folders, and the documents are read by the KML reader the
// import registers.
#include <atomic>
#include <memory>

#include "foundation/KwDirectory.h"
#include "foundation/KwLog.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwUnzip.h"
#include "geometry/core/RectOutcode.h"
#include "graphics/KwDib.h"
#include "model/base/CoordInfo.h"
#include "online/tiles/CJCocoTiles.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/tiles/CJKmlReaderPort.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"
#include "render/view/VltScreenOverlay.h"

namespace {

bool Overlaps(const _FRECT& a, const _FRECT& b) { return RectOutsideRect(a, b) == 0; }

bool Contains(const KwString& text, KwStringView part) { return text.find(part) != KwString::npos; }

// A fetched file that is deleted when the drawing of its link ends, whichever way.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() { Drop(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void Set(KwString path) {
    Drop();
    m_path = std::move(path);
  }
  void Drop() {
    if (!m_path.empty()) KwDeleteFile(m_path, 0);
    m_path.clear();
  }
  const KwString& Path() const { return m_path; }

 private:
  KwString m_path;
};

// GETs the URL into a new private temporary file; the file's path when the answer was
// 200, empty otherwise with nothing left behind.
KwString FetchToTemp(const KwString& url, const char16_t* prefix, const char16_t* extension, TempFile& holder) {
  KwString name;
  std::unique_ptr<CFile> file = prefix ? KwCreateNamedTempFile(prefix, extension, name, 0) : KwCreateTempFileNamed(name, 0);
  if (!file || name.empty()) return KwString();
  holder.Set(name);
  const int status = CJHttpGet(url, file.get());
  file->Close();
  if (status != 200) {
    holder.Drop();
    return KwString();
  }
  return name;
}

KwString ResolveHref(const KwString& base, const KwString& href) {
  if (Contains(href, u"http")) return href;
  const size_t slash = base.rfind(u'/');
  return CJCollapseDotDot((slash == KwString::npos ? KwString() : base.substr(0, slash + 1)) + href);
}

CJKmlReaderPort* KmlReader() {
  Runtime* runtime = Runtime::Current();
  CJKmlReaderPort* port = runtime ? runtime->Find<CJKmlReaderPort>() : nullptr;
  static std::atomic<bool> logged{false};
  if (!port && !logged.exchange(true)) KwLogPrint(u"KML reading is not available");
  return port;
}

// The overlay image: from the memory cache or the cache file under `folder`, else fetched
// and decoded (PNG, then JPEG) into that file; null when it cannot be had, and then no
// file is left. `keep` holds an image the memory cache could not take.
const std::vector<uint8_t>* OverlayImage(VltCJBK& layer, const KwString& folder, const KwString& href,
                                         bool anyStatus, uint32_t& transparency, PackedDib& keep) {
  const KwString path = folder + CJUrlCacheName(href);
  const bool jpeg = href.size() > 1 && href.find(u".jpg", 1) != KwString::npos;
  transparency = 0;
  if (const PackedDib* cached = layer.LoadCachedTile(path, VltCJBK::kLoadCacheFile | VltCJBK::kLoadNormaliseBelow24,
                                                      jpeg ? 1 : 0, &transparency))
    return cached;
  const int status = CJHttpDownloadFile(href, path);
  if (!(anyStatus ? status != 0 : status == 200)) {
    KwDeleteFile(path, 0);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  CJReadTileFile(path, bytes);
  PackedDib dib = bytes.empty() ? PackedDib() : CJDecodeTile(bytes, false, &transparency);
  if (dib.empty() && !bytes.empty()) dib = CJDecodeTile(bytes, true, &transparency);
  if (dib.empty()) {
    KwDeleteFile(path, 0);
    return nullptr;
  }
  dib = CJConvertTileDib(std::move(dib), nullptr, nullptr, transparency);
  if (CJMemCacheGet()) {
    auto owned = std::make_unique<CJTileImage>(std::move(dib));
    const CJTileImage* image = owned.get();
    CJMemCacheAdd(&layer, path, std::move(owned), int32_t(transparency));
    return image;
  }
  keep = std::move(dib);
  return &keep;
}

void DrawOverlay(VltPaint& paint, const std::vector<uint8_t>* image, const _FRECT& box, uint32_t transparency,
                 int opacity) {
  if (!image) return;
  _FPOINT corners[4];
  box.ToCornerPoints(corners);
  const bool keyed = (transparency & 0x80000000u) != 0;
  const bool blend = opacity >= 1 && opacity <= 254;
  paint.DrawDib(image, corners, 0xFFFFFF, nullptr, keyed ? 1 : 0, keyed ? (transparency & 0xFFFFFF) : 0xFFFFFF,
                blend ? kImageAlpha : kImageOpaque, blend ? uint8_t(opacity) : 0, kDrawDibLatitudeRows);
}

// The painter's view in degrees again, after a nested project reset it.
void ViewInDegrees(VltPaint& paint) {
  CoordInfo degrees;
  degrees.SetCoordType(CoordInfoData::kTypeDegrees);
  paint.BeginLayerCoordConversion(&degrees, 1, nullptr);
}

}  // namespace

bool VltCJBK::DrawKmlLinks(VltPaint& paint, const _FRECT& view, int passOn) {
  // The links are drawn with the plain drawing layer, never into the anti-aliased surface.
  paint.SuspendGdiContext();
  KwString attribution;
  int total = 0;
  for (size_t k = networkLinks.size(); k-- > 0;) {
    CJNetworkLink& link = networkLinks[k];
    if (link.shown <= 0) continue;
    linkTitle.clear();
    int n = 0;
    if (link.kind == CJNetworkLink::kKindKml) {
      if (link.region.maxx - link.region.minx <= 0 || Overlaps(link.region, view))
        n = DrawKmlLink(paint, link.url, view, link.opacity, passOn);
    } else {
      n = DrawBboxLink(paint, link.url, view, link.opacity);
    }
    if (n > 0) {
      std::vector<VltScreenOverlay*> overlays;
      for (const auto& o : link.overlays)
        if (auto* screen = dynamic_cast<VltScreenOverlay*>(o.get())) overlays.push_back(screen);
      if (!overlays.empty()) paint.AddOverlayItems(overlays);
      if (!attribution.empty()) attribution += u"  ";
      attribution += linkTitle.empty() ? link.title : linkTitle;
    }
    total += n;
  }
  paint.ResumeGdiContext();
  if (!attribution.empty()) attributionTitle = attribution;
  return total > 0;
}

int VltCJBK::DrawBboxLink(VltPaint& paint, const KwString& url, const _FRECT& view, int opacity) {
  CJKmlReaderPort* reader = KmlReader();
  if (!reader) return 0;
  TempFile answer;
  const KwString request = KwFormat(u"%s?BBOX=%.9f,%.9f,%.9f,%.9f", url, view.minx, view.miny, view.maxx, view.maxy);
  const KwString path = FetchToTemp(request, nullptr, nullptr, answer);
  if (path.empty()) return 0;
  std::unique_ptr<CJKmlDocument> document = reader->Read(path);
  if (!document) return 0;
  const KwString folder = CJCacheFolder4(nullptr) + u"kml/";
  KwCreateDirectories(folder);
  int count = 0;
  for (size_t i = document->overlays.size(); i-- > 0;) {
    const CJKmlGroundOverlay& o = document->overlays[i];
    uint32_t transparency = 0;
    PackedDib keep;
    DrawOverlay(paint, OverlayImage(*this, folder, o.href, false, transparency, keep), o.box, transparency, opacity);
    ++count;
  }
  return count;
}

int VltCJBK::DrawKmlLink(VltPaint& paint, const KwString& url, const _FRECT& view, int opacity, int passOn) {
  CJKmlReaderPort* reader = KmlReader();
  if (!reader) return 0;
  TempFile downloaded;
  KwString file = url;
  if (Contains(url, u"http")) {
    file = FetchToTemp(url, u"KmlLink", u".kml", downloaded);
    if (file.empty()) return 0;
  }
  if (paint.CheckCancel()) return 0;
  // The archive reader removes what it extracted when it goes, at the end of this call.
  KwUnzip archive;
  if (Contains(url, u".kmz")) {
    std::vector<KwString> names;
    if (archive.Open(file) > 0 && archive.GetEntryNames(names) > 0)
      for (const KwString& name : names) {
        KwString extracted;
        if (!archive.ExtractEntryToTemp(name, extracted)) continue;
        if (name.size() >= 4 && KwAsciiEqualNoCase(KwStringView(name).substr(name.size() - 4), u".kml")) {
          downloaded.Drop();
          file = extracted;
          break;
        }
      }
  }
  if (paint.CheckCancel()) return 0;
  std::unique_ptr<CJKmlDocument> document = reader->Read(file);
  if (!document) return 0;

  int sum = 0;
  for (const CJKmlNestedLink& link : document->links) {
    const KwString href = ResolveHref(url, link.href);
    if (link.region.maxx - link.region.minx <= 0) {
      sum += DrawKmlLink(paint, href, view, opacity, passOn);
    } else if (Overlaps(link.region, view)) {
      if (paint.CheckCancel()) return 0;
      if (paint.WorldLengthToDevice(link.region.maxx - link.region.minx, 1) < link.lodMinPixels + 1) break;
      sum += DrawKmlLink(paint, href, view, opacity, passOn);
    }
  }
  // A nested document that drew stands for this one.
  if (sum > 0) return sum;

  if (std::unique_ptr<VltPaintProject> project = document->BuildProject(opacity)) {
    paint.PaintNestedProject(project.get());
    ViewInDegrees(paint);
  }

  const KwString folder = CJCacheFolder4(nullptr) + u"kml2/";
  KwCreateDirectories(folder);
  int count = 0;
  for (size_t i = document->overlays.size(); i-- > 0;) {
    const CJKmlGroundOverlay& o = document->overlays[i];
    if (!Overlaps(o.box, view)) continue;
    if (paint.CheckCancel()) return 0;
    uint32_t transparency = 0;
    PackedDib keep;
    const std::vector<uint8_t>* image =
        OverlayImage(*this, folder, ResolveHref(url, o.href), true, transparency, keep);
    if (image && o.x >= 0 && o.y >= 0 && o.w >= 1 && o.h >= 1) {
      const auto view = ViewDib(image);
      const int height = view ? int(view->Height()) : 0;
      const PackedDib part = DibCopyRect(image, o.x, height - o.y - o.h, o.w, o.h);
      DrawOverlay(paint, part.empty() ? nullptr : &part, o.box, transparency, opacity);
    } else {
      DrawOverlay(paint, image, o.box, transparency, opacity);
    }
    linkTitle = o.name;
    ++count;
  }
  return count;
}
