// The quick print dialog on wx: the three print modes, scale with its history and presets,
// web-map zoom, image output to the clipboard or a file, poster printing, scale bar, QR code
// and footer choices, and a live preview of the page. Its rules live in PrintQuickState.
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppMessages.h"
#include "app/shell/PrinterHandles.h"
#include "app/view/CTrHoundView.h"
#include "app/view/MapPrint.h"
#include "app/view/PrintPreview.h"
#include "app/view/PrintQuickLogic.h"
#include "app/view/SaveViewImage.h"
#include "app/view/wx/PrintQuickDlg.h"
#include "foundation/KwGlobalHandle.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "ui/base/wx/KwCairoBridge.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/KwPrintDialog.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

constexpr int32_t kScaleEdit = 2101, kFileEdit = 2102, kPosterX = 2103, kPosterY = 2104, kReso = 2201, kZoom = 2202,
                  kPrinterButton = 2301, kScaleMenu = 2302, kPaperMenu = 2303, kMode0 = 2401, kMode1 = 2402,
                  kMode2 = 2403, kImage = 2601, kClipboard = 2602, kFile = 2603, kCompass = 2604, kScaleBar = 2605,
                  kPoster = 2606, kQr = 2607, kDate = 2612, kTime = 2613, kFtScale = 2614, kInfo = 2738, kPreview = 2751,
                  kModeBox = 2400, kChoiceBox = 2398, kPreviewBox = 2399;
const char16_t kPreviewClass[] = u"QPrintPreview";

KwDialogTable PrintQuickDlgTable() {
  using K = KwControlKind;
  KwDialogTable t{1501, u"印刷", {}};
  int32_t box = 0;
  auto add = [&](int32_t id, K kind, KwString text, int row, uint32_t state = 0, SIZE size = {},
                 std::vector<KwString> items = {}) {
    KwControlDef d;
    d.id = id;
    d.kind = kind;
    d.text = std::move(text);
    d.items = std::move(items);
    d.state = state;
    d.row = row;
    d.size = size;
    if (kind == K::Custom) d.className = kPreviewClass;
    d.group = box;
    t.controls.push_back(std::move(d));
  };
  add(IDC_STATIC, K::Static,
      u"印刷は、地図の領域、印刷する紙のサイズ、印刷縮尺の3つのパラメーターで行われますが、指定できるのは2つで、他の1つは指定された2つから決まります",
      0);
  add(IDC_STATIC, K::Static, u"以下の3通りのうち、1つを選択してください", 1);
  // The choices on the left, the preview on the right, as wide as a screen allows.
  add(kChoiceBox, K::GroupBox, u"", 2);
  add(kPreviewBox, K::GroupBox, u"", 2);
  box = kChoiceBox;
  // The three modes share one box so that the toolkit keeps them one group.
  add(kModeBox, K::GroupBox, u"", 0);
  box = kModeBox;
  add(kMode0, K::RadioButton, u"現在の表示領域を、指定した縮尺で印刷します(&1)", 0);
  add(kMode1, K::RadioButton, u"現在の表示領域を、現在の設定用紙に（目いっぱいの大きさで）印刷します(&2)", 1);
  add(kMode2, K::RadioButton, u"現在の表示領域を中心として、縮尺を指定して、現在の設定用紙に\r\n目いっぱいの大きさで）印刷します(&3)", 2);
  box = kChoiceBox;
  add(kInfo, K::Static, u"", 1, 0, {240, 0});
  add(IDC_STATIC, K::Static, u"地理院地図ズームレベル", 2);
  add(kZoom, K::DropList, u"", 2, 0, {},
      {u"自 動", u"ズームレベル18", u"ズームレベル17", u"ズームレベル16", u"ズームレベル15", u"ズームレベル14",
       u"ズームレベル13", u"ズームレベル12", u"ズームレベル11", u"ズームレベル10"});
  add(IDC_STATIC, K::Static, u"縮尺 1 /", 2);
  add(kScaleEdit, K::Edit, u"", 2, 0, {50, 0});
  add(kScaleMenu, K::Button, u"▼", 2);
  add(kImage, K::CheckBox,
      u"イメージにして印刷する\n処理速度は低下しますが、プリンタとプリンタドライバーによっては、正常に印刷するにはこちらの処理が必要になります(&I)",
      3);
  add(kClipboard, K::CheckBox, u"イメージを作成してクリップボードに貼り付けます(&C)", 4);
  add(kFile, K::CheckBox, u"イメージを作成してファイルに保存します", 5);
  add(kFileEdit, K::Edit, u"", 5, 0, {130, 0});
  add(IDC_STATIC, K::Static, u"解像度(&R)", 6);
  add(kReso, K::DropList, u"", 6, 0, {}, {u"100", u"200", u"300", u"400", u"600", u"1000"});
  add(IDC_STATIC, K::Static, u"DPI", 6);
  add(kScaleBar, K::CheckBox, u"スケールバー", 6);
  add(kQr, K::CheckBox, u"QRコード（地図URL）", 6);
  add(kCompass, K::CheckBox, u"コンパス", 6, kKwHidden | kKwDisabled);
  add(kPrinterButton, K::Button, u"プリンタ選択", 6);
  add(kPoster, K::CheckBox, u"大判分割印刷", 7);
  add(IDC_STATIC, K::Static, u"想定サイズ", 7);
  add(kPosterX, K::Edit, u"", 7, 0, {40, 0});
  add(IDC_STATIC, K::Static, u"X", 7);
  add(kPosterY, K::Edit, u"", 7, 0, {40, 0});
  add(IDC_STATIC, K::Static, u"(mm)", 7);
  add(kPaperMenu, K::Button, u"...", 7);
  add(IDC_STATIC, K::Static, u"フッター出力", 8);
  add(kDate, K::CheckBox, u"日付(&D)", 8);
  add(kTime, K::CheckBox, u"時刻(&T)", 8);
  add(kFtScale, K::CheckBox, u"縮尺(&S)", 8);
  box = kPreviewBox;
  add(kPreview, K::Custom, u"", 0, 0, {180, 200});
  box = 0;
  add(IDOK, K::Button, u"OK", 3, kKwDefault);
  add(IDCANCEL, K::Button, u"キャンセル", 3);
  return t;
}

KwString Num(double v) {
  KwString s;
  KwFormatDouble(s, v, 3);
  return s;
}

class CPrintQuickDlg;

// The preview window: paints the page with the dialog's state.
class PreviewWnd : public wxWindow {
 public:
  PreviewWnd(wxWindow* parent, int id, const wxSize& size) : wxWindow(parent, id, wxDefaultPosition, size) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      PaintWith(this, [this](gfx::DC& dc) {
        if (paint) paint(dc, GetClientSize().x, GetClientSize().y);
      });
    });
  }
  std::function<void(gfx::DC&, int, int)> paint;
};

class CPrintQuickDlg : public KwDialogBase {
 public:
  CPrintQuickDlg(wxWindow* parent, PrintQuickState& state, CTrHoundDoc& doc)
      : KwDialogBase(parent, PrintQuickDlgTable()), m_state(state), m_doc(doc), m_timer(this) {
    SetPositionMode(1, u"PrintQuickDlg");
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (RefreshPreview()) ApplyAndRepaint();
    });
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_ESCAPE) return;  // only OK and Cancel close the dialog
      e.Skip();
    });
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassButton(IDOK, 3003);
    SubclassButton(IDCANCEL, 3004);
    SubclassButton(kPrinterButton, 9214);
    SubclassCalcEdit(kScaleEdit, 0);
    SubclassCalcEdit(kPosterX, 0);
    SubclassCalcEdit(kPosterY, 0);
    SubclassBrowseFileEdit(kFileEdit, u"Windowsビットマップ|*.bmp|Protable Network Grphics|*.png|Tiff(GeoTiff)|*.tif||",
                           u"イメージをファイルに保存", 0, u"png", nullptr);
    WriteControls();
    m_state.SetupPrintInfo(m_state.working, false);
    m_state.initial = m_state.working;
    if (auto* preview = dynamic_cast<PreviewWnd*>(Control(kPreview)))
      preview->paint = [this](gfx::DC& dc, int w, int h) {
        m_preview.Render(dc, w, h, m_state, m_doc, nullptr, [this](uint32_t m, uint64_t a, int64_t b) { OnInfo(m, a, b); });
      };
    if (m_state.rangeMode) {
      SetControlText(kMode0, u"指定の領域を、指定した縮尺で印刷します(&1)");
      SetControlText(kMode1, u"指定の領域を、現在のプリンタの設定用紙に（目いっぱいの大きさで）印刷します(&2)");
      SetControlText(kMode2, u"指定の領域を中心として、縮尺を指定して、現在のプリンタの設定用紙に（目いっぱいの大きさで）印刷します(&3)");
    }
    OnMode(m_state.mode);
    OnOutputClick(kClipboard);
  }

  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (m.message != kWmCommand) return KwDialogBase::OnWindowMessage(m);
    const uint16_t code = KwNotifyCode(m);
    const int32_t id = m.id;
    if (id == IDOK && code == BN_CLICKED) {
      ReadControls();
      m_state.Save();
      EndWith(IDOK);
      return 0;
    }
    if (code == BN_CLICKED) {
      if (id >= kMode0 && id <= kMode2) OnMode(id - kMode0);
      else if (id == kClipboard || id == kFile || id == kPoster) OnOutputClick(id);
      else if (id == kScaleBar || id == kCompass || id == kQr || id == kDate || id == kTime || id == kFtScale) Refresh2();
      else if (id == kScaleMenu) ScaleMenu();
      else if (id == kPaperMenu) PaperMenu();
      else if (id == kPrinterButton) ChoosePrinter();
      else return KwDialogBase::OnWindowMessage(m);
      return 0;
    }
    if (code == CBN_SELCHANGE && id == kZoom) {
      if (!RefreshPreview()) {
        Guarded([&] { SetControlText(kZoom, u"自 動"); });
        m_state.zoomChoice = 0;
      } else {
        ApplyAndRepaint();
      }
      return 0;
    }
    if (code == EN_CHANGE && (id == kScaleEdit || id == kPosterX || id == kPosterY)) {
      if (m_guard) return 0;
      if (id != kScaleEdit || m_state.mode != 1) m_timer.StartOnce(1500);
      return 0;
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  void Guarded(const std::function<void()>& fn) {
    m_guard = true;
    fn();
    m_guard = false;
  }
  bool Checked(int32_t id) const { return ControlText(id) == u"1"; }
  void Check(int32_t id, bool on) { SetControlText(id, on ? u"1" : u"0"); }
  void EnableId(int32_t id, bool on) {
    if (wxWindow* w = Control(id)) w->Enable(on);
  }

  void WriteControls() {
    Guarded([&] {
      SetControlText(kScaleEdit, Num(m_state.scale));
      SetControlText(kFileEdit, m_state.imageFile);
      SetControlText(kPosterX, Num(m_state.posterX));
      SetControlText(kPosterY, Num(m_state.posterY));
      CheckMode(std::clamp(m_state.mode, 0, 2));
      Check(kImage, m_state.image);
      Check(kClipboard, m_state.clipboard);
      Check(kFile, m_state.fileOut);
      Check(kCompass, m_state.compass);
      Check(kScaleBar, m_state.scaleBar);
      Check(kPoster, m_state.poster);
      Check(kQr, m_state.qrCode);
      Check(kDate, m_state.ftDate);
      Check(kTime, m_state.ftTime);
      Check(kFtScale, m_state.ftScale);
      SetControlText(kReso, KwFormat(u"%d", PrintResolution(m_state.resoIndex)));
      SetControlText(kZoom, u"自 動");
    });
  }
  void ReadControls() {
    m_state.scale = KwWtof(ControlText(kScaleEdit));
    m_state.imageFile = ControlText(kFileEdit);
    m_state.posterX = KwWtof(ControlText(kPosterX));
    m_state.posterY = KwWtof(ControlText(kPosterY));
    for (int i = 0; i < 3; ++i)
      if (Checked(kMode0 + i)) m_state.mode = i;
    m_state.image = Checked(kImage);
    m_state.clipboard = Checked(kClipboard);
    m_state.fileOut = Checked(kFile);
    m_state.compass = Checked(kCompass);
    m_state.scaleBar = Checked(kScaleBar);
    m_state.poster = Checked(kPoster);
    m_state.qrCode = Checked(kQr);
    m_state.ftDate = Checked(kDate);
    m_state.ftTime = Checked(kTime);
    m_state.ftScale = Checked(kFtScale);
    const KwString reso = ControlText(kReso);
    for (int i = 0; i < 6; ++i)
      if (reso == KwFormat(u"%d", PrintResolution(i))) m_state.resoIndex = i;
    const KwString zoom = ControlText(kZoom);
    m_state.zoomChoice = 0;
    for (int k = 1; k <= 9; ++k)
      if (zoom == KwFormat(u"ズームレベル%d", 19 - k)) m_state.zoomChoice = k;
    m_state.Save();
  }

  // Layout and tile check; false when the tile limit refuses the choice.
  bool RefreshPreview() {
    m_timer.Stop();
    ReadControls();
    m_state.SetupPrintInfo(m_state.working, false);
    auto scratch = std::make_shared<gfx::Bitmap>(8, 8, gfx::BitmapFormat::Rgb24);
    gfx::CairoDC dc(scratch);
    KwString message;
    const int32_t r = m_preview.Render(dc, 8, 8, m_state, m_doc, &message,
                                       [this](uint32_t m, uint64_t a, int64_t b) { OnInfo(m, a, b); });
    if (m_state.mode == 1) Guarded([&] { SetControlText(kScaleEdit, Num(m_state.scale)); });
    if (r > 0 && !message.empty()) AppMessageBox(message + u"\r\n ズームレベルを調整して下さい", 0x40, 0);
    return r == 0 || r == 1 || r == -1;
  }
  void ApplyAndRepaint() {
    m_timer.Stop();
    ReadControls();
    m_state.SetupPrintInfo(m_state.working, false);
    if (wxWindow* preview = Control(kPreview)) preview->Refresh();
  }
  void Refresh2() {
    if (RefreshPreview()) ApplyAndRepaint();
  }
  void OnInfo(uint32_t message, uint64_t w, int64_t h) {
    const KwString text = message == 0x500 ? KwFormat(u"データ印刷可能最大サイズ %5.2f  %5.2f mm ", w / 10.0, h / 10.0)
                                           : KwFormat(u"データ印刷可能最大サイズ %5.2f  %5.2f mm をオーバーしています", w / 10.0, h / 10.0);
    if (ControlText(kInfo) != text) SetControlText(kInfo, text);
  }
  // The three radios sit in rows of their own, so the dialog keeps them exclusive itself.
  void CheckMode(int32_t mode) {
    for (int i = 0; i < 3; ++i) Check(kMode0 + i, i == mode);
  }
  void OnMode(int32_t mode) {
    m_state.mode = mode;
    CheckMode(mode);
    EnableId(kScaleEdit, mode != 1);
    EnableId(kScaleMenu, mode != 1);
    Refresh2();
  }
  void OnOutputClick(int32_t id) {
    PrintOutputControls c;
    c.image = Checked(kImage);
    c.clipboard = Checked(kClipboard);
    c.file = Checked(kFile);
    c.poster = Checked(kPoster);
    ApplyOutputClick(c, id);
    Check(kClipboard, c.clipboard);
    Check(kFile, c.file);
    Check(kPoster, c.poster);
    EnableId(kImage, c.imageEnabled);
    EnableId(kReso, c.resoEnabled);
    EnableId(kFileEdit, c.fileEnabled);
    EnableId(kPosterX, c.posterSizeEnabled);
    EnableId(kPosterY, c.posterSizeEnabled);
    EnableId(kPaperMenu, c.posterSizeEnabled);
    const int32_t state = c.poster ? 1 : 0;
    if (state != m_state.posterState) {
      m_state.posterState = state;
      Refresh2();
    }
  }
  void ScaleMenu() {
    wxMenu menu;
    for (size_t i = 0; i < m_state.history.size(); ++i)
      menu.Append(int(30000 + i), KwToWx(KwFormat(u" 1 / %d ", m_state.history[i])));
    if (!m_state.history.empty()) menu.AppendSeparator();
    for (size_t i = 0; i < std::size(kScalePresets); ++i)
      menu.Append(int(30100 + i), KwToWx(KwFormat(u" 1 / %d ", kScalePresets[i])));
    wxWindow* button = Control(kScaleMenu);
    const int chosen = button ? button->GetPopupMenuSelectionFromUser(menu, 0, button->GetSize().y) : wxID_NONE;
    if (chosen < 30000 || chosen > 30200) return;
    const double value = chosen < 30100 ? m_state.history[size_t(chosen - 30000)] : kScalePresets[chosen - 30100];
    const KwString oldText = ControlText(kScaleEdit);
    const double oldScale = m_state.scale;
    Guarded([&] { SetControlText(kScaleEdit, Num(value)); });
    m_state.scale = value;
    if (RefreshPreview()) {
      ApplyAndRepaint();
    } else {
      Guarded([&] { SetControlText(kScaleEdit, oldText); });
      m_state.scale = oldScale;
    }
  }
  void PaperMenu() {
    wxMenu menu;
    const std::vector<PaperMenuEntry> papers = PaperMenuEntries();
    for (const PaperMenuEntry& p : papers) {
      if (p.separatorBefore) menu.AppendSeparator();
      menu.Append(int(p.id), KwToWx(p.text));
    }
    wxWindow* button = Control(kPaperMenu);
    const int chosen = button ? button->GetPopupMenuSelectionFromUser(menu, 0, button->GetSize().y) : wxID_NONE;
    for (const PaperMenuEntry& p : papers)
      if (int(p.id) == chosen) {
        Guarded([&] {
          SetControlText(kPosterX, KwFormat(u"%d", p.width));
          SetControlText(kPosterY, KwFormat(u"%d", p.height));
        });
        Refresh2();
      }
  }
  void ChoosePrinter() {
    HGLOBAL mode = nullptr, names = nullptr;
    GetAppPrinters().GetPrinterHandles(&mode, &names);
    KwPrintDialog dialog(true, kKwPrinterSelectFlags | PD_PRINTSETUP, this);
    dialog.m_pd.hDevMode = KwGlobalCopy(mode);
    dialog.m_pd.hDevNames = KwGlobalCopy(names);
    if (dialog.DoModal() == IDOK) {
      GetAppPrinters().SetPrinter(dialog.m_pd.hDevMode, dialog.m_pd.hDevNames);
      ApplyAndRepaint();
    }
    KwGlobalFree(dialog.m_pd.hDevMode);
    KwGlobalFree(dialog.m_pd.hDevNames);
  }

  PrintQuickState& m_state;
  CTrHoundDoc& m_doc;
  QPrintPreview m_preview;
  wxTimer m_timer;
  bool m_guard = false;
};

// Asks where the "PDF file" printer writes; false when the user cancels.
bool AskPdfPath(PrintJobOptions& options) {
  auto printer = GetAppPrinters().CreatePrinterDC();
  if (!printer || printer->Printer() != kKwPdfFilePrinter) return true;
  KwFileDialogRequest request;
  request.save = true;
  request.title = u"PDFファイルに印刷";
  request.filter = u"PDF(*.pdf)|*.pdf||";
  request.defaultExtension = u"pdf";
  const KwFileDialogResult r = KwGetUiServices().FileDialogs().Show(request);
  if (!r.ok || r.paths.empty()) return false;
  options.outputPath = r.paths.front();
  return true;
}

bool RunPrintDialog(CTrHoundDoc& doc, CTrHoundView& view, const _FPOINT* range, WinPrintInfo& info,
                    PrintJobOptions& options) {
  PrintQuickState state;
  state.Load();
  if (range) {
    // A dragged rectangle: the page sized to the view's shape around it.
    WinPrintInfo fresh;
    if (!view.GetPrintInfoForView(fresh)) return false;
    fresh.PrintViewRect = _ROTRECT{(range[0].x + range[1].x) / 2, (range[0].y + range[1].y) / 2,
                                   std::fabs(range[0].x - range[1].x), std::fabs(range[0].y - range[1].y), 0};
    state.working = fresh;
    state.rangeMode = true;
  } else {
    double s = 0;
    if (view.GetScale(s))
      if (const double d = PrintDialogScaleFor(s); d > 0) state.scale = d;
    if (!view.GetPrintInfoForView(state.working)) return false;
  }
  {
    // The dialog goes before the job asks anything more.
    CPrintQuickDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, state, doc);
    if (dialog.RunModal() != IDOK) return false;
  }
  state.SetupPrintInfo(info, true);
  options = state.JobOptions();
  return info.BitmapPrinter || AskPdfPath(options);
}

}  // namespace

KwDialogBase* CreatePrintQuickDlg(wxWindow* parent, PrintQuickState& state, CTrHoundDoc& doc) {
  return new CPrintQuickDlg(parent, state, doc);
}

void InstallPrintWindows() {
  KwCustomControls::Get().Register(kPreviewClass, [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
    return new PreviewWnd(parent, id, size);
  });
  KwDialogTables::Get().Register(1501, PrintQuickDlgTable);
  SetPrintDialogRunner(RunPrintDialog);
  RegisterPrintCommands();
  InstallCopySaveDialog();
  InstallImageClipboardSink();
}
