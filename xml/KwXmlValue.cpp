#include "xml/KwXmlValue.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "foundation/KwNumFormat.h"
#include "foundation/KwTextCodec.h"
#include "foundation/KwTextUtil.h"
#include "platform/KwFormat.h"
#include "xml/COXParser.h"

namespace {

bool IsSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'\r' || c == u'\n' || c == u'\t'; }

// The tokens of a text split at runs of separators (never empty ones).
std::vector<KwStringView> SplitTokens(KwStringView text) {
  std::vector<KwStringView> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

// The leading ASCII of a token as narrow text (conversion stops where ASCII ends).
std::string Narrow(KwStringView token) {
  std::string s;
  for (char16_t c : token) {
    if (c == 0 || c > 0x7F) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Decimal integer from the start of the token, as the C library reads it; saturates.
int64_t LeadingInt64(KwStringView token) {
  std::string s = Narrow(token);
  size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t v = 0;
  bool overflow = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (v > (static_cast<uint64_t>(INT64_MAX) - (s[i] - '0')) / 10) overflow = true;
    else v = v * 10 + static_cast<uint64_t>(s[i] - '0');
  }
  if (overflow) return negative ? INT64_MIN : INT64_MAX;
  return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

int32_t LeadingInt(KwStringView token) { return KwWtol(token); }
double LeadingDouble(KwStringView token) { return KwWtof(token); }

// Hexadecimal digits of a working copy; reading stops at the first other character.
uint32_t Hex32(KwStringView text) { return KwHexToInt(KwString(text).c_str()); }

uint32_t SwapRedBlue(uint32_t h) { return (h & 0xFF00FF00u) | ((h & 0xFF) << 16) | ((h >> 16) & 0xFF); }

const KwString& EmptyText() {
  static const KwString empty;
  return empty;
}


bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

template <class Point, class Array, class Convert>
intptr_t ParsePointList(KwStringView text, Array& out, size_t per, Convert convert) {
  auto tokens = SplitTokens(text);
  for (size_t i = 0; i + per <= tokens.size(); i += per) {
    Point p;
    p.x = convert(tokens[i]);
    p.y = convert(tokens[i + 1]);
    if (per == 3) p.z = convert(tokens[i + 2]);
    out.Add(p);
  }
  return out.GetSize();
}

}  // namespace

// ---- entity decoding -----------------------------------------------------------------

int ParseXmlCharRef(const char16_t* text, char32_t& character, int& length) {
  if (!text || text[0] != u'#') return 0;
  size_t i = 1;
  bool hex = text[1] == u'x' || text[1] == u'X';
  if (hex) ++i;
  uint64_t v = 0;
  size_t digits = 0;
  for (; text[i] && digits <= 8; ++i, ++digits) {
    char16_t c = text[i];
    int d = (c >= u'0' && c <= u'9')          ? c - u'0'
            : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
            : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                            : -1;
    if (d < 0) break;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
  }
  if (digits == 0 || digits > 8 || text[i] != u';') return 0;
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  character = static_cast<char32_t>(v);
  length = static_cast<int>(i + 1);
  return 1;
}

KwString XmlUnescape(KwStringView text) {
  KwString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsSurrogate(c) && i + 1 < text.size()) {
      out.push_back(c);
      out.push_back(text[++i]);
      continue;
    }
    if (c != u'&') {
      out.push_back(c);
      continue;
    }
    KwStringView rest = text.substr(i + 1);
    static const struct {
      std::u16string_view name;
      char16_t ch;
    } kNamed[] = {{u"lt;", u'<'}, {u"gt;", u'>'}, {u"apos;", u'\''}, {u"quot;", u'"'}, {u"amp;", u'&'}};
    bool done = false;
    for (const auto& n : kNamed) {
      if (rest.substr(0, n.name.size()) == n.name) {
        out.push_back(n.ch);
        i += n.name.size();
        done = true;
        break;
      }
    }
    if (done) continue;
    KwString ref(rest.substr(0, 12));
    char32_t cp = 0;
    int used = 0;
    if (ParseXmlCharRef(ref.c_str(), cp, used)) {
      out += KwUtf32ToUtf16(std::u32string_view(&cp, 1));
      i += static_cast<size_t>(used);
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// ---- text parsers --------------------------------------------------------------------

uint32_t ParseColorText(KwStringView text) {
  if (!text.empty() && text[0] == u'#') return SwapRedBlue(Hex32(text.substr(1)));
  auto tokens = SplitTokens(text);
  uint32_t c = 0;
  for (size_t i = 0; i < 3 && i < tokens.size(); ++i)
    c |= (static_cast<uint32_t>(LeadingInt(tokens[i])) & 0xFF) << (8 * i);
  if (tokens.size() >= 4) c |= static_cast<uint32_t>(LeadingInt(tokens[3])) << 24;
  return c;
}

uint32_t ParseArgbText(KwStringView text) {
  if (!text.empty() && text[0] == u'#') {
    uint32_t c = SwapRedBlue(Hex32(text.substr(1)));
    if (text.size() - 1 <= 6) c |= 0xFF000000u;
    return c;
  }
  auto tokens = SplitTokens(text);
  auto at = [&](size_t i) { return i < tokens.size() ? static_cast<uint32_t>(LeadingInt(tokens[i])) & 0xFF : 0u; };
  if (tokens.size() >= 4) return at(1) | at(2) << 8 | at(3) << 16 | at(0) << 24;
  // Three values are alpha, red and green; blue stays 0.
  return at(1) | at(2) << 8 | at(0) << 24;
}

Double5 Parse5DoublesText(KwStringView text) {
  Double5 d;
  auto tokens = SplitTokens(text);
  for (size_t i = 0; i < 5 && i < tokens.size(); ++i) d.v[i] = LeadingDouble(tokens[i]);
  return d;
}

_FRECT ParseRectText(KwStringView text) {
  Double5 d = Parse5DoublesText(text);
  _FRECT r;
  r.minx = d.v[0];
  r.miny = d.v[1];
  r.maxx = d.v[2];
  r.maxy = d.v[3];
  return r;
}

int Parse3IntsText(KwStringView text, int32_t out[3]) {
  auto tokens = SplitTokens(text);
  if (tokens.size() < 2) return 0;
  out[0] = LeadingInt(tokens[0]);
  out[1] = LeadingInt(tokens[1]);
  out[2] = tokens.size() > 2 ? LeadingInt(tokens[2]) : 0;
  return 1;
}

int ParsePoint3Text(KwStringView text, _FPOINT& out) {
  auto tokens = SplitTokens(text);
  if (tokens.size() < 2) return 0;
  out.x = LeadingDouble(tokens[0]);
  out.y = LeadingDouble(tokens[1]);
  out.z = tokens.size() > 2 ? LeadingDouble(tokens[2]) : 0;
  return 1;
}

int Parse2DoublesText(KwStringView text, double out[2]) {
  auto tokens = SplitTokens(text);
  if (tokens.size() != 2) return 0;
  out[0] = LeadingDouble(tokens[0]);
  out[1] = LeadingDouble(tokens[1]);
  return 1;
}

intptr_t ParseIntListText(KwStringView text, KwIntArray& out) {
  auto tokens = SplitTokens(text);
  if (tokens.empty()) return 0;
  for (auto t : tokens) out.Add(LeadingInt(t));
  return out.GetSize();
}

intptr_t ParseDoubleListText(KwStringView text, KwDoubleArray& out) {
  auto tokens = SplitTokens(text);
  if (tokens.empty()) return 0;
  for (auto t : tokens) out.Add(LeadingDouble(t));
  return out.GetSize();
}

intptr_t ParseLPoint3ListText(KwStringView text, KwLPointArray& out) {
  return ParsePointList<_LPOINT>(text, out, 3, LeadingInt);
}
intptr_t ParseFPoint3ListText(KwStringView text, KwFPointArray& out) {
  return ParsePointList<_FPOINT>(text, out, 3, LeadingDouble);
}
intptr_t ParseLPoint2ListText(KwStringView text, KwLPointArray& out) {
  return ParsePointList<_LPOINT>(text, out, 2, LeadingInt);
}
intptr_t ParseFPoint2ListText(KwStringView text, KwFPointArray& out) {
  return ParsePointList<_FPOINT>(text, out, 2, LeadingDouble);
}

intptr_t ParseStringListText(KwStringView text, KwStringArray& out) {
  KwString copy(text);
  char16_t* context = nullptr;
  for (char16_t* t = KwStrTokR(copy.data(), u" ,\r\n\t", &context); t;
       t = KwStrTokR(nullptr, u" ,\r\n\t", &context))
    out.emplace_back(t);
  return static_cast<intptr_t>(out.size());
}

// ---- element getters -----------------------------------------------------------------

const KwString& KwXmlGetTextPtr(const COXParserElement* element) {
  if (!element) return EmptyText();
  auto isCharData = [&](size_t i) {
    return i < element->NumObjects() &&
           (element->GetObject(i)->GetType() == kOxCData || element->GetObject(i)->GetType() == kOxText);
  };
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    if (!isCharData(i)) continue;
    if (!isCharData(i + 1)) return element->GetObject(i)->GetText();
    // One text in pieces: CDATA sections split at "]]>" or with references between them.
    thread_local KwString joined;
    joined.clear();
    for (; isCharData(i); ++i) joined += element->GetObject(i)->GetText();
    return joined;
  }
  return EmptyText();
}

KwString KwXmlGetText(const COXParserElement* element) { return KwXmlGetTextPtr(element); }
double KwXmlGetTextDouble(const COXParserElement* element) { return LeadingDouble(KwXmlGetTextPtr(element)); }
int32_t KwXmlGetTextInt(const COXParserElement* element) { return LeadingInt(KwXmlGetTextPtr(element)); }
int KwXmlGetText3Ints(const COXParserElement* element, int32_t out[3]) {
  return Parse3IntsText(KwXmlGetTextPtr(element), out);
}
int KwXmlGetTextPoint3(const COXParserElement* element, _FPOINT& out) {
  return ParsePoint3Text(KwXmlGetTextPtr(element), out);
}
uint32_t KwXmlGetTextColor(const COXParserElement* element) { return ParseColorText(KwXmlGetTextPtr(element)); }
_FRECT KwXmlGetTextRect(const COXParserElement* element) { return ParseRectText(KwXmlGetTextPtr(element)); }
intptr_t KwXmlGetTextIntList(const COXParserElement* element, KwIntArray& out) {
  return ParseIntListText(KwXmlGetTextPtr(element), out);
}
intptr_t KwXmlGetTextLPoint3List(const COXParserElement* element, KwLPointArray& out) {
  return ParseLPoint3ListText(KwXmlGetTextPtr(element), out);
}
intptr_t KwXmlGetTextFPoint3List(const COXParserElement* element, KwFPointArray& out) {
  return ParseFPoint3ListText(KwXmlGetTextPtr(element), out);
}
intptr_t KwXmlGetTextLPoint2List(const COXParserElement* element, KwLPointArray& out) {
  return ParseLPoint2ListText(KwXmlGetTextPtr(element), out);
}
intptr_t KwXmlGetTextFPoint2List(const COXParserElement* element, KwFPointArray& out) {
  return ParseFPoint2ListText(KwXmlGetTextPtr(element), out);
}
intptr_t KwXmlGetTextStringList(const COXParserElement* element, KwStringArray& out) {
  return ParseStringListText(KwXmlGetTextPtr(element), out);
}

int KwXmlGetTextMultiline(const COXParserElement* element, KwString& out) {
  const KwString& text = KwXmlGetTextPtr(element);
  if (text.empty()) return 0;
  out.clear();
  size_t i = (text[0] == u'\r' || text[0] == u'\n') ? 1 : 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsSurrogate(c) && i + 1 < text.size()) {
      out.push_back(c);
      out.push_back(text[++i]);
    } else if (KwStringView(text).substr(i, 4) == u"\\]\\]") {
      out += u"]]";
      i += 3;
    } else if (c == u'\n' && (out.empty() || out.back() != u'\r')) {
      out += u"\r\n";
    } else {
      out.push_back(c);
    }
  }
  // WriteCData puts the closing "]]>" on a line of its own, indented: that last line
  // break and its indentation belong to the markup, not to the text.
  size_t tail = out.size();
  while (tail > 0 && (out[tail - 1] == u' ' || out[tail - 1] == u'\t')) --tail;
  if (tail >= 2 && out[tail - 1] == u'\n' && out[tail - 2] == u'\r') out.erase(tail - 2);
  return 1;
}

KwString KwXmlGetTextCrLf(const COXParserElement* element) {
  const KwString& text = KwXmlGetTextPtr(element);
  KwString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.push_back(u'\r');
    out.push_back(text[i]);
  }
  return out;
}

std::vector<uint8_t> KwXmlGetTextBinary(const COXParserObject* object, int compress, const KwString& key) {
  if (!object) return {};
  KwTextCodec codec;
  codec.m_compress = compress;
  if (!key.empty()) codec.SetKey(key);
  return codec.Decode(object->GetText());
}

int KwXmlGetTextBinaryString(const COXParserElement* element, int compress, const KwString& key, KwString& out) {
  KwTextCodec codec;
  codec.m_compress = compress;
  if (!key.empty()) codec.SetKey(key);
  std::vector<uint8_t> bytes = codec.Decode(KwXmlGetTextPtr(element));
  if (bytes.empty()) return 0;
  out.clear();
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  return 1;
}

int KwXmlGetFont(const COXParserElement* element, LOGFONTW& font, COLORREF& color) {
  // The system's default GUI font.
  font = LOGFONTW();
  font.lfHeight = -12;
  font.lfWeight = 400;
  font.lfCharSet = 128;
  font.SetFaceName(u"MS UI Gothic");
  if (!element) return 1;
  for (size_t i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* a = element->GetAttribute(i);
    const KwString& name = a->GetName();
    if (name == u"Name") font.SetFaceName(KwXmlGetAttr(a));
    else if (int32_t pixels = 0; name == u"Height" && KwXmlGetAttrFontPixels(a, pixels)) font.lfHeight = -pixels;
    else if (name == u"Width") KwXmlGetAttrFontPixels(a, font.lfWidth);
    else if (name == u"Escapement") font.lfEscapement = KwXmlGetAttrInt(a);
    else if (name == u"Orientation") font.lfOrientation = KwXmlGetAttrInt(a);
    else if (name == u"Weight") font.lfWeight = KwXmlGetAttrInt(a);
    else if (name == u"Italic") font.lfItalic = static_cast<uint8_t>(KwXmlGetAttrInt(a));
    else if (name == u"Underline") font.lfUnderline = static_cast<uint8_t>(KwXmlGetAttrInt(a));
    else if (name == u"Color") {
      int32_t rgb[3] = {0, 0, 0};
      KwXmlGetAttr3Ints(a, rgb);
      color = RGB(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
    }
  }
  return 1;
}

// ---- attribute getters ---------------------------------------------------------------

namespace {

bool IsText(const COXAttribute* a) { return a && a->GetKind() == COXAttribute::kText; }
bool IsInt(const COXAttribute* a) { return a && a->GetKind() == COXAttribute::kInteger; }

// The text a conversion works on: the raw text, or "%d" of an integer value.
KwString ConversionText(const COXAttribute* a) {
  if (IsText(a)) return a->GetText();
  if (IsInt(a)) return KwFormat(u"%d", a->GetInt());
  return {};
}

}  // namespace

const KwString& KwXmlGetAttrPtr(const COXAttribute* attribute) {
  if (IsText(attribute)) return attribute->GetText();
  if (IsInt(attribute)) {
    static KwString shared;
    shared = KwFormat(u"%d", attribute->GetInt());
    return shared;
  }
  return EmptyText();
}

KwString KwXmlGetAttr(const COXAttribute* attribute) {
  if (IsText(attribute)) return XmlUnescape(attribute->GetText());
  return ConversionText(attribute);
}

int32_t KwXmlGetAttrInt(const COXAttribute* attribute) {
  if (IsInt(attribute)) return attribute->GetInt();
  return IsText(attribute) ? LeadingInt(attribute->GetText()) : 0;
}

int64_t KwXmlGetAttrInt64(const COXAttribute* attribute) { return LeadingInt64(ConversionText(attribute)); }

uint32_t KwXmlGetAttrHex(const COXAttribute* attribute) { return Hex32(ConversionText(attribute)); }

int64_t KwXmlGetAttrHex64(const COXAttribute* attribute) { return KwHexToInt64(ConversionText(attribute).c_str()); }

bool KwXmlGetAttrFontPixels(const COXAttribute* attribute, int32_t& pixels) {
  const double value = std::fabs(KwXmlGetAttrDouble(attribute)) * 96 / 72;
  if (!(value <= double(INT32_MAX))) return false;  // also NaN
  pixels = static_cast<int32_t>(value);
  return true;
}

double KwXmlGetAttrDouble(const COXAttribute* attribute) {
  if (IsInt(attribute)) return attribute->GetInt();
  return IsText(attribute) ? LeadingDouble(attribute->GetText()) : 0.0;
}

int KwXmlGetAttr3Ints(const COXAttribute* attribute, int32_t out[3]) {
  return IsText(attribute) ? Parse3IntsText(attribute->GetText(), out) : 0;
}
uint32_t KwXmlGetAttrColor(const COXAttribute* attribute) {
  return IsText(attribute) ? ParseColorText(attribute->GetText()) : 0;
}
uint32_t KwXmlGetAttrArgb(const COXAttribute* attribute) {
  return IsText(attribute) ? ParseArgbText(attribute->GetText()) : 0;
}
Double5 KwXmlGetAttr5Doubles(const COXAttribute* attribute) {
  return IsText(attribute) ? Parse5DoublesText(attribute->GetText()) : Double5();
}
_FRECT KwXmlGetAttrRect(const COXAttribute* attribute) {
  return IsText(attribute) ? ParseRectText(attribute->GetText()) : _FRECT();
}
int KwXmlGetAttrPoint3(const COXAttribute* attribute, _FPOINT& out) {
  return IsText(attribute) ? ParsePoint3Text(attribute->GetText(), out) : 0;
}
int KwXmlGetAttr2Doubles(const COXAttribute* attribute, double out[2]) {
  return IsText(attribute) ? Parse2DoublesText(attribute->GetText(), out) : 0;
}
intptr_t KwXmlGetAttrIntList(const COXAttribute* attribute, KwIntArray& out) {
  if (IsInt(attribute)) {
    out.Add(attribute->GetInt());
    return 1;
  }
  return IsText(attribute) ? ParseIntListText(attribute->GetText(), out) : 0;
}
intptr_t KwXmlGetAttrFPoint2List(const COXAttribute* attribute, KwFPointArray& out) {
  return IsText(attribute) ? ParseFPoint2ListText(attribute->GetText(), out) : 0;
}
intptr_t KwXmlGetAttrStringList(const COXAttribute* attribute, KwStringArray& out) {
  return IsText(attribute) ? ParseStringListText(attribute->GetText(), out) : 0;
}
