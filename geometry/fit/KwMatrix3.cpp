#include "geometry/fit/KwMatrix3.h"

#include <cmath>
#include <utility>

void KwMatrix3::SetIdentity() { *this = KwMatrix3(); }

KwMatrix3 KwMatrix3::Identity() { return KwMatrix3(); }

void KwMatrix3::Copy(const KwMatrix3& source) {
  if (&source != this) *this = source;
}

void KwMatrix3::Multiply(const KwMatrix3& a, KwMatrix3& result, const KwMatrix3& b) {
  KwMatrix3 t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += a.m[r * 3 + k] * b.m[k * 3 + c];
      t.m[r * 3 + c] = s;
    }
  result = t;
}

int KwMatrix3::Invert() {
  // Gauss-Jordan with complete pivoting; the column interchanges are undone at the end.
  double a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = m[r * 3 + c];
  int rowOf[3], colOf[3];
  bool used[3] = {false, false, false};
  for (int step = 0; step < 3; ++step) {
    double big = -1;
    int pr = -1, pc = -1;
    for (int r = 0; r < 3; ++r) {
      if (used[r]) continue;
      for (int c = 0; c < 3; ++c) {
        if (used[c]) continue;
        const double v = std::fabs(a[r][c]);
        if (v > big || (v == big && r == c && pr != pc)) {
          big = v;
          pr = r;
          pc = c;
        }
      }
    }
    if (big < 1e-100) return 0;
    used[pc] = true;
    if (pr != pc)
      for (int c = 0; c < 3; ++c) std::swap(a[pr][c], a[pc][c]);
    rowOf[step] = pr;
    colOf[step] = pc;
    const double inv = 1.0 / a[pc][pc];
    a[pc][pc] = 1.0;
    for (int c = 0; c < 3; ++c) a[pc][c] *= inv;
    for (int r = 0; r < 3; ++r) {
      if (r == pc) continue;
      const double f = a[r][pc];
      a[r][pc] = 0;
      for (int c = 0; c < 3; ++c) a[r][c] -= a[pc][c] * f;
    }
  }
  for (int step = 2; step >= 0; --step) {
    if (rowOf[step] == colOf[step]) continue;
    for (int r = 0; r < 3; ++r) std::swap(a[r][rowOf[step]], a[r][colOf[step]]);
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r * 3 + c] = a[r][c];
  return 1;
}

void KwMatrix3::SetTranslation(double tx, double ty) {
  SetIdentity();
  m[6] = tx;
  m[7] = ty;
}

void KwMatrix3::SetScale(double sx, double sy) {
  SetIdentity();
  m[0] = sx;
  m[4] = sy;
}

void KwMatrix3::SetFlipY(double t) {
  SetIdentity();
  m[4] = -1;
  m[7] = t;
}

void KwMatrix3::SetRotation(double theta) {
  SetIdentity();
  m[0] = std::cos(theta);
  m[1] = std::sin(theta);
  m[3] = -std::sin(theta);
  m[4] = std::cos(theta);
}

bool KwMatrix3::IsSkewed(double tolerance) const {
  return std::fabs(m[1]) > tolerance || std::fabs(m[3]) > tolerance || m[0] < 0 || m[4] < 0;
}

_FPOINT KwMatrix3::Apply(const _FPOINT& p) const {
  return {m[0] * p.x + m[3] * p.y + m[6], m[1] * p.x + m[4] * p.y + m[7], p.z};
}

POINT KwMatrix3::ApplyRound(int x, int y) const {
  const _FPOINT q = Apply(_FPOINT(x, y));
  POINT out;
  out.x = KwRound(q.x);
  out.y = KwRound(q.y);
  return out;
}

KwMatrix3 KwMatrix3::Translation(double tx, double ty) {
  KwMatrix3 t;
  t.SetTranslation(tx, ty);
  return t;
}

KwMatrix3 KwMatrix3::Scaling(double sx, double sy) {
  KwMatrix3 t;
  t.SetScale(sx, sy);
  return t;
}

KwMatrix3 KwMatrix3::Rotation(double theta) {
  KwMatrix3 t;
  t.SetRotation(theta);
  return t;
}

KwMatrix3 KwMatrix3::Chain(std::initializer_list<KwMatrix3> steps) {
  KwMatrix3 r;
  for (const KwMatrix3& x : steps) Multiply(r, r, x);
  return r;
}

void KwViewMatrix::SetView(const double view[4], const _FRECT& d, bool flip) {
  SetViewRotatedScaled(view, d, 0, 1, 1, flip);
}

void KwViewMatrix::SetViewRotated(const double view[4], const _FRECT& d, double theta, bool flip) {
  SetViewRotatedScaled(view, d, theta, 1, 1, flip);
}

void KwViewMatrix::SetViewRotatedScaled(const double view[4], const _FRECT& d, double theta, double kx, double ky,
                                        bool flip) {
  const double sx = (d.maxx - d.minx) / view[2];
  const double sy = (d.maxy - d.miny) / view[3];
  const KwMatrix3 toCentre = KwMatrix3::Translation(-view[0], -view[1]);
  const KwMatrix3 toDevice = KwMatrix3::Translation((d.minx + d.maxx) / 2, (d.miny + d.maxy) / 2);
  if (theta == 0) {
    rotated = 0;
    angle = 0;
    forward = KwMatrix3::Chain({toCentre, KwMatrix3::Scaling(sx, sy), toDevice});
    scale = KwMatrix3::Scaling(sx, sy);
    inverseScale = KwMatrix3::Scaling(1 / sx, 1 / sy);
  } else {
    rotated = 1;
    angle = theta;
    KwMatrix3 rot;
    rot.SetRotation(theta);
    forward =
        KwMatrix3::Chain({toCentre, KwMatrix3::Scaling(kx, ky), rot, KwMatrix3::Scaling(sx / kx, sy / ky), toDevice});
    scale = KwMatrix3::Scaling(kx, ky);
    inverseScale = KwMatrix3::Scaling(1 / kx, 1 / ky);
  }
  if (flip) {
    KwMatrix3 f;
    f.SetFlipY(d.miny + d.maxy);
    KwMatrix3::Multiply(forward, forward, f);
  }
  UpdateInverse();
}

int KwViewMatrix::UpdateInverse() {
  if (std::fabs(forward.m[1]) < 1e-15) forward.m[1] = 0;
  if (std::fabs(forward.m[3]) < 1e-15) forward.m[3] = 0;
  inverse.Copy(forward);
  return inverse.Invert();
}

POINT KwViewMatrix::ToDevicePt(double x, double y) const {
  const _FPOINT q = forward.Apply(_FPOINT(x, y));
  POINT out;
  out.x = KwRound(q.x);
  out.y = KwRound(q.y);
  return out;
}

_FPOINT KwViewMatrix::ToWorld(const _FPOINT& device) const { return inverse.Apply(device); }

void KwTransform3D::Project(const _FPOINT& s, _FPOINT& dst) const {
  const double X = m[0][0] * s.x + m[1][0] * s.y + m[2][0] * s.z + m[3][0];
  const double Y = m[0][1] * s.x + m[1][1] * s.y + m[2][1] * s.z + m[3][1];
  const double W = m[0][3] * s.x + m[1][3] * s.y + m[2][3] * s.z + m[3][3];
  dst.z = s.z;
  // Every point with W <= 0 is behind the eye, whatever the screen offsets: dividing by
  // it would mirror the point onto the screen (or divide by zero).
  if (W <= 0) {
    dst.x = dst.y = kKwBehindEye;
    return;
  }
  dst.x = X / W + ox;
  dst.y = Y / W + oy;
}

void KwTransform3D::Matrix4::SetIdentity() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = (r == c) ? 1 : 0;
}
