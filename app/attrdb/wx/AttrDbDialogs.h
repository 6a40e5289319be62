#pragma once
// The dialogs of the geocoding table window: loading a table (1226), the coordinate field
// setup (2005), the coordinate conversion (2066) and the geocoding run (1029). Each binds its
// logic class to the controls.
#include "app/attrdb/CoordConvLogic.h"
#include "app/attrdb/CoordSetupLogic.h"
#include "app/attrdb/DbLoadExcelLogic.h"
#include "app/attrdb/GeocodeRunLogic.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class wxCheckListBox;
class wxGauge;

KwDialogTable DbLoadExcelDlgTable();
KwDialogTable CoordSetupDlgTable();
KwDialogTable CoordConvDlgTable();
KwDialogTable GCoordDlgTable();

class CDbLoadExcelDlg : public KwDialogBase {
 public:
  explicit CDbLoadExcelDlg(wxWindow* parent);
  DbLoadExcelLogic logic;
  void OnPathChanged();

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  KwString PathText() const;
  std::vector<KwString> m_sheets;
};

class CCoordSetupDlg : public KwDialogBase {
 public:
  CCoordSetupDlg(wxWindow* parent, VltDb& db);
  CoordSetupLogic logic;
  void OnModeChanged();

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;
};

class CCoordConvDlg : public KwDialogBase {
 public:
  CCoordConvDlg(wxWindow* parent, VltDb& db);
  CoordConvLogic logic;
  void OnSourceKind();
  void OnTargetKind();
  void OnZoneSource();

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  void ReadBack();
};

class CGCoordDlg : public KwDialogBase {
 public:
  CGCoordDlg(wxWindow* parent, VltDb& db);
  GeocodeRunLogic logic;
  // 1 OK, 2 Cancel, 0 when there is no geocoding database.
  int RunModal();

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  void Run();
  bool m_cancel = false;
  bool m_running = false;
};

// Writes the guide to the plane rectangular systems into the private temporary folder and
// opens it; false when it cannot be written or opened.
bool ShowCoordHintPdf();

void RegisterAttrDbDialogs();
