#pragma once
// The file layer's URL reads (KwOpenFile with URLs allowed, KwOpenUrl) made on the one
// HTTP transport, so they follow the same proxy, certificate and time-out settings as
// every other request. KwNetStartup registers it.
#include "foundation/KwUrlFetchService.h"

class KwNetUrlFetch : public KwUrlFetchService {
 public:
  std::unique_ptr<CFile> Fetch(const KwString& url) override;
};
