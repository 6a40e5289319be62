#pragma once
// The main frame's client: one map view, or two side by side. A resize keeps the columns'
// proportions; a new split halves the width.
#include <wx/splitter.h>

#include <functional>

class CTrSplitterWnd : public wxSplitterWindow {
 public:
  // Makes a view window in the splitter (index 0 the main view, 1 the sub view).
  using ViewFactory = std::function<wxWindow*(wxWindow* parent, int index)>;
  CTrSplitterWnd(wxWindow* parent, ViewFactory factory, wxWindowID id = wxID_ANY);

  // 1 splits, 0 joins, a negative mode toggles.
  void SetSplit(int mode);
  int GetColumnCount() const { return IsSplit() ? 2 : 1; }
  wxWindow* View(int index) const;

 private:
  void OnSize(wxSizeEvent& event);

  ViewFactory m_factory;
  wxWindow* m_views[2] = {};
};
