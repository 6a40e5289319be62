#pragma once
// The default coordinate descriptors of new descriptors, layers and raster images, built
// once at start-up from the settings sections "CoordInit", "LayerCoordInit" and
// "ImageCoordInit" (each key falling back to the section before it).
#include "platform/KwString.h"

struct CoordInfoData;

// Where the layer and image defaults go: the layer and raster libraries register their
// receivers at start-up (null: that default is not handed on).
using CoordDefaultReceiver = void (*)(const CoordInfoData& data);
void SetCoordDefaultReceivers(CoordDefaultReceiver layers, CoordDefaultReceiver images);
// The raster library's receiver alone (the layer receiver stays as it is).
void SetCoordImageDefaultReceiver(CoordDefaultReceiver images);

// Overwrites the fields of data that the section's keys name.
void ReadCoordInitSection(const char16_t* section, CoordInfoData& data);
void LoadCoordInitSettings();
