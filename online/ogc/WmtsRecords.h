#pragma once
// The records of a WMTS capabilities document that a WMTS client keeps: its layers, its
// tile matrix sets with their matrices, and the tile limits a layer announces per matrix.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

struct WmtsTileLimits {
  KwString tileMatrix;
  int32_t minCol = 0, minRow = 0, maxCol = 0, maxRow = 0;
};

struct WmtsLayer {
  KwString identifier;
  std::vector<KwString> formats;        // MIME types, in document order
  std::vector<KwString> tileMatrixSets; // identifiers of the sets the layer can be drawn in
  KwString resourceTemplate;            // REST template of tile addresses; empty: none
  KwString style;
  KwString title;
  _FRECT box;       // in the tile matrix set's coordinates
  _FRECT wgs84Box;  // longitude/latitude
  std::map<KwString, WmtsTileLimits> limits;  // by tile matrix identifier
};

struct WmtsTileMatrix {
  KwString identifier;
  int32_t tileWidth = 256, tileHeight = 256;
  int32_t matrixWidth = 1, matrixHeight = 1;
  _FPOINT topLeft;
  double scaleDenominator = 1.0;
};

struct WmtsTileMatrixSet {
  KwString identifier;
  std::vector<WmtsTileMatrix> matrices;  // an index into this is a matrix index
  KwString supportedCrs;
  KwString wellKnownScaleSet;  // shown and stored only
  _FRECT box;                  // zero when absent
};
