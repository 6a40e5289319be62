// The style sheet of the HTML drawer: loading rules, the default sheet, declarations and the
// value readers that tags and tables share (lengths with units, whole numbers, keywords).
#include <cmath>
#include <mutex>
#include <optional>

#include "platform/KwFormat.h"
#include "ui/html/CPPHtmlDrawer.h"
#include "ui/html/HtmlNumbers.h"

using namespace htmlnum;

namespace {


// A leading sign is dropped so that a signed value reads like the value without it.
KwStringView Unsigned(KwStringView v) {
  if (!v.empty() && (v[0] == u'+' || v[0] == u'-')) v.remove_prefix(1);
  return v;
}

// Rounds size * num / den to the nearest whole point, halves away from zero.
int32_t ScaledPoints(int32_t size, int32_t num, int32_t den) {
  const int64_t p = int64_t{size} * num;
  return static_cast<int32_t>((p + den / 2) / den);
}

}  // namespace

// ---- the sheet ----

void CPPHtmlDrawer::LoadStyleSheet(const KwStringView* sheet) {
  m_rules.clear();
  ++m_settingsGeneration;
  if (!sheet) {
    SetDefaultStyleSheet();
    return;
  }
  m_sheetText.assign(*sheet);
  const KwStringView text = m_sheetText;
  int32_t pos = 0;
  while (pos < static_cast<int32_t>(text.size())) {
    if (!SkipToWord(text, pos)) break;
    const int32_t start = pos;
    if (!FindOneOf(text, pos, u" {")) break;
    const KwStringView selector = text.substr(start, pos - start);
    const size_t open = text.find(u'{', pos);
    if (open == KwStringView::npos) break;
    const size_t close = text.find(u'}', open + 1);
    if (close == KwStringView::npos) break;
    const KwStringView declarations = text.substr(open + 1, close - open - 1);
    if (!selector.empty() && !declarations.empty()) SetStyleRule(selector, declarations);
    pos = static_cast<int32_t>(close + 1);
  }
}

void CPPHtmlDrawer::SetDefaultStyleSheet(KwStringView face, int32_t size, COLORREF color, uint32_t flags) {
  // Every drawer starts with the sheet of no arguments: it is read once and copied.
  const bool plain = face.empty() && size <= 0 && color == 0 && flags == 0;
  static std::mutex mutex;
  static std::optional<std::pair<KwString, std::map<KwString, KwString>>> parsed;
  if (plain) {
    std::lock_guard lock(mutex);
    if (parsed) {
      m_sheetText = parsed->first;
      m_rules = parsed->second;
      ++m_settingsGeneration;
      return;
    }
  }
  const KwString f = face.empty() ? KwString(u"MS UI GOTHIC") : KwString(face);
  if (size <= 0) size = 10;
  const KwString colour = KwFormat(u"#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
  const KwString style = (flags & 1) ? u"italic" : u"normal";
  const KwString weight = (flags & 2) ? u"bold" : u"normal";
  KwString sheet;
  sheet += KwFormat(u"body {font-size: %dpt; color:%s; font-family:\"%s\"; font-weight:%s; font-style:%s}\r\n", size,
                    colour, f, weight, style);
  sheet += KwFormat(u"p {font-size: %dpt; color:%s; font-family:\"%s\"; font-weight:bold; font-style:%s}\r\n", size,
                    colour, f, style);
  static constexpr int32_t kHeading[6][2] = {{14, 10}, {13, 10}, {12, 10}, {10, 10}, {9, 10}, {65, 100}};
  for (int i = 0; i < 6; ++i)
    sheet += KwFormat(u"h%d {font-size: %dpt; color:%s; font-family:\"%s\"; font-weight:bold; font-style:%s}\r\n", i + 1,
                      ScaledPoints(size, kHeading[i][0], kHeading[i][1]), colour, f, style);
  sheet += u"pre {font-size: 9pt; font-family:\"Courier\"; background-color:#fbedbb}\r\n";
  sheet += u"code {color:#990000; font-family:Arial}\r\n";
  sheet += u"a:link {text-decoration:none; color:blue}\r\n";
  sheet += u"a:hover {text-decoration:underline; color:blue}\r\n";
  sheet += u"sub {font-size:65%; vertical-align:bottom}\r\n";
  sheet += u"sup {font-size:65%; vertical-align:top}\r\n";
  sheet += u"big {font-size:125%}\r\n";
  sheet += u"small {font-size:75%}\r\n";
  sheet += u".cpp-comment {color:green; font-style:italic}\r\n";
  const KwStringView view = sheet;
  LoadStyleSheet(&view);
  if (plain) {
    std::lock_guard lock(mutex);
    parsed.emplace(m_sheetText, m_rules);
  }
}

const KwString* CPPHtmlDrawer::FindStyleRule(KwStringView selector) const {
  auto it = m_rules.find(Lower(selector));
  return it == m_rules.end() ? nullptr : &it->second;
}

void CPPHtmlDrawer::SetStyleRule(KwStringView selector, KwStringView declarations) {
  m_rules[Lower(selector)] = KwString(declarations);
  ++m_settingsGeneration;
}

void CPPHtmlDrawer::ApplyStyleRule(KwStringView selector, HtmlStyle& style) {
  if (const KwString* rule = FindStyleRule(selector)) {
    const KwString copy = *rule;  // the declarations may change the map (they do not today)
    ApplyDeclarations(copy, style);
  }
}

void CPPHtmlDrawer::ApplyDeclarations(KwStringView declarations, HtmlStyle& s) {
  const KwString text = Lower(declarations);
  int32_t pos = 0;
  while (SkipToWord(text, pos)) {
    const int32_t start = pos;
    FindOneOf(text, pos, u" :");
    const KwString name = text.substr(start, pos - start);
    const KwString v = GetAttrValue(text, pos, u':', u";");
    if (name == u"font-size") {
      s.size = Clamp(static_cast<int64_t>(ReadLength(v, s.size, true)), kMaxCoord);
    } else if (name == u"font-family") {
      if (!v.empty()) s.face = v;
    } else if (name == u"font-style") {
      s.italic = ParseFontStyle(v, s.italic);
    } else if (name == u"font-weight") {
      s.weight = ParseFontWeight(v);
    } else if (name == u"text-align") {
      s.textAlign = ParseTextAlign(v, s.textAlign);
    } else if (name == u"text-transform") {
      s.textTransform = ParseTextTransform(v, s.textTransform);
    } else if (name == u"color") {
      s.textColor = ParseColor(v, s.textColor);
    } else if (name == u"background-color" || name == u"background") {
      if (v.empty() || v == u"transparent") {
        s.bkMode = gfx::TRANSPARENT;
      } else {
        s.bkMode = gfx::OPAQUE;
        s.bkColor = ParseColor(v, s.bkColor);
      }
    } else if (name == u"text-decoration") {
      ParseTextDecoration(v, s);
    } else if (name == u"vertical-align") {
      s.verticalAlign = ParseVerticalAlign(v, s.verticalAlign);
    } else if (name == u"border-color") {
      s.borderLight = s.borderDark = ParseColor(v, s.borderLight);
    } else if (name == u"border-width" || name == u"size") {
      s.borderWidth = ParseBorderWidth(v, s.borderWidth);
    } else if (name == u"border-style") {
      s.borderStyle = ParseBorderStyle(v, s.borderStyle);
    } else {
      int32_t* field = nullptr;
      if (name == u"margin-left") field = &s.marginLeft;
      else if (name == u"margin-top") field = &s.marginTop;
      else if (name == u"margin-right") field = &s.marginRight;
      else if (name == u"margin-bottom") field = &s.marginBottom;
      else if (name == u"padding-left") field = &s.paddingLeft;
      else if (name == u"padding-top") field = &s.paddingTop;
      else if (name == u"padding-right") field = &s.paddingRight;
      else if (name == u"padding-bottom") field = &s.paddingBottom;
      if (field) *field = Clamp(static_cast<int64_t>(ReadLength(v, *field, false)), kMaxCoord);
    }
  }
}

// ---- value readers ----

double CPPHtmlDrawer::ReadLength(KwStringView value, double current, bool fontMode) {
  if (value.empty()) return current;
  double result;
  if (value.back() == u'%') {
    const double p = ReadDecimal(value.substr(0, value.size() - 1));
    result = p > 0 ? current * p / 100 : current;
  } else {
    value = Unsigned(value);
    const KwStringView unit = value.size() >= 2 ? value.substr(value.size() - 2) : KwStringView();
    const double number = ReadDecimal(value.substr(0, value.size() - unit.size()));
    double inches = 0;
    bool physical = false;
    if (unit == u"px") {
      result = number;
    } else if (unit == u"ex") {
      result = number * (m_dc ? m_dc->GetTextExtent(u"x").cy : 0);
    } else if (unit == u"em") {
      result = number * m_tm.height;
    } else if (unit == u"in" || unit == u"cm" || unit == u"mm" || unit == u"pt" || unit == u"pc") {
      physical = true;
      const double perInch = unit == u"in" ? 1 : unit == u"cm" ? 2.54 : unit == u"mm" ? 25.4 : unit == u"pt" ? 72 : 6;
      inches = number / perInch;
    } else {
      const int64_t n = ReadCInteger(value, kMaxCoord);
      static constexpr int32_t kSteps[10] = {8, 10, 12, 14, 18, 24, 36, 48, 64, 96};
      if (fontMode && n >= 1 && n <= 10) result = static_cast<double>(kSteps[n - 1] * int64_t{m_dpi} / 96);
      else result = static_cast<double>(n) / (fontMode ? 72.0 : 96.0) * m_dpi;
    }
    if (physical) result = inches * m_dpi;
  }
  if (!(result < kMaxCoord)) result = kMaxCoord;  // NaN too
  if (result < -kMaxCoord) result = -kMaxCoord;
  return result;
}

int32_t CPPHtmlDrawer::ReadInteger(KwStringView value, int32_t current) const {
  if (value.empty()) return current;
  return static_cast<int32_t>(ReadCInteger(Unsigned(value), kMaxCoord));
}

int32_t CPPHtmlDrawer::ParseFontStyle(KwStringView v, int32_t current) {
  if (v.empty() || v == u"normal") return 0;
  if (v == u"italic" || v == u"oblique") return 1;
  return current;
}

int32_t CPPHtmlDrawer::ParseFontWeight(KwStringView v) {
  if (v.empty() || v == u"normal") return 400;
  if (v == u"bold") return 700;
  if (v == u"bolder") return 900;
  if (v == u"lighter") return 100;
  // A decimal number; anything else reads as 0, as the C library's conversion does.
  int64_t n = 0;
  size_t i = 0;
  while (i < v.size() && IsBlank(v[i])) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) negative = v[i++] == u'-';
  for (; i < v.size() && IsDigit(v[i]); ++i) n = std::min<int64_t>(n * 10 + (v[i] - u'0'), kMaxCoord);
  return static_cast<int32_t>(negative ? -n : n);
}

int32_t CPPHtmlDrawer::ParseTextAlign(KwStringView v, int32_t current) {
  if (v.empty() || v == u"left") return 0;
  if (v == u"center") return 1;
  if (v == u"right") return 2;
  return current;
}

int32_t CPPHtmlDrawer::ParseVerticalAlign(KwStringView v, int32_t current) {
  if (v.empty() || v == u"baseline") return 3;
  if (v == u"middle" || v == u"vcenter") return 1;
  if (v == u"top") return 0;
  if (v == u"bottom") return 2;
  return current;
}

int32_t CPPHtmlDrawer::ParseTextTransform(KwStringView v, int32_t current) {
  if (v.empty() || v == u"none") return 0;
  if (v == u"uppercase") return 1;
  if (v == u"lowercase") return 2;
  if (v == u"capitalize") return 3;
  return current;
}

int32_t CPPHtmlDrawer::ParseBorderStyle(KwStringView v, int32_t current) {
  if (v.empty() || v == u"none") return 0;
  if (v == u"solid") return 1;
  if (v == u"dotted") return 3;
  if (v == u"dashed") return 2;
  if (v == u"double") return 6;
  return current;
}

int32_t CPPHtmlDrawer::ParseBorderWidth(KwStringView v, int32_t current) {
  if (v.empty() || v == u"medium") return current;
  if (v == u"thin") return MulDiv(75, current, 100);
  if (v == u"thick") return MulDiv(125, current, 100);
  return static_cast<int32_t>(ReadLength(v, current, false));
}

void CPPHtmlDrawer::ParseTextDecoration(KwStringView v, HtmlStyle& s) {
  if (v.empty()) v = u"none";
  size_t i = 0;
  auto wordChar = [](char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.';
  };
  while (i < v.size()) {
    while (i < v.size() && !wordChar(v[i])) ++i;
    if (i >= v.size()) break;
    const size_t start = i;
    while (i < v.size() && v[i] != u' ' && v[i] != u',') ++i;
    const KwStringView word = v.substr(start, i - start);
    if (word == u"none") s.underline = s.strikeOut = s.overline = 0;
    else if (word == u"underline") s.underline = 1;
    else if (word == u"line-through") s.strikeOut = 1;
    else if (word == u"overline") s.overline = 1;
  }
}

void CPPHtmlDrawer::ParseFontStyleLetters(KwStringView v, HtmlStyle& s) {
  bool off = false;
  for (char16_t c : v) {
    switch (c) {
      case u'-': off = true; continue;
      case u'+': off = false; continue;
      case u'b': s.weight = off ? 400 : 700; break;
      case u'i': s.italic = off ? 0 : 1; break;
      case u'o': s.overline = off ? 0 : 1; break;
      case u's': s.strikeOut = off ? 0 : 1; break;
      case u'u': s.underline = off ? 0 : 1; break;
      default: continue;
    }
    off = false;
  }
}

int32_t CPPHtmlDrawer::ParseImageStyle(KwStringView v) const {
  int32_t flags = 0;
  for (char16_t c : v) {
    if (c == u'g') flags += kImageGrey;
    else if (c == u'd') flags += kImageDim;
    else if (c == u'l') flags += kImageBrighten;
    else if (c == u's' && (m_shadowDx != 0 || m_shadowDy != 0)) flags += m_shadowSoft ? kImageSoftShadow : kImageHardShadow;
  }
  return flags;
}

int32_t CPPHtmlDrawer::ParseBgEffect(KwStringView v, int32_t current) {
  if (v.empty()) return current;
  static constexpr const char16_t* kNames[] = {u"solid",      u"hgradient",  u"vgradient", u"hcgradient",
                                               u"vcgradient", u"3hgradient", u"3vgradient", u"noise",
                                               u"diagshade",  u"hshade",     u"vshade",    u"hbump",
                                               u"vbump",      u"softbump",   u"hardbump",  u"metal"};
  if (v == u"transparent") return -1;
  for (int32_t i = 0; i < 16; ++i)
    if (v == kNames[i]) return i;
  return static_cast<int32_t>(ReadCInteger(Unsigned(v), kMaxCoord));
}

void CPPHtmlDrawer::ResetStyle() {
  const int32_t bkMode = m_style.bkMode;
  m_style = HtmlStyle();
  m_style.bkMode = bkMode;
  m_style.size = Clamp(std::abs(int64_t{m_defaultFont.lfHeight}), kMaxCoord);
  m_style.width = m_defaultFont.lfWidth;
  m_style.face = m_defaultFont.FaceName();
}
