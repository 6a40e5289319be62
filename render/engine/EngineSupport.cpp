#include "render/engine/EngineSupport.h"

#include "foundation/KwTypes.h"

namespace engine {

std::vector<POINT> RoundKept(const std::vector<gfx::PointF>& pts, bool keepLast) {
  std::vector<POINT> out;
  out.reserve(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    const POINT p{KwRound(pts[i].x), KwRound(pts[i].y)};
    const bool last = keepLast && i + 1 == pts.size();
    if (out.empty() || last || p.x != out.back().x || p.y != out.back().y) out.push_back(p);
  }
  return out;
}

}  // namespace engine
