// The quick print dialog and the range image save dialog as the toolkit shows them: every id
// and text of the print dialog, its preview drawn, a print from it to the "PDF file" printer,
// and the clipboard option greying the path and world file of the save dialog.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CTrHound2App.h"
#include "app/shell/PrinterHandles.h"
#include "app/view/MapPrint.h"
#include "app/view/PrintQuickLogic.h"
#include "app/view/SaveViewImage.h"
#include "app/view/wx/PrintQuickDlg.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "render/view/VltQShapeStartup.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/KwPrintDialog.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

class PdfOnlyPrinters : public KwCupsPrinters {
 public:
  std::vector<KwPrinterInfo> Printers() override {
    KwPrinterInfo pdf{kKwPdfFilePrinter, u"", true, true};
    pdf.defaults.dpi = 100;
    return {pdf};
  }
};

using trh_test::Shell;

void Shot(const char* suffix) {
  if (const char* shot = std::getenv("TRH_SHOT")) {
    ui_test::Settle(300);
    std::system((std::string("xwd -root | convert xwd:- ") + shot + suffix + ".png").c_str());
  }
}

TEST(PrintDialogGui, OpensWithEveryControlAndPrintsToThePdfFilePrinter) {
  UI_REQUIRE_DISPLAY();
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltModelStartup(runtime);
  VltQShapeStartup(runtime);
  KwInstallFake<PdfOnlyPrinters>(KwUiServicesOf(runtime).printers);
  KwPrinterMemory::Get().ForgetBad();
  GetAppPrinters().Free();
  CTrHoundView::ResetViewCount();
  CTrHound2App app(u"/opt/trhound2/trhound2");
  CCommandLineInfo info;
  app.ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(ui_test::UiSession::Get().Folder().string()) + u"\"", info);
  app.LoadSystemProject(1);
  InstallPrintWindows();

  CTrHoundDoc doc;
  doc.OnNewDocument();
  VltLayer& layer = *doc.GetMgr()->GetCurrentLayer();
  for (int i = 0; i <= 10; ++i) {
    const std::vector<_FPOINT> h = {{0, i * 150.0, 0}, {2000, i * 150.0 + 40, 0}};
    layer.AddArc(h.data(), 2, -1);
  }
  layer.Recalc();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "map view", wxPoint(40, 40), wxSize(420, 340));
  TrHoundViewWnd* window = CreateMapViewWindow(frame, doc);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(window, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  ui_test::Settle(200);
  CTrHoundView& view = window->View();
  view.OnInitialUpdate();

  PrintQuickState state;
  state.Load();
  ASSERT_TRUE(view.GetPrintInfoForView(state.working));
  KwDialogBase* dialog = CreatePrintQuickDlg(frame, state, doc);
  dialog->Show();
  ui_test::Settle(400);
  const KwDialogProbe probe = dialog->Probe();
  EXPECT_EQ(probe.title, u"印刷");
  const std::pair<int32_t, const char16_t*> texts[] = {
      {2401, u"現在の表示領域を、指定した縮尺で印刷します(&1)"},
      {2402, u"現在の表示領域を、現在の設定用紙に（目いっぱいの大きさで）印刷します(&2)"},
      {2602, u"イメージを作成してクリップボードに貼り付けます(&C)"},
      {2603, u"イメージを作成してファイルに保存します"},
      {2605, u"スケールバー"},
      {2607, u"QRコード（地図URL）"},
      {2606, u"大判分割印刷"},
      {2612, u"日付(&D)"},
      {2613, u"時刻(&T)"},
      {2614, u"縮尺(&S)"}};
  for (auto [id, text] : texts) {
    const KwControlProbe* c = probe.Find(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->text, text) << id;
  }
  // Every control of the table is there; those the dialog does not replace show its text.
  const std::optional<KwDialogTable> table = KwDialogTables::Get().Make(1501);
  ASSERT_TRUE(table);
  const std::set<int32_t> replaced = {1, 2, 2101, 2102, 2103, 2104, 2301, 2738};
  for (const KwControlDef& c : table->controls) {
    if (c.id == IDC_STATIC || c.kind == KwControlKind::GroupBox) continue;
    const KwControlProbe* shown = probe.Find(c.id);
    ASSERT_NE(shown, nullptr) << c.id;
    if (!replaced.count(c.id) && (c.kind == KwControlKind::CheckBox || c.kind == KwControlKind::RadioButton)) {
      EXPECT_EQ(shown->text, c.text) << c.id;
    }
    if (c.kind == KwControlKind::DropList) {
      EXPECT_EQ(shown->items, c.items) << c.id;
    }
  }
  EXPECT_EQ(probe.Find(2202)->items.size(), 10u);
  EXPECT_EQ(probe.Find(2201)->items.size(), 6u);
  EXPECT_FALSE(probe.Find(2604)->shown);
  EXPECT_EQ(int(probe.Find(2401)->checked) + probe.Find(2402)->checked + probe.Find(2403)->checked, 1);
  // The preview's layout reached the info text.
  EXPECT_NE(dialog->ControlText(2738).find(u"データ印刷可能最大サイズ"), KwString::npos) << KwUtf16ToUtf8(dialog->ControlText(2738));
  Shot("-print");

  // OK, then the job to the "PDF file" printer.
  dialog->EndWith(1);
  dialog->Destroy();
  WinPrintInfo job;
  state.SetupPrintInfo(job, true);
  PrintJobOptions options = state.JobOptions();
  const std::string pdf = (ui_test::UiSession::Get().Folder() / "dialog.pdf").string();
  options.outputPath = KwUtf8ToUtf16(pdf);
  auto printer = GetAppPrinters().CreatePrinterDC();
  ASSERT_TRUE(printer);
  EXPECT_EQ(PrintMapJob(view, printer.get(), job, options), 1);
  EXPECT_NE(Shell("pdfinfo " + pdf).find("Pages:           1"), std::string::npos);

  // Poster output and the scale bar switched by clicks, then Cancel: what the refreshes wrote
  // stays in the settings.
  {
    PrintQuickState again;
    again.Load();
    ASSERT_TRUE(view.GetPrintInfoForView(again.working));
    KwDialogBase* d = CreatePrintQuickDlg(frame, again, doc);
    d->Show();
    ui_test::Settle(400);
    wxUIActionSimulator sim;
    for (int32_t id : {2606, 2605}) {
      wxWindow* box = d->Control(id);
      ASSERT_NE(box, nullptr) << id;
      sim.MouseMove(box->GetScreenRect().GetLeftTop() + wxPoint(8, box->GetSize().y / 2));
      ui_test::Settle(50);
      sim.MouseClick();
      ui_test::Settle(200);
    }
    EXPECT_EQ(d->ControlText(2606), u"1");
    EXPECT_TRUE(d->Control(2103)->IsEnabled());
    EXPECT_FALSE(d->Control(2201)->IsEnabled());
    Shot("-poster");
    d->EndWith(2);
    d->Destroy();
    EXPECT_EQ(KwGetProfileInt(u"PrintQuickDlg", u"Poster", 0), 1);
    EXPECT_EQ(KwGetProfileInt(u"PrintQuickDlg", u"ScaleBar", 1), 0);
  }

  // The save dialog: the clipboard greys the path and the world file.
  CopySaveChoice choice;
  choice.clipboard = 1;
  KwDialogBase* save = CreateCopySaveDlg(frame, choice);
  save->Show();
  ui_test::Settle(300);
  EXPECT_EQ(save->Probe().title, u"画面イメージの保存");
  EXPECT_FALSE(save->Control(2101)->IsEnabled());
  EXPECT_FALSE(save->Control(2601)->IsEnabled());
  Shot("-save");
  save->Destroy();
  frame->Destroy();
  ui_test::Settle(50);
  GetAppPrinters().Free();
}

}  // namespace
