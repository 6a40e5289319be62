#pragma once
// The agency's web map tiles that cover the view, for the zoom levels the user ticks,
// downloaded and either registered as placed images in the project's wide-area raster set
// (one layer per zoom and pass, from layer index 2 on) or merged into one tiled pyramidal
// TIFF whose levels are the zoom levels, registered as one image. Also the show/hide of
// the downloaded tile layers.
#include <array>
#include <cstdint>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class KwProgress;
class VltMgr;

// The dialog's values, section "CJBKV4TileToWaiDlg".
struct TileToWaiSettings {
  KwString outDir;                 // "OutDir": "CJBK/" is created under it
  std::array<int32_t, 14> checks{};  // "CHK4".."CHK17": zoom 5..18
  int32_t tmax = 1024;             // "TMAX": the estimate must stay below it
  int32_t multi = 16;              // "Multi" (read only): 2^multi threads
  int32_t fnFix = 1;               // "FnFix" (read only): flat names per zoom folder
  int32_t tiff = 0;                // "Tiff": one TIFF instead of wide-area layers
  KwString tiffPath;               // "TiffPath"
  void Load();
  // Writes all but "Multi" and "FnFix".
  void Save() const;
  bool Ticked(int z) const { return z >= 5 && z <= 18 && checks[size_t(z - 5)] != 0; }
};

// 2^(multi mod 32), kept within 1..16.
int32_t TileToWaiThreads(int32_t multi);

// The TIFF's pyramid: levels = zmax - zmin + 1 limited by the halvings of W x H while both
// stay at least 32; the lowest pyramid zoom zlow = zmax - levels + 1.
int32_t TiffPyramidLevels(int32_t w, int32_t h, int32_t zmin, int32_t zmax);

// The run: 1 when carried out (also after a cancel), 0 when declined, over the limit, TIFF
// mode without a ticked zoom, or the TIFF could not be created. `area` is longitude and
// latitude (two corners in any order).
int32_t DownloadTilesToWai(const TileToWaiSettings& settings, VltMgr& project, const _FRECT& area,
                           KwProgress* progress);

// Whether layer 2 of the project's wide-area set is shown; and the show/hide of every
// layer from index 2 on (nothing when the set has fewer than three layers).
int32_t IsWaiTileLayerShown(VltMgr& project);
void ShowWaiTileLayers(VltMgr& project, int32_t show);
