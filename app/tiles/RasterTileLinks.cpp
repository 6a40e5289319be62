#include "app/tiles/RasterTileLinks.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"

int32_t AlphaFromStep(int32_t step) {
  if (step <= 0) return 255;
  if (step > 10) step = 10;
  return (10 - step) * 255 / 10;
}

int32_t StepFromAlpha(int32_t alpha) {
  if (alpha == 255) return 0;
  const int32_t k = 10 - int32_t(std::lround(alpha * 10.0 / 255.0));
  return std::clamp(k, 0, 10);
}

const std::vector<KwString>& TransparencyStepItems() {
  static const std::vector<KwString> items = {u"透過なし", u" 10 %", u" 20 %", u" 30 %", u" 40 %", u" 50 %",
                                              u" 60 %",    u" 70 %", u" 80 %", u" 90 %", u" 100%"};
  return items;
}

const std::vector<KwString>& BlendItems() {
  static const std::vector<KwString> items = {u"ブレンドなし", u"アルファブレンド", u"乗算ブレンド"};
  return items;
}

KwString TitleFromUrl(const KwString& url) {
  const size_t back = url.rfind(u'\\');
  const char16_t sep = back != KwString::npos && back > 0 ? u'\\' : u'/';
  KwString text = url;
  if (!text.empty() && text.back() == sep) text.pop_back();
  const size_t last = text.rfind(sep);
  if (last != KwString::npos && last > 0) return text.substr(last + 1);
  return text;
}

CJKmlLink LinkFromFields(const RasterLinkFields& f) {
  CJKmlLink link;
  link.url = f.url;
  link.third = f.jpeg ? u".jpg" : u".png";
  link.opacity = AlphaFromStep(f.step);
  link.kind = f.blend;
  link.lowestZoom = f.zoomMin;
  link.highestZoom = f.zoomMax;
  link.byteOption1 = f.limitMin;
  link.byteOption2 = f.limitMax;
  link.option = int32_t((f.colour & 0xFFFFFF) | (f.transparent ? kLinkTransparentBit : 0));
  link.title = TitleFromUrl(f.url);
  return link;
}

void FieldsFromLink(const CJKmlLink& link, RasterLinkFields& f) {
  f.url = link.url;
  f.jpeg = KwAsciiLower(link.third) == u".jpg" ? 1 : 0;
  f.step = StepFromAlpha(link.opacity);
  f.blend = link.kind;
  f.zoomMin = link.lowestZoom;
  f.zoomMax = link.highestZoom;
  f.limitMin = link.byteOption1;
  f.limitMax = link.byteOption2;
  f.transparent = (uint32_t(link.option) & kLinkTransparentBit) ? 1 : 0;
  f.colour = uint32_t(link.option) & 0xFFFFFF;
}

void ReadLinkFieldSettings(const char16_t* section, RasterLinkFields& f) {
  KwString type;
  KwGetProfileString(f.url, section, u"URL", u"");
  KwGetProfileString(type, section, u"Type", u".png");
  f.jpeg = KwAsciiLower(type) == u".jpg" ? 1 : 0;
  f.zoomMin = KwGetProfileInt(section, u"ZMin", 5);
  f.zoomMax = KwGetProfileInt(section, u"ZMax", 18);
  f.step = KwGetProfileInt(section, u"TpMode", 0);
  if (KwStringView(section) == u"RasterTileUrlDlg") {
    f.limitMin = KwGetProfileInt(section, u"ZMinR", 5);
    f.limitMax = KwGetProfileInt(section, u"ZMaxR", 18);
    f.blend = KwGetProfileInt(section, u"Blend", 1);
    f.transparent = KwGetProfileInt(section, u"TP", 0);
    f.colour = KwGetProfileColor(section, u"TPCol", 0xFFFFFF);
  }
}

void WriteLinkFieldSettings(const char16_t* section, const RasterLinkFields& f) {
  KwWriteProfileString(section, u"URL", f.url.c_str());
  KwWriteProfileString(section, u"Type", f.jpeg ? u".jpg" : u".png");
  KwWriteProfileInt(section, u"ZMin", f.zoomMin);
  KwWriteProfileInt(section, u"ZMax", f.zoomMax);
  KwWriteProfileInt(section, u"TpMode", f.step);
  if (KwStringView(section) == u"RasterTileUrlDlg") {
    KwWriteProfileInt(section, u"ZMinR", f.limitMin);
    KwWriteProfileInt(section, u"ZMaxR", f.limitMax);
    KwWriteProfileInt(section, u"Blend", f.blend);
    KwWriteProfileInt(section, u"TP", f.transparent);
    KwWriteProfileColor(section, u"TPCol", f.colour);
  }
}

const std::vector<KwString>& LinkColumnHeaders() {
  static const std::vector<KwString> headers = {u"表示",     u"URL",    u"拡張子", u"ズームレベル",
                                                u"表示限界", u"ブレンド", u"透過度", u"透過色"};
  return headers;
}

const std::vector<double>& LinkColumnWidths() {
  static const std::vector<double> widths = {0.05, 0.35, 0.07, 0.08, 0.08, 0.13, 0.08, 0.15};
  return widths;
}

KwString LinkColumnText(const CJKmlLink& link, int32_t column) {
  switch (column) {
    case 1: return link.url;
    case 2: return link.third;
    case 3: return KwFormat(u"%2d～%2d", link.lowestZoom, link.highestZoom);
    case 4: return KwFormat(u"%2d～%2d", link.byteOption1, link.byteOption2);
    case 5: return link.kind >= 0 && link.kind <= 2 ? BlendItems()[size_t(link.kind)] : KwString();
    case 6: {
      if (link.kind == 0) return {};
      const long opaque = std::lround(link.opacity * 100.0 / 255.0);
      const long p = std::lround((100 - opaque) / 10.0) * 10;
      return p > 0 ? KwFormat(u"%3d %%", int(p)) : KwString(u"透過なし");
    }
    case 7: {
      const uint32_t c = uint32_t(link.option);
      if (!(c & kLinkTransparentBit)) return u"透過色なし";
      return KwFormat(u"RGB(%3d,%3d,%3d)", int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    default: return {};
  }
}

// ---- the working list

void RasterLinkList::Reset(std::vector<CJKmlLink> list) {
  links = std::move(list);
  selected.assign(links.size(), false);
}

void RasterLinkList::Select(std::vector<int32_t> rows) {
  selected.assign(links.size(), false);
  for (int32_t r : rows)
    if (r >= 0 && size_t(r) < links.size()) selected[size_t(r)] = true;
}

std::vector<int32_t> RasterLinkList::Selection() const {
  std::vector<int32_t> out;
  for (size_t i = 0; i < selected.size(); ++i)
    if (selected[i]) out.push_back(int32_t(i));
  return out;
}

std::optional<int32_t> RasterLinkList::Single() const {
  const auto s = Selection();
  if (s.size() != 1) return std::nullopt;
  return s[0];
}

bool RasterLinkList::CanUp() const {
  const auto s = Single();
  return s && *s > 0;
}

bool RasterLinkList::CanDown() const {
  const auto s = Single();
  return s && size_t(*s) + 1 < links.size();
}

void RasterLinkList::Add(const CJKmlLink& link) {
  links.push_back(link);
  selected.push_back(false);
}

bool RasterLinkList::Update(const CJKmlLink& link) {
  const auto s = Single();
  if (!s) return false;
  links[size_t(*s)] = link;
  return true;
}

void RasterLinkList::Delete() {
  const auto s = Selection();
  for (auto it = s.rbegin(); it != s.rend(); ++it) {
    links.erase(links.begin() + *it);
    selected.erase(selected.begin() + *it);
  }
}

bool RasterLinkList::Move(int32_t delta) {
  if (!(delta < 0 ? CanUp() : CanDown())) return false;
  const int32_t from = *Single();
  const int32_t to = from + (delta < 0 ? -1 : 1);
  CJKmlLink taken = std::move(links[size_t(from)]);
  links.erase(links.begin() + from);
  links.insert(links.begin() + to, std::move(taken));
  Select({to});
  return true;
}

// ---- KML link files

namespace {
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
}  // namespace

std::optional<KwString> DecodeKmlHref(KwStringView href) {
  KwString out;
  for (size_t i = 0; i < href.size(); ++i) {
    if (href[i] == u'%' && i + 2 < href.size()) {
      const int hi = HexValue(href[i + 1]), lo = HexValue(href[i + 2]);
      // Characters that are not hexadecimal digits count as 0, as the href's writer meant
      // a code there; only the end of the text stops the decoding of a "%".
      out.push_back(char16_t((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo)));
      i += 2;
    } else {
      out.push_back(href[i]);
    }
    if (out.size() > kKmlHrefLimit) return std::nullopt;
  }
  return out;
}

KwString KmlHrefValue(const KwString& decoded, KwStringView key) {
  const KwString lower = KwAsciiLower(KwStringView(decoded));
  const size_t at = lower.find(KwAsciiLower(key));
  if (at == KwString::npos) return {};
  const size_t start = at + key.size();
  const size_t end = decoded.find(u'&', start);
  return decoded.substr(start, end == KwString::npos ? KwString::npos : end - start);
}

bool PickKmlLink(const std::vector<KmlLinkPair>& pairs, KmlLinkParams& out) {
  for (const KmlLinkPair& pair : pairs) {
    if (pair.href.empty() || pair.href.find(u"http") == KwString::npos) continue;
    const std::optional<KwString> decoded = DecodeKmlHref(pair.href);
    if (!decoded) continue;
    out.baseUrl = KmlHrefValue(*decoded, u"BASEURL=");
    out.imageType = KmlHrefValue(*decoded, u"IMAGETYPE=");
    out.zoomMin = KmlHrefValue(*decoded, u"ZMIN=");
    out.zoomMax = KmlHrefValue(*decoded, u"ZMAX=");
    return true;
  }
  return false;
}

int32_t LeadingInt(const KwString& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (text[i] - u'0'), INT32_MAX);
  return int32_t(negative ? -v : v);
}

CJKmlLink LinkFromKmlFile(const KwString& path, const KmlLinkParams& params) {
  CJKmlLink link;
  KwString name;
  KwSplitPathW(path, nullptr, nullptr, &name, nullptr);
  link.title = name;
  link.url = params.baseUrl;
  link.third = u"." + params.imageType;
  if (!params.zoomMin.empty()) link.lowestZoom = LeadingInt(params.zoomMin);
  if (!params.zoomMax.empty()) link.highestZoom = LeadingInt(params.zoomMax);
  return link;
}
