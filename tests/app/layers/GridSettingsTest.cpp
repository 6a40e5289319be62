// The grid settings exchange: radio positions and grid types both ways for each reference
// style, interval positions, zones, the pen settings and the two projects written.
#include <gtest/gtest.h>

#include <memory>

#include "app/layers/grid/GridPenRows.h"
#include "app/layers/grid/GridSettings.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/render/RenderParams.h"
#include "platform/Runtime.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/layout/grid/GridDraw.h"
#include "support/TestSupport.h"

namespace {

class GridSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    KwSetProfilePath(KwUtf8ToUtf16((dir / "App.ini").string()).c_str());
    projectOwner = std::make_unique<VltMgr>();
    systemOwner = std::make_unique<VltMgr>();
    for (VltMgr* p : {&project(), &system()}) {
      auto* params = new RenderParams();
      ArcPen pen;
      pen.Range0 = pen.Range1 = kGridLinePen;
      pen.Color = RGB(1, 2, 3);
      pen.Color2 = RGB(4, 5, 6);
      pen.Style = 2;
      pen.Width = 0.3f;
      params->AddArcPens(&pen, 1, 0);
      p->SetDefaultRenderParams(params);
    }
  }
  void TearDown() override { KwSetProfilePath(u"@None"); }
  GridBlock Grid1(VltMgr& p) { return LoadGridParams(*p.GetDispMode(), 0); }
  void SetGrid1(VltMgr& p, int grid, int type, double space = 0) {
    GridBlock g = Grid1(p);
    g.Grid = uint8_t(grid), g.GridType = uint8_t(type);
    g.GridSpace[0] = g.GridSpace[1] = space;
    StoreGridParams(*p.GetDispMode(), 0, g);
  }

  Runtime runtime;
  trh_test::TempDir dir;
  VltMgr& project() { return *projectOwner; }
  VltMgr& system() { return *systemOwner; }
  std::unique_ptr<VltMgr> projectOwner, systemOwner;
};

TEST(GridSettingsTables, RadioAndTypeBothWays) {
  // Radio position → type for GridUtmEx 1, 2 and 0.
  const int ex1[] = {-1, 2, 1, 3, 5, 6, 7, 8, 9, 10, 19, 18, 15, 16, 17};
  const int ex2[] = {-1, 2, 1, 3, 5, 6, 7, 8, 9, 10, 29, 28, 25, 26, 27};
  const int ex0[] = {-1, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int r = 0; r < kGridRadioCount; ++r) {
    for (auto [ex, table] : {std::pair{1, ex1}, std::pair{2, ex2}, std::pair{0, ex0}}) {
      uint8_t grid = 1, type = 99;
      GridTypeOfRadio(r, ex, grid, type);
      EXPECT_EQ(grid, r == 0 ? 0 : 1);
      EXPECT_EQ(int(type), r == 0 ? 99 : table[r]) << r << " ex " << ex;
      if (r > 0 && ex != 0) {
        EXPECT_EQ(GridRadioOfType(1, type), r) << "the stored type opens on its radio";
      }
    }
  }
  for (int t : {11, 12, 13, 14}) EXPECT_EQ(GridRadioOfType(1, t), 0);
  for (int t : {4, 20, 21, 30, 33}) EXPECT_EQ(GridRadioOfType(1, t), 1);
  EXPECT_EQ(GridRadioOfType(0, 2), 0);
  EXPECT_NEAR(GridDegreeSpanAt(4), 1.0 / 60, 1e-15);
  EXPECT_EQ(GridMetreSpanAt(10), 100000);
  EXPECT_EQ(GridMetreSpanAt(11), 0);
}

TEST_F(GridSettingsTest, StoresTypeIntervalsZonesAndPens) {
  SetGrid1(project(), 1, 2, 0.1);
  GridDialogValues v = GridSettingsExchange::Load(project());
  EXPECT_EQ(v.typeChoice, 1);
  EXPECT_TRUE(v.havePen);
  EXPECT_EQ(v.colors[0], RGB(1, 2, 3));
  EXPECT_EQ(v.colors[1], RGB(4, 5, 6));
  EXPECT_EQ(v.penStyle, 2);
  EXPECT_EQ(v.penWidth, 3);

  v.degSpan = 4;  // 1 minute
  v.utmZonePos = 3;
  v.penWidth = 0;
  v.colors[2] = RGB(9, 9, 9);
  GridSettingsExchange::Store(project(), &system(), v);
  for (VltMgr* p : {&project(), &system()}) {
    const GridBlock g = Grid1(*p);
    EXPECT_EQ(g.Grid, 1);
    EXPECT_EQ(g.GridType, 2);
    EXPECT_EQ(g.GridAuto, 0);
    EXPECT_NEAR(g.GridSpace[0], 1.0 / 60, 1e-15);
    EXPECT_EQ(g.UtmZone, 53);
    EXPECT_EQ(p->GetKeyInt(u"@GridDegSpan", -1), 4);
    EXPECT_EQ(p->GetKeyColor(u"@GridTextColor12", 0), RGB(9, 9, 9));
    const ArcPen* pen = VltMgr::GetDefaultRenderParams(p)->GetArcPen(kGridLinePen, 1, nullptr);
    EXPECT_EQ(pen->Width, 0.0f) << "width position 0 stores 0 mm";
    EXPECT_EQ(pen->Style, 2u | 0x10200u);
    EXPECT_EQ(pen->Color2, RGB(9, 9, 9));
  }
  EXPECT_EQ(GridSettingsExchange::Load(project()).utmZonePos, 3) << "zone 53 opens at position 3";

  // "自動" stores (0, 0) and automatic; a mesh frame keeps the interval.
  v = GridSettingsExchange::Load(project());
  v.degSpan = 0;
  GridSettingsExchange::Store(project(), nullptr, v);
  EXPECT_EQ(Grid1(project()).GridAuto, 1);
  EXPECT_EQ(Grid1(project()).GridSpace[0], 0);
  SetGrid1(project(), 1, 2, 0.5);
  v = GridSettingsExchange::Load(project());
  v.typeChoice = 6;  // third mesh
  GridSettingsExchange::Store(project(), nullptr, v);
  EXPECT_EQ(Grid1(project()).GridType, 7);
  EXPECT_EQ(Grid1(project()).GridAuto, 0);
  EXPECT_EQ(Grid1(project()).GridSpace[0], 0.5);
}

TEST_F(GridSettingsTest, UntouchedOkKeepsATypeNoRadioShows) {
  KwWriteProfileInt(u"TRDOC", u"GridUtmEx", 2);
  for (int type : {12, 4, 21, 33}) {
    SetGrid1(project(), 1, type);
    GridDialogValues v = GridSettingsExchange::Load(project());
    GridSettingsExchange::Store(project(), nullptr, v);
    EXPECT_EQ(Grid1(project()).Grid, 1) << type;
    EXPECT_EQ(Grid1(project()).GridType, type);
  }
  // A changed radio does reach the display mode, with the reference style of "GridUtmEx".
  GridDialogValues v = GridSettingsExchange::Load(project());
  v.typeChoice = 12;  // "UTMグリッド10Km"
  GridSettingsExchange::Store(project(), nullptr, v);
  EXPECT_EQ(Grid1(project()).GridType, 25);
}

}  // namespace

namespace {

// The pen lists' rows: in the drop-down list the chosen row is filled orange; the closed
// list's selection field shows the chosen pen on white, a width as its text alone.
TEST(GridPenRows, TheSelectionFieldShowsTheSampleOnWhite) {
  auto count = [](const gfx::Bitmap& b, auto&& test) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += test(b.GetPixel(x, y) & 0xFFFFFF);
    return n;
  };
  const auto orange = [](COLORREF c) { return c == RGB(255, 192, 0) || c == RGB(255, 128, 0); };
  const auto black = [](COLORREF c) { return c == 0; };
  const struct {
    GridPenRowDrawer draw;
    int32_t item;
  } lists[] = {{DrawGridPenStyleRow, 2}, {DrawGridPenWidthRow, 5}};
  for (const auto& list : lists)
    for (bool inList : {true, false}) {
      auto bitmap = std::make_shared<gfx::Bitmap>(128, 26, gfx::BitmapFormat::Rgb24);
      bitmap->Fill(0x808080);
      {
        gfx::CairoDC dc(bitmap);
        list.draw(dc, RECT{0, 0, 128, 26}, list.item, list.item, false, inList);
      }
      EXPECT_EQ(count(*bitmap, orange) > 0, inList) << list.item << " " << inList;
      EXPECT_GT(count(*bitmap, black), 0) << "a sample or its text";
      EXPECT_EQ(bitmap->GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "on white";
    }
  // The width's field holds its text alone: nothing drawn right of the centred text.
  auto field = std::make_shared<gfx::Bitmap>(300, 26, gfx::BitmapFormat::Rgb24);
  {
    gfx::CairoDC dc(field);
    DrawGridPenWidthRow(dc, RECT{0, 0, 300, 26}, 20, 20, false, false);
  }
  int right = 0;
  for (int y = 0; y < 26; ++y)
    for (int x = 250; x < 300; ++x) right += (field->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_EQ(right, 0) << "no 2 mm sample line in the field";
}

}  // namespace
