// The attribute grid and the field setup and find dialogs under a display. With
// TRH_ATTRDB_SHOT set to a path prefix the screen is saved while each window is up.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "app/attrdb/wx/CDbFieldSetup.h"
#include "app/attrdb/wx/CFindByAttrMDlg.h"
#include "app/attrdb/wx/DbCug.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "app/layers/SymbologyTestUtil.h"
#include "foundation/KwProfile.h"
#include "tests/ui/DialogTestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

namespace {

void Shot(const char* suffix) {
  const char* base = std::getenv("TRH_ATTRDB_SHOT");
  if (!base) return;
  const std::string file = std::string(base) + suffix + ".png";
  setenv("TRH_ATTRDB_SHOT_FILE", file.c_str(), 1);
  ui_test::ShotIfAsked("TRH_ATTRDB_SHOT_FILE");
}

// A frame that owns a grid and records what the grid tells it.
struct GridOwner {
  explicit GridOwner(VltDb* db) {
    frame = new wxFrame(nullptr, wxID_ANY, "attr", wxPoint(20, 20), wxSize(640, 420));
    auto* panel = new wxPanel(frame);
    grid = new DbCug(panel, 2902);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    panel->SetSizer(sizer);
    panel->Bind(KwEVT_MESSAGE, [this](KwMessageEvent& e) {
      messages.push_back(e.Message());
      auto it = answers.find(e.Message().message);
      e.SetResult(it == answers.end() ? 0 : it->second);
    });
    grid->SetDb(db);
    grid->BuildColumnList();
    grid->ResetGeometry();
    frame->Show();
    frame->Layout();
    ui_test::Settle(150);
  }
  ~GridOwner() { frame->Destroy(); ui_test::Settle(20); }
  bool Got(uint32_t message, uintptr_t w, intptr_t l) const {
    for (const KwMessage& m : messages)
      if (m.message == message && m.wParam == w && m.lParam == l) return true;
    return false;
  }
  wxFrame* frame;
  DbCug* grid;
  std::vector<KwMessage> messages;
  std::map<uint32_t, intptr_t> answers;
};

struct Table {
  explicit Table(int32_t records = 5) {
    db->AddFieldNamed(kVltTypeString, u"名称", 0, 16);
    db->AddFieldNamed(kVltTypeInteger, u"人口", 2, 1);
    db->AddFieldNamed(kVltTypeColor, u"色", 0, 1);
    db->AddRecords(records, -1);
    for (int32_t r = 1; r <= std::min(records, 5); ++r) {
      db->SetValueText(0, r, (u"地点" + KwString(1, char16_t(u'0' + r))).c_str(), 0);
      db->SetInt(1, r, r * 100);
      db->SetInt(2, r, int32_t(RGB(255, 40 * r, 0)));
    }
  }
  std::unique_ptr<VltDb> db = std::make_unique<VltDb>();
};

void Session() {
  EnsureModelStarted(ui_test::UiSession::Get().runtime());
  RegisterFieldSetupDialogs();
  RegisterFindByAttrDialog();
}

wxPoint CellCentre(DbCug* grid, int row, int col) {
  const wxRect r = grid->CellToRect(row, col);
  const wxPoint p = grid->CalcScrolledPosition(r.GetPosition());
  return grid->GetGridWindow()->ClientToScreen(p + wxPoint(r.width / 2, r.height / 2));
}

}  // namespace

TEST(AttrDbGui, GridShowsTheTableAndStoresAnEditTypedByTheUser) {
  UI_REQUIRE_DISPLAY();
  Session();
  Table table;
  GridOwner owner(table.db.get());
  DbCug* grid = owner.grid;
  EXPECT_EQ(grid->GetNumberRows(), 5);
  EXPECT_EQ(grid->GetNumberCols(), 3);
  EXPECT_EQ(grid->GetColLabelValue(1), wxString::FromUTF8("人口"));
  EXPECT_EQ(grid->GetRowLabelValue(0), "1 ");
  Shot("-grid");

  owner.answers[kDbcBeforeStore] = 1;
  ui_test::ClickAt(CellCentre(grid, 2, 1));
  ASSERT_TRUE(ui_test::WaitFor([&] { return grid->GetGridCursorRow() == 2 && grid->GetGridCursorCol() == 1; }));
  EXPECT_TRUE(owner.Got(kDbcCellChanged, 1, 2));
  wxUIActionSimulator sim;
  sim.Char('7');
  ui_test::Settle(100);
  ASSERT_TRUE(grid->IsCellEditControlShown());
  sim.Char('7');
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(ui_test::WaitFor([&] { return owner.Got(kDbcStored, 1, 3); }));
  EXPECT_EQ(table.db->GetInt(1, 3), 77);
}

TEST(AttrDbGui, HeadingClicksReachTheOwner) {
  UI_REQUIRE_DISPLAY();
  Session();
  Table table;
  GridOwner owner(table.db.get());
  DbCug* grid = owner.grid;
  // Ctrl + click on the side heading of row 1.
  wxWindow* side = grid->GetGridRowLabelWindow();
  const wxRect r = grid->CellToRect(1, 0);
  const wxPoint at = side->ClientToScreen(wxPoint(side->GetClientSize().x / 2, grid->CalcScrolledPosition(r.GetPosition()).y + r.height / 2));
  wxUIActionSimulator sim;
  sim.MouseMove(at);
  ui_test::Settle(30);
  sim.KeyDown(WXK_CONTROL);
  sim.MouseClick();
  sim.KeyUp(WXK_CONTROL);
  ASSERT_TRUE(ui_test::WaitFor([&] { return owner.Got(kDbcCtrlSideClick, 1, 0); }));
  // A double click on the top heading of column 2.
  wxWindow* top = grid->GetGridColLabelWindow();
  const wxRect c = grid->CellToRect(0, 2);
  sim.MouseMove(top->ClientToScreen(wxPoint(grid->CalcScrolledPosition(c.GetPosition()).x + c.width / 2,
                                            top->GetClientSize().y / 2)));
  ui_test::Settle(30);
  sim.MouseDblClick();
  ASSERT_TRUE(ui_test::WaitFor([&] { return owner.Got(kDbcTopDoubleClick, 2, -1); }));
}

TEST(AttrDbGui, ScrollingToTheLastOfAMillionRowsFetchesOnlyWhatShows) {
  UI_REQUIRE_DISPLAY();
  Session();
  Table table(1000000);
  GridOwner owner(table.db.get());
  DbCug* grid = owner.grid;
  EXPECT_EQ(grid->GetNumberRows(), 1000000);
  grid->ResetFetchCount();
  grid->MakeCellVisible(999999, 0);
  grid->Refresh();
  grid->Update();
  ui_test::Settle(150);
  EXPECT_EQ(grid->GetRowLabelValue(999999), "1000000 ");
  // A screen of about twenty rows by three columns, painted perhaps more than once.
  EXPECT_GT(grid->FetchCount(), 0);
  EXPECT_LT(grid->FetchCount(), 600);
  Shot("-million");
}

TEST(AttrDbGui, FieldSetupAndFieldNameDialogsOpenWithTheirTexts) {
  UI_REQUIRE_DISPLAY();
  Session();
  KwOpenedDialog edit = OpenDialogForTest(2095);
  ASSERT_NE(edit.dialog, nullptr);
  EXPECT_EQ(edit.probe.title, u"フィールドプロパティ");
  ASSERT_NE(edit.probe.Find(2101), nullptr);
  ASSERT_NE(edit.probe.Find(2601), nullptr);
  EXPECT_FALSE(edit.probe.Find(2601)->shown);
  EXPECT_FALSE(edit.probe.Find(2601)->checked);

  Table table;
  table.db->AddFieldNamed(kVltTypeInteger, u"@アイコン", 0, 1);
  table.db->GetField(0)->DispKeyB = 1;
  auto* setup = new CDbFieldSetup(nullptr);
  setup->SetDb(table.db.get(), 4);
  setup->logic.font.lfHeight = -16;
  const KwString face = u"Noto Sans CJK JP";
  std::copy(face.begin(), face.end(), setup->logic.font.lfFaceName.begin());
  KwOpenedDialog opened(setup);
  opened.dialog->Show();
  ui_test::Settle(200);
  opened.probe = KwProbeWindow(opened.dialog, 2067);
  EXPECT_EQ(opened.probe.title, u"フィールド設定");
  for (int32_t id : {2311, 2312, 2313, 2751, 2301, 2622, 1, 2}) EXPECT_NE(opened.probe.Find(id), nullptr) << id;
  EXPECT_EQ(KwFromWx(setup->Control(2311)->GetLabel()), u"追加(&A)...");
  EXPECT_EQ(KwFromWx(setup->Control(2751)->GetLabel()), u" Noto Sans CJK JP 12 Point");
  ASSERT_NE(setup->Grid(), nullptr);
  EXPECT_EQ(setup->Grid()->GetNumberRows(), 3);  // "@アイコン" is not listed
  EXPECT_EQ(setup->Grid()->GetColLabelValue(1), wxString::FromUTF8("表示"));
  Shot("-2067");
}

TEST(AttrDbGui, FindDialogShowsTheRowsTheSettingsAsk) {
  UI_REQUIRE_DISPLAY();
  Session();
  Table table;
  for (auto [fields, shown] : {std::pair{1, 1}, {0, 1}, {15, 10}, {3, 3}}) {
    KwWriteProfileInt(u"FindByAttrMDlg", u"Fields", fields);
    auto* dialog = new CFindByAttrMDlg(nullptr);
    dialog->logic.table = table.db.get();
    KwOpenedDialog opened(dialog);
    opened.dialog->Show();
    ui_test::Settle(100);
    opened.probe = KwProbeWindow(opened.dialog, 2069);
    EXPECT_EQ(opened.probe.title, u"属性検索");
    int rows = 0;
    for (int32_t id = 2211; id <= 2220; ++id) rows += opened.probe.Find(id) && opened.probe.Find(id)->shown;
    EXPECT_EQ(rows, shown) << fields;
    EXPECT_EQ(opened.probe.Find(2401)->shown, shown > 1) << fields;
    EXPECT_FALSE(opened.probe.Find(2601)->enabled);  // no selection: no narrowing
    EXPECT_EQ(opened.probe.Find(2211)->items.size(), 4u);
    EXPECT_EQ(opened.probe.Find(2221)->items,
              (std::vector<KwString>{u"部分一致", u"厳密一致", u" ＞ 大きい", u" ＜ 小さい"}));
    if (fields == 3) Shot("-2069");
  }
}
