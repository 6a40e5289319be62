#pragma once
// The inquiry window's two-column list: a read-only grid in row-select mode showing the rows
// of an AttrListData with their own colours per cell and the underlined font of link values.
// A click on a link row goes to `onLinkClick`; a right click on any row is posted to the
// parent as message 0x611 with the row as its first parameter.
#include <wx/grid.h>

#include <functional>
#include <vector>

#include "app/attrdb/AttrInqLogic.h"

class CAttrListCtrl : public wxGrid {
 public:
  CAttrListCtrl(wxWindow* parent, int id, const AttrListData& data);
  // The rows changed: the grid follows the data.
  void Refill();
  // The rows selected, in list order.
  std::vector<int32_t> SelectedRowList() const;
  // Columns at 30 % and 70 % of the client width.
  void FitColumns();

  std::function<void(const CAttrCellRef& link)> onLinkClick;

 private:
  class Table;
  Table* m_table;
};
