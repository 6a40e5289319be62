// Images whose rows are equally spaced in latitude on Web Mercator views, and web tiles
// (rows equally spaced in Web Mercator y) on other views: their rows are moved into the
// view's spacing before the corner placement. The Web Mercator tile is checked against
// gdalwarp's warp of the same tile.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>

#include "geometry/projection/WebMercator.h"
#include "render/view/VltViewTransform.h"
#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::Corners;
using image_test::MakeDib;
using image_test::RecordedSurface;

class ImageReprojectionTest : public image_test::ImageTest {
 protected:
  // A w x h device showing the world rectangle, in Web Mercator when asked.
  void GeoView(VltPaint& paint, gfx::DC& dc, KwGdiContext* gdip, const _ROTRECT& world, int w, int h, bool mercator) {
    paint.Setup(gdip, &dc, &project, world, _FRECT{0, 0, double(w), double(h)}, _FRECT{0, 0, double(w), double(h)}, 0,
                96, 2500);
    paint.UpdateViewTransform();
    if (mercator) paint.ViewTransform().SetViewEx(world, _FRECT{0, 0, double(w), double(h)}, 0, 1, nullptr, 1);
    ASSERT_EQ(paint.ViewTransform().IsWebMercator() != 0, mercator);
  }

  // The device pixels after drawing `dib` at the corners with `flags`, on a fresh surface.
  std::vector<COLORREF> Pixels(const PackedDib& dib, const std::array<_FPOINT, 4>& corners, uint32_t flags,
                               const _ROTRECT& world, bool mercator) {
    RecordedSurface s(200, 200, false);
    VltPaint paint;
    GeoView(paint, *s.dc, nullptr, world, 200, 200, mercator);
    paint.DrawDib(&dib, corners.data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, flags);
    std::vector<COLORREF> out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) out.push_back(s.At(x, y));
    return out;
  }
};

// Rows coloured by their index, so that a moved row shows.
PackedDib RowDib(int w, int h) {
  return MakeDib(w, h, [](int, int y) { return RGB(y & 255, (y >> 8) & 255, 128); });
}

TEST_F(ImageReprojectionTest, ImagesSpanningLessThanFourTenthsOfADegreeAreNotReprojected) {
  const PackedDib dib = RowDib(10, 200);
  struct Case {
    double span;
    uint32_t flags;
    bool mercator, reprojected;
  } cases[] = {
      {0.39, kDrawDibLatitudeRows, true, false}, {0.4, kDrawDibLatitudeRows, true, true},
      {0.4, kDrawDibLatitudeRows, false, false}, {0.4, kDrawDibMercatorRows, true, false},
      {0.4, kDrawDibMercatorRows, false, true},
  };
  for (const Case& c : cases) {
    // Near 84 degrees north, where the rows of the two spacings part by a pixel or two
    // within the span; the image is shown at about one device pixel a row.
    const double south = 84.25;
    const auto corners = Corners(135, south, 135.1, south + c.span);
    const _ROTRECT world{135.05, south + c.span / 2, 0.11, c.span * 200 / 190, 0};
    const bool same = Pixels(dib, corners, c.flags, world, c.mercator) == Pixels(dib, corners, 0, world, c.mercator);
    EXPECT_EQ(!same, c.reprojected) << c.span << " flags " << c.flags << " mercator " << c.mercator;
  }
}

TEST_F(ImageReprojectionTest, AnImageShownAtAQuarterIsReducedBeforeItsRowsMove) {
  RecordedSurface s(200, 200);
  VltPaint paint;
  GeoView(paint, *s.dc, s.gdip.get(), _ROTRECT{135.5, 40, 4, 4, 0}, 200, 200, false);
  // 400 pixels shown 100 device pixels wide and high.
  const PackedDib dib = RowDib(400, 400);
  paint.DrawDib(&dib, Corners(135, 39, 137, 41).data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, kDrawDibMercatorRows);
  const auto gp = CallsOf(*s.dc, "gp", "DrawDib");
  ASSERT_EQ(gp.size(), 1u) << s.dc->Dump();
  EXPECT_NE(gp[0].args.find("dib100x100x24"), std::string::npos) << gp[0].args;
}

// With the rows unmovable (here: the left edge spans no latitude, so the spacing there is
// undefined) the image is drawn in at most ten strips; together they take every row once,
// and one outline goes round the whole image.
TEST_F(ImageReprojectionTest, WithoutReprojectionFiveDegreesAreDrawnAsTenStrips) {
  RecordedSurface s(200, 200);
  VltPaint paint;
  GeoView(paint, *s.dc, s.gdip.get(), _ROTRECT{135.5, 37.5, 8, 8, 0}, 200, 200, true);
  const PackedDib dib = RowDib(20, 95);
  const _FPOINT corners[4] = {{134, 37}, {134, 37}, {137, 42}, {137, 37}};
  paint.DrawDib(&dib, corners, 0xFFFFFF, nullptr, 0, 0, 0, 255, kDrawDibLatitudeRows | kDrawDibOutline);
  int strips = 0, rows = 0;
  for (const gfx::RecordedCall& c : s.dc->Calls()) {
    const size_t at = c.args.find("dib20x");
    if (at == std::string::npos) continue;
    ++strips;
    rows += std::atoi(c.args.c_str() + at + 6);
  }
  EXPECT_EQ(strips, 10) << s.dc->Dump();
  EXPECT_EQ(rows, 95) << "every row in exactly one strip";
  EXPECT_EQ(s.dc->Calls("Polyline").size(), 1u);
}

TEST_F(ImageReprojectionTest, AWebTileOnAGeographicViewMatchesGdalwarpRowForRow) {
  if (std::system("gdalwarp --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdalwarp is not installed";
  // Tile 3/1 of zoom 2: longitude 90 to 180, latitude 0 to 66.51 degrees; row r has value r.
  const int n = 256;
  const double north = WebMercator::SolveLatitude(std::numbers::pi / 2);
  const double edge = 20037508.342789244, half = edge / 2;
  const std::string pgm = (dir / "tile.pgm").string(), tif = (dir / "tile.tif").string();
  const std::string warped = (dir / "warped.bin").string();
  {
    std::ofstream out(pgm, std::ios::binary);
    out << "P5\n" << n << " " << n << "\n255\n";
    for (int r = 0; r < n; ++r) out << std::string(size_t(n), char(r));
  }
  std::ostringstream cmd;
  cmd.precision(17);
  cmd << "gdal_translate -q -a_srs EPSG:3857 -a_ullr " << half << " " << half << " " << edge << " 0 " << pgm << " "
      << tif << " && gdalwarp -q -overwrite -s_srs EPSG:3857 -t_srs EPSG:4326 -te 90 0 180 " << north << " -ts " << n
      << " " << n << " -r near -of ENVI " << tif << " " << warped;
  ASSERT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();
  std::ifstream in(warped, std::ios::binary);
  const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(expected.size(), size_t(n * n));

  RecordedSurface s(n, n, false);
  VltPaint paint;
  GeoView(paint, *s.dc, nullptr, _ROTRECT{135, north / 2, 90, north, 0}, n, n, false);
  const PackedDib tile = MakeDib(n, n, [](int, int y) { return RGB(y, y, y); });
  paint.DrawDib(&tile, Corners(90, 0, 180, north).data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, kDrawDibMercatorRows | 1);
  // Row values grow downward: a row of ours lies within a pixel of gdalwarp's position of
  // the same source row when its value lies between gdalwarp's values a row above and below.
  auto warpedAt = [&](int y) { return int(expected[size_t(std::clamp(y, 0, n - 1) * n + n / 2)]); };
  int mismatched = 0;
  for (int y = 0; y < n; ++y) {
    const int ours = GetRValue(s.At(n / 2, y));
    mismatched += ours < warpedAt(y - 1) || ours > warpedAt(y + 1);
  }
  EXPECT_EQ(mismatched, 0) << "rows more than a pixel from where gdalwarp puts them";
  // Without the reprojection the middle rows land several pixels off.
  RecordedSurface linear(n, n, false);
  VltPaint plain;
  GeoView(plain, *linear.dc, nullptr, _ROTRECT{135, north / 2, 90, north, 0}, n, n, false);
  plain.DrawDib(&tile, Corners(90, 0, 180, north).data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, 1);
  EXPECT_GT(std::abs(int(GetRValue(linear.At(n / 2, n / 2))) - int(expected[size_t(n / 2 * n + n / 2)])), 5);
}

}  // namespace
