// The measurement result window and the measuring tool's properties dialog under a display.
// With TRH_MEASURE_SHOT set to a path prefix the screen is saved while each window is up.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include <string>

#include "app/tools/VltTrack.h"
#include "app/tools/wx/CMeasureMsgDlg.h"
#include "foundation/KwProfile.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxCommands.h"
#include "ui/base/wx/KwWxText.h"

namespace {

void Shot(const char* suffix) {
  const char* base = std::getenv("TRH_MEASURE_SHOT");
  if (!base) return;
  ui_test::Settle(300);
  const std::string file = std::string(base) + suffix + ".png";
  setenv("TRH_MEASURE_SHOT_FILE", file.c_str(), 1);
  ui_test::ShotIfAsked("TRH_MEASURE_SHOT_FILE");
}

// A tool that counts its Esc keys.
class EscTool : public VltTrack {
 public:
  void OnEscape() override { ++escapes; }
  int escapes = 0;
};

}  // namespace

TEST(MeasureDialogsGui, ResultWindowShowsItsRowsCopiesAndClears) {
  UI_REQUIRE_DISPLAY();
  RegisterMeasureDialogs();
  KwWriteProfileInt(u"MeasureMsgDlg", u"XPos", 60);
  KwWriteProfileInt(u"MeasureMsgDlg", u"YPos", 70);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(400, 300), wxSize(300, 200));
  std::vector<uint32_t> commands;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(KwCommandOfId(e.GetId())); });
  frame->Show();
  {
    KwOpenedDialog opened = OpenDialogForTest(1009, frame);
    ASSERT_NE(opened.dialog, nullptr);
    auto* dialog = dynamic_cast<CMeasureMsgDlg*>(opened.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(opened.probe.title, u"図上計測");
    for (int32_t id : {2751, 2752, 2753, 2101, 2102, 2103}) {
      const KwControlProbe* c = opened.probe.Find(id);
      ASSERT_NE(c, nullptr) << id;
      EXPECT_TRUE(c->shown) << id;
      if (id > 2700) EXPECT_EQ(c->text, u"") << "labels start empty";
    }
    // The buttons are the program's own shaded buttons, with the table's texts.
    EXPECT_EQ(KwFromWx(dialog->Control(2301)->GetLabel()), u"コピー(&C)");
    EXPECT_EQ(KwFromWx(dialog->Control(2302)->GetLabel()), u"クリアー(&L)");
    const wxPoint place = dialog->GetPosition();
    EXPECT_NEAR(place.x, 60, 40) << "the saved place is used";
    for (int32_t r = 0; r < 3; ++r) dialog->SetLabel(r, kMeasureRowLabels[r]);
    dialog->SetValue(0, u"12.3m");
    dialog->SetValue(1, u"45.6m");
    dialog->SetValue(2, u"78.9㎡");
    dialog->SetValue(3, u"ignored");
    Shot("-result");
    EXPECT_EQ(dialog->CopyText(), u"12.3m\t45.6m\t78.9㎡\r\n");
    dialog->Copy();
    if (wxTheClipboard->Open()) {
      wxTextDataObject text;
      if (wxTheClipboard->GetData(text)) EXPECT_EQ(KwFromWx(text.GetText()), u"12.3m\t45.6m\t78.9㎡\r\n");
      wxTheClipboard->Close();
    }
    ui_test::Click(dialog->Control(2302));
    ASSERT_TRUE(ui_test::WaitFor([&] { return !commands.empty(); }));
    EXPECT_EQ(commands.front(), 41022u);

    // Esc with a mouse tool goes to the tool; the window stays.
    auto* tool = new EscTool();
    ASSERT_EQ(KwTrack::Activate(tool), 1);
    wxKeyEvent esc(wxEVT_CHAR_HOOK);
    esc.m_keyCode = WXK_ESCAPE;
    esc.SetEventObject(dialog);
    dialog->ProcessWindowEvent(esc);
    EXPECT_EQ(tool->escapes, 1);
    EXPECT_TRUE(dialog->IsShown());
    // Closing the window ends the active tool.
    dialog->Close();
    EXPECT_EQ(KwTrack::GetActive(), nullptr);
    opened.dialog = nullptr;  // destroyed by its close
    KwTrack::DeleteRetired();
    ui_test::Settle(50);
  }
  {
    // A hidden row adds nothing to the copy; Esc without a tool is left to the dialog.
    auto* dialog = new CMeasureMsgDlg(frame, 5);
    dialog->Show();
    ui_test::Settle(50);
    EXPECT_FALSE(dialog->Control(2102)->IsShown());
    dialog->SetValue(0, u"1m");
    dialog->SetValue(1, u"2m");
    dialog->SetValue(2, u"3㎡");
    EXPECT_EQ(dialog->CopyText(), u"1m\t3㎡\r\n");
    EXPECT_FALSE(CMeasureMsgDlg::PassEscapeToTool()) << "without a tool Esc is the dialog's";
    dialog->closedByTool = true;
    dialog->Destroy();
    ui_test::Settle(50);
  }
  frame->Destroy();
  ui_test::Settle(50);
}

TEST(MeasureDialogsGui, PropertiesDialogShowsAndStoresTheSettings) {
  UI_REQUIRE_DISPLAY();
  RegisterMeasureDialogs();
  KwWriteProfileInt(u"VltTrackRange", u"Rubber", 9);
  KwWriteProfileInt(u"VltTrackRange", u"Check2", 0);
  KwWriteProfileInt(u"VltTrackRange", u"Tick", 1);
  KwOpenedDialog opened = OpenDialogForTest(1030);
  ASSERT_NE(opened.dialog, nullptr);
  EXPECT_EQ(opened.probe.title, u"図上計測のプロパティ");
  const struct {
    int32_t id;
    const char16_t* text;
    bool checked;
  } boxes[] = {{2601, u"区間距離", true}, {2602, u"延長距離", false}, {2603, u"面積", true},
               {2611, u"区間距離にティックを表示する", true}};
  for (const auto& b : boxes) {
    const KwControlProbe* c = opened.probe.Find(b.id);
    ASSERT_NE(c, nullptr) << b.id;
    EXPECT_EQ(c->text, b.text);
    EXPECT_EQ(c->checked, b.checked) << b.id;
  }
  const KwControlProbe* list = opened.probe.Find(2201);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->items.size(), 7u);
  EXPECT_EQ(list->text, u"7") << "a stored 9 shows as 7";
  Shot("-properties");
  auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
  ui_test::Click(dialog->Control(IDOK));
  ASSERT_TRUE(ui_test::WaitFor([&] { return opened.Result() != 0; }));
  EXPECT_EQ(KwGetProfileInt(u"VltTrackRange", u"Rubber", 0), 7) << "stored as shown";
  EXPECT_EQ(KwGetProfileInt(u"VltTrackRange", u"Check2", 1), 0);
  EXPECT_EQ(KwGetProfileInt(u"VltTrackRange", u"Tick", 0), 1);
}
