// The view's paint path: what is drawn, when the painter runs, and the buffered modes.
#include <cstdlib>

#include "app/doc/DocTrackServices.h"
#include "app/tools/VltTrack.h"
#include "model/base/DispModeBlock.h"
#include "model/render/VltDispMode.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

class ViewPaintTest : public ViewTest {};

TEST_F(ViewPaintTest, APaintOfASmallProjectInksTheView) {
  AddSampleData();
  ShowView();
  host.Paint(RECT{0, 0, 400, 300});
  ASSERT_TRUE(host.screen);
  EXPECT_GT(Inked(*host.screen), 1000);
  if (const char* shot = std::getenv("TRH_VIEW_SHOT")) host.screen->WritePng(shot);
  double scale = 0;
  EXPECT_TRUE(view->GetScale(scale));
  EXPECT_GT(scale, 0);
}

}  // namespace

namespace {

// A tool that counts the view's paint notifications.
class PaintCountingTool : public VltTrack {
 public:
  void OnViewPaintBegin(VltTrackView&) override { ++begins; }
  void OnViewPaintEnd(VltTrackView&) override { ++ends; }
  int begins = 0, ends = 0;
};

class ViewPaintPathTest : public ViewTest {
 protected:
  uint8_t& Indirect() { return doc->GetMgr()->GetDispMode()->Block()[DispModeBlockAt::IndirectDraw]; }
  std::shared_ptr<gfx::Bitmap> PaintNow() {
    host.Paint(RECT{0, 0, host.size.cx, host.size.cy});
    return host.screen;
  }
};

TEST_F(ViewPaintPathTest, AViewWithoutLayersPaintsNothingAndOneWithoutProjectTheTitle) {
  doc->AttachLoadedProject(new VltMgr(1));
  ASSERT_FALSE(doc->HasLayers());
  ShowView();
  EXPECT_EQ(Inked(*PaintNow()), 0);
  EXPECT_EQ(view->PainterRuns(), 0);

  doc->AttachLoadedProject(nullptr);
  const std::shared_ptr<gfx::Bitmap> title = PaintNow();
  EXPECT_EQ(title->GetPixel(10, 290), COLORREF(0xFFFFC0));
  // The title and version at the top right, dark on the pale ground.
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 200; x < 400; ++x) dark += title->GetPixel(x, y) == RGB(0, 0, 0);
  EXPECT_GT(dark, 20);
  EXPECT_EQ(view->PainterRuns(), 0);
}

TEST_F(ViewPaintPathTest, AnEmptyInvalidAreaCallsNoPainterButTheToolHearsOfThePaint) {
  AddSampleData();
  ShowView();
  auto services = std::make_unique<DocTrackServices>(*doc);
  std::unique_ptr<VltTrackServices> previous = VltSetTrackServices(*m_runtime, std::move(services));
  auto* tool = new PaintCountingTool();
  ASSERT_EQ(KwTrack::Activate(tool), 1);
  const int runs = view->PainterRuns();
  host.Paint(RECT{10, 10, 10, 50});
  EXPECT_EQ(view->PainterRuns(), runs);
  EXPECT_EQ(tool->begins, 1);
  EXPECT_EQ(tool->ends, 1);
  host.Paint(RECT{0, 0, 400, 300});
  EXPECT_EQ(view->PainterRuns(), runs + 1);
  EXPECT_EQ(tool->ends, 2);
  KwTrack::EndAll();
  KwTrack::DeleteRetired();
  VltSetTrackServices(*m_runtime, std::move(previous));
}

TEST_F(ViewPaintPathTest, RedrawRequestsAreDroppedOnlyWhileAPaintIsPending) {
  AddSampleData();
  ShowView();
  host.Paint(RECT{0, 0, 400, 300});
  const int invalidations = host.invalidations;
  view->Redraw(0);
  EXPECT_TRUE(view->IsPainting());
  view->Redraw(0);  // the paint asked for has not run yet
  EXPECT_EQ(host.invalidations, invalidations + 1);
  host.Paint(RECT{0, 0, 400, 300});
  EXPECT_FALSE(view->IsPainting());
  // Bit 0x01 paints before the call returns.
  const int paints = host.paints;
  view->Redraw(1);
  EXPECT_EQ(host.paints, paints + 1);
  EXPECT_FALSE(view->IsPainting());
}

TEST_F(ViewPaintPathTest, APaintThatDrawsNothingStillAnswersTheRequest) {
  // The first import into an empty project: the request made while there was nothing to
  // draw must not block the one made when the layers arrived.
  auto* empty = new VltMgr(1);
  doc->AttachLoadedProject(empty);
  view->Redraw(0);
  host.Paint(RECT{0, 0, 400, 300});  // nothing to draw
  EXPECT_FALSE(view->IsPainting());
  const int invalidations = host.invalidations;
  view->Redraw(0);  // the layers arrived
  EXPECT_EQ(host.invalidations, invalidations + 1);
  // And with layers the picture follows.
  doc->OnNewDocument();
  AddSampleData();
  ShowView();
  host.Paint(RECT{0, 0, 400, 300});
  EXPECT_GT(Inked(*host.screen), 1000);
}

TEST_F(ViewPaintPathTest, TheThreeModesGiveTheSamePictureAndTheBufferIsKept) {
  AddSampleData();
  ShowView();
  std::vector<std::shared_ptr<gfx::Bitmap>> pictures;
  for (uint8_t mode : {0, 1, 2}) {
    Indirect() = mode;
    view->Redraw(0);
    pictures.push_back(PaintNow());
  }
  // Probes along the grid lines and between them.
  int compared = 0;
  for (int y = 5; y < 300; y += 7)
    for (int x = 3; x < 400; x += 11) {
      EXPECT_EQ(pictures[0]->GetPixel(x, y), pictures[1]->GetPixel(x, y)) << x << "," << y;
      EXPECT_EQ(pictures[0]->GetPixel(x, y), pictures[2]->GetPixel(x, y)) << x << "," << y;
      ++compared;
    }
  EXPECT_GT(compared, 1000);

  // Buffered: two paints, one painter; a resize of the width alone draws afresh.
  Indirect() = 1;
  view->Redraw(0);
  const int runs = view->PainterRuns();
  PaintNow();
  PaintNow();
  EXPECT_EQ(view->PainterRuns(), runs + 1);
  host.size.cx = 300;
  PaintNow();
  EXPECT_EQ(view->PainterRuns(), runs + 2);
  ASSERT_TRUE(view->BufferBitmap());
  EXPECT_EQ(view->BufferBitmap()->Width(), 300);
}

TEST_F(ViewPaintPathTest, DrawMapEqualsAPlainPaintOfTheSameArea) {
  AddSampleData();
  ShowView();
  // The view's own decorations (centre marker, north arrow) are not the painter's.
  doc->GetMgr()->SetKeyInt(u"CenterMarker", 0);
  doc->GetMgr()->SetKeyInt(u"Compass", 0);
  Indirect() = 0;
  std::shared_ptr<gfx::Bitmap> shown = view->RenderMap();
  auto plain = std::make_shared<gfx::Bitmap>(400, 300, gfx::BitmapFormat::Rgb24);
  plain->Fill(RGB(255, 255, 255));
  gfx::CairoDC dc(plain);
  _ROTRECT r{};
  view->GetViewRotRect(r);
  _FRECT device{};
  view->GetDeviceRect(device);
  double scale = 0;
  view->GetScale(scale);
  VltMgrPaintProject project(*doc->GetMgr());
  VltPaint paint;
  paint.Setup(nullptr, &dc, &project, r, device, _FRECT{0, 0, 400, 300}, 0, 0, scale);
  paint.UpdateViewTransform();
  paint.SetScreenMode(1);
  paint.Paint(1);
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (shown->GetPixel(x, y) != plain->GetPixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_GT(Inked(*shown), 1000);
}

}  // namespace

namespace {

TEST_F(ViewPaintPathTest, AnUrgentRedrawCanForceTheBufferForOnePaint) {
  AddSampleData();
  ShowView();
  Indirect() = 0;
  PaintNow();
  EXPECT_FALSE(view->BufferBitmap());
  view->Redraw(0x11);
  EXPECT_TRUE(view->BufferBitmap());  // that paint went through the kept picture
  EXPECT_EQ(Indirect(), 0);
}

TEST(ViewPictures, ZoomFramesMoveFromTheWholeWindowToTheTarget) {
  const _FRECT target{100, 50, 300, 200};  // the old view's corners in the new view
  const ZoomAnimationFrame first = ComputeZoomAnimationFrame(400, 300, target, 1);
  EXPECT_DOUBLE_EQ(first.x, 10);
  EXPECT_DOUBLE_EQ(first.y, 5);
  EXPECT_DOUBLE_EQ(first.width, 0.9 * 400 + 0.1 * 200);
  EXPECT_DOUBLE_EQ(first.height, 0.9 * 300 + 0.1 * 150);
  const ZoomAnimationFrame last = ComputeZoomAnimationFrame(400, 300, target, 10);
  EXPECT_DOUBLE_EQ(last.x, 100);
  EXPECT_DOUBLE_EQ(last.width, 200);
  EXPECT_DOUBLE_EQ(last.srcWidth, 400);
  // Zooming out far: the blown-up picture is cut down to ten windows, its source with it.
  const ZoomAnimationFrame huge = ComputeZoomAnimationFrame(400, 300, _FRECT{-40000, -30000, 40400, 30300}, 10);
  EXPECT_DOUBLE_EQ(huge.width, 4000);
  EXPECT_NEAR(huge.srcWidth, 400 * 4000 / 80400.0, 1e-9);
  EXPECT_NEAR(huge.height / huge.width, 60300 / 80400.0, 1e-12);
}

TEST(ViewPictures, TheTileCaptionNamesTheZoomLevelOnce) {
  EXPECT_EQ(TileCaptionText(u"地理院タイル", 15), u"地理院タイル (Zoomレベル 15）");
  EXPECT_EQ(TileCaptionText(u"標準地図 Zoomレベル 12", 15), u"標準地図 Zoomレベル 12");
}

}  // namespace

namespace {

TEST_F(ViewPaintPathTest, AControlPointAppearsInThePaintAndGoesWhenCleared) {
  AddSampleData();
  ShowView();
  doc->GetMgr()->SetKeyInt(u"CenterMarker", 0);
  Indirect() = 0;
  const std::shared_ptr<gfx::Bitmap> plain = view->RenderMap();
  doc->SetControlPoint(7, _FPOINT{1100, 820, 0});  // in a block, away from the lines
  const std::shared_ptr<gfx::Bitmap> marked = view->RenderMap();
  _FPOINT at{};
  ASSERT_TRUE(view->WorldToDevice(_FPOINT{1100, 820, 0}, at));
  int changed = 0;
  for (int y = int(at.y) - 20; y < int(at.y) + 20; ++y)
    for (int x = int(at.x) - 20; x < int(at.x) + 30; ++x)
      if (plain->GetPixel(x, y) != marked->GetPixel(x, y)) ++changed;
  EXPECT_GT(changed, 10);
  doc->ClearControlPoint(7);
  const std::shared_ptr<gfx::Bitmap> cleared = view->RenderMap();
  int left = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) left += plain->GetPixel(x, y) != cleared->GetPixel(x, y);
  EXPECT_EQ(left, 0);
}

}  // namespace
