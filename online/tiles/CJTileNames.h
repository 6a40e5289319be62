#pragma once
// Names of web tiles: the URL bases of the agency's tile services (settings with the
// agency's public endpoints as defaults) and the names of the old fixed-size grid tiles.
// The XYZ and map-set names are members of the web tile layer (VltCJBK::GetXyzTileName,
// VltCJBK::GetMapSetTileName). Nothing here touches the network or the disk.
//
// Readable tile paths keep their backslash-free forms as the layer has always made them;
// only the disk cache turns them into native paths.
#include "platform/KwString.h"

class VltCJBK;

// URL-base types; also the results of the naming functions.
inline constexpr int kCJUrlBaseOld = 1;        // the older tile service
inline constexpr int kCJUrlBaseOldSecond = 2;  // its second host
inline constexpr int kCJUrlBaseXyz = 3;        // the XYZ tile server
inline constexpr int kCJUrlBaseGrid = 4;       // the legacy data server of the geographic grid
inline constexpr int kCJUrlBaseSymbols = 90;   // the web map's symbol images

// Reads the URL base of the type from "CJBK" at every call, stores it in `out` (when
// given) and returns it. Every default ends with "/".
KwString CJBKGetUrlBase(int type, KwString* out);

// Names the old-grid tiles of scale step `step` (0: the 3-arc-second grid, else 7.5 x step
// arc-seconds): folder, sub-folder, kind and extension (with its dot). Returns 1, or 0
// with empty folder and sub-folder when the step has no tiles. Records the step as the
// layer's level and sets its attribution title.
int CJOldTileName(VltCJBK* layer, int step, KwString* folder, KwString* subFolder, KwString* kind, KwString* ext);
