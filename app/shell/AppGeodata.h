#pragma once
// Services of the application for geodata commands: the offline geocoding database (opened
// on demand, with an offer to download it when it is missing), the plane-rectangular
// coordinate zone that contains a position, and preparing a layer's points to be drawn by a
// render field.
#include <cstdint>
#include <functional>

#include "platform/KwString.h"

class VltGeocoder;
class VltLayer;

// The program's geocoder over its data file ("DavER.pgc" in the data folder unless the
// settings name another), opened on first use; null when it cannot be opened (every call
// tries again). Flag bit 0 allows the question that offers the download (asked only when
// the "GeocodeDb" "DownloadUrl" setting names an address).
VltGeocoder* GetGeocodeDb(uint32_t flags);
// The folder the zone file is read from (default: the application's data folder).
std::function<KwString()>& AppGeodataFolder();

// The zone layer, read on first use from "KEI19.nav" in the data folder (national data the
// user supplies); null without it.
VltLayer* GetZoneLayer();
void FreeZoneLayer();
// The plane-rectangular zone (1 to 19) containing longitude x and latitude y in degrees;
// 0 outside every zone or without the zone layer.
int32_t FindPlaneRectZone(double x, double y);

// Makes the layer's points drawn by a render field: a field of the point table that carries
// the render mark stays; otherwise "@Render" is ensured and marked, and a layer without point
// render parameters gets the render name "TrHound2". The point symbols are switched on.
void EnsurePointRenderSetup(VltLayer* layer);
