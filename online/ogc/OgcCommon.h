#pragma once
// What the WMS and WMTS clients share: their blocking GET into a file, the digest names of
// their cache files, tile and map images loaded from those files, and the small readers
// of the parsed XML elements their stored forms consist of.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/KwString.h"

class CFile;
class COXParserElement;
class VltImage;

// One GET of a web map client.
struct OgcHttpRequest {
  KwString user, password;    // basic authentication when the user is not empty
  KwString proxyName;         // empty: the environment's proxy
  int32_t acceptInvalidCert = 0;
  bool noCache = false;       // ask intermediaries for a fresh copy
  // Asked while the transfer runs: false stops it (a painter's Escape); empty: never.
  std::function<bool()> keepGoing;
};

// GETs `url` and appends a 200 answer's body to `target`: 1. Otherwise 0 with a text in
// `error` (the transport's message, or "HTTP <status>"); a URL that is neither http nor
// https gives 0 with no text. Credentials go only where the transfer layer allows them
// (https, or plain http when the user has allowed that); they never reach a log.
int OgcHttpGet(const KwString& url, CFile& target, const OgcHttpRequest& request, KwString& error);

// The folder `name` under `base` (the program's cache folder when `base` is empty or not a
// folder), made when missing, ending in "/"; empty when there is no cache folder.
KwString OgcCacheSubFolder(KwString base, const char16_t* name);

// 40 lower-case hexadecimal digits of the SHA-1 digest of the text's UTF-16LE code units.
KwString OgcDigestName(KwStringView text);

// The image in a file (format by content), or null when it is no image this program reads.
std::unique_ptr<VltImage> OgcLoadImage(const KwString& path);

// Name after the last ':' (the local name of a qualified name).
KwStringView OgcLocalName(KwStringView name);
// The element's first text content (text or CDATA), entity references decoded.
KwString OgcElementText(const COXParserElement* element);
// The decoded value of the first attribute whose name equals `name` without regard to
// ASCII case; false when there is none.
bool OgcAttribute(const COXParserElement* element, KwStringView name, KwString& value);
// Whole-text numbers as the stored forms read them: what does not parse reads 0.
int32_t OgcToInt(KwStringView text);
double OgcToDouble(KwStringView text);

// A stored password: its UTF-16LE bytes scrambled under the key and written as letters
// (CR LF after every `lineWidth` letters; 0: one line). Scrambling only keeps the text from
// being read at a glance; it protects nothing. Empty for an empty password.
KwString OgcScramblePassword(const KwString& password, const KwString& key, int lineWidth);
KwString OgcUnscramblePassword(KwStringView text, const KwString& key);

struct _FRECT;
class CoordInfo;
// Makes the rectangle the descriptor's frame (unturned).
void OgcSetFrame(CoordInfo& coord, const _FRECT& rect);
