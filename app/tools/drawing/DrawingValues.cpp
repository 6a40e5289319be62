#include "app/tools/drawing/DrawingValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t AlphaToTransparencyStep(int32_t alpha) {
  // Halves away from zero, as the list was always filled.
  const double v = alpha / 255.0 * 10;
  return 10 - int32_t(std::floor(v + 0.5));
}

int32_t TransparencyStepToAlpha(int32_t step) {
  const int32_t alpha = (10 - step) * 255 / 10;
  return alpha == 0 ? 1 : alpha;
}

int32_t ComboIndexToPenWidth(int32_t index) {
  static const int32_t widths[] = {1, 3, 5, 10, 15, 25};
  return index >= 0 && index < 6 ? widths[index] : 1;
}

int32_t PenWidthToComboIndex(double millimetres) { return PenPixelsToComboIndex(millimetres * 96 / 25.4); }

int32_t PenPixelsToComboIndex(double pixels) {
  const int32_t w = int32_t(pixels);
  if (w > 22) return 5;
  if (w > 13) return 4;
  if (w > 8) return 3;
  if (w >= 4) return 2;
  if (w == 2 || w == 3) return 1;
  return 0;
}

bool CircleRecord::Assign(const void* data, uint32_t length) {
  bytes.assign(kSize, 0);
  if (!data || length < 4) return false;
  std::memcpy(bytes.data(), data, std::min<size_t>(length, kSize));
  if (length < kSize || !IsRecord()) {
    bytes.assign(kSize, 0);
    return false;
  }
  return true;
}

uint32_t CircleRecord::U32(size_t at) const {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

float CircleRecord::F32(size_t at) const {
  float v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

void CircleRecord::PutU32(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

double CircleRecord::Radius() const {
  double v;
  std::memcpy(&v, bytes.data() + 1512, 8);
  return v;
}

void CircleRecord::SetLine(COLORREF color, float width, uint8_t alpha) {
  PutU32(544, color & 0xFFFFFF);
  std::memcpy(bytes.data() + 548, &width, 4);
  bytes[555] = alpha;
}

void CircleRecord::SetFill(COLORREF color, uint8_t alpha) {
  PutU32(1328, color & 0xFFFFFF);
  bytes[1357] = alpha;
}

void CircleRecord::SetRadius(double radius) { std::memcpy(bytes.data() + 1512, &radius, 8); }
