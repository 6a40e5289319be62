#include "online/ogc/VltWMSclient.h"

#include <functional>
#include <mutex>

#include "foundation/KwCodePage.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "graphics/image/EpsgProjection.h"
#include "net/KwHttpClient.h"
#include "online/ogc/OgcCommon.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwXdg.h"
#include "raster/image/VltImage.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

std::mutex g_proxyLock;
KwString g_proxyName;

KwString PassKey() {
  KwString key;
  KwGetProfileString(key, kWmsSection, kWmsPassKeyKey, kWmsPassKeyDefault);
  return key.empty() ? KwString(kWmsPassKeyDefault) : key;
}

// The beginning of an answer that is no image, as text a message can show: line breaks
// and tabs become blanks, other control characters are dropped.
KwString AnswerText(const KwString& path) {
  std::unique_ptr<KwFile> file = KwOpenFileEx(path, 0);
  if (!file) return {};
  std::string bytes(8190, '\0');
  uint32_t got = 0;
  try {
    got = file->Read(bytes.data(), uint32_t(bytes.size()));
  } catch (const CFileException&) {
    got = 0;
  }
  bytes.resize(got);
  const KwString text = KwMultiByteToStdWString(bytes, -1).substr(0, 4095);
  KwString out;
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n' || c == u'\t') out += u' ';
    else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && c != 0xFFFD) out += c;
  }
  return out;
}

}  // namespace

KwString WmsProxyName() {
  std::lock_guard lock(g_proxyLock);
  return g_proxyName;
}

VltWMSclient::VltWMSclient() {
  acceptInvalidCert = KwGetProfileInt(kWmsSection, u"EnableInvalidCert", 0);
  KwString name;
  KwGetProfileString(name, u"Proxy", u"Name", u"");
  std::lock_guard lock(g_proxyLock);
  g_proxyName = name.substr(0, 256);
}

VltWMSclient::~VltWMSclient() {
  for (const KwString& path : mapFiles) KwDeleteFile(path, kKwDeleteOutright);
}

std::unique_ptr<VltImage> VltWMSclient::GetMap(const _FRECT& box, int32_t width, int32_t height) {
  return RequestMap(baseUrl, version, srs, box, width, height, layerNames, u"", format);
}

KwString VltWMSclient::BuildMapUrl(const KwString& base, const KwString& ver, const KwString& crs, const _FRECT& box,
                                   int32_t width, int32_t height, const std::vector<KwString>& layers,
                                   const KwString& styles, const KwString& fmt) {
  if (base.empty()) return {};
  KwString url = base;
  if (url.back() != u'?' && url.back() != u'&') url += u'?';
  url += u"VERSION=" + ver + u"&REQUEST=GetMap";
  auto num = [](double v) { return KwFormatDouble(v, 8); };
  if (KwWtof(ver) >= 1.3 - 1e-9) {
    url += u"&CRS=" + crs + u"&BBOX=";
    // Without a CRS the axis order of the default geographic system is assumed.
    url += crs.empty() ? num(box.miny) + u"," + num(box.minx) + u"," + num(box.maxy) + u"," + num(box.maxx)
                       : num(box.minx) + u"," + num(box.miny) + u"," + num(box.maxx) + u"," + num(box.maxy);
  } else {
    url += u"&SRS=" + crs + u"&BBOX=" + num(box.minx) + u"," + num(box.miny) + u"," + num(box.maxx) + u"," +
           num(box.maxy);
  }
  url += KwFormat(u"&WIDTH=%d&HEIGHT=%d&LAYERS=", width, height);
  for (size_t i = 0; i < layers.size(); ++i) {
    KwString encoded;
    UrlEncode(layers[i], encoded);
    if (i) url += u',';
    url += encoded;
  }
  KwString encodedFormat;
  UrlEncode(fmt, encodedFormat);
  return url + u"&STYLES=" + styles + u"&FORMAT=" + encodedFormat;
}

KwString VltWMSclient::ExtensionFor(const KwString& fmt) {
  const KwString upper = KwAsciiUpper(fmt);
  if (upper.find(u"JPEG") != KwString::npos || upper.find(u"JPG") != KwString::npos) return u".jpg";
  if (upper.find(u"GIF") != KwString::npos) return u".gif";
  if (upper.find(u"TIF") != KwString::npos) return u".tif";
  return u".png";
}

std::unique_ptr<VltImage> VltWMSclient::RequestMap(const KwString& base, const KwString& ver, const KwString& crs,
                                                   const _FRECT& box, int32_t width, int32_t height,
                                                   const std::vector<KwString>& layers, const KwString& styles,
                                                   const KwString& fmt) {
  const KwString url = BuildMapUrl(base, ver, crs, box, width, height, layers, styles, fmt);
  if (url.empty()) return nullptr;
  const KwString path = GetCachePath(url, ExtensionFor(fmt));
  if (KwFileExists(path))
    if (std::unique_ptr<VltImage> image = LoadMapImage(path, box, crs)) return image;
  KwDeleteFile(path, kKwDeleteOutright);
  CMemFile body;
  KwString error;
  if (!HttpGet(url, body, error)) {
    lastError = error;
    return nullptr;
  }
  std::vector<uint8_t> bytes(size_t(body.GetLength()), 0);
  body.SeekToBegin();
  if (!bytes.empty()) body.Read(bytes.data(), uint32_t(bytes.size()));
  const int32_t written = KwWriteFileReplacing(path, [&](KwFile& f) {
    if (!bytes.empty()) f.Write(bytes.data(), uint32_t(bytes.size()));
    return true;
  });
  if (written != 1) {
    lastError = u"The map file could not be written.";
    return nullptr;
  }
  std::unique_ptr<VltImage> image = LoadMapImage(path, box, crs);
  if (!image) {
    lastError = AnswerText(path);
    KwDeleteFile(path, kKwDeleteOutright);
  }
  mapFiles.push_back(path);
  return image;
}

std::unique_ptr<VltImage> VltWMSclient::LoadMapImage(const KwString& path, const _FRECT& box, const KwString& crs) {
  std::unique_ptr<VltImage> image = OgcLoadImage(path);
  if (!image) return nullptr;
  CoordInfoData& d = image->Data();
  d.RectCorners[0].x = d.DegCorners[0].x = box.minx;
  d.RectCorners[0].y = d.DegCorners[0].y = box.miny;
  d.RectCorners[2].x = d.DegCorners[2].x = box.maxx;
  d.RectCorners[2].y = d.DegCorners[2].y = box.maxy;
  d.RectCorners[1] = {box.minx, box.maxy, 0};
  d.DegCorners[1] = {box.minx, box.maxy, 0};
  d.RectCorners[3] = {box.maxx, box.miny, 0};
  d.DegCorners[3] = {box.maxx, box.miny, 0};
  EpsgProjection epsg;
  epsg.SetFromText(crs);
  epsg.ToCoordBlock(d);
  image->Recalc();
  return image;
}

int VltWMSclient::HttpGet(const KwString& url, CFile& file, KwString& error) {
  OgcHttpRequest request;
  request.user = user;
  request.password = password;
  request.proxyName = WmsProxyName();
  request.acceptInvalidCert = acceptInvalidCert;
  request.keepGoing = keepGoing;
  return OgcHttpGet(url, file, request, error);
}

KwString VltWMSclient::GetTempFolder() { return OgcCacheSubFolder({}, u"VltWms"); }

KwString VltWMSclient::GetCachePath(const KwString& url, const KwString& extension) {
  return GetTempFolder() + OgcDigestName(url) + extension;
}

// ---- stored form -----------------------------------------------------------------------

int VltWMSclient::WriteXml(CFile& file) {
  KwXmlWrite w;
  w.SetFile(&file);
  w.SetEncoding(2);
  w.SetIndentChar(u'\t');
  w.WriteDeclaration();
  auto text = [&](const char16_t* name, const KwString& value) {
    w.WriteLine(1, KwFormat(u"<%s>%s</%s>", name, XmlEscape(value), name));
  };
  // The optional elements go out only with something a reader gets back (characters XML
  // cannot hold are dropped by the escaping).
  auto optional = [&](const char16_t* name, const KwString& value) {
    if (!XmlEscape(value).empty()) text(name, value);
  };
  w.WriteLine(0, u"<VltWMSclient>");
  text(u"Title", title);
  text(u"BaseUrl", baseUrl);
  text(u"Version", version);
  text(u"SRS", srs);
  text(u"Format", format);
  w.WriteLine(1, KwFormat(u"<Options display=\"%d\" alpha=\"%d\" alphalevel=\"%d\" Tp=\"%d\" TpCol=\"%s\" Aspect=\"%d\"/>",
                          display, alpha, int32_t(alphaLevel), transparent, FormatColorText(tpColor), aspect));
  w.WriteLine(1, KwFormat(u"<ScaleDispControl Ctrl=\"%d\" MinDenomi=\"%s\" MaxDenomi=\"%s\"/>", scaleCtrl,
                          FormatXmlDouble(scaleMin), FormatXmlDouble(scaleMax)));
  for (const KwString& name : layerNames) text(u"LayerName", name);
  optional(u"User", user);
  if (!password.empty()) {
    w.WriteLine(1, u"<Pass>");
    KwString letters = OgcScramblePassword(password, PassKey(), 60);
    while (!letters.empty() && (letters.back() == u'\n' || letters.back() == u'\r')) letters.pop_back();
    w.WriteLine(0, letters);
    w.WriteLine(1, u"</Pass>");
  }
  optional(u"Proxy", proxy);
  w.WriteLine(0, u"</VltWMSclient>");
  return 1;
}

int VltWMSclient::ReadXml(CFile& file, uint64_t length) {
  version = u"1.1.1";
  format = u"image/png";
  layerNames.clear();
  if (length == 0) {
    const uint64_t size = file.GetLength(), at = file.GetPosition();
    length = size > at ? size - at : 0;
  }
  KwXmlParser parser;
  const int parsed = parser.ParseStream(&file, length);
  if (!parsed || !parser.Root()) return 0;
  const KwString key = PassKey();
  std::function<void(const COXParserElement*)> walk = [&](const COXParserElement* e) {
    e->ForEachChildElement([&](const COXParserElement* c) {
      const KwString& name = c->GetName();
      auto is = [&](KwStringView n) { return KwAsciiEqualNoCase(name, n); };
      const KwString value = OgcElementText(c);
      KwString v;
      if (is(u"[Root]") || is(u"VltWMSclient")) walk(c);
      else if (is(u"Title")) title = value;
      else if (is(u"BaseUrl")) baseUrl = value;
      else if (is(u"Version")) version = value;
      else if (is(u"SRS")) srs = value;
      else if (is(u"Format")) format = value;
      else if (is(u"User")) user = value;
      else if (is(u"Proxy")) proxy = value;
      else if (is(u"Pass")) password = OgcUnscramblePassword(value, key);
      else if (is(u"LayerName")) layerNames.push_back(value);
      else if (is(u"Options")) {
        display = OgcToInt(value);
        if (OgcAttribute(c, u"display", v)) display = OgcToInt(v);
        if (OgcAttribute(c, u"Aspect", v)) aspect = OgcToInt(v);
        if (OgcAttribute(c, u"alpha", v)) alpha = OgcToInt(v);
        if (OgcAttribute(c, u"alphalevel", v)) alphaLevel = uint8_t(OgcToInt(v));
        if (OgcAttribute(c, u"Tp", v)) transparent = OgcToInt(v);
        if (OgcAttribute(c, u"TpCol", v)) tpColor = ParseColorText(v);
      } else if (is(u"ScaleDispControl")) {
        scaleCtrl = 0, scaleMin = 0, scaleMax = 0;
        if (OgcAttribute(c, u"Ctrl", v)) scaleCtrl = OgcToInt(v);
        if (OgcAttribute(c, u"MinDenomi", v)) scaleMin = float(OgcToDouble(v));
        if (OgcAttribute(c, u"MaxDenomi", v)) scaleMax = float(OgcToDouble(v));
      }
    });
  };
  walk(parser.Root());
  return parsed;
}

bool VltWMSclient::WriteBody(CFile& file, int32_t*, KwProgress*) { return WriteXml(file) != 0; }

bool VltWMSclient::ReadBody(CFile& file, int32_t*, KwProgress*) { return ReadXml(file, 0) != 0; }
