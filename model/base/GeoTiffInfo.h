#pragma once
// The georeference a GeoTIFF file brings (tags and GeoKeys) and the coordinate descriptor
// it gives an image: coordinate type, frame, plane rectangular system or UTM zone, datum
// and map scale. A transverse Mercator of the file's own gets a projector that converts
// its points to longitude/latitude, with the file's datum shift when its ellipsoid is not
// GRS80.
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "geometry/projection/DatumTransform.h"
#include "geometry/projection/TmProjection.h"
#include "platform/KwString.h"

class CoordInfo;
struct GeoTiffTags;

class GeoTiffInfo {
 public:
  // Result bits of ToCoordInfo.
  enum : int {
    kFrameKnown = 1,
    kDatumKnown = 2,
    kSystemIdentified = 4,
    kScaleKnown = 8,
    kCoordTypeSet = 0x100,
  };
  // Model types; kModelProjectedByCode is inferred when only the codes tell.
  enum : int32_t { kModelProjected = 1, kModelGeographic = 2, kModelProjectedByCode = 10 };

  _FPOINT rasterTie;
  _FPOINT modelTie;
  _FPOINT pixelScale;
  int32_t modelType = 0;
  uint32_t rasterType = 1;
  uint32_t geographicType = 0;
  uint32_t geodeticDatum = 0;
  uint32_t ellipsoid = 0;
  uint32_t projectedCsType = 0;
  int32_t projection = 0;
  uint32_t coordTransform = 0;
  uint32_t linearUnits = 0;
  double natOriginLong = 0;
  double natOriginLat = 0;
  double falseEasting = 0;
  double falseNorthing = 0;
  double scaleAtNatOrigin = 0;
  uint32_t geogLinearUnits = 0;
  double geogLinearUnitSize = 0;
  uint32_t geogAngularUnits = 0;
  double geogAngularUnitSize = 0;
  double semiMajorAxis = 0;
  double semiMinorAxis = 0;
  double invFlattening = 0;
  int32_t towgs84Count = 0;
  double towgs84[7] = {};
  int32_t hasTiePoint = 0, hasPixelScale = 0, hasTransformation = 0;
  double transformation[20] = {};
  int32_t scaleDenominator = 0;
  KwString pageName;
  KwString citation;
  std::unique_ptr<TmProjection> projector;
  int32_t datumShift = 0;
  EllipsoidParams sourceEllipsoid;
  EllipsoidParams targetEllipsoid;
  DatumShiftParams shiftParams;

  GeoTiffInfo();
  GeoTiffInfo(const GeoTiffInfo& other) { Copy(other); }
  GeoTiffInfo& operator=(const GeoTiffInfo& other) {
    if (this != &other) Copy(other);
    return *this;
  }
  ~GeoTiffInfo();

  void Reset();
  void Copy(const GeoTiffInfo& other);
  // Null changes nothing; otherwise the citation is the UTF-8 text decoded.
  void SetCitation(const char* utf8);

  // Fills the record (after Reset) from a file's georeference tags; keys that are absent,
  // malformed or not finite keep their reset values. 1 when the tags held any
  // georeference, else 0.
  int SetFromTags(const GeoTiffTags& tags);

  // Sets the descriptor for an image of width x height pixels (width 0: no image). The
  // result bits above, or 0 when no descriptor was set up.
  int ToCoordInfo(CoordInfo& descriptor, int width, int height);

  void BuildProjector();
  // 0 none, 1 projector, 2 projector with datum shift.
  int GetProjectorKind() const;
  // Projected (x, y) to longitude (x) and latitude (y) in degrees; flags 1 applies the
  // datum shift even when the file's ellipsoid did not ask for it. 0 without projector.
  int ProjToLonLat(const _FPOINT& xy, _FPOINT& out, int flags) const;
  // Direction of the transformation's first row in radians, [0, 2 pi).
  double GetRotation() const;
};

// Identifies an EPSG code for the descriptor (plane rectangular systems of the three
// datums, UTM of the Japanese and the WGS families, the user-defined 32767 by its origin).
// 0 not identified (descriptor unchanged), 1 identified, 2 user-defined identified by its
// origin. south becomes 1 for a southern UTM code.
int CoordInfoFromEpsg(CoordInfo& descriptor, int code, double natOriginLong, double natOriginLat, int datum,
                      int& south);
