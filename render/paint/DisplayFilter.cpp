#include "render/paint/DisplayFilter.h"

#include <cmath>
#include <cstring>

#include "foundation/KwTypes.h"
#include "model/db/VltDb.h"

namespace {

template <size_t N>
int32_t I32(const std::array<uint8_t, N>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
double F64(const TextSizeBytes& b, size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
constexpr size_t kSizeFlags = 4, kSizeHeight = 16, kSizeWidth = 24, kSizeSpacing = 32;
constexpr size_t kFontEdge = 4, kFontHidden = 8, kFontLog = 16;
constexpr size_t kFontWeight = kFontLog + 16, kFontItalic = kFontLog + 20, kFontUnderline = kFontLog + 21,
                 kFontStrike = kFontLog + 22, kFontFace = kFontLog + 28, kFaceUnits = 32;

int32_t SizeIndex(const TextSizeBytes& b) { return KwRound(F64(b, kSizeHeight) * 1000); }

KwString FaceOf(const FontRecordBytes& b) {
  KwString face;
  for (size_t i = 0; i < kFaceUnits; ++i) {
    char16_t c;
    std::memcpy(&c, b.data() + kFontFace + 2 * i, 2);
    if (!c) break;
    face.push_back(c);
  }
  return face;
}

// A cell holding a whole record of the given size.
template <size_t N>
bool ReadRecord(VltDb& db, int32_t field, int32_t row, std::array<uint8_t, N>& out) {
  _DBFIELD_DATA ref;
  if (!db.GetValueRef(field, row, ref, 10) || ref.IsNull || !ref.ValuePtr) return false;
  if (ref.ValueLength != 0 && ref.ValueLength < N) return false;
  std::memcpy(out.data(), ref.ValuePtr, N);
  return I32(out, 0) == int32_t(N);
}

}  // namespace

bool IsSameColorSpec(int32_t a, int32_t b) {
  if ((a & 0x07000000) != (b & 0x07000000)) return false;
  if ((a < 0) != (b < 0)) return false;
  if (a >= 0) return true;
  if ((a & 0x10000000) != (b & 0x10000000)) return false;
  if (a & 0x10000000) return true;
  return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

void DisplayFilter::AddColor(int32_t flags, COLORREF match, COLORREF replacement) {
  if (!(flags & kColor)) return;
  m_colors.emplace(uint32_t(match), (uint32_t(flags & kColor) << 24) | (replacement & 0xFFFFFF));
}
void DisplayFilter::AddLineStyle(int32_t match, int32_t replacement) {
  if (match != replacement) m_lineStyles.emplace(match, replacement);
}
void DisplayFilter::AddLineWidth(double match, double replacement) {
  if (match != replacement) m_lineWidths.emplace(float(match), float(replacement));
}
void DisplayFilter::AddFillPattern(int32_t match, int32_t replacement) {
  if (match != replacement) m_fillPatterns.emplace(match, replacement);
}
void DisplayFilter::AddTextSize(const TextSizeBytes& match, const TextSizeBytes& replacement) {
  if (match != replacement) m_textSizes.emplace(SizeIndex(match), std::make_pair(match, replacement));
}
void DisplayFilter::AddFont(const FontRecordBytes& match, const FontRecordBytes& replacement) {
  if (match != replacement) m_fonts.emplace(FaceOf(match), std::make_pair(match, replacement));
}

void DisplayFilter::Load(VltDb& db) {
  const int32_t mode = db.GetKeyInt(u"Mode", 0);
  if (mode > 0) m_mode = mode;
  const int32_t rows = db.GetCount(0);
  for (int32_t row = 1; row <= rows; ++row) {
    const int32_t flags = db.GetInt(0, row);
    if (flags & kColor) AddColor(flags, COLORREF(db.GetInt(1, row)), COLORREF(db.GetInt(2, row)));
    if (flags & kLineStyle) AddLineStyle(db.GetInt(3, row), db.GetInt(4, row));
    if (flags & kLineWidth) AddLineWidth(db.GetDouble(5, row), db.GetDouble(6, row));
    if (flags & kFillPattern) AddFillPattern(db.GetInt(7, row), db.GetInt(8, row));
    if (flags & kTextSize) {
      TextSizeBytes a{}, b{};
      if (ReadRecord(db, 9, row, a) && ReadRecord(db, 10, row, b)) AddTextSize(a, b);
    }
    if (flags & kFont) {
      FontRecordBytes a{}, b{};
      if (ReadRecord(db, 11, row, a) && ReadRecord(db, 12, row, b)) AddFont(a, b);
    }
  }
}

int32_t DisplayFilter::FilterColor(COLORREF& colour) const {
  if (m_colors.empty()) return 0;
  const auto it = m_colors.find(uint32_t(colour));
  if (it == m_colors.end()) return m_mode == 1 ? 1 : 0;
  if ((it->second >> 24) == uint32_t(kColorHide)) return 1;
  colour = it->second & 0xFFFFFF;
  return 0;
}

int32_t DisplayFilter::FilterLineWidth(float& width) const {
  const auto it = m_lineWidths.find(width);
  if (it == m_lineWidths.end()) return 0;
  if (it->second < 0) return 1;
  width = it->second;
  return 0;
}

int32_t DisplayFilter::FilterLineStyle(uint32_t& style) const {
  const auto it = m_lineStyles.find(int32_t(style & 0xF));
  if (it == m_lineStyles.end()) return 0;
  if (it->second < 0) return 1;
  style = (style & ~0xFu) | (uint32_t(it->second) & 0xF);
  return 0;
}

int32_t DisplayFilter::FilterFillStyle(uint8_t& pattern) const {
  const auto it = m_fillPatterns.find(pattern);
  if (it == m_fillPatterns.end()) return 0;
  if (it->second < 0) return 1;
  pattern = uint8_t(it->second & 0xFF);
  return 0;
}

int32_t DisplayFilter::FilterTextSize(const TextSizeBytes* in, TextSizeBytes& out) const {
  if (!in) return 0;
  const auto close = [](double a, double b) { return std::abs(a - b) <= 1e-10; };
  const auto [first, last] = m_textSizes.equal_range(SizeIndex(*in));
  for (auto it = first; it != last; ++it) {
    const TextSizeBytes& m = it->second.first;
    if (I32(m, 0) == I32(*in, 0) && I32(m, kSizeFlags) == I32(*in, kSizeFlags) &&
        close(F64(m, kSizeHeight), F64(*in, kSizeHeight)) && close(F64(m, kSizeWidth), F64(*in, kSizeWidth)) &&
        close(F64(m, kSizeSpacing), F64(*in, kSizeSpacing))) {
      out = it->second.second;
      return 1;
    }
  }
  out = *in;
  return 0;
}

int32_t DisplayFilter::FilterFont(const FontRecordBytes* in, FontRecordBytes& out) const {
  if (!in || m_fonts.empty()) return 0;
  const auto [first, last] = m_fonts.equal_range(FaceOf(*in));
  for (auto it = first; it != last; ++it) {
    const FontRecordBytes& m = it->second.first;
    if (IsSameColorSpec(I32(m, kFontEdge), I32(*in, kFontEdge)) && m[kFontHidden] == (*in)[kFontHidden] &&
        I32(m, kFontWeight) == I32(*in, kFontWeight) && m[kFontItalic] == (*in)[kFontItalic] &&
        m[kFontUnderline] == (*in)[kFontUnderline] && m[kFontStrike] == (*in)[kFontStrike]) {
      out = it->second.second;
      return 1;
    }
  }
  return 0;
}
