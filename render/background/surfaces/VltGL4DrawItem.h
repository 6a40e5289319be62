#pragma once
// One draw record of the 3D painter's batches: what to draw (kind), which vertices of the
// batch (first and count) and how (colour with alpha, size). A new record is all zeros;
// the 3D painter fills it in.
#include <cstdint>

struct VltGL4DrawItem {
  VltGL4DrawItem() : kind(0), first(0), count(0), colour(0), alpha(0), size(0) {}
  int32_t kind;
  int32_t first;
  int32_t count;
  uint32_t colour;  // 0x00BBGGRR
  uint8_t alpha;
  float size;
};
