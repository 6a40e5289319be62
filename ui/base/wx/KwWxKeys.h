#pragma once
// The toolkit's key codes as the program's virtual keys (ui/base/KwVirtualKeys.h).

// The virtual key of a wx key code (WXK_* or a character); 0 for keys the program has no
// number for.
int KwVirtualKeyOf(int wxKeyCode);
