#pragma once
// Offset layers: a project layer of a fixed name whose first marked live arc (in arc order)
// gives a shift vector, its last point minus its first, by which a background is moved.
#include "foundation/KwTypes.h"

class VltPaintProject;

// False (and `shift` zero) when the project has no such layer or arc.
bool FindOffsetLayerShift(const VltPaintProject* project, const char16_t* name, _FPOINT& shift);
