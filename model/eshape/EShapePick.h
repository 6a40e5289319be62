#pragma once
// The pick context of the free-drawing elements' hit tests: what is asked (a query point,
// a search rectangle, tolerances, the kinds of hit wanted) and the hits gathered over many
// elements. Inside hits are all kept; of the vertex and segment hits only the nearest.
// The common steps of the element classes' hit tests live here too.
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

enum : int32_t {
  kEShapeHitVertex = 1,
  kEShapeHitSegment = 2,
  kEShapeHitInside = 4,
};

struct EShapeHit {
  int32_t elm = 0;    // element id
  int32_t index = 0;  // the vertex, or the first point of the segment
  int32_t kind = 0;
  double distance = 0;
  _FPOINT point;  // the vertex or the nearest point of the segment; 0 for inside and rim hits
};

class RenderParams;
class VltEShape;
namespace gfx {
class TextMeasurer;
}

// The view as the text and symbol hit tests see it: where a map point lands on the device
// and how far the view is turned. The map view fills it from its view transform.
struct EShapeViewMap {
  std::function<_FPOINT(const _FPOINT&)> toDevice;
  double rotation = 0;  // radians, counter-clockwise
};

class EShapePick {
 public:
  bool WantsVertex() const { return (wanted & kEShapeHitVertex) != 0; }
  bool WantsSegment() const { return (wanted & kEShapeHitSegment) != 0; }
  bool WantsInside() const { return (wanted & kEShapeHitInside) != 0; }

  // Records a hit of the current element. A vertex or segment hit is dropped when a
  // recorded vertex or segment hit is nearer, and removes those farther away (equal
  // distances stay); an inside hit is always appended.
  void AddHit(int32_t index, int32_t kind, double distance, const _FPOINT* point);

  // ---- common steps of the hit tests (each returns the kind recorded, or 0) ----
  // An inside hit.
  int HitInside();
  // An inside hit when the device query point lies in the box of four device points.
  int HitInsideDeviceBox(const _FPOINT corners[4]);
  // The nearest of the points that lie in R (in limit mode within T) and not farther than D.
  int HitVertices(const _FPOINT* points, size_t count);
  int HitVertices(const KwArray<_FPOINT>& points) { return HitVertices(points.GetData(), size_t(points.GetSize())); }
  // The nearest of the segments between consecutive points, measured from the centre of R.
  int HitSegments(const _FPOINT* points, size_t count);
  int HitSegments(const KwArray<_FPOINT>& points) { return HitSegments(points.GetData(), size_t(points.GetSize())); }
  // A circle's outline, by the distance of Q from the rim, within T and D.
  int HitRim(const _FPOINT& centre, double radius);
  // How far Q lies from a circle's rim.
  double RimDistance(const _FPOINT& centre, double radius) const;

  int32_t elm = 0;        // id of the element being tested, copied into each hit
  _FPOINT Q;              // the picked position
  int32_t limit = 0;      // non-zero: hits must respect the tolerances
  int32_t wanted = 0;     // bits of kEShapeHitVertex, kEShapeHitSegment, kEShapeHitInside
  // What the text and symbol boxes are measured with; their inside tests need a view.
  double scale = 0;                             // map scale denominator
  const gfx::TextMeasurer* measurer = nullptr;  // measures texts; may be null
  int32_t dpi = 96;                             // pixels per inch of the device
  VltEShape* layer = nullptr;                   // whose sub-layers the elements name
  RenderParams* renderParams = nullptr;         // source of the point symbols
  const EShapeViewMap* view = nullptr;          // may be null
  _FPOINT deviceQ;                              // Q on the device
  _FRECT R;               // what candidate points and segments must touch
  double T = 0;           // vertex tolerance in limit mode, rim tolerance always
  double Tx = 0, Ty = 0;  // tolerance ellipse of segment hits in limit mode
  // The best distance so far: a vertex or segment hit must not be farther; every hit lowers it.
  double D = std::numeric_limits<double>::max();
  std::vector<EShapeHit> hits;
};
