#include "app/attrdb/DbLoadExcelLogic.h"

#include <algorithm>

#include "app/attrdb/AttrDbText.h"
#include "app/shell/AppMessages.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "model/db/VltDb.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/KwString.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr char16_t kSection[] = u"DbLoadExcelDlg";

// The failure text with the last error's detail under it.
KwString WithDetail(const KwString& text) {
  const KwString& detail = KwGetLastError().message;
  return detail.empty() ? text : text + u"\r\n" + detail;
}

}  // namespace

KwString LowerExtensionOf(const KwString& path) {
  KwString extension;
  KwSplitPathW(path, nullptr, nullptr, nullptr, &extension);
  return KwAsciiLower(extension);
}

KwString SheetTableName(const KwString& path, const KwString& sheet) {
  if (sheet.size() > 1 && sheet.find(u'_', 1) != KwString::npos) return sheet;
  KwString name;
  KwSplitPathW(path, nullptr, nullptr, &name, nullptr);
  return name + u"_" + sheet;
}

int32_t KeepListSelection(int32_t oldIndex, int32_t count) {
  if (count <= 0) return -1;
  if (oldIndex < 0) return 0;
  return std::min(oldIndex, count - 1);
}

DbLoadExcelLogic::DbLoadExcelLogic() {
  KwGetProfileString(path, kSection, u"Path", u"");
  header = KwGetProfileInt(kSection, u"Header", 1);
  m_driver = MakeExcelDriver();
  m_driverStarted = m_driver && m_driver->Start();
}

DbLoadExcelLogic::~DbLoadExcelLogic() {
  if (m_driver) m_driver->Close();
}

void DbLoadExcelLogic::Save() const {
  KwWriteProfileString(kSection, u"Path", path.c_str());
  KwWriteProfileInt(kSection, u"Header", header);
}

KwString DbLoadExcelLogic::BrowseFilter() const {
  return m_driverStarted ? u"Excelファイル(xls,xlsx,csv)|*.csv;*.txt;*.xls;*.xlsx;*.xlsm;*.xlsb||"
                         : u"CSVファイル(csv)|*.csv||";
}

KwString DbLoadExcelLogic::BrowseTitle() const {
  return m_driverStarted ? u"Excelファイルの指定" : u"CSVファイルの指定";
}

std::vector<KwString> DbLoadExcelLogic::SheetsFor(const KwString& newPath, bool& listEnabled) {
  std::vector<KwString> names;
  const KwString extension = LowerExtensionOf(newPath);
  listEnabled = extension != u".csv";
  if (!listEnabled || extension == u".mdb" || !m_driverStarted || newPath.empty()) return names;
  m_driver->GetSheetNames(newPath, password, names);
  return names;
}

std::unique_ptr<VltDb> DbLoadExcelLogic::LoadTable(KwProgress* progress) {
  if (LowerExtensionOf(path) == u".csv") return LoadFile(path, KwString(), header, false, progress);
  if (LowerExtensionOf(path) == u".txt" && !m_driverStarted) return LoadFile(path, KwString(), header, false, progress);
  if (LowerExtensionOf(path) == u".mdb") return LoadFile(path, KwString(), header, false, progress);
  if (selectedSheets.empty()) {
    // Without a workbook driver nothing lists sheets: say why nothing loads.
    if (!m_driverStarted)
      AppMessageBox(KwFormat(u"%s の読み込みに失敗しました\r\nExcelファイルはこの環境では読み込めません。CSVファイルを指定して下さい", path),
                    MB_ICONWARNING, 0);
    return nullptr;
  }
  // A failed workbook says why instead of leaving the window as it was without a word.
  return LoadFile(path, selectedSheets.front(), header, true, progress);
}

std::unique_ptr<VltDb> DbLoadExcelLogic::LoadFile(const KwString& file, const KwString& sheet, int32_t h,
                                                  bool showMessages, KwProgress* progress) {
  KwString name;
  KwSplitPathW(file, nullptr, nullptr, &name, nullptr);
  KwString extension = LowerExtensionOf(file);
  if (progress) {
    progress->Begin(17, 1, -1, -1, -1);
    progress->SetStatusText(name + extension + u":" + sheet);
  }
  struct EndProgress {
    KwProgress* p;
    ~EndProgress() {
      if (p) p->End();
    }
  } end{progress};
  if (extension == u".mdb") {
    AppMessageBox(KwFormat(u"%s はAccessデータベースです。Accessデータベースはこの環境では読み込めません", file),
                  MB_ICONWARNING, 0);
    return nullptr;
  }
  if (extension == u".csv" || extension == u".txt") {
    auto db = std::make_unique<VltDb>();
    KwClearLastError();
    const int ok = ImportDelimitedFile(*db, file, std::max(h, 0), progress);
    if (h < 2) {
      if (ok) return db;
      AppMessageBox(WithDetail(KwFormat(u"%s の読み込みに失敗しました", file)), MB_ICONWARNING, 0);
      return nullptr;
    }
    if (ok && db->GetRecordCount() > 0) return db;
    if (!ok && KwGetLastError().code != kKwErrBadFormat)
      AppMessageBox(WithDetail(KwFormat(u"%s の読み込みに失敗しました", file)), MB_ICONWARNING, 0);
    else
      AppMessageBox(KwFormat(u"%s 有効なデータはありませんでした", file), MB_ICONWARNING, 0);
    return nullptr;
  }
  if (!m_driverStarted) {
    if (showMessages)
      AppMessageBox(KwFormat(u"%s:%s の読み込みに失敗しました\r\n %s", file, sheet,
                             KwString(u"Excelファイルはこの環境では読み込めません")),
                    MB_ICONWARNING, 0);
    return nullptr;
  }
  std::unique_ptr<VltDb> db = m_driver->ReadDb(file, sheet, password, h == 1, progress);
  if (!db) {
    if (showMessages)
      AppMessageBox(KwFormat(u"%s:%s の読み込みに失敗しました\r\n %s", file, sheet, m_driver->GetErrorText()),
                    MB_ICONWARNING, 0);
    return nullptr;
  }
  if (h >= 2) {
    KwString text;
    for (int32_t f = 0; f < db->GetFieldCount() && h <= db->GetRecordCount(); ++f) {
      text.clear();
      db->GetValueText(f, h, text, 63, true);
      if (text.size() > 63) text.resize(63);
      db->SetFieldName(f, text.c_str());
    }
    db->DeleteRecords(1, std::min(h, db->GetRecordCount()), 0);
  }
  if (db->GetRecordCount() < 1) {
    if (showMessages) AppMessageBox(KwFormat(u"%s:%s 有効なデータはありませんでした", file, sheet), MB_ICONWARNING, 0);
    return nullptr;
  }
  db->SetName(SheetTableName(file, sheet).c_str());
  return db;
}
