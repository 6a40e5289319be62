#pragma once
// The names the operating system gives the current user and the computer. Both are
// personal data: callers that store them in files do so only where a setting allows it.
#include "platform/KwString.h"

// The login name of the process's user; empty when it cannot be found.
KwString KwGetLoginName();
// The host name of the computer; empty when it cannot be found.
KwString KwGetComputerName();
