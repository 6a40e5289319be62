#include "ui/base/wx/KwWxCommands.h"

#include <wx/menu.h>
#include <wx/windowid.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/toolbar.h>

#include "ui/base/wx/KwWxText.h"

#include <map>
#include <mutex>

namespace {

constexpr uint32_t kLargestMenuId = 32766;

struct MenuIds {
  std::mutex mutex;
  std::map<uint32_t, int> byCommand;
  std::map<int, uint32_t> byId;
};

MenuIds& Ids() {
  static MenuIds ids;
  return ids;
}

// Update-UI events come from every window at idle time; only those of command sources ask
// about commands.
bool FromCommandSource(const wxEvent& event) {
  wxObject* source = event.GetEventObject();
  return source && (source->IsKindOf(wxCLASSINFO(wxMenu)) || source->IsKindOf(wxCLASSINFO(wxToolBarBase)) ||
                    source->IsKindOf(wxCLASSINFO(wxRibbonButtonBar)) ||
                    source->IsKindOf(wxCLASSINFO(wxRibbonToolBar)));
}

}  // namespace

int KwMenuIdOf(uint32_t command) {
  if (command >= 1 && command <= kLargestMenuId) return static_cast<int>(command);
  MenuIds& ids = Ids();
  std::lock_guard lock(ids.mutex);
  auto it = ids.byCommand.find(command);
  if (it != ids.byCommand.end()) return it->second;
  const int id = wxIdManager::ReserveId();
  ids.byCommand[command] = id;
  ids.byId[id] = command;
  return id;
}

uint32_t KwCommandOfId(int id) {
  if (id > 0) return id < wxID_LOWEST || id > wxID_HIGHEST ? static_cast<uint32_t>(id) : 0;
  MenuIds& ids = Ids();
  std::lock_guard lock(ids.mutex);
  auto it = ids.byId.find(id);
  return it == ids.byId.end() ? 0 : it->second;
}

bool KwRouteCommandEvent(const KwCommandRouter& router, wxEvent& event) {
  const wxEventType type = event.GetEventType();
  // Only the program's own commands are routed: the toolkit numbers its windows with negative
  // ids and keeps a range for itself.
  const uint32_t command = KwCommandOfId(event.GetId());
  if (command == 0) return false;
  if (type == wxEVT_MENU || type == wxEVT_RIBBONBUTTONBAR_CLICKED || type == wxEVT_RIBBONTOOLBAR_CLICKED)
    return router.Route(command);
  if (type == wxEVT_UPDATE_UI && FromCommandSource(event)) {
    auto& update = static_cast<wxUpdateUIEvent&>(event);
    const KwCmdUI ui = router.UpdateState(command);
    update.Enable(ui.enabled);
    if (update.IsCheckable() || ui.check) update.Check(ui.check == 1);
    if (ui.text) update.SetText(KwToWx(*ui.text));
    return true;
  }
  return false;
}
