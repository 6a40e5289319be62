#pragma once
// A region of whole device pixels (scanline rectangles on pixman), with the original
// platform's rules: a pixel belongs to a polygon or ellipse when its centre lies inside,
// so integer shapes leave out their right and bottom edges.
#include <pixman.h>

#include <vector>

#include "platform/KwRecords.h"
#include "platform/gfx/GfxTypes.h"

namespace gfx {

class Region {
 public:
  Region();  // empty
  ~Region();
  Region(const Region& o);
  Region& operator=(const Region& o);
  Region(Region&& o) noexcept;
  Region& operator=(Region&& o) noexcept;

  static Region FromRect(const RECT& r);  // right and bottom exclusive
  static Region FromRect(int left, int top, int right, int bottom);
  static Region FromPolygon(const POINT* pts, int count, FillMode mode);
  static Region FromPolyPolygon(const POINT* pts, const int* counts, int polygons, FillMode mode);
  static Region FromEllipse(const RECT& box);

  // this = this <op> other (RGN_COPY: this = other).
  Region& Combine(const Region& other, RegionOp op);
  static Region Combined(const Region& a, const Region& b, RegionOp op);
  void Offset(int dx, int dy);

  bool IsEmpty() const;
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& r) const;
  RECT Bounds() const;  // all zero when empty
  std::vector<RECT> Rects() const;
  bool operator==(const Region& o) const;

  const pixman_region32_t* Native() const { return &m_region; }
  pixman_region32_t* Native() { return &m_region; }

 private:
  pixman_region32_t m_region;
};

}  // namespace gfx
