#pragma once
// Carries a polygon in map units onto the integer raster of the mask scans and a point
// found there back: device = round((map - lower bound) * scale), per axis.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

struct MaskScaling {
  double minx = 0;
  double miny = 0;
  double width = 0;  // of the bounding box
  double height = 0;
  double sx = 1;
  double sy = 1;

  // The bounding box of all n entries; false when it has no width or no height.
  bool SetBounds(const _FPOINT* points, int32_t n);
  // Rounded halves away from zero; out is emptied first. False when out cannot grow.
  bool ToDevice(const _FPOINT* points, int32_t n, std::vector<POINT>& out) const;
  RECT ToDevice(const _FRECT& rect) const;
  void FromDevice(_FPOINT& p) const {
    p.x = p.x / sx + minx;
    p.y = p.y / sy + miny;
  }
};
