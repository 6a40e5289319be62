#pragma once
// The agency's "cocotile" information (which maps have a tile at a point, one CSV text per
// tile) for a range of zoom levels, and the relative-path folding the KML link drawing
// uses for the hrefs of nested documents.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

// The text with every "/.." removed together with the path segment before it.
KwString CJCollapseDotDot(const KwString& path);

// For each zoom from firstZoom to lastZoom, fetches the cocotile CSV of the tile holding
// the point (longitude, latitude) from the agency's XYZ server over plain HTTP and enters
// its comma-separated fields (UTF-8 when valid, else the OEM code page) under the zoom; a
// level that answered anything but 200, or no field, has no entry, and an entry already
// in the map stays. Returns the size of the map.
int CJFetchCocoTiles(const _FPOINT& lonLat, int firstZoom, int lastZoom, int ignored,
                     std::map<int, std::vector<KwString>>& out);
