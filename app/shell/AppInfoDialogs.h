#pragma once
// The windows that tell the user about the program and let them reset it: the about box
// (1001), the two information pages of the backstage view (1002 and 1003), and the
// environment dialog (1012) with its three maintenance actions.
#include <wx/panel.h>

#include "platform/KwString.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class CTrHound2App;

KwDialogTable AboutDlgTable();
KwDialogTable BackstageInfoTable();
KwDialogTable BackstageKeysTable();
KwDialogTable EnvDlgTable();

// The web addresses behind the links: settings ("AboutDlg": "ProductURL", "DownloadURL",
// "MapHelpURL"), empty by default; a link without an address is disabled.
KwString AppLinkAddress(int32_t linkId);

class CAboutDlg : public KwDialogBase {
 public:
  explicit CAboutDlg(wxWindow* parent);

 protected:
  void OnInitDialog() override;
};

// What the environment dialog asks for; OK applies it (AppApplyEnvSettings).
struct AppEnvChoices {
  int32_t resetSystemProject = 0;  // 2601
  int32_t clearRecentFiles = 0;    // 2602
  int32_t noUseLite = 0;           // 2603, kept in TrHoundEnvDlg/NoUseLite
  int32_t desktopShortcut = 0;     // 2604
};

class CTrHoundEnvDlg : public KwDialogBase {
 public:
  explicit CTrHoundEnvDlg(wxWindow* parent);
  AppEnvChoices m_choices;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
};

// The desktop shortcut's path: "<desktop folder>/<application title>.desktop".
KwString AppDesktopShortcutPath();
// Carries out the ticked actions: the system project reset to its built-in form (saved over
// the saved copy) with the main frame's workspace reset at the next start, the recent files
// cleared, the desktop shortcut to `program` created.
void AppApplyEnvSettings(CTrHound2App& app, const AppEnvChoices& choices, const KwString& program);

// The about box and the environment dialog opened by id (KwDialogFactories).
void AppRegisterInfoDialogs();
// The about box and the environment dialog behind the application's commands.
void AppInstallInfoDialogSlots(CTrHound2App& app);
// The backstage pages, built on `parent` from their tables.
wxPanel* CreateBackstageInfoPage(wxWindow* parent);
wxPanel* CreateBackstageKeysPage(wxWindow* parent);
