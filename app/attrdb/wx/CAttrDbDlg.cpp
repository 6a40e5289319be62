#include "app/attrdb/wx/CAttrDbDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>

#include "app/attrdb/AttrDbPlacement.h"
#include "app/attrdb/wx/AttrDbDialogs.h"
#include "app/attrdb/wx/CDbFieldSetup.h"
#include "app/attrdb/wx/CFindByAttrMDlg.h"
#include "app/attrdb/wx/DbCug.h"
#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocCommands.h"
#include "app/doc/DocDataLists.h"
#include "app/layers/symbology/wx/CSymbolListDlg.h"
#include "app/shell/AppGeodata.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CTrHound2App.h"
#include "app/tools/KwTrack.h"
#include "app/tools/drawing/DrawingHooks.h"
#include "app/tools/drawing/VltTrackDrawPt.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/dialogs/KwFileDialog.h"

namespace {

constexpr int32_t kLoad = 2301, kGeocode = 2302, kPlace = 2303, kSave = 2304, kTools = 2305, kUndo = 2309,
                  kRedo = 2310;
constexpr int32_t kFitAll = 10001, kGeocodeAny = 10010, kCoordSetup = 10011, kCoordConv = 10101, kFieldSetup = 10201,
                  kIconsAll = 10301, kIconsByCode = 10302, kResetSel = 10401, kInvertSel = 10402, kFind = 10403;
constexpr int kGridId = 2751;

wxWeakRef<CAttrDbDlg>& TheWindow() {
  static wxWeakRef<CAttrDbDlg> window;
  return window;
}

// Picture `index` of a strip of square pictures `size` wide, magenta see-through.
wxBitmap StripPicture(uint32_t bitmapId, int size, int index) {
  const gfx::Bitmap strip = KwLoadBitmap(bitmapId);
  if (strip.IsNull()) return wxNullBitmap;
  wxImage image = KwToWxImage(strip);
  if (!image.IsOk() || image.GetWidth() < (index + 1) * size) return wxNullBitmap;
  wxImage part = image.GetSubImage(wxRect(index * size, 0, size, std::min(size, image.GetHeight())));
  part.SetMaskColour(255, 0, 255);
  return wxBitmap(part);
}

}  // namespace

KwDialogTable AttrDbDlgTable() {
  KwDialogTable t{1225, u"Excelデータをジオコーディング", {}, kKwResizable};
  t.controls.push_back({kLoad, KwControlKind::Button, u"Excelデータ読み込み(&E)...", {}, 0, 0});
  t.controls.push_back({kGeocode, KwControlKind::Button, u"緯度経度変換\n（ジオコーディング）(&G)...", {}, 0, 0});
  t.controls.push_back({kPlace, KwControlKind::Button, u"地図上へ配置(&M)", {}, 0, 0});
  t.controls.push_back({kSave, KwControlKind::Button, u"Excelデータ保存(&X)...", {}, 0, 0});
  t.controls.push_back({kTools, KwControlKind::Button, u"ツール(&T)", {}, 0, 0});
  t.controls.push_back({kUndo, KwControlKind::Button, u"&UNDO", {}, 0, 0});
  t.controls.push_back({kRedo, KwControlKind::Button, u"&REDO", {}, 0, 0});
  return t;
}

CAttrDbDlg::CAttrDbDlg(wxWindow* parent) : KwDialogBase(parent, AttrDbDlgTable()), m_timer(this, 1) {
  SetPositionMode(2, u"AttrDbDlg");
  // Enter and Escape reach the focused control; neither closes the window.
  SetEscapeId(wxID_NONE);
  SetAffirmativeId(wxID_NONE);
  m_grid = new DbCug(this, kGridId);
  m_grid->Model().skipHidden = true;
  if (wxSizer* sizer = GetSizer()) {
    // The button row keeps its height; the grid takes the rest of the window.
    for (wxSizerItem* item : sizer->GetChildren()) item->SetProportion(0);
    sizer->Add(m_grid, 1, wxEXPAND | wxALL, 2);
  }
  SetSize(FromDIP(wxSize(900, 560)));
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    SyncGrid(false);
    UpdateUndoButtons();
  });
  Bind(wxEVT_CLOSE_WINDOW, &CAttrDbDlg::OnClose, this);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(e.GetId()); });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (e.ControlDown() && (key == 'Z' || key == 'Y')) {
      UndoRedo(key == 'Y');
      return;
    }
    e.Skip();
  });
}

CAttrDbDlg::~CAttrDbDlg() {
  m_timer.Stop();
  if (m_grid) m_grid->SetDb(nullptr);
}

void CAttrDbDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  KwSetWindowIcon(this, 128);
  for (int32_t id : {kUndo, kRedo})
    if (auto* button = dynamic_cast<wxButton*>(Control(id))) {
      const wxBitmap picture = StripPicture(3009, 32, id == kUndo ? 0 : 1);
      if (picture.IsOk()) button->SetBitmap(picture);
    }
  UpdateStage();
  UpdateUndoButtons();
}

bool CAttrDbDlg::GeocodingAvailable() const {
  CTrHound2App* app = GetTrHound2App();
  return !(app && app->IsLocalMode() && !GetGeocodeDb(0));
}

void CAttrDbDlg::UpdateStage() {
  logic.UpdateStage();
  const AttrDbButtonState s = StageButtons(logic.stage, GeocodingAvailable());
  const int32_t ids[5] = {kLoad, kGeocode, kPlace, kSave, kTools};
  for (int i = 0; i < 5; ++i) {
    auto* button = dynamic_cast<wxButton*>(Control(ids[i]));
    if (!button) continue;
    button->Enable(s.enabled[i]);
    const wxBitmap picture = StripPicture(3008, 16, s.icon[i]);
    if (picture.IsOk()) button->SetBitmap(picture);
  }
}

void CAttrDbDlg::UpdateUndoButtons() {
  VltDb* db = logic.GetDb();
  if (wxWindow* undo = Control(kUndo)) undo->Enable(db && !db->GetUndoList().empty());
  if (wxWindow* redo = Control(kRedo)) redo->Enable(db && !db->GetRedoList().empty());
}

void CAttrDbDlg::SetDb(std::unique_ptr<VltDb> db) {
  m_grid->SetDb(nullptr);
  logic.SetDb(std::move(db));
  VltDb* table = logic.GetDb();
  if (!table) {
    UpdateStage();
    return;
  }
  m_grid->SetDb(table);
  m_grid->Model().colours.stripe = m_grid->Model().colours.stripe;  // even records striped by the model
  SyncGrid(true);
  AutoFitColumns(0, table->GetFieldCount() - 1, true);
  UpdateStage();
  m_timer.Start(1000);
}

void CAttrDbDlg::SyncGrid(bool force) {
  VltDb* db = logic.GetDb();
  if (!db) return;
  if (force || db->GetChangeSerial() > m_lastSerial) {
    RefillGrid(true);
    m_lastSerial = db->GetChangeSerial();
  }
}

void CAttrDbDlg::RefillGrid(bool force) {
  VltDb* db = logic.GetDb();
  if (!db) return;
  if (force) db->FixupFields(0xFFFF);
  m_grid->SetDb(db);
  if (m_grid->IsCellEditControlEnabled()) m_grid->DisableCellEditControl();
  m_grid->BeginBatch();
  m_grid->BuildColumnList();
  m_grid->ResetGeometry();
  m_grid->SetColMinimalAcceptableWidth(4);
  const int32_t lock = db->GetLockField();
  if (lock >= 0 && lock < m_grid->GetNumberCols()) m_grid->FreezeTo(0, lock);
  m_gridReady = true;
  m_grid->EndBatch();
  if (m_autoFitPending) {
    m_autoFitPending = false;
    AutoFitColumns(0, db->GetFieldCount() - 1, true);
  }
  m_grid->ForceRefresh();
}

void CAttrDbDlg::AutoFitColumns(int32_t first, int32_t last, bool withHeading) {
  VltDb* db = logic.GetDb();
  if (!db) return;
  if (!m_gridReady) {
    m_autoFitPending = true;
    return;
  }
  const bool wasModified = db->IsModified();
  m_grid->BeginBatch();
  DbGridModel& model = m_grid->Model();
  for (int32_t c = 0; c < m_grid->GetNumberCols(); ++c) {
    const int32_t field = model.ColToField(c);
    if (field < first || field > last) continue;
    int width = 0;
    if (!model.GetPreferredColWidth(field, m_grid->GetDefaultRowSize(), width)) {
      m_grid->AutoSizeColumn(c, false);
      // The cell painter keeps a margin on both sides that the grid's measure leaves out.
      width = m_grid->GetColSize(c) + 8;
    }
    if (withHeading) {
      const VltDbField* f = db->GetField(field);
      const int heading = f ? m_grid->GetTextExtent(KwToWx(f->Name)).GetWidth() + 16 : 0;
      width = std::max(width, heading);
    }
    if (VltDbField* f = db->GetField(field)) f->FieldSize = width;
    m_grid->SetColSize(c, width);
  }
  m_grid->EndBatch();
  m_grid->ForceRefresh();
  // Fitting the columns is no change of the data.
  if (!wasModified) db->SetModified(0);
}

void CAttrDbDlg::GoToCell(int32_t record, int32_t field, int32_t flags) {
  VltDb* db = logic.GetDb();
  if (!db) return;
  int32_t row = m_grid->GetGridCursorRow(), col = m_grid->GetGridCursorCol();
  if (record > 0) {
    int32_t viewRow = 0;
    if (db->RecordToViewRow(record, viewRow)) row = viewRow;
    logic.currentRecord = record;
  }
  if (field >= 0) col = (flags & 1) ? m_grid->Model().FieldToCol(field) : field;
  if (row >= 0 && row < m_grid->GetNumberRows() && col >= 0 && col < m_grid->GetNumberCols()) {
    m_grid->SetGridCursor(row, col);
    m_grid->MakeCellVisible(row, col);
  }
  m_grid->ForceRefresh();
}

void CAttrDbDlg::SetCellText(int32_t field, int32_t record, const KwString& text) {
  if (VltDb* db = logic.GetDb(); db && db->SetValueText(field, record, text.c_str(), 0)) m_grid->ForceRefresh();
}

void CAttrDbDlg::UndoRedo(bool redo) {
  int32_t record = 0, field = 0;
  switch (logic.UndoRedo(redo, record, field)) {
    case AttrDbRefresh::kNone:
      return;
    case AttrDbRefresh::kRefill:
      RefillGrid(true);
      break;
    case AttrDbRefresh::kGoToRecord:
      GoToCell(record, -1, 1);
      break;
    case AttrDbRefresh::kGoToCell:
      GoToCell(record, field, 1);
      break;
  }
  m_grid->ForceRefresh();
  UpdateUndoButtons();
  UpdateStage();
}

AttrDbSaveServices CAttrDbDlg::SaveServices() {
  AttrDbSaveServices s;
  s.choosePath = choosePath ? choosePath : [this]() -> std::optional<KwString> {
    const KwString path = KwGetSaveFileName(
        u"xls", u"", u"Excel97-2003ブック(*.xls)|*.xls|Excel2007-2013ブック(*.xlsx)|*.xlsx|CSVカンマ区切り(*.csv)|*.csv||",
        nullptr, nullptr, 0, this);
    if (path.empty()) return std::nullopt;
    return path;
  };
  return s;
}

int CAttrDbDlg::SaveTableAs() { return logic.SaveTableAs(SaveServices()); }

void CAttrDbDlg::OnClose(wxCloseEvent& e) {
  const bool mayClose = logic.MayClose(
      [] {
        const int answer = AppMessageBox(u"現在のデータをExcelファイルとして保存しますか？", MB_YESNOCANCEL | 0x200, 0);
        return answer == IDYES ? AttrDbCloseAnswer::kYes
                               : answer == IDNO ? AttrDbCloseAnswer::kNo : AttrDbCloseAnswer::kCancel;
      },
      SaveServices());
  if (!mayClose && e.CanVeto()) {
    e.Veto();
    return;
  }
  m_timer.Stop();
  if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; top && top != this) top->Raise();
  Destroy();
}

std::vector<std::pair<int32_t, KwString>> CAttrDbDlg::ToolsMenuEntries() const {
  return {{kFind, u"レコード検索(&S)..."},
          {0, {}},
          {kResetSel, u"選択解除(&R)"},
          {kInvertSel, u"選択状態反転(&I)"},
          {0, {}},
          {kFieldSetup, u"フィールド編集(&F)..."},
          {kCoordSetup, u"座標データ設定(&P)..."},
          {kCoordConv, u"座標変換(&V)..."},
          {0, {}},
          {kIconsAll, u"アイコン一括設定(&T)..."}};
}

void CAttrDbDlg::ShowToolsMenu() {
  VltDb* db = logic.GetDb();
  wxMenu menu;
  const bool selected = db && db->CountSelected() > 0;
  for (const auto& [id, text] : ToolsMenuEntries()) {
    if (!id) {
      menu.AppendSeparator();
      continue;
    }
    wxMenuItem* item = menu.Append(id, KwToWx(text));
    if (id == kResetSel || id == kInvertSel) item->Enable(selected);
    if (id == kIconsAll) item->Enable(logic.stage >= 1 && db && VltDb::IsRegistered(db) && db->GetRecordCount() > 0);
  }
  wxWindow* button = Control(kTools);
  const wxPoint at = button ? button->GetPosition() + wxPoint(0, button->GetSize().GetHeight()) : wxDefaultPosition;
  PopupMenu(&menu, at);
}

void CAttrDbDlg::OnCommand(int32_t id) {
  VltDb* db = logic.GetDb();
  switch (id) {
    case kLoad: {
      CDbLoadExcelDlg dialog(this);
      if (dialog.RunModal() != IDOK) return;
      std::unique_ptr<VltDb> table = dialog.logic.LoadTable(nullptr);
      if (!table) return;
      for (int32_t i = 0; i < table->GetFieldCount(); ++i)
        if (VltDbField* f = table->GetField(i); f && !f->Name.empty() && f->Name[0] != u'@' && f->Name[0] != u'_')
          f->Qdisp = 1;
      table->SetModified(0);
      SetDb(std::move(table));
      UpdateStage();
      return;
    }
    case kGeocode:
      if (logic.stage < 1) return;
      [[fallthrough]];
    case kGeocodeAny: {
      if (!db) return;
      CGCoordDlg dialog(this, *db);
      if (dialog.RunModal() != IDOK) return;
      db->SetModified(1);
      m_autoFitPending = true;
      RefillGrid(true);
      UpdateStage();
      return;
    }
    case kPlace:
      if (logic.stage >= 2) PlaceOnMap();
      UpdateStage();
      return;
    case kSave:
      if (logic.stage >= 1) SaveTableAs();
      return;
    case kTools:
      if (logic.stage >= 1) ShowToolsMenu();
      return;
    case kUndo:
    case kRedo:
      UndoRedo(id == kRedo);
      return;
    case kFitAll:
      if (db) AutoFitColumns(0, db->GetFieldCount() - 1, true);
      return;
    case kCoordSetup: {
      if (!db) return;
      CCoordSetupDlg dialog(this, *db);
      if (dialog.RunModal() != IDOK || !dialog.logic.ApplyCoordinates()) return;
      db->SetModified(1);
      m_autoFitPending = true;
      RefillGrid(true);
      UpdateStage();
      return;
    }
    case kCoordConv: {
      if (!db || logic.stage < 1) return;
      CCoordConvDlg dialog(this, *db);
      if (dialog.RunModal() != IDOK) return;
      CoordConvServices services;
      if (dialog.logic.Convert(services, [](const KwString& text) { AppMessageBox(text, MB_ICONINFORMATION, 0); }))
        UpdateStage();
      return;
    }
    case kFind: {
      if (!db) return;
      CFindByAttrMDlg dialog(this);
      dialog.logic.table = db;
      if (dialog.RunModal() != IDOK) return;
      std::vector<int32_t> found;
      dialog.RunSearch(found);
      db->SetSelection(found);
      m_grid->ForceRefresh();
      return;
    }
    case kResetSel:
      if (db) db->ResetSelection();
      m_grid->ForceRefresh();
      return;
    case kInvertSel:
      logic.InvertSelection();
      m_grid->ForceRefresh();
      return;
    case kFieldSetup: {
      if (!db || logic.stage < 1) return;
      CDbFieldSetup dialog(this);
      dialog.SetDb(db, 4);
      dialog.logic.fixedSize = labels.fixedSize;
      if (labels.fontSet) dialog.logic.font = labels.font;
      dialog.logic.fontColour = labels.color;
      if (dialog.RunModal() != IDOK) return;
      db->RecordUndoEx(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"フィールド編集");
      dialog.ApplyToDb();
      labels.fixedSize = dialog.logic.fixedSize;
      labels.font = dialog.logic.font;
      labels.fontSet = true;
      labels.color = dialog.logic.fontColour;
      UpdateStage();
      UpdateUndoButtons();
      RefillGrid(true);
      return;
    }
    case kIconsAll: {
      if (!db || logic.stage < 1 || !VltDb::IsRegistered(db) || db->GetRecordCount() < 1) return;
      db->RecordUndoEx(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"アイコン一括設定");
      int32_t icon = db->FindField(kAttrIconField), factor = db->FindField(kAttrIconFactorField);
      const bool newIcon = icon < 0;
      if (newIcon) {
        icon = FindOrAddField(*db, kAttrIconField, kVltTypeInteger);
        db->SetInt(icon, 0, 80);
      }
      int sizeIndex = 1;
      if (factor < 0) {
        factor = FindOrAddField(*db, kAttrIconFactorField, kVltTypeReal);
        db->SetDouble(factor, 0, 1.0);
      } else {
        sizeIndex = int(std::lround(db->GetInt(factor, 1) / 0.5)) - 1;
      }
      CSymbolListDlg dialog(this);
      dialog.data.iconId = db->GetInt(icon, newIcon ? 0 : 1);
      dialog.data.factorIndex = std::clamp(sizeIndex, 0, 3);
      dialog.data.showSize = 1;
      dialog.data.showSelection = 1;
      dialog.data.selectedCount = db->CountSelected();
      dialog.data.listBackground = 0xFFFFFF;
      if (dialog.RunModal() != IDOK) {
        db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr);
        RefillGrid(true);
        return;
      }
      const bool onlySelected = dialog.data.selectedOnly && db->CountSelected() > 0;
      for (int32_t r = db->GetRecordCount(); r >= 0; --r) {
        if (onlySelected && r > 0 && !db->IsSelected(r)) continue;
        db->SetInt(icon, r, dialog.data.iconId);
        db->SetDouble(factor, r, (dialog.data.factorIndex + 1) * 0.5);
      }
      UpdateUndoButtons();
      RefillGrid(true);
      return;
    }
    default:
      return;
  }
}

intptr_t CAttrDbDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED && m.id >= 2301 && m.id <= 2399) {
    OnCommand(m.id);
    return 0;
  }
  if (m.message >= 0x401 && m.message <= 0x433 && m.id == kGridId) return OnGridMessage(m);
  return KwDialogBase::OnWindowMessage(m);
}

intptr_t CAttrDbDlg::OnGridMessage(const KwMessage& m) {
  VltDb* db = logic.GetDb();
  if (!db) return 0;
  const intptr_t w = intptr_t(m.wParam), l = m.lParam;
  DbGridModel& model = m_grid->Model();
  auto recordOfRow = [&](intptr_t row) {
    int32_t record = 0;
    return db->ViewRowToRecord(int32_t(row), record) ? record : -1;
  };
  switch (m.message) {
    case kDbcColumnResized: {
      const int32_t field = model.ColToField(int32_t(w));
      if (l > 3) {
        if (VltDbField* f = db->GetField(field)) {
          std::unique_ptr<VltDbField> copy = f->Clone();
          copy->FieldSize = int32_t(l);
          db->ReplaceField(field, *copy, nullptr);
        }
      } else {
        AutoFitColumns(field, field, !wxGetKeyState(WXK_CONTROL));
      }
      return 0;
    }
    case kDbcFieldMoved:
      if (db->IsLockedByLink()) return 0;
      db->RecordUndoEx(VltDb::kUndoFieldMoved, int32_t(w), int32_t(l), 0, 0, nullptr);
      if (db->MoveField(int32_t(w), int32_t(l), 0)) RefillGrid(true);
      UpdateUndoButtons();
      return 0;
    case kDbcEditByOwner:
      return AttrDbEditRule(*db, int32_t(w), int32_t(l), wxGetKeyState(WXK_CONTROL),
                            [this](int32_t current) -> std::optional<int32_t> {
                              CSymbolListDlg dialog(this);
                              dialog.data.iconId = current;
                              dialog.data.listBackground = 0xFFFFFF;
                              if (dialog.RunModal() != IDOK) return std::nullopt;
                              return dialog.data.iconId;
                            });
    case kDbcEditNow: {
      const int32_t record = recordOfRow(l);
      if (record > 0) logic.currentRecord = record;
      if (!db->IsVirtualField(int32_t(w))) logic.currentField = int32_t(w);
      return 0;
    }
    case kDbcStored:
      m_grid->ForceRefresh();
      return 0;
    case kDbcCtrlSideClick:
    case kDbcShiftSideClick: {
      const int32_t record = recordOfRow(w);
      if (record < 1) return 0;
      if (m.message == kDbcCtrlSideClick)
        logic.CtrlClickRecord(record);
      else
        logic.ShiftClickRecord(record);
      m_grid->ForceRefresh();
      return 0;
    }
    case kDbcRecordCopied:
      db->RecordUndoEx(VltDb::kUndoRecord, int32_t(w), 0, 0, 0, nullptr);
      db->CopyRecord(int32_t(w), int32_t(l), 0);
      m_grid->ClearSelection();
      UpdateUndoButtons();
      m_grid->ForceRefresh();
      return 0;
    case kDbcRecordLinked:
      if (db->InsertRecords(int32_t(w), 1, -1)) {
        const int32_t source = int32_t(l) >= int32_t(w) ? int32_t(l) + 1 : int32_t(l);
        db->CopyRecord(int32_t(w), source, 0);
        db->RecordUndoEx(VltDb::kUndoRecordInserted, int32_t(w), 0, 0, 0, nullptr);
      }
      m_grid->ClearSelection();
      UpdateUndoButtons();
      RefillGrid(true);
      return 0;
    case kDbcRecordMoved:
      db->RecordUndoEx(VltDb::kUndoRecordMoved, int32_t(w), int32_t(l), 0, 0, nullptr);
      if (db->MoveRecordBlock(int32_t(w), int32_t(l), 1, 0)) m_grid->ForceRefresh();
      m_grid->ClearSelection();
      UpdateUndoButtons();
      return 0;
    case kDbcFieldCopied:
      if (db->IsLockedByLink()) return 0;
      if (db->DuplicateField(int32_t(w), int32_t(l), 0)) {
        db->RecordUndoEx(VltDb::kUndoFieldInserted, int32_t(w), 0, 0, 0, nullptr);
        RefillGrid(true);
      }
      UpdateUndoButtons();
      return 0;
    case kDbcRButtonUp:
    case kDbcTopRButtonUp:
      if (w >= 0 && l >= 0 && l < m_grid->GetNumberRows() && w < m_grid->GetNumberCols())
        m_grid->SetGridCursor(int(l), int(w));
      return 0;
    case kDbcTopDoubleClick:
      if (w < 0) return 0;
      if (logic.SortByField(model.ColToField(int32_t(w)))) RefillGrid(true);
      return 0;
    case kDbcSideLButtonDown: {
      const int32_t record = recordOfRow(w);
      if (record < 1) return 0;
      logic.currentRecord = record;
      JumpToRecord(record);
      return 0;
    }
    case kDbcSideRButtonUp:
      if (l >= 0 && l < m_grid->GetNumberRows()) m_grid->SetGridCursor(int(l), std::max(0, m_grid->GetGridCursorCol()));
      return 0;
    case kDbcSideDoubleClick: {
      const int32_t record = recordOfRow(w);
      if (record > 0) PickRecordLocation(record);
      return 0;
    }
    case kDbcKeyDown:
      if (w == 9) {
        if (wxWindow* load = Control(kLoad)) load->SetFocus();
      } else if (w == 113 && m_grid->CanEnableCellControl()) {
        m_grid->EnableCellEditControl();
      }
      return 0;
    case kDbcBeforeStore:
      return 1;
    default:
      return 0;
  }
}

// ---- the map side

void CAttrDbDlg::PlaceOnMap() {
  VltDb* db = logic.GetDb();
  CTrHoundDoc* doc = CMainFrame::Slots().activeDoc ? CMainFrame::Slots().activeDoc() : nullptr;
  DocMergeProjectFn& merge = DocMergeProjectSlot();
  if (!db) return;
  if (!doc || !doc->GetMgr() || !merge) {
    // Without the document's merge nothing would reach the map: the table stays as it is.
    AppMessageBox(u"地図上へ配置する機能は現在利用できません。", MB_ICONINFORMATION, 0);
    return;
  }
  CTrHound2App* app = GetTrHound2App();
  VltMgr* system = app ? app->GetMgr() : nullptr;
  const RenderParams* params = system ? system->FindRenderParams(u"TrHound2") : nullptr;
  std::unique_ptr<VltMgr> project = BuildPlacedProject(*db, labels, params);
  if (!project) return;
  _FRECT added{};
  merge(*doc->GetMgr(), *project, u"", 0x1100, added);
  doc->RedrawViews(0);
  m_grid->ForceRefresh();
}

void CAttrDbDlg::JumpToRecord(int32_t record) {
  VltDb* db = logic.GetDb();
  double lon = 0, lat = 0;
  if (!db || !RecordPosition(*db, record, lon, lat)) return;
  CTrHoundView* view = GetActiveMapView();
  if (!view) return;
  VltLayer* layer = view->GetCurrentLayer();
  _FPOINT world{lon, lat, 0};
  if (layer) layer->LonLatToNative(_FPOINT{lon, lat, 0}, world);
  view->MoveTo(world, false);
  double scale = 0;
  if (view->GetScale(scale) && JumpScale(scale) != scale) {
    view->SetScale(JumpScale(scale), false, 0);
    view->ShowCursorInfo(nullptr, true);
  }
  view->MoveTo(world, false);
  view->Redraw(1);
}

void CAttrDbDlg::PickRecordLocation(int32_t record) {
  VltDb* db = logic.GetDb();
  if (!db) return;
  FindOrAddField(*db, kAttrLatField, kVltTypeDegree);
  FindOrAddField(*db, kAttrLonField, kVltTypeDegree);
  std::unique_ptr<KwTrack> made = KwTrack::Create(u"VltTrackDrawPt");
  auto* tool = dynamic_cast<VltTrackDrawPt*>(made.get());
  if (!tool) {
    wxBell();
    return;
  }
  tool->mode = 2;
  tool->requester = int32_t(logic.GetDbId());
  KwTrack* raw = made.release();
  if (KwTrack::Activate(raw)) {
    raw->Begin();
    logic.pendingRecord = record;
  } else {
    wxBell();
    delete raw;
  }
}

bool CAttrDbDlg::PutLatLonToRecord(double lat, double lon) {
  if (logic.pendingRecord < 1 || !logic.WriteRecordLatLon(logic.pendingRecord, lon, lat)) return false;
  UpdateUndoButtons();
  m_grid->ForceRefresh();
  AppMessageBox(u"現在のレコードへ緯度経度情報を転記しました", MB_ICONINFORMATION, 0);
  return true;
}

bool CAttrDbDlg::SetRecordLatLon(int32_t record, double lat, double lon) {
  if (!logic.WriteRecordLatLon(record, lon, lat)) return false;
  UpdateUndoButtons();
  m_grid->ForceRefresh();
  GoToCell(record, logic.currentField, 0);
  return true;
}

// ---- the single window

CAttrDbDlg* FindOpenAttrDbDlg() {
  CAttrDbDlg* window = TheWindow().get();
  return window && !window->IsBeingDeleted() ? window : nullptr;
}

CAttrDbDlg* FindAttrDbDlg(uint32_t tableId) {
  CAttrDbDlg* window = FindOpenAttrDbDlg();
  return window && window->logic.GetDb() && window->logic.GetDbId() == tableId ? window : nullptr;
}

CAttrDbDlg* OnGeocodeExcel() {
  if (CAttrDbDlg* open = FindOpenAttrDbDlg()) {
    open->Show();
    open->Iconize(false);
    open->Raise();
    return nullptr;
  }
  auto* window = new CAttrDbDlg(nullptr);
  window->Show();
  TheWindow() = window;
  return window;
}

void RegisterGeocodeExcelCommand() {
  KwDialogTables::Get().Register(1225, AttrDbDlgTable);
  RegisterAttrDbDialogs();
  RegisterDocCommandHandler(u"OnGeocodeExcel", [](CTrHoundDoc&, DocCommandCall&) {
    OnGeocodeExcel();
    return int32_t(1);
  });
  DrawingToolHooks& hooks = GetDrawingToolHooks();
  hooks.putLatLonToRow = [](int32_t tableId, int32_t row, double lat, double lon) {
    CAttrDbDlg* window = FindAttrDbDlg(uint32_t(tableId));
    return window && window->SetRecordLatLon(row, lat, lon);
  };
  hooks.putLatLonToRecord = [](int32_t requester, double lat, double lon) {
    CAttrDbDlg* window = FindAttrDbDlg(uint32_t(requester));
    return window && window->PutLatLonToRecord(lat, lon);
  };
}
