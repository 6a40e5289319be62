#pragma once
// The geocoding table window (1225 "Excelデータをジオコーディング"): one modeless window
// with its own table in an attribute grid, the work buttons that load, geocode, place and
// save it, and the Tools menu. The decisions live in AttrDbWindowLogic; this class binds
// them to the controls and answers the grid's messages.
#include <wx/timer.h>

#include "app/attrdb/AttrDbLogic.h"
#include "app/attrdb/AttrDbPlacement.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class DbCug;
class VltDb;

KwDialogTable AttrDbDlgTable();

class CAttrDbDlg : public KwDialogBase {
 public:
  explicit CAttrDbDlg(wxWindow* parent);
  ~CAttrDbDlg() override;

  AttrDbWindowLogic logic;
  DbCug* Grid() const { return m_grid; }
  VltDb* LookupDb() const { return logic.GetDb(); }

  void SetDb(std::unique_ptr<VltDb> db);
  void UpdateStage();
  void SyncGrid(bool force);
  void RefillGrid(bool force);
  void AutoFitColumns(int32_t first, int32_t last, bool withHeading);
  void GoToCell(int32_t record, int32_t field, int32_t flags);
  void SetCellText(int32_t field, int32_t record, const KwString& text);
  void UndoRedo(bool redo);
  void UpdateUndoButtons();
  int SaveTableAs();
  // Runs one of the window's commands (buttons 2301..2310, menu 10001..10999).
  void OnCommand(int32_t id);

  // The map side.
  void PlaceOnMap();
  void JumpToRecord(int32_t record);
  void PickRecordLocation(int32_t record);
  bool PutLatLonToRecord(double lat, double lon);
  bool SetRecordLatLon(int32_t record, double lat, double lon);

  // The Tools menu's entries (id, text; id 0 a separator) as they stand now.
  std::vector<std::pair<int32_t, KwString>> ToolsMenuEntries() const;

  AttrDbLabelSettings labels;
  // The path the save asks for (tests answer here instead of the file dialog).
  std::function<std::optional<KwString>()> choosePath;

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  intptr_t OnGridMessage(const KwMessage& message);
  void OnClose(wxCloseEvent& e);
  void ShowToolsMenu();
  bool GeocodingAvailable() const;
  AttrDbSaveServices SaveServices();

  DbCug* m_grid = nullptr;
  wxTimer m_timer;
  bool m_gridReady = false;
  bool m_autoFitPending = false;
  uint32_t m_lastSerial = 0;
};

// The open window (null when none); a second command only shows and restores it.
CAttrDbDlg* FindOpenAttrDbDlg();
// The window of the table with that id, when open.
CAttrDbDlg* FindAttrDbDlg(uint32_t tableId);
// Opens the window (or brings the open one back): the new window, or null when one was open.
CAttrDbDlg* OnGeocodeExcel();
// Registers the window's table and the document command that opens it, and the point
// tool's hooks into it.
void RegisterGeocodeExcelCommand();
