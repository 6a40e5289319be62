#include "ui/controls/wx/KwPopupMenuWnd.h"

#include <wx/utils.h>
#include <wx/weakref.h>

#include <memory>

#include "ui/base/wx/KwWxCommands.h"
#include "ui/base/wx/KwWxText.h"

namespace {

// Routes a menu command from the owner upward, as if the owner had sent it: its own
// handlers, then its parents' up to the frame and its router.
bool SendFromOwner(wxWindow* owner, wxCommandEvent& event) {
  event.SetEventObject(owner);
  return owner->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

POINT KwCursorPos() {
  const wxPoint p = wxGetMousePosition();
  return POINT{p.x, p.y};
}

int KwPopupMenuWnd::Show(wxWindow* parent, POINT screen, wxMenu* menu) {
  std::unique_ptr<KwPopupMenuWnd> self(this);
  std::unique_ptr<wxMenu> owned(menu);
  if (!parent || !menu) return 0;
  wxWeakRef<wxWindow> owner(parent);
  KwPopupMenuOwner hooks;
  hooks.alive = [owner] { return owner.get() != nullptr && !owner->IsBeingDeleted(); };
  hooks.command = [owner](uint32_t id) {
    wxCommandEvent event(wxEVT_MENU, KwMenuIdOf(id));
    return SendFromOwner(owner.get(), event);
  };
  hooks.invalidate = [owner] { owner->Refresh(true); };
  SetOwner(std::move(hooks));

  // A chosen command reaches the menu's own handler first and stops there.
  menu->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    const uint32_t command = KwCommandOfId(e.GetId());
    RouteCommand(command ? command : static_cast<uint32_t>(e.GetId()));
  });
  // The toolkit asks the items' states of the owner before the menu shows; with kept states
  // a handler in front of the owner's answers those queries itself and changes nothing.
  wxEvtHandler keeper;
  keeper.Bind(wxEVT_UPDATE_UI, [this, menu](wxUpdateUIEvent& e) {
    if (RefreshesItems() || !menu->FindItem(e.GetId())) e.Skip();
  });
  parent->PushEventHandler(&keeper);
  parent->PopupMenu(menu, parent->ScreenToClient(wxPoint(screen.x, screen.y)));
  if (owner) owner->RemoveEventHandler(&keeper);
  OnClose();
  return 1;
}
