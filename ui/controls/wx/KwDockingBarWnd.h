#pragma once
// A docking pane of the main frame on wxAUI. A pane window derives from KwDockingBarWnd (the
// layer panel does) and is handed to the frame's wxAuiManager with the description PaneInfo
// builds: minimum size from the process-wide settings (ui/controls/KwDockingBar.h), maximum
// 2048 × 2048, the best size limited to both, and a close button only while the caption-button
// mask allows it. The pane menu (float, hide) is offered on the caption's context menu
// while the mask allows it; the frame turns that on once for its manager:
//
//   auto* bar = new LayersBar2(this, wxSize(250, 400));           // derives from KwDockingBarWnd
//   m_aui.AddPane(bar, bar->PaneInfo("layers", u8"レイヤ").Left());
//   KwBindDockingPaneMenu(m_aui);                                   // after SetManagedWindow
#include <wx/aui/framemanager.h>
#include <wx/panel.h>

#include "ui/controls/KwDockingBar.h"

class KwDockingBarWnd : public wxPanel {
 public:
  // `size` is the requested start size; it is limited to the bar's minimum and maximum.
  KwDockingBarWnd(wxWindow* parent, const wxSize& size = wxDefaultSize, wxWindowID id = wxID_ANY);

  const KwDockingBar& Bar() const { return m_bar; }
  // The pane description for wxAuiManager::AddPane (callers add the dock direction).
  wxAuiPaneInfo PaneInfo(const wxString& name, const wxString& caption) const;

 private:
  KwDockingBar m_bar;
};

// Shows the pane menu on a right click on the caption of a docked KwDockingBarWnd whose bar
// allows it. Call once per manager, after SetManagedWindow; the manager must live as long as
// its managed window (a member of the frame, as usual).
void KwBindDockingPaneMenu(wxAuiManager& manager);
// The pane whose docked caption holds `point` (managed window's client coordinates), or null.
wxAuiPaneInfo* KwDockingCaptionAt(wxAuiManager& manager, const wxPoint& point);
