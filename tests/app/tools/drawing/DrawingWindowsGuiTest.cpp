// The drawing tools' windows under the display: the attribute dialog 2100 and the circle
// settings dialog 2101 with their controls and texts.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/odcombo.h>

#include <cstdlib>

#include "app/tools/drawing/CAttrTrackMenuDlg.h"
#include "app/tools/drawing/wx/DrawingToolWindows.h"
#include "model/db/VltFieldType.h"
#include "tests/app/tools/drawing/WindowShots.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

KwDialogProbe ProbeOf(wxDialog* dialog) { return static_cast<KwTableDialog*>(dialog)->Probe(); }

TEST(DrawingWindowsGui, TheAttributeDialogShowsItsButtonsAndRows) {
  UI_REQUIRE_DISPLAY();
  DrawingToolWindowsStartup();
  for (int32_t edit : {0, 1}) {
    SCOPED_TRACE(edit);
    CAttrTrackMenuDlg logic;
    logic.editExisting = edit;
    logic.rows = {{0, kVltTypeString, u"名称", u"公園"},
                  {1, kVltTypeTextAlign, u"配置", u"右下"},
                  {2, kVltTypeCircle, u"@Circle", u"サークル型"}};
    ASSERT_TRUE(logic.CreateAndShow());
    logic.SetEditState(edit);
    ui_test::Settle(100);
    ASSERT_TRUE(logic.WindowExists());
    wxDialog* dialog = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->GetTitle() == wxString::FromUTF8("属性"))
        dialog = d;
    ASSERT_NE(dialog, nullptr);
    const KwDialogProbe probe = ProbeOf(dialog);
    EXPECT_EQ(probe.id, 2100);
    // The list's place holds the property list.
    wxWindow* list = static_cast<KwTableDialog*>(dialog)->Control(2501);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsShown());
    EXPECT_GE(list->GetSize().GetHeight(), 100);
    const struct {
      int32_t id;
      const char16_t* text;
      bool shown;
      bool enabled;
    } buttons[] = {{2321, edit ? u"確定" : u"OK", true, edit == 1},
                   {2322, edit ? u"取消" : u"終了", true, true},
                   {2323, u"削除...", edit == 1, edit == 1},
                   {2324, u"コピー", edit == 1, edit == 1}};
    for (const auto& b : buttons) {
      const KwControlProbe* control = probe.Find(b.id);
      ASSERT_TRUE(control) << b.id;
      // The program's own buttons carry their text as their label.
      EXPECT_EQ(static_cast<KwDialogBase*>(dialog)->ControlText(b.id), b.text) << b.id;
      EXPECT_EQ(control->shown, b.shown) << b.id;
      EXPECT_EQ(control->enabled, b.enabled) << b.id;
    }
    ShowForALook(edit ? "attr-edit" : "attr-add");
    logic.DestroyWindow();
    ui_test::Settle(50);
    EXPECT_FALSE(logic.WindowExists());
  }
}

TEST(DrawingWindowsGui, TheCircleDialogShowsTheRecordsSteps) {
  UI_REQUIRE_DISPLAY();
  CircleRecord record;
  record.SetLine(0x0000FF, float(3 / 96.0 * 25.4), 255);
  record.SetFill(0x00FF00, 0);
  const CircleRecord before = record;
  wxDialog* dialog = CreateCircleDialog(record, nullptr);
  ASSERT_NE(dialog, nullptr);
  dialog->Show();
  ui_test::Settle(100);
  const KwDialogProbe probe = ProbeOf(dialog);
  EXPECT_EQ(probe.id, 2101);
  EXPECT_EQ(probe.title, u"サークル型設定");
  ASSERT_TRUE(probe.Find(2204) && probe.Find(2205) && probe.Find(2203));
  EXPECT_EQ(probe.Find(2204)->text, u"透過なし");
  EXPECT_EQ(probe.Find(2205)->text, u"100 %");
  auto* widths = dynamic_cast<wxOwnerDrawnComboBox*>(static_cast<KwTableDialog*>(dialog)->Control(2203));
  ASSERT_TRUE(widths);
  EXPECT_EQ(widths->GetCount(), 6u);
  EXPECT_EQ(widths->GetSelection(), 1) << "0.8 mm is 3 pixels: entry 1";
  EXPECT_EQ(probe.Find(2204)->items.size(), 11u);
  ShowForALook("circle");
  static_cast<KwTableDialog*>(dialog)->EndWith(IDCANCEL);
  dialog->Destroy();
  ui_test::Settle(50);
  EXPECT_EQ(record.bytes, before.bytes) << "cancel leaves the record as it was";
}

}  // namespace
