#pragma once
// The file layer's way to the network. The foundation has no HTTP transport of its own:
// the network library implements this service on its one transport (proxy, certificate
// and time-out settings applied) and registers it with the Runtime at start-up. Without
// a registered service a URL read fails with the last error saying so.
#include <memory>

#include "platform/CFile.h"
#include "platform/KwString.h"

class Runtime;

class KwUrlFetchService {
 public:
  virtual ~KwUrlFetchService() = default;
  // The body of an http, https or ftp URL (for http a 200 answer only) in a memory file
  // at position 0; null with the last error set on any failure.
  virtual std::unique_ptr<CFile> Fetch(const KwString& url) = 0;
};

// Hands the service to the runtime; false when one is registered already.
bool KwRegisterUrlFetchService(Runtime& runtime, std::unique_ptr<KwUrlFetchService> service);
// The current runtime's service, or null.
KwUrlFetchService* KwFindUrlFetchService();
