// Mesh-cell labels of per-layer step 523, and LAS point clouds copied over the painted
// view at step 61.
#include "model/base/LayerDisp.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayerItems.h"
#include "platform/gfx/DC.h"
#include "render/background/webmaps/DcGdiObjectCache.h"
#include "tests/render/SurfaceTestSupport.h"

namespace {

class MeshCellLabelsTest : public surface_test::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    base->SetMeshGrid(100, 100);
    for (auto [c, r] : {std::pair{3, 7}, {0, 0}, {50, 50}}) {
      VltMeshCell cell;
      cell.Column = c;
      cell.Row = r;
      base->AddMeshCell(&cell);
    }
    disp = base->GetLayerDisp(kVltKindMeshCell, 0);
    ASSERT_TRUE(disp);
    disp->LDAttrib[7] = 1;  // the column and row
  }
  // The labels drawn (measuring calls left out) on a w x h device showing `view`.
  std::vector<std::string> Labels(const _ROTRECT& view, int w = 1000, int h = 1000, int32_t set = 0) {
    Begin(view, w, h);
    const uint8_t frameGroup[4] = {1, 1, 0, 1};
    painting->DrawMeshCells(*paint, frameGroup, set, 523);
    std::vector<std::string> out;
    for (const auto& c : paint_test::DrawnShapes(dc))
      if (c.name == "DrawText") out.push_back(c.args.substr(c.args.find('"')));
    return out;
  }
  std::vector<std::string> Zoomed(int32_t set = 0) { return Labels(_ROTRECT{100, 100, 200, 200, 0}, 1000, 1000, set); }

  LayerDisp* disp = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(MeshCellLabelsTest, LabelsAppearOnlyWhenCellsAreLargeEnough) {
  // 100 columns over 1000 pixels: 1000 / 35 = 28.6 columns at most.
  EXPECT_EQ(Labels(_ROTRECT{500, 500, 1000, 1000, 0}), Texts{});
  // 20 x 20 cells in view; the cell at (50, 50) lies outside it.
  EXPECT_EQ(Zoomed(), (Texts{"\"3:7\" 256", "\"0:0\" 256"}));
  // Other step codes draw nothing.
  Begin(_ROTRECT{100, 100, 200, 200, 0});
  const uint8_t frameGroup[4] = {1, 1, 0, 1};
  painting->DrawMeshCells(*paint, frameGroup, 0, 1523);
  EXPECT_TRUE(paint_test::DrawnShapes(dc).empty());
}

TEST_F(MeshCellLabelsTest, RowAndColumnLimitsOfTheDevice) {
  surface_test::SetExtent(*base, {0, 0, 1050, 800});
  const _ROTRECT view{525, 400, 1050, 800, 0};
  // 30 columns on 1050 pixels (1050 / 35 = 30) still draw; 40 rows on 800 (800 / 20 = 40) do not.
  base->SetMeshGrid(30, 39);
  EXPECT_FALSE(Labels(view, 1050, 800).empty());
  base->SetMeshGrid(30, 40);
  EXPECT_TRUE(Labels(view, 1050, 800).empty());
  base->SetMeshGrid(31, 39);
  EXPECT_TRUE(Labels(view, 1050, 800).empty());
}

TEST_F(MeshCellLabelsTest, SelectionModeTwoLimitsTheCurrentLayerToSelectedCells) {
  base->GetDb(kVltKindMeshCell)->AddToSelection(1, true);
  base->GetLayerDisp(kVltKindMeshCell, 1)->LDAttrib[7] = 1;
  // Without a mode every cell is labelled and the selected one gets a circle.
  EXPECT_EQ(Zoomed().size(), 2u);
  EXPECT_EQ(dc.Calls("Ellipse").size(), 1u);
  // Mode 2: the current layer shows only its selected cell, without a circle.
  Begin(_ROTRECT{100, 100, 200, 200, 0});
  paint->SetSelectionMode(2);
  const uint8_t frameGroup[4] = {1, 1, 0, 1};
  painting->DrawMeshCells(*paint, frameGroup, 0, 523);
  EXPECT_EQ(dc.Calls("Ellipse").size(), 0u);
  int labels = 0;
  for (const auto& c : paint_test::DrawnShapes(dc)) labels += c.name == "DrawText";
  EXPECT_EQ(labels, 1);
  // Another layer's cells are all labelled, the selected one circled.
  VltLayer& other = project.Add(u"other");
  surface_test::SetExtent(other, {0, 0, 1000, 1000});
  other.SetMeshGrid(100, 100);
  for (auto [c, r] : {std::pair{3, 7}, {0, 0}}) {
    VltMeshCell cell;
    cell.Column = c;
    cell.Row = r;
    other.AddMeshCell(&cell);
  }
  other.GetDb(kVltKindMeshCell)->AddToSelection(1, true);
  other.GetLayerDisp(kVltKindMeshCell, 1)->LDAttrib[7] = 1;
  dc.Clear();
  paint->SetCurrentLayer(&other);
  painting->DrawMeshCells(*paint, frameGroup, 1, 523);
  EXPECT_EQ(dc.Calls("Ellipse").size(), 1u);
  labels = 0;
  for (const auto& c : paint_test::DrawnShapes(dc)) labels += c.name == "DrawText";
  EXPECT_EQ(labels, 2);
}

TEST_F(MeshCellLabelsTest, IndexAndFieldOnTwoLinesOrJoined) {
  VltDb* db = base->GetDb(kVltKindMeshCell);
  db->AddField(std::make_unique<VltDbField>(kVltTypeString));
  db->GetField(0)->DispKeyF = 1;
  db->SetValueText(0, 1, u"v", 0);
  project.sysEnv.labelSeparator = u" / ";
  EXPECT_EQ(Zoomed()[0], "\"3:7\nv\" 256");
  disp->Horzontal = 1;
  EXPECT_EQ(Zoomed()[0], "\"3:7 / v\" 256");
}

class LasPointCloudsTest : public surface_test::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    surfaces.cloudMode = 1;
    surfaces.params = &params;
    surfaces.mgr = &mgr;
  }
  // A 1000 x 600 view painted grey, then step 61.
  void Draw(gfx::DC& target) {
    paint = std::make_unique<VltPaint>();
    paint->Setup(nullptr, &target, &project, _ROTRECT{500, 300, 1000, 600, 0}, _FRECT{0, 0, 1000, 600},
                 _FRECT{0, 0, 1000, 600}, 0, 96, 2500);
    paint->UpdateViewTransform();
    if (painting->LasDisplayFlag(*paint) == 1) paint->DrawLasPointClouds();
  }

  surface_test::FakeClpParams params;
  surface_test::FakeClpMgr mgr;
};

TEST_F(LasPointCloudsTest, PointsLandOverWhatWasPainted) {
  auto bitmap = std::make_shared<gfx::Bitmap>(1000, 600, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(0x808080);
  gfx::CairoDC target(bitmap);
  mgr.pixels = {{0, 0, 0x0000FF}, {999, 599, 0x00FF00}, {500, 300, 0xFF0000}};
  Draw(target);
  EXPECT_EQ(mgr.seen.biWidth, 1000);
  EXPECT_EQ(mgr.seen.biHeight, 600);
  EXPECT_EQ(mgr.seen.biBitCount, 24);
  EXPECT_EQ(bitmap->GetPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(bitmap->GetPixel(999, 599), 0x00FF00u);
  EXPECT_EQ(bitmap->GetPixel(500, 300), 0xFF0000u);
  EXPECT_EQ(bitmap->GetPixel(1, 0), 0x808080u);
  EXPECT_EQ(bitmap->GetPixel(998, 599), 0x808080u);
}

TEST_F(LasPointCloudsTest, NothingIsCopiedWhenTheManagerDrawsNothingOrIsOff) {
  auto bitmap = std::make_shared<gfx::Bitmap>(1000, 600, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(0x808080);
  gfx::RecordingDC recording;
  mgr.result = 0;
  mgr.pixels = {{0, 0, 0x0000FF}};
  Draw(recording);
  EXPECT_EQ(mgr.calls, 1);
  EXPECT_TRUE(recording.Calls("StretchDIBits").empty());
  // Switch 0 or parameters off: the manager is not asked and nothing is copied.
  mgr.calls = 0;
  for (auto off : {std::function<void()>([&] { surfaces.cloudMode = 0; }),
                   std::function<void()>([&] { surfaces.cloudMode = 1, params.on = 0; }),
                   std::function<void()>([&] { params.on = 1, params.catalogue = 1; })}) {
    off();
    recording.Clear();
    Draw(recording);
    EXPECT_EQ(mgr.calls, 0);
    EXPECT_TRUE(recording.Calls("BitBlt").empty()) << "the view is not copied";
    EXPECT_TRUE(recording.Calls("StretchDIBits").empty());
  }
}

TEST(DcGdiObjectCache, EndingWithAnEmptyMapOnlySelectsTheNullBrush) {
  gfx::RecordingDC dc;
  dc.SelectObject(gfx::Brush::Solid(0x123456));
  { DcGdiObjectCache cache(dc); }
  EXPECT_EQ(dc.GetBrush().Log().style, gfx::BS_NULL);
}

}  // namespace
