#include "graphics/gdiplus/GdipStyle.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"

using gfx::GpBrush;
using gfx::GpPen;

namespace {

// 4 x the 8 x 8 ordered-dither index matrix, with 1 in place of the first 0 so that a
// channel of 0 lights no pixel.
constexpr uint8_t kBayer4[8][8] = {
    {1, 128, 32, 160, 8, 136, 40, 168},   {192, 64, 224, 96, 200, 72, 232, 104},
    {48, 176, 16, 144, 56, 184, 24, 152}, {240, 112, 208, 80, 248, 120, 216, 88},
    {12, 140, 44, 172, 4, 132, 36, 164},  {204, 76, 236, 108, 196, 68, 228, 100},
    {60, 188, 28, 156, 52, 180, 20, 148}, {252, 124, 220, 92, 244, 116, 212, 84},
};

std::optional<gfx::PointF> CentreOf(const POINT* centre) {
  if (!centre) return std::nullopt;
  return gfx::PointF{double(centre->x), double(centre->y)};
}

std::shared_ptr<const gfx::Bitmap> DibToBitmap(const PackedDib& dib) {
  auto b = gfx::Bitmap::FromPackedDib(dib.data(), dib.size());
  if (!b) return nullptr;
  return std::make_shared<const gfx::Bitmap>(std::move(*b));
}

}  // namespace

int SetGdipPenStyle(GpPen* pen, uint32_t s) {
  if (!pen) return 1;
  const uint32_t dash = s & gfx::PS_STYLE_MASK;
  if (dash == gfx::PS_NULL) {
    pen->argb = 0;
    pen->brush.reset();
    return 1;
  }
  // The drawing layer reads dash kind, caps and join from the style word; kinds other than
  // the five dashed ones draw solid.
  uint32_t kind = (dash >= gfx::PS_DASH && dash <= gfx::PS_DASHDOTDOT) || dash == gfx::PS_USERSTYLE ? dash : 0;
  uint32_t caps = pen->style & gfx::PS_ENDCAP_MASK, join = pen->style & gfx::PS_JOIN_MASK;
  if ((s & 0xF00) <= 0x300) caps = (s & 0xF00) == 0x300 ? gfx::PS_ENDCAP_ROUND : s & 0xF00;  // no triangle: round
  if ((s & 0xF000) <= 0x3000) join = (s & 0xF000) == 0x3000 ? gfx::PS_JOIN_MITER : s & 0xF000;
  pen->style = kind | caps | join | (s & gfx::PS_GEOMETRIC);
  return 1;
}

std::unique_ptr<GpPen> CreateGdipPen(uint32_t argb, float width, uint32_t gdiStyle) {
  auto pen = std::make_unique<GpPen>();
  pen->argb = argb;
  pen->width = std::max(width, 1.0f);
  pen->style = gfx::PS_ENDCAP_FLAT | gfx::PS_JOIN_MITER;  // a new pen's caps and join
  SetGdipPenStyle(pen.get(), gdiStyle);
  return pen;
}

std::unique_ptr<GpPen> CreateGdipPenFromBrush(const GpBrush* brush, float width, uint32_t gdiStyle) {
  if (!brush) return nullptr;
  auto pen = CreateGdipPen(0xFF000000, width, 0);
  pen->brush = std::make_shared<const GpBrush>(*brush);
  SetGdipPenStyle(pen.get(), gdiStyle);
  return pen;
}

bool SetGdipPenDashPattern(GpPen* pen, const float* dashes, int count) {
  if (!pen || !dashes || count <= 0) return false;
  if (std::any_of(dashes, dashes + count, [](float d) { return !(d > 0); })) return false;
  pen->dashes.assign(dashes, dashes + count);
  return true;
}

std::unique_ptr<GpBrush> CreateGdipSolidBrush(uint32_t argb) { return std::make_unique<GpBrush>(GpBrush::Solid(argb)); }

std::unique_ptr<GpBrush> CreateGdipHatchBrush(int hatchStyle, uint32_t foreArgb, uint32_t backArgb) {
  if (hatchStyle < 0 || hatchStyle > 52) return nullptr;
  return std::make_unique<GpBrush>(GpBrush::Hatch(hatchStyle, foreArgb, backArgb));
}

void ImageReplaceColor(gfx::Bitmap* bitmap, uint32_t match, uint32_t replacement, uint8_t alpha) {
  if (!bitmap || bitmap->IsNull()) return;
  const bool setAlpha = alpha >= 1 && alpha <= 254;
  for (int y = 0; y < bitmap->Height(); ++y)
    for (int x = 0; x < bitmap->Width(); ++x) {
      const uint32_t c = bitmap->GetArgb(x, y);
      if (c == match)
        bitmap->SetArgb(x, y, replacement);
      else if (setAlpha)
        bitmap->SetArgb(x, y, (c & 0xFFFFFF) | (uint32_t{alpha} << 24));
    }
  bitmap->MarkDirty();
}

std::unique_ptr<GpBrush> CreateGdipPatternBrush(const PackedDib* dib, uint32_t transparent, uint8_t alpha,
                                                double scale) {
  PackedDib resampled;
  if (dib && scale > 0 && std::fabs(scale - 1) > 0.1) {
    auto v = ViewDib(dib);
    if (!v) return nullptr;
    resampled = ResampleDibRegion(KwRound(v->Width() * scale), KwRound(v->Height() * scale), 0, 0, v->Width(),
                                  v->Height(), dib);
    dib = &resampled;
  }
  if (!dib || dib->size() < 4 || DibHeader(*dib).biSize != 40) return nullptr;
  auto bitmap = DibToBitmap(*dib);
  if (!bitmap) return nullptr;
  if ((transparent >> 24) || (alpha >= 1 && alpha <= 254)) {
    auto clone = std::make_shared<gfx::Bitmap>(bitmap->Width(), bitmap->Height(), gfx::BitmapFormat::Argb32);
    if (clone->IsNull()) return nullptr;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) clone->SetArgb(x, y, bitmap->GetArgb(x, y));
    ImageReplaceColor(clone.get(), transparent, 0, alpha);
    bitmap = std::move(clone);
  }
  return std::make_unique<GpBrush>(GpBrush::Texture(std::move(bitmap)));
}

std::unique_ptr<GpBrush> CreateGdipLinearGradientBrush(int x, int y, int w, int h, uint32_t startArgb, uint32_t endArgb,
                                                       float angle, bool scalable, int gamma) {
  (void)scalable;  // the angle is laid across the box as a scalable angle always is
  return std::make_unique<GpBrush>(GpBrush::LinearGradient(gfx::RectF{double(x), double(y), double(w), double(h)},
                                                           angle, startArgb, endArgb, gamma != 0));
}

std::unique_ptr<GpBrush> CreateGdipPathGradientBrush(const POINT* pts, int count, uint32_t centreArgb,
                                                     uint32_t surroundArgb, const POINT* centre, int gamma) {
  (void)gamma;  // path gradients blend linearly here
  if (!pts || count < 3) return nullptr;
  std::vector<gfx::PointF> outline;
  for (int i = 0; i < count; ++i) outline.push_back(gfx::PointF{double(pts[i].x), double(pts[i].y)});
  return std::make_unique<GpBrush>(
      GpBrush::PathGradientOutline(std::move(outline), CentreOf(centre), centreArgb, surroundArgb));
}

std::unique_ptr<GpBrush> CreateGdipEllipseGradientBrush(int x, int y, int w, int h, uint32_t centreArgb,
                                                        uint32_t surroundArgb, const POINT* centre, int gamma) {
  (void)gamma;
  return std::make_unique<GpBrush>(GpBrush::PathGradientEllipse(gfx::RectF{double(x), double(y), double(w), double(h)},
                                                                CentreOf(centre), centreArgb, surroundArgb));
}

bool SetGdipBrushBlend(GpBrush* brush, const uint32_t* argb, const float* positions, int count) {
  if (!brush || !argb || !positions || count < 2) return false;
  return brush->SetBlend(std::vector<uint32_t>(argb, argb + count), std::vector<double>(positions, positions + count));
}

int GdipHatchOfPattern(int pattern) {
  switch (pattern) {
    case 2:
      return 3;  // backward diagonal
    case 3:
      return 4;  // cross
    case 4:
      return 5;  // diagonal cross
    case 5:
      return 2;  // forward diagonal
    case 6:
      return 0;  // horizontal
    case 7:
      return 1;  // vertical
    default:
      return -1;
  }
}

PackedDib MakeDitherPatternDib(COLORREF c) {
  PackedDib dib = NewDib(nullptr, 8, 8, 24, nullptr, 0, 0);
  const uint8_t red = GetRValue(c), green = GetGValue(c), blue = GetBValue(c);
  for (int j = 0; j < 8; ++j) {
    uint8_t* row = DibRow(dib, j);
    for (int k = 0; k < 8; ++k) {
      const uint8_t t = kBayer4[j][k];
      row[3 * k] = blue >= t ? 255 : 0;
      row[3 * k + 1] = green >= t ? 255 : 0;
      row[3 * k + 2] = red >= t ? 255 : 0;
    }
  }
  return dib;
}

// ---- style records

std::unique_ptr<GpPen> ArcPen::CreateGdipPen(int dpi, bool useAlpha) const {
  if (dpi <= 0) dpi = 96;
  const float w = Width <= 0 ? 1.0f : std::max(1.0f, static_cast<float>(Width / 25.4 * dpi + 0.1));
  uint32_t s = Style;
  if (w > 1 && !(s & gfx::PS_GEOMETRIC)) {
    s &= gfx::PS_STYLE_MASK;
    if (s != gfx::PS_SOLID && s != gfx::PS_NULL) s |= gfx::PS_GEOMETRIC;
  }
  const uint32_t color = KwColorRefToArgb(Color, useAlpha ? Alpha : 255);
  if (!(s & gfx::PS_GEOMETRIC)) return ::CreateGdipPen(color, w, s);

  std::unique_ptr<GpBrush> brush;
  if (Pattern == PolBrush::kBitmap && BlobHeaderSize(PatternBitmap) == 40) {
    brush = CreateGdipPatternBrush(PatternBitmap.get(), 0, 0, 1.0);
  } else if (const int hatch = GdipHatchOfPattern(Pattern); hatch >= 0) {
    brush = CreateGdipHatchBrush(hatch, KwColorRefAToArgb(Color), 0);
  }
  std::vector<float> dashes;
  if (DashCount > 0 && (s & gfx::PS_STYLE_MASK) == kArcPenUserStyle) {
    const std::vector<double> px = GetDashPixels(dpi);
    for (size_t i = 0; i < px.size(); ++i) {
      // Dashes are in pen widths; a unit of 0 or less leaves a positive dash its one pixel.
      const double len = px[i] > 0 ? px[i] : DashStyle[i] > 0 ? 1.0 : 0.0;
      dashes.push_back(static_cast<float>(len / w));
    }
  }
  auto pen = brush ? CreateGdipPenFromBrush(brush.get(), w, s) : ::CreateGdipPen(color, w, s);
  if (pen && !dashes.empty()) SetGdipPenDashPattern(pen.get(), dashes.data(), static_cast<int>(dashes.size()));
  return pen;
}

bool PolBrush::CanUseGdip() const {
  if (Pattern == kSymbol || Pattern == kAurora) return false;
  if (Pattern == kBitmap) return BlobHeaderSize(PatternImage) == 40;
  return true;
}

std::unique_ptr<GpBrush> PolBrush::CreateGdipBrush(const POINT* points, int count, const POINT* centre,
                                                   double scale) const {
  const bool transparentMode = Mode == kModeTransparent;
  if (Pattern == kBitmap && BlobHeaderSize(PatternImage) == 40)
    return CreateGdipPatternBrush(PatternImage.get(), transparentMode ? KwColorRefAToArgb(ColorTP) : 0, Alpha, scale);
  const uint32_t fore = KwColorRefToArgb(Color, Alpha);
  const uint32_t back = transparentMode ? 0 : KwColorRefToArgb(ColorTP, Alpha2);
  const uint32_t surround = KwColorRefToArgb(ColorTP, Alpha2);

  std::unique_ptr<GpBrush> brush;
  if (const int hatch = GdipHatchOfPattern(Pattern); hatch >= 0) {
    brush = CreateGdipHatchBrush(hatch, fore, transparentMode ? 0 : 0xFFFFFFFF);
  } else if (Pattern >= 10 && Pattern <= 62) {
    brush = CreateGdipHatchBrush(Pattern - 10, fore, back);
  } else if (Pattern == kHollow) {
    brush = CreateGdipSolidBrush(0);
  }
  if (brush) {
    const int k = KwRound(scale);
    if (k <= 1) return brush;
    // Enlarged hatch cells keep their line weight on fine devices: an opaque 32 x 32 cell
    // is painted over white, enlarged k times, and made the texture. The cell is kept
    // within 2048 pixels, so a wild scale cannot ask for gigabytes.
    const int f = std::min(k, 2048 / 32);
    PolBrush opaque = *this;
    opaque.Alpha = 255;
    opaque.Alpha2 = 255;
    auto solid = opaque.CreateGdipBrush(nullptr, 0, nullptr, 0);
    auto cell = std::make_shared<gfx::Bitmap>(32, 32, gfx::BitmapFormat::Rgb24);
    if (!solid || cell->IsNull()) return solid;
    cell->Fill(0xFFFFFF);
    {
      gfx::GdiPlusContext g(cell);
      g.SetSmoothingMode(gfx::SmoothingModeNone);
      g.FillRectangle(*solid, gfx::RectF{0, 0, 32, 32});
    }
    const PackedDib dib = cell->ToPackedDib(24);
    const PackedDib big = ResampleDibRegion(32 * f, 32 * f, 0, 0, 32, 32, &dib);
    if (big.empty()) return solid;
    auto enlarged = CreateGdipPatternBrush(&big, transparentMode ? 0xFFFFFFFF : 0, Alpha, 1.0);
    return enlarged ? std::move(enlarged) : std::move(solid);
  }

  if (points && count > 0) {
    if ((Mode == 2 || Mode == 3) && count >= 2) {
      double cx, cy, hx, hy;
      if (count == 2) {
        cx = (points[0].x + points[1].x) / 2.0;
        cy = (points[0].y + points[1].y) / 2.0;
        hx = std::abs(points[0].x - points[1].x) / 2.0;
        hy = std::abs(points[0].y - points[1].y) / 2.0;
      } else {
        int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
        for (int i = 1; i < count; ++i) {
          minX = std::min(minX, points[i].x), maxX = std::max(maxX, points[i].x);
          minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
        }
        cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0, hx = (maxX - minX) / 2.0, hy = (maxY - minY) / 2.0;
      }
      const double d = std::sqrt(hx * hx + hy * hy);
      return CreateGdipEllipseGradientBrush(KwRound(cx - d) - 1, KwRound(cy - d) - 1, 2 * KwRound(d) + 2,
                                            2 * KwRound(d) + 2, fore, surround, centre, Gamma);
    }
    if ((Mode == 4 || Mode == 5) && count > 3) {
      int n = count;
      for (int i = 1; i < count; ++i)
        if (points[i] == points[0]) {
          n = i;
          break;
        }
      if (auto b = CreateGdipPathGradientBrush(points, n, fore, surround, centre, Gamma)) return b;
    }
    if (Mode >= 10 && Mode <= 17 && count >= 2) {
      int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
      for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x), maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
      }
      return CreateGdipLinearGradientBrush(minX - 1, minY - 1, maxX - minX + 3, maxY - minY + 3, fore, surround,
                                           (Mode - 10) * 45.0f, true, Gamma);
    }
  }
  if (transparentMode) {
    const PackedDib dither = MakeDitherPatternDib(Color);
    if (auto b = CreateGdipPatternBrush(&dither, KwColorRefAToArgb(ColorTP), Alpha, 1)) return b;
  }
  return CreateGdipSolidBrush(fore);
}
