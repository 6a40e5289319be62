#pragma once
// Asked before a project file makes the program fetch anything from a server: the address
// comes from the file, so only the user may let it be reached. The application installs a
// consent that asks; without one nothing is fetched.
#include <functional>

#include "platform/KwString.h"

struct VltNetConsent {
  // (server address, path on the server) -> whether the user agrees to the fetch.
  std::function<bool(const KwString& server, const KwString& path)> ask;
};

// True when the runtime's consent agrees to fetching `path` from `server`.
bool VltAskNetConsent(const KwString& server, const KwString& path);
