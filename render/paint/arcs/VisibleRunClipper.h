#pragma once
// Clips an arc segment by segment against the view (a rectangle, or the view's quad when
// it is rotated) into runs of visible points: visible points carry z = 1, and a point
// (0, 0, 0) separates one run from the next.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"

// t snapped to 0 or 1 when within 1e-10 of it.
double SnapToUnit(double t);

// Crossing of segments PQ and AB: 0 none; -1 a proper crossing (inside PQ and inside AB,
// or AB lying strictly inside PQ on the same line, at its start); 1 a touch at an end.
int32_t IntersectSegments(const _FPOINT& p, const _FPOINT& q, const _FPOINT& a, const _FPOINT& b, _FPOINT& at,
                          double& t, double& u);

class VisibleRunClipper {
 public:
  void Reset() { m_last = _FPOINT{-1e30, -1e30, 0}; }
  // Each returns whether anything was appended.
  bool AddSegmentRect(const _FPOINT& p, const _FPOINT& q, const _FRECT& rect, std::vector<_FPOINT>& list);
  bool AddSegmentQuad(const _FPOINT& p, const _FPOINT& q, const _FPOINT quad[5], std::vector<_FPOINT>& list);

 private:
  void Separate(std::vector<_FPOINT>& list) const {
    if (!list.empty()) list.push_back(_FPOINT{0, 0, 0});
  }
  static _FPOINT Visible(const _FPOINT& p) { return _FPOINT{p.x, p.y, 1}; }
  bool SameAsLast(const _FPOINT& p) const { return p.x == m_last.x && p.y == m_last.y; }
  _FPOINT m_last{-1e30, -1e30, 0};
};
