#pragma once
// Help pages: one page per plain help id, per command and per dialog, looked for as a loose
// file in the "Help" folder beside the program, then at the address of App/HelpUrl; when
// neither is there the page name is shown so the user can look it up by hand.
#include <cstdint>

#include "platform/KwString.h"

// The framework's help commands.
inline constexpr int kHelpContext = 1;
inline constexpr int kHelpIndex = 3;
inline constexpr int kHelpFinder = 11;

// The page of a help id for a context request: empty for ids with no page. `silent` is set
// for the ids that succeed without showing anything.
KwString HelpPageName(uint32_t helpId, bool& silent);

// The folder loose pages are read from (with a trailing '/'): "Help/" beside the program
// unless set otherwise.
KwString HelpFolder();
void SetHelpFolder(const KwString& folder);

// Shows the page of an id (command 1) or the index (commands 3 and 11); `page` receives the
// page name. False when no way to show it worked (the page name was shown in a box then).
bool ShowHelpTopic(uint32_t helpId, int command, KwString& page);

// Opens the manual beside the settings file: base name + ".htm", ".html" or ".pdf", the
// first that exists; nothing when none does.
bool OpenManual(const KwString& dataFolder, const KwString& baseName);
