#pragma once
// Text between the program (UTF-16 KwString) and wx (wxString).
#include <wx/string.h>

#include "platform/KwString.h"

inline wxString KwToWx(KwStringView text) { return wxString::FromUTF8(KwUtf16ToUtf8(text)); }
inline KwString KwFromWx(const wxString& text) { return KwUtf8ToUtf16(std::string(text.utf8_str())); }
