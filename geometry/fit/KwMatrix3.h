#pragma once
// Plane affine matrices, the world-to-device view transform of one view, and the
// perspective projection of 3D points onto the screen.
//
// Matrices act on row vectors: (x', y', 1) = (x, y, 1) * M, so x' = m0 x + m3 y + m6 and
// y' = m1 x + m4 y + m7, and a product A * B applies A first, then B.
#include <initializer_list>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

struct KwMatrix3 {
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  void SetIdentity();
  static KwMatrix3 Identity();
  // Copies the nine values unless source and target are the same.
  void Copy(const KwMatrix3& source);
  // result = a * b, formed in a temporary so that result may be a or b.
  static void Multiply(const KwMatrix3& a, KwMatrix3& result, const KwMatrix3& b);
  static KwMatrix3 Translation(double tx, double ty);
  static KwMatrix3 Scaling(double sx, double sy);
  static KwMatrix3 Rotation(double theta);
  // The product of the steps, the first applied first.
  static KwMatrix3 Chain(std::initializer_list<KwMatrix3> steps);
  // Inverts in place; 0 when singular (the matrix is then not to be used).
  int Invert();
  void SetTranslation(double tx, double ty);
  void SetScale(double sx, double sy);
  // y' = t - y.
  void SetFlipY(double t);
  // Counter-clockwise with y up; radians.
  void SetRotation(double theta);
  // True when a shear/rotation term exceeds the tolerance or a scale is negative.
  bool IsSkewed(double tolerance) const;
  _FPOINT Apply(const _FPOINT& p) const;
  POINT ApplyRound(int x, int y) const;
};

// The transformation between world coordinates (map units) and device coordinates
// (pixels, y down) of one view, with optional rotation, and its inverse.
struct KwViewMatrix {
  KwMatrix3 forward;
  KwMatrix3 inverse;
  int32_t rotated = 0;
  double angle = 0;
  KwMatrix3 scale;
  KwMatrix3 inverseScale;

  // view = {centre x, centre y, width, height} in world units; device = the device
  // rectangle (minx/miny = left/top). flip makes world y grow upward on the device.
  void SetView(const double view[4], const _FRECT& device, bool flip);
  void SetViewRotated(const double view[4], const _FRECT& device, double angle, bool flip);
  // The rotation takes place after scaling world units by (kx, ky), so that a rotated
  // geographic view keeps true angles.
  void SetViewRotatedScaled(const double view[4], const _FRECT& device, double angle, double kx, double ky, bool flip);
  // Cleans near-zero rotation terms of forward and inverts it into inverse.
  int UpdateInverse();
  POINT ToDevicePt(double x, double y) const;
  _FPOINT ToWorld(const _FPOINT& device) const;
};

// Perspective projection of 3D points; row vectors (x, y, z, 1) * M.
struct KwTransform3D {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  int32_t ox = 0;
  int32_t oy = 0;

  // A point with W <= 0 lies behind the eye and comes out as (-9999, -9999); z is copied.
  void Project(const _FPOINT& src, _FPOINT& dst) const;

  class Matrix4 {
   public:
    Matrix4() { SetIdentity(); }
    virtual ~Matrix4() = default;
    void SetIdentity();
    double m[4][4];
  };
};

// Marks a point that cannot be projected.
inline constexpr double kKwBehindEye = -9999;
