#include "online/ogc/VltWMTSclient.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwTempFile.h"
#include "online/ogc/WMTSParser.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTextCodec.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwXdg.h"
#include "online/ogc/OgcCommon.h"
#include "raster/image/VltImage.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

std::mutex g_proxyLock;
KwString g_proxyName;

KwString PassKey() {
  KwString key;
  KwGetProfileString(key, kWmtsSection, kWmtsPassKeyKey, kWmtsPassKeyDefault);
  return key.empty() ? KwString(kWmtsPassKeyDefault) : key;
}

}  // namespace

KwString WmtsProxyName() {
  std::lock_guard lock(g_proxyLock);
  return g_proxyName;
}

VltWMTSclient::VltWMTSclient() : m_queue(kCJWmtsRetries) {
  acceptInvalidCert = KwGetProfileInt(kWmtsSection, u"EnableInvalidCert", 0);
  cacheMB = KwGetProfileInt(kWmtsSection, u"CacheMB", 256);
  KwString proxy;
  KwGetProfileString(proxy, u"Proxy", u"Name", u"");
  std::lock_guard lock(g_proxyLock);
  g_proxyName = proxy.substr(0, 256);
}

VltWMTSclient::~VltWMTSclient() { m_queue.End(); }

WmtsLayer* VltWMTSclient::GetCurrentLayer() {
  if (layers.empty()) return nullptr;
  return &layers[size_t(std::clamp<int32_t>(curLayer, 0, int32_t(layers.size()) - 1))];
}

WmtsTileMatrixSet* VltWMTSclient::GetCurrentTileSet() {
  if (tileSets.empty()) return nullptr;
  return &tileSets[size_t(std::clamp<int32_t>(curTileSet, 0, int32_t(tileSets.size()) - 1))];
}

// ---- cache folder ----------------------------------------------------------------------

KwString VltWMTSclient::GetCacheFolder() {
  KwString folder;
  KwGetProfileString(folder, kWmtsSection, u"CacheFoler", u"");
  return OgcCacheSubFolder(folder, u"VltWmts");
}

KwString VltWMTSclient::GetTileCachePath(const KwString& url, const KwString& extension) {
  return GetCacheFolder() + OgcDigestName(url) + extension;
}

void VltWMTSclient::ClearCacheFolder() {
  const KwString folder = GetCacheFolder();
  if (folder.size() <= 9 || !KwIsDirectory(folder)) return;
  std::vector<KwString> names;
  KwFindFiles(folder + u"*.*", names, false);
  for (const KwString& name : names) {
    const KwString path = name.find(u'/') == KwString::npos ? folder + name : name;
    KwDeleteFile(path, kKwDeleteOutright);
  }
}

// ---- stored form -----------------------------------------------------------------------

namespace {

KwString Num13(double v) { return KwFormat(u"%.13f", v); }

void WriteRect(KwXmlWrite& w, int depth, const char16_t* name, const _FRECT& r) {
  if (!(r.maxx - r.minx > 0)) return;
  w.WriteLine(depth, KwFormat(u"<%s x0=\"%s\" y0=\"%s\" x1=\"%s\" y1=\"%s\"/>", name, Num13(r.minx), Num13(r.miny),
                              Num13(r.maxx), Num13(r.maxy)));
}

void WriteText(KwXmlWrite& w, int depth, const char16_t* name, const KwString& text) {
  w.WriteLine(depth, KwFormat(u"<%s>%s</%s>", name, XmlEscape(text), name));
}

bool NameIs(const COXParserElement* e, KwStringView name) {
  return KwAsciiEqualNoCase(OgcLocalName(e->GetName()), name);
}

void ReadRect(const COXParserElement* e, _FRECT& r) {
  KwString v;
  if (OgcAttribute(e, u"x0", v)) r.minx = OgcToDouble(v);
  if (OgcAttribute(e, u"y0", v)) r.miny = OgcToDouble(v);
  if (OgcAttribute(e, u"x1", v)) r.maxx = OgcToDouble(v);
  if (OgcAttribute(e, u"y1", v)) r.maxy = OgcToDouble(v);
}

}  // namespace

int VltWMTSclient::WriteXml(CFile& file) {
  KwXmlWrite w;
  w.SetFile(&file);
  w.SetEncoding(2);
  w.SetIndentChar(' ');
  w.WriteDeclaration();
  w.WriteLine(0, u"<VltWMTSclient>");
  WriteText(w, 1, u"Title", title);
  WriteText(w, 1, u"BaseUrl", baseUrl);
  WriteText(w, 1, u"GetTileUrl", getTileUrl);
  WriteText(w, 1, u"Version", version);
  w.WriteLine(1, KwFormat(u"<Options display=\"%d\" alpha=\"%d\" alphalevel=\"%d\" transparent=\"%d\" "
                          u"tpcolor=\"%s\" useGdiP=\"%d\"/>",
                          display, alpha, int32_t(alphaLevel), transparent, FormatColorText(tpColor), useGdiP));
  w.WriteLine(1, KwFormat(u"<ScaleDispControl ctrl=\"%d\" MinDenomi=\"%s\" MaxDenomi=\"%s\"/>", scaleCtrl,
                          FormatXmlDouble(scaleMin), FormatXmlDouble(scaleMax)));
  for (const WmtsLayer& layer : layers) {
    w.WriteLine(1, u"<Layer>");
    WriteText(w, 2, u"Title", layer.title);
    WriteText(w, 2, u"id", layer.identifier);
    WriteText(w, 2, u"style", layer.style);
    for (const KwString& f : layer.formats) WriteText(w, 2, u"Image", f);
    WriteRect(w, 2, u"Rect", layer.box);
    WriteRect(w, 2, u"RectWgs84", layer.wgs84Box);
    for (const KwString& s : layer.tileMatrixSets) WriteText(w, 2, u"sid", s);
    WriteText(w, 2, u"template", layer.resourceTemplate);
    for (const auto& [id, l] : layer.limits)
      w.WriteLine(2, KwFormat(u"<Limit sid=\"%s\" x0=\"%d\" y0=\"%d\" x1=\"%d\" y1=\"%d\"/>", XmlEscapeAttr(id),
                              l.minCol, l.minRow, l.maxCol, l.maxRow));
    w.WriteLine(1, u"</Layer>");
  }
  WriteText(w, 1, u"User", user);
  WriteText(w, 1, u"Pass", OgcScramblePassword(password, PassKey(), 0));
  for (const WmtsTileMatrixSet& set : tileSets) {
    w.WriteLine(1, u"<TileSet>");
    WriteText(w, 2, u"sid", set.identifier);
    for (const WmtsTileMatrix& m : set.matrices) {
      w.WriteLine(2, u"<Tile>");
      WriteText(w, 3, u"sid", m.identifier);
      w.WriteLine(3, KwFormat(u"<wx>%d</wx>", m.tileWidth));
      w.WriteLine(3, KwFormat(u"<wy>%d</wy>", m.tileHeight));
      w.WriteLine(3, KwFormat(u"<nx>%d</nx>", m.matrixWidth));
      w.WriteLine(3, KwFormat(u"<ny>%d</ny>", m.matrixHeight));
      w.WriteLine(3, KwFormat(u"<topLeftCorner.x>%s</topLeftCorner.x>", Num13(m.topLeft.x)));
      w.WriteLine(3, KwFormat(u"<topLeftCorner.y>%s</topLeftCorner.y>", Num13(m.topLeft.y)));
      w.WriteLine(3, KwFormat(u"<ScaleDenominator>%s</ScaleDenominator>", Num13(m.scaleDenominator)));
      w.WriteLine(2, u"</Tile>");
    }
    WriteText(w, 2, u"crs", set.supportedCrs);
    WriteText(w, 2, u"scaleSet", set.wellKnownScaleSet);
    WriteRect(w, 2, u"Rect", set.box);
    w.WriteLine(1, u"</TileSet>");
  }
  w.WriteLine(1, KwFormat(u"<CurLayer>%d</CurLayer>", curLayer));
  w.WriteLine(1, KwFormat(u"<CurTileSet>%d</CurTileSet>", curTileSet));
  WriteText(w, 1, u"CurImgType", curImageType);
  w.WriteLine(0, u"</VltWMTSclient>");
  return 1;
}

int VltWMTSclient::ReadXml(CFile& file, uint64_t length) {
  version = u"1.0.0";
  layers.clear();
  tileSets.clear();
  if (length == 0) {
    const uint64_t size = file.GetLength(), at = file.GetPosition();
    length = size > at ? size - at : 0;
  }
  KwXmlParser parser;
  const int parsed = parser.ParseStream(&file, length);
  if (!parsed || !parser.Root()) return 0;
  const KwString key = PassKey();

  auto readLayer = [](const COXParserElement* e) {
    WmtsLayer layer;
    e->ForEachChildElement([&](const COXParserElement* c) {
      if (NameIs(c, u"Title")) layer.title = OgcElementText(c);
      else if (NameIs(c, u"id")) layer.identifier = OgcElementText(c);
      else if (NameIs(c, u"style")) layer.style = OgcElementText(c);
      else if (NameIs(c, u"template")) layer.resourceTemplate = OgcElementText(c);
      else if (NameIs(c, u"Image")) layer.formats.push_back(OgcElementText(c));
      else if (NameIs(c, u"sid")) layer.tileMatrixSets.push_back(OgcElementText(c));
      else if (NameIs(c, u"Rect")) ReadRect(c, layer.box);
      else if (NameIs(c, u"RectWgs84")) ReadRect(c, layer.wgs84Box);
      // Limits are not kept: the next capabilities request brings them.
    });
    return layer;
  };
  auto readTileSet = [](const COXParserElement* e) {
    WmtsTileMatrixSet set;
    e->ForEachChildElement([&](const COXParserElement* c) {
      if (NameIs(c, u"sid")) set.identifier = OgcElementText(c);
      else if (NameIs(c, u"crs")) set.supportedCrs = OgcElementText(c);
      else if (NameIs(c, u"scaleSet")) set.wellKnownScaleSet = OgcElementText(c);
      else if (NameIs(c, u"Rect")) ReadRect(c, set.box);
      else if (NameIs(c, u"Tile")) {
        WmtsTileMatrix m;
        c->ForEachChildElement([&](const COXParserElement* t) {
          const KwString text = OgcElementText(t);
          if (NameIs(t, u"sid")) m.identifier = text;
          else if (NameIs(t, u"wx")) m.tileWidth = OgcToInt(text);
          else if (NameIs(t, u"wy")) m.tileHeight = OgcToInt(text);
          else if (NameIs(t, u"nx")) m.matrixWidth = OgcToInt(text);
          else if (NameIs(t, u"ny")) m.matrixHeight = OgcToInt(text);
          else if (NameIs(t, u"topLeftCorner.x")) m.topLeft.x = OgcToDouble(text);
          else if (NameIs(t, u"topLeftCorner.y")) m.topLeft.y = OgcToDouble(text);
          else if (NameIs(t, u"ScaleDenominator")) m.scaleDenominator = OgcToDouble(text);
        });
        set.matrices.push_back(std::move(m));
      }
    });
    return set;
  };

  std::function<void(const COXParserElement*)> walk = [&](const COXParserElement* e) {
    e->ForEachChildElement([&](const COXParserElement* c) {
      const KwString text = OgcElementText(c);
      KwString v;
      if (c->GetName() == u"[Root]" || NameIs(c, u"VltWMTSclient")) walk(c);
      else if (NameIs(c, u"Title")) title = text;
      else if (NameIs(c, u"BaseUrl")) baseUrl = text;
      else if (NameIs(c, u"GetTileUrl")) getTileUrl = text;
      else if (NameIs(c, u"Version")) version = text;
      else if (NameIs(c, u"User")) user = text;
      else if (NameIs(c, u"CurLayer")) curLayer = OgcToInt(text);
      else if (NameIs(c, u"CurTileSet")) curTileSet = OgcToInt(text);
      else if (NameIs(c, u"CurImgType")) curImageType = text;
      else if (NameIs(c, u"Pass")) password = OgcUnscramblePassword(text, key);
      else if (NameIs(c, u"Options")) {
        display = OgcToInt(text);
        if (OgcAttribute(c, u"display", v)) display = OgcToInt(v);
        if (OgcAttribute(c, u"alpha", v)) alpha = OgcToInt(v);
        if (OgcAttribute(c, u"alphalevel", v)) alphaLevel = uint8_t(OgcToInt(v));
        if (OgcAttribute(c, u"transparent", v)) transparent = OgcToInt(v);
        if (OgcAttribute(c, u"tpcolor", v)) tpColor = ParseColorText(v);
        if (OgcAttribute(c, u"useGdiP", v)) useGdiP = OgcToInt(v);
      } else if (NameIs(c, u"ScaleDispControl")) {
        scaleCtrl = 0, scaleMin = 0, scaleMax = 0;
        if (OgcAttribute(c, u"ctrl", v)) scaleCtrl = OgcToInt(v);
        if (OgcAttribute(c, u"MinDenomi", v)) scaleMin = float(OgcToDouble(v));
        if (OgcAttribute(c, u"MaxDenomi", v)) scaleMax = float(OgcToDouble(v));
      } else if (NameIs(c, u"Layer")) layers.push_back(readLayer(c));
      else if (NameIs(c, u"TileSet")) tileSets.push_back(readTileSet(c));
    });
  };
  walk(parser.Root());
  if (!layers.empty()) {
    tileSetArea = layers.front().box;
    PrepareTileSet();
  }
  return parsed;
}

bool VltWMTSclient::WriteBody(CFile& file, int32_t*, KwProgress*) { return WriteXml(file) != 0; }

bool VltWMTSclient::ReadBody(CFile& file, int32_t*, KwProgress*) { return ReadXml(file, 0) != 0; }

int VltWMTSclient::HttpGet(const KwString& url, CFile& file, KwString& error, bool withCredentials, bool noCache) {
  OgcHttpRequest request;
  if (withCredentials) {
    request.user = user;
    request.password = password;
  }
  request.proxyName = WmtsProxyName();
  request.acceptInvalidCert = acceptInvalidCert;
  request.noCache = noCache;
  request.keepGoing = keepGoing;
  return OgcHttpGet(url, file, request, error);
}

// ---- capabilities ----------------------------------------------------------------------

int VltWMTSclient::GetCapabilities(std::vector<WmtsLayer>& layersOut, std::vector<WmtsTileMatrixSet>& setsOut,
                                   KwString& titleOut) {
  const KwString url = WmtsJoinQuery(baseUrl) + u"VERSION=" + version + u"&REQUEST=GetCapabilities&SERVICE=WMTS";
  // The document goes to a private temporary file that is deleted on every path.
  KwString path;
  if (!KwMakeUniqueTempFile(path)) return 0;
  struct Remove {
    const KwString& path;
    ~Remove() { KwDeleteFile(path, kKwDeleteOutright); }
  } remove{path};
  {
    std::unique_ptr<KwFile> file = KwCreateFile(path);
    if (!file) return 0;
    KwString error;
    int ok = 0;
    try {
      ok = HttpGet(url, *file, error, true, true);
      file->Close();
    } catch (const CFileException&) {
      ok = 0;
      error = u"The capabilities could not be written to a temporary file.";
    }
    if (!ok) {
      lastError = error;
      return 0;
    }
  }
  WMTSParser parser;
  const int parsed = parser.ParseFile(path);
  if (!parsed) {
    lastError = parser.GetErrorText();
    return 0;
  }
  layersOut = std::move(parser.layers);
  setsOut = std::move(parser.tileSets);
  titleOut = std::move(parser.serviceTitle);
  getTileUrl = std::move(parser.getTileUrl);
  if (setsOut.empty() || layersOut.empty()) return 0;
  curLayer = 0;
  curTileSet = 0;
  tileSetArea = layersOut.front().box;
  for (const KwString& f : layersOut.front().formats) {
    if (f.find(u"png") != KwString::npos || f.find(u"jpeg") != KwString::npos) {
      curImageType = f;
      break;
    }
  }
  PrepareTileSet();
  return parsed;
}
