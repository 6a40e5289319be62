#pragma once
// The splitter window (logic in ui/controls/CSSplitter.h): it becomes the parent of both panes
// and moves them; the drag band is a thin floating window over the panes, not drawn into the
// parent.
//
//   auto* splitter = new CSSplitterWnd(this, 1001);
//   splitter->Create(CSSplitter::kStacked, drawingArea, table, 256, 0);   // top, bottom, minimums
//   sizer->Add(splitter, 1, wxEXPAND);
// wx/window.h first: wx/weakref.h alone does not compile with clang (its traits need wx/defs.h).
#include <wx/window.h>
#include <wx/weakref.h>

#include "ui/controls/CSSplitter.h"

class CSSplitterWnd : public wxWindow {
 public:
  CSSplitterWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(20, 20));

  // Makes both panes children of the splitter and sets up the split (see CSSplitter::Create).
  void Create(uint32_t style, wxWindow* first, wxWindow* second, int firstMinimum, int secondMinimum);
  CSSplitter& Logic() { return m_logic; }
  // The drag band while dragging (null otherwise).
  wxWindow* Tracker() const { return m_tracker->IsShown() ? m_tracker : nullptr; }
  bool AcceptsFocus() const override { return true; }

 private:
  CSSplitter::Host MakeHost();

  CSSplitter m_logic;
  wxWindow* m_panes[4] = {};
  wxWindow* m_tracker;
  wxWeakRef<wxWindow> m_focusBefore;
};
