// The PDF byte scan: georeference, document information and XMP packet.
#include "raster/pdf/VltPdfInfo.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "geometry/fit/QuadWarp.h"
#include "geometry/georef/WktText.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "platform/CFile.h"
#include "xml/COXParser.h"

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr size_t kCopyLimit = 4095;        // the pieces the helpers look at
constexpr size_t kStreamLimit = 100000;    // compressed bytes of one inflated stream

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Exact, case-sensitive search; NUL bytes do not end it.
size_t Find(std::span<const uint8_t> bytes, std::string_view needle, size_t from = 0) {
  if (from > bytes.size()) return npos;
  return AsText(bytes).find(needle, from);
}

// Upper-cased copy of at most kCopyLimit bytes, cut at the first NUL as a C string would be.
std::string UpperPiece(std::span<const uint8_t> bytes) {
  std::string s(AsText(bytes).substr(0, kCopyLimit));
  if (const size_t nul = s.find('\0'); nul != npos) s.resize(nul);
  return KwAsciiUpper(s);
}

KwString Widen(std::string_view ascii) {
  KwString out;
  out.reserve(ascii.size());
  for (char c : ascii) out += char16_t(uint8_t(c));
  return out;
}

// Bytes as text: UTF-8 when they validate as UTF-8, else the program's code page.
KwString BytesToText(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (KwIsUtf8(bytes.data(), ptrdiff_t(bytes.size()))) return KwUtf8ToUtf16(bytes);
  return KwMultiByteToStdWString(bytes, int(KwGetMultiByteCodePage()));
}

// Leading integer of a text, C-style.
int32_t LeadingInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  int64_t v = 0;
  bool any = false;
  while (i < s.size() && std::isdigit(uint8_t(s[i])) && v < 100000) v = v * 10 + (s[i++] - '0'), any = true;
  return any ? int32_t(v) : -1;
}

}  // namespace

bool PdfLoadFileBytes(const KwString& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  const uint64_t length = file.GetLength();
  const int64_t maxMb = std::max<int64_t>(0, KwGetProfileInt(u"PDFImport", u"PdfConvMaxMB", 256));
  if (length >= uint64_t(maxMb) << 20) return false;
  try {
    bytes.resize(size_t(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const uint32_t got = file.Read(bytes.data() + done, uint32_t(std::min<size_t>(bytes.size() - done, 1u << 30)));
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return true;
}

bool PdfZoneFromWkt(std::span<const uint8_t> bytes, int32_t& system) {
  const std::string s = UpperPiece(bytes);
  for (const char* key : {"JAPAN_ZONE_", "JAPAN ZONE "}) {
    if (const size_t at = s.find(key); at != npos) {
      const int32_t n = LeadingInt(std::string_view(s).substr(at + 11));
      if (n >= 1 && n <= 19) return system = n, true;
    }
  }
  for (const char* key : {"UTM_ZONE_", "UTM ZONE "}) {
    if (const size_t at = s.find(key); at != npos) {
      const int32_t n = LeadingInt(std::string_view(s).substr(at + 9));
      if (n >= 1 && n <= 60) return system = 100 + n, true;
    }
  }
  const KwString text = Widen(s);
  KwString lat0, cm;
  GetWktValue(lat0, text, u"\"LATITUDE_OF_ORIGIN\"");
  GetWktValue(cm, text, u"\"CENTRAL_MERIDIAN\"");
  if (lat0.empty() || cm.empty()) return false;
  const int zone = FindPlaneZone(_FPOINT(WktNumber(cm), WktNumber(lat0), 0), nullptr, kFindZoneByArea);
  if (zone <= 0) return false;
  system = zone;
  return true;
}

int32_t PdfReadNumberPairs(std::span<const uint8_t> bytes, std::string_view key, std::vector<_FPOINT>& points,
                           bool yFirst) {
  points.clear();
  const std::string s = UpperPiece(bytes);
  if (s.size() <= key.size() + 1) return 0;
  std::string_view list = std::string_view(s).substr(key.size() + 1);
  list = list.substr(0, list.find(']'));
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < list.size() && tokens.size() < 32) {
    while (i < list.size() && std::strchr(" [\r\n\t,", list[i]) && list[i]) ++i;
    const size_t start = i;
    while (i < list.size() && !(std::strchr(" [\r\n\t,", list[i]) && list[i])) ++i;
    if (i > start) tokens.emplace_back(list.substr(start, i - start));
  }
  if (tokens.size() <= 3) return 0;
  const size_t pairs = std::min<size_t>(tokens.size() / 2, 16);
  for (size_t p = 0; p < pairs; ++p) {
    const double a = KwAtof(tokens[2 * p]), b = KwAtof(tokens[2 * p + 1]);
    points.push_back(yFirst ? _FPOINT(b, a, 0) : _FPOINT(a, b, 0));
  }
  return int32_t(points.size());
}

bool PdfReadBBox(std::span<const uint8_t> bytes, double box[4]) {
  std::string_view text = AsText(bytes);
  if (const size_t nul = text.find('\0'); nul != npos) text = text.substr(0, nul);
  if (text.find("BBox") == npos) return false;
  const size_t open = text.find('['), close = text.find(']');
  if (open == npos || close == npos || close < open) return false;
  std::string inner(text.substr(open + 1, std::min(close - open - 1, kCopyLimit)));
  int count = 0;
  size_t i = 0;
  while (count < 4) {
    while (i < inner.size() && std::strchr(" ,\r\n\t", inner[i]) && inner[i]) ++i;
    if (i >= inner.size()) break;
    const size_t start = i;
    while (i < inner.size() && !(std::strchr(" ,\r\n\t", inner[i]) && inner[i])) ++i;
    box[count++] = KwAtof(std::string_view(inner).substr(start, i - start));
  }
  return count == 4;
}

bool PdfOrderCorners(std::vector<_FPOINT>& gpts, std::vector<_FPOINT>& lpts) {
  if (gpts.size() < 4 || lpts.size() < 4) return false;
  double cx = 0, cy = 0;
  for (int i = 0; i < 4; ++i) cx += gpts[size_t(i)].x / 4, cy += gpts[size_t(i)].y / 4;
  int slot[4] = {-1, -1, -1, -1};
  bool used[4] = {false, false, false, false};
  auto take = [&](int s, auto test) {
    for (int i = 0; i < 4; ++i)
      if (!used[i] && test(gpts[size_t(i)])) {
        slot[s] = i, used[i] = true;
        return;
      }
  };
  take(1, [&](const _FPOINT& p) { return p.x < cx && p.y > cy; });
  take(0, [&](const _FPOINT& p) { return p.x < cx && p.y < cy; });
  take(3, [&](const _FPOINT& p) { return p.x > cx && p.y < cy; });
  take(2, [&](const _FPOINT& p) { return p.x > cx && p.y > cy; });
  if (std::find(slot, slot + 4, -1) != slot + 4) return false;
  std::vector<_FPOINT> g(4), l(4);
  for (int s = 0; s < 4; ++s) g[size_t(s)] = gpts[size_t(slot[s])], l[size_t(s)] = lpts[size_t(slot[s])];
  gpts = std::move(g);
  lpts = std::move(l);
  return true;
}

bool PdfReadWktParameter(std::span<const uint8_t> bytes, std::string_view name, double& value) {
  const std::string_view text = AsText(bytes);
  size_t at = text.find(name);
  if (at == npos) return false;
  at += name.size();
  while (at < text.size() && !std::isdigit(uint8_t(text[at])) && text[at] != '+' && text[at] != '-') ++at;
  if (at >= text.size()) return false;
  value = KwAtof(text.substr(at, 64));
  return true;
}

int32_t PdfReadGeoreference(std::span<const uint8_t> bytes, _FPOINT corners[4], int32_t& system,
                            std::vector<_BPOS>* points, std::vector<double>* params) {
  int32_t kind = kPdfGeoFound;
  if (params) {
    const size_t projcs = Find(bytes, "(PROJCS[");
    if (projcs != npos && projcs > 0) {
      const auto rest = bytes.subspan(projcs);
      if (Find(rest, "Lambert_Conformal_Conic") != npos) {
        double sp1 = 0, sp2 = 0, cm = 0;
        if (PdfReadWktParameter(rest, "Standard_Parallel_1", sp1) && PdfReadWktParameter(rest, "Standard_Parallel_2", sp2) &&
            PdfReadWktParameter(rest, "Central_Meridian", cm)) {
          params->insert(params->end(), {sp1, sp2, cm});
          kind = kPdfGeoLambert;
        }
      } else if (Find(rest, "Transverse_Mercator") != npos) {
        double cm = 0;
        if (PdfReadWktParameter(rest, "Central_Meridian", cm)) {
          params->push_back(cm);
          kind = kPdfGeoTransverse;
        }
      }
    }
  }
  size_t wkt = Find(bytes, "(GEOGCS");
  if (wkt == npos) wkt = Find(bytes, "(PROJCS");
  system = 0;
  if (wkt == npos || wkt == 0) return kPdfGeoNone;

  double box[4] = {0, 0, 0, 0};
  if (const size_t vp = Find(bytes, "/Viewport"); vp != npos && !PdfReadBBox(bytes.subspan(vp), box))
    std::fill_n(box, 4, 0.0);
  PdfZoneFromWkt(bytes.subspan(wkt), system);

  const size_t start = wkt > 4000 ? wkt - 4000 : 0;
  const size_t g = Find(bytes, "/GPTS", start);
  if (g == npos) return kPdfGeoNone;
  std::vector<_FPOINT> gpts, lpts;
  PdfReadNumberPairs(bytes.subspan(g), "/GPTS", gpts, true);
  if (const size_t l = Find(bytes, "/LPTS", start); l != npos) PdfReadNumberPairs(bytes.subspan(l), "/LPTS", lpts, false);
  if (gpts.size() < 2) return kPdfGeoNone;

  if (gpts.size() != 4 || lpts.size() < gpts.size()) {
    double w = gpts[0].x, e = w, s = gpts[0].y, n = s;
    for (const _FPOINT& p : gpts) w = std::min(w, p.x), e = std::max(e, p.x), s = std::min(s, p.y), n = std::max(n, p.y);
    corners[0] = {w, s, 0}, corners[1] = {w, n, 0}, corners[2] = {e, n, 0}, corners[3] = {e, s, 0};
    return kind;
  }
  lpts.resize(4);
  const bool ordered = PdfOrderCorners(gpts, lpts);
  const bool upward = box[3] > box[1];
  if (!upward && lpts[1].y > lpts[0].y)
    for (_FPOINT& p : lpts) p.y = 1 - p.y;
  QuadWarp warp;
  _FPOINT source[4] = {lpts[0], lpts[1], lpts[2], lpts[3]};
  _FPOINT target[4] = {gpts[0], gpts[1], gpts[2], gpts[3]};
  warp.Setup(source);
  if (!ordered) warp.MapBoundingBox(source, target), warp.Setup(source);
  static const _FPOINT kUnit[4] = {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    warp.MapPoint(kUnit[i], target, corners[i]);
    corners[i].z = 0;
  }
  if (upward) std::swap(corners[0], corners[1]), std::swap(corners[2], corners[3]);
  if (points) {
    for (int i = 0; i < 4; ++i) {
      _BPOS p;
      p.status = 1;
      p.coordType = 2;  // map point in degrees
      p.pos = {lpts[size_t(i)].x, upward ? 1 - lpts[size_t(i)].y : lpts[size_t(i)].y, 0};
      p.ref = {gpts[size_t(i)].x, gpts[size_t(i)].y, 0};
      points->push_back(p);
    }
  }
  return kind;
}

std::string PdfInflateStream(std::span<const uint8_t> data, size_t maxText) {
  std::string text;
  if (data.size() > kStreamLimit) return text;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return text;
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  char chunk[4096];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof(chunk) - 1;
    const int r = inflate(&z, Z_NO_FLUSH);
    const size_t got = sizeof(chunk) - 1 - z.avail_out;
    text.append(chunk, strnlen(chunk, got));
    if (text.size() >= maxText) {
      text.resize(maxText);
      break;
    }
    if (r != Z_OK || (got == 0 && z.avail_in == 0)) break;
  }
  inflateEnd(&z);
  return text;
}

std::string PdfInflateAllStreams(std::span<const uint8_t> bytes, size_t limit) {
  std::string result;
  size_t p = 0;
  while (p < bytes.size() && result.size() < limit) {
    const size_t a = Find(bytes, "/Filter/FlateDecode/", p);
    if (a == npos) break;
    const size_t b = Find(bytes, "/Length", a);
    if (b == npos) break;
    const int64_t length = b + 8 < bytes.size() ? LeadingInt(AsText(bytes).substr(b + 8, 16)) : -1;
    const size_t c = Find(bytes, "stream\r\n", b);
    if (c == npos) break;
    const size_t data = c + 8;
    // A length that runs past the file ends the scan.
    if (length < 0 || uint64_t(length) > bytes.size() - data) break;
    const std::string text = PdfInflateStream(bytes.subspan(data, size_t(length)), limit - result.size());
    if (!text.empty()) {
      result += text;
      result += "\r\n";
    }
    p = data + size_t(length);
  }
  if (result.size() > limit) result.resize(limit);
  return result;
}

namespace {
// The raw bytes first, then the text of their inflated streams.
int32_t ReadGeoWithStreams(std::span<const uint8_t> bytes, _FPOINT corners[4], int32_t& system,
                           std::vector<_BPOS>* points, std::vector<double>* params) {
  int32_t r = PdfReadGeoreference(bytes, corners, system, points, params);
  if (r <= 0) {
    const size_t limit = size_t(std::max(0, KwGetProfileInt(u"PDFImport", u"PdfInflateMaxMB", 64))) << 20;
    const std::string text = PdfInflateAllStreams(bytes, limit);
    if (!text.empty())
      r = PdfReadGeoreference(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), corners, system,
                              points, params);
  }
  return r;
}
}  // namespace

int32_t PdfReadGeoreferenceFileEx(const KwString& path, _FPOINT corners[4], int32_t& system,
                                  std::vector<_BPOS>* points, std::vector<double>* params) {
  std::vector<uint8_t> bytes;
  system = 0;
  if (!PdfLoadFileBytes(path, bytes)) return kPdfGeoNone;
  return ReadGeoWithStreams(bytes, corners, system, points, params);
}

int32_t PdfDatumFromWkt(std::span<const uint8_t> bytes) {
  size_t wkt = Find(bytes, "(GEOGCS");
  if (wkt == npos) wkt = Find(bytes, "(PROJCS");
  if (wkt == npos || wkt == 0) return -1;
  const std::string s = UpperPiece(bytes.subspan(wkt));
  if (s.find("TOKYO") != npos) return 0;
  for (const char* name : {"JGD_2011", "JGD2011", "JGD 2011"})
    if (s.find(name) != npos) return 2;
  return 1;
}

int32_t PdfReadDatumFile(const KwString& path) {
  std::vector<uint8_t> bytes;
  if (!PdfLoadFileBytes(path, bytes)) return -1;
  int32_t datum = PdfDatumFromWkt(bytes);
  if (datum < 0) {
    const size_t limit = size_t(std::max(0, KwGetProfileInt(u"PDFImport", u"PdfInflateMaxMB", 64))) << 20;
    const std::string text = PdfInflateAllStreams(bytes, limit);
    datum = PdfDatumFromWkt(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  return datum;
}

bool PdfReadGeoreferenceFile(const KwString& path, _FPOINT corners[4], int32_t& system) {
  return PdfReadGeoreferenceFileEx(path, corners, system, nullptr, nullptr) > 0;
}

KwString PdfDecodeLiteralString(std::string_view b) {
  auto utf16 = [&](bool big) {
    KwString out;
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      const char16_t u = big ? char16_t(uint8_t(b[i]) << 8 | uint8_t(b[i + 1]))
                             : char16_t(uint8_t(b[i + 1]) << 8 | uint8_t(b[i]));
      if (u == 0) break;
      out += u;
    }
    return out;
  };
  if (b.size() >= 2 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xFE) return utf16(false);
  if (b.size() >= 2 && uint8_t(b[0]) == 0xFE && uint8_t(b[1]) == 0xFF) return utf16(true);
  return BytesToText(b);
}

KwString PdfDecodeHexString(std::string_view hexIn) {
  // White space between the digits is allowed and skipped.
  std::string hex;
  for (char c : hexIn)
    if (std::isxdigit(uint8_t(c))) hex += KwAsciiLower(c);
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0; };
  if (hex.size() >= 4 && hex.compare(0, 4, "feff") == 0) {
    KwString out;
    for (size_t i = 4; i + 4 <= hex.size(); i += 4)
      out += char16_t(digit(hex[i]) << 12 | digit(hex[i + 1]) << 8 | digit(hex[i + 2]) << 4 | digit(hex[i + 3]));
    return out;
  }
  std::string bytes;
  for (size_t i = 0; i + 2 <= hex.size(); i += 2) bytes += char(digit(hex[i]) << 4 | digit(hex[i + 1]));
  return BytesToText(bytes);
}

bool PdfFindStringValue(std::span<const uint8_t> bytes, size_t from, std::string_view key, KwString& value,
                        size_t& end) {
  const size_t at = Find(bytes, key, from);
  if (at == npos) return false;
  // The key's line: up to the first NUL, CR, LF or "/".
  const std::string_view rest = AsText(bytes).substr(at + key.size());
  const std::string_view line = rest.substr(0, rest.find_first_of(std::string_view("\0\r\n/", 4)));
  if (line.size() < 2) return false;
  size_t valueStart = npos, valueEnd = npos;
  char open = 0;
  for (size_t i = 0; i < line.size();) {
    const char o = line[i];
    if (o != '(' && o != '<') {
      ++i;
      continue;
    }
    const size_t close = line.find(o == '(' ? ')' : '>', i + 1);
    if (close == npos) {
      valueStart = npos;  // an unclosed pair gives no value
      break;
    }
    valueStart = i + 1, valueEnd = close, open = o;
    i = close + 1;
  }
  if (valueStart == npos || valueEnd <= valueStart) return false;
  const std::string_view raw = line.substr(valueStart, valueEnd - valueStart);
  value = open == '(' ? PdfDecodeLiteralString(raw) : PdfDecodeHexString(raw);
  end = at + key.size() + valueEnd + 1;
  return true;
}

namespace {

KwString ElementText(const COXParserElement* e) {
  KwString text;
  for (size_t i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* o = e->GetObject(i);
    if (o && (o->GetType() == kOxText || o->GetType() == kOxCData)) text += o->GetText();
  }
  return text;
}

bool NameIs(const COXParserElement* e, std::u16string_view name) { return KwAsciiEqualNoCase(e->GetName(), name); }

// The text of the last "rdf:li" anywhere below the element.
bool XmpAltText(const COXParserElement* e, KwString& out) {
  bool found = false;
  e->ForEachChildElement([&](const COXParserElement* c) {
    if (NameIs(c, u"rdf:li")) out = ElementText(c), found = true;
    if (XmpAltText(c, out)) found = true;
  });
  return found;
}

void ReadXmpDescription(VltPdfInfo& info, const COXParserElement* d) {
  d->ForEachChildElement([&](const COXParserElement* c) {
    const KwString& n = c->GetName();
    if (n == u"xmp:ModifyDate") info.xmpModifyDate = ElementText(c);
    else if (n == u"xmp:CreateDate") info.xmpCreateDate = ElementText(c);
    else if (n == u"xmp:MetadataDate") info.xmpMetadataDate = ElementText(c);
    else if (n == u"xmp:CreatorTool") info.xmpCreatorTool = ElementText(c);
    else if (n == u"pdf:Producer") info.xmpProducer = ElementText(c);
    else if (n == u"pdfx:Company") info.xmpCompany = ElementText(c);
    else if (n == u"dc:title") XmpAltText(c, info.xmpTitle);
    else if (n == u"dc:rights") XmpAltText(c, info.xmpRights);
  });
}

void WalkXmp(VltPdfInfo& info, const COXParserElement* e, int depth) {
  if (depth > 8) return;
  e->ForEachChildElement([&](const COXParserElement* c) {
    if (NameIs(c, u"rdf:Description")) ReadXmpDescription(info, c);
    else if (NameIs(c, u"[Root]") || NameIs(c, u"x:xmpmeta") || NameIs(c, u"rdf:RDF")) WalkXmp(info, c, depth + 1);
  });
}

}  // namespace

bool PdfParseXmp(VltPdfInfo& info, const KwString& packet) {
  COXParser parser;
  if (!parser.Parse(packet) || !parser.Root()) return false;
  WalkXmp(info, parser.Root(), 0);
  return true;
}

int32_t PdfReadMetadataBytes(VltPdfInfo& info, std::span<const uint8_t> bytes, int32_t flags) {
  int32_t found = 0;
  if (flags & kPdfReadGeo) {
    info.points.clear();
    info.params.clear();
    info.kind = ReadGeoWithStreams(bytes, info.corners, info.system, &info.points, &info.params);
    if (info.kind > 0) found |= kPdfReadGeo;
  }
  if (flags & kPdfReadInfo) {
    KwString* targets[6] = {&info.title, &info.author, &info.creator, &info.producer, &info.creationDate, &info.modDate};
    static constexpr std::string_view kKeys[6] = {"/Title", "/Author", "/Creator", "/Producer", "/CreationDate",
                                                  "/ModDate"};
    size_t from = 0;
    for (int i = 0; i < 6; ++i) {
      size_t end = 0;
      KwString value;
      if (PdfFindStringValue(bytes, from, kKeys[i], value, end)) {
        *targets[i] = value;
        found |= kPdfReadInfo;
        from = end > 4096 ? end - 4096 : 0;
      } else {
        from = 0;
      }
    }
  }
  if (flags & kPdfReadXmp) {
    const size_t a = Find(bytes, "<x:xmpmeta");
    const size_t b = a == npos ? npos : Find(bytes, "</x:xmpmeta>", a);
    if (b != npos) {
      info.xmp = BytesToText(AsText(bytes).substr(a, b + 12 - a));
      PdfParseXmp(info, info.xmp);
      found |= kPdfReadXmp;
    }
  }
  return found;
}

int32_t PdfReadMetadata(VltPdfInfo& info, const KwString& path, int32_t flags) {
  std::vector<uint8_t> bytes;
  if (!PdfLoadFileBytes(path, bytes)) return 0;
  return PdfReadMetadataBytes(info, bytes, flags);
}
