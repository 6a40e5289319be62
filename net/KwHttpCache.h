#pragma once
// What the two HTTP disk caches share: entry names, the folder's size in kilobytes,
// trimming by last use, the age test, and the small extension record that each entry
// keeps in its header's reserved zero area (readers that do not know it never look
// there). The record holds what a Linux file cannot: the service's time of the file
// (the original kept it as the file's creation time), and the cipher mode and digest of
// the plain body, so that an entry read back under another mode or damaged is a miss.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class CFile;

inline constexpr char16_t kKwHttpCacheExtension[] = u".vltcp7";
// Highest number of entries that share one name.
inline constexpr int32_t kKwHttpCacheMaxNumber = 99999;
// Results of the entry lookup.
inline constexpr int32_t kKwCacheNone = 0;
inline constexpr int32_t kKwCacheFound = 1;
inline constexpr int32_t kKwCacheNewName = 2;

// The extension record in a header's reserved area.
struct KwHttpCacheExtra {
  static constexpr uint32_t kMagic = 0x31584854;  // "THX1"
  static constexpr size_t kSize = 40;
  bool present = false;
  int32_t cipherMode = 0;
  uint64_t serviceTime = 0;  // FILETIME ticks, 0 = unknown
  std::array<uint8_t, 20> digest{};
  void Write(uint8_t* at) const;
  void Read(const uint8_t* at);
};

// SHA-1 of the plain body, accumulated piece by piece.
class KwHttpDigest {
 public:
  KwHttpDigest();
  ~KwHttpDigest();
  KwHttpDigest(const KwHttpDigest&) = delete;
  KwHttpDigest& operator=(const KwHttpDigest&) = delete;
  void Add(const void* data, size_t length);
  std::array<uint8_t, 20> Finish();

 private:
  void* m_ctx;
};

// Little-endian 32-bit fields of the cache headers.
inline void KwPutU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t KwGetU32(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return v;
}

// Size of a file in whole kilobytes as the caches count it.
inline uint32_t KwCacheKilobytes(uint64_t bytes) { return static_cast<uint32_t>((bytes + 1023) / 1024); }
FILETIME KwFileTimeNow();

// The first part of an entry's name: cache folder + folder part + name + "-" + extension
// without its dot. The folder part (with nameFolder) is the path's folder without its
// drive, "\" and "/" turned into "Y", "." into "_", followed by "-".
KwString KwHttpCacheStem(const KwString& cacheFolder, const KwString& path, bool nameFolder);

// The names of the entries of a path: with `matches` reading a candidate's URL and path
// (false when it is no entry), 1 and the entry's name when one holds url and path; with
// lookupOnly 0; else 2 and the first free numbered name; 0 when every number is taken.
int32_t KwHttpCacheFindOrName(const KwString& cacheFolder, const KwString& url, const KwString& path,
                              bool nameFolder, bool lookupOnly, KwString& out,
                              const std::function<bool(const KwString& file, KwString& url, KwString& path)>& read);

// Sum of the kilobytes and number of the cache files (only "*.vltcp7") in the folder.
uint32_t KwHttpCacheScan(const KwString& cacheFolder, int32_t* count);
// When total exceeds limit: rescans, then deletes cache files oldest use first until the
// total is at or below the limit. Only "*.vltcp7" files are ever deleted.
void KwHttpCacheTrim(const KwString& cacheFolder, uint32_t limit, uint32_t& total);

// The steps both caches take around an entry found by their own lookup.
int32_t KwHttpCacheDeleteEntry(int32_t found, const KwString& entry);
int32_t KwHttpCacheTouchEntry(int32_t found, const KwString& entry, uint64_t ticks);
int32_t KwHttpCacheFound(int32_t lookupResult, const KwString& entry, struct KwFileEntry* info);
uint32_t KwHttpCacheScanInto(const KwString& cacheFolder, uint32_t* total, int32_t* count);
// After a store: counts the stored bytes, trims and reports the entry's path; 1 or 0.
int32_t KwHttpCacheAfterStore(int32_t stored, const KwString& cacheFolder, uint32_t limit, uint32_t& total,
                              uint64_t bytes, const KwString& cachePath, KwString* pathOut);

// The entry's confirmation time: the stored service time, else the time it was written.
uint64_t KwHttpCacheEntryTime(const KwString& file, const KwHttpCacheExtra& extra);
// Sets an entry's last-access time.
bool KwHttpCacheTouch(const KwString& file, uint64_t ticks);
// The cache folder from a settings value: empty gives the default; a relative path is
// taken against the program's folder; created; ends with a separator.
KwString KwHttpCacheFolderFrom(const KwString& value);
// The default cache folder: the per-user cache folder + "VltNetTemp".
KwString KwHttpCacheDefaultFolder();
