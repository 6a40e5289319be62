// Snapping to the line work of the one-bit images of the project's wide-area raster set.
#include <gtest/gtest.h>

#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"
#include "raster/widearea/VltWai.h"
#include "support/TestSupport.h"
#include "tests/app/tools/ToolTestSupport.h"

using namespace tool_test;

namespace {

class WaiSnapTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    VltRasterStartup(runtime);
    tool = new VltTrack();
    ASSERT_EQ(KwTrack::Activate(tool), 1);
    auto owned = std::make_unique<VltWai>();
    set = owned.get();
    project->Held().wideAreaImages = std::move(owned);
    set->SetOwner(project.get());
  }
  // A 200 x 100 picture placed over (0, 0)-(200, 100): one unit a pixel, a dark line along
  // row 50 (map y 49.5 .. 50.5).
  void AddPicture(int bits) {
    VltImage image;
    const RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    ASSERT_TRUE(image.Create(200, 100, bits, 2, table, false));
    PackedDib& dib = *image.GetDib();
    const uint32_t stride = image.GetStride();
    uint8_t* bitsOf = dib.data() + 40 + 4 * DibHeader(dib).biClrUsed;
    for (int y = 0; y < 100; ++y)
      for (uint32_t b = 0; b < stride; ++b) bitsOf[size_t(99 - y) * stride + b] = y == 50 ? 0x00 : (bits == 1 ? 0xFF : 1);
    const KwString path = KwUtf8ToUtf16((dir / ("line" + std::to_string(bits) + ".bmp")).string());
    ASSERT_TRUE(image.SaveFile(path, nullptr, nullptr));
    CoordInfoData placement = PlaneSystem();
    placement.RectCorners[0] = {0, 0, 0};
    placement.RectCorners[1] = {0, 100, 0};
    placement.RectCorners[2] = {200, 100, 0};
    placement.RectCorners[3] = {200, 0, 0};
    BITMAPINFOHEADER header;
    header.biWidth = 200;
    header.biHeight = 100;
    header.biBitCount = uint16_t(bits);
    set->GetLayer(0)->AddImageFile(path, placement, header, 0);
  }
  VltTrack* tool = nullptr;
  VltWai* set = nullptr;
  trh_test::TempDir dir;
};

}  // namespace

TEST_F(WaiSnapTest, OneBitRecordsUnderThePointAreTracedAndSnappedTo) {
  AddPicture(8);  // not one bit a pixel: passed over
  _FPOINT p(100.3, 53);
  EXPECT_FALSE(services->SnapWideAreaRasters(*tool, *project, p, _FPOINT(5, 5), false));
  AddPicture(1);
  p = _FPOINT(300, 53);  // outside every record's extent
  EXPECT_FALSE(services->SnapWideAreaRasters(*tool, *project, p, _FPOINT(5, 5), false));
  p = _FPOINT(100.3, 53);
  ASSERT_TRUE(services->SnapWideAreaRasters(*tool, *project, p, _FPOINT(5, 5), false));
  EXPECT_NEAR(p.y, 50, 1.0);
  EXPECT_NEAR(p.x, 100.3, 1.0);
  // The pixels stay with the set's cache, shared with the record.
  EXPECT_EQ(set->GetCache().size(), 1u);
}
