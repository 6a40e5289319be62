#pragma once
// The user interface's share of the start-up. Before the application starts, KwUiRegisterClasses
// (the registerClasses slot of KwFoundationStartup) adds the interface's process-wide objects
// (providers, services, dialog tables) and registers the serialisable classes of the dialog and
// control library in the class registry; each class joins here as its issue lands. Once wx is
// up, KwWxUiStartup (ui/base/wx/KwWxStartup.h) binds the registered names and installs the
// desktop's providers and services; KwWxUiShutdown takes them down before wx ends.
//
// How later code uses it: main() sets slots.registerClasses = KwUiRegisterClasses; a class of the
// library that files name adds one Register line to KwUiRegisterClasses.
#include <cstdint>

class Runtime;

void KwUiRegisterClasses(Runtime& runtime);

// The number of a registered window message, from a table starting at 0xC000: the program's
// own messages (KwWindowMessage) come first in their order, other names follow in the order
// they are first registered; a name keeps its number. 0 for an empty name.
uint32_t KwRegisterWindowMessage(const char16_t* name);
