#pragma once
// Command routing on wx. The main frame (or any top-level window that owns a KwCommandRouter)
// calls KwRouteCommandEvent from its TryBefore, so every command and update-UI event that
// reaches it goes through the router's chain view -> document -> frame -> application first:
//
//   bool CMainFrame::TryBefore(wxEvent& e) override {
//     return KwRouteCommandEvent(m_router, e) || wxFrame::TryBefore(e);
//   }
//
// Menu items, toolbar tools and ribbon buttons and tools are commands: their clicks arrive as
// the command of their id. Update-UI events of menus, tool bars and the ribbon set enabled,
// checked and text from KwCommandRouter::UpdateState, so a command nobody handles is disabled.
#include <wx/event.h>

#include "ui/base/KwCommandRouter.h"

// True when the event was a command or update-UI event of a command id and the router
// answered it (the event is then consumed).
bool KwRouteCommandEvent(const KwCommandRouter& router, wxEvent& event);

// Menu items carry ids of 1 to 32766 only. A command in that range is its own menu item id;
// a higher one (the program's commands reach 57xxx) gets an id the toolkit reserves for it,
// the same one every time, and routing turns it back into the command:
//   menu->Append(KwMenuIdOf(ID_FILE_SAVE), u8"上書き保存(&S)");
int KwMenuIdOf(uint32_t command);
// The command of a menu item id or of any other event id (0 when it names none).
uint32_t KwCommandOfId(int id);
