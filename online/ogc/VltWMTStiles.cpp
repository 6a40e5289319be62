// The WMTS client's tile supply: the address of a tile, its disk cache file, the memory
// cache of recent tile images, the failed tiles, and fetching at once or through the queue.
#include <algorithm>
#include <cstring>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "geometry/core/RectOutcode.h"
#include "graphics/image/KwWIC.h"
#include "net/KwHttpClient.h"
#include "online/ogc/OgcCommon.h"
#include "online/ogc/VltWMTSclient.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "raster/image/VltImage.h"

struct VltWMTSclient::TileAddress {
  KwString requestUrl, httpsUrl, cacheUrl;
  KwString extension, mimeType;
  bool credentials = true;
  _FRECT rect;
};

namespace {

// The host of the keyed image service the base URL points at, or empty.
KwString KeyedServiceHost(const KwString& base) {
  for (const char16_t* key : {kWmtsKeyedHost1Key, kWmtsKeyedHost2Key}) {
    KwString host;
    KwGetProfileString(host, kWmtsSection, key, u"");
    if (!host.empty() && base.starts_with(u"http://" + host + u"/images/wmts/")) return host;
  }
  return {};
}

bool WriteWhole(const KwString& path, CMemFile& body) {
  const uint64_t n = body.GetLength();
  if (n == 0) return false;
  std::vector<uint8_t> bytes(size_t(n), 0);
  body.SeekToBegin();
  body.Read(bytes.data(), uint32_t(n));
  return KwWriteFileReplacing(path, [&](KwFile& f) {
           f.Write(bytes.data(), uint32_t(bytes.size()));
           return true;
         }) == 1;
}

}  // namespace

bool VltWMTSclient::ValidateKeyedService(const KwString& host) {
  if (!accessKey.empty()) return true;
  KwString u, p;
  UrlEncode(user, u);
  UrlEncode(password, p);
  CMemFile reply;
  KwString error;
  if (!HttpGet(u"https://" + host + u"/auth/Validate/" + u + u"/" + p + u"/", reply, error, false)) return false;
  const std::vector<uint8_t> bytes = [&] {
    std::vector<uint8_t> b(size_t(reply.GetLength()));
    reply.SeekToBegin();
    if (!b.empty()) reply.Read(b.data(), uint32_t(b.size()));
    return b;
  }();
  const std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find("authorizeKey");
  if (at == std::string::npos) return false;
  // Pieces between the separators, empty ones skipped: the second is the key.
  std::vector<std::string> pieces;
  std::string piece;
  for (size_t i = at; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '"';
    if (c == '"' || c == ':' || c == '}') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
      if (pieces.size() >= 2) break;
    } else {
      piece += c;
    }
  }
  if (pieces.size() < 2) return false;
  accessKey = KwUtf8ToUtf16(pieces[1]);
  return !accessKey.empty();
}

bool VltWMTSclient::TileAddressFor(int32_t col, int32_t row, int32_t matrix, bool alwaysBoundsTest, bool queued,
                                   TileAddress& out) {
  if (col < 0 || row < 0 || layers.empty() || tileSets.empty()) return false;
  WmtsLayer& layer = *GetCurrentLayer();
  const WmtsTileMatrixSet& set = *GetCurrentTileSet();
  if (layer.formats.empty() || matrix < 0 || size_t(matrix) >= set.matrices.size()) return false;
  const WmtsTileMatrix& m = set.matrices[size_t(matrix)];
  if (auto it = layer.limits.find(m.identifier); it != layer.limits.end()) {
    const WmtsTileLimits& l = it->second;
    if (col < l.minCol || col > l.maxCol || row < l.minRow || row > l.maxRow) return false;
  }
  if (!TileToLonLatRect(col, row, matrix, out.rect, 1)) return false;
  if (queued) {
    if (RectOutsideRect(out.rect, tileSetArea)) return false;
  } else if (!webMercator || alwaysBoundsTest) {
    const _FRECT& box = set.box.maxx - set.box.minx > 0 ? set.box : tileSetArea;
    if (RectOutsideRect(out.rect, box)) return false;
  }
  if (curImageType.find(u"jpeg") != KwString::npos || curImageType.find(u"jpg") != KwString::npos) {
    out.extension = u".jpg", out.mimeType = u"image/jpeg";
  } else if (curImageType.find(u"png") != KwString::npos) {
    out.extension = u".png", out.mimeType = u"image/png";
  } else {
    out.mimeType = curImageType;
    for (const KwString& f : layer.formats) {
      if (f == u"image/png" || f == u"image/jpeg") {
        out.extension = f == u"image/png" ? u".png" : u".jpg";
        out.mimeType = curImageType = f;
        break;
      }
    }
  }
  const KwString& base = getTileUrl.empty() ? baseUrl : getTileUrl;
  if (const KwString host = KeyedServiceHost(base); !host.empty()) {
    if (!ValidateKeyedService(host)) return false;
    const KwString ext = out.mimeType.find(u"jpeg") != KwString::npos ? u"jpg" : u"png";
    const KwString tail = KwFormat(u"/%d/%d/%d.%s", matrix, row, col, ext);
    out.requestUrl = u"http://" + host + u"/images/wmts/1.0.0/" + layer.identifier + u"/default/" + accessKey +
                     u"/EPSG3857" + tail;
    out.httpsUrl = u"https" + out.requestUrl.substr(4);
    out.cacheUrl = u"http://" + host + u"/images/wmts/1.0.0/" + layer.identifier + u"/default/EPSG3857" + tail;
    out.credentials = false;
  } else {
    out.requestUrl = BuildTileUrl(layer, set, m, out.mimeType, row, col);
  }
  return !out.requestUrl.empty();
}

// Every tile takes the client's descriptor, fetched at once or through the queue alike: a
// tile of a plane-rectangular set has its rectangle in metres, not degrees.
void VltWMTSclient::Georeference(VltImage& image, const _FRECT& rect) {
  image.SetCoordParam(coord.Data());
  OgcSetFrame(image, rect);
}

VltImage* VltWMTSclient::GetTileImage(int32_t col, int32_t row, int32_t matrix, KwWIC* decoder) {
  TileAddress a;
  if (!TileAddressFor(col, row, matrix, false, false, a)) return nullptr;
  const KwString path = GetTileCachePath(a.cacheUrl.empty() ? a.requestUrl : a.cacheUrl, a.extension);
  if (VltImage* hit = FindCachedImage(path)) return hit;
  auto load = [&]() -> VltImage* {
    std::unique_ptr<VltImage> image;
    if (!a.extension.empty() || !decoder) {
      image = OgcLoadImage(path);
      if (!image) {
        KwDeleteFile(path, kKwDeleteOutright);
        return nullptr;
      }
    } else {
      PackedDib dib = decoder->LoadFile(path);
      if (dib.empty()) return nullptr;
      image = std::make_unique<VltImage>();
      image->SetDib(std::move(dib));
    }
    Georeference(*image, a.rect);
    VltImage* raw = image.get();
    AddCachedImage(std::move(image), path);
    return raw;
  };
  if (KwFileExists(path))
    if (VltImage* image = load()) return image;
  if (m_failed.count(path)) return nullptr;
  CMemFile body;
  KwString error;
  bool ok = false;
  if (!a.httpsUrl.empty()) ok = HttpGet(a.httpsUrl, body, error, a.credentials) != 0;
  if (!ok) {
    body.SetLength(0);
    body.SeekToBegin();
    ok = HttpGet(a.requestUrl, body, error, a.credentials) != 0;
  }
  if (ok && body.GetLength() > 0) {
    if (!WriteWhole(path, body)) return nullptr;
    return load();
  }
  lastError = ok ? KwString(u"The server sent an empty answer.") : error;
  m_failed.insert(path);
  KwDeleteFile(path, kKwDeleteOutright);
  return nullptr;
}

intptr_t VltWMTSclient::QueueTiles(int32_t col, int32_t row, int32_t matrix) {
  TileAddress a;
  if (!TileAddressFor(col, row, matrix, true, true, a) || a.extension.empty()) return 0;
  const KwString path = GetTileCachePath(a.cacheUrl.empty() ? a.requestUrl : a.cacheUrl, a.extension);
  if (VltImage* hit = FindCachedImage(path)) return reinterpret_cast<intptr_t>(hit);
  if (KwFileExists(path)) {
    if (std::unique_ptr<VltImage> image = OgcLoadImage(path)) {
      Georeference(*image, a.rect);
      VltImage* raw = image.get();
      AddCachedImage(std::move(image), path);
      return reinterpret_cast<intptr_t>(raw);
    }
    KwDeleteFile(path, kKwDeleteOutright);
  }
  if (m_failed.count(path)) return 0;
  const KwString& url = a.httpsUrl.empty() ? a.requestUrl : a.httpsUrl;
  return m_queue.QueueToFile(url, path, col, row, matrix, a.extension == u".jpg" ? 1 : 0) ? 1 : 0;
}

VltImage* VltWMTSclient::LoadFinishedTile(WmtsTileRequest& request) {
  uint64_t length = 0;
  const KwString path = WmtsTakeFinishedTarget(request, length);
  if (path.empty()) return nullptr;
  if (request.result != 200 || length == 0) {
    KwDeleteFile(path, kKwDeleteOutright);
    m_failed.insert(path);
    return nullptr;
  }
  std::unique_ptr<VltImage> image = OgcLoadImage(path);
  if (!image) {
    KwDeleteFile(path, kKwDeleteOutright);
    return nullptr;
  }
  _FRECT rect;
  TileToLonLatRect(request.tag1, request.tag2, request.tag3, rect, 1);
  Georeference(*image, rect);
  VltImage* raw = image.get();
  AddCachedImage(std::move(image), path);
  return raw;
}

void VltWMTSclient::ForgetImage(VltImage* image) {
  if (image && !m_cache.Holds(image)) delete image;
}

void VltWMTSclient::ClearMemoryCache() {
  m_cache.Clear();
  m_failed.clear();
}

VltImage* VltWMTSclient::FindCachedImage(const KwString& key) {
  return m_cache.Find(key, uint64_t(std::max(cacheMB, 0)) * 1048576u);
}

void VltWMTSclient::AddCachedImage(std::unique_ptr<VltImage> image, const KwString& key) {
  m_cache.Add(std::move(image), key);
}

uint64_t VltWMTSclient::TrimMemoryCache(uint64_t total, uint64_t limit) { return m_cache.Trim(total, limit); }
