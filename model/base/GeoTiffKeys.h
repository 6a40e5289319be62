#pragma once
// The GeoTIFF keys a raster is saved with, derived from its coordinate descriptor (EPSG
// codes, projection parameters, citation and, for a rotated frame, the model
// transformation) or taken over from the keys it was read with. ToTags lays them out as
// the TIFF tags the encoder writes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/KwString.h"

class CoordInfo;
class GeoTiffInfo;
struct GeoTiffTags;

class GeoTiffKeys {
 public:
  std::unique_ptr<CoordInfo> descriptor;
  KwString pageName;
  int32_t userDefined = 0;
  int32_t crsCode = 0;
  int32_t geodeticDatum = 6612;
  int32_t projection = 0;
  int32_t coordTransform = 0;
  int32_t linearUnits = 0;
  double natOriginLong = 0, natOriginLat = 0, falseEasting = 0, falseNorthing = 0, scale = 0;
  std::string citation;  // UTF-8, at most 255 bytes
  int32_t hasTransformation = 0;
  double transformation[20] = {};

  GeoTiffKeys();
  ~GeoTiffKeys();
  GeoTiffKeys(const GeoTiffKeys&) = delete;
  GeoTiffKeys& operator=(const GeoTiffKeys&) = delete;

  void Reset();
  int HasCoordInfo() const;
  void FromCoordInfo(const CoordInfo* source, int width, int height);
  void SetPlaneRectangular(int enable);
  void FromGeoTiffInfo(const GeoTiffInfo& info);

  // The georeference tags of an image of width x height pixels: the keys, the tie point
  // and pixel scale of the held descriptor's frame (or the transformation), the page name,
  // and the map scale in the Software text. 0 (tags cleared) without a descriptor.
  int ToTags(GeoTiffTags& tags, int width, int height) const;
};
