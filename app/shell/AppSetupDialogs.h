#pragma once
// The setup dialog (1109) and the uninstall dialog (1111) that the program shows when it is
// started with its setup or uninstall switch (the work itself: app/shell/AppSetup.h).
#include "platform/KwString.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class CTrHound2App;

KwDialogTable SetupDlgTable();
KwDialogTable UnsetupDlgTable();

class CSetupDlg : public KwDialogBase {
 public:
  explicit CSetupDlg(wxWindow* parent);
  KwString m_parentFolder;
  KwString m_installFolder;  // the parent folder and the program's name, when the data are read
  int32_t m_startMenu = 1, m_desktop = 1, m_allUsers = 0, m_cancel = 0;

  // Copies, makes the desktop entries, opens the read-me files, starts the installed copy:
  // 1, or 0 after a warning or a cancel.
  int InstallFiles();
  void ShowProgressControls(int installing);

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
  intptr_t OnWindowMessage(const KwMessage& message) override;
};

class CUnsetupDlg : public KwDialogBase {
 public:
  explicit CUnsetupDlg(wxWindow* parent);
  KwString m_installFolder;
  void Uninstall();

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;
};

void AppRegisterSetupDialogs();
void AppInstallSetupSlots(CTrHound2App& app);
