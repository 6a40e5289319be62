#pragma once
// The tile disk cache: one folder tree that holds every downloaded web tile, vector tile,
// elevation tile and link image, so that redraws, later sessions and offline work read
// the disk instead of the web. Its root is the setting "CJBK"/"CacheFolder" when that
// folder is writable, else "$XDG_CACHE_HOME/TrHound2/tiles/" (never a shared temporary
// folder: other users could plant tiles there). Paths are native and every folder text
// ends with "/".
//
// Layout under a root R (z, x, y decimal):
//   R "CJ3/" k "/" h                       old-grid tiles of scale step k
//   R "CJ4/" z "/" h                       map-set tiles of level z
//   R "CJ4/" m "/" z "/" x "/" y e         XYZ tiles of map id m (e: ".png", ".jpg", ".txt")
//   R "CJ4/" d "/" z "/" x "/" d "_" zz "_" x "_" y ".geojson"   vector tiles
//   R "CJ4/CJ4Y/" H "/" z "/" x "/" y e    tiles of the user's raster tile links
//   R "CJ4/kml/" H, R "CJ4/kml2/" H        link images
// h is CJTileHashName of the tile's readable path, H is CJUrlCacheName of a URL.
//
// Linux mounts keep no reliable access times, so every read of a tile file from the disk
// stamps the file's access time (CJStampAccessTime; its write time is kept), and size
// maintenance deletes the files stamped longest ago first. Sizes are in kilobytes, a file
// counting (low 32 bits of its size + 1023) / 1024.
//
// Main thread only. Download workers write into the same folders through siblings that
// replace a file in one step (CJDownloadQueue.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwString.h"

// One file found while trimming.
struct CJCacheFileEntry {
  KwString path;
  int64_t accessTime = 0;  // nanoseconds since 1970
  uint32_t size = 0;       // the low 32 bits of the file's size
};

// Creates the folder and its parents, then creates and deletes a probe file in it; true
// when the probe could be created. The folder stays created either way.
bool CJIsFolderWritable(const KwString& folder);
// `folder` when given and not empty (a layer's local folder, used as it is); otherwise the
// cache root described above (made by the first tile written, not by asking).
KwString CJGetCacheRoot(const KwString* folder);
KwString CJCacheFolder3(const KwString* folder);  // CJGetCacheRoot + "CJ3/"
KwString CJCacheFolder4(const KwString* folder);  // CJGetCacheRoot + "CJ4/"

// 40 lowercase hexadecimal digits: SHA-1 of the UTF-16LE bytes of the readable path, with
// its separators written as backslashes (the name does not depend on the platform).
KwString CJTileHashName(const KwString& readablePath);
// 40 uppercase hexadecimal digits: SHA-1 of the URL's UTF-16LE bytes, last digest byte first.
KwString CJUrlCacheName(const KwString& url);

// Sets the file's access time to now and keeps its write time; false when it cannot.
bool CJStampAccessTime(const KwString& path);

// Normalises a decoded tile for drawing and caching. By depth: 1 bit -> 24 bits, or 32
// bits with alpha 0 at the key colour when `transparency` has bit 31 set; 2, 4 and 8 bits
// -> 24 bits, or 32 bits with alpha 0 at the key; 24 bits with a key -> 32 bits with alpha
// 0 at the key; other cases unchanged. The key is the table entry (t & 0xFF) at palette
// depths and the colour t & 0xFFFFFF (0x00BBGGRR) at 24 bits. When a new DIB was made
// and `path` is given, it is saved there (format by extension; `defaultExt` appended when
// the path has none), replacing any file in one step. A malformed DIB comes back as it was.
PackedDib CJConvertTileDib(PackedDib dib, const KwString* path, const KwString* defaultExt, uint32_t transparency);

// The bytes of a tile file (a regular file, read whole); false when it cannot be read.
bool CJReadTileFile(const KwString& path, std::vector<uint8_t>& bytes);

// Decodes tile bytes: JPEG when `jpeg` is set, else PNG with its transparency word.
// Empty when the bytes do not decode.
PackedDib CJDecodeTile(const std::vector<uint8_t>& bytes, bool jpeg, uint32_t* transparency);

// Size and number of the files below `folder`, all levels (names starting with "." and
// symbolic links are not counted or followed); returns the kilobytes.
uint32_t CJCountCacheFiles(const KwString& folder, uint32_t& kilobytes, int32_t& count);
// Appends an entry for every file below `folder` (as CJCountCacheFiles counts them);
// returns the array's size.
int32_t CJListCacheFiles(const KwString& folder, std::vector<CJCacheFileEntry>& entries);
// Deletes the files stamped longest ago until the folder holds less than `limitKb`;
// nothing when it is at or under the limit. Returns the number deleted.
int32_t CJTrimCacheFolder(const KwString& folder, uint32_t limitKb);
// Trims to `limitKb`, or deletes the folder whole when it is 0 or less. A drive root
// ("/" or any mount point) is never touched.
void CJPurgeCacheFolder(const KwString& folder, int32_t limitKb);
// True for "/" and the top folder of any mounted file system (native path).
bool CJIsDriveRoot(const std::string& folder);
// Applies the size limit to "CJ3/" and "CJ4/" of the root (`root`, or the cache root):
// "CJBK"/"MaxCacheKB" (default `defaultLimitKb`; -1: a tenth of the free space, below
// -1: nothing is done), never more than a tenth of the free space. When the free space
// cannot be read, a positive limit still applies, 0 still empties, and -1 does nothing.
void CJMaintainCache(const KwString* root, int32_t defaultLimitKb);
// The clear-cache command: empties "CJ3/" and "CJ4/" of the cache root.
void CJMaintainCacheNow();
// At exit: the program's own cache root only. Local tile folders are the user's bulk
// downloads and are never trimmed.
void CJMaintainCacheAtExit();

// The free space of a path's file system available to this user, in bytes; false when it
// cannot be read. Tests install a probe of their own (null restores statvfs).
using CJFreeSpaceProbe = std::function<bool(const std::string& nativePath, uint64_t& bytes)>;
void CJSetFreeSpaceProbe(CJFreeSpaceProbe probe);
