#pragma once
// Small rules the surface drawers share.
#include <cstdint>

#include "graphics/style/StyleRecords.h"
#include "platform/KwString.h"

class VltPaint;

// The project layer named like a surface, when the project key `key` asks for the
// synchronisation: -1 it exists and is hidden, 1 it exists and is shown, 0 no key or no
// such layer.
int32_t SyncLayerState(VltPaint& paint, const char16_t* key, KwStringView name);

// A surface's own scale range, tested with the painter's scale-control switch on whatever
// the pass says (the switch is put back).
bool InOwnScaleRange(VltPaint& paint, const ScaleDispControl& control);
