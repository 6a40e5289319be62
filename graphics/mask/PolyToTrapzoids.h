#pragma once
// A receiver of trapezoids for three-dimensional fills: keeps the four corners of every
// trapezoid it is given, each with its height.
#include <vector>

#include "foundation/KwTypes.h"

class PolyToTrapzoids {
 public:
  virtual ~PolyToTrapzoids();

  // Appends (x1, top, z1), (x2, top, z2), (x3, bottom, z3), (x4, bottom, z4) in this
  // order; 0 for an empty band (top >= bottom), else 1.
  virtual int OnTrapezoid(double top, double bottom, double x1, double x2, double x3, double x4, double z1, double z2,
                          double z3, double z4);

  const std::vector<_FPOINT>& Corners() const { return m_corners; }

 private:
  std::vector<_FPOINT> m_corners;
};
