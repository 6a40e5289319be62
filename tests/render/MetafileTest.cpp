// Metafile pictures: placed in a turned world rectangle, optionally over the map
// background, played by our own player from libuemf-checked records.
#include <cmath>
#include <string>

#include "model/render/RenderParams.h"
#include "platform/KwLastError.h"
#include "render/background/images/EmfPlayer.h"
#include "tests/render/EmfTestSupport.h"
#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::RecordedSurface;

constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kBackground = RGB(0, 160, 0);  // the map background brush
constexpr COLORREF kFrame = RGB(255, 0, 0), kBitmap = RGB(0, 0, 255), kLine = RGB(0, 0, 0);

class MetafileTest : public image_test::ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    PolBrush brush;
    brush.Range0 = brush.Range1 = 200;
    brush.Color = kBackground;
    params.AddPolBrushes(&brush, 1, 0);
    project.defaultParams = &params;
  }

  // A 100 x 100 picture: a red filled square from 50 to 90 with a black frame, a blue
  // bitmap from 10 to 40, a black line along y = 70 from 5 to 45 and a text.
  std::vector<uint8_t> Picture() {
    emf_test::EmfBuilder b(100, 100, (dir / "scratch.emf").string());
    b.Select(b.Pen(kLine, 1));
    b.Select(b.Brush(kFrame));
    b.Rectangle(50, 50, 90, 90);
    b.Bitmap(10, 10, 30, 30, 3, 3, kBitmap);
    b.Polyline({{5, 70}, {45, 70}});
    b.Select(b.Font(12));
    b.Transparent();
    b.TextColour(kLine);
    b.Text(52, 10, u"EMF");
    return b.Finish();
  }

  // The colour at picture point (px, py) of a picture centred on the device point (100,
  // 100), 100 pixels square, turned counter-clockwise by `radians` on the screen.
  static COLORREF At(const RecordedSurface& s, double px, double py, double radians) {
    const double u = px - 50, v = py - 50;
    const double x = u * std::cos(radians) + v * std::sin(radians), y = -u * std::sin(radians) + v * std::cos(radians);
    return s.At(int(std::lround(100 + x)), int(std::lround(100 + y)));
  }

  RenderParams params;
};

TEST_F(MetafileTest, APictureTurnedThirtyDegreesDrawsInsideItsOutline) {
  const std::vector<uint8_t> emf = Picture();
  const double angle = kPi / 6;
  struct Case {
    const char* name;
    bool gdiPlus;
    uint32_t options;
  } cases[] = {{"device context", false, kMetafileMayUseGdiPlus | kMetafileClearBackground},
               {"anti-aliased", true, kMetafileMayUseGdiPlus | kMetafileClearBackground},
               {"no background", true, kMetafileMayUseGdiPlus}};
  for (const Case& c : cases) {
    RecordedSurface s(200, 200, c.gdiPlus);
    VltPaint paint;
    View(paint, *s.dc, s.gdip.get(), 200, 200);
    paint.DrawMetafile(emf, _ROTRECT{100, 100, 100, 100, 0}, 0, angle, c.options);
    EXPECT_EQ(At(s, 70, 70, angle), kFrame) << c.name;
    EXPECT_EQ(At(s, 25, 25, angle), kBitmap) << c.name;
    EXPECT_EQ(At(s, 25, 70, angle), kLine) << c.name;
    const bool cleared = c.options & kMetafileClearBackground;
    // Inside the turned outline the background brush covers the map; outside it, and in
    // the corners of its bounding box, the map stays white.
    EXPECT_EQ(At(s, 20, 90, angle), cleared ? kBackground : 0xFFFFFFu) << c.name;
    EXPECT_EQ(At(s, 97, 3, angle), cleared ? kBackground : 0xFFFFFFu) << c.name;
    EXPECT_EQ(s.At(100 - 66, 100 - 66), 0xFFFFFFu) << c.name;
    EXPECT_EQ(At(s, 50, -4, angle), 0xFFFFFFu) << c.name;
    EXPECT_EQ(At(s, 104, 50, angle), 0xFFFFFFu) << c.name;
    int text = 0;
    for (int y = 8; y < 24; ++y)
      for (int x = 52; x < 80; ++x) text += At(s, x, y, angle) == kLine;
    EXPECT_GT(text, 10) << c.name << ": the text is drawn";
  }
}

TEST_F(MetafileTest, AScreenRelativePictureStaysUprightInAViewTurnedNinetyDegrees) {
  const std::vector<uint8_t> emf = Picture();
  for (int32_t screenRelative : {1, 0}) {
    RecordedSurface s(200, 200, false);
    VltPaint paint;
    View(paint, *s.dc, nullptr, 200, 200, kPi / 2);
    paint.DrawMetafile(emf, _ROTRECT{100, 100, 100, 100, 0}, screenRelative, 0, kMetafileMayUseGdiPlus);
    if (screenRelative) {
      EXPECT_EQ(At(s, 25, 25, 0), kBitmap);
      EXPECT_EQ(At(s, 70, 70, 0), kFrame);
    } else {
      EXPECT_NE(At(s, 25, 25, 0), kBitmap) << "turned with the map";
      EXPECT_TRUE(At(s, 25, 75, 0) == kBitmap || At(s, 75, 25, 0) == kBitmap);
    }
  }
}

TEST_F(MetafileTest, TheOptionsChooseThePathAndAPictureOutsideDrawsNothing) {
  const std::vector<uint8_t> emf = Picture();
  struct Case {
    const char* name;
    bool imagesAllowed;
    uint32_t options;
    bool antiAliased;
  } cases[] = {
      {"images off, forced", false, kMetafileMayUseGdiPlus | kMetafileForceGdiPlus | kMetafileClearBackground, true},
      {"images off", false, kMetafileMayUseGdiPlus | kMetafileClearBackground, false},
      {"not allowed", true, kMetafileClearBackground, false},
      {"allowed", true, kMetafileMayUseGdiPlus | kMetafileClearBackground, true},
  };
  for (const Case& c : cases) {
    KwGdiLib::GetInstance()->SetUseForImages(c.imagesAllowed);
    RecordedSurface s(200, 200);
    VltPaint paint;
    View(paint, *s.dc, s.gdip.get(), 200, 200);
    paint.DrawMetafile(emf, _ROTRECT{100, 100, 100, 100, 0}, 0, 0.2, c.options);
    // The anti-aliased path fills the background there; the device path clips to the
    // picture's turned outline and fills it with a rectangle.
    EXPECT_EQ(CallsOf(*s.dc, "gp", "FillPolygon").size(), c.antiAliased ? 1u : 0u) << c.name;
    const auto rectangles = CallsOf(*s.dc, "dc", "Rectangle");
    ASSERT_FALSE(rectangles.empty()) << c.name;
    EXPECT_EQ(rectangles[0].snapshot.clip.has_value(), !c.antiAliased) << c.name;
    EXPECT_EQ(At(s, 70, 70, 0.2), kFrame) << c.name;
  }
  {
    // Magnified a million times: the turned clip outline is cut to the device before its
    // region is built (no scan of a hundred million rows), and the picture covers the view.
    RecordedSurface s(200, 200, false);
    VltPaint paint;
    View(paint, *s.dc, nullptr, 200, 200);
    paint.DrawMetafile(emf, _ROTRECT{100 - 2e7, 100 - 2e7, 1e8, 1e8, 0}, 0, 0.2, kMetafileClearBackground);
    EXPECT_NE(s.At(100, 100), 0xFFFFFFu);
    EXPECT_NE(s.At(3, 197), 0xFFFFFFu);
  }
  RecordedSurface s(200, 200);
  VltPaint paint;
  View(paint, *s.dc, s.gdip.get(), 200, 200);
  paint.DrawMetafile(emf, _ROTRECT{400, 100, 100, 100, 0}, 0, 0.2, kMetafileMayUseGdiPlus | kMetafileClearBackground);
  paint.DrawMetafile(emf, _ROTRECT{100, 100, 0, 100, 0}, 0, 0, kMetafileMayUseGdiPlus | kMetafileClearBackground);
  EXPECT_TRUE(s.dc->Calls().empty()) << s.dc->Dump();
}

TEST_F(MetafileTest, BytesThatAreNoMetafileDrawNothingAndSayWhy) {
  std::vector<uint8_t> good = Picture();
  std::vector<std::vector<uint8_t>> bad = {{}, std::vector<uint8_t>(good.begin(), good.begin() + 60)};
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 20));  // no end record
  std::vector<uint8_t> badSize = good;
  badSize[good.size() - 16] = 0xFF;  // the end record's size runs past the bytes
  bad.push_back(badSize);
  std::vector<uint8_t> noSignature = good;
  noSignature[40] ^= 0xFF;
  bad.push_back(noSignature);
  for (size_t i = 0; i < bad.size(); ++i) {
    RecordedSurface s(200, 200);
    VltPaint paint;
    View(paint, *s.dc, s.gdip.get(), 200, 200);
    KwClearLastError();
    paint.DrawMetafile(bad[i], _ROTRECT{100, 100, 100, 100, 0}, 0, 0,
                       kMetafileMayUseGdiPlus | kMetafileClearBackground);
    EXPECT_TRUE(s.dc->Calls().empty()) << i;
    EXPECT_EQ(KwGetLastError().code, kKwErrBadFormat) << i;
  }
}

TEST_F(MetafileTest, PlaysPageTransformsAndClipsWithinTheCallersClipAndCountsSkippedRecords) {
  emf_test::EmfBuilder b(100, 100, (dir / "scratch.emf").string());
  b.Add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
  b.Add(U_EMRSETWINDOWEXTEX_set(sizel_set(200, 200)));
  b.Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(100, 100)));
  b.Select(b.Brush(kFrame));
  b.Add(U_EMRINTERSECTCLIPRECT_set(rectl_set(point32_set(0, 0), point32_set(100, 200))));
  b.Rectangle(20, 20, 180, 180);                          // 10 to 90 on the page, the right half clipped away
  b.AddRaw(200, {1, 2, 3, 4});                            // a kind nobody knows
  b.Add(U_EMRCOMMENT_set(4, "abcd"));                     // not drawn
  b.Add(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, nullptr));  // back to the caller's clip
  b.Select(b.Brush(kBitmap));
  b.Rectangle(0, 0, 200, 40);
  const std::vector<uint8_t> emf = b.Finish();
  const auto picture = EmfPicture::Parse(emf);
  ASSERT_TRUE(picture);

  auto bitmap = std::make_shared<gfx::Bitmap>(100, 100, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(0xFFFFFF);
  gfx::CairoDC dc(bitmap);
  dc.IntersectClipRect(0, 0, 100, 15);  // the caller's clip
  EXPECT_EQ(picture->Play(dc, _FRECT{0, 0, 100, 100}, gfx::Xform{}), 2);
  EXPECT_EQ(bitmap->GetPixel(30, 12) & 0xFFFFFF, kBitmap) << "within both clips";
  EXPECT_EQ(bitmap->GetPixel(30, 17) & 0xFFFFFF, 0xFFFFFFu) << "outside the caller's clip";
  dc.SelectClipRgn(nullptr);
  bitmap->Fill(0xFFFFFF);
  picture->Play(dc, _FRECT{0, 0, 100, 100}, gfx::Xform{});
  EXPECT_EQ(bitmap->GetPixel(30, 50) & 0xFFFFFF, kFrame) << "the page maps 200 logical units to 100 pixels";
  EXPECT_EQ(bitmap->GetPixel(70, 50) & 0xFFFFFF, 0xFFFFFFu) << "the metafile's own clip";
  EXPECT_EQ(bitmap->GetPixel(95, 50) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_FALSE(dc.GetClipRegion().has_value()) << "the context's state is as before";
}

}  // namespace
