#include "app/attrdb/wx/CAttrListCtrl.h"

#include <wx/settings.h>

#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

namespace {

wxColour ToWx(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

class CAttrListCtrl::Table : public wxGridTableBase {
 public:
  explicit Table(const AttrListData& data) : m_data(data) {}
  int GetNumberRows() override { return static_cast<int>(m_data.rows.size()); }
  int GetNumberCols() override { return 2; }
  wxString GetValue(int row, int col) override {
    if (row < 0 || row >= GetNumberRows()) return {};
    const AttrRow& r = m_data.rows[size_t(row)];
    return KwToWx(col == 0 ? r.label : r.value);
  }
  void SetValue(int, int, const wxString&) override {}
  wxString GetColLabelValue(int col) override { return col == 0 ? wxString::FromUTF8("属性名") : wxString::FromUTF8("属性データ"); }
  wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override {
    auto* attr = new wxGridCellAttr();
    attr->SetReadOnly();
    if (const auto colours = m_data.ColorsOf(row)) {
      attr->SetTextColour(ToWx(col == 0 ? colours->labelText : colours->valueText));
      attr->SetBackgroundColour(ToWx(col == 0 ? colours->labelBack : colours->valueBack));
    }
    if (col == 1 && row >= 0 && row < GetNumberRows() && m_data.rows[size_t(row)].link) {
      wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
      font.SetUnderlined(true);
      attr->SetFont(font);
    }
    return attr;
  }

 private:
  const AttrListData& m_data;
};

CAttrListCtrl::CAttrListCtrl(wxWindow* parent, int id, const AttrListData& data)
    : wxGrid(parent, id, wxDefaultPosition, wxSize(320, 240)), m_table(new Table(data)) {
  SetTable(m_table, true, wxGridSelectRows);
  SetRowLabelSize(0);
  SetColLabelSize(wxGRID_AUTOSIZE);
  EnableEditing(false);
  EnableDragRowSize(false);
  DisableDragGridSize();
  SetCellHighlightPenWidth(0);
  SetDefaultCellOverflow(false);
  Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this, &data](wxGridEvent& e) {
    e.Skip();
    const auto link = data.links.find(e.GetRow());
    if (link != data.links.end() && onLinkClick) onLinkClick(link->second);
  });
  Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
    SelectRow(e.GetRow());
    if (wxWindow* owner = GetParent()) {
      auto* event = new KwMessageEvent(KwMessage{static_cast<uint32_t>(AttrInqLogic::kCellMenuMessage), GetId(),
                                                 static_cast<uintptr_t>(e.GetRow()), 0});
      event->SetEventObject(owner);
      owner->GetEventHandler()->QueueEvent(event);
    }
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    FitColumns();
  });
}

void CAttrListCtrl::Refill() {
  BeginBatch();
  ClearSelection();
  // The table answers the data directly; the grid learns the new row count by messages.
  const int shown = GetNumberRows(), wanted = m_table->GetNumberRows();
  if (wanted < shown) {
    wxGridTableMessage gone(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wanted, shown - wanted);
    ProcessTableMessage(gone);
  } else if (wanted > shown) {
    wxGridTableMessage added(m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, wanted - shown);
    ProcessTableMessage(added);
  }
  EndBatch();
  FitColumns();
  ForceRefresh();
}

std::vector<int32_t> CAttrListCtrl::SelectedRowList() const {
  std::vector<int32_t> rows;
  for (int r : GetSelectedRows()) rows.push_back(r);
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CAttrListCtrl::FitColumns() {
  const int width = GetClientSize().GetWidth();
  if (width <= 0 || GetNumberCols() < 2) return;
  SetColSize(0, width * 30 / 100);
  SetColSize(1, width * 70 / 100);
}
