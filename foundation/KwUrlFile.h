#pragma once
// One-shot downloads for reading: a name that is an http, https or ftp URL is fetched
// whole into a memory file, so that readers need not know where the bytes came from.
// Only callers that ask for URLs reach the network; a name read from a file is a path.
#include <cstdint>
#include <memory>

#include "platform/CFile.h"
#include "platform/KwString.h"

// The body of a GET request (status 200 only) in a memory file at position 0; null for
// any other status, any failure, or a text that is not an http: or https: URL.
std::unique_ptr<CFile> KwOpenHttpFile(const KwString& url);
// The file's bytes in a memory file at position 0; null on failure or for a non-ftp text.
std::unique_ptr<CFile> KwOpenFtpFile(const KwString& url);
// KwOpenHttpFile, then KwOpenFtpFile.
std::unique_ptr<CFile> KwOpenUrl(const KwString& url);
// The local file opened for reading (plain type), or null when it does not exist.
std::unique_ptr<CFile> KwOpenLocalFile(const KwString& path);
// Null for an empty name. With kKwOpenAllowUrl (foundation/KwFile.h) in `flags` a URL is
// fetched; without it the name is only ever a local path.
std::unique_ptr<CFile> KwOpenFile(const KwString& pathOrUrl, uint32_t flags = 0);
