#pragma once
// Rectification of an image by its control points: a new image whose pixel grid follows
// a target coordinate system and frame (pixel (0, 0) at the frame's top-left corner, equal
// steps of the frame). Built on the caller's stack, set up, Execute once, destroyed; the
// source image is never replaced.
//
// Methods: 0 the four corner points, 1 projected corners (degree target; Lambert conic or
// transverse Mercator) or else the corners' image positions, 2 affine (Helmert when the
// affine fit fails), 3 Helmert, 4 rubber sheet (one affine transform per triangle of the
// control points; CornerMode bit 0: only inside their hull, else the image corners join),
// 5 affine, 6 bilinear, 7 Helmert without scale, 8 Helmert without rotation, 9 projective.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/base/CoordInfo.h"

class KwProgress;
class VltImage;
class LambertConicProjection;

class VltImageRectifier {
 public:
  // A triangle of the rubber-sheet method: output pixel corners and the affine transform
  // from output positions to source positions.
  struct TinTriangle {
    _LPOINT vertices[3];
    double coefficients[6] = {};
    // Inside or on the boundary (integer point).
    bool Contains(int32_t px, int32_t py) const;
  };
  // The first triangle containing the point, -1 when none.
  static int32_t FindTinTriangle(const std::vector<TinTriangle>& triangles, int32_t x, int32_t y);

  // A per-pixel transform: output position to source position; false for none.
  using PixelTransform = bool (VltImageRectifier::*)(double X, double Y, double& x, double& y);

  VltImageRectifier() = default;

  void SetCoordInfo(const CoordInfoData& data) { m_target.SetCoordParam(data); }
  void SetOutputSize(int32_t width, int32_t height) { m_outWidth = width, m_outHeight = height; }
  void SetMethod(int32_t method) { m_method = method; }
  void SetCornerMode(int32_t mode) { m_cornerMode = mode; }
  void SetTransformVariant(int32_t variant) { m_transformVariant = variant; }
  void SetCornerProjection(const LambertConicProjection* projection) { m_cornerProjection = projection; }
  void SetMargins(double left, double top, double right, double bottom) {
    m_marginLeft = left, m_marginTop = top, m_marginRight = right, m_marginBottom = bottom;
  }
  void SetBilinear(int32_t on) { m_bilinear = on; }

  // The rectified image, or null; err (may be null) becomes 90 when the output's pixels
  // could not be had and 9 when cancelled, and is left alone otherwise.
  std::unique_ptr<VltImage> Execute(VltImage* source, int32_t* err, KwProgress* progress);

  // The pixel engines: between four source positions (top-left, top-right, bottom-right,
  // bottom-left of the output frame), or through a per-pixel transform.
  std::unique_ptr<VltImage> ResampleQuad(const VltImage& source, int32_t width, int32_t height,
                                         const _FPOINT corners[4], int32_t* err, KwProgress* progress);
  std::unique_ptr<VltImage> ResamplePerPixel(const VltImage& source, int32_t width, int32_t height,
                                             PixelTransform transform, int32_t* err, KwProgress* progress);

  bool MapAffine(double X, double Y, double& x, double& y);
  bool MapBilinear(double X, double Y, double& x, double& y);
  bool MapProjective(double X, double Y, double& x, double& y);
  bool MapTin(double X, double Y, double& x, double& y);
  const std::vector<TinTriangle>& Triangles() const { return m_triangles; }

  const double* Coefficients() const { return m_coefficients; }

 private:
  // Output pixel position of a map position (y downward from the frame's top).
  _FPOINT OutputPosition(const _FPOINT& map) const;
  std::unique_ptr<VltImage> RectifyByCorners(const VltImage& source, bool imagePositions, int32_t* err,
                                             KwProgress* progress);
  std::unique_ptr<VltImage> RectifyByFit(VltImage& source, int32_t* err, KwProgress* progress);
  // The route of a fit that cannot be inverted: the image frame carried through the
  // layer transformation, then placed by its corners; the control points are restored.
  std::unique_ptr<VltImage> RectifyThroughLayer(VltImage& source, int32_t* err, KwProgress* progress);
  std::unique_ptr<VltImage> RectifyByExactFit(const VltImage& source, int32_t* err, KwProgress* progress);
  std::unique_ptr<VltImage> RectifyCornersProjected(const VltImage& source, bool transverseMercator,
                                                    int32_t* err, KwProgress* progress);
  std::unique_ptr<VltImage> RectifyByTin(const VltImage& source, bool hullOnly, int32_t* err, KwProgress* progress);
  void FinishGeoref(VltImage& output) const;
  // The output of an engine: the source's attributes, W' x H' of the background colour.
  std::unique_ptr<VltImage> NewOutput(const VltImage& source, int32_t width, int32_t height, int32_t* err) const;

  double m_coefficients[8] = {};
  int32_t m_cachedTriangle = -1;
  std::vector<TinTriangle> m_triangles;
  int32_t m_outWidth = 0, m_outHeight = 0;
  CoordInfo m_target;
  int32_t m_method = 0;
  int32_t m_cornerMode = 0;
  int32_t m_transformVariant = 0;
  int32_t m_bilinear = 0;
  double m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
  const LambertConicProjection* m_cornerProjection = nullptr;
};
