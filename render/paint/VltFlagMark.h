#pragma once
// A mark handed to the painter before a paint: a world point of the current layer, its
// kind (1 draws point symbol 302, any other 301; 0 writes a balloon in dark blue, others in
// red) and its number (0: a plain symbol, otherwise a balloon with the number).
#include <cstdint>

#include "foundation/KwTypes.h"

struct _FLAGMARK {
  double x = 0, y = 0, z = 0;
  int32_t kind = 0;
  int32_t number = 0;
  void Set(const _FPOINT& p, int32_t n, int32_t k) {
    *this = _FLAGMARK{};
    x = p.x;
    y = p.y;
    z = p.z;
    number = n;
    kind = k;
  }
};
