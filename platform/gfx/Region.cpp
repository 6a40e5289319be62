#include "platform/gfx/Region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/gfx/PixelSpans.h"

namespace gfx {

namespace {

// First pixel whose centre is at or right of x.
int PixelFrom(double x) {
  const double v = std::ceil(x - 0.5);
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

void AddSpan(std::vector<pixman_box32_t>& boxes, double xa, double xb, int y) {
  const int x0 = PixelFrom(xa), x1 = PixelFrom(xb);
  if (x1 > x0) boxes.push_back(pixman_box32_t{x0, y, x1, y + 1});
}

Region FromBoxes(std::vector<pixman_box32_t>& boxes) {
  Region r;
  pixman_region32_fini(r.Native());
  pixman_region32_init_rects(r.Native(), boxes.data(), static_cast<int>(boxes.size()));
  return r;
}

}  // namespace

Region::Region() { pixman_region32_init(&m_region); }
Region::~Region() { pixman_region32_fini(&m_region); }
Region::Region(const Region& o) {
  pixman_region32_init(&m_region);
  pixman_region32_copy(&m_region, const_cast<pixman_region32_t*>(&o.m_region));
}
Region& Region::operator=(const Region& o) {
  if (this != &o) pixman_region32_copy(&m_region, const_cast<pixman_region32_t*>(&o.m_region));
  return *this;
}
Region::Region(Region&& o) noexcept : Region() { std::swap(m_region, o.m_region); }
Region& Region::operator=(Region&& o) noexcept {
  std::swap(m_region, o.m_region);
  return *this;
}

Region Region::FromRect(int left, int top, int right, int bottom) {
  Region r;
  if (right > left && bottom > top) {
    pixman_region32_fini(&r.m_region);
    pixman_region32_init_rect(&r.m_region, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top));
  }
  return r;
}

Region Region::FromRect(const RECT& rc) {
  // A rectangle given the other way round covers the same pixels.
  return FromRect(std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
                  std::max(rc.top, rc.bottom));
}

Region Region::FromPolygon(const POINT* pts, int count, FillMode mode) {
  return FromPolyPolygon(pts, &count, 1, mode);
}

Region Region::FromPolyPolygon(const POINT* pts, const int* counts, int polygons, FillMode mode) {
  PixelSpans spans;
  const POINT* p = pts;
  for (int k = 0; k < polygons; ++k) {
    if (counts[k] >= 2) spans.AddPolygon(p, counts[k]);
    p += std::max(counts[k], 0);
  }
  std::vector<pixman_box32_t> boxes;
  spans.Sweep(mode, INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2, [&](int y, int x0, int x1) {
    boxes.push_back(pixman_box32_t{x0, y, x1, y + 1});
  });
  if (boxes.empty()) return Region();
  return FromBoxes(boxes);
}

Region Region::FromEllipse(const RECT& box) {
  const double l = std::min(box.left, box.right), r = std::max(box.left, box.right);
  const double t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
  const double cx = (l + r) / 2, cy = (t + b) / 2, ra = (r - l) / 2, rb = (b - t) / 2;
  std::vector<pixman_box32_t> boxes;
  if (ra <= 0 || rb <= 0) return Region();
  for (int y = static_cast<int>(t); y < static_cast<int>(b); ++y) {
    const double dy = (y + 0.5 - cy) / rb;
    if (std::fabs(dy) >= 1) continue;
    const double half = ra * std::sqrt(1 - dy * dy);
    AddSpan(boxes, cx - half, cx + half, y);
  }
  return FromBoxes(boxes);
}

Region& Region::Combine(const Region& other, RegionOp op) {
  auto* o = const_cast<pixman_region32_t*>(&other.m_region);
  switch (op) {
    case RGN_AND: pixman_region32_intersect(&m_region, &m_region, o); break;
    case RGN_OR: pixman_region32_union(&m_region, &m_region, o); break;
    case RGN_DIFF: pixman_region32_subtract(&m_region, &m_region, o); break;
    case RGN_COPY: pixman_region32_copy(&m_region, o); break;
    case RGN_XOR: {
      Region a = *this, b = other;
      pixman_region32_subtract(&a.m_region, &a.m_region, o);
      pixman_region32_subtract(&b.m_region, &b.m_region, &m_region);
      pixman_region32_union(&m_region, &a.m_region, &b.m_region);
      break;
    }
  }
  return *this;
}

Region Region::Combined(const Region& a, const Region& b, RegionOp op) {
  Region r = a;
  r.Combine(b, op);
  return r;
}

void Region::Offset(int dx, int dy) { pixman_region32_translate(&m_region, dx, dy); }

bool Region::IsEmpty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&m_region)); }

bool Region::Contains(int x, int y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&m_region), x, y, nullptr);
}

bool Region::Intersects(const RECT& r) const {
  pixman_box32_t b{r.left, r.top, r.right, r.bottom};
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&m_region), &b) != PIXMAN_REGION_OUT;
}

RECT Region::Bounds() const {
  if (IsEmpty()) return RECT{};
  const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&m_region));
  return RECT{b->x1, b->y1, b->x2, b->y2};
}

std::vector<RECT> Region::Rects() const {
  int n = 0;
  const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&m_region), &n);
  std::vector<RECT> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
  return out;
}

bool Region::operator==(const Region& o) const {
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&m_region), const_cast<pixman_region32_t*>(&o.m_region));
}

}  // namespace gfx
