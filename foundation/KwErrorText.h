#pragma once
// The system's own message text for an error code, for log lines and message boxes
// after a failed system call.
#include <cstdint>

#include "platform/KwString.h"

// Code 0 means the calling thread's last error (errno). The text is the system table's
// (FormatMessageW): the C library's message in the user-interface language, ending in
// CR LF; an unknown code gives an empty text. Returns out.
KwString& KwGetErrorText(KwString& out, uint32_t code);
