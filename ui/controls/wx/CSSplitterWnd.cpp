#include "ui/controls/wx/CSSplitterWnd.h"

#include <wx/popupwin.h>
#include <wx/settings.h>

namespace {
POINT PointOf(const wxMouseEvent& e) { return POINT{e.GetX(), e.GetY()}; }
}  // namespace

CSSplitterWnd::CSSplitterWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxCLIP_CHILDREN | wxWANTS_CHARS), m_logic(MakeHost()) {
  // The band floats above the panes in a window of its own, so it shows over any of them.
  m_tracker = new wxPopupWindow(this, wxBORDER_NONE);
  m_tracker->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  m_tracker->Hide();
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    m_logic.OnSize();
  });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { m_logic.OnLButtonDown(PointOf(e)); });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { m_logic.OnMouseMove(PointOf(e)); });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { m_logic.OnLButtonUp(PointOf(e)); });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_logic.OnEscape(); });
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_ESCAPE || !m_logic.OnEscape()) e.Skip();
  });
}

void CSSplitterWnd::Create(uint32_t style, wxWindow* first, wxWindow* second, int firstMinimum, int secondMinimum) {
  const bool stacked = (style & CSSplitter::kStacked) != 0;
  m_panes[stacked ? CSSplitter::kTop : CSSplitter::kLeft] = first;
  m_panes[stacked ? CSSplitter::kBottom : CSSplitter::kRight] = second;
  for (wxWindow* pane : {first, second})
    if (pane && pane->GetParent() != this) pane->Reparent(this);
  m_logic.Create(style, firstMinimum, secondMinimum);
}

CSSplitter::Host CSSplitterWnd::MakeHost() {
  CSSplitter::Host host;
  host.clientRect = [this] {
    const wxSize s = GetClientSize();
    return RECT{0, 0, s.x, s.y};
  };
  host.hasPane = [this](CSSplitter::Pane pane) { return m_panes[pane] != nullptr; };
  host.movePane = [this](CSSplitter::Pane pane, const RECT& r) {
    m_panes[pane]->SetSize(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    m_panes[pane]->Refresh();
  };
  host.showTracker = [this](std::optional<RECT> band) {
    if (!band) {
      m_tracker->Hide();
      return;
    }
    const wxPoint at = ClientToScreen(wxPoint(band->left, band->top));
    m_tracker->SetSize(at.x, at.y, band->right - band->left, band->bottom - band->top);
    m_tracker->Show();
    m_tracker->Refresh();
  };
  host.capture = [this](bool take) {
    if (take && !HasCapture()) CaptureMouse();
    if (!take && HasCapture()) ReleaseMouse();
  };
  host.takeFocus = [this] {
    m_focusBefore = FindFocus();
    SetFocus();
    return uintptr_t{0};
  };
  host.restoreFocus = [this](uintptr_t) {
    if (m_focusBefore) m_focusBefore->SetFocus();
  };
  host.setCursor = [this](CSSplitter::Cursor cursor) {
    SetCursor(wxCursor(cursor == CSSplitter::kSizeWE ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
  };
  return host;
}
