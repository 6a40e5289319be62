#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "RasterTestUtil.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "geometry/fit/KwTransform2D.h"
#include "geometry/fit/QuadWarp.h"
#include "geometry/projection/ConformalProjection.h"
#include "raster/rectify/VltImageRectifier.h"

#ifdef TRH_HAVE_GDAL
#include <gdal/gdal_alg.h>
#endif

using namespace raster_test;

namespace {

class RectifierTest : public RasterTest {};

std::vector<uint32_t> Values(const VltImage& image) {
  std::vector<uint32_t> v;
  image.GetAllPixelValues(v, 0);
  return v;
}

uint32_t Pixel(const VltImage& image, int x, int y) {
  uint32_t v = 0;
  EXPECT_EQ(image.GetPixelValue(x, y, v), 1) << x << "," << y;
  return v;
}

// A plane target (x0, y0)-(x1, y1).
CoordInfoData PlaneTarget(double x0, double y0, double x1, double y1) {
  VltImage frame;
  PlaneFrame(frame, x0, y0, x1, y1);
  CoordInfoData d;
  frame.GetCoordParam(d);
  return d;
}

_BPOS Point(double px, double py, double mx, double my, uint8_t enabled = 1) {
  _BPOS p;
  p.status = enabled;
  p.pos = _FPOINT{px, py, 0};
  p.ref = _FPOINT{mx, my, 0};
  p.weight = 1;
  return p;
}

// A 40 x 30 image with identity control points on the frame (0, 0)-(400, 300): map
// x = 10 px, y = 300 - 10 py, so the output pixel grid equals the source's.
std::unique_ptr<VltImage> Source(const std::vector<_BPOS>& extra = {}) {
  auto image = ImageOf(Gradient24(40, 30));
  std::vector<_BPOS> points = {Point(0, 30, 0, 0), Point(0, 0, 0, 300), Point(40, 0, 400, 300), Point(40, 30, 400, 0)};
  for (const _BPOS& p : extra) points.push_back(p);
  image->SetCtrlPoints(points);
  return image;
}

VltImageRectifier Rectifier(int method, const CoordInfoData& target, int w = 40, int h = 30) {
  VltImageRectifier r;
  r.SetCoordInfo(target);
  r.SetMethod(method);
  r.SetOutputSize(w, h);
  return r;
}

struct Cancel : KwProgress {
  uint32_t GetStepMask(uint64_t, uint32_t) override { return 1; }
  int32_t SetPos(int64_t, int64_t) override { return 1; }
};

}  // namespace

TEST_F(RectifierTest, IdentityPointsReproduceTheSourceByEveryFit) {
  // A disabled point far off takes no part in any fit.
  auto source = Source({Point(20, 15, 9999, -9999, 0)});
  const CoordInfoData target = PlaneTarget(0, 0, 400, 300);
  for (int method : {0, 2, 3, 5, 6, 7, 8, 9}) {
    VltImageRectifier r = Rectifier(method, target);
    int32_t err = 0;
    auto out = r.Execute(source.get(), &err, nullptr);
    ASSERT_TRUE(out) << method;
    EXPECT_EQ(err, 0);
    EXPECT_EQ(out->GetWidth(), 40);
    EXPECT_EQ(out->GetHeight(), 30);
    EXPECT_EQ(Values(*out), Values(*source)) << method;
    CoordInfoData got;
    out->GetCoordParam(got);
    EXPECT_TRUE(CoordInfoData::IsSame(got, target, 0)) << method;
    const bool fitted = method == 2 || method == 3 || method == 5 || method == 7 || method == 8;
    EXPECT_EQ(out->GetMemo().find(u"\r\n") != KwString::npos, fitted) << method;
  }
  EXPECT_EQ(source->GetCtrlPointCount(), 5);
}

TEST_F(RectifierTest, PointCountsMethodsAndSizes) {
  const CoordInfoData target = PlaneTarget(0, 0, 400, 300);
  auto three = ImageOf(Gradient24(40, 30));
  three->SetCtrlPoints({Point(0, 30, 0, 0), Point(0, 0, 0, 300), Point(40, 0, 400, 300), Point(40, 30, 400, 0, 0)});
  for (int method : {6, 9}) {
    VltImageRectifier r = Rectifier(method, target);
    EXPECT_FALSE(r.Execute(three.get(), nullptr, nullptr)) << method;
  }
  // Two enabled points: affine falls back to Helmert for method 2, method 5 gives none.
  auto two = ImageOf(Gradient24(40, 30));
  two->SetCtrlPoints({Point(0, 30, 0, 0), Point(40, 0, 400, 300), Point(0, 0, 0, 0, 0), Point(0, 0, 0, 0, 0)});
  VltImageRectifier m2 = Rectifier(2, target);
  auto helmert = m2.Execute(two.get(), nullptr, nullptr);
  ASSERT_TRUE(helmert);
  EXPECT_EQ(Values(*helmert), Values(*two));
  VltImageRectifier m5 = Rectifier(5, target);
  EXPECT_FALSE(m5.Execute(two.get(), nullptr, nullptr));

  auto source = Source();
  int32_t err = 77;
  VltImageRectifier empty = Rectifier(5, target, 0, 30);
  EXPECT_FALSE(empty.Execute(source.get(), &err, nullptr));
  VltImageRectifier ten = Rectifier(10, target);
  EXPECT_FALSE(ten.Execute(source.get(), &err, nullptr));
  EXPECT_FALSE(ten.Execute(nullptr, &err, nullptr));
  EXPECT_EQ(err, 77);
  VltImageRectifier cancelled = Rectifier(5, target);
  Cancel cancel;
  EXPECT_FALSE(cancelled.Execute(source.get(), &err, &cancel));
  EXPECT_EQ(err, 9);
}

TEST_F(RectifierTest, LayerRouteRestoresEveryControlPoint) {
  // All map positions on the frame's left edge: the affine fit cannot be inverted, so the
  // image frame goes through the layer transformation; the points come back unchanged.
  const CoordInfoData target = PlaneTarget(0, 0, 400, 300);
  auto source = ImageOf(Gradient24(40, 30));
  _BPOS off = Point(7, 8, 1, 2, 0);
  off.flags = 0x55, off.time = 1234, off.weight = 3.5;
  source->SetCtrlPoints({Point(0, 30, 0, 0), Point(0, 0, 0, 300), Point(40, 0, 0, 250), Point(40, 30, 0, 50), off});
  const std::vector<_BPOS> before(source->CtrlPoints().begin(), source->CtrlPoints().begin() + 5);
  for (int method : {5, 2, 3}) {
    VltImageRectifier r = Rectifier(method, target);
    r.Execute(source.get(), nullptr, nullptr);
    ASSERT_EQ(source->GetCtrlPointCount(), 5);
    EXPECT_EQ(std::memcmp(source->CtrlPoints().data(), before.data(), 5 * sizeof(_BPOS)), 0) << method;
  }
}

TEST_F(RectifierTest, ExactAndLeastSquaresAgreeOnFourPoints) {
  const CoordInfoData target = PlaneTarget(0, 0, 400, 300);
  auto source = ImageOf(Gradient24(40, 30));
  const std::vector<_BPOS> points = {Point(1, 29, 0, 0), Point(2, 1, 10, 290), Point(39, 3, 390, 280),
                                     Point(37, 28, 400, 20)};
  source->SetCtrlPoints(points);
  for (int method : {6, 9}) {
    VltImageRectifier r = Rectifier(method, target);
    ASSERT_TRUE(r.Execute(source.get(), nullptr, nullptr)) << method;
    _FPOINT out[4], src[4];
    for (int i = 0; i < 4; ++i) {
      out[i] = _FPOINT{points[size_t(i)].ref.x / 10, 30 - points[size_t(i)].ref.y / 10, 0};
      src[i] = points[size_t(i)].pos;
    }
    double exact[8];
    ASSERT_TRUE(method == 6 ? SolveBilinear4(out, src, exact) : SolveProjective4(out, src, exact));
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(r.Coefficients()[k], exact[k], 1e-9) << method << " " << k;
  }
}

TEST_F(RectifierTest, HelmertVariantsMatchADirectFit) {
  const CoordInfoData target = PlaneTarget(0, 0, 400, 300);
  // Image points and slightly noisy output positions of a turned and scaled grid.
  const double px[5] = {2, 35, 30, 5, 20}, py[5] = {3, 4, 27, 25, 15};
  const double noise[5][2] = {{0.2, -0.1}, {-0.15, 0.1}, {0.05, 0.2}, {-0.1, -0.2}, {0.1, 0.05}};
  const double angle = 0.2, scale = 0.9;
  auto source = ImageOf(Gradient24(40, 30));
  std::vector<_BPOS> points;
  std::vector<_FPOINT> outs;
  for (int i = 0; i < 5; ++i) {
    const double X = scale * (std::cos(angle) * px[i] - std::sin(angle) * py[i]) + 4 + noise[i][0];
    const double Y = scale * (std::sin(angle) * px[i] + std::cos(angle) * py[i]) + 2 + noise[i][1];
    outs.push_back(_FPOINT{X, Y, 0});
    points.push_back(Point(px[i], py[i], X * 10, 300 - Y * 10));
  }
  source->SetCtrlPoints(points);
  // The least-squares similarity: with centred coordinates, a = S(xX + yY) / S(x2 + y2),
  // b = S(xY - yX) / S(x2 + y2); rotation only normalises (a, b), scale only drops b.
  double mx = 0, my = 0, mX = 0, mY = 0;
  for (int i = 0; i < 5; ++i) mx += px[i] / 5, my += py[i] / 5, mX += outs[size_t(i)].x / 5, mY += outs[size_t(i)].y / 5;
  double sxx = 0, sp = 0, sq = 0;
  for (int i = 0; i < 5; ++i) {
    const double x = px[i] - mx, y = py[i] - my, X = outs[size_t(i)].x - mX, Y = outs[size_t(i)].y - mY;
    sxx += x * x + y * y, sp += x * X + y * Y, sq += x * Y - y * X;
  }
  struct Case {
    int method;
    double a, b;
  } cases[] = {{3, sp / sxx, sq / sxx},
               {7, sp / std::hypot(sp, sq), sq / std::hypot(sp, sq)},
               {8, sp / sxx, 0}};
  for (const Case& k : cases) {
    VltImageRectifier r = Rectifier(k.method, target);
    ASSERT_TRUE(r.Execute(source.get(), nullptr, nullptr)) << k.method;
    // Forward: X = a x - b y + c, Y = b x + a y + f; the rectifier holds its inverse.
    const double c = mX - (k.a * mx - k.b * my), f = mY - (k.b * mx + k.a * my);
    const double det = k.a * k.a + k.b * k.b;
    const double inv[6] = {k.a / det, k.b / det, -(k.a * c + k.b * f) / det,
                           -k.b / det, k.a / det, (k.b * c - k.a * f) / det};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(r.Coefficients()[i], inv[i], 1e-9) << k.method << " " << i;
  }
}

#ifdef TRH_HAVE_GDAL
TEST_F(RectifierTest, AffineFitsAgreeWithGdalFirstOrderGcps) {
  const CoordInfoData target = PlaneTarget(0, 0, 400, 300);
  const double gcp[6][4] = {{1, 2, 14, 283},   {38, 3, 385, 296},  {36, 27, 371, 55},
                            {3, 28, 20, 41},   {20, 14, 205, 170}, {10, 22, 98, 93}};
  auto source = ImageOf(Gradient24(40, 30));
  std::vector<_BPOS> points;
  std::vector<GDAL_GCP> gcps(6);
  for (int i = 0; i < 6; ++i) {
    points.push_back(Point(gcp[i][0], gcp[i][1], gcp[i][2], gcp[i][3]));
    GDALInitGCPs(1, &gcps[size_t(i)]);
    gcps[size_t(i)].dfGCPPixel = gcp[i][0], gcps[size_t(i)].dfGCPLine = gcp[i][1];
    gcps[size_t(i)].dfGCPX = gcp[i][2], gcps[size_t(i)].dfGCPY = gcp[i][3];
  }
  source->SetCtrlPoints(points);
  void* transformer = GDALCreateGCPTransformer(6, gcps.data(), 1, FALSE);
  ASSERT_TRUE(transformer);
  for (int method : {2, 5}) {
    VltImageRectifier r = Rectifier(method, target);
    ASSERT_TRUE(r.Execute(source.get(), nullptr, nullptr));
    for (double X : {0.5, 13.5, 39.5})
      for (double Y : {0.5, 17.5, 29.5}) {
        double x = X * 10, y = 300 - Y * 10, z = 0;
        int ok = 0;
        GDALGCPTransform(transformer, TRUE, 1, &x, &y, &z, &ok);  // map to pixel
        ASSERT_TRUE(ok);
        double sx = 0, sy = 0;
        r.MapAffine(X, Y, sx, sy);
        EXPECT_NEAR(sx, x, 0.5) << method << " " << X << "," << Y;
        EXPECT_NEAR(sy, y, 0.5) << method << " " << X << "," << Y;
      }
  }
  GDALDestroyGCPTransformer(transformer);
  for (GDAL_GCP& g : gcps) GDALDeinitGCPs(1, &g);
}

TEST_F(RectifierTest, RubberSheetAgreesWithGdalThinPlateSplineInside) {
  // A 5 x 4 grid of control points over a mildly bent image (up to 0.4 pixel off an
  // affine image); probes at the centres of the grid cells, hull only and with corners.
  const CoordInfoData target = PlaneTarget(0, 0, 400, 300);
  auto source = ImageOf(Gradient24(40, 30));
  std::vector<_BPOS> points;
  std::vector<GDAL_GCP> gcps;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) {
      const double mx = 20 + 90 * i, my = 280 - 85 * j;
      const double px = mx / 10 + 0.4 * std::sin(i * 1.3 + j), py = (300 - my) / 10 + 0.4 * std::cos(j * 1.7 + i);
      points.push_back(Point(px, py, mx, my));
      GDAL_GCP g;
      GDALInitGCPs(1, &g);
      g.dfGCPPixel = px, g.dfGCPLine = py, g.dfGCPX = mx, g.dfGCPY = my;
      gcps.push_back(g);
    }
  source->SetCtrlPoints(points);
  void* tps = GDALCreateTPSTransformer(int(gcps.size()), gcps.data(), FALSE);
  ASSERT_TRUE(tps);
  for (int mode : {1, 0}) {
    VltImageRectifier r = Rectifier(4, target);
    r.SetCornerMode(mode);
    ASSERT_TRUE(r.Execute(source.get(), nullptr, nullptr));
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) {
        const double mx = 20 + 90 * i + 45, my = 280 - 85 * j - 42.5;
        double x = mx, y = my, z = 0;
        int ok = 0;
        GDALTPSTransform(tps, TRUE, 1, &x, &y, &z, &ok);
        ASSERT_TRUE(ok);
        double sx = 0, sy = 0;
        ASSERT_TRUE(r.MapTin(mx / 10, 30 - my / 10, sx, sy));
        EXPECT_NEAR(sx, x, 0.5) << mode << " " << i << "," << j;
        EXPECT_NEAR(sy, y, 0.5) << mode << " " << i << "," << j;
      }
  }
  GDALDestroyTPSTransformer(tps);
  for (GDAL_GCP& g : gcps) GDALDeinitGCPs(1, &g);
}
#endif

TEST_F(RectifierTest, QuadEngineEdgesBackgroundPathAndBilinear) {
  auto source = ImageOf(MakeDib(2, 2, 24, {}, [](int x, int y, int) { return uint8_t(x * 100 + y * 41); }));
  source->SetPathName(u"C:\\data\\map.tif");
  VltImageRectifier r;
  const _FPOINT whole[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  auto same = r.ResampleQuad(*source, 2, 2, whole, nullptr, nullptr);
  ASSERT_TRUE(same);
  EXPECT_EQ(Values(*same), Values(*source));
  EXPECT_EQ(same->GetPathName(), u"C:\\data\\map_N.tif");

  // Bilinear at the centre of the four pixels: their truncated mean; at the last row and
  // column the edge pixel repeats.
  r.SetBilinear(1);
  auto mean = r.ResampleQuad(*source, 2, 2, whole, nullptr, nullptr);
  ASSERT_TRUE(mean);
  EXPECT_EQ(Pixel(*mean, 0, 0) & 0xFF, uint32_t((0 + 100 + 41 + 141) / 4));
  EXPECT_EQ(Pixel(*mean, 1, 1), Pixel(*source, 1, 1));

  // Outside the source: the background; an 8-bit palette gets its nearest entry.
  auto pal = ImageOf(MakeDib(2, 2, 8, GreyTable(256), [](int, int, int) { return uint8_t(3); }));
  const _FPOINT away[4] = {{10, 10, 0}, {12, 10, 0}, {12, 12, 0}, {10, 12, 0}};
  auto blank = r.ResampleQuad(*pal, 2, 2, away, nullptr, nullptr);
  ASSERT_TRUE(blank);
  EXPECT_EQ(Values(*blank), std::vector<uint32_t>(4, 255));
  EXPECT_TRUE(blank->GetPathName().empty());

  // Too small, cancelled, and a depth without pixel rules.
  int32_t err = 0;
  EXPECT_FALSE(r.ResampleQuad(*source, 1, 1, whole, &err, nullptr));
  EXPECT_EQ(err, 0);
  Cancel cancel;
  EXPECT_FALSE(r.ResampleQuad(*source, 2, 2, whole, &err, &cancel));
  EXPECT_EQ(err, 9);
  auto deep = ImageOf(MakeDib(2, 2, 48, {}, [](int, int, int) { return uint8_t(9); }));
  auto kept = r.ResampleQuad(*deep, 3, 3, whole, nullptr, nullptr);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->GetWidth(), 3);
  EXPECT_EQ(RowOf(*kept->GetDib(), 0)[0], 0xFF);
}

TEST_F(RectifierTest, CornerMethodByImagePositionsAndPaperResolution) {
  // Method 1 with a plane target places by the corners' image positions alone; a paper
  // target of 210 mm over 2480 pixels gives 300 dots per inch.
  auto source = ImageOf(Gradient24(40, 30));
  source->SetCtrlPoints({Point(0, 30, 0, 0), Point(0, 0, 0, 0), Point(40, 0, 0, 0), Point(40, 30, 0, 0)});
  CoordInfoData paper;
  source->GetCoordParam(paper);
  paper.Type = CoordInfoData::kTypePaper;
  paper.PaperSize[0] = 210, paper.PaperSize[1] = 297;
  VltImageRectifier r = Rectifier(1, paper, 2480, 30);
  auto out = r.Execute(source.get(), nullptr, nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetResolution(), 300);
  EXPECT_EQ(Pixel(*out, 0, 0), Pixel(*source, 0, 0));
  EXPECT_EQ(Pixel(*out, 2479, 29), Pixel(*source, 39, 29));
}

TEST_F(RectifierTest, RubberSheetHullFullDuplicatesAndTooFewPoints) {
  const CoordInfoData target = PlaneTarget(0, 0, 400, 300);
  // Three identity points, hull only: one triangle, the rest background.
  auto source = ImageOf(Gradient24(40, 30));
  source->SetCtrlPoints({Point(0, 0, 0, 300), Point(30, 0, 300, 300), Point(0, 20, 0, 100), Point(5, 5, 0, 0, 0)});
  VltImageRectifier hull = Rectifier(4, target);
  hull.SetCornerMode(1);
  auto out = hull.Execute(source.get(), nullptr, nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(hull.Triangles().size(), 1u);
  EXPECT_EQ(Pixel(*out, 5, 5), Pixel(*source, 5, 5));
  EXPECT_EQ(Pixel(*out, 35, 25), 0xFFFFFFu);

  // Without the flag the image corners join: every pixel is served. A second point at
  // the position of the first is dropped.
  auto full = Source({Point(20, 10, 200, 200), Point(20, 10, 9999, 9999)});
  VltImageRectifier all = Rectifier(4, target);
  auto served = all.Execute(full.get(), nullptr, nullptr);
  ASSERT_TRUE(served);
  EXPECT_EQ(Values(*served), Values(*full));
  for (const auto& t : all.Triangles())
    for (const _LPOINT& v : t.vertices) EXPECT_LE(v.x, 40);

  // Fewer than three points: only background.
  auto two = ImageOf(Gradient24(40, 30));
  two->SetCtrlPoints({Point(0, 0, 0, 300), Point(30, 0, 300, 300), Point(0, 0, 0, 0, 0), Point(0, 0, 0, 0, 0)});
  VltImageRectifier few = Rectifier(4, target);
  few.SetCornerMode(1);
  auto blank = few.Execute(two.get(), nullptr, nullptr);
  ASSERT_TRUE(blank);
  EXPECT_EQ(Values(*blank), std::vector<uint32_t>(40 * 30, 0xFFFFFF));
}

namespace {

// Lambert conformal conic positions of longitude/latitude pairs as PROJ's cs2cs gives
// them; empty when the tool is missing.
std::vector<_FPOINT> Cs2csLambert(const std::vector<_FPOINT>& lonLat) {
  std::string input;
  for (const _FPOINT& p : lonLat) input += std::to_string(p.x) + " " + std::to_string(p.y) + "\\n";
  const std::string command = "printf '" + input +
                              "' | cs2cs +proj=longlat +ellps=GRS80 +to +proj=lcc +lat_1=33 +lat_2=45 +lat_0=39 "
                              "+lon_0=135 +ellps=GRS80 -f %.6f 2>/dev/null";
  std::vector<_FPOINT> out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    double x = 0, y = 0, z = 0;
    while (std::fscanf(p, "%lf %lf %lf", &x, &y, &z) == 3) out.push_back(_FPOINT{x, y, 0});
    ::pclose(p);
  }
  return out;
}

}  // namespace

TEST_F(RectifierTest, ProjectedTilesFollowTheLambertProjectionOfPROJ) {
  // The page is drawn in the projection: its pixel position is an affine image of the
  // projected plane, fixed by three corners; every pixel encodes its own position.
  const double lon0 = 128, lon1 = 144, lat0 = 30, lat1 = 44;  // wide enough to bend
  const std::vector<_FPOINT> corners = {{lon0, lat0, 0}, {lon0, lat1, 0}, {lon1, lat1, 0}, {lon1, lat0, 0}};
  const std::vector<_FPOINT> plane = Cs2csLambert(corners);
  if (plane.size() != 4) GTEST_SKIP() << "cs2cs is not installed";
  auto page = ImageOf(MakeDib(1000, 803, 24, {}, [](int x, int y, int b) {
    return uint8_t(b == 0 ? x & 255 : b == 1 ? y & 255 : (x >> 8) | (y >> 8) << 4);
  }));
  // The page's corner pixels: the quad of the projected corners mapped onto the page.
  std::vector<_BPOS> points;
  const _FPOINT pixel[4] = {{0, 803, 0}, {0, 0, 0}, {1000, 0, 0}, {1000, 803, 0}};
  for (int i = 0; i < 4; ++i) points.push_back(Point(pixel[i].x, pixel[i].y, corners[size_t(i)].x, corners[size_t(i)].y));
  page->SetCtrlPoints(points);
  CoordInfoData degrees;
  page->GetCoordParam(degrees);
  degrees.Type = CoordInfoData::kTypeDegrees;
  for (int i = 0; i < 4; ++i) degrees.DegCorners[i] = corners[size_t(i)];
  LambertConicProjection lcc;
  lcc.Setup(33, 45, _FPOINT{135, 39, 0}, 1, 6378137, 1 / 298.257222101, 0, 0);
  VltImageRectifier r = Rectifier(1, degrees, 1000, 803);
  r.SetCornerMode(1);
  r.SetCornerProjection(&lcc);
  auto out = r.Execute(page.get(), nullptr, nullptr);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->GetWidth(), 1000);  // 8 x 8 tiles of 125 x 100
  ASSERT_EQ(out->GetHeight(), 800);
  VltImageRectifier missing = Rectifier(1, degrees, 1000, 803);
  missing.SetCornerMode(1);
  EXPECT_FALSE(missing.Execute(page.get(), nullptr, nullptr));
  // Tile corners (l, k) through PROJ and the page's corner quadrilateral give the source
  // pixel that the output pixel at the tile's top-left corner shows.
  std::vector<_FPOINT> probes;
  const int tiles[3][2] = {{1, 6}, {4, 3}, {6, 1}};
  for (const auto& t : tiles) probes.push_back(_FPOINT{lon0 + t[0] * 2.0, lat0 + (t[1] + 1) * 1.75, 0});
  const std::vector<_FPOINT> projected = Cs2csLambert(probes);
  ASSERT_EQ(projected.size(), 3u);
  QuadWarp quad;
  const _FPOINT q[4] = {plane[0], plane[1], plane[2], plane[3]};
  quad.Setup(q);
  for (int i = 0; i < 3; ++i) {
    _FPOINT expect{};
    quad.MapPoint(projected[size_t(i)], pixel, expect);
    const uint32_t v = Pixel(*out, 125 * tiles[i][0], 100 * (7 - tiles[i][1]));
    const int x = int((v >> 16) & 255) | int(v & 0x0F) << 8, y = int((v >> 8) & 255) | int((v >> 4) & 0x0F) << 8;
    EXPECT_NEAR(x, expect.x, 1.5) << i;
    EXPECT_NEAR(y, expect.y, 1.5) << i;
    // Linear in longitude and latitude would land elsewhere.
    EXPECT_GT(std::abs(expect.y - (100 * (7 - tiles[i][1])) * 803.0 / 800), 3) << i;
  }
}

TEST_F(RectifierTest, TriangleContainsTable) {
  VltImageRectifier::TinTriangle t;
  t.vertices[0] = _LPOINT{0, 0, 0};
  t.vertices[1] = _LPOINT{0, 10, 0};
  t.vertices[2] = _LPOINT{10, 0, 0};
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 5, true}, {0, 0, true}, {0, 20, false}, {11, 0, false}, {3, 3, true}, {8, 8, false}};
  for (const Case& k : cases) EXPECT_EQ(t.Contains(k.x, k.y), k.inside) << k.x << "," << k.y;
  EXPECT_EQ(VltImageRectifier::FindTinTriangle({t}, 3, 3), 0);
  EXPECT_EQ(VltImageRectifier::FindTinTriangle({t}, 30, 3), -1);
}
