// The project's background pictures drawn by the painter: which pictures a picture level
// draws and in what order, magnified images, and scale bars on a turned map.
#include <cmath>
#include <memory>
#include <string>

#include "model/project/VltMgr.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/picture/PicturePainting.h"
#include "render/layout/picture/VltPicture.h"
#include "render/paint/VltMgrPaintProject.h"
#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::MakeDib;
using image_test::RecordedSurface;
using image_test::SolidDib;

class PicturePaintingTest : public image_test::ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    VltRasterStartup(runtime);
    PrintLayoutStartup(runtime);
    mgr = std::make_unique<VltMgr>(0);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    view = std::make_unique<VltMgrPaintProject>(*mgr);
  }

  // An image picture of `dib` on the world rectangle, added to the project.
  VltPicture& AddImage(PackedDib dib, const _ROTRECT& frame, int32_t level = 0, int32_t order = 0) {
    auto* picture = new VltPicture();
    auto* image = new VltImage();
    image->SetDib(std::move(dib));
    picture->SetImage(image, 0);
    picture->SetFrame(frame);
    picture->SetLevel(level);
    picture->SetStatus(1);
    picture->SetDrawOrder(order);
    mgr->AddPicture(picture);
    return *picture;
  }

  // A w x h device showing the world (0, 0)-(w, h), one unit a pixel, at `scale`.
  void Show(VltPaint& paint, RecordedSurface& s, int w, int h, double rotation = 0, double scale = 2500) {
    paint.Setup(s.gdip.get(), s.dc.get(), view.get(), _ROTRECT{w / 2.0, h / 2.0, double(w), double(h), 0},
                _FRECT{0, 0, double(w), double(h)}, _FRECT{0, 0, double(w), double(h)}, rotation, 96, scale);
    paint.SetDisplayMode(mgr->GetDispMode());
    paint.UpdateViewTransform();
  }

  std::unique_ptr<VltMgr> mgr;
  std::unique_ptr<VltMgrPaintProject> view;
};

TEST_F(PicturePaintingTest, LevelStatusScaleRangeAndTheDisplaySwitchDecideWhatIsDrawn) {
  struct Case {
    std::string what;
    int32_t level, status, scaleCtrl, bkPicture;
    bool drawn;
  };
  const Case cases[] = {
      {"its own level", 2, 1, 0, 1, true},
      {"another level", 1, 1, 0, 1, false},
      {"hidden", 2, 0, 0, 1, false},
      {"outside its scale range", 2, 1, 1, 1, false},
      {"pictures switched off", 2, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = uint8_t(c.bkPicture);
    VltPicture& p = AddImage(SolidDib(4, 4, 0x0000FF), _ROTRECT{50, 50, 40, 40, 0}, c.level);
    p.SetStatus(c.status);
    ScaleDispControl range;
    range.Ctrl = c.scaleCtrl;
    range.MinDenomi = 1000;  // shown only at 1:1000 and larger
    p.SetScaleDispControl(range);
    RecordedSurface s(100, 100);
    VltPaint paint;
    Show(paint, s, 100, 100);
    picture_paint::DrawPictures(paint, 2);
    EXPECT_EQ(s.At(50, 50), c.drawn ? 0x0000FFu : 0xFFFFFFu) << c.what;
  }
}

TEST_F(PicturePaintingTest, TreeOrderDecidesAndEqualOrdersDrawTheHigherIndexFirst) {
  // Index 0 red, index 1 blue, overlapping in the middle.
  VltPicture& red = AddImage(SolidDib(4, 4, 0x0000FF), _ROTRECT{40, 50, 40, 40, 0});
  VltPicture& blue = AddImage(SolidDib(4, 4, 0xFF0000), _ROTRECT{60, 50, 40, 40, 0});
  {
    RecordedSurface s(100, 100);
    VltPaint paint;
    Show(paint, s, 100, 100);
    picture_paint::DrawPictures(paint, 0);
    EXPECT_EQ(s.At(50, 50), 0x0000FFu) << "the lower index is drawn last";
  }
  red.SetDrawOrder(1);
  blue.SetDrawOrder(2);
  RecordedSurface s(100, 100);
  VltPaint paint;
  Show(paint, s, 100, 100);
  picture_paint::DrawPictures(paint, 0);
  EXPECT_EQ(s.At(50, 50), 0xFF0000u) << "the higher tree order is drawn last";
}

TEST_F(PicturePaintingTest, AStronglyMagnifiedImageIsDrawnFromARepeatedCutOut) {
  // A 4 x 4 checkerboard at the world origin, shown `size` device pixels wide.
  const PackedDib board = MakeDib(4, 4, [](int x, int y) { return (x + y) % 2 ? 0x000000u : 0x00FF00u; });
  struct Case {
    double size, rotation;
    std::string stretched;  // the image the plain drawer stretches
  } cases[] = {{12, 0, "12x12x24"}, {8, 0, "4x4x24"}};
  for (const Case& c : cases) {
    mgr = std::make_unique<VltMgr>(0);
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    AddImage(board, _ROTRECT{c.size / 2, c.size / 2, c.size, c.size, 0}).SetRotation(c.rotation);
    RecordedSurface s(40, 40, false);
    VltPaint paint;
    Show(paint, s, 40, 40);
    picture_paint::DrawPictures(paint, 0);
    std::vector<std::string> stretched;
    for (const auto& call : s.dc->Calls())
      if (call.name == "StretchDIBits") {
        const size_t at = call.args.find(" dib");
        stretched.push_back(call.args.substr(at + 4, call.args.find(' ', at + 1) - at - 4));
      }
    ASSERT_EQ(stretched.size(), 1u) << c.size;
    EXPECT_EQ(stretched[0], c.stretched) << c.size;
    if (c.size == 12) {
      // Every 3 x 3 block keeps its colour up to its edges (device y runs down from the
      // image's top row at device row 28).
      for (int bx = 0; bx < 4; ++bx)
        for (int by = 0; by < 4; ++by)
          for (int dx : {0, 2})
            for (int dy : {0, 2})
              EXPECT_EQ(s.At(bx * 3 + dx, 28 + by * 3 + dy), (bx + by) % 2 ? 0x000000u : 0x00FF00u) << bx << by;
    }
  }
}

TEST_F(PicturePaintingTest, AScaleBarOnATurnedMapStaysLevelAndKeepsItsSize) {
  auto inkBox = [](const RecordedSurface& s, int w, int h) {
    RECT box{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (s.At(x, y) != 0xFFFFFFu) {
          box.left = std::min<int32_t>(box.left, x), box.top = std::min<int32_t>(box.top, y);
          box.right = std::max<int32_t>(box.right, x), box.bottom = std::max<int32_t>(box.bottom, y);
        }
    return box;
  };
  auto* bar = new VltPicture();
  bar->SetKindOnly(kPictureScaleBar, 0);
  bar->SetFrame(_ROTRECT{200, 200, 240, 60, 0});
  bar->SetStatus(1);
  mgr->AddPicture(bar);
  RECT boxes[2];
  for (int turned = 0; turned < 2; ++turned) {
    RecordedSurface s(400, 400);
    VltPaint paint;
    Show(paint, s, 400, 400, turned ? 30 * 3.14159265358979323846 / 180 : 0);
    picture_paint::DrawPictures(paint, 0);
    boxes[turned] = inkBox(s, 400, 400);
    ASSERT_GT(boxes[turned].right, boxes[turned].left) << "drawn";
  }
  EXPECT_NEAR(boxes[1].right - boxes[1].left, boxes[0].right - boxes[0].left, 2);
  EXPECT_NEAR(boxes[1].bottom - boxes[1].top, boxes[0].bottom - boxes[0].top, 2);
}

}  // namespace
