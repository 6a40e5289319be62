#pragma once
// The blocking HTTP GET of the web tile code. Every tile, elevation answer, link image and
// queued WMTS or map-API tile is fetched through CJHttpGet, on the main thread for single
// fetches and on the download queues' pool threads (CJDownloadQueue.h) for batches. It is
// a thin request path on the one transport (KwHttpPerform): TLS is verified unless the
// invalid-certificate switch is on, and the transport's connect, stall and whole-transfer
// limits always apply.
//
// CJHttpSettings is the one process-wide record of the connection settings the fetches
// read; writers replace fields under its lock and every fetch takes a consistent copy at
// its start.
#include <atomic>
#include <cstdint>

#include "platform/KwString.h"

class CFile;

struct CJHttpSettings {
  KwString proxyName;  // host and port as the user typed them; empty: the environment's proxy
  KwString userName;   // empty: no credentials
  KwString password;   // never logged
  int32_t acceptInvalidCert = 0;  // non-zero: an https server's certificate is not checked
  KwString userAgent;             // the program's name
};

// A consistent copy of the record (the switch is the one the last web tile layer read).
CJHttpSettings CJHttpSettingsGet();
// Replaces the proxy name, user name and password in one step.
void CJHttpSettingsSetProxy(const KwString& proxyName, const KwString& userName, const KwString& password);
// Sets the invalid-certificate switch (the web tile layer's constructor does this).
void CJHttpSettingsSetInvalidCert(int32_t accept);

// GETs `url` and appends a 200 answer's body to `target` at its position. Returns 200
// (bytes: the body's length), another positive HTTP status (nothing written), 0 when the
// URL is not http or https (nothing sent), or minus the transport's failure number
// (kKwHttpErr...; bytes that arrived before the failure stay in the target). The target
// is neither truncated nor closed. `cancel`, when given, stops the transfer as soon as it
// turns true (result -kKwHttpErrCancelled); a pool thread's job is also stopped when the
// pool shuts down.
int CJHttpGet(const KwString& url, CFile* target, uint64_t* bytes = nullptr,
              const std::atomic<bool>* cancel = nullptr);

// Saves `url` into a new file at `path` through KwHttpImpl::DownloadToFile: 0 when either
// is empty or the URL is not http or https, -4 when the file cannot be created, otherwise
// the status or minus a failure number. A failed download leaves no file at `path`.
int CJHttpDownloadFile(const KwString& url, const KwString& path);
