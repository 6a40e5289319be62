// Saving a map range as a picture: the world file's lines and name, GDAL reading the frame
// back, the clipboard writing no file, and the straightening of Web Mercator rows against
// PROJ's EPSG:3857.
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ViewTestSupport.h"
#include "app/view/SaveViewImage.h"
#include "model/base/CoordInfoData.h"
#include "raster/image/VltImage.h"

namespace {

using view_test::ViewTest;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using trh_test::Shell;

class SaveViewImageTest : public ViewTest {
 protected:
  // A plane-rectangular picture of 2000 x 1000 pixels over (-1000, 2000)-(1000, 3000).
  void MakePlaneImage(VltImage& image) {
    ASSERT_TRUE(image.Create(2000, 1000, 24, 0, nullptr, true));
    CoordInfoData data;
    data.Type = CoordInfoData::kTypePlane;
    data.JGD = CoordInfoData::kDatumJgd2011;
    image.SetCoordParam(data);
    image.SetFrame(_ROTRECT{0, 2500, 2000, 1000, 0});
  }
};

TEST_F(SaveViewImageTest, WorldFileBesideThePictureGivesItsFrame) {
  VltImage image;
  MakePlaneImage(image);
  CopySaveChoice choice;
  choice.path = KwUtf8ToUtf16(Path("map.PNG"));
  choice.worldFile = 1;
  ASSERT_TRUE(SaveViewImageFile(choice, image, 0));
  EXPECT_EQ(ReadAll(Path("map.pgw")), "1\r\n0\r\n0\r\n-1\r\n-999.5\r\n2999.5\r\n");
  // GDAL takes the frame from the picture and its world file.
  const std::string info = Shell("gdalinfo " + Path("map.PNG"));
  EXPECT_NE(info.find("Origin = (-1000.000000000000000,3000.000000000000000)"), std::string::npos) << info;
  EXPECT_NE(info.find("Pixel Size = (1.000000000000000,-1.000000000000000)"), std::string::npos) << info;
}

TEST_F(SaveViewImageTest, WorldFileNames) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"/d/map.PNG", u"/d/map.pgw"}, {u"/d/a.bmp", u"/d/a.bpw"}, {u"/d/a.Tif", u"/d/a.tfw"},
      {u"/d/a.jpg", u"/d/a.jgw"},     {u"/d/a.jpeg", u"/d/a.jgw"}, {u"/d/a", u"/d/a.wld"}};
  for (auto [image, world] : cases) EXPECT_EQ(ViewImageWorldFileName(image), world) << KwUtf16ToUtf8(image);
}

TEST_F(SaveViewImageTest, FailuresAreReportedAndTheClipboardWritesNoFile) {
  VltImage image;
  MakePlaneImage(image);
  CopySaveChoice choice;
  choice.path = KwUtf8ToUtf16(Path("missing/dir/map.png"));
  EXPECT_FALSE(SaveViewImageFile(choice, image, 0));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find(u"に保存できませんでした"), KwString::npos);

  auto& clipboard = KwInstallFake<KwFakeClipboard>(KwUiServicesOf(*m_runtime).clipboard);
  InstallImageClipboardSink();
  choice.path = KwUtf8ToUtf16(Path("clip.png"));
  choice.clipboard = 1;
  choice.worldFile = 1;
  EXPECT_TRUE(SaveViewImageFile(choice, image, 0));
  EXPECT_FALSE(std::filesystem::exists(Path("clip.png")));
  EXPECT_FALSE(std::filesystem::exists(Path("clip.pgw")));
  EXPECT_FALSE(clipboard.data.empty() && clipboard.imageBytes.empty());
}

TEST_F(SaveViewImageTest, WebMercatorRowsMoveWherePROJPutsThem) {
  VltImage image;
  const int rows = 200;
  ASSERT_TRUE(image.Create(4, rows, 24, 0, nullptr, true));
  CoordInfoData data;
  data.Type = CoordInfoData::kTypeDegrees;
  image.SetCoordParam(data);
  const double s = 30, n = 45;
  image.SetFrame(_ROTRECT{139, (s + n) / 2, 1, n - s, 0});
  // Row i is painted with the grey level i so that the moved rows can be told apart.
  for (int i = 0; i < rows; ++i)
    for (int x = 0; x < 4; ++x) image.SetPixelValue(x, i, RGB(i, i, i));
  ASSERT_TRUE(StraightenWebMercatorRows(image));

  PJ_CONTEXT* ctx = proj_context_create();
  PJ* merc = proj_create_crs_to_crs(ctx, "EPSG:4326", "EPSG:3857", nullptr);
  ASSERT_NE(merc, nullptr);
  auto toY = [&](double lat) { return proj_trans(merc, PJ_FWD, proj_coord(lat, 139, 0, 0)).xy.y; };
  auto toLat = [&](double y) { return proj_trans(merc, PJ_INV, proj_coord(0, y, 0, 0)).lp.lam; };
  const double m0 = toY(s), m1 = toY(n);
  int agreeing = 0;
  for (int j = 0; j < rows; ++j) {
    const int k = std::clamp(int((toLat(m0 + (m1 - m0) / rows * j) - s) / (n - s) * rows), 0, rows - 1);
    uint32_t v = 0;
    image.GetPixelValue(0, j, v);
    agreeing += int(v & 0xFF) == k;
  }
  proj_destroy(merc);
  proj_context_destroy(ctx);
  EXPECT_GE(agreeing, rows - 2);  // a truncation may fall either side of a row edge
}

}  // namespace
