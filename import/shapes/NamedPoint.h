#pragma once
// A named position of a GPS log or a point list: x, y, z and a name.
#include "platform/KwString.h"

struct NamedPoint {
  double x = 0;
  double y = 0;
  double z = 0;
  KwString name;
};
