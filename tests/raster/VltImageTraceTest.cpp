#include <gtest/gtest.h>

#include "RasterTestUtil.h"
#include "model/layer/VltLayer.h"
#include "tests/model/TwoColourBitmap.h"

using namespace raster_test;

namespace {
class ImageTraceTest : public RasterTest {};
}  // namespace

TEST_F(ImageTraceTest, ThinThenTraceThroughTheImage) {
  model_test::Grid g(40, 20);
  g.Fill(5, 6, 35, 11);
  auto image = ImageOf(model_test::DibFrom(g));
  image->SetModified(0);
  ASSERT_EQ(image->Thin(20 + 16, nullptr), 1);
  EXPECT_TRUE(image->IsModified());
  EXPECT_LT(model_test::GridOf(*image->GetDib()).Count(), g.Count());

  auto pixels = image->TraceToLayer(0x2000, 0.3, 0.3, 0.3, 0, 0, 0, 0, nullptr);
  auto mapped = image->TraceToLayer(0x2000, 0.3, 0.3, 0.3, 0, 0, 0, 1, nullptr);
  ASSERT_NE(pixels, nullptr);
  ASSERT_NE(mapped, nullptr);
  image->GeoreferenceLayer(*pixels);
  ASSERT_EQ(pixels->Arcs().Count, mapped->Arcs().Count);
  for (int32_t id = 1; id <= pixels->Arcs().Count; ++id) {
    const VltArc& a = pixels->Arcs().Items[id];
    const VltArc& b = mapped->Arcs().Items[id];
    ASSERT_EQ(a.PointCount, b.PointCount);
    for (int32_t i = 0; i < a.PointCount; ++i) {
      EXPECT_EQ(a.Points[i].x, b.Points[i].x);
      EXPECT_EQ(a.Points[i].y, b.Points[i].y);
    }
  }

  auto grey = ImageOf(MakeDib(4, 4, 8, GreyTable(256), [](int, int, int) { return uint8_t(0); }));
  grey->SetModified(0);
  EXPECT_EQ(grey->Thin(64, nullptr), 0);
  EXPECT_FALSE(grey->IsModified());
  EXPECT_EQ(grey->TraceToLayer(0, 0.3, 0.3, 0.3, 0, 0, 0, 0, nullptr), nullptr);
}
