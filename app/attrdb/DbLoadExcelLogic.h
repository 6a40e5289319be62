#pragma once
// The decisions of the table load dialog (CDbLoadExcelDlg): the sheet list that follows the
// path, the choices kept in the settings, and loading the chosen file into a new table:
// CSV and text files through the table's text import, workbooks through the driver.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/attrdb/ExcelDriver.h"
#include "platform/KwString.h"

class KwProgress;
class VltDb;

// The name of a table loaded from a sheet: the sheet's name when it holds "_" after its
// first character, else the file's name without extension, "_" and the sheet's name.
KwString SheetTableName(const KwString& path, const KwString& sheet);
// The selection after the sheet list was refilled: the old index when the list still has
// it, the last entry when it lies beyond, the first when there was none (-1 for no entries).
int32_t KeepListSelection(int32_t oldIndex, int32_t count);
// Lower-case extension of a path with its dot (".csv").
KwString LowerExtensionOf(const KwString& path);

class DbLoadExcelLogic {
 public:
  // Reads "Path" and "Header" of "DbLoadExcelDlg" and makes the driver.
  DbLoadExcelLogic();
  ~DbLoadExcelLogic();
  void Save() const;

  // The driver started: workbooks can be listed and read.
  bool HasExcel() const { return m_driverStarted; }
  // The browse filter and title for the path edit.
  KwString BrowseFilter() const;
  KwString BrowseTitle() const;

  // The path text changed: the sheets to list (empty for ".csv" or an unreadable workbook)
  // and whether the list is enabled.
  std::vector<KwString> SheetsFor(const KwString& newPath, bool& listEnabled);

  // After OK: the table of the chosen file, or null (messages through the message box).
  std::unique_ptr<VltDb> LoadTable(KwProgress* progress);
  std::unique_ptr<VltDb> LoadFile(const KwString& file, const KwString& sheet, int32_t h, bool showMessages,
                                  KwProgress* progress);

  KwString path;
  KwString password;
  int32_t header = 1;
  std::vector<KwString> selectedSheets;

 private:
  std::unique_ptr<ExcelDriver> m_driver;
  bool m_driverStarted = false;
};
