// The polygon vertex buffer: world points become device vertices, points on the pixel of
// the last vertex are dropped and runs of vertices beyond one side of the view are folded,
// so that the fill works on a sequence about as long as the outline's visible pixels.
#include <cmath>
#include <cstdlib>
#include <new>

#include "geometry/core/RectOutcode.h"
#include "render/paint/VltPaint.h"

bool VltPolygonBuffer::Reserve(int32_t n) {
  if (n <= capacity) return true;
  try {
    vertices.resize(size_t(n));
    tags.resize(size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  capacity = n;
  return true;
}

void VltPaint::ResetPolygonBuffer() {
  m_polBuffer.count = 0;
  m_polBuilder.pendingTag = 2;
}

// Thinning goes by the device grid alone: a point is not appended when it falls on the
// device pixel of the last vertex. That gives a border shared by two polygons the same
// vertices from both sides, whichever way each walks it, so that neighbouring fills meet
// without a crack. Dropping points by their distance from the last point kept (half a
// pixel, or a fifth with "FastPolFill" off) kept different vertices of one border on its
// two sides; the snapped points are as few and cost one conversion each.
void VltPaint::AddPolygonPoint(const _FPOINT& p, int32_t forced) {
  VltPolygonBuffer& b = m_polBuffer;
  VltPolygonBuilder& pb = m_polBuilder;
  const int32_t tag = pb.pendingTag;
  if (tag != 0) pb.pendingTag = 0;
  if (b.count >= b.capacity && !b.Reserve(b.capacity + VltPolygonBuffer::kGrowth)) return;
  const unsigned savedBefore = b.outcodeBeforeLast, savedLast = b.lastOutcode;
  if (!(m_printing && (pb.labelFlag || pb.labelPassFlag))) {
    const unsigned c = PointRectOutcode(p, m_worldView);
    if (b.count == 0) {
      b.outcodeBeforeLast = c;
    } else if (b.count == 1) {
      b.lastOutcode = c;
    } else {
      if (!forced && (b.lastOutcode & b.outcodeBeforeLast & c) != 0 && b.tags[size_t(b.count - 1)] == tag &&
          b.tags[size_t(b.count - 2)] == tag) {
        WorldToDevicePt(p, b.vertices[size_t(b.count - 1)]);
        b.lastOutcode = c;
        pb.lastPoint = p;
        return;
      }
      b.outcodeBeforeLast = b.lastOutcode;
      b.lastOutcode = c;
    }
  }
  POINT d;
  WorldToDevicePt(p, d);
  if (b.count > 0) {
    POINT& last = b.vertices[size_t(b.count - 1)];
    if (last.x == d.x && last.y == d.y) {
      b.outcodeBeforeLast = savedBefore;
      b.lastOutcode = savedLast;
      // A bridge tag given with a point that lands on the last vertex moves onto that
      // vertex, so that the ring boundary is not lost.
      if (tag != 0 && b.tags[size_t(b.count - 1)] == 0)
        b.tags[size_t(b.count - 1)] = uint8_t(tag);
      else if (tag != 0)
        pb.pendingTag = tag;
      return;
    }
  }
  b.vertices[size_t(b.count)] = d;
  b.tags[size_t(b.count)] = uint8_t(tag);
  ++b.count;
  pb.lastPoint = p;
}
