#pragma once
// What the KML link drawing needs of the KML reader: the nested network links and ground
// overlays of a document, and a temporary project of its features to draw over the map.
// The KML import registers its reader as a service of the runtime at start-up
// (Runtime::Add<CJKmlReaderPort>); without one, KML links draw nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class VltPaintProject;

struct CJKmlNestedLink {
  _FRECT region{};           // geographic; a width of 0 or less: no region
  int32_t lodMinPixels = 0;  // the region's minimum level-of-detail pixels
  KwString href;
};

struct CJKmlGroundOverlay {
  KwString href;
  _FRECT box{};  // geographic
  KwString name;
  // The part of the image to show, from its lower-left corner; x or y below 0, or w or h
  // below 1, mean the whole image.
  int32_t x = 0, y = 0, w = 0, h = 0;
};

class CJKmlDocument {
 public:
  virtual ~CJKmlDocument() = default;
  // A temporary project of the document's features, ready to be drawn over the map: the
  // pens, brushes and point patterns of its rendering rules take `opacity` as their alpha
  // when 0 < opacity < 255, and its display mode draws no grid, background picture, scale
  // bar or frame. Null when the document has nothing to draw.
  virtual std::unique_ptr<VltPaintProject> BuildProject(int32_t opacity) = 0;

  std::vector<CJKmlNestedLink> links;
  std::vector<CJKmlGroundOverlay> overlays;
};

class CJKmlReaderPort {
 public:
  virtual ~CJKmlReaderPort() = default;
  // Reads a KML file; null when it cannot be read.
  virtual std::unique_ptr<CJKmlDocument> Read(const KwString& path) = 0;
};
