#include "app/attrdb/wx/DbCug.h"

#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <memory>

#include "app/attrdb/DbCellPainter.h"
#include "app/shell/StatusPaneText.h"
#include "model/db/VltDb.h"
#include "ui/base/wx/KwCairoBridge.h"
#include "ui/base/wx/KwWxKeys.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

namespace {

// The grid's drag kinds.
enum : int { kDragNone = 0, kDragCell = 1, kDragColumn = 2, kDragRow = 3 };
constexpr int kDragThreshold = 4;

// What the drag in progress from this process carries, so a drag over can decide before the
// data arrives (a drop decides again on the data itself).
struct LocalDrag {
  int kind = kDragNone;
  int32_t value = -1;
};
LocalDrag& CurrentDrag() {
  static LocalDrag drag;
  return drag;
}

// One counter for the edge scrolling of every grid.
int& EdgeScrollCounter() {
  static int counter = 0;
  return counter;
}

wxDragResult ToWx(DbDropEffect effect) {
  switch (effect) {
    case DbDropEffect::Copy: return wxDragCopy;
    case DbDropEffect::Move: return wxDragMove;
    case DbDropEffect::Link: return wxDragLink;
    default: return wxDragNone;
  }
}

std::vector<uint8_t> BytesOf(const wxCustomDataObject& object) {
  const auto* p = static_cast<const uint8_t*>(object.GetData());
  return p ? std::vector<uint8_t>(p, p + object.GetSize()) : std::vector<uint8_t>();
}

}  // namespace

// ---- the virtual table ---------------------------------------------------------------------

class DbCugTable : public wxGridTableBase {
 public:
  explicit DbCugTable(DbCug& grid) : m_grid(grid) {}
  int GetNumberRows() override { return m_grid.m_model.RowCount(); }
  int GetNumberCols() override { return m_grid.m_model.ColumnCount(); }
  bool IsEmptyCell(int, int) override { return false; }
  wxString GetValue(int row, int col) override {
    if (row == editRow && col == editColumn) return KwToWx(editText);
    m_grid.CountFetch();
    return KwToWx(m_grid.m_model.CellText(col, row));
  }
  // Values are stored through the grid model when the editor closes.
  void SetValue(int, int, const wxString&) override {}
  wxString GetRowLabelValue(int row) override { return KwToWx(m_grid.m_model.SideHeadingText(row)); }
  wxString GetColLabelValue(int col) override { return KwToWx(m_grid.m_model.TopHeadingText(col)); }

  int editRow = -1, editColumn = -1;
  KwString editText;

 private:
  DbCug& m_grid;
};

// ---- the cell painter on the grid ----------------------------------------------------------

class DbCugRenderer : public wxGridCellRenderer {
 public:
  void Draw(wxGrid& grid, wxGridCellAttr&, wxDC& dc, const wxRect& rect, int row, int col, bool) override {
    auto& cug = static_cast<DbCug&>(grid);
    cug.CountFetch();
    if (rect.width <= 0 || rect.height <= 0) return;
    auto bitmap = std::make_shared<gfx::Bitmap>(rect.width, rect.height, gfx::BitmapFormat::Rgb24);
    gfx::CairoDC cell(bitmap);
    const RECT rc{0, 0, rect.width, rect.height};
    cell.SelectObject(gfx::Stock::DefaultGuiFont());
    int flags = 0;
    if (row == grid.GetGridCursorRow()) flags |= 1;
    if (col == grid.GetGridCursorCol()) flags |= 2;
    if (!DbCellPainter(cug.Model()).DrawDataCell(cell, rc, col, row, flags, false)) {
      cell.SelectObject(gfx::Stock::NullPen());
      cell.Rectangle(0, 0, rect.width + 1, rect.height + 1);
    }
    KwPaintBridge::Show(dc, *bitmap, rect.x, rect.y);
  }
  wxSize GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int) override { return wxSize(64, 20); }
  wxGridCellRenderer* Clone() const override { return new DbCugRenderer; }
};

// ---- drops ---------------------------------------------------------------------------------

class DbCugDropTarget : public wxDropTarget {
 public:
  enum Area { kCells, kTop, kSide };
  DbCugDropTarget(DbCug& grid, Area area) : m_grid(grid), m_area(area) {
    auto* composite = new wxDataObjectComposite;
    m_cell = new wxCustomDataObject(wxDataFormat(kDbFormatCell));
    m_array = new wxCustomDataObject(wxDataFormat(kDbFormatLongArray));
    m_long = new wxCustomDataObject(wxDataFormat(kDbFormatLong));
    m_record = new wxCustomDataObject(wxDataFormat(kDbFormatRecord));
    m_files = new wxFileDataObject;
    composite->Add(m_cell, true);
    composite->Add(m_array);
    composite->Add(m_long);
    composite->Add(m_record);
    composite->Add(m_files);
    SetDataObject(composite);
  }

  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override {
    EdgeScroll(x, y);
    return Decide(x, y, nullptr);
  }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override {
    if (!GetData()) return wxDragNone;
    wxDragResult result = Decide(x, y, &m_grid);
    return result;
  }

 private:
  void Cell(wxCoord x, wxCoord y, int& col, int& row) const {
    const wxPoint p = m_grid.CalcUnscrolledPosition(wxPoint(x, y));
    col = m_area == kSide ? -1 : m_grid.XToCol(p.x);
    row = m_area == kTop ? -1 : m_grid.YToRow(p.y);
  }
  // Without `dropping` only what the drag may do; with it the drop itself.
  wxDragResult Decide(wxCoord x, wxCoord y, DbCug* dropping) {
    int col = -1, row = -1;
    Cell(x, y, col, row);
    DbGridModel& model = m_grid.m_model;
    const bool ctrl = wxGetKeyState(WXK_CONTROL), shift = wxGetKeyState(WXK_SHIFT);
    const wxDataFormat format = dropping ? static_cast<wxDataObjectComposite*>(GetDataObject())->GetReceivedFormat()
                                         : GetMatchingPair();
    const LocalDrag& local = CurrentDrag();
    if (format == wxDataFormat(kDbFormatCell)) {
      if (m_area != kCells) return wxDragNone;
      if (!dropping) return ToWx(model.OverLongArray(col, row));  // a cell: decided on the data
      const std::vector<uint8_t> bytes = BytesOf(*m_cell);
      return model.DropCell(col, row, bytes.data(), bytes.size()) ? wxDragCopy : wxDragNone;
    }
    if (format == wxDataFormat(kDbFormatLongArray)) {
      if (m_area != kCells) return wxDragNone;
      if (!dropping) return ToWx(model.OverLongArray(col, row));
      const std::vector<uint8_t> bytes = BytesOf(*m_array);
      return model.DropLongArray(bytes.data(), bytes.size()) ? wxDragCopy : wxDragNone;
    }
    if (format == wxDataFormat(kDbFormatLong)) {
      if (m_area == kSide) return wxDragNone;
      if (!dropping) {
        const int32_t dragged = local.kind == kDragColumn ? local.value : -1;
        if (dragged < 0) return ctrl ? wxDragCopy : wxDragMove;
        return ToWx(model.OverField(col, dragged, ctrl));
      }
      const std::vector<uint8_t> bytes = BytesOf(*m_long);
      const auto field = ReadLongBlock(bytes.data(), bytes.size());
      return field && model.DropField(col, *field, ctrl) ? (ctrl ? wxDragCopy : wxDragMove) : wxDragNone;
    }
    if (format == wxDataFormat(kDbFormatRecord)) {
      if (m_area == kTop) return wxDragNone;
      if (!dropping) {
        if (local.kind != kDragRow) return ctrl ? wxDragCopy : shift ? wxDragLink : wxDragMove;
        return ToWx(model.OverRecord(row, local.value, ctrl, shift));
      }
      const std::vector<uint8_t> bytes = BytesOf(*m_record);
      const auto dragged = ReadLongBlock(bytes.data(), bytes.size());
      if (!dragged) return wxDragNone;
      const DbDropEffect effect = model.OverRecord(row, *dragged, ctrl, shift);
      return model.DropRecord(row, *dragged, ctrl, shift) ? ToWx(effect) : wxDragNone;
    }
    if (format == wxDataFormat(wxDF_FILENAME)) {
      if (m_area != kCells || !model.IsReady()) return wxDragNone;
      if (!dropping) return wxDragCopy;
      std::vector<KwString> paths;
      for (const wxString& f : m_files->GetFilenames()) paths.push_back(KwFromWx(f));
      model.DropFiles(col, row, paths);
      return wxDragCopy;
    }
    return wxDragNone;
  }

  void EdgeScroll(wxCoord x, wxCoord y) {
    const wxSize size = m_area == kCells ? m_grid.GetGridWindow()->GetClientSize()
                        : m_area == kTop ? m_grid.GetGridColLabelWindow()->GetClientSize()
                                         : m_grid.GetGridRowLabelWindow()->GetClientSize();
    int ppuX = 1, ppuY = 1, vx = 0, vy = 0;
    m_grid.GetScrollPixelsPerUnit(&ppuX, &ppuY);
    m_grid.GetViewStart(&vx, &vy);
    if (m_area != kSide && (x < 8 || x > size.x - 8) && ++EdgeScrollCounter() % 10 == 0) {
      const int col = m_grid.XToCol(m_grid.CalcUnscrolledPosition(wxPoint(x, 0)).x, true);
      const int step = std::max(1, m_grid.GetColSize(std::max(0, col)) / std::max(1, ppuX));
      m_grid.Scroll(x < 8 ? std::max(0, vx - step) : vx + step, -1);
    }
    if (m_area != kTop && (y < 8 || y > size.y - 8)) {
      const int step = std::max(1, m_grid.GetDefaultRowSize() / std::max(1, ppuY));
      m_grid.Scroll(-1, y < 8 ? std::max(0, vy - step) : vy + step);
    }
  }

  DbCug& m_grid;
  Area m_area;
  wxCustomDataObject* m_cell;
  wxCustomDataObject* m_array;
  wxCustomDataObject* m_long;
  wxCustomDataObject* m_record;
  wxFileDataObject* m_files;
};

// ---- the grid ------------------------------------------------------------------------------

DbCug::DbCug(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, id, pos, size, wxWANTS_CHARS | wxBORDER_SUNKEN) {
  m_model.colours = DbGridColours::Read();
  m_model.send = [this](uint32_t m, intptr_t w, intptr_t l) {
    intptr_t result = 0;
    Send(m, w, l, &result);
    return result;
  };
  m_model.post = [this](uint32_t m, intptr_t w, intptr_t l) { Send(m, w, l, nullptr); };
  m_model.beep = [] { wxBell(); };
  m_table = new DbCugTable(*this);
  SetTable(m_table, false, wxGridSelectCells);
  SetDefaultRenderer(new DbCugRenderer);
  SetDefaultCellBackgroundColour(*wxWHITE);
  SetRowLabelSize(64);
  DisableDragRowSize();
  EnableDragGridSize(false);
  SetCellHighlightPenWidth(1);
  SetCellHighlightColour(*wxBLACK);
  GetGridWindow()->SetDropTarget(new DbCugDropTarget(*this, DbCugDropTarget::kCells));
  GetGridColLabelWindow()->SetDropTarget(new DbCugDropTarget(*this, DbCugDropTarget::kTop));
  GetGridRowLabelWindow()->SetDropTarget(new DbCugDropTarget(*this, DbCugDropTarget::kSide));
  BindEvents();
}

DbCug::~DbCug() {
  SetTable(nullptr, false);
  delete m_table;
}

void DbCug::SetDb(VltDb* db) { m_model.SetDb(db); }

void DbCug::ResetGeometry() {
  ClearGrid();
  SetTable(m_table, false, wxGridSelectCells);
  SetColLabelSize(m_model.TopHeadingMultiline() ? 2 * GetDefaultRowSize() : GetDefaultRowSize());
  VltDb* db = m_model.GetDb();
  for (int c = 0; db && c < m_model.ColumnCount(); ++c) {
    const int32_t field = m_model.ColToField(c);
    int width = 0;
    if (!m_model.GetPreferredColWidth(field, GetDefaultRowSize(), width)) {
      const VltDbField* f = db->GetField(field);
      width = f && f->FieldSize > 0 ? f->FieldSize : 64;
    }
    SetColSize(c, width);
  }
  ForceRefresh();
}

void DbCug::Send(uint32_t message, intptr_t w, intptr_t l, intptr_t* result) {
  const KwMessage m{message, GetId(), static_cast<uintptr_t>(w), l};
  if (result)
    *result = KwSendToParent(this, m);
  else
    KwPostToParent(this, m);
}

void DbCug::BindEvents() {
  Bind(wxEVT_GRID_CELL_LEFT_CLICK, &DbCug::OnCellLeft, this);
  Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
    m_model.PostIfReady(kDbcRButtonDown, e.GetCol(), e.GetRow());
    e.Skip();
  });
  Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& e) {
    if (m_model.CellDoubleClick(e.GetCol(), e.GetRow()) && CanEnableCellControl()) EnableCellEditControl();
  });
  Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &DbCug::OnLabelLeft, this);
  Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, &DbCug::OnLabelDouble, this);
  Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &DbCug::OnLabelRight, this);
  Bind(wxEVT_GRID_SELECT_CELL, &DbCug::OnSelectCell, this);
  Bind(wxEVT_GRID_EDITOR_SHOWN, &DbCug::OnEditorShown, this);
  Bind(wxEVT_GRID_EDITOR_HIDDEN, [this](wxGridEvent& e) {
    m_table->editRow = m_table->editColumn = -1;
    e.Skip();
  });
  Bind(wxEVT_GRID_CELL_CHANGING, &DbCug::OnCellChanging, this);
  Bind(wxEVT_GRID_COL_SIZE, [this](wxGridSizeEvent& e) {
    m_model.PostIfReady(kDbcColumnResized, e.GetRowOrCol(), GetColSize(e.GetRowOrCol()));
    e.Skip();
  });
  Bind(wxEVT_CHAR, &DbCug::OnChar, this);
  Bind(wxEVT_KEY_DOWN, &DbCug::OnKeyDown, this);
  for (wxWindow* w : {GetGridWindow(), GetGridColLabelWindow(), GetGridRowLabelWindow(), GetGridCornerLabelWindow()}) {
    w->Bind(wxEVT_MOTION, &DbCug::OnGridMouse, this);
    w->Bind(wxEVT_LEFT_UP, &DbCug::OnGridMouse, this);
    w->Bind(wxEVT_RIGHT_UP, &DbCug::OnGridMouse, this);
  }
}

void DbCug::OnCellLeft(wxGridEvent& e) {
  m_pendingDrag = m_model.CellLButton(e.GetCol(), e.GetRow(), true) ? kDragCell : kDragNone;
  m_dragFrom = wxGetMousePosition();
  m_dragColumn = e.GetCol();
  m_dragRow = e.GetRow();
  e.Skip();
}

void DbCug::OnLabelLeft(wxGridEvent& e) {
  const int col = e.GetCol(), row = e.GetRow();
  m_pendingDrag = kDragNone;
  m_dragFrom = wxGetMousePosition();
  m_dragColumn = col;
  m_dragRow = row;
  if (col < 0 && row < 0) {
    m_model.PostIfReady(kDbcCornerLButtonDown, -1, -1);
  } else if (row < 0) {
    if (m_model.TopLButton(col, -1, true)) m_pendingDrag = kDragColumn;
  } else if (m_model.SideLButton(-1, row, true, e.ControlDown(), e.ShiftDown())) {
    m_pendingDrag = kDragRow;
  }
}

void DbCug::OnLabelDouble(wxGridEvent& e) {
  const int col = e.GetCol(), row = e.GetRow();
  if (col < 0 && row < 0)
    m_model.PostIfReady(kDbcTopDoubleClick, -1, -1);
  else if (row < 0)
    m_model.PostIfReady(kDbcTopDoubleClick, col, -1);
  else
    m_model.PostIfReady(kDbcSideDoubleClick, -1, row);
}

void DbCug::OnLabelRight(wxGridEvent& e) {
  const int col = e.GetCol(), row = e.GetRow();
  m_model.PostIfReady(col < 0 && row < 0 ? kDbcCornerRButtonDown : row < 0 ? kDbcTopRButtonDown : kDbcSideRButtonDown,
                      col, row);
}

void DbCug::OnGridMouse(wxMouseEvent& e) {
  e.Skip();
  auto* window = static_cast<wxWindow*>(e.GetEventObject());
  const wxPoint p = CalcUnscrolledPosition(e.GetPosition());
  const bool cells = window == GetGridWindow(), top = window == GetGridColLabelWindow(),
             side = window == GetGridRowLabelWindow();
  const int col = cells || top ? XToCol(p.x) : -1, row = cells || side ? YToRow(p.y) : -1;
  if (e.GetEventType() == wxEVT_MOTION) {
    if (cells && col >= 0 && row >= 0) m_model.PostIfReady(kDbcMouseMove, col, row);
    if (m_pendingDrag && e.LeftIsDown()) {
      const wxPoint now = wxGetMousePosition();
      if (std::abs(now.x - m_dragFrom.x) > kDragThreshold || std::abs(now.y - m_dragFrom.y) > kDragThreshold) {
        const int kind = m_pendingDrag;
        m_pendingDrag = kDragNone;
        StartDrag(kind);
      }
    }
    return;
  }
  const bool left = e.GetEventType() == wxEVT_LEFT_UP;
  if (left) m_pendingDrag = kDragNone;
  if (cells) {
    if (left)
      m_model.CellLButton(col, row, false);
    else
      m_model.PostIfReady(kDbcRButtonUp, col, row);
  } else if (top) {
    if (left)
      m_model.TopLButton(col, -1, false);
    else
      m_model.PostIfReady(kDbcTopRButtonUp, col, -1);
  } else if (side) {
    if (left)
      m_model.SideLButton(-1, row, false, e.ControlDown(), e.ShiftDown());
    else
      m_model.PostIfReady(kDbcSideRButtonUp, -1, row);
  } else {
    m_model.PostIfReady(left ? kDbcCornerLButtonUp : kDbcCornerRButtonUp, -1, -1);
  }
}

void DbCug::StartDrag(int kind) {
  VltDb* db = m_model.GetDb();
  if (!db) return;
  auto data = std::make_unique<wxDataObjectComposite>();
  int flags = wxDrag_CopyOnly;
  LocalDrag& local = CurrentDrag();
  if (kind == kDragCell) {
    int32_t record = 0;
    const int32_t field = m_model.ColToField(GetGridCursorCol());
    if (!VltDb::IsRegistered(db) || !m_model.RowToRecord(GetGridCursorRow(), record)) return;
    const std::vector<uint8_t> block = MakeCellDataBlock(*db, field, record);
    if (block.empty()) return;
    auto* cell = new wxCustomDataObject(wxDataFormat(kDbFormatCell));
    cell->SetData(block.size(), block.data());
    data->Add(cell, true);
    data->Add(new wxTextDataObject(KwToWx(m_model.LinkedText(field, record, 8000))));
    local = {kDragCell, field};
  } else if (kind == kDragColumn) {
    const std::vector<uint8_t> block = MakeLongBlock(m_model.ColToField(m_dragColumn));
    auto* object = new wxCustomDataObject(wxDataFormat(kDbFormatLong));
    object->SetData(block.size(), block.data());
    data->Add(object, true);
    flags = wxDrag_AllowMove;
    local = {kDragColumn, m_model.ColToField(m_dragColumn)};
  } else {
    const std::vector<uint8_t> block = MakeLongBlock(m_dragRow);
    auto* object = new wxCustomDataObject(wxDataFormat(kDbFormatRecord));
    object->SetData(block.size(), block.data());
    data->Add(object, true);
    flags = wxDrag_AllowMove;
    local = {kDragRow, m_dragRow};
  }
  wxDropSource source(*data, this);
  source.DoDragDrop(flags);
  local = {};
  SetStatusPaneText(1, u"", 0);
}

void DbCug::OnSelectCell(wxGridEvent& e) {
  const int oldRow = GetGridCursorRow(), oldCol = GetGridCursorCol();
  const int row = e.GetRow(), col = e.GetCol();
  m_model.currentRow = row;
  m_model.currentColumn = col;
  if (oldCol != col) m_model.PostIfReady(kDbcColumnChanged, oldCol, col);
  if (oldRow != row) m_model.PostIfReady(kDbcRowChanged, oldRow, row);
  m_model.send(kDbcCellChanged, col, row);
  if ((oldRow != row && m_model.colours.currentRowCell != -1) ||
      (oldCol != col && m_model.colours.currentColumnCell != -1))
    GetGridWindow()->Refresh();
  GetGridRowLabelWindow()->Refresh();
  GetGridColLabelWindow()->Refresh();
  e.Skip();
}

void DbCug::OnEditorShown(wxGridEvent& e) {
  KwString text;
  if (!m_model.EditStart(e.GetCol(), e.GetRow(), text)) {
    e.Veto();
    return;
  }
  m_table->editRow = e.GetRow();
  m_table->editColumn = e.GetCol();
  m_table->editText = text;
  e.Skip();
}

void DbCug::OnCellChanging(wxGridEvent& e) {
  const KwString text = KwFromWx(e.GetString());
  const int row = e.GetRow(), col = e.GetCol();
  if (m_model.EditFinish(col, row, text, false, true)) return;
  // Refused by the owner: the editor opens again with what was typed.
  e.Veto();
  CallAfter([this, row, col, text] {
    SetGridCursor(row, col);
    if (!CanEnableCellControl()) return;
    EnableCellEditControl();
    if (IsCellEditControlShown()) {
      m_table->editText = text;
      if (wxGridCellEditor* editor = GetCellEditor(row, col)) {
        if (auto* control = dynamic_cast<wxTextCtrl*>(editor->GetControl())) control->ChangeValue(KwToWx(text));
        editor->DecRef();
      }
    }
  });
}

void DbCug::OnChar(wxKeyEvent& e) {
  if (IsCellEditControlShown()) {
    e.Skip();
    return;
  }
  const int code = e.GetUnicodeKey() != WXK_NONE ? int(e.GetUnicodeKey()) : e.GetKeyCode();
  // Characters below 32 are the grid's own navigation keys; they never open the editor.
  if (code < 32 || code == WXK_DELETE || code >= WXK_START) {
    if (m_model.IsReady()) m_model.send(kDbcChar, code, 0);
    e.Skip();
    return;
  }
  if (m_model.OnChar(uint32_t(code), false)) e.Skip();
}

void DbCug::OnKeyDown(wxKeyEvent& e) {
  if (!IsCellEditControlShown()) m_model.PostIfReady(kDbcKeyDown, KwVirtualKeyOf(e.GetKeyCode()), 0);
  e.Skip();
}

void DbCug::DrawRowLabel(wxDC& dc, int row) {
  if (row == GetGridCursorRow()) {
    const wxRect rect(0, GetRowTop(row), GetRowLabelSize(), GetRowHeight(row));
    const COLORREF c = m_model.colours.sideCurrentRow;
    wxRendererNative::Get().DrawHeaderButton(GetGridRowLabelWindow(), dc, rect, wxCONTROL_NONE,
                                             wxHDR_SORT_ICON_NONE, nullptr);
    dc.SetBrush(wxBrush(wxColour(GetRValue(c), GetGValue(c), GetBValue(c))));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxRect(rect).Deflate(1));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel(GetRowLabelValue(row), wxRect(rect).Deflate(2), wxALIGN_CENTER);
    return;
  }
  wxGrid::DrawRowLabel(dc, row);
}

void DbCug::DrawColLabel(wxDC& dc, int col) {
  if (col == GetGridCursorCol()) {
    const wxRect rect(GetColLeft(col), 0, GetColWidth(col), GetColLabelSize());
    const COLORREF c = m_model.colours.topCurrentColumn;
    wxRendererNative::Get().DrawHeaderButton(GetGridColLabelWindow(), dc, rect, wxCONTROL_NONE,
                                             wxHDR_SORT_ICON_NONE, nullptr);
    dc.SetBrush(wxBrush(wxColour(GetRValue(c), GetGValue(c), GetBValue(c))));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxRect(rect).Deflate(1));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel(GetColLabelValue(col), wxRect(rect).Deflate(2), wxALIGN_CENTER);
    return;
  }
  wxGrid::DrawColLabel(dc, col);
}
