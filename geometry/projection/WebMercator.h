#pragma once
// The spherical Web Mercator projector of map views in degrees: longitude and latitude
// go to a plane spanning -1..1 (at scale 1, 1) and from there through a device matrix to
// pixels. It also fits a geographic extent into a window and sizes spans on the plane.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "geometry/fit/KwMatrix3.h"
#include "platform/KwRecords.h"

class WebMercator {
 public:
  // Latitudes beyond this are clamped (north and south).
  static constexpr double kLatLimit = 85.05112877980658;

  WebMercator();

  // Scales, projected bounds, device rectangle and device units per projected unit; the
  // offsets, the angle and the device matrices stay this projector's own.
  void Copy(const WebMercator& other);

  static double ClampLatitude(double lat);
  // ln(tan(pi/4 + lat'/2)) of the clamped latitude in degrees.
  static double MercatorY(double lat);
  // The latitude whose MercatorY is m, by Newton's method; always within the limits.
  static double SolveLatitude(double m);

  double LonToX(double lon) const { return xScale * lon / 180; }
  double LatToY(double lat) const { return yScale * MercatorY(lat); }
  double YToLat(double y) const { return SolveLatitude(y / yScale); }
  void SetScale(double a, double b);

  void Forward(const _FPOINT& ll, _FPOINT& out) const;
  void Inverse(const _FPOINT& p, _FPOINT& out) const;
  void ForwardRect(const _FRECT& ll, _FRECT& out) const;
  // Each output is written only when given; with a point, the height is measured about
  // its latitude.
  void GetSizeAt(double dLon, double dLat, double* width, double* height, const _FPOINT* at) const;

  // Builds the device matrices for the world view on the device rectangle; 0 when the
  // device matrix cannot be inverted.
  int SetView(const _ROTRECT& world, const _FRECT& device, double angle, int flip);
  void ForwardDevice(const _FPOINT& ll, _FPOINT& out) const;
  POINT ForwardDevicePt(double lon, double lat) const;
  void InverseDevice(const _FPOINT& device, _FPOINT& out) const;

  // The geographic extent that fills the device rectangle; mode 1 fits the width, 2 the
  // height, anything else the smaller scale. Returns the remaining x/y scale ratio.
  double FitExtent(const _FRECT& request, const _FRECT& device, _FRECT& out, int mode, double factor) const;
  double FitExtentAt(const _FRECT& request, const _FRECT& device, _FRECT& out, int mode, const _FPOINT& centre) const;
  double FitExtentPass(const _FRECT& request, const _FRECT& device, _FRECT& out, int mode, double factor) const;
  double FitExtentAtPass(const _FRECT& request, const _FRECT& device, _FRECT& out, int mode,
                         const _FPOINT& centre) const;

  double yScale = 1;
  double xScale = 1;
  _FRECT projectedBounds;
  _FRECT deviceRect;
  double sx = 1, sy = 1;
  double tx = 0, ty = 0;
  double angle = 0;
  KwMatrix3 deviceMatrix;
  KwMatrix3 inverseDeviceMatrix;

 private:
  double FitPass(const _FRECT& request, const _FRECT& device, _FRECT& out, int mode, const _FPOINT* centre,
                 double factor) const;
};

// The rows of a packed image (BITMAPINFOHEADER, palette, bottom-up rows) moved from even
// latitude spacing to even Mercator spacing, and back. Row 0 lies at `firstLat`, the end
// of the last row at `endLat`. Empty when the image is malformed, the latitudes are equal
// or memory runs out.
std::vector<uint8_t> DibRowsToMercator(const uint8_t* dib, size_t size, double firstLat, double endLat);
std::vector<uint8_t> DibRowsFromMercator(const uint8_t* dib, size_t size, double firstLat, double endLat);
