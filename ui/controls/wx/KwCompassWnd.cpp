#include "ui/controls/wx/KwCompassWnd.h"

#include <wx/utils.h>

#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxMessages.h"

namespace {

SIZE ClientOf(const wxWindow* w) {
  const wxSize s = w->GetClientSize();
  return SIZE{s.x, s.y};
}

bool ShiftDown() { return wxGetKeyState(WXK_SHIFT); }

}  // namespace

KwCompassWnd::KwCompassWnd(wxWindow* parent, wxWindowID id, int mode, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE), m_ctrl(mode) {
  m_ctrl.Attach(KwParentSink(this), [this] { Refresh(true); }, reinterpret_cast<intptr_t>(static_cast<wxWindow*>(this)),
                KwTableIdOf(id));
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    m_bridge.Paint(this, [this](gfx::DC& dc) { m_ctrl.Paint(dc, ClientOf(this)); });
  });
  // No capture: dragging outside the window stops the updates.
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { m_ctrl.OnLButtonDown(POINT{e.GetX(), e.GetY()}, ClientOf(this), ShiftDown()); });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    const uint32_t buttons = (e.LeftIsDown() ? MK_LBUTTON : 0) | (e.MiddleIsDown() ? MK_MBUTTON : 0) |
                             (e.RightIsDown() ? MK_RBUTTON : 0);
    m_ctrl.OnMouseMove(POINT{e.GetX(), e.GetY()}, ClientOf(this), buttons, ShiftDown());
  });
  // Releases and double-clicks are swallowed; there is no keyboard handling.
  Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
  Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
}
