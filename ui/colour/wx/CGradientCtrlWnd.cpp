#include "ui/colour/wx/CGradientCtrlWnd.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/base/KwVirtualKeys.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxKeys.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

namespace {

POINT PointOf(const wxMouseEvent& e) { return POINT{e.GetX(), e.GetY()}; }

}  // namespace

CGradientCtrlWnd::CGradientCtrlWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxWANTS_CHARS | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
               KwToWx(kClassName)) {
  m_ctrl.SetWindow(this);
  // The bridge's buffer covers every pixel: no background erase.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { m_bridge.Paint(this, [this](gfx::DC& dc) { m_ctrl.OnPaint(dc); }); });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    SetFocus();
    if (!HasCapture()) CaptureMouse();
    m_ctrl.OnLButtonDown(PointOf(e));
  });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    m_ctrl.OnMouseMove(PointOf(e), e.LeftIsDown());
    if (!e.LeftIsDown()) UpdateHoverTip(PointOf(e));
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    m_ctrl.OnLButtonUp(PointOf(e));
    if (HasCapture()) ReleaseMouse();
  });
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { m_ctrl.OnLButtonDblClk(PointOf(e)); });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { HideDragTip(); });
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    const int key = KwVirtualKeyOf(e.GetKeyCode());
    switch (key) {
      case VK_BACK: case VK_DELETE: case VK_TAB: case VK_RETURN: case VK_SPACE: case VK_PRIOR: case VK_NEXT:
      case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_INSERT:
        // The control wants every one of these keys, Tab and Enter included (not dialog navigation).
        m_ctrl.OnKeyDown(key);
        break;
      default:
        e.Skip();
    }
  });
}

CGradientCtrlWnd::~CGradientCtrlWnd() {
  HideDragTip();
  m_ctrl.SetWindow(nullptr);
}

bool CGradientCtrlWnd::EnsureWindowClass() {
  KwCustomControls& controls = KwCustomControls::Get();
  if (!controls.Has(kClassName))
    controls.Register(kClassName, [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
      return new CGradientCtrlWnd(parent, id, wxDefaultPosition, size);
    });
  return true;
}

SIZE CGradientCtrlWnd::ClientSize() const {
  const wxSize s = GetClientSize();
  return SIZE{s.x, s.y};
}

intptr_t CGradientCtrlWnd::Send(const KwMessage& message) { return KwSendToParent(this, message); }

int32_t CGradientCtrlWnd::ControlId() const { return KwTableIdOf(GetId()); }

void CGradientCtrlWnd::ShowDragTip(const KwString& text, POINT client) {
  if (text.empty()) return;
  if (!m_dragTip) {
    m_dragTip = new wxPopupWindow(this, wxBORDER_SIMPLE);
    m_dragTip->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    m_dragText = new wxStaticText(m_dragTip, wxID_ANY, KwToWx(text));
    m_dragText->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_dragText, 0, wxALL, 3);
    m_dragTip->SetSizerAndFit(sizer);
  }
  m_dragTip->Position(ClientToScreen(wxPoint(client.x, client.y)), wxSize(0, 0));
  m_dragTip->Show();
  m_dragTip->Raise();
}

void CGradientCtrlWnd::UpdateDragTip(const KwString& text) {
  if (!m_dragTip) return;
  m_dragText->SetLabel(KwToWx(text));
  m_dragTip->Fit();
}

void CGradientCtrlWnd::HideDragTip() {
  if (!m_dragTip) return;
  m_dragTip->Destroy();
  m_dragTip = nullptr;
  m_dragText = nullptr;
}

void CGradientCtrlWnd::UpdateHoverTip(POINT point) {
  // One window, many tips: the tip follows the rectangle under the pointer.
  const KwString* text = m_ctrl.ToolAt(point);
  const KwString now = text ? *text : KwString();
  if (now == m_hoverText) return;
  m_hoverText = now;
  if (now.empty())
    UnsetToolTip();
  else
    SetToolTip(KwToWx(now));
}
