#pragma once
// The grid display settings dialog (2012, "グリッド表示設定"): grid 1's type, interval and
// zones, the grid pen, the line and label colours of both grids and the label options.
#include "app/layers/grid/GridSettings.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class VltMgr;
struct GridDialogData;

KwDialogTable DispGridDlgTable();

class CDispGridDlg : public KwDialogBase {
 public:
  explicit CDispGridDlg(wxWindow* parent);

  GridDialogValues values;

  void OnInitDialog() override;

 protected:
  void DoDataExchange(KwDataExchange& dx) override;

 private:
  void SetChoice(int32_t id, int32_t position);
  int32_t GetChoice(int32_t id) const;
};

// The grid settings command: loads the dialog from `project`, shows it and, after OK, stores
// into `project` and `system` (may be null). -2 without a project; 1 otherwise (OK or Cancel).
int32_t RunGridSettingsDialog(wxWindow* parent, VltMgr* project, VltMgr* system);

// The document's grid command slot: the dialog over `data.project`; on OK `data` holds the
// choices for the command to store, and the colours and grid pen are already stored into
// the project and the system project.
bool RunGridDialogForCommand(GridDialogData& data);
