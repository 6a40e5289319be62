// The property dialog's values and the drawing palette's commands, without windows.
#include <gtest/gtest.h>

#include "app/doc/DocViewDialogs.h"
#include "app/tools/drawing/CTRShapeDlg.h"
#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "graphics/KwDib.h"
#include "model/render/RenderParams.h"
#include "model/shapes/TRShapeUndo.h"
#include "tests/app/tools/drawing/DrawingToolTestSupport.h"

using namespace tool_test;

namespace {

TEST(TRShapeMenuDlgTest, PointScalesAndLabelSizesRoundTrip) {
  struct Case {
    double iconScale;
    int32_t iconEntry;
    double storedIcon;
    double labelFactor;
    int32_t labelEntry;
    double storedLabel;
  } cases[] = {{3.0, 3, 2.0, 1.3, 2, 1.2}, {0.5, 0, 0.5, 0, 0, 0},   {1.0, 1, 1.0, 1.0, 1, 1.0},
               {1.5, 2, 1.5, 2.4, 3, 2.0}, {0.2, 0, 0.5, 9.0, 5, 4.0}, {1.9, 2, 1.5, 3.2, 4, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "icon " << c.iconScale << ", label " << c.labelFactor);
    CTRShapeMenuDlg dialog(1);
    dialog.point.iconScale = c.iconScale;
    dialog.point.textScale = c.labelFactor;
    dialog.Open();
    EXPECT_EQ(dialog.iconScaleEntry, c.iconEntry);
    EXPECT_EQ(dialog.labelSizeEntry, c.labelEntry);
    dialog.SaveControls();
    EXPECT_DOUBLE_EQ(dialog.point.iconScale, c.storedIcon);
    EXPECT_DOUBLE_EQ(dialog.point.textScale, c.storedLabel);
  }
  EXPECT_EQ(CTRShapeMenuDlg::LabelSizeEntries()[2], u"1.2 (12px)");
  EXPECT_EQ(CTRShapeMenuDlg::LabelPreviewHeight(0), 0) << "非表示 hides the preview";
  EXPECT_EQ(CTRShapeMenuDlg::LabelPreviewHeight(2), 12);
}

TEST(TRShapeMenuDlgTest, TransparencyIndexAndAlpha) {
  EXPECT_EQ(AlphaToTransparencyIndex(0x7F0000FFu), 5);
  EXPECT_EQ(TransparencyIndexToAlpha(5), 0x7Fu << 24);
  EXPECT_EQ(TransparencyIndexToAlpha(10), 0u);
  EXPECT_EQ(TransparencyIndexToAlpha(0), 0xFFu << 24);
  EXPECT_EQ(AlphaToTransparencyIndex(0xFF000000u), 0);
  EXPECT_EQ(AlphaToTransparencyIndex(0x00FFFFFFu), 10);
  // A polygon's colours through the dialog keep their colour and take the chosen alpha.
  CTRShapeMenuDlg dialog(4);
  dialog.polygon.lineColor = 0x7F0000FF;
  dialog.polygon.fillColor = 0xFF00FF00;
  dialog.polygon.width = 10;
  dialog.Open();
  EXPECT_EQ(dialog.lineTransparency, 5);
  EXPECT_EQ(dialog.fillTransparency, 0);
  EXPECT_EQ(dialog.widthEntry, 3);
  dialog.fillTransparency = 10;
  dialog.SaveControls();
  EXPECT_EQ(dialog.polygon.lineColor, 0x7F0000FFu);
  EXPECT_EQ(dialog.polygon.fillColor, 0x0000FF00u);
  EXPECT_DOUBLE_EQ(dialog.polygon.width, 10);
  const std::vector<KwString> entries = CTRShapeMenuDlg::TransparencyEntries();
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[0], u"透過なし");
  EXPECT_EQ(entries[5], u" 50 %");
  EXPECT_EQ(CTRShapeMenuDlg::WidthLabel(0), u" 1 px");
  EXPECT_EQ(CTRShapeMenuDlg::WidthLabel(5), u"25 px");
}

TEST(TRShapeMenuDlgTest, InformationAsTableOrFreeText) {
  CTRShapeMenuDlg dialog(3);
  dialog.line.description = u"<b>説明</b>";
  dialog.line.properties = {{u"a", u"1"}};
  dialog.Open();
  EXPECT_EQ(dialog.infoMode, 1) << "a description opens as free text";
  EXPECT_EQ(dialog.freeText, u"<b>説明</b>");
  dialog.SaveControls();
  EXPECT_TRUE(dialog.line.properties.empty()) << "free text drops the rows";
  EXPECT_EQ(dialog.line.description, u"<b>説明</b>");

  dialog.infoMode = 0;
  dialog.itemName = u"開館時間";
  dialog.itemValue = u"10時";
  dialog.OnInfoCommand(2301);
  dialog.itemName.clear();
  dialog.itemValue.clear();
  dialog.OnInfoCommand(2301);
  EXPECT_EQ(dialog.rows.size(), 2u) << "an empty row is not added";
  dialog.selectedRows = {1};
  dialog.OnRowSelected();
  EXPECT_EQ(dialog.itemName, u"開館時間");
  dialog.itemValue = u"9時";
  dialog.OnInfoCommand(2303);
  EXPECT_EQ(dialog.rows[1].second, u"9時");
  dialog.selectedRows = {0};
  dialog.OnInfoCommand(2302);
  dialog.SaveControls();
  EXPECT_TRUE(dialog.line.description.empty()) << "table mode empties the description";
  ASSERT_EQ(dialog.line.properties.size(), 1u);
  EXPECT_EQ(dialog.line.properties[0].first, u"開館時間");

  dialog.OnInfoCommand(2306);
  EXPECT_EQ(dialog.freeText, u"<b>説明</b><a href=\"\" target=\"_blank\"></a>");
}

TEST(TRShapeMenuDlgTest, IconsAndTexts) {
  CTRShapeMenuDlg point(1);
  point.point.iconUrl = u"unknown-icon.png";
  point.Open();
  EXPECT_EQ(point.iconId, 1) << "an icon the table does not hold opens as icon 1";
  point.iconId = -1;
  point.SaveControls();
  EXPECT_TRUE(point.point.iconUrl.empty()) << "the list's no-icon choice";
  CTRShapeMenuDlg text(11);
  text.point.html = u"ラベル";
  text.point.iconUrl = u"x";
  text.Open();
  EXPECT_EQ(text.html, u"ラベル");
  text.html = u"新しい";
  text.SaveControls();
  EXPECT_EQ(text.point.html, u"新しい");
  EXPECT_TRUE(text.point.iconUrl.empty());
}

TEST(TRShapeMenuDlgTest, IconPreviewSizeAndPicture) {
  // A 4 x 4 icon of code 7 in dark grey.
  RenderParams symbols;
  PntPat pat;
  pat.Range0 = pat.Range1 = 7;
  PntPat::SetImage(&pat, std::make_shared<std::vector<uint8_t>>(NewDib(nullptr, 4, 4, 24, nullptr, 0, 0x40)));
  pat.Spot = {2, 2};
  symbols.AddPntPats(&pat, 1, 0);
  struct Case {
    int32_t iconId, scaleEntry, side;
    bool drawn;
  } cases[] = {{7, 0, 10, true}, {7, 1, 20, true}, {7, 3, 40, true}, {7, -1, 20, true}, {99, 2, 30, false}, {-1, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "icon " << c.iconId << " entry " << c.scaleEntry);
    CTRShapeMenuDlg dialog(1);
    dialog.iconId = c.iconId;
    dialog.iconScaleEntry = c.scaleEntry;
    const PackedDib dib = dialog.IconPreview(&symbols);
    if (c.side == 0) {
      EXPECT_TRUE(dib.empty()) << "no icon, no picture";
      continue;
    }
    const std::optional<gfx::DibView> view = ViewDib(&dib);
    ASSERT_TRUE(view);
    EXPECT_EQ(int(view->Width()), c.side);
    EXPECT_EQ(int(view->Height()), c.side);
    auto rgb = [&](int x, int y) { return view->Pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(0, 0), 0xFFFFFFu) << "white ground";
    EXPECT_EQ(rgb(c.side / 2, c.side / 2) != 0xFFFFFFu, c.drawn) << "the icon at the centre";
  }
}

TEST(TRShapeMeasureTextsTest, LengthAndArea) {
  const MeasureTexts length = MakeMeasureTexts(998.9, 0.9989, false);
  EXPECT_EQ(length.value, u"999");
  EXPECT_EQ(length.kilo, u"1.0");
  EXPECT_EQ(length.unit, u"メートル");
  EXPECT_EQ(MakeMeasureTexts(1, 0, true).kiloUnit, u"平方キロメートル");
}

// ---- the palette over the running tool ----

class TRShapePaletteTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    if (IsSkipped()) return;
    TRShapeUndo::ClearAll();
    layer->SetCoordParam(DegreeSystem(_FPOINT(139.7, 35.6)));
    view1.Show(_FPOINT(139.7, 35.6), 1e-5);
    GetTRShapeToolHooks().runCircleMethodDialog = [this](CircleMethodChoice& c) {
      pixelShown = c.UnitEntries();
      c.method = method;
      c.radius = radius;
      c.unit = unit;
      return true;
    };
    tool = StartTool<VltTrackTRShape>(u"VltTrackTRShape", 0, {});
  }
  void TearDown() override {
    KwTrack::EndAll();
    if (!IsSkipped()) GetTRShapeToolHooks() = TRShapeToolHooks{};
    DrawingToolTest::TearDown();
  }
  VltTrackTRShape* tool = nullptr;
  CTRShapeDlg palette;
  int32_t method = 1, unit = 0;
  double radius = 100;
  std::vector<KwString> pixelShown;
};

TEST_F(TRShapePaletteTest, RadiusLimits) {
  ASSERT_TRUE(tool);
  struct Case {
    int32_t id;
    double radius;
    int32_t unit;
    int32_t mode;
    double fixed;
    bool refused;
  } cases[] = {
      {2304, 2999.999, 1, 5, 2999999, false}, {2304, 3000, 1, 0, 0, true},   {2304, 0, 0, 0, 0, false},
      {2311, 499, 0, 51, 499, false},         {2311, 500, 0, 0, 0, true},    {2304, 250, 0, 5, 250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " radius " << c.radius);
    tool->SetMode(0, 0);
    services->boxes.clear();
    radius = c.radius;
    unit = c.unit;
    palette.OnCommand(c.id);
    EXPECT_EQ(tool->mode, c.mode);
    EXPECT_NEAR(tool->fixedRadius, c.fixed, 1e-3);
    ASSERT_EQ(services->boxes.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(services->boxes[0], c.id == 2311 ? u"指定の半径値が大き過ぎます(500pixel超)" : u"指定の半径値が大き過ぎます");
    }
    EXPECT_EQ(pixelShown.size() == 1 && pixelShown[0] == u"Pixel", c.id == 2311) << "the unit list in pixel mode";
  }
  method = 0;
  palette.OnCommand(2304);
  EXPECT_EQ(tool->mode, 5);
  EXPECT_EQ(tool->fixedRadius, 0) << "drag method";
}

TEST_F(TRShapePaletteTest, TheDocumentsCircleCommandsAskTheRadiusDialog) {
  ASSERT_TRUE(GetDocViewDialogs().radiusDialog) << "the circle commands have their radius dialog";
  double value = 0;
  int32_t unitChosen = -1;
  EXPECT_FALSE(GetDocViewDialogs().radiusDialog(false, value, unitChosen)) << "no window: nothing asked";
  std::vector<int32_t> asked;
  GetTRShapeToolHooks().runRadiusDialog = [&](CircleMethodChoice& c) {
    asked.push_back(c.pixelMode);
    c.radius = 2.5;
    c.unit = 1;
    return c.pixelMode == 0 || radius > 0;
  };
  ASSERT_TRUE(GetDocViewDialogs().radiusDialog(false, value, unitChosen));
  EXPECT_DOUBLE_EQ(value, 2.5);
  EXPECT_EQ(unitChosen, 1) << "kilometres, which the command converts";
  ASSERT_TRUE(GetDocViewDialogs().radiusDialog(true, value, unitChosen));
  EXPECT_EQ(unitChosen, 0) << "a marker radius is in pixels whatever the list says";
  radius = 0;
  EXPECT_FALSE(GetDocViewDialogs().radiusDialog(true, value, unitChosen)) << "cancelled";
  EXPECT_EQ(asked, (std::vector<int32_t>{0, 1, 1}));
}

TEST_F(TRShapePaletteTest, PixelModeKeepsTheStoredUnit) {
  CircleMethodChoice metres;
  metres.unit = 1;
  metres.SaveSettings(true);
  CircleMethodChoice pixels;
  pixels.pixelMode = 1;
  pixels.LoadSettings();
  EXPECT_EQ(pixels.unit, 0);
  pixels.radius = 42;
  pixels.SaveSettings(true);
  CircleMethodChoice again;
  again.LoadSettings();
  EXPECT_EQ(again.unit, 1);
  EXPECT_DOUBLE_EQ(again.radius, 42) << "the radius key is shared";
}

TEST_F(TRShapePaletteTest, EditLatchModesAndDeletion) {
  ASSERT_TRUE(tool);
  palette.OnCommand(2306);
  EXPECT_EQ(tool->mode, 10);
  for (int i = 0; i < kPaletteButtonCount; ++i) EXPECT_EQ(palette.enabled[size_t(i)], i == 5) << i;
  palette.OnCommand(2306);
  EXPECT_EQ(tool->mode, 0);
  for (bool on : palette.enabled) EXPECT_TRUE(on);

  palette.OnCommand(2302);
  EXPECT_EQ(tool->mode, 3);
  palette.OnCommand(2312);
  EXPECT_EQ(tool->mode, 11);
  palette.OnCommand(2305);
  EXPECT_EQ(tool->mode, 9);
  EXPECT_FALSE(palette.windowEnabled);

  palette.OnCommand(2309);
  ASSERT_FALSE(services->boxes.empty());
  EXPECT_EQ(services->boxes.back(), u"図形を選択して下さい");
  TRShape* shape = GetDrawingShape(project.get(), 0, false);
  ASSERT_TRUE(shape);
  TRShape::TRPoint p;
  p.position = W(100, 100);
  shape->AddPoint(p);
  shape->AddPoint(p);
  tool->SetMode(0, 0);
  tool->selected = 2;
  palette.OnCommand(2309);
  EXPECT_EQ(shape->GetElementCount(), 1);
  palette.OnCommand(2307);
  EXPECT_EQ(shape->GetElementCount(), 2) << "undo";
  palette.OnCommand(2308);
  EXPECT_EQ(shape->GetElementCount(), 1) << "redo";

  services->boxAnswer = 7;  // No
  palette.OnCommand(2310);
  EXPECT_EQ(shape->GetElementCount(), 1);
  services->boxAnswer = 6;  // Yes
  palette.OnCommand(2310);
  EXPECT_EQ(shape->GetElementCount(), 0);
  EXPECT_FALSE(Active(tool)) << "deleting all ends the tool";
  EXPECT_EQ(TRShapeUndo::GetUndoLabel(nullptr), 0);
}

TEST_F(TRShapePaletteTest, TheTimerEndsTheToolOnceItsShapeIsGone) {
  ASSERT_TRUE(tool);
  palette.OnTimer(kPaletteTimerId);
  EXPECT_TRUE(Active(tool));
  EXPECT_TRUE(palette.shape);
  project->RemoveShape(0, true, true);
  palette.OnTimer(kPaletteTimerId);
  EXPECT_FALSE(Active(tool));
}

}  // namespace
