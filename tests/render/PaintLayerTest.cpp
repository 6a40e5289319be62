// The layer being drawn (semi coordinate conversion) and the lookups of its display
// settings through the paint's display mode.
#include <cmath>

#include "model/db/VltDbField.h"
#include "platform/gfx/RecordingDC.h"
#include "render/view/VltViewTransform.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;

void MakePlane(CoordInfo& c, int zone) {
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.JGD = 1;
  d.RectKei = zone;
  c.SetCoordParam(d);
}

void MakeDegrees(CoordInfo& c) {
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = 1;
  c.SetCoordParam(d);
}

class SemiConversionTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    reference = &project.Add(u"zone9");
    MakePlane(*reference, 9);
    mode.Block()[DispModeBlockAt::SemiCoordConv] = 1;
    project.mode = &mode;
  }
  // 2 m a pixel around (20000, 30000) of zone 9.
  void SetUpView(VltPaint& paint, double rotation = 0) {
    paint.Setup(nullptr, &dc, &project, _ROTRECT{20000, 30000, 2000, 2000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, rotation, 0, 5000);
    paint.UpdateViewTransform();
  }
  gfx::RecordingDC dc;
  VltDispMode mode;
  VltLayer* reference = nullptr;
};

TEST_F(SemiConversionTest, LayersOfTheSameZoneAreNotConverted) {
  VltLayer& same = project.Add(u"also9");
  MakePlane(same, 9);
  VltPaint paint;
  SetUpView(paint);
  _FPOINT corners[4];
  EXPECT_EQ(paint.BeginLayerCoordConversion(&same, 0, corners), 0);
  EXPECT_DOUBLE_EQ(corners[0].x, 19000);
  EXPECT_DOUBLE_EQ(corners[0].y, 29000);
  EXPECT_DOUBLE_EQ(corners[2].x, 21000);
  EXPECT_EQ(paint.BeginLayerCoordConversion(nullptr, 1, corners), 0);
}

// The zone-10 twins of three zone-9 points were computed once with PROJ:
//   cs2cs +proj=tmerc +lat_0=36 +lon_0=139.8333333333333 +k=0.9999 +ellps=GRS80
//     +to +proj=tmerc +lat_0=40 +lon_0=140.8333333333333 +k=0.9999 +ellps=GRS80
TEST_F(SemiConversionTest, PointsOfALayerInAnotherZoneLandWithinAPixelOfTheirTwins) {
  VltLayer& zone10 = project.Add(u"zone10");
  MakePlane(zone10, 10);
  const struct {
    _FPOINT zone9, zone10;
  } twins[] = {
      {{19500, 29500, 0}, {-70351.9750, -414179.4500, 0}},
      {{20500, 30500, 0}, {-69341.6471, -413189.7741, 0}},
      {{19200, 30700, 0}, {-70639.5845, -412976.3482, 0}},
  };
  for (double rotation : {0.0, 0.5}) {
    VltPaint paint;
    SetUpView(paint, rotation);
    _FPOINT want[3];
    for (int i = 0; i < 3; ++i) paint.WorldToDevice(twins[i].zone9, want[i]);
    paint.SetCurrentLayer(&zone10);
    EXPECT_EQ(paint.GetCurrentDrawLayer(), &zone10);
    for (int i = 0; i < 3; ++i) {
      _FPOINT got;
      paint.WorldToDevice(twins[i].zone10, got);
      EXPECT_NEAR(got.x, want[i].x, 1.0) << i << " rotation " << rotation;
      EXPECT_NEAR(got.y, want[i].y, 1.0) << i << " rotation " << rotation;
    }
    // The world view rectangle now is in the layer's own system.
    EXPECT_LT(paint.GetWorldViewRect().maxx, -60000);

    // Converting every point instead gives the same places.
    KwWriteProfileInt(u"SystemEnvMgr", u"SemiCoordCnvFull", 1);
    paint.SetCurrentLayer(&zone10);
    EXPECT_TRUE(paint.ViewTransform().IsConverting());
    _FPOINT got;
    paint.WorldToDevice(twins[0].zone10, got);
    EXPECT_NEAR(got.x, want[0].x, 1.0);
    KwWriteProfileInt(u"SystemEnvMgr", u"SemiCoordCnvFull", 0);
  }
}

TEST_F(SemiConversionTest, ADegreeCornerOutOfRangeKeepsTheBaseTransform) {
  VltLayer& deg = project.Add(u"deg");
  MakeDegrees(deg);
  VltPaint paint;
  // A view far beyond what a plane zone can reach.
  paint.Setup(nullptr, &dc, &project, _ROTRECT{4e7, 0, 4e7, 4e7, 0}, _FRECT{0, 0, 1000, 1000}, _FRECT{0, 0, 1000, 1000},
              0, 0, 5000);
  paint.UpdateViewTransform();
  const _FPOINT probe{4e7, 0, 0};
  _FPOINT before, after;
  paint.WorldToDevice(probe, before);
  EXPECT_EQ(paint.BeginLayerCoordConversion(&deg, 0, nullptr), -1);
  paint.WorldToDevice(probe, after);
  EXPECT_DOUBLE_EQ(after.x, before.x);
  EXPECT_DOUBLE_EQ(after.y, before.y);
}

TEST_F(SemiConversionTest, ModeSwitchOffLeavesLayersUnconvertedButFramesAreStillConverted) {
  mode.Block()[DispModeBlockAt::SemiCoordConv] = 0;
  VltLayer& zone10 = project.Add(u"zone10");
  MakePlane(zone10, 10);
  VltPaint paint;
  SetUpView(paint);
  paint.SetCurrentLayer(&zone10);
  EXPECT_NEAR(paint.GetWorldViewRect().minx, 19000, 1e-6);  // no conversion

  CoordInfo frame;
  MakePlane(frame, 10);
  const _FPOINT corners[4] = {{-70400, -414200, 0}, {-70400, -414100, 0}, {-70300, -414100, 0}, {-70300, -414200, 0}};
  frame.SetCorners(corners);
  _ROTRECT rect;
  _FPOINT out[4];
  ASSERT_EQ(paint.PrepareCoordConversion(&frame, rect, out), 1);
  EXPECT_NEAR(out[0].x, 19450, 60);  // now in zone 9
  EXPECT_NEAR(rect.cx, 19500, 100);
  EXPECT_EQ(paint.PrepareCoordConversion(nullptr, rect, out), 0);
}

// ---- lookups ------------------------------------------------------------------------------

class LookupTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    layer = &project.Add(u"roads");
    VltDb* db = layer->GetDb(1);
    db->AddFieldNamed(0, u"kind", 0, 16);
    db->AddFieldNamed(0, u"name", 0, 16);
    db->GetField(0)->RenderKey = 1;
    entry.LayerTitle = u"\\maps\\roads";
    entry.RenderNames[size_t(VltItemTypeToIndex(1))] = u"RoadStyle";
    mode.AddLayerDispMode(entry);
    project.mode = &mode;
    paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
  }
  gfx::RecordingDC dc;
  VltDispMode mode;
  LayerDispMode entry;
  VltLayer* layer = nullptr;
  VltPaint paint;
};

TEST_F(LookupTest, TheProjectsOwnModeLeavesTheLayersOwnSettings) {
  // Set-up refreshed the mode from the project; add the entry back under a folder path.
  mode.AddLayerDispMode(entry);
  EXPECT_EQ(paint.FindLayerDispMode(layer), nullptr);
  EXPECT_EQ(paint.GetLayerDisp(layer, 1, 0), layer->GetLayerDisp(1, 0));
  EXPECT_EQ(paint.GetLayerDisp(layer, 9, 0), nullptr);
}

TEST_F(LookupTest, AGivenModeMatchesByTheLastPathComponentAndNamesTheRenderParams) {
  VltDispMode given;
  given.AddLayerDispMode(entry);
  paint.SetDisplayMode(&given);
  const LayerDispMode* e = paint.FindLayerDispMode(layer);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(paint.GetLayerDisp(layer, 1, 1), &e->Disps[size_t(2 * VltItemTypeToIndex(1) + 1)]);
  RenderParams* style = reinterpret_cast<RenderParams*>(0x1000);  // only compared
  project.renderParams.push_back({u"RoadStyle", style});
  EXPECT_EQ(paint.GetLayerRenderParams(layer, 1), style);
  EXPECT_EQ(paint.GetLayerRenderParams(layer, 3), nullptr);  // no such name for polygons

  // A name with a leading backslash must match whole.
  layer->SetName(u"\\roads");
  EXPECT_EQ(paint.FindLayerDispMode(layer), nullptr);
}

TEST_F(LookupTest, RenderKeyFlagsComeFromTheEntryOnlyWhenItsFieldListFits) {
  VltDispMode given;
  LayerDispMode e = entry;
  LayerDispField f;
  f.RenderSubKey = 1;
  e.Fields[size_t(VltItemTypeToIndex(1))] = {f};  // one field short
  given.AddLayerDispMode(e);
  paint.SetDisplayMode(&given);
  std::vector<uint8_t> flags;
  EXPECT_EQ(paint.GetRenderKeyFlags(layer, 1, flags), 2);
  EXPECT_EQ(flags, (std::vector<uint8_t>{1, 0}));  // the database's own

  given.GetLayerDispMode(0)->Fields[size_t(VltItemTypeToIndex(1))] = {f, f};
  EXPECT_EQ(paint.GetRenderKeyFlags(layer, 1, flags), 2);
  EXPECT_EQ(flags, (std::vector<uint8_t>{2, 2}));
  EXPECT_EQ(paint.GetRenderKeyFlags(layer, 7, flags), 0);
}

TEST_F(LookupTest, WideAreaLayersFallBackOnTheWvecEntryThenOnProjectLayers) {
  VltLayer wide;
  wide.SetName(u"loaded.shp");
  VltDispMode given;
  LayerDispMode wvec;
  wvec.LayerTitle = u"_WVEC_";
  given.AddLayerDispMode(wvec);
  paint.SetDisplayMode(&given);
  paint.SetCurrentStep(821);
  paint.SetWideAreaSlot(u"slot", 1);
  const LayerDispMode* e = paint.FindLayerDispMode(&wide);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->LayerTitle, u"_WVEC_");

  // Without any entry, the project layer titled like the slot lends its settings.
  VltDispMode bare;
  paint.SetDisplayMode(&bare);
  VltLayer& slot = project.Add(u"slot");
  EXPECT_EQ(paint.GetLayerDisp(&wide, 1, 0), slot.GetLayerDisp(1, 0));
  // Outside the wide-area steps the layer keeps its own.
  paint.SetCurrentStep(101);
  EXPECT_EQ(paint.GetLayerDisp(&wide, 1, 0), wide.GetLayerDisp(1, 0));
}

TEST_F(LookupTest, WideAreaLabelColourAppliesAtStep801Only) {
  EXPECT_EQ(paint.GetLayerLabelColorOverride(), COLORREF(-1));
  KwWriteProfileColor(u"SystemEnvMgr", u"WvecFontColor", 0x0000FF);
  VltPaint coloured;
  coloured.SetCurrentStep(801);
  EXPECT_EQ(coloured.GetLayerLabelColorOverride(), 0x0000FFu);
  coloured.SetCurrentStep(821);
  EXPECT_EQ(coloured.GetLayerLabelColorOverride(), COLORREF(-1));
}

TEST_F(LookupTest, LabelSwitchesComeFromTheGivenEntrysFieldsBySet) {
  EXPECT_TRUE(paint.SelectItemAttrSwitches(layer, 1, 0).empty());  // own mode: the database's
  VltDispMode given;
  LayerDispMode e = entry;
  LayerDispField f;
  f.DispKeyF = 1;
  f.DispKeyB = 0;
  e.Fields[size_t(VltItemTypeToIndex(1))] = {f};
  e.LayerTitle = u"roads";
  given.AddLayerDispMode(e);
  paint.SetDisplayMode(&given);
  EXPECT_EQ(paint.SelectItemAttrSwitches(layer, 1, 0), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(paint.SelectItemAttrSwitches(layer, 1, 1), (std::vector<uint8_t>{0, 0}));
}

}  // namespace
