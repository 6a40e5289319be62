#include "model/db/VltCellText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/KwNumFormat.h"
#include "foundation/KwTypes.h"
#include "platform/KwFormat.h"

int32_t VltCellI32(const uint8_t* cell, uint32_t offset) { return static_cast<int32_t>(VltCellU32(cell, offset)); }
uint32_t VltCellU32(const uint8_t* cell, uint32_t offset) {
  const uint8_t* p = cell + offset;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float VltCellF32(const uint8_t* cell, uint32_t offset) { return std::bit_cast<float>(VltCellU32(cell, offset)); }
double VltCellF64(const uint8_t* cell, uint32_t offset) {
  const uint64_t bits = uint64_t(VltCellU32(cell, offset)) | uint64_t(VltCellU32(cell, offset + 4)) << 32;
  return std::bit_cast<double>(bits);
}
void VltPutU32(uint8_t* cell, uint32_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) cell[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
void VltPutI32(uint8_t* cell, uint32_t offset, int32_t value) { VltPutU32(cell, offset, static_cast<uint32_t>(value)); }
void VltPutF32(uint8_t* cell, uint32_t offset, float value) { VltPutU32(cell, offset, std::bit_cast<uint32_t>(value)); }
void VltPutF64(uint8_t* cell, uint32_t offset, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  VltPutU32(cell, offset, static_cast<uint32_t>(bits));
  VltPutU32(cell, offset + 4, static_cast<uint32_t>(bits >> 32));
}

KwString VltFontCellFace(const uint8_t* fontCell) {
  KwString face;
  for (uint32_t i = 0; i < 32; ++i) {
    const uint8_t* p = fontCell + kVltFontFaceOffset + 2 * i;
    const char16_t c = static_cast<char16_t>(p[0] | p[1] << 8);
    if (c == 0) break;
    face += c;
  }
  return face;
}

namespace {

// ---- tokens ----

// The text copied into a work buffer of `limit` characters (cut to limit - 1), split at
// the separators. Runs of separators count as one unless `keepEmpty` is set.
std::vector<KwString> Tokens(const char16_t* text, size_t limit, KwStringView separators, bool keepEmpty = false,
                             size_t maxTokens = SIZE_MAX) {
  std::vector<KwString> tokens;
  if (!text) return tokens;
  KwStringView rest(text);
  if (rest.size() > limit - 1) rest = rest.substr(0, limit - 1);
  KwString current;
  bool inToken = false;
  for (char16_t c : rest) {
    if (separators.find(c) != KwStringView::npos) {
      if (inToken || keepEmpty) {
        if (tokens.size() >= maxTokens) return tokens;
        tokens.push_back(current);
      }
      current.clear();
      inToken = false;
      continue;
    }
    current += c;
    inToken = true;
  }
  if ((inToken || (keepEmpty && !rest.empty())) && tokens.size() < maxTokens) tokens.push_back(current);
  return tokens;
}

// A leading decimal integer with an optional sign (blanks before it skipped); nothing
// readable gives 0. Wider than 32 bits so that "%u" texts read back whole.
int64_t LeadInt(KwStringView t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  int64_t v = 0;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    if (v < (int64_t(1) << 40)) v = v * 10 + (t[i] - u'0');
  }
  return negative ? -v : v;
}
double LeadReal(KwStringView t) { return KwWtof(t); }

// ---- text box: one table serves the text and the parser ----

enum class Kind { I32, U32, F32, U8, Flag5 };
struct Place {
  uint32_t offset;
  Kind kind;
};
// Positions 1..26 of the text box form.
constexpr Place kTextBoxPlaces[26] = {
    {4, Kind::I32},  {8, Kind::U32},  {12, Kind::U32}, {16, Kind::F32}, {20, Kind::Flag5}, {20, Kind::U32},
    {24, Kind::F32}, {32, Kind::F32}, {48, Kind::F32}, {64, Kind::U32}, {68, Kind::U32},   {72, Kind::F32},
    {76, Kind::U8},  {28, Kind::I32}, {36, Kind::F32}, {52, Kind::F32}, {40, Kind::F32},   {56, Kind::F32},
    {44, Kind::F32}, {60, Kind::F32}, {80, Kind::F32}, {84, Kind::U8},  {85, Kind::U8},    {86, Kind::U8},
    {88, Kind::F32}, {87, Kind::U8},
};

KwString PlaceText(const uint8_t* cell, const Place& p) {
  switch (p.kind) {
    case Kind::I32:
      return KwFormat(u"%d", VltCellI32(cell, p.offset));
    case Kind::U32:
      return KwFormat(u"%u", VltCellU32(cell, p.offset));
    case Kind::F32:
      return KwFormat(u"%.2f", VltCellF32(cell, p.offset));
    case Kind::U8:
      return KwFormat(u"%u", cell[p.offset]);
    case Kind::Flag5:
      return (VltCellU32(cell, p.offset) & 0x80000000u) ? KwString(u"0") : KwString(u"1");
  }
  return {};
}

}  // namespace

// ---- canonical texts ----

KwString VltFontCellText(const uint8_t* c) {
  if (VltCellI32(c, 0) != static_cast<int32_t>(kVltFontCellSize)) return {};
  const uint32_t lf = kVltFontLogFontOffset;
  return KwFormat(u"%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%s:%08x:%d:%d:%d", VltCellI32(c, lf), VltCellI32(c, lf + 4),
                  VltCellI32(c, lf + 8), VltCellI32(c, lf + 12), VltCellI32(c, lf + 16), c[lf + 20], c[lf + 21],
                  c[lf + 22], c[lf + 23], c[lf + 24], c[lf + 25], c[lf + 26], c[lf + 27], VltFontCellFace(c),
                  VltCellU32(c, kVltFontColorOffset), c[8], c[9], c[10]);
}

KwString VltTextSizeCellText(const uint8_t* c) {
  if (VltCellI32(c, 0) != static_cast<int32_t>(kVltTextSizeCellSize)) return {};
  return KwFormat(u"%5.5f:%5.5f:%5.5f:%d", VltCellF64(c, 16), VltCellF64(c, 24), VltCellF64(c, 32), VltCellI32(c, 4));
}

KwString VltScaleCtrlCellText(const uint8_t* c) {
  return KwFormat(u"%d,%.2f,%.2f", VltCellI32(c, 0), VltCellF32(c, 4), VltCellF32(c, 8));
}

KwString VltTextBoxCellText(const uint8_t* c) {
  if (VltCellI32(c, 0) != static_cast<int32_t>(kVltTextBoxCellSize)) return {};
  KwString text;
  for (const Place& p : kTextBoxPlaces) {
    if (!text.empty()) text += u',';
    text += PlaceText(c, p);
  }
  return text;
}

KwString VltArcArrowCellText(const uint8_t* c) {
  if (VltCellI32(c, 0) != static_cast<int32_t>(kVltArcArrowCellSize)) return {};
  KwString text;
  for (uint32_t part = 4; part <= 84; part += 40) {
    text += KwFormat(u"%d,%u,%.2f,%d,%.2f,%.3f,", VltCellI32(c, part), VltCellU32(c, part + 4), VltCellF32(c, part + 8),
                     c[part + 16], VltCellF32(c, part + 12), VltCellF32(c, part + 20));
  }
  return text + KwFormat(u"%d,%d,%d", c[4 + 17], c[44 + 17], c[84 + 17]);
}

KwString VltCircleCellText(const uint8_t* c) {
  if (VltCellI32(c, 0) != static_cast<int32_t>(kVltCircleCellSize)) return {};
  return KwFormat(u"%u,%u,%u,%.3f,%u,%u,%u,%u,%.2f,%d, %d,%d,%d,%d,%d,%d,%.2f,%d", VltCellU32(c, 536),
                  VltCellU32(c, 540), VltCellU32(c, 544), VltCellF32(c, 548), VltCellU32(c, 1328), c[1340],
                  VltCellU32(c, 1332), c[1336], VltCellF64(c, 1512), VltCellI32(c, 1520), c[1357], c[1341], c[1342],
                  c[1343], c[1356], c[1358], VltCellF32(c, 1360), c[555]);
}

KwString VltTextAttrCellText(const uint8_t* c) {
  if (VltCellI32(c, 0) != static_cast<int32_t>(kVltTextAttrCellSize)) return {};
  const uint8_t* font = c + kVltTextAttrFontOffset;
  const uint8_t* size = c + kVltTextAttrSizeOffset;
  const uint8_t* box = c + kVltTextAttrBoxOffset;
  const KwString fontText =
      VltCellI32(font, 0) == static_cast<int32_t>(kVltFontCellSize) ? VltFontCellText(font) : KwString(u"FontFace()");
  const KwString sizeText = VltCellI32(size, 0) == static_cast<int32_t>(kVltTextSizeCellSize)
                                ? KwFormat(u"%5.3f:%5.3f:%5.3f:%d", VltCellF64(size, 16), VltCellF64(size, 24),
                                           VltCellF64(size, 32), VltCellI32(size, 4))
                                : KwString(u"FontSize()");
  const KwString boxText = VltCellI32(box, 0) == static_cast<int32_t>(kVltTextBoxCellSize) ? VltTextBoxCellText(box)
                                                                                           : KwString(u"TextBox()");
  return KwFormat(u"%d;%s;%u;%s;%s;%s;%.2f;%d;%d", VltCellI32(c, 8), fontText, VltCellU32(c, 124), sizeText, boxText,
                  VltScaleCtrlCellText(c + kVltTextAttrScaleOffset), VltCellF64(c, 284), c[296], VltCellI32(c, 292));
}

KwString VltColorCellText(uint32_t color, int cmykMode) {
  if (cmykMode == 1) {
    return KwFormat(u"%3d: %3d: %3d: %3d", color >> 24, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
  }
  return KwFormat(u"%3d: %3d: %3d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// ---- parsers ----

int VltParseColor(const char16_t* text, uint32_t& color, int cmykMode) {
  const auto t = Tokens(text, 256, u" RGBCMYK(,)[];:rgbcmyk");
  if (cmykMode == 1) {
    if (t.size() < 4) return 0;
    color = static_cast<uint32_t>(LeadInt(t[0])) << 24 | (static_cast<uint32_t>(LeadInt(t[1])) & 255) << 16 |
            (static_cast<uint32_t>(LeadInt(t[2])) & 255) << 8 | (static_cast<uint32_t>(LeadInt(t[3])) & 255);
    return 1;
  }
  if (t.size() < 3) return 0;
  color = (static_cast<uint32_t>(LeadInt(t[0])) & 255) | (static_cast<uint32_t>(LeadInt(t[1])) & 255) << 8 |
          (static_cast<uint32_t>(LeadInt(t[2])) & 255) << 16;
  return 1;
}

int VltParseTextSize(const char16_t* text, uint8_t* cell) {
  std::memset(cell, 0, kVltTextSizeCellSize);
  const auto t = Tokens(text, 256, u" HWPF(,)[];:hwpf");
  if (t.size() < 3) return 0;
  VltPutI32(cell, 0, kVltTextSizeCellSize);
  VltPutF64(cell, 16, LeadReal(t[0]));
  VltPutF64(cell, 24, LeadReal(t[1]));
  VltPutF64(cell, 32, LeadReal(t[2]));
  VltPutI32(cell, 4, t.size() > 3 ? static_cast<int32_t>(LeadInt(t[3])) : 0);
  return 1;
}

int VltParseScaleCtrl(const char16_t* text, uint8_t* cell) {
  std::memset(cell, 0, kVltScaleCtrlCellSize);
  const auto t = Tokens(text, 256, u" HWP(,)[];:hwp");
  if (t.size() < 3) return 0;
  VltPutI32(cell, 0, static_cast<int32_t>(LeadInt(t[0])));
  VltPutF32(cell, 4, static_cast<float>(LeadReal(t[1])));
  VltPutF32(cell, 8, static_cast<float>(LeadReal(t[2])));
  return 1;
}

int VltParseTextBox(const char16_t* text, uint8_t* cell) {
  std::memset(cell, 0, kVltTextBoxCellSize);
  const auto t = Tokens(text, 1024, u" (,)[];:hwp", false, 30);
  if (t.size() < 13) return 0;
  VltPutI32(cell, 0, kVltTextBoxCellSize);
  VltPutI32(cell, 28, 1);
  const size_t count = t.size() >= 26 ? 26 : t.size() >= 20 ? 20 : 13;
  bool optionOff = false;
  for (size_t i = 0; i < count; ++i) {
    const Place& p = kTextBoxPlaces[i];
    // Past the first thirteen places the numbers are read as reals and truncated.
    const int64_t whole = i < 13 ? LeadInt(t[i]) : static_cast<int64_t>(std::trunc(LeadReal(t[i])));
    switch (p.kind) {
      case Kind::I32:
      case Kind::U32:
        VltPutU32(cell, p.offset, static_cast<uint32_t>(whole));
        break;
      case Kind::F32:
        VltPutF32(cell, p.offset, static_cast<float>(LeadReal(t[i])));
        break;
      case Kind::U8:
        cell[p.offset] = static_cast<uint8_t>(whole);
        break;
      case Kind::Flag5:
        optionOff = whole == 0;
        break;
    }
  }
  const uint32_t word = VltCellU32(cell, 20) & 0x7FFFFFFFu;
  VltPutU32(cell, 20, optionOff ? word | 0x80000000u : word);
  return 1;
}

int VltParseFont(const char16_t* text, uint8_t* cell) {
  std::memset(cell, 0, kVltFontCellSize);
  // Each ":" separates: an empty face name stays an empty token instead of pulling the
  // colour into the face name's place.
  const auto t = Tokens(text, 2048, u":", true);
  if (t.size() < 14) return 0;
  VltPutI32(cell, 0, kVltFontCellSize);
  const uint32_t lf = kVltFontLogFontOffset;
  for (uint32_t i = 0; i < 5; ++i) VltPutI32(cell, lf + 4 * i, static_cast<int32_t>(LeadInt(t[i])));
  for (uint32_t i = 0; i < 8; ++i) cell[lf + 20 + i] = static_cast<uint8_t>(LeadInt(t[5 + i]));
  const KwStringView face = KwStringView(t[13]).substr(0, 31);
  for (size_t i = 0; i < face.size(); ++i) {
    cell[kVltFontFaceOffset + 2 * i] = static_cast<uint8_t>(face[i]);
    cell[kVltFontFaceOffset + 2 * i + 1] = static_cast<uint8_t>(face[i] >> 8);
  }
  if (t.size() > 14) VltPutU32(cell, kVltFontColorOffset, KwHexToInt(t[14].c_str()));
  for (size_t i = 0; i < 3 && 15 + i < t.size(); ++i) cell[8 + i] = static_cast<uint8_t>(LeadInt(t[15 + i]));
  return 1;
}

int VltParseTextAttr(const char16_t* text, uint8_t* cell) {
  std::memset(cell, 0, kVltTextAttrCellSize);
  const auto t = Tokens(text, 2048, u";");
  if (t.size() < 9) return 0;
  VltPutI32(cell, 0, kVltTextAttrCellSize);
  VltPutI32(cell, 8, static_cast<int32_t>(LeadInt(t[0])));
  VltParseFont(t[1].c_str(), cell + kVltTextAttrFontOffset);
  VltPutI32(cell, 124, static_cast<int32_t>(LeadInt(t[2])));
  VltParseTextSize(t[3].c_str(), cell + kVltTextAttrSizeOffset);
  VltParseTextBox(t[4].c_str(), cell + kVltTextAttrBoxOffset);
  VltParseScaleCtrl(t[5].c_str(), cell + kVltTextAttrScaleOffset);
  VltPutF64(cell, 284, LeadReal(t[6]));
  cell[296] = static_cast<uint8_t>(LeadInt(t[7]));
  VltPutI32(cell, 292, static_cast<int32_t>(LeadInt(t[8])));
  // The embedded records count as set even when their own texts did not parse.
  VltPutI32(cell, kVltTextAttrFontOffset, kVltFontCellSize);
  VltPutI32(cell, kVltTextAttrSizeOffset, kVltTextSizeCellSize);
  VltPutI32(cell, kVltTextAttrBoxOffset, kVltTextBoxCellSize);
  return 1;
}

// ---- fractions ----

int64_t VltMakeFraction(int32_t numerator, int32_t denominator) {
  if (denominator < 0) {
    numerator = static_cast<int32_t>(0u - static_cast<uint32_t>(numerator));
    denominator = static_cast<int32_t>(0u - static_cast<uint32_t>(denominator));
  }
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(denominator)) << 32 |
                              static_cast<uint32_t>(numerator));
}

int64_t VltFractionFromInt(int32_t n) { return VltMakeFraction(n, 1); }

int64_t VltFractionFromDouble(double x) { return VltMakeFraction(KwRound(x * 1000.0), 1000); }

double VltFractionValue(int64_t f) {
  const int32_t d = VltFractionDenominator(f);
  return d > 0 ? static_cast<double>(VltFractionNumerator(f)) / d : 0.0;
}
