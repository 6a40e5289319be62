// The parallelogram blit: a source rectangle onto three corner points, nearest pixel.
#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"

using namespace gfx;
using draw_test::Canvas;

namespace {

// A 2 x 2 source: red, green on top; blue, black below.
std::unique_ptr<DC> Source(const DC& like, std::shared_ptr<Bitmap>& keep) {
  keep = std::make_shared<Bitmap>(2, 2, BitmapFormat::Rgb24);
  keep->SetPixel(0, 0, RGB(255, 0, 0));
  keep->SetPixel(1, 0, RGB(0, 255, 0));
  keep->SetPixel(0, 1, RGB(0, 0, 255));
  keep->SetPixel(1, 1, RGB(0, 0, 0));
  auto mem = like.CreateCompatibleDC();
  mem->SelectBitmap(keep);
  return mem;
}

TEST(GfxPlgBlt, MapsTheSourceOntoTheParallelogramOfThreePoints) {
  struct Case {
    const char* name;
    POINT pts[3];
    POINT probes[4];  // where red, green, blue and black land
  } cases[] = {
      {"upright", {{10, 10}, {30, 10}, {10, 20}}, {{14, 12}, {25, 12}, {14, 17}, {25, 17}}},
      {"mirrored", {{30, 10}, {10, 10}, {30, 20}}, {{25, 12}, {14, 12}, {25, 17}, {14, 17}}},
      // A quarter turn clockwise: the source's top edge runs down the right side.
      {"turned", {{40, 10}, {40, 30}, {20, 10}}, {{35, 15}, {35, 25}, {25, 15}, {25, 25}}},
  };
  for (const Case& c : cases) {
    Canvas canvas(50, 40);
    std::shared_ptr<Bitmap> bitmap;
    auto src = Source(*canvas.dc, bitmap);
    ASSERT_TRUE(canvas.dc->PlgBlt(c.pts, *src, 0, 0, 2, 2)) << c.name;
    const COLORREF want[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.At(c.probes[i].x, c.probes[i].y), want[i]) << c.name << " " << i;
    EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFu) << c.name;
  }
}

TEST(GfxPlgBlt, KeepsToTheClipAndTheWorldTransformAndRefusesAFlatParallelogram) {
  Canvas canvas(50, 40);
  std::shared_ptr<Bitmap> bitmap;
  auto src = Source(*canvas.dc, bitmap);
  canvas.dc->IntersectClipRect(0, 0, 20, 40);
  canvas.dc->SetWorldTransform(Xform{1, 0, 0, 1, 5, 0});
  const POINT pts[3] = {{5, 10}, {25, 10}, {5, 20}};  // 10 to 30 on the device
  ASSERT_TRUE(canvas.dc->PlgBlt(pts, *src, 0, 0, 2, 2));
  EXPECT_EQ(canvas.At(12, 12), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(19, 12), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(22, 12), 0xFFFFFFu) << "clipped";
  const POINT flat[3] = {{0, 0}, {10, 10}, {20, 20}};
  EXPECT_FALSE(canvas.dc->PlgBlt(flat, *src, 0, 0, 2, 2));
}

TEST(GfxPlgBlt, TheRecordingContextLogsAndForwardsIt) {
  Canvas canvas(50, 40);
  RecordingDC rec(canvas.dc.get());
  std::shared_ptr<Bitmap> bitmap;
  auto src = Source(rec, bitmap);
  const POINT pts[3] = {{10, 10}, {30, 10}, {10, 20}};
  ASSERT_TRUE(rec.PlgBlt(pts, *src, 0, 0, 2, 2));
  ASSERT_EQ(rec.Calls("PlgBlt").size(), 1u);
  EXPECT_EQ(rec.Calls("PlgBlt")[0].args, "10,10,30,10,10,20 mem1 0,0,2,2");
  EXPECT_EQ(canvas.At(25, 17), RGB(0, 0, 0));
  rec.FailCalls("PlgBlt", 1);
  EXPECT_FALSE(rec.PlgBlt(pts, *src, 0, 0, 2, 2));
}

}  // namespace
