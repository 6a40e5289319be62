#pragma once
// Two blocking HTTP(S) GETs of the background drawers, on the one transport: a tile (or
// any file) straight into an open file, and a small answer into a memory file with
// optional credentials and an error text. Both run on the calling thread, keep no cache
// of their own (the tile caches belong to the callers) and take the proxy from the
// program's Internet settings. Server certificates are always verified.
#include <cstdint>
#include <functional>

#include "platform/KwString.h"

class CFile;
class CMemFile;

// Result of _HttpRead when the transport failed (connection, TLS, read).
inline constexpr int32_t kHttpReadFailed = -1;

// The HTTP status of the answer; the body goes to `file` (at its position) only for 200,
// `bytes` (when given) receiving its length. 0 when the URL is not http or https (nothing
// sent), kHttpReadFailed when the transfer failed (bytes that arrived may be in the file:
// callers treat anything but 200 as no tile).
// `keepGoing`, when given, is asked while the transfer runs: false stops it (a failure).
int32_t _HttpRead(const KwString& url, CFile& file, uint64_t* bytes, const std::function<bool()>& keepGoing = {});

// 1 when the server answered 200 and its body was appended to `out`; 0 otherwise, with
// the transport's message (at most 4,096 characters) in `error` when the transfer failed;
// another status leaves `out` and `error` as they were. `flags` are the caller's request
// flags: this transport never caches, so none of them changes the request. A user name
// or password is sent only when not empty (and, as everywhere, never over plain http
// unless the settings allow it).
int32_t _HttpReadEx(const KwString& url, CMemFile& out, KwString& error, uint32_t flags, const KwString& user,
                    const KwString& password);
