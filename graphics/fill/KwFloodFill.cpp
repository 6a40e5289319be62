#include "graphics/fill/KwFloodFill.h"

#include <new>
#include <vector>

namespace {

struct Seed {
  bool active;
  int x, y;
  int parentLeft, parentRight, parentRow;
};

}  // namespace

void KwFloodFill::Attach(PackedDib* target, COLORREF color, int offsetX, int offsetY) {
  Target = target;
  OffsetX = offsetX;
  OffsetY = offsetY;
  FillValue = color;
  auto v = ViewDib(target);
  if (!v || v->BitCount() > 8) return;
  for (uint32_t i = 0; i < v->colorCount; ++i) {
    if ((v->PaletteColor(i) & 0xFFFFFF) == (color & 0xFFFFFF)) {
      FillValue = i;
      return;
    }
  }
}

void KwFloodFill::SetSource(const PackedDib* source) { Source = source; }

int KwFloodFill::IsBoundary(int x, int y, int value) { return GetPixel(x, y) == static_cast<uint32_t>(value); }

uint32_t KwFloodFill::GetPixel(int x, int y) {
  auto v = ViewDib(Source);
  if (!v || x < 0 || y < 0 || x >= v->Width() || y >= v->Height()) return kOutside;
  const uint8_t* row = v->StoredRow(v->Height() - 1 - y);
  switch (v->BitCount()) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8:
      return row[x];
    case 24:
      return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default:
      return 0;
  }
}

void KwFloodFill::SetPixel(int x, int y, uint32_t value) {
  auto v = ViewDib(Target);
  if (!v) return;
  const int tx = x - OffsetX, ty = y - OffsetY;
  if (tx < 0 || ty < 0 || tx >= v->Width() || ty >= v->Height()) return;
  uint8_t* row = DibRow(*Target, v->Height() - 1 - ty);
  switch (v->BitCount()) {
    case 1: {
      const uint8_t m = static_cast<uint8_t>(0x80 >> (tx & 7));
      row[tx >> 3] = value ? (row[tx >> 3] | m) : (row[tx >> 3] & ~m);
      break;
    }
    case 4:
      row[tx >> 1] =
          (tx & 1) ? ((row[tx >> 1] & 0xF0) | (value & 0x0F)) : ((row[tx >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case 8:
      row[tx] = static_cast<uint8_t>(value);
      break;
    case 24:
      row[3 * tx] = GetBValue(value);
      row[3 * tx + 1] = GetGValue(value);
      row[3 * tx + 2] = GetRValue(value);
      break;
    default:
      break;
  }
}

int KwFloodFill::FindBoundaryLeft(int x, int minX, int y) {
  for (; x >= minX; --x)
    if (IsBoundary(x, y, BoundaryValue)) return x;
  return minX - 1;
}

int KwFloodFill::FindBoundaryRight(int x, int maxX, int y) {
  for (; x <= maxX; ++x)
    if (IsBoundary(x, y, BoundaryValue)) return x;
  return maxX + 1;
}

int KwFloodFill::FindFillableRight(int x, int maxX, int y) {
  for (; x <= maxX; ++x)
    if (!IsBoundary(x, y, BoundaryValue)) return x;
  return maxX + 1;
}

int KwFloodFill::Fill(int seedX, int seedY, const _LRECT& clip, _LRECT* box, int flags) {
  std::vector<Seed> stack;
  _LRECT bounds{seedX, seedY, seedX, seedY};
  int count = 0;
  // A fill never counts more cells than the clip box holds; reaching that means seeds are
  // going round in circles, and the fill stops rather than grow without end.
  const int64_t cells = (int64_t{clip.right} - clip.left + 1) * (int64_t{clip.bottom} - clip.top + 1);
  try {
    stack.reserve(StackSize > 0 ? static_cast<size_t>(StackSize) : 1);
    // The seed has no parent span: an empty one, so that no neighbour is taken for filled.
    stack.push_back(Seed{true, seedX, seedY, clip.left, clip.left - 1, clip.top});
    while (!stack.empty()) {
      const Seed e = stack.back();
      if (!e.active) {
        stack.pop_back();
        continue;
      }
      const int y = e.y;
      const int left = FindBoundaryLeft(e.x - 1, clip.left, y) + 1;
      const int right = FindBoundaryRight(e.x + 1, clip.right, y) - 1;
      bounds.left = std::min(bounds.left, left);
      bounds.right = std::max(bounds.right, right);
      bounds.top = std::min(bounds.top, y);
      bounds.bottom = std::max(bounds.bottom, y);
      if (flags & kWriteTarget)
        for (int c = left; c <= right; ++c) SetPixel(c, y, FillValue);
      if ((flags & kStopAtClip) && (bounds.left <= clip.left || bounds.right >= clip.right || bounds.top <= clip.top ||
                                    bounds.bottom >= clip.bottom))
        break;
      stack.pop_back();
      count += right - left + 1;
      if (count > cells) break;

      const size_t base = stack.size();
      auto scan = [&](int r) {
        for (int h = left; h <= right;) {
          const int l = FindFillableRight(h, right, r);
          if (l > right) break;
          if (!(r == e.parentRow && l >= e.parentLeft && l <= e.parentRight))
            stack.push_back(Seed{true, l, r, left, right, y});
          h = FindBoundaryRight(l, right, r);
        }
      };
      if (y < clip.bottom) scan(y + 1);
      if (y > clip.top) scan(y - 1);

      // Seeds waiting in the span just filled are done; seeds just pushed into the span
      // such a seed came from were filled already too.
      for (size_t i = 0; i < base; ++i) {
        Seed& old = stack[i];
        if (!old.active || old.y != y || old.x < left || old.x > right) continue;
        old.active = false;
        for (size_t j = base; j < stack.size(); ++j) {
          Seed& fresh = stack[j];
          if (fresh.y == old.parentRow && fresh.x >= old.parentLeft && fresh.x <= old.parentRight) fresh.active = false;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: the count and box describe the cells filled so far.
  }
  if (box) *box = bounds;
  return count;
}
