// The multi-feature attribute chooser on the fake view: ring layout, symbols, hover tips and
// the ways it ends.
#include <gtest/gtest.h>

#include "app/tools/VltTrackMAttr.h"
#include "model/shapes/TRShape.h"
#include "tests/app/tools/drawing/DrawingToolTestSupport.h"

using namespace tool_test;

namespace {

class MAttrToolTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    if (IsSkipped()) return;
    MAttrTipPort& port = GetMAttrTipPort();
    port.showTip = [this](VltTrackView&, const POINT& screen, const _ITEMID& item) {
      tips.push_back(item);
      tipAt = screen;
    };
    port.hideTip = [this](VltTrackView&) { ++hidden; };
    auto shape = std::make_unique<TRShape>();
    shapes = shape.get();
    project->AddShape(shape.release());
  }
  void TearDown() override {
    KwTrack::EndAll();
    if (!IsSkipped()) GetMAttrTipPort() = MAttrTipPort{};
    DrawingToolTest::TearDown();
  }
  // n drawing-shape elements under the cursor.
  std::vector<_ITEMID> ShapeItems(int n) {
    std::vector<_ITEMID> items;
    for (int i = 0; i < n; ++i) {
      TRShape::TRPoint p;
      p.position = W(200, 150);
      _ITEMID id{};
      id.Kind = VltTrackMAttr::kShapeElementKind;
      id.LayerId = int32_t(shapes->GetId());
      id.ItemId = shapes->AddPoint(p);
      items.push_back(id);
    }
    return items;
  }
  VltTrackMAttr* Start(const _FPOINT& at, const std::vector<_ITEMID>& items) {
    std::unique_ptr<KwTrack> made = KwTrack::Create(u"VltTrackMAttr");
    auto* tool = dynamic_cast<VltTrackMAttr*>(made.get());
    if (!tool || KwTrack::Activate(tool) != 1) return nullptr;
    made.release();
    tool->ShowAttrTip(view1, at, items);
    tool->Begin();
    tool->DispatchMouseMove(view1, 0, at);
    return tool;
  }
  TRShape* shapes = nullptr;
  std::vector<_ITEMID> tips;
  POINT tipAt{};
  int hidden = 0;
};

TEST_F(MAttrToolTest, TwoCandidatesStandUpAndDownAsLightRedDiscs) {
  VltTrackMAttr* tool = Start(W(200, 150), ShapeItems(2));
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->GetTrackKind(), 11400);
  EXPECT_EQ(tool->level, 2);
  EXPECT_FALSE(tool->AllowViewHover());
  EXPECT_TRUE(tool->KeepOnLayerChange());
  EXPECT_EQ(tool->RingRadius(), 50);
  ASSERT_EQ(tool->Entries().size(), 2u);
  EXPECT_EQ(tool->Entries()[0].position.x, 200);
  EXPECT_EQ(tool->Entries()[0].position.y, 100);
  EXPECT_EQ(tool->Entries()[1].position.x, 200);
  EXPECT_EQ(tool->Entries()[1].position.y, 200);
  // No symbol: a translucent light red disc over the grey map.
  const gfx::Bitmap* frame = tool->Overlay()->WorkBuffer().get();
  ASSERT_TRUE(frame);
  const COLORREF disc = frame->GetPixel(200, 200 + 6);
  EXPECT_GT(int(GetRValue(disc)), int(GetGValue(disc)) + 50);
  EXPECT_EQ(frame->GetPixel(200, 200 + 9), RGB(128, 128, 128));
}

TEST_F(MAttrToolTest, TheRingRadiusDoublesFromFiveCandidates) {
  struct Case {
    int n, radius;
  } cases[] = {{2, 50}, {4, 50}, {5, 100}, {12, 100}};
  for (const Case& c : cases) {
    VltTrackMAttr* tool = Start(W(200, 150), ShapeItems(c.n));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->RingRadius(), c.radius) << c.n;
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
  }
}

TEST_F(MAttrToolTest, TheTipShowsOnlyWithinEightPixelsOfASymbol) {
  const std::vector<_ITEMID> items = ShapeItems(3);
  VltTrackMAttr* tool = Start(W(200, 150), items);
  ASSERT_TRUE(tool);
  const POINT top = tool->Entries()[0].position;
  tool->DispatchMouseHover(view1, 0, W(top.x + 8, top.y));
  EXPECT_TRUE(tips.empty());
  tool->DispatchMouseHover(view1, 0, W(top.x + 5, top.y + 5));
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].ItemId, items[0].ItemId);
  EXPECT_EQ(tips[0].Kind, VltTrackMAttr::kShapeElementKind);
  EXPECT_EQ(tipAt.x, view1.ClientToScreen(top).x);
}

TEST_F(MAttrToolTest, PointCandidatesCentreTheRingOnTheLastPoint) {
  std::vector<_ITEMID> items;
  for (POINT at : {POINT{150, 150}, POINT{180, 120}}) {
    const _FPOINT w = W(at.x, at.y);
    _ITEMID id{};
    id.Kind = 4;
    id.LayerId = int32_t(layer->GetId());
    id.ItemId = layer->AddPnt(1, &w, 0);
    items.push_back(id);
  }
  VltTrackMAttr* tool = Start(W(170, 130), items);
  ASSERT_TRUE(tool);
  POINT c{};
  view1.WorldToDevicePt(tool->Centre(), c);
  EXPECT_EQ(c.x, 180);
  EXPECT_EQ(c.y, 120);
  EXPECT_EQ(tool->Entries()[0].position.y, 70);
}

TEST_F(MAttrToolTest, MovingAwayEscapeAndTheRightButtonEndTheTool) {
  VltTrackMAttr* tool = Start(W(200, 150), ShapeItems(2));
  ASSERT_TRUE(tool);
  Move(tool, 200, 150 + 75);  // 1.5 R: still inside
  EXPECT_TRUE(Active(tool));
  Move(tool, 200, 150 + 76);
  EXPECT_FALSE(Active(tool));
  EXPECT_EQ(hidden, 1);

  tool = Start(W(200, 150), ShapeItems(2));
  tool->OnEscape();
  EXPECT_FALSE(Active(tool));

  tool = Start(W(200, 150), ShapeItems(2));
  tool->DispatchRButtonDown(view1, MK_RBUTTON, W(210, 150));
  EXPECT_FALSE(Active(tool));
  EXPECT_EQ(hidden, 3);
}

}  // namespace
