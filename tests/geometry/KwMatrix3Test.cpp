#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/fit/KwMatrix3.h"

TEST(KwViewMatrix, SetViewWithFlipMapsCentreAndCorners) {
  KwViewMatrix v;
  const double view[4] = {100, 200, 50, 25};
  v.SetView(view, _FRECT{0, 0, 500, 250}, true);
  struct {
    double x, y;
    int dx, dy;
  } cases[] = {{100, 200, 250, 125}, {75, 212.5, 0, 0}, {125, 187.5, 500, 250}};
  for (const auto& c : cases) {
    const POINT p = v.ToDevicePt(c.x, c.y);
    EXPECT_EQ(p.x, c.dx);
    EXPECT_EQ(p.y, c.dy);
    const _FPOINT w = v.ToWorld(_FPOINT(c.dx, c.dy, 7));
    EXPECT_NEAR(w.x, c.x, 1e-12);
    EXPECT_NEAR(w.y, c.y, 1e-12);
    EXPECT_EQ(w.z, 7);
  }
}

TEST(KwViewMatrix, RotatedWithZeroAngleEqualsSetView) {
  const double view[4] = {3, 4, 10, 20};
  const _FRECT dev{10, 20, 110, 220};
  KwViewMatrix a, b;
  a.SetView(view, dev, true);
  b.SetViewRotated(view, dev, 0, true);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(a.forward.m[i], b.forward.m[i]);
    EXPECT_EQ(a.inverse.m[i], b.inverse.m[i]);
  }
  EXPECT_EQ(b.rotated, 0);
}

TEST(KwViewMatrix, RotatedViewTurnsAboutItsCentre) {
  const double view[4] = {1000, 2000, 100, 100};
  const _FRECT dev{0, 0, 200, 200};
  KwViewMatrix v;
  v.SetViewRotatedScaled(view, dev, std::numbers::pi / 2, 2, 3, true);
  EXPECT_EQ(v.rotated, 1);
  const POINT c = v.ToDevicePt(1000, 2000);
  EXPECT_EQ(c.x, 100);
  EXPECT_EQ(c.y, 100);
  // Round trip through the inverse.
  const _FPOINT d = v.forward.Apply(_FPOINT(1010, 2005));
  const _FPOINT w = v.ToWorld(d);
  EXPECT_NEAR(w.x, 1010, 1e-9);
  EXPECT_NEAR(w.y, 2005, 1e-9);
}

TEST(KwViewMatrix, UpdateInverseCleansTinyRotationTerms) {
  KwViewMatrix v;
  v.forward.m[1] = 1e-16;
  v.forward.m[3] = -1e-16;
  EXPECT_EQ(v.UpdateInverse(), 1);
  EXPECT_EQ(v.forward.m[1], 0);
  EXPECT_EQ(v.forward.m[3], 0);
}

TEST(KwMatrix3, InvertOfEqualRowsFails) {
  KwMatrix3 m;
  m.m[0] = 1, m.m[1] = 2, m.m[2] = 0, m.m[3] = 1, m.m[4] = 2, m.m[5] = 0;
  EXPECT_EQ(m.Invert(), 0);
}

TEST(KwMatrix3, InvertNeedingPivotsGivesTheInverse) {
  KwMatrix3 a;
  const double v[9] = {0, 2, 0, 3, 0.5, 0, 7, -4, 1};
  for (int i = 0; i < 9; ++i) a.m[i] = v[i];
  KwMatrix3 inv = a;
  ASSERT_EQ(inv.Invert(), 1);
  KwMatrix3 p;
  KwMatrix3::Multiply(a, p, inv);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(p.m[i], (i % 4 == 0) ? 1 : 0, 1e-14) << i;
}

TEST(KwMatrix3, MultiplyIntoTheLeftOperandIsAFullProduct) {
  KwMatrix3 a, b;
  a.SetRotation(0.3);
  a.m[6] = 5;
  b.SetScale(2, 3);
  b.m[7] = -1;
  KwMatrix3 expect;
  KwMatrix3::Multiply(a, expect, b);
  KwMatrix3::Multiply(a, a, b);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a.m[i], expect.m[i]);
  // A * B applies A first.
  KwMatrix3 t, s, ts;
  t.SetTranslation(1, 0);
  s.SetScale(10, 10);
  KwMatrix3::Multiply(t, ts, s);
  EXPECT_EQ(ts.Apply(_FPOINT(1, 1)).x, 20);
}

TEST(KwMatrix3, ApplyRoundRoundsHalvesAwayFromZero) {
  KwMatrix3 s;
  s.SetScale(0.5, 0.5);
  const POINT p = s.ApplyRound(5, -5);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, -3);
  EXPECT_FALSE(s.IsSkewed(1e-9));
  s.SetFlipY(10);
  EXPECT_TRUE(s.IsSkewed(1e-9));
}

TEST(KwTransform3D, PointsBehindTheEyeAreRejectedWhateverTheOffsets) {
  KwTransform3D t;
  t.m[3][3] = -1;  // W = -1 for every point
  for (auto [ox, oy] : {std::pair{5, 7}, std::pair{0, 7}, std::pair{0, 0}}) {
    t.ox = ox;
    t.oy = oy;
    _FPOINT out;
    t.Project(_FPOINT(2, 3, 4), out);
    EXPECT_EQ(out.x, -9999);
    EXPECT_EQ(out.y, -9999);
    EXPECT_EQ(out.z, 4);
  }
  t.m[3][3] = 2;
  t.ox = 1;
  t.oy = 0;
  _FPOINT out;
  t.Project(_FPOINT(2, 3, 4), out);
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.y, 1.5);
  KwTransform3D::Matrix4 m4;
  EXPECT_EQ(m4.m[2][2], 1);
  EXPECT_EQ(m4.m[2][1], 0);
}
