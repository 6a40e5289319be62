#pragma once
// Angle wrapping and the longitude/latitude normalisers, shared with the foundation.
#include "foundation/KwAngleWrap.h"
