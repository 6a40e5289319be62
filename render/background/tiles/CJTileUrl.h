#pragma once
// URL templates of tile layers: the URL (or local file path) of one tile, the template's
// extension, the layer's cache folder name, and cache paths that stay inside the cache.
//
// A template is a web URL when it begins with "http" (case-sensitive; "HTTP..." is a
// local path), otherwise a local folder. It may hold "{x}", "{y}" and "{z}"; without them
// it is a base to which "z/x/y" and the extension are appended.
#include <cstdint>

#include "platform/KwString.h"

// Longest tile URL built (setting "CJBK"/"MaxTileUrlLength", default 8,192 characters).
inline constexpr int32_t kCJMaxTileUrlDefault = 8192;
int32_t CJMaxTileUrlLength();

// Replaces the first occurrence of `tag` in `text` by the decimal `value`.
void CJReplaceTag(KwString& text, KwStringView tag, int32_t value);

// The tile's URL or local path into `out`: the placeholders put in (first occurrences
// only), or the base followed by z, x and y and the extension; "?key=" and the key appended
// to a web URL when the key is not empty. False (and a log line; `out` emptied) when the
// result would be longer than CJMaxTileUrlLength: the caller then draws nothing.
bool CJBuildTileUrl(const KwString& templ, int32_t z, int32_t x, int32_t y, const KwString& ext, KwString& out,
                    bool local, const KwString& key);

// 1 when the template's last path segment has an extension, which then replaces `ext`
// (cut before a "?"; ".php" names a script, not an image type, and leaves `ext` as it was).
int32_t CJTakeUrlExtension(const KwString& templ, KwString& ext);

// "?", "&" and "/" become "_".
void CJSanitizePath(KwString& text);
void CJSanitizePathStr(KwString& text);

// One folder level made safe to join under a cache root: besides CJSanitizePath, "\\",
// ":" and control characters become "_" and every ".." becomes "__"; an empty name or "."
// becomes "_". The result never names a parent, a drive or a nested path.
KwString CJSafeFolderName(KwStringView name);

// A URL-template layer's template analysed once per drawing.
struct CJUrlTemplate {
  KwString url;     // the template, with its trailing separator when it is a base
  KwString ext;     // the tile extension
  KwString folder;  // the cache folder name (already safe, see CJSafeFolderName)
  bool web = false;
};
CJUrlTemplate CJAnalyseUrlTemplate(const KwString& templ, const KwString& ext);

// The cache file of web tile (z, x, y) of a layer: cacheFolder (ending with "/") + the
// folder name + "/z/x/y" + ext.
KwString CJUrlTileCacheFile(const KwString& cacheFolder, const CJUrlTemplate& t, int32_t z, int32_t x, int32_t y);
// The same with its folder created (with its parents); empty when it cannot be.
KwString CJUrlTileCachePath(const KwString& cacheFolder, const CJUrlTemplate& t, int32_t z, int32_t x, int32_t y);
