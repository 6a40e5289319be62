// The oblique grid of a layer's control points: points given one grid value each are joined
// into the grid's lines, and the lines' crossings become control points of their own.
#include <map>
#include <vector>

#include "model/layer/VltLayer.h"

namespace {

constexpr uint8_t kKindPlane = 1, kKindGridX = 4, kKindGridY = 5;

// Points of equal value, in number order, joined one after another.
void JoinByValue(const std::map<double, std::vector<_FPOINT>>& groups, std::vector<_FPOINT>& lines) {
  for (const auto& [value, pts] : groups)
    for (size_t i = 0; i + 1 < pts.size(); ++i) lines.push_back(pts[i]), lines.push_back(pts[i + 1]);
}

bool Crossing(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d, _FPOINT& out) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  if (den == 0) return false;
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  out = _FPOINT(a.x + t * rx, a.y + t * ry);
  return true;
}

}  // namespace

int32_t VltLayer::BuildObliqueGrid(std::vector<VltNrmPnt>& points, std::vector<_FPOINT>& lines) {
  points.clear();
  lines.clear();
  std::map<double, std::vector<_FPOINT>> xs, ys;
  for (int32_t id = 1; id <= m_nrmPnts.Count; ++id) {
    const VltNrmPnt* p = GetNrmPnt(id, true);
    if (!p || !p->IsLive()) continue;
    if (p->Mark == kKindGridX)
      xs[p->R.y].push_back(p->P);  // the X value is kept in the reference y
    else if (p->Mark == kKindGridY)
      ys[p->R.x].push_back(p->P);
    else
      points.push_back(*p);
  }
  JoinByValue(xs, lines);
  const size_t xEnd = lines.size();
  JoinByValue(ys, lines);
  // Each crossing of an X segment with a Y segment, tied to both grid values.
  size_t xi = 0;
  for (const auto& [xValue, xPts] : xs) {
    for (size_t i = 0; i + 1 < xPts.size(); ++i, xi += 2) {
      size_t yi = xEnd;
      for (const auto& [yValue, yPts] : ys) {
        for (size_t j = 0; j + 1 < yPts.size(); ++j, yi += 2) {
          _FPOINT at;
          if (!Crossing(lines[xi], lines[xi + 1], lines[yi], lines[yi + 1], at)) continue;
          VltNrmPnt c;
          c.State = kVltLive;
          c.Mark = kKindPlane;
          c.P = at;
          c.R = _FPOINT(yValue, xValue);
          points.push_back(c);
        }
      }
    }
  }
  return int32_t(points.size());
}
