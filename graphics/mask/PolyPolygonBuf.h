#pragma once
// The painter's buffer of polygons filled as one poly-polygon: device points and one point
// count per polygon. The stores are kept as large as their capacities; the counts say how
// much of them is in use. The painter empties it (Reset) before each use.
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"

struct PolyPolygonBuf {
  int32_t pointCount = 0;
  int32_t pointCapacity = 0;
  int32_t polygonCount = 0;
  int32_t polygonCapacity = 0;
  std::vector<POINT> points;    // pointCapacity entries, the first pointCount in use
  std::vector<int32_t> counts;  // polygonCapacity entries, the first polygonCount in use

  void Reset() {
    pointCount = 0;
    polygonCount = 0;
  }
  // Appends one polygon; false, with nothing appended, when a store cannot grow. The
  // stores grow geometrically by checked sizes (2n + 4096 points, 2n + 1024 counts).
  bool AddPolygon(const POINT* pts, int32_t n);
};
