#pragma once
// Cuts a device polygon (rings separated by flag-1 entries, even-odd) into the exact
// trapezoids lying between consecutive vertex rows and hands each one to OnTrapezoid.
// The state of a scan lives in the object: separate objects may scan on separate threads.
#include <cstdint>
#include <vector>

#include "graphics/mask/PolyEdge.h"
#include "platform/KwRecords.h"

class PolyMaskExBase {
 public:
  PolyMaskExBase() = default;
  virtual ~PolyMaskExBase();
  PolyMaskExBase(const PolyMaskExBase&) = delete;
  PolyMaskExBase& operator=(const PolyMaskExBase&) = delete;

  // Bands run from one vertex row to the next, top to bottom; within a band the active
  // edges, sorted by x, are paired. Bands of height 0 are passed on too. Always 0.
  int ScanTrapezoids(const POINT* points, const uint8_t* flags, int32_t n);

  // One trapezoid: rows top to bottom, left and right x at the top and at the bottom.
  // 0 to go on, negative to stop the scan. The base takes every trapezoid.
  virtual int OnTrapezoid(int32_t top, int32_t bottom, double xlT, double xrT, double xlB, double xrB);

 protected:
  std::vector<PolyEdge> m_activeEdges;
  std::vector<int32_t> m_vertexOrder;  // indices of the ordinary vertices, sorted by y
};
