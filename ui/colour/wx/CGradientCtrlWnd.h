#pragma once
// The gradient editor's window on wx: hands mouse and key events to the control's logic
// (ui/colour/CGradientCtrl.h), paints it through the drawing bridge, shows the hover tip of
// the rectangle under the pointer and the drag tip beside a dragged peg, and carries the
// notifications to the parent as typed messages (KwEVT_MESSAGE, WM_NOTIFY).
//
// Dialog tables place it as a Custom control of class "MFCGradientCtrl" (call
// EnsureWindowClass before building the dialog); the owner finds it with Control(id) and
// works on Ctrl().
#include <wx/popupwin.h>
#include <wx/window.h>

#include "ui/base/wx/KwCairoBridge.h"
#include "ui/colour/CGradientCtrl.h"

class wxStaticText;

class CGradientCtrlWnd : public wxWindow, public CGradientCtrlWindow {
 public:
  static constexpr char16_t kClassName[] = u"MFCGradientCtrl";

  CGradientCtrlWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
  ~CGradientCtrlWnd() override;

  // Registers the window class with the control tables when it is not there yet.
  static bool EnsureWindowClass();

  CGradientCtrl& Ctrl() { return m_ctrl; }

  // CGradientCtrlWindow
  SIZE ClientSize() const override;
  void Invalidate() override { Refresh(false); }
  intptr_t Send(const KwMessage& message) override;
  void* Handle() override { return static_cast<wxWindow*>(this); }
  int32_t ControlId() const override;
  bool DragTipExists() const override { return m_dragTip != nullptr; }
  void ShowDragTip(const KwString& text, POINT client) override;
  void UpdateDragTip(const KwString& text) override;
  void HideDragTip() override;

  // The drag tip's window (null when none is shown), for tests.
  wxPopupWindow* DragTip() const { return m_dragTip; }
  const KwPaintBridge& Bridge() const { return m_bridge; }

 private:
  void UpdateHoverTip(POINT point);

  CGradientCtrl m_ctrl;
  KwPaintBridge m_bridge;
  wxPopupWindow* m_dragTip = nullptr;
  wxStaticText* m_dragText = nullptr;
  KwString m_hoverText;
};
