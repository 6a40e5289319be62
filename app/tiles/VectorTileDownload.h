#pragma once
// The vector tile download command: the agency's vector tiles (GeoJSON) of one data set
// that cover the active view are fetched one after another into private temporary files,
// loaded and styled by the vector-tile loader, joined into one layer (split by feature
// class for the fundamental geospatial data) and added to the document's project under
// "ベクトルタイル" with the "CJVEC" styles of the application's project. Everything outside
// the project (the view, messages, progress) goes through VectorTileDocPort.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class KwProgress;
class RenderParams;
class VltDb;
class VltLayer;
class VltMgr;

// Command ids 41111 + index.
inline constexpr uint32_t kVectorTileFirstId = 41111;
inline constexpr uint32_t kVectorTileLastId = 41139;

struct VectorTileDataset {
  const char16_t* path;   // below the XYZ server base
  const char16_t* id;     // names the tile files and chooses the loader's handling
  const char16_t* title;  // names the layer
  int32_t zoom;
};
// The data set of an index (command id - 41111); null for an index without one.
const VectorTileDataset* FindVectorTileDataset(int32_t index);

// The tiles at a zoom that cover a box whose corners are given in degrees: columns x0 to
// x1 - 1, rows y0 to y1 - 1. A coordinate less than 1e-11 below an integer counts as that
// integer.
struct VectorTileRange {
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  int64_t Count() const { return int64_t(x1 - x0) * int64_t(y1 - y0); }
};
VectorTileRange VectorTileRangeOf(const _FPOINT cornersLonLat[4], int32_t zoom);

// The tiles' layers, tables and styles bound for the document's project.
struct VectorTileImport {
  KwString name;  // the folder their items go into
  std::vector<std::unique_ptr<VltLayer>> layers;
  std::vector<std::unique_ptr<VltDb>> dbs;
  std::vector<std::unique_ptr<RenderParams>> params;
};
// Hands every item over to the project, into folders of the import's name (made when the
// project has none); the project's layer order is refreshed.
void AddVectorTileImport(VltMgr& project, VectorTileImport& import);

class VectorTileDocPort {
 public:
  virtual ~VectorTileDocPort() = default;
  // The document's project and the application's (null: none).
  virtual VltMgr* Project() = 0;
  virtual VltMgr* AppProject() = 0;
  // The corners of the active view in longitude and latitude; false without a view.
  virtual bool ViewCornersLonLat(_FPOINT out[4]) = 0;
  virtual void Message(const KwString& text) = 0;  // information box
  virtual bool AskYesNo(const KwString& text) = 0;
  virtual void Popup(const KwString& text) = 0;  // the self-closing notice, 4 seconds
  // The progress display of the status bar (null: none, nothing to cancel).
  virtual KwProgress* Progress() = 0;
  virtual void Redraw() = 0;
};

// Results of OnGetVectorTiles.
inline constexpr int32_t kVectorTileDone = 1, kVectorTileDeclined = 9, kVectorTileNothing = -3,
                         kVectorTileNoDataset = 0;

int32_t OnGetVectorTiles(VectorTileDocPort& port, int32_t index);
