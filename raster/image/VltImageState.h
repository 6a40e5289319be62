#pragma once
// The process-wide state of the raster images, kept in the Runtime: the descriptor new
// images copy and the installed clipboard sink.
#include "model/base/CoordInfoData.h"

class VltClipboardSink;

// The default descriptor; false when none was set (or there is no Runtime).
bool VltImageDefaultCoord(CoordInfoData& out);
void VltImageSetDefaultCoord(const CoordInfoData& data);
