#pragma once
// The agency's elevation tiles that cover the map view, fetched one after another into
// temporary files and handed to the height-mesh side, which builds the project's height
// mesh manager and its coloured texture layer. The fetch loop, the zoom choice, the
// dem5a/dem5b fallback at zoom 15, the tile limit and the confirmation live here; the mesh
// side is one interface installed by the elevation library when it is in the program.
// Without it the commands say that height meshes are not available and change nothing.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class CFile;
class KwProgress;
class VltMgr;

// One fetched tile as the mesh side receives it.
struct ElevationTile {
  KwString name;  // "%s-%d-%d-%d" of the primary kind, z, x, y (also after the fallback)
  KwString kind;  // the kind that delivered the tile
  int32_t z = 0, x = 0, y = 0;
  bool png = false;
  _FRECT bounds;  // west, south, east, north in degrees
};

class ElevationMeshBuilder {
 public:
  virtual ~ElevationMeshBuilder() = default;
  // Before the first tile: a new manager (colour map 0 copied from the project's old one),
  // the old manager removed from the project.
  virtual void Begin(VltMgr& project) = 0;
  // One tile; `file` holds its bytes from the start (`path` is empty for a memory file).
  virtual void AddTile(const ElevationTile& tile, CFile& file, const KwString& path) = 0;
  // After the last tile (also after a cancel): merge, fit the colours, give the manager to
  // the project and refresh the texture layer.
  virtual void Finish(VltMgr& project) = 0;
};
// The installed mesh side (null: height meshes are not in this program).
using ElevationMeshBuilderFactory = std::function<std::unique_ptr<ElevationMeshBuilder>()>;
void SetElevationMeshBuilderFactory(ElevationMeshBuilderFactory factory);
bool HasElevationMeshBuilder();

// What the fetch reads of the active view: its rotated rectangle in degrees and its client
// width in pixels.
struct ElevationView {
  _ROTRECT rect;
  double clientWidth = 0;
};

// The zoom of the fetch: the fixed zoom, or ZoomFromSpan of the view (flags 0); at most 15,
// at least 2 (also when the computation fails).
int32_t ElevationTileZoom(const ElevationView& view, int32_t fixed);
// The primary and fallback kinds ("dem5a"/"dem5b" at 15, "dem" otherwise; "_png" forms).
void ElevationTileKinds(bool png, int32_t z, KwString& kind, KwString& fallback);

// The fetch: the limit "GSIHTILE"/"MAXTILE" (message, 1), the question (No: 9), then the
// tiles into `builder` row by row. 1 when done (also after a cancel).
int32_t FetchElevationTiles(VltMgr& project, const ElevationView& view, bool png, int32_t fixed,
                            ElevationMeshBuilder& builder, KwProgress* progress);

// The command: without the mesh side the notice below and -3; else FetchElevationTiles
// with a builder from the installed factory.
inline constexpr char16_t kHeightMeshUnavailable[] = u"標高メッシュ機能はこのプログラムでは利用できません";
int32_t OnGetElevationTiles(VltMgr* project, const ElevationView* view, bool png, int32_t fixed, KwProgress* progress);
