#include "ui/controls/wx/KwDockingBarWnd.h"

#include <wx/aui/dockart.h>
#include <wx/menu.h>

#include "ui/base/wx/KwWxText.h"

namespace {

wxSize ToWx(SIZE s) { return wxSize(s.cx, s.cy); }

wxSize StartSize(const KwDockingBar& bar, const wxSize& requested) {
  const SIZE start = bar.InitialSize(SIZE{requested.x > 0 ? requested.x : 0, requested.y > 0 ? requested.y : 0});
  return ToWx(start);
}

enum { kMenuFloat = 1, kMenuHide };

}  // namespace

KwDockingBarWnd::KwDockingBarWnd(wxWindow* parent, const wxSize& size, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
  SetSize(StartSize(m_bar, size));
}

wxAuiPaneInfo KwDockingBarWnd::PaneInfo(const wxString& name, const wxString& caption) const {
  wxAuiPaneInfo info;
  info.Name(name).Caption(caption).MinSize(ToWx(m_bar.MinSize())).MaxSize(ToWx(m_bar.MaxSize()));
  info.BestSize(StartSize(m_bar, GetSize())).CloseButton(m_bar.CanBeClosed()).PinButton(false);
  info.MaximizeButton(false).MinimizeButton(false);
  return info;
}

wxAuiPaneInfo* KwDockingCaptionAt(wxAuiManager& manager, const wxPoint& point) {
  const int caption = manager.GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
  wxAuiPaneInfoArray& panes = manager.GetAllPanes();
  for (size_t i = 0; i < panes.size(); ++i) {
    wxAuiPaneInfo& pane = panes[i];
    if (!pane.IsShown() || !pane.IsDocked() || !pane.HasCaption() || !pane.window) continue;
    const wxRect r = pane.window->GetRect();
    if (point.x >= r.x && point.x < r.GetRight() + 1 && point.y < r.y && point.y >= r.y - caption) return &pane;
  }
  return nullptr;
}

void KwBindDockingPaneMenu(wxAuiManager& manager) {
  wxWindow* frame = manager.GetManagedWindow();
  if (!frame) return;
  // The manager sits in front of the frame's own handlers and takes the mouse on the docks, so
  // the request is caught there.
  manager.Bind(wxEVT_RIGHT_UP, [&manager, frame](wxMouseEvent& e) {
    wxAuiPaneInfo* pane = KwDockingCaptionAt(manager, e.GetPosition());
    auto* bar = pane ? dynamic_cast<KwDockingBarWnd*>(pane->window) : nullptr;
    if (!bar) {
      e.Skip();
      return;
    }
    // Without the menu button the request still counts as handled: no menu, nothing else.
    if (!bar->Bar().HasPaneMenu()) return;
    wxMenu menu;
    menu.Append(kMenuFloat, KwToWx(u"フローティング(&F)"));
    if (bar->Bar().CanBeClosed()) menu.Append(kMenuHide, KwToWx(u"非表示(&H)"));
    const wxString name = pane->name;
    const int chosen = frame->GetPopupMenuSelectionFromUser(menu, e.GetPosition());
    wxAuiPaneInfo& again = manager.GetPane(name);  // the pane array may have changed meanwhile
    if (!again.IsOk()) return;
    if (chosen == kMenuFloat) again.Float();
    else if (chosen == kMenuHide) again.Hide();
    else return;
    manager.Update();
  });
}
