#pragma once
// The agency's vector tiles (one GeoJSON or TopoJSON file per XYZ tile and data set) turned
// into styled layers: the file is read by the interchange importer, the data set's English
// property names become the Japanese field names, and a hidden integer field "@Render"
// carries the class code the "CJVEC" rendering rules of the system project draw by. The
// vector-tile drawing and the vector-tile download command call it for every tile file.
//
// The GeoJSON reading itself belongs to the interchange importer, which sits beside this
// library; it installs its reader here at start-up (CJSetVectorTileReader). Without one the
// loader gives null with the last error "GeoJSON reading is not available".
#include <cstdint>
#include <memory>

#include "platform/KwString.h"

class KwProgress;
class VltDbField;
class VltLayer;

// The reader of GeoJSON and TopoJSON files the importer installs.
class CJVectorTileReader {
 public:
  virtual ~CJVectorTileReader() = default;
  // Reads the file into a new layer. True only when the whole file was read; a layer left
  // in `out` after a failed read is discarded by the caller.
  virtual bool ReadFile(const KwString& path, std::unique_ptr<VltLayer>& out) = 0;
};

// Installs (null: removes) the reader of the current Runtime.
void CJSetVectorTileReader(std::shared_ptr<CJVectorTileReader> reader);
std::shared_ptr<CJVectorTileReader> CJGetVectorTileReader();

// The last error text of a loader without a reader.
inline constexpr char16_t kCJNoGeoJsonReader[] = u"GeoJSON reading is not available";

// The layer built from a tile file (the caller owns it), or null. A system layer file is
// loaded as it is (`name`, `a`, `b` and `progress` go to the wide-area layer-file loader
// as password, flags, error code and progress); a ".geojson" or ".topojson" file is read
// and prepared by the data set its path names.
std::unique_ptr<VltLayer> CJLoadVectorTile(const KwString& path, const KwString* name = nullptr, int32_t a = 0,
                                           int32_t b = 0, KwProgress* progress = nullptr);

// The same with the wide-area set's load-layer signature, so that a registered tile file
// the set's cache let go of loads again.
std::unique_ptr<VltLayer> CJLoadVectorTileForSlot(const KwString& path, const KwString& password, int32_t flags,
                                                  int32_t* error, KwProgress* progress);

// Renames a field named after a vector-tile property to its Japanese field name; false
// (nothing changed) for any other name.
bool CJRenameVectorField(VltDbField& field);
