#pragma once
// The hit records of arc picking and the query box shared by picking and snapping: the
// pick box around the query point, the round aperture inscribed in it, the axis factor
// that weighs y against x, and the nearest point of a segment.
#include <cmath>
#include <cstdint>

#include "foundation/KwTypes.h"

class VltLayer;
class VltDb;
class RenderParams;

// One arc hit: a vertex (Word 0) or a segment (Word 1) of an arc.
struct _ITEMIDEx {
  uint8_t Kind = 1;
  uint8_t HitKind = 0;
  uint16_t Word = 0;
  int32_t LayerId = 0;
  int32_t Reserved = 0;
  int32_t ItemId = 0;
  int32_t Index = 0;
  _FPOINT Point;
  double Distance = 0;
  double Second = 0;
};

// One arc met by the pick area.
struct _MSCAN_LIST_ {
  int32_t ArcId = 0;
  double Distance = 0;
  _FPOINT Point;
};

struct VltPickBox {
  _FPOINT q;
  double tx = 0, ty = 0;
  bool round = false;
  double k = 1;  // axis factor
  _FRECT box;

  VltPickBox(const _FPOINT& at, double halfX, double halfY, bool roundAperture, double axis);
  // Inside the box (edges included) and, for the round aperture, inside the ellipse.
  bool Accepts(const _FPOINT& p) const;
  bool InEllipse(const _FPOINT& p) const;
  bool BoxMisses(const _FRECT& bounds) const;
  double Scaled(const _FPOINT& p) const { return std::hypot(p.x - q.x, k * (p.y - q.y)); }
  double Plain(const _FPOINT& p) const { return std::hypot(p.x - q.x, p.y - q.y); }
  // Nearest point of segment a-b to q, y weighed by the axis factor; z interpolated.
  _FPOINT Nearest(const _FPOINT& a, const _FPOINT& b) const;
};

// The style filter of one item kind: on when the kind has a rendering-parameter set, a
// key field and the display scale is above 0.
struct VltPickStyle {
  VltDb* db = nullptr;
  const RenderParams* params = nullptr;
  int32_t key = -1;
  bool arcs = true;
  double scale = 0;

  VltPickStyle(VltLayer& layer, int32_t kind, double s);
  bool On() const { return db != nullptr; }
  bool Shown(int32_t id) const;
};
