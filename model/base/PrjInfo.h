#pragma once
// A ".prj" projection file (coordinate system in well-known text) read into a coordinate
// descriptor, with a transverse Mercator projector and datum parameters when the text
// describes a projection the descriptor cannot hold; and the ".prj" text written for a
// descriptor.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "geometry/projection/DatumTransform.h"
#include "geometry/projection/TmProjection.h"
#include "platform/KwString.h"

class CoordInfo;

class PrjInfo {
 public:
  enum : int { kNothing = 0, kSystemOnly = 1, kSystemAndDatum = 2 };

  KwString text;
  int32_t projectorKind = 0;  // 1 transverse Mercator parameters read, 2 Lambert parameters read
  int32_t datum = 0;
  int32_t coordType = 0;
  int32_t zone = 0;
  int32_t utmZone = 0;
  int32_t projection = 0;  // 1 Mercator form, 2 own transverse Mercator origin
  int32_t wgs = 0;
  int32_t mercator = 0;
  int32_t stereographic = 0;
  double a = 0;
  double f = 0;
  double latitudeOfOrigin = 0, centralMeridian = 0;
  double falseEasting = 0, falseNorthing = 0;
  double scaleFactor = 0;
  double standardParallel1 = 0, standardParallel2 = 0;
  std::vector<double> towgs84;
  std::unique_ptr<TmProjection> projector;
  EllipsoidParams sourceEllipsoid;
  EllipsoidParams destinationEllipsoid;
  DatumShiftParams shift;

  PrjInfo();
  ~PrjInfo();

  // Reads the file and, with a descriptor, sets it from what was recognised.
  int Read(const KwString& path, CoordInfo* descriptor);
  // The same for a text already in memory.
  int ReadText(const KwString& wkt, CoordInfo* descriptor);
  void BuildProjector();
  int GetProjectorKind() const;
  // Easting/northing to longitude (x) and latitude (y) in degrees; flags 1 moves the
  // position to GRS80 by the text's TOWGS84 values (more than two of them).
  int ProjToLonLat(const _FPOINT& xy, _FPOINT& out, int flags) const;

 private:
  // The ellipsoid of the text's SPHEROID node into a and f.
  void ReadSpheroid();
};

// The ".prj" text of a descriptor; empty for one that has no such text (paper, none).
std::string PrjTextOf(CoordInfo& descriptor);
// Writes PrjTextOf to the path (replacing a file there only when the new one is complete):
// 1 written, 0 nothing to write or the write failed (last error set).
int WritePrjFile(const KwString& path, CoordInfo* descriptor);
