#pragma once
// Converting the frame of a coordinate descriptor from the Tokyo datum to JGD2000 with
// the datum conversion service.
#include "geometry/datum/Convert2000.h"
#include "model/base/CoordInfoData.h"

// Paper descriptors are left alone (0). Degree frames convert their degree corners,
// every other type its plane corners in the descriptor's plane system. Returns the
// service's combined result code; sets the datum byte to JGD2000, and with "CoordQP" the
// frame mode of the converted frame to 1 (rotated, corners kept as they are).
int ConvertCoordBlock(Convert2000& service, CoordInfoData& data);
