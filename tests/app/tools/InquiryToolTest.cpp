// The attribute inquiry tool on the fake view (one unit per pixel: the default 3 mm aperture
// at 96 dpi is about 11 units) and the fake inquiry window.
#include <gtest/gtest.h>

#include "app/tools/VltTrackAttr.h"
#include "app/tools/VltTrackRP.h"
#include "model/db/VltDb.h"
#include "model/project/VltSysEnv.h"
#include "tests/app/tools/ToolTestSupport.h"

using namespace tool_test;

namespace {

class InquiryToolTest : public ToolTest {
 protected:
  VltTrackAttr* Start(int32_t mode) {
    auto* tool = new VltTrackAttr();
    tool->mode = mode;
    if (KwTrack::Activate(tool) != 1) {
      delete tool;
      return nullptr;
    }
    tool->Begin();
    return tool;
  }
  static int32_t AddPoint(VltLayer& to, _FPOINT p) { return to.AddPnt(1, &p, -999); }
  static int32_t AddArc(VltLayer& to, _FPOINT a, _FPOINT b) {
    const _FPOINT pts[2] = {a, b};
    return to.AddArc(pts, 2, -999);
  }
  void Click(VltTrackAttr* tool, _FPOINT p) { tool->DispatchLButtonDown(view1, MK_LBUTTON, p); }
  FakeInquiryWindow& Window() { return *services->window; }
  // Kind, layer and item of the window's entries.
  std::vector<std::tuple<int32_t, uint32_t, int32_t>> Entries() {
    std::vector<std::tuple<int32_t, uint32_t, int32_t>> out;
    for (const auto& e : Window().entries) out.emplace_back(e.item.Kind, uint32_t(e.item.LayerId), e.item.ItemId);
    return out;
  }
};

TEST_F(InquiryToolTest, AnyKindTriesPointsBeforeArcsAndHighlightsTheFind) {
  const int32_t arc = AddArc(*layer, {190, 152}, {210, 152});
  const int32_t point = AddPoint(*layer, {205, 150});
  VltTrackAttr* tool = Start(0);
  ASSERT_NE(services->window, nullptr);
  EXPECT_EQ(tool->GetTrackKind(), 11300);
  EXPECT_EQ(services->status.back(), u"属性照会中...");
  Click(tool, {200, 150});
  using E = std::tuple<int32_t, uint32_t, int32_t>;
  EXPECT_EQ(Entries(), (std::vector<E>{{kVltKindPnt, layer->GetId(), point}}));
  EXPECT_TRUE(layer->ItemHasFlags(kVltKindPnt, point, 0x20020000));
  EXPECT_FALSE(layer->ItemHasFlags(kVltKindArc, arc, 0x20000));
  ASSERT_EQ(services->flagMarks.size(), 1u);
  EXPECT_NEAR(services->flagMarks[0].x, 205, 1e-9);
  EXPECT_TRUE(Window().visible);
  // Arc mode reports the arc.
  tool->OnEscape();
  tool = Start(1);
  Click(tool, {200, 150});
  EXPECT_EQ(Entries(), (std::vector<E>{{kVltKindArc, layer->GetId(), arc}}));
}

TEST_F(InquiryToolTest, HitsOfEveryLayerNearestFirstAndExcludedLayersNeverAnswer) {
  VltLayer* other = AddLayer(u"Other", PlaneSystem());
  VltLayer* excluded = AddLayer(u"NoInquiry", PlaneSystem());
  VltLayer* keyed = AddLayer(u"Keyed", PlaneSystem());
  VltLayer* off = AddLayer(u"Off", PlaneSystem());
  const int32_t far = AddArc(*layer, {190, 156}, {210, 156});
  const int32_t near = AddArc(*other, {190, 151}, {210, 151});
  AddArc(*excluded, {190, 150}, {210, 150});
  excluded->NoAttrInq = 1;
  AddArc(*keyed, {190, 150.5}, {210, 150.5});
  AddArc(*off, {190, 150.2}, {210, 150.2});
  off->SetStatus(0);
  VltTrackAttr* tool = Start(1);
  // A table of the kind with "AttrInq" 0 passes the layer over too.
  auto table = std::make_unique<VltDb>();
  table->SetKeyInt(u"AttrInq", 0);
  keyed->SetDb(kVltKindArc, table.release(), 1);
  Click(tool, {200, 150});
  using E = std::tuple<int32_t, uint32_t, int32_t>;
  EXPECT_EQ(Entries(), (std::vector<E>{{kVltKindArc, other->GetId(), near}, {kVltKindArc, layer->GetId(), far}}));

  // The current layer is searched even while off; an excluded current layer still is not.
  layer->SetStatus(0);
  other->SetStatus(0);
  Click(tool, {200, 150});
  EXPECT_EQ(Entries(), (std::vector<E>{{kVltKindArc, layer->GetId(), far}}));
  layer->NoAttrInq = 1;
  const int32_t errors = services->beeps;
  Click(tool, {200, 150});
  EXPECT_EQ(services->beeps, errors + 1);
  EXPECT_EQ(services->status.back(), u"検索要素が見つかりません");
}

TEST_F(InquiryToolTest, TheHighlightMovesFromOneItemToTheNext) {
  const int32_t a = AddPoint(*layer, {100, 100});
  const int32_t b = AddPoint(*layer, {300, 200});
  VltTrackAttr* tool = Start(4);
  Click(tool, {100, 100});
  EXPECT_TRUE(layer->ItemHasFlags(kVltKindPnt, a, 0x20020000));
  Click(tool, {300, 200});
  EXPECT_TRUE(layer->ItemHasFlags(kVltKindPnt, b, 0x20020000));
  EXPECT_FALSE(layer->ItemHasFlags(kVltKindPnt, a, 0x20000));
  EXPECT_FALSE(layer->ItemHasFlags(kVltKindPnt, a, 0x70000000));
  // Ending takes the highlight away and closes the window.
  tool->OnEscape();
  EXPECT_FALSE(layer->ItemHasFlags(kVltKindPnt, b, 0x20000));
  EXPECT_EQ(services->windowsClosed, 1);
}

TEST_F(InquiryToolTest, ALayerInAnotherZoneIsSearchedAtTheConvertedPoint) {
  CoordInfoData zone10 = PlaneSystem();
  zone10.RectKei = 10;
  VltLayer* other = AddLayer(u"Zone10", zone10);
  // The current layer is zone 9: a click at (200, 150) of zone 9 is this point of zone 10.
  _FPOINT there;
  ASSERT_GT(layer->ToOtherZone(_FPOINT(200, 150), 10, there), 0);
  const int32_t point = AddPoint(*other, _FPOINT(there.x + 3, there.y));
  VltTrackAttr* tool = Start(4);
  Click(tool, {200, 150});
  ASSERT_EQ(Window().entries.size(), 1u);
  EXPECT_EQ(Window().entries[0].item.ItemId, point);
  // Reported (and marked) in the current layer's system, about 3 m from the click.
  EXPECT_NEAR(services->flagMarks.back().x, 200, 5);
  EXPECT_NEAR(services->flagMarks.back().y, 150, 5);
}

TEST_F(InquiryToolTest, AShiftedLayerIsFoundWhereItIsDrawn) {
  VltLayer* shifted = AddLayer(u"Shifted", PlaneSystem());
  const int32_t point = AddPoint(*shifted, {100, 100});
  // Drawn 50 pixels right: world (150, 100) on view 1.
  services->shiftOffset = POINT{50, 0};
  services->shiftedLayers = {shifted->GetId()};
  VltTrackAttr* tool = Start(4);
  Click(tool, {150, 100});
  ASSERT_EQ(Window().entries.size(), 1u);
  EXPECT_EQ(Window().entries[0].item.ItemId, point);
  EXPECT_NEAR(services->flagMarks.back().x, 150, 1e-9);
  // Where it is not drawn it is not found.
  Click(tool, {100, 100});
  EXPECT_EQ(services->status.back(), u"検索要素が見つかりません");
}

TEST_F(InquiryToolTest, HiddenWindowModeShowsTheWindowAtTheFirstResultStillDisabled) {
  project->GetSysEnv()->AttrInqMode = 1;
  AddPoint(*layer, {100, 100});
  VltTrackAttr* tool = Start(4);
  EXPECT_FALSE(Window().visible);
  EXPECT_FALSE(Window().enabled);
  Click(tool, {300, 250});
  EXPECT_FALSE(Window().visible);
  Click(tool, {100, 100});
  EXPECT_TRUE(Window().visible);
  EXPECT_FALSE(Window().enabled);
}

TEST_F(InquiryToolTest, ClosingTheWindowEndsTheToolAtTheNextMove) {
  VltTrackAttr* tool = Start(4);
  Window().closedByUser = true;
  tool->DispatchMouseMove(view1, 0, {10, 10});
  EXPECT_NE(VltTrack::GetActive(), tool);
}

TEST_F(InquiryToolTest, AddressReport) {
  VltAddressRecord record;
  record.prefecture = u"静岡県";
  record.town = u"浜松市";
  record.area = u"中区元城町";
  record.numbers[0] = 103;
  record.numbers[1] = 0;
  record.numbers[2] = 2;
  services->address = &record;
  VltTrackAttr* tool = Start(20);
  EXPECT_EQ(services->status.back(), u"住所照会 左（照会する位置を指定）   ESCキー（キャンセル）");
  // Without the geocoding data the click does nothing.
  Click(tool, {200, 150});
  EXPECT_TRUE(Window().texts.empty());
  services->geocoder = true;
  Click(tool, {200, 150});
  const std::vector<KwString> expected = {u"静岡県浜松市中区元城町103-2", u"静岡県", u"浜松市", u"", u"中区元城町",
                                          u"103", u"", u"2", u"", u""};
  EXPECT_EQ(Window().texts, expected);
  EXPECT_NEAR(services->searchHalfSize, 1000, 1);  // RGC/M in metres of the plane system
  services->address = nullptr;
  Click(tool, {200, 150});
  EXPECT_EQ(services->status.back(), u"指定の付近に住所参照データが見つかりませんでした");
}

}  // namespace

namespace {

using ControlPointToolTest = InquiryToolTest;

TEST_F(ControlPointToolTest, PicksTheNumberedPointAtTheClickOrNothingOnARightClick) {
  auto start = [&](int32_t number) {
    auto* tool = new VltTrackRP();
    tool->mode = number;
    EXPECT_EQ(KwTrack::Activate(tool), 1);
    tool->Begin();
    return tool;
  };
  VltTrackRP* tool = start(3);
  EXPECT_EQ(services->status.back(), u"標定点　位置指定中...  左（決定）  右（キャンセル）");
  EXPECT_TRUE(tool->KeepOnLayerChange());
  tool->DispatchRButtonDown(view1, MK_RBUTTON, {10, 10});
  tool->DispatchRButtonUp(view1, 0, {10, 10});
  EXPECT_NE(VltTrack::GetActive(), tool);
  EXPECT_TRUE(services->controlPoints.empty());
  // Point 3 picked twice keeps the second position (the last cursor position).
  for (const _FPOINT p : {_FPOINT(20, 30), _FPOINT(40, 50)}) {
    tool = start(3);
    tool->DispatchMouseMove(view1, 0, p);
    tool->DispatchLButtonDown(view1, MK_LBUTTON, p);
    EXPECT_NE(VltTrack::GetActive(), tool);
  }
  ASSERT_EQ(services->controlPoints.size(), 1u);
  EXPECT_EQ(services->controlPoints[3].x, 40);
  EXPECT_EQ(services->controlPoints[3].y, 50);
}

}  // namespace
