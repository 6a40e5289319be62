#include "app/shell/AppSetupDialogs.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/gauge.h>

#include <filesystem>

#include "app/shell/AppMessages.h"
#include "app/shell/AppSetup.h"
#include "app/shell/CTrHound2App.h"
#include "app/shell/SysEnv.h"
#include "foundation/KwProfile.h"
#include "foundation/KwShellUtil.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwFormat.h"
#include "platform/KwXdg.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwTableDialog.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const KwString& s) { return KwUtf16ToUtf8(s); }

std::string ProgramPath() {
  CTrHound2App* app = GetTrHound2App();
  return app ? Utf8(app->GetExePath()) : std::string();
}

KwString VersionCaption(const char16_t* format) {
  CTrHound2App* app = GetTrHound2App();
  return KwFormat(format, GetAppTitle(), app ? app->GetVersionText() : KwString());
}

uint32_t ButtonImage(const char16_t* key, int def) {
  return static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", key, def));
}

// The desktop entries go to the whole system's folders only for the administrator.
AppShortcutFolders ShortcutFolders(bool allUsers) {
  return allUsers && ::geteuid() == 0 ? AppSystemShortcutFolders() : AppUserShortcutFolders();
}

}  // namespace

KwDialogTable SetupDlgTable() {
  return {1109,
          u"",
          {{IDC_STATIC, KwControlKind::Static, u"インストールするフォルダー", {}, 0, 0},
           {2101, KwControlKind::Edit, u"", {}, 0, 1, {220, 0}},
           {2601, KwControlKind::CheckBox, u"スタートメニューに登録する", {}, kKwChecked, 2},
           {2602, KwControlKind::CheckBox, u"デスクトップにショートカットを作成する", {}, kKwChecked, 3},
           {2604, KwControlKind::CheckBox,
            u"（ショートカット等を）全ユーザー共通フォルダーに作成\n管理者あるいはそれに準ずる権限が必要で、また、\n"
            u"利用者もインストールフォルダーへのアクセス権限が必要です。",
            {}, 0, 4},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 5},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 5},
           {2752, KwControlKind::Static, u"インストール中です", {}, kKwHidden, 6},
           {2862, KwControlKind::Progress, u"", {}, kKwHidden, 7, {220, 0}},
           {2753, KwControlKind::Static, u"", {}, kKwHidden, 8, {220, 0}},
           {2301, KwControlKind::Button, u"キャンセル", {}, kKwHidden, 9}}};
}

KwDialogTable UnsetupDlgTable() {
  return {1111,
          u"",
          {{2752, KwControlKind::Static,
            u"（警告）\n下記のフォルダにインストールしたファイルを削除します（ご確認ください）\n"
            u"インストール後に作成したファイルは削除されません\n"
            u"アンインストールに必要な権限がない場合、一部のアイコンやフォルダが残る場合があります",
            {}, 0, 0},
           {2101, KwControlKind::Edit, u"", {}, kKwReadOnly, 1, {220, 0}},
           {2301, KwControlKind::Button, u"削除されるフォルダを一覧する >>", {}, 0, 2},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 3},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 3}}};
}

CSetupDlg::CSetupDlg(wxWindow* parent) : KwDialogBase(parent, SetupDlgTable()) {}

void CSetupDlg::OnInitDialog() {
  // The user's data folder is the default parent: no administrator needed.
  m_parentFolder = KwXdgDataHome();
  KwDialogBase::OnInitDialog();
  SetTitle(wxString::FromUTF8(Utf8(VersionCaption(u"%s %s のインストール"))));
  SubclassButton(IDOK, ButtonImage(u"IDBOK", 3003));
  SubclassButton(IDCANCEL, ButtonImage(u"IDBCANCEL", 3004));
  SubclassBrowseDirEdit(2101, u"インストール先フォルダー", 0, nullptr);
  SetControlText(2101, m_parentFolder);
  if (::geteuid() != 0) {
    m_allUsers = 0;
    SetControlText(2604, u"0");
    if (wxWindow* box = Control(2604)) box->Enable(false);
  }
}

void CSetupDlg::DoDataExchange(KwDataExchange& dx) {
  KwDdxString(dx, 2101, m_parentFolder);
  KwDdxInt(dx, 2601, m_startMenu);
  KwDdxInt(dx, 2602, m_desktop);
  KwDdxInt(dx, 2604, m_allUsers);
  if (dx.Saving()) {
    KwString folder = m_parentFolder;
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    m_installFolder = folder + KwUtf8ToUtf16(fs::path(ProgramPath()).stem().string());
  }
}

void CSetupDlg::ShowProgressControls(int installing) {
  for (int32_t id : {2101, 2601, 2602, IDOK, IDCANCEL})
    if (wxWindow* w = Control(id)) w->Enable(!installing);
  for (int32_t id : {IDOK, IDCANCEL})
    if (wxWindow* w = Control(id)) w->Show(!installing);
  for (int32_t id : {2752, 2753, 2862, 2301})
    if (wxWindow* w = Control(id)) w->Show(installing != 0);
  Layout();
}

int CSetupDlg::InstallFiles() {
  const std::string target = Utf8(m_installFolder);
  if (const KwString refused = AppRefuseInstallFolder(target); !refused.empty()) {
    AppMessageBox(refused, MB_ICONWARNING, 0);
    return 0;
  }
  m_cancel = 0;
  ShowProgressControls(1);
  wxYield();
  const fs::path program(ProgramPath());
  const std::string source = program.parent_path().string();
  const std::vector<std::string> files = AppDistributionFiles(source, program.filename().string());
  auto* gauge = dynamic_cast<wxGauge*>(Control(2862));
  AppInstallReport report = AppInstallFiles(source, target, files, [&](const std::string& file, size_t done, size_t total) {
    SetControlText(2753, KwUtf8ToUtf16(file));
    if (gauge && total > 0) gauge->SetValue(int(done * 100 / total));
    wxYield();
    return m_cancel != 0;
  });
  if (report.result == AppInstallReport::kFailed) {
    AppMessageBox(report.message, MB_ICONWARNING, 0);
    return 0;
  }
  if (report.result == AppInstallReport::kCancelled) return 0;
  const std::string installed = (fs::path(target) / program.filename()).string();
  AppWriteDesktopEntries(installed, GetAppTitle(), ShortcutFolders(m_allUsers != 0), m_desktop != 0, m_startMenu != 0);
  for (const char* readMe : {"ReadMe.pdf", "ReadMe.txt", "ReadMe.htm", "ReadMe.html"})
    if (fs::exists(fs::path(target) / readMe)) KwGetUiServices().Launcher().Open(KwUtf8ToUtf16((fs::path(target) / readMe).string()));
  KwGetUiServices().Launcher().Run({KwUtf8ToUtf16(installed)});
  return 1;
}

intptr_t CSetupDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
    if (m.id == IDOK) {
      if (!TransferDataFromWindow()) return 0;
      if (AppIsSystemFolder(Utf8(m_installFolder)) &&
          AppMessageBox(u"システムのフォルダへのインストールは推奨できません 管理者としての実行が要求されます\n　このまま強行しますか？",
                        MB_YESNO | MB_ICONWARNING, 0) != IDYES)
        return 0;
      if (InstallFiles()) EndWith(IDOK);
      else ShowProgressControls(0);
      return 0;
    }
    if (m.id == 2301) {
      if (!m_cancel && AppMessageBox(u"インストールを中止しますか？", MB_YESNO, 0) == IDYES) m_cancel = 1;
      return 0;
    }
  }
  return KwDialogBase::OnWindowMessage(m);
}

CUnsetupDlg::CUnsetupDlg(wxWindow* parent) : KwDialogBase(parent, UnsetupDlgTable()) {}

void CUnsetupDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, ButtonImage(u"IDBOK", 3003));
  SubclassButton(IDCANCEL, ButtonImage(u"IDBCANCEL", 3004));
  SetTitle(wxString::FromUTF8(Utf8(VersionCaption(u"%s %s のアンインストール"))));
  m_installFolder = KwUtf8ToUtf16(fs::path(ProgramPath()).parent_path().string());
  SetControlText(2101, m_installFolder);
}

void CUnsetupDlg::Uninstall() {
  const AppUninstallReport report = AppUninstallFiles(Utf8(m_installFolder));
  if (!report.done) AppMessageBox(report.message, MB_ICONWARNING, 0);
  // The entries, the settings and the document type go whatever became of the files.
  AppRemoveDesktopEntries(GetAppTitle(), AppUserShortcutFolders());
  if (::geteuid() == 0) AppRemoveDesktopEntries(GetAppTitle(), AppSystemShortcutFolders());
  KwRegDeleteKeyTree2((u"Software\\" + GetAppTitle()).c_str());
  KwUnregisterFileType(u"TrHound2.Document", u".trh");
  AppMessageBox(KwFormat(u"OKボタンで、アンインストールが完了します\n （%s のフォルダを閲覧している場合は、先に閉じてください", m_installFolder),
                MB_ICONINFORMATION, 0);
}

intptr_t CUnsetupDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
    if (m.id == IDOK) {
      Uninstall();
      EndWith(IDOK);
      return 0;
    }
    if (m.id == 2301) {
      KwGetUiServices().Launcher().Open(m_installFolder);
      return 0;
    }
  }
  return KwDialogBase::OnWindowMessage(m);
}

void AppRegisterSetupDialogs() {
  KwDialogFactories& factories = KwDialogFactories::Get();
  factories.Register(1109, [](wxWindow* parent) { return new CSetupDlg(parent); });
  factories.Register(1111, [](wxWindow* parent) { return new CUnsetupDlg(parent); });
}

void AppInstallSetupSlots(CTrHound2App& app) {
  AppRegisterSetupDialogs();
  app.Slots().setupDialog = [] {
    CSetupDlg dialog(nullptr);
    dialog.RunModal();
    return true;
  };
  app.Slots().uninstallDialog = [] {
    CUnsetupDlg dialog(nullptr);
    dialog.RunModal();
    return true;
  };
}
