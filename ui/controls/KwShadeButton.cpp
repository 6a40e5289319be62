#include "ui/controls/KwShadeButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A fixed pseudo-random value in [-1, 1] for a pixel.
double Grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<double>(h % 2001u) / 1000.0 - 1.0;
}

// The pattern at (u, v) in [0, 1]^2 as a value in [-1, 1] (1 lightest).
double Pattern(int kind, double u, double v) {
  constexpr double kPi = 3.14159265358979323846;
  switch (kind) {
    case kKwShadeDiagonal: return 1.0 - (u + v);
    case kKwShadeHorizontal: return 1.0 - 2.0 * u;
    case kKwShadeVertical: return 1.0 - 2.0 * v;
    case kKwShadeHorizontalBump: return 1.0 - 2.0 * std::abs(2.0 * u - 1.0);
    case kKwShadeVerticalBump: return 1.0 - 2.0 * std::abs(2.0 * v - 1.0);
    case kKwShadeSoftBump: return std::cos(kPi * (u - 0.5)) * std::cos(kPi * (v - 0.5)) * 2.0 - 1.0;
    case kKwShadeHardBump: return 1.0 - 2.0 * std::max(std::abs(2.0 * u - 1.0), std::abs(2.0 * v - 1.0));
    case kKwShadeMetal: return std::sin(2.0 * kPi * (3.0 * u + 1.5 * v)) * 0.6;
    default: return 0.0;
  }
}

int Clamp(double c) { return static_cast<int>(std::clamp(std::lround(c), 0l, 255l)); }

}  // namespace

gfx::Bitmap KwRenderShade(const KwShade& shade, int width, int height, COLORREF face, bool hot, bool pressed) {
  if (width <= 0 || height <= 0) return {};
  gfx::Bitmap out(width, height, gfx::BitmapFormat::Rgb24);
  const int mix = std::clamp(shade.coloring, 0, 100);
  double base[3] = {static_cast<double>(GetRValue(face)), static_cast<double>(GetGValue(face)),
                    static_cast<double>(GetBValue(face))};
  const int tint[3] = {GetRValue(shade.color), GetGValue(shade.color), GetBValue(shade.color)};
  for (int c = 0; c < 3; ++c) base[c] = base[c] * (100 - mix) / 100.0 + tint[c] * mix / 100.0;
  const double lift = hot ? std::max(0, shade.highlight) : 0;
  const double grain = std::max(0, shade.granularity);
  constexpr double kDepth = 40.0;  // how far the pattern moves the base each way
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double u = width > 1 ? static_cast<double>(x) / (width - 1) : 0.5;
      const double v = height > 1 ? static_cast<double>(y) / (height - 1) : 0.5;
      double p = Pattern(shade.kind, u, v);
      if (pressed) p = -p;
      const double d = p * kDepth + Grain(x, y) * grain + lift;
      out.SetPixel(x, y, RGB(Clamp(base[0] + d), Clamp(base[1] + d), Clamp(base[2] + d)));
    }
  return out;
}

gfx::Bitmap KwMenuArrowBitmap() {
  gfx::Bitmap out(16, 16, gfx::BitmapFormat::Rgb24);
  out.Fill(kKwMenuArrowTransparent);
  // Triangle (2,3), (14,3), (8,14): each row from y = 3 to 14 narrows to the apex.
  for (int y = 3; y <= 14; ++y) {
    const double t = (y - 3) / 11.0;
    const int left = static_cast<int>(std::ceil(2.0 + 6.0 * t - 1e-9));
    const int right = static_cast<int>(std::floor(14.0 - 6.0 * t + 1e-9));
    for (int x = left; x <= right; ++x) out.SetPixel(x, y, kKwMenuArrowColor);
  }
  return out;
}

KwKitButtonStyle KwDecodeKitButtonOptions(uint32_t options) {
  KwKitButtonStyle s;
  switch (options & 0xF) {
    case 1: s.frame = KwKitButtonStyle::k3D; break;
    case 2: s.frame = KwKitButtonStyle::kFlat; break;
    case 4: s.frame = KwKitButtonStyle::kNoBorders; break;
    default: s.frame = KwKitButtonStyle::kSemiFlat; break;
  }
  switch ((options >> 4) & 0xF) {
    case 1: s.align = KwKitButtonStyle::kAlignLeft; break;
    case 2: s.align = KwKitButtonStyle::kAlignRight; break;
    case 3: s.align = KwKitButtonStyle::kAlignCentre; break;
    default: break;
  }
  switch ((options >> 8) & 0xF) {
    case 1: s.place = KwKitButtonStyle::kPlaceAbove; break;
    case 2: s.place = KwKitButtonStyle::kPlaceRight; break;
    default: break;
  }
  return s;
}
