#pragma once
// The triangle record of a TIN surface and its point-in-triangle test. They belong to the
// height-mesh code, which builds on the geometry library and uses these definitions;
// they live here because the triangle quadtree below it needs them too.
#include <cstdint>

#include "foundation/KwTypes.h"

// Status (1 in use; 0 or less deleted), source facet id, three vertex numbers (indexes
// into the TIN's point array, from 1) and three neighbour triangle numbers (-1 for none;
// neighbour k lies across the edge from vertex k to vertex k + 1).
struct TinTriangle {
  int32_t status = 0;
  int32_t facetId = 0;
  int32_t vertex[3] = {0, 0, 0};
  int32_t neighbour[3] = {-1, -1, -1};
};

// 1 when p lies inside the triangle a, b, c or on its boundary (tolerance 1e-6), else 0.
// Only x and y are used; the last argument is not read.
int TinPointInTriangle(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b, const _FPOINT& c,
                       const void* unused = nullptr);
