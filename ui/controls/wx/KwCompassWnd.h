#pragma once
// The compass control's window on wx: mouse input to the logic (ui/controls/KwCompassCtrl.h),
// painting through the drawing bridge, and WM_HSCROLL to the parent as a typed message. Dialogs
// create it where their layout has room for it and read or set the value through Ctrl().
#include <wx/window.h>

#include "ui/base/wx/KwCairoBridge.h"
#include "ui/controls/KwCompassCtrl.h"

class KwCompassWnd : public wxWindow {
 public:
  KwCompassWnd(wxWindow* parent, wxWindowID id, int mode, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxSize(64, 64));

  KwCompassCtrl& Ctrl() { return m_ctrl; }

 private:
  KwCompassCtrl m_ctrl;
  KwPaintBridge m_bridge;
};
