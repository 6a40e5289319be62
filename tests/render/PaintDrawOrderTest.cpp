// The paint's display mode, draw order and visibility overrides, and the overprint kinds.
#include "platform/gfx/RecordingDC.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;

DrawOrderCodes Codes(std::initializer_list<uint16_t> codes, uint8_t skip = 0) {
  DrawOrderCodes out;
  for (uint16_t c : codes) out.push_back(_VltPaintDrawOrder{skip, 0, c});
  return out;
}

TEST_F(PaintTest, AShortStoredOrderIsCompletedAtItsBuiltInPlaces) {
  VltDispMode mode;
  mode.DrawOrder() = Codes({2, 41}, 1);
  project.mode = &mode;
  gfx::RecordingDC dc;
  VltPaint paint;
  SetUpView(paint, &dc);
  const DrawOrderCodes& order = paint.DrawOrder();
  ASSERT_EQ(order.size(), 90u);
  const uint16_t head[] = {2, 42, 43, 44, 45, 31, 21, 511, 1511, 61, 33, 51};
  for (size_t i = 0; i < std::size(head); ++i) EXPECT_EQ(order[i].code, head[i]) << i;
  EXPECT_EQ(order[28].code, 41);
  EXPECT_EQ(order[28].skip, 1);  // stored entries keep their flag
  EXPECT_EQ(order[1].skip, 0);   // inserted ones are drawn
  EXPECT_EQ(paint.IsDispModeGiven(), 0);
  EXPECT_EQ(mode.DrawOrder().size(), 2u);  // the mode itself is not changed

  VltDispMode longer;
  DrawOrderCodes many;
  for (uint16_t i = 0; i < 95; ++i) many.push_back(_VltPaintDrawOrder{0, 0, uint16_t(5000 + i)});
  longer.DrawOrder() = many;
  paint.SetDisplayMode(&longer);
  EXPECT_EQ(paint.DrawOrder(), many);
  EXPECT_EQ(paint.IsDispModeGiven(), 1);
}

TEST_F(PaintTest, AProjectWithoutADisplayModeGetsTheBuiltInOrderAndPaintsNothing) {
  gfx::RecordingDC dc;
  VltPaint paint;
  SetUpView(paint, &dc);
  ASSERT_EQ(paint.DrawOrder().size(), 90u);
  EXPECT_EQ(paint.DrawOrder()[0].code, 41);
  EXPECT_EQ(paint.Paint(1), 0);
}

TEST_F(PaintTest, SetUpRefreshesTheModesLayerEntriesOnlyBelowAHundredLayers) {
  project.Add(u"roads");
  project.Add(u"rivers");
  project.Add(u"hidden", 0);
  VltDispMode mode;
  project.mode = &mode;
  gfx::RecordingDC dc;
  VltPaint small;
  SetUpView(small, &dc);
  ASSERT_EQ(mode.GetLayerDispModeCount(), 3);
  EXPECT_EQ(mode.GetLayerDispMode(0)->LayerTitle, u"\\roads");
  EXPECT_TRUE(mode.GetLayerDispMode(2)->LayerTitle.empty());  // hidden layers are not recorded

  VltDispMode big;
  project.mode = &big;
  project.extraLayerCount = 97;  // 100 layers
  VltPaint large;
  SetUpView(large, &dc);
  EXPECT_EQ(big.GetLayerDispModeCount(), 0);
}

TEST_F(PaintTest, AGivenModeOverridesLayerVisibilityUnlessSwitchedOff) {
  VltLayer& roads = project.Add(u"roads");
  VltLayer& rivers = project.Add(u"rivers");
  VltDispMode mode;
  LayerDispMode shown, hidden, stray;
  shown.LayerTitle = u"roads";
  shown.LayerStatus = 1;
  hidden.LayerTitle = u"rivers";
  hidden.LayerStatus = 2;
  stray.LayerTitle = u"nowhere";
  stray.LayerStatus = 1;
  mode.AddLayerDispMode(shown);
  mode.AddLayerDispMode(hidden);
  mode.AddLayerDispMode(stray);
  gfx::RecordingDC dc;
  VltPaint paint;
  SetUpView(paint, &dc);
  paint.SetDisplayMode(&mode);
  const auto& o = paint.LayerVisibilityOverrides();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.at(roads.GetId()), 1);
  EXPECT_EQ(o.at(rivers.GetId()), 0);

  KwWriteProfileInt(u"SystemEnvMgr", u"NoLayerDispMode", 1);
  VltPaint off;
  SetUpView(off, &dc);
  off.SetDisplayMode(&mode);
  EXPECT_TRUE(off.LayerVisibilityOverrides().empty());
}

TEST_F(PaintTest, CodesSortByTheirStepPositions) {
  VltPaint paint;
  paint.SetStepPosition(801, 5);
  paint.SetStepPosition(821, 2);
  std::vector<int32_t> codes{801, 899, 821};
  EXPECT_EQ(paint.SortCodesByDrawOrder(codes), 3);
  EXPECT_EQ(codes, (std::vector<int32_t>{899, 821, 801}));  // missing codes sit at 0
}

// ---- overprint kinds ----------------------------------------------------------------------

class OverPrintTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    layer = &project.Add(u"roads");
  }
  void SetUpPrint(VltPaint& paint) {
    paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 300, 2500);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(layer);
  }
  gfx::RecordingDC dc{nullptr, 300};
  VltLayer* layer = nullptr;
};

TEST_F(OverPrintTest, WithEveryKindOffNothingChanges) {
  VltPaint paint;
  SetUpPrint(paint);
  paint.SetupOverPrint(layer, kOverPrintText, 0);
  EXPECT_EQ(paint.GetClipDeviceRect().maxx, 1000);
  EXPECT_FALSE(dc.GetClipRegion().has_value());
  paint.EndOverPrint(0);
  EXPECT_FALSE(dc.GetClipRegion().has_value());
}

TEST_F(OverPrintTest, ATextMarginGrowsClipViewAndDeviceAndEndRestoresThem) {
  VltPaint paint;
  SetUpPrint(paint);
  paint.SetOverPrintKind(kOverPrintText, 1, 3);
  const double f = 3 / 25.4 * 300;  // 35.43 px
  paint.SetupOverPrint(layer, kOverPrintText, 0);
  EXPECT_NEAR(paint.GetClipDeviceRect().minx, -f, 1e-9);
  EXPECT_NEAR(paint.GetClipDeviceRect().maxy, 1000 + f, 1e-9);
  EXPECT_NEAR(f, 35.43, 0.01);
  EXPECT_NEAR(paint.GetViewRect().width, 1000 * (1 + 2 * f / 1000), 1e-9);
  EXPECT_NEAR(paint.GetDeviceRect().maxx, 1000 + f, 1e-9);
  // The world now reaches as far past the edge as the margin.
  EXPECT_NEAR(paint.GetWorldViewRect().maxx, 1000 + f, 1e-6);
  ASSERT_TRUE(dc.GetClipRegion().has_value());
  EXPECT_EQ(dc.GetClipBox().left, -36);
  EXPECT_EQ(paint.GetOverPrintMargin(kOverPrintText), 3);
  EXPECT_EQ(paint.GetOverPrintMargin(kOverPrintArc), 0);
  paint.EndOverPrint(0);
  EXPECT_EQ(paint.GetClipDeviceRect().maxx, 1000);
  EXPECT_EQ(paint.GetViewRect().width, 1000);
  EXPECT_NEAR(paint.GetWorldViewRect().maxx, 1000, 1e-6);
  EXPECT_EQ(dc.GetClipBox().right, 1000);
  EXPECT_EQ(paint.GetClipToViewFlag(), 0);
}

TEST_F(OverPrintTest, ALayerKeyRefusesTheMarginButTheClipFollowsTheModeBits) {
  layer->SetKeyInt(u"ArcOverPrintMode", 0);
  VltPaint paint;
  SetUpPrint(paint);
  paint.SetOverPrintKind(kOverPrintArc, 1, 2);
  paint.SetupOverPrint(layer, kOverPrintArc, 0);
  EXPECT_EQ(paint.GetClipDeviceRect().maxx, 1000);
  ASSERT_TRUE(dc.GetClipRegion().has_value());
  EXPECT_EQ(dc.GetClipBox().right, 1000);
  paint.EndOverPrint(0);
}

TEST_F(OverPrintTest, TextModeWordOneDrawsTextsWithoutAnyClip) {
  KwWriteProfileInt(u"SystemEnvMgr", u"TextOverPrintMode", 1);
  VltPaint paint;
  SetUpPrint(paint);
  paint.SetOverPrintKind(kOverPrintText, 1, 3);
  paint.ClipToView(1);
  paint.SetupOverPrint(layer, kOverPrintText, 0);
  EXPECT_FALSE(dc.GetClipRegion().has_value());
  paint.EndOverPrint(1);
  EXPECT_FALSE(dc.GetClipRegion().has_value());
}

TEST_F(OverPrintTest, LayerRectangleUnderOverprintIsTheGrownViewAndLeavesNothingChanged) {
  VltPaint paint;
  SetUpPrint(paint);
  _FRECT out;
  EXPECT_EQ(paint.SetupOverPrintForLayer(out, layer, 0), 0);  // all kinds off
  paint.SetOverPrintKind(kOverPrintArc, 1, 2);
  paint.SetOverPrintKind(kOverPrintPolygon, 1, 4);
  EXPECT_EQ(paint.SetupOverPrintForLayer(out, layer, 0), 1);
  const double f = 4 / 25.4 * 300;
  // Twice the grown view about its centre.
  EXPECT_NEAR(out.maxx - out.minx, 2 * (1000 + 2 * f), 1e-6);
  EXPECT_EQ(paint.GetClipDeviceRect().maxx, 1000);
  EXPECT_EQ(paint.SetupOverPrintForLayer(out, layer, 7), 0);  // unknown selector
}

}  // namespace
