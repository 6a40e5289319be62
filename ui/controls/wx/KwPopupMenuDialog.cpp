#include "ui/controls/wx/KwPopupMenuDialog.h"

#include <wx/utils.h>

namespace {

wxEventType MouseTypeOf(uint32_t message) {
  switch (message) {
    case kWmLButtonDown: return wxEVT_LEFT_DOWN;
    case kWmLButtonUp: return wxEVT_LEFT_UP;
    case kWmLButtonDblClk: return wxEVT_LEFT_DCLICK;
    default: return wxEVT_MOTION;
  }
}

}  // namespace

KwPopupMenuDialog::KwPopupMenuDialog(wxWindow* parent, KwDialogTable table)
    : KwDialogBase(parent, std::move(table)), m_logic(MakeHost()) {
  m_logic.isForwardedControl = [this](int32_t id) { return IsForwardedControl(id); };
  // Controls without a window of their own (labels) deliver their mouse input to the dialog
  // already; the others hand it on when the dialog holds the mouse, so one handler serves.
  BindMouse(this);
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    e.Skip();
    if (e.IsShown()) CallAfter([this] { if (IsShown()) m_logic.OnShow(); });
  });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_logic.m_captured = 0, m_dragging = false; });
}

KwPopupMenuDialog::~KwPopupMenuDialog() {
  if (HasCapture()) ReleaseMouse();
}

void KwPopupMenuDialog::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  // No control takes the focus when the dialog opens.
  SetFocus();
}

int KwPopupMenuDialog::DoModal() {
  const int result = RunModal();
  if (HasCapture()) ReleaseMouse();
  return result == 1 || result == 3 ? result : kPopupResultCancel;
}

void KwPopupMenuDialog::Capture(bool take) {
  if (take && !HasCapture()) CaptureMouse();
  if (!take && HasCapture()) ReleaseMouse();
}

POINT KwPopupMenuDialog::ClientPointOf(wxMouseEvent& e) const {
  const wxWindow* from = static_cast<wxWindow*>(e.GetEventObject());
  const wxPoint p = from && from != this ? ScreenToClient(from->ClientToScreen(e.GetPosition())) : e.GetPosition();
  return POINT{p.x, p.y};
}

void KwPopupMenuDialog::BindMouse(wxWindow* window) {
  window->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    if (m_dragging) {
      Move(wxGetMousePosition() - m_dragOffset);
      return;
    }
    m_logic.OnMouseMove(ClientPointOf(e));
  });
  window->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
    e.Skip();
    // The toolkit also says "left" when the pointer enters a child; only a real exit counts.
    if (!m_dragging && !GetScreenRect().Contains(wxGetMousePosition())) m_logic.OnMouseLeave();
  });
  window->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { m_logic.OnLButtonDown(ClientPointOf(e)); });
  window->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    if (m_dragging) {
      // The drag ends; the release belongs to it, as a window move swallows its release.
      m_dragging = false;
      Capture(m_logic.m_captured != 0);
      return;
    }
    m_logic.OnLButtonUp(ClientPointOf(e));
  });
  window->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
    if (!m_logic.OnLButtonDblClk(ClientPointOf(e))) e.Skip();
  });
  window->Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
  window->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
    e.Skip();
    m_logic.OnRButtonUp();
  });
}

KwPopupMenuDialogLogic::Host KwPopupMenuDialog::MakeHost() {
  KwPopupMenuDialogLogic::Host host;
  host.capture = [this](bool take) { Capture(take); };
  host.trackLeave = [] {};  // leave notices always arrive here
  host.clientSize = [this] {
    const wxSize s = GetClientSize();
    return SIZE{s.x, s.y};
  };
  host.childAt = [this](POINT p, int32_t& id) {
    const wxPoint point(p.x, p.y);
    if (!wxRect(wxPoint(0, 0), GetClientSize()).Contains(point)) return KwPopupMenuDialogLogic::Hit::kOutside;
    const wxPoint screen = ClientToScreen(point);
    // The deepest enabled, shown control under the point, searched from the top of the z-order.
    wxWindow* found = nullptr;
    for (wxWindow* parent = this; parent;) {
      wxWindow* hit = nullptr;
      const wxWindowList& children = parent->GetChildren();
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        wxWindow* child = *it;
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled()) continue;
        if (child->GetScreenRect().Contains(screen)) {
          hit = child;
          break;
        }
      }
      if (hit) found = hit;
      parent = hit;
    }
    if (!found) return KwPopupMenuDialogLogic::Hit::kBackground;
    id = KwTableIdOf(found->GetId());
    return KwPopupMenuDialogLogic::Hit::kChild;
  };
  host.startMove = [this] {
    // A move over the background without the button held starts nothing, as a window move
    // started without a pressed button ends at once.
    if (!wxGetMouseState().LeftIsDown()) return;
    m_dragging = true;
    m_dragOffset = wxGetMousePosition() - GetPosition();
    Capture(true);
  };
  host.sendToChild = [this](int32_t id, uint32_t message, POINT p) {
    wxWindow* child = FindWindow(KwWxIdOf(id));
    if (!child) return;
    wxMouseEvent event(MouseTypeOf(message));
    event.SetPosition(child->ScreenToClient(ClientToScreen(wxPoint(p.x, p.y))));
    event.SetEventObject(child);
    event.m_leftDown = message == kWmLButtonDown;
    child->GetEventHandler()->ProcessEvent(event);
  };
  host.end = [this](int result) {
    Capture(false);
    EndWith(result);
  };
  host.moveTo = [this](POINT screen) { SetPosition(wxPoint(screen.x, screen.y)); };
  return host;
}
