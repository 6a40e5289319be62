// Device pens and brushes from style records.
#include <algorithm>
#include <cmath>

#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

using namespace gfx;

namespace {

// The decoded bitmap of a record's packed DIB, or null when the blob is no DIB.
std::shared_ptr<const Bitmap> DibBitmap(const StyleBlob& blob) {
  if (BlobHeaderSize(blob) != 40) return nullptr;
  auto bmp = Bitmap::FromPackedDib(blob->data(), blob->size());
  if (!bmp) return nullptr;
  return std::make_shared<const Bitmap>(std::move(*bmp));
}

// Device hatch of the style hatch codes 2-7; -1 for other codes.
int HatchOfPattern(int pattern) {
  switch (pattern) {
    case 2:
      return HS_BDIAGONAL;
    case 3:
      return HS_CROSS;
    case 4:
      return HS_DIAGCROSS;
    case 5:
      return HS_FDIAGONAL;
    case 6:
      return HS_HORIZONTAL;
    case 7:
      return HS_VERTICAL;
    default:
      return -1;
  }
}

// The brush of a pen or fill: the record's DIB for pattern 1, a hatch for 2-7, else solid.
LogBrush StyleLogBrush(int pattern, COLORREF color, const StyleBlob& image) {
  if (pattern == PolBrush::kBitmap) {
    if (auto bmp = DibBitmap(image)) return LogBrush{BS_DIBPATTERNPT, 0, 0, std::move(bmp)};
  }
  const int hatch = HatchOfPattern(pattern);
  if (hatch >= 0) return LogBrush{BS_HATCHED, color, hatch, nullptr};
  return LogBrush{BS_SOLID, color, 0, nullptr};
}

// Ordered-dither thresholds, indexed 8x + y.
constexpr uint8_t kDither[64] = {
    1,   128, 32,  160, 8,   136, 40,  168,  //
    192, 64,  224, 96,  200, 72,  232, 104,  //
    48,  176, 16,  144, 56,  184, 24,  152,  //
    240, 112, 208, 80,  248, 120, 216, 88,   //
    12,  140, 44,  172, 4,   132, 36,  164,  //
    204, 76,  232, 108, 196, 68,  228, 100,  //
    60,  188, 28,  156, 52,  180, 20,  148,  //
    252, 124, 220, 92,  244, 116, 212, 84,
};

Brush DitherBrush(COLORREF color) {
  auto bmp = std::make_shared<Bitmap>(8, 8, BitmapFormat::Rgb24);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      const uint8_t t = kDither[8 * x + y];
      auto ch = [t](uint8_t v) -> uint8_t { return v >= t ? 255 : 0; };
      bmp->SetPixel(x, y, RGB(ch(GetRValue(color)), ch(GetGValue(color)), ch(GetBValue(color))));
    }
  return Brush::Pattern(std::move(bmp));
}

// Enlargement factor of a cell, kept so that an enlarged cell stays within 2048 pixels
// (a wild scale must not ask for gigabytes).
int CellFactor(double scale, int cell) { return std::clamp(KwRound(scale), 1, 2048 / cell); }

// One 8 x 8 cell of a hatch or bitmap brush painted over white, stretched k times.
Brush EnlargedCell(const LogBrush& lb, int k) {
  auto cell = std::make_shared<Bitmap>(8, 8, BitmapFormat::Rgb24);
  auto big = std::make_shared<Bitmap>(8 * k, 8 * k, BitmapFormat::Rgb24);
  {
    CairoDC small(cell);
    small.SelectObject(Brush(lb));
    small.PatBlt(0, 0, 8, 8, WHITENESS);
    small.PatBlt(0, 0, 8, 8, PATCOPY);
    CairoDC large(big);
    large.StretchBlt(0, 0, 8 * k, 8 * k, small, 0, 0, 8, 8, SRCCOPY);
  }
  return Brush(LogBrush{BS_DIBPATTERNPT, 0, 0, std::move(big)});
}

// A 32 x 32 cell of extended hatch `style` (the 8 x 8 tile repeated), stretched k times:
// ink in the fore colour, gaps in the back colour.
Brush EnlargedExtHatch(int style, COLORREF fore, COLORREF back, int k) {
  const uint8_t* tile = ExtHatchTile(style);
  const int side = 32 * k;
  auto big = std::make_shared<Bitmap>(side, side, BitmapFormat::Rgb24);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int tx = (x / k) % 8, ty = (y / k) % 8;
      big->SetPixel(x, y, ((tile[ty] >> (7 - tx)) & 1) ? fore : back);
    }
  return Brush(LogBrush{BS_DIBPATTERNPT, 0, 0, std::move(big)});
}

}  // namespace

Pen ArcPen::CreateGdiPen(int dpi) const {
  if (dpi <= 0) dpi = 96;
  const int w = Width <= 0 ? 0 : KwRound(Width / 25.4 * dpi + 0.1);
  uint32_t s = Style;
  if (w > 1 && !(s & PS_GEOMETRIC)) {
    s &= PS_STYLE_MASK;
    if (s != PS_SOLID && s != PS_NULL) s |= PS_GEOMETRIC;
  }
  if (!(s & PS_GEOMETRIC)) return Pen::Create(s & PS_STYLE_MASK, w, Color);

  const LogBrush lb = StyleLogBrush(Pattern, Color, PatternBitmap);
  std::vector<uint32_t> dashes;
  const int n = std::min<int>(DashCount, 12);
  if (n > 0 && (s & PS_STYLE_MASK) == kArcPenUserStyle) {
    const double u = GetDashUnit();
    int counted = 0;
    for (int i = 0; i < n; ++i) {
      int entry = 0;
      if (DashStyle[i] > 0) {
        // A unit of 0 or less (the dash-unit flag on a hairline) collapses every dash to
        // its one-pixel minimum; it never turns a dash negative.
        entry = std::max(1, KwRound(DashStyle[i] * u / 25.4 * dpi));
      }
      dashes.push_back(static_cast<uint32_t>(entry));
      if (DashStyle[i / 2] <= 0 && DashStyle[i / 2 + 1] <= 0) break;
      counted = i + 1;
    }
    dashes.resize(static_cast<size_t>(counted & ~1));
  }
  if (!dashes.empty())
    s = (s & ~PS_STYLE_MASK) | kArcPenUserStyle;
  else if ((s & PS_STYLE_MASK) == kArcPenUserStyle)
    s &= ~PS_STYLE_MASK;
  return Pen::CreateExt(s, std::max(w, 1), lb, std::move(dashes));
}

LogBrush PolBrush::ToLogBrush() const {
  if (Pattern == kHollow) return LogBrush{BS_NULL, 0, 0, nullptr};
  return StyleLogBrush(Pattern, Color, PatternImage);
}

std::optional<Brush> PolBrush::CreateGdiBrush(const PolBrush* brush, unsigned flags, double scale) {
  if (!brush) return std::nullopt;
  const LogBrush lb = brush->ToLogBrush();
  const bool enlarge = (flags & 2) && scale >= 2.0;
  // Extended hatches have no device form; only an enlarged cell shows them here.
  if (enlarge && (flags & 4) && brush->Pattern >= 10 && brush->Pattern <= 62) {
    const COLORREF back = brush->Mode == kModeTransparent ? 0xFFFFFF : (brush->ColorTP & 0xFFFFFF);
    return EnlargedExtHatch(brush->Pattern - 10, brush->Color & 0xFFFFFF, back, CellFactor(scale, 32));
  }
  if ((flags & 1) && lb.style == BS_SOLID) return DitherBrush(brush->Color);
  if (enlarge && lb.style >= 2 && lb.style <= 7) {
    const int k = CellFactor(scale, 8);
    if (k <= 1) return Brush(lb);
    return EnlargedCell(lb, k);
  }
  return Brush(lb);
}
