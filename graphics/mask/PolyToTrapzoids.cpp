#include "graphics/mask/PolyToTrapzoids.h"

PolyToTrapzoids::~PolyToTrapzoids() = default;

int PolyToTrapzoids::OnTrapezoid(double top, double bottom, double x1, double x2, double x3, double x4, double z1,
                                 double z2, double z3, double z4) {
  if (!(top < bottom)) return 0;
  m_corners.push_back({x1, top, z1});
  m_corners.push_back({x2, top, z2});
  m_corners.push_back({x3, bottom, z3});
  m_corners.push_back({x4, bottom, z4});
  return 1;
}
