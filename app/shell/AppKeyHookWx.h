#pragma once
// The program-wide keys on the window system (see AppKeyHook.h).
#include <functional>

#include "platform/KwString.h"

class CTrHound2App;
class wxEvent;

// Fills the start-up slots that install and remove the key handling (and the clipboard the
// snapshot copies to).
void AppInstallKeyHookSlots(CTrHound2App& app);
// The application's event filter: wxApp::Event_Processed when the key goes no further, else
// wxApp::Event_Skip.
int AppFilterKeyEvent(wxEvent& event);
// Where Pause's picture is printed; unset, the snapshot says printing is not available.
std::function<bool(const KwString& png)>& AppSnapshotPrinter();
// The run's private temporary folder goes at exit (its files went before).
void AppRemovePrivateTempFolder();
