// The screen capture's layout, cursor marks and band, on a capture source of known pixels.
#include "RasterTestUtil.h"
#include "platform/KwLastError.h"
#include "raster/files/ScreenCaptureDib.h"

namespace {

using namespace raster_test;

// Monitors of one colour each; the cursor as given.
class FakeSource : public VltCaptureSource {
 public:
  bool Available(KwString*) override { return true; }
  std::vector<RECT> Monitors() override { return monitors; }
  gfx::Bitmap Capture(const RECT& rect) override {
    gfx::Bitmap out(rect.right - rect.left, rect.bottom - rect.top, gfx::BitmapFormat::Rgb24);
    for (size_t i = 0; i < monitors.size(); ++i) {
      const RECT& m = monitors[i];
      if (rect.left >= m.left && rect.top >= m.top && rect.right <= m.right && rect.bottom <= m.bottom)
        out.Fill(colours[i]);
    }
    return out;
  }
  bool Cursor(VltCaptureCursor& out) override {
    if (!hasCursor) return false;
    out = VltCaptureCursor{cursor.x, cursor.y, cursor.hotX, cursor.hotY, cursor.left, cursor.middle,
                           cursor.right, cursor.shift, cursor.ctrl, cursor.image.Clone()};
    return true;
  }
  std::vector<RECT> monitors;
  std::vector<COLORREF> colours;
  VltCaptureCursor cursor;
  bool hasCursor = false;
};

uint32_t At(const PackedDib& dib, int x, int y) {
  auto v = ViewDib(&dib);
  return v->Pixel(x, v->Height() - 1 - y) & 0xFFFFFF;
}

class ScreenCaptureDibTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    previous = VltSetCaptureSource(&source);
  }
  void TearDown() override { VltSetCaptureSource(previous); }
  FakeSource source;
  VltCaptureSource* previous = nullptr;
};

// Two monitors side by side, the second 100 pixels higher: one image as wide as both, a
// white strip above the first; a band of 20 black rows below.
TEST_F(ScreenCaptureDibTest, MonitorsSideBySideWithBand) {
  source.monitors = {RECT{0, 0, 200, 150}, RECT{200, -100, 400, 50}};
  source.colours = {RGB(255, 0, 0), RGB(0, 0, 255)};
  const PackedDib dib = CaptureScreenDib(nullptr, kCaptureBand, 20, 0x000000);
  ASSERT_FALSE(dib.empty());
  EXPECT_EQ(DibHeader(dib).biWidth, 400);
  EXPECT_EQ(DibHeader(dib).biHeight, 250 + 20);
  EXPECT_EQ(At(dib, 10, 10), 0xFFFFFFu);         // above the first monitor
  EXPECT_EQ(At(dib, 10, 120), uint32_t(RGB(255, 0, 0)));
  EXPECT_EQ(At(dib, 300, 10), uint32_t(RGB(0, 0, 255)));
  EXPECT_EQ(At(dib, 300, 200), 0xFFFFFFu);        // below the second
  for (int y = 250; y < 270; ++y) EXPECT_EQ(At(dib, 5, y), 0u);
  // A given rectangle is taken as it stands.
  const RECT part{150, 60, 250, 80};
  const PackedDib piece = CaptureWindowDib(&part, 0);
  EXPECT_EQ(DibHeader(piece).biWidth, 100);
  EXPECT_EQ(At(piece, 10, 5), uint32_t(RGB(255, 0, 0)));
}

// The right button with Ctrl: green circles of radius 16 and 4 at 96 dpi; the cursor image
// over them at its hot spot.
TEST_F(ScreenCaptureDibTest, ButtonMarksAndCursorImage) {
  source.monitors = {RECT{0, 0, 100, 100}};
  source.colours = {RGB(255, 255, 255)};
  source.hasCursor = true;
  source.cursor.x = 50, source.cursor.y = 50, source.cursor.right = true, source.cursor.ctrl = true;
  const auto marks = CaptureMarksFor(source.cursor, 96);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].radius, 16);
  EXPECT_EQ(marks[1].radius, 4);
  EXPECT_EQ(marks[0].colour, 0x40FF40u);
  PackedDib dib = CaptureScreenDib(nullptr, kCaptureMarks, 0, 0);
  for (auto [x, y] : {std::pair{66, 50}, std::pair{34, 50}, std::pair{50, 66}, std::pair{54, 50}})
    EXPECT_EQ(At(dib, x, y), 0x40FF40u) << x << "," << y;
  EXPECT_EQ(At(dib, 60, 50), 0xFFFFFFu);
  source.cursor = VltCaptureCursor{};
  source.cursor.x = 50, source.cursor.y = 50, source.cursor.left = true, source.cursor.shift = true;
  EXPECT_EQ(CaptureMarksFor(source.cursor, 192).size(), 2u);
  EXPECT_EQ(CaptureMarksFor(source.cursor, 192)[1].radius, 16);
  source.cursor.left = false;
  source.cursor.hotX = 1, source.cursor.hotY = 1;
  source.cursor.image = gfx::Bitmap(3, 3, gfx::BitmapFormat::Argb32);
  source.cursor.image.SetArgb(1, 1, 0xFF000000);
  dib = CaptureScreenDib(nullptr, kCaptureCursor, 0, 0);
  EXPECT_EQ(At(dib, 50, 50), 0u);
  EXPECT_EQ(At(dib, 51, 51), 0xFFFFFFu);
  // Without the cursor flags nothing is drawn.
  dib = CaptureScreenDib(nullptr, 0, 0, 0);
  EXPECT_EQ(At(dib, 50, 50), 0xFFFFFFu);
}

TEST_F(ScreenCaptureDibTest, NoSourceSaysNotAvailable) {
  VltSetCaptureSource(nullptr);
  KwSetLastError(0, u"");
  EXPECT_TRUE(CaptureScreenDib(nullptr, 0, 0, 0).empty());
  EXPECT_EQ(KwGetLastError().code, kKwErrNotAvailable);
}

}  // namespace
