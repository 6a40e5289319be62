#include "app/shell/AppInfoDialogs.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <filesystem>

#include "app/shell/CTrHound2App.h"
#include "app/shell/SysEnv.h"
#include "foundation/KwProfile.h"
#include "foundation/KwShellUtil.h"
#include "model/project/VltMgr.h"
#include "platform/KwXdg.h"
#include "ui/base/KwUiServices.h"
#include "ui/controls/wx/KwStaticControlsWnd.h"

namespace {

wxString Wx(const KwString& text) { return wxString::FromUTF8(KwUtf16ToUtf8(text)); }

// The notices shared by the about box and the backstage information page.
std::vector<KwControlDef> Notices(int firstRow) {
  return {
      {IDC_STATIC, KwControlKind::GroupBox, u"地図の利用について", {}, 0, firstRow, {}, 0},
      {2760, KwControlKind::Static,
       u"この地図の作成に当たっては、国土地理院長の承認を得て、同院発行の基盤地図情報及び電子国土基本図を使用しています。"
       u"（承認番号は下記のとおり）これを複製する場合には、国土地理院長の承認を得る必要があります。",
       {}, 0, firstRow + 1, {320, 0}, 0},
      {IDC_STATIC, KwControlKind::GroupBox, u"このシステムは、地理院地図 （旧電子国土WEBシステム用背景地図）を利用しています", {}, 0,
       firstRow + 2, {}, 0},
      {2761, KwControlKind::Static,
       u"利用にあたっては、地理院タイル利用規約に従ってください\n"
       u"・測量法に基づく承認が必要な利用では、その承認を得てください。\n"
       u"・私的な利用を超える場合は、出典を明示してください。\n"
       u"・法令に反する利用はできません。\n"
       u"・国土地理院の提供する標高タイルデータ、および、標高APIを利用しています。\n"
       u"詳しくは、右のサイトを閲覧してください",
       {}, 0, firstRow + 3, {320, 0}, 0},
  };
}

}  // namespace

KwDialogTable AboutDlgTable() {
  std::vector<KwControlDef> c = {
      {2751, KwControlKind::Static, u"", {}, 0, 0},
      {2755, KwControlKind::Static, u"", {}, 0, 0},
      {2302, KwControlKind::Button, u"TERRAHOUNDのページへ", {}, 0, 1},
      {2301, KwControlKind::Button, u"最新版、64ビット版はこちらから...", {}, 0, 1},
  };
  for (KwControlDef& d : Notices(2)) c.push_back(d);
  c.push_back({2303, KwControlKind::Button, u"地理院地図　ヘルプ", {}, 0, 6});
  c.push_back({2757, KwControlKind::Static, u"", {}, kKwHidden, 7});
  c.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 8});
  return {1001, u"バージョン情報および利用規約", c};
}

KwDialogTable BackstageInfoTable() {
  std::vector<KwControlDef> c = {{2302, KwControlKind::Button, u"TERRAHOUNDのページへ", {}, 0, 0}};
  for (KwControlDef& d : Notices(1)) c.push_back(d);
  c.push_back({2303, KwControlKind::Button, u"地理院地図　ヘルプ", {}, 0, 5});
  return {1002, u"", c};
}

KwDialogTable BackstageKeysTable() {
  // The snapshot keys as this program has them: Pause prints through the program's own
  // printing, not through another program registered for pictures.
  const char16_t* lines[] = {
      u"TERRAHOUNDがアクティブな状態で、",
      u"[PrintScreen]　キー   作業状態の画面をクリップボードへコピーします。",
      u"[Pause]キー             作業状態の画面を印刷します。",
      u"実際の印刷は、このプログラムの印刷機能により、通常使うプリンターで行われます。",
      u"デフォルトでは、その時点でアクティブなウィンドウが対象となります。",
      u"[Shift]キー併用でメインウィンドウ全体を対象とします。",
      u"[Ctrl]キー併用でスクリーン全体を対象とします。",
  };
  std::vector<KwControlDef> c;
  int row = 0;
  for (const char16_t* line : lines) c.push_back({IDC_STATIC, KwControlKind::Static, line, {}, 0, row++});
  return {1003, u"", c};
}

KwDialogTable EnvDlgTable() {
  return {1012,
          u"環境設定",
          {{2602, KwControlKind::CheckBox, u"「最近使ったファイル」リストをクリアーする", {}, 0, 0},
           {2601, KwControlKind::CheckBox, u"「標準の設定」とされた表示、描画設定をシステム規定値に戻す", {}, 0, 1},
           {2604, KwControlKind::CheckBox, u"デスクトップにこのプログラムのショートカットを作成する", {}, 0, 2},
           {2603, KwControlKind::CheckBox, u"XMLLiteを使わない読み込みモードを使用する（通常はOFF）", {}, kKwHidden | kKwDisabled, 3},
           {2751, KwControlKind::Static, u"基盤地図情報データを高速に読み込むためのXMLLiteのインストール", {},
            kKwHidden | kKwDisabled, 4},
           {2301, KwControlKind::Button, u">>", {}, kKwHidden | kKwDisabled, 4},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 5},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 5}}};
}

KwString AppLinkAddress(int32_t linkId) {
  const char16_t* key = linkId == 2301 ? u"DownloadURL" : linkId == 2302 ? u"ProductURL" : u"MapHelpURL";
  KwString url;
  return KwGetProfileString(url, u"AboutDlg", key, u"");
}

namespace {

// A link in the place of a table's button: its address from the settings, disabled without one.
wxWindow* MakeLink(wxWindow* parent, int32_t id, const KwString& text) {
  auto* link = new KwURLLinkButtonWnd(parent, id, Wx(text));
  link->SetLabel(Wx(text));
  const KwString url = AppLinkAddress(id);
  if (url.empty()) link->Enable(false);
  else link->Ctrl().SetURL(url.c_str());
  link->SizeToContent();
  return link;
}

void ReplaceLinks(KwTableDialog& dialog) {
  for (const KwControlDef& d : dialog.Table().controls)
    if (d.kind == KwControlKind::Button && d.id >= 2301 && d.id <= 2303 && !(d.state & kKwHidden))
      if (wxWindow* old = dialog.Control(d.id)) {
        dialog.ReplaceControl(d.id, MakeLink(old->GetParent(), d.id, d.text));
        // The replacement takes the table's state; a link without an address stays off.
        if (AppLinkAddress(d.id).empty()) dialog.Control(d.id)->Enable(false);
      }
}

// The band along the top of the about box: the title over the subtitle on a two-colour
// ground.
class AboutBanner : public wxPanel {
 public:
  AboutBanner(wxWindow* parent, const KwString& title, const KwString& subtitle)
      : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 65)), m_title(Wx(title)), m_subtitle(Wx(subtitle)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
  }

 private:
  void Paint() {
    wxAutoBufferedPaintDC dc(this);
    const wxSize s = GetClientSize();
    dc.GradientFillLinear(wxRect(s), wxColour(128, 0, 129), wxColour(64, 192, 64), wxEAST);
    wxFont title(wxFontInfo(wxSize(0, 25)).FaceName("Tahoma").Bold());
    wxFont subtitle(wxFontInfo(wxSize(0, 20)).FaceName("Tahoma").Weight(wxFONTWEIGHT_HEAVY));
    dc.SetFont(title);
    dc.SetTextForeground(wxColour(255, 255, 128));
    dc.DrawText(m_title, 12, 6);
    dc.SetFont(subtitle);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(m_subtitle, 14, 36);
  }
  wxString m_title, m_subtitle;
};

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : KwDialogBase(parent, AboutDlgTable()) {
  SetPositionMode(1, u"AboutDlg");
  EnableLightBox(1);
}

void CAboutDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  ReplaceLinks(*this);
  CTrHound2App* app = GetTrHound2App();
  auto* banner = new AboutBanner(this, GetAppTitle() + u" x64", app ? app->GetVersionText() : KwString());
  if (wxSizer* sizer = GetSizer()) {
    sizer->Prepend(banner, 0, wxEXPAND);
    Fit();
  }
  SubclassStaticText(2757, 1.1, 128);
}

CTrHoundEnvDlg::CTrHoundEnvDlg(wxWindow* parent) : KwDialogBase(parent, EnvDlgTable()) {
  SetPositionMode(1, u"TrHoundEnvDlg");
  m_choices.noUseLite = KwGetProfileInt(u"TrHoundEnvDlg", u"NoUseLite", 0);
}

void CTrHoundEnvDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  SubclassButton(IDCANCEL, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
  std::error_code error;
  if (std::filesystem::exists(KwUtf16ToUtf8(AppDesktopShortcutPath()), error))
    if (wxWindow* box = Control(2604)) box->Enable(false);
}

void CTrHoundEnvDlg::DoDataExchange(KwDataExchange& dx) {
  KwDdxInt(dx, 2601, m_choices.resetSystemProject);
  KwDdxInt(dx, 2602, m_choices.clearRecentFiles);
  KwDdxInt(dx, 2603, m_choices.noUseLite);
  KwDdxInt(dx, 2604, m_choices.desktopShortcut);
  // Saved only when the dialog's data are taken (OK): Cancel leaves the setting as it was.
  if (dx.Saving()) KwWriteProfileInt(u"TrHoundEnvDlg", u"NoUseLite", m_choices.noUseLite);
}

KwString AppDesktopShortcutPath() { return KwXdgUserDir("DESKTOP") + u"/" + GetAppTitle() + u".desktop"; }

void AppApplyEnvSettings(CTrHound2App& app, const AppEnvChoices& choices, const KwString& program) {
  if (choices.resetSystemProject) {
    VltMgr::SetSystemProject(nullptr);
    app.LoadSystemProject(1);
    KwWriteProfileInt(u"MainFrame", u"ResetWks", 1);
  }
  if (choices.clearRecentFiles) app.ClearRecentFiles();
  if (choices.desktopShortcut) {
    std::error_code error;  // a desktop without its folder yet
    std::filesystem::create_directories(std::filesystem::path(KwUtf16ToUtf8(AppDesktopShortcutPath())).parent_path(), error);
    KwCreateDesktopShortcut(program.c_str(), GetAppTitle().c_str());
  }
}

void AppRegisterInfoDialogs() {
  KwDialogFactories& factories = KwDialogFactories::Get();
  factories.Register(1001, [](wxWindow* parent) { return new CAboutDlg(parent); });
  factories.Register(1012, [](wxWindow* parent) { return new CTrHoundEnvDlg(parent); });
}

void AppInstallInfoDialogSlots(CTrHound2App& app) {
  AppRegisterInfoDialogs();
  app.Slots().about = [] {
    CAboutDlg dialog(wxTheApp->GetTopWindow());
    dialog.RunModal();
    return 1;
  };
  app.Slots().envSettings = [&app] {
    CTrHoundEnvDlg dialog(wxTheApp->GetTopWindow());
    if (dialog.RunModal() != IDOK) return 9;
    AppApplyEnvSettings(app, dialog.m_choices, app.GetExePath());
    return 1;
  };
}

namespace {

// The text broken into lines no wider than `width` (Japanese sentences have no blanks for
// the toolkit's own wrapping to break at).
wxString Wrapped(const wxWindow& window, const wxString& text, int width) {
  wxString out, line;
  for (wxUniChar c : text) {
    if (c == '\n') {
      out += line + "\n";
      line.clear();
      continue;
    }
    if (!line.empty() && window.GetTextExtent(line + c).x > width) {
      out += line + "\n";
      line.clear();
    }
    line += c;
  }
  return out + line;
}

// A backstage page: the table's texts and links in rows, group boxes framing what follows
// them up to the next box.
wxPanel* BuildPage(wxWindow* parent, const KwDialogTable& table, int points) {
  auto* page = new wxPanel(parent, table.id);
  wxFont font = page->GetFont();
  font.SetPointSize(points);
  page->SetFont(font);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  wxSizer* target = outer;
  for (const KwControlDef& d : table.controls) {
    if (d.kind == KwControlKind::GroupBox) {
      auto* box = new wxStaticBoxSizer(wxVERTICAL, page, Wx(d.text));
      outer->Add(box, 0, wxEXPAND | wxALL, 6);
      target = box;
      continue;
    }
    wxWindow* window = nullptr;
    if (d.kind == KwControlKind::Button) {
      window = MakeLink(page, d.id, d.text);
    } else {
      window = new wxStaticText(page, d.id, Wrapped(*page, Wx(d.text), page->FromDIP(560)));
    }
    if (d.kind == KwControlKind::Button) target = outer;
    target->Add(window, 0, wxALL, 4);
  }
  page->SetSizer(outer);
  return page;
}

}  // namespace

wxPanel* CreateBackstageInfoPage(wxWindow* parent) { return BuildPage(parent, BackstageInfoTable(), 11); }
wxPanel* CreateBackstageKeysPage(wxWindow* parent) { return BuildPage(parent, BackstageKeysTable(), 10); }
