// The drawing tool's windows under the display: the palette, the measure window, the circle
// method and radius dialogs and the element property dialog with their ids and texts.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <cstdlib>

#include "app/tools/drawing/CTRShapeDlg.h"
#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "app/tools/drawing/wx/TRShapeWindows.h"
#include "tests/app/tools/drawing/WindowShots.h"
#include "ui/colour/wx/KwColorButtonWnd.h"
#include "ui/controls/wx/KwStaticControlsWnd.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

KwDialogBase* FindShown(const char* title) {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<KwDialogBase*>(w); d && d->IsShown() && d->GetTitle() == wxString::FromUTF8(title)) return d;
  return nullptr;
}

TEST(TRShapeWindowsGui, PaletteAndMeasureWindow) {
  UI_REQUIRE_DISPLAY();
  TRShapeWindowsStartup();
  TRShapeToolHooks& hooks = GetTRShapeToolHooks();
  VltTrackTRShape* none = nullptr;
  std::unique_ptr<TRShapePaletteWindow> palette = hooks.makePalette(*none);
  palette->Show(true);
  ui_test::Settle(100);
  KwDialogBase* window = FindShown("作図機能");
  ASSERT_TRUE(window);
  const KwDialogProbe probe = static_cast<KwTableDialog*>(window)->Probe();
  EXPECT_EQ(probe.id, 2014);
  for (int32_t i = 0; i < kPaletteButtonCount; ++i) {
    const KwControlProbe* b = probe.Find(kPaletteFirstId + i);
    ASSERT_TRUE(b) << i;
    EXPECT_TRUE(b->enabled);
    EXPECT_EQ(window->Control(kPaletteFirstId + i)->GetToolTipText(), KwToWx(PaletteTooltip(i)));
  }
  palette->EnableButtons(2);
  for (int32_t i = 0; i < kPaletteButtonCount; ++i)
    EXPECT_EQ(window->Control(kPaletteFirstId + i)->IsEnabled(), kPaletteFirstId + i == kPaletteEditId) << i;
  ShowForALook("trshape-palette");
  palette->Destroy();
  ui_test::Settle(50);
  EXPECT_FALSE(palette->Exists());

  std::unique_ptr<TRShapeMeasureWindow> measure = hooks.makeMeasureWindow();
  ui_test::Settle(100);
  KwDialogBase* m = FindShown("図形の計測");
  ASSERT_TRUE(m);
  measure->SetResult(998.9, 0.9989, 0);
  EXPECT_EQ(m->ControlText(2101), u"999");
  EXPECT_EQ(m->ControlText(2102), u"1.0");
  EXPECT_EQ(m->ControlText(2752), u"メートル");
  measure->SetResult(2500000, 2.5, 1);
  EXPECT_EQ(m->ControlText(2753), u"平方キロメートル");
  ShowForALook("trshape-measure");
  measure->Destroy();
  ui_test::Settle(50);
  EXPECT_FALSE(measure->Exists());
}

TEST(TRShapeWindowsGui, CircleDialogs) {
  UI_REQUIRE_DISPLAY();
  for (int pixel : {0, 1})
    for (bool withMethod : {true, false}) {
      SCOPED_TRACE(testing::Message() << "pixel " << pixel << " method " << withMethod);
      CircleMethodChoice choice;
      choice.pixelMode = pixel;
      choice.radius = 250;
      wxDialog* d = CreateCircleMethodDialog(choice, withMethod, nullptr);
      d->Show(true);
      ui_test::Settle(50);
      const KwDialogProbe probe = static_cast<KwTableDialog*>(d)->Probe();
      EXPECT_EQ(probe.id, withMethod ? 2020 : 2099);
      const KwControlProbe* unit = probe.Find(2201);
      ASSERT_TRUE(unit);
      EXPECT_EQ(unit->items.size(), pixel ? 1u : 2u);
      EXPECT_EQ(unit->items[0], pixel ? u"Pixel" : u"メートル");
      EXPECT_EQ(unit->enabled, pixel == 0);
      EXPECT_EQ(static_cast<KwDialogBase*>(d)->ControlText(2101), u"250");
      if (withMethod) {
        ASSERT_TRUE(probe.Find(2402));
        EXPECT_EQ(probe.Find(2402)->text, u"半径を指定");
      }
      if (pixel && withMethod) ShowForALook("trshape-circle-method");
      d->Destroy();
      ui_test::Settle(20);
    }
}

TEST(TRShapeWindowsGui, PropertyDialogByKind) {
  UI_REQUIRE_DISPLAY();
  struct Case {
    int32_t kind;
    std::vector<int32_t> shown, hidden;
  } cases[] = {{1, {2201, 2202, 2310, 2311, 2101}, {2203, 2312, 2105, 2323, 2324}},
               {3, {2203, 2312, 2204, 2101}, {2201, 2313, 2205, 2105}},
               {11, {2105, 2101}, {2201, 2203, 2312}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CTRShapeMenuDlg logic(c.kind);
    wxDialog* d = CreateTRShapeMenuDialog(logic, nullptr);
    d->Show(true);
    ui_test::Settle(50);
    const KwDialogProbe probe = static_cast<KwTableDialog*>(d)->Probe();
    EXPECT_EQ(probe.id, 2098);
    EXPECT_EQ(probe.title, u"作図情報");
    for (int32_t id : c.shown) {
      ASSERT_TRUE(probe.Find(id)) << id;
      EXPECT_TRUE(probe.Find(id)->shown) << id;
    }
    for (int32_t id : c.hidden) {
      ASSERT_TRUE(probe.Find(id)) << id;
      EXPECT_FALSE(probe.Find(id)->shown) << id;
    }
    EXPECT_EQ(static_cast<KwDialogBase*>(d)->ControlText(2321), u"OK");
    if (c.kind == 1) {
      EXPECT_TRUE(probe.Find(2756)->shown) << "the label preview at the default size";
      ShowForALook("trshape-menu-point");
    }
    if (c.kind == 3) ShowForALook("trshape-menu-line");
    d->Destroy();
    ui_test::Settle(20);
  }
}

TEST(TRShapeWindowsGui, ClosingTheModalPropertyDialogConfirmsIt) {
  UI_REQUIRE_DISPLAY();
  CTRShapeMenuDlg logic(3);
  logic.line.width = 10;
  auto* d = static_cast<KwDialogBase*>(CreateTRShapeMenuDialog(logic, nullptr));
  d->CallAfter([d] {
    d->SetControlText(2101, u"川沿いの道");
    d->Close();  // what Esc and the close box do
  });
  EXPECT_EQ(static_cast<KwTableDialog*>(d)->RunModal(), IDOK);
  d->Destroy();
  ui_test::Settle(20);
  EXPECT_EQ(logic.line.name, u"川沿いの道");
  EXPECT_DOUBLE_EQ(logic.line.width, 10) << "the width list keeps the element's width";
}

TEST(TRShapeWindowsGui, HiddenLabelsHideThePreview) {
  UI_REQUIRE_DISPLAY();
  CTRShapeMenuDlg logic(1);
  logic.point.textScale = 0;
  wxDialog* d = CreateTRShapeMenuDialog(logic, nullptr);
  d->Show(true);
  ui_test::Settle(50);
  const KwDialogProbe probe = static_cast<KwTableDialog*>(d)->Probe();
  ASSERT_TRUE(probe.Find(2756));
  EXPECT_FALSE(probe.Find(2756)->shown);
  EXPECT_EQ(probe.Find(2202)->text, u"非表示");
  d->Destroy();
  ui_test::Settle(20);
}

TEST(TRShapeWindowsGui, ModelessPropertyWindow) {
  UI_REQUIRE_DISPLAY();
  TRShapeWindowsStartup();
  auto dialog = std::make_shared<CTRShapeMenuDlg>(1);
  dialog->existingElement = 1;
  dialog->point.textColor = 0xFF000000;
  std::unique_ptr<TRShapeMenuWindow> window = OpenTRShapeMenuWindow(dialog);
  ui_test::Settle(100);
  KwDialogBase* d = FindShown("作図情報");
  ASSERT_TRUE(d);
  ASSERT_TRUE(window->Exists());
  const KwDialogProbe probe = static_cast<KwTableDialog*>(d)->Probe();
  for (int32_t id : {2323, 2324}) {
    ASSERT_TRUE(probe.Find(id)) << id;
    EXPECT_TRUE(probe.Find(id)->shown) << "an existing element offers delete and copy";
  }
  EXPECT_TRUE(dynamic_cast<KwImageStaticWnd*>(d->Control(2753))) << "the icon preview";
  EXPECT_EQ(d->ControlText(2321), u"確定");
  EXPECT_FALSE(d->Control(2321)->IsEnabled());
  EXPECT_EQ(d->ControlText(2322), u"終了");

  // A colour picked shows in the label preview and reaches the element at once.
  auto* colour = dynamic_cast<KwColorButtonWnd*>(d->Control(2311));
  ASSERT_TRUE(colour);
  colour->Button().OnColorChosen(RGB(255, 0, 0));
  ui_test::Settle(50);
  auto* preview = dynamic_cast<KwStaticTextWnd*>(d->Control(2756));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->Ctrl().TextColor(), RGB(255, 0, 0));
  EXPECT_EQ(dialog->point.textColor, 0xFF0000FFu);

  dialog->SetModelessState(true);
  EXPECT_EQ(d->ControlText(2322), u"取消");
  EXPECT_TRUE(d->Control(2321)->IsEnabled());
  ShowForALook("trshape-menu-modeless");
  // The close box with no tool running: nothing uses the window, it goes.
  d->Close();
  ui_test::Settle(50);
  EXPECT_FALSE(window->Exists());
}

}  // namespace
