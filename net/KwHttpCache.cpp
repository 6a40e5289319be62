#include "net/KwHttpCache.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "platform/KwFormat.h"
#include "platform/KwXdg.h"

namespace {


bool IsCacheFileName(const KwString& name) {
  const size_t n = std::char_traits<char16_t>::length(kKwHttpCacheExtension);
  if (name.size() < n) return false;
  return KwAsciiLower(KwStringView(name).substr(name.size() - n)) == kKwHttpCacheExtension;
}

struct CacheFile {
  KwString path;
  uint32_t kilobytes;
  uint64_t access;
};

std::vector<CacheFile> ListCacheFiles(const KwString& folder) {
  std::vector<KwFileEntry> entries;
  KwFindFileEntries(folder + u"*" + kKwHttpCacheExtension, entries, false);
  std::vector<CacheFile> files;
  for (const KwFileEntry& e : entries) {
    if (e.isFolder || e.isLink || !IsCacheFileName(e.name)) continue;
    files.push_back({folder + e.name, KwCacheKilobytes(e.size), e.access.Ticks()});
  }
  return files;
}

}  // namespace

void KwHttpCacheExtra::Write(uint8_t* at) const {
  std::memset(at, 0, kSize);
  KwPutU32(at, kMagic);
  KwPutU32(at + 4, static_cast<uint32_t>(cipherMode));
  KwPutU32(at + 8, static_cast<uint32_t>(serviceTime));
  KwPutU32(at + 12, static_cast<uint32_t>(serviceTime >> 32));
  std::memcpy(at + 16, digest.data(), digest.size());
}

void KwHttpCacheExtra::Read(const uint8_t* at) {
  present = KwGetU32(at) == kMagic;
  if (!present) {
    *this = KwHttpCacheExtra();
    return;
  }
  cipherMode = static_cast<int32_t>(KwGetU32(at + 4));
  serviceTime = KwGetU32(at + 8) | (static_cast<uint64_t>(KwGetU32(at + 12)) << 32);
  std::memcpy(digest.data(), at + 16, digest.size());
}

KwHttpDigest::KwHttpDigest() : m_ctx(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_sha1(), nullptr);
}
KwHttpDigest::~KwHttpDigest() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx)); }
void KwHttpDigest::Add(const void* data, size_t length) {
  if (length) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data, length);
}
std::array<uint8_t, 20> KwHttpDigest::Finish() {
  std::array<uint8_t, 20> out{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), out.data(), &n);
  return out;
}

FILETIME KwFileTimeNow() { return FILETIME::FromTimePoint(std::chrono::system_clock::now()); }

KwString KwHttpCacheStem(const KwString& cacheFolder, const KwString& path, bool nameFolder) {
  KwString drive, folder, name, extension;
  KwSplitPathW(path, &drive, &folder, &name, &extension);
  KwString folderPart;
  if (nameFolder) {
    for (char16_t c : folder) folderPart += (c == u'\\' || c == u'/') ? u'Y' : (c == u'.' ? u'_' : c);
    folderPart += u"-";
  }
  const KwString ext = (!extension.empty() && extension[0] == u'.') ? extension.substr(1) : extension;
  return cacheFolder + folderPart + name + u"-" + ext;
}

int32_t KwHttpCacheFindOrName(const KwString& cacheFolder, const KwString& url, const KwString& path,
                              bool nameFolder, bool lookupOnly, KwString& out,
                              const std::function<bool(const KwString& file, KwString& url, KwString& path)>& read) {
  const KwString stem = KwHttpCacheStem(cacheFolder, path, nameFolder);
  std::vector<KwFileEntry> entries;
  KwFindFileEntries(stem + u"*" + kKwHttpCacheExtension, entries, false);
  for (const KwFileEntry& e : entries) {
    if (e.isFolder) continue;
    const KwString candidate = cacheFolder + e.name;
    KwString storedUrl, storedPath;
    if (read(candidate, storedUrl, storedPath) && storedUrl == url && storedPath == path) {
      out = candidate;
      return kKwCacheFound;
    }
  }
  if (lookupOnly) return kKwCacheNone;
  for (int32_t n = 1; n <= kKwHttpCacheMaxNumber; ++n) {
    const KwString name = KwFormat(u"%s%d%s", stem, n, kKwHttpCacheExtension);
    if (!KwPathExists(name)) {
      out = name;
      return kKwCacheNewName;
    }
  }
  return kKwCacheNone;
}

uint32_t KwHttpCacheScan(const KwString& cacheFolder, int32_t* count) {
  uint32_t total = 0;
  const std::vector<CacheFile> files = ListCacheFiles(cacheFolder);
  for (const CacheFile& f : files) total += f.kilobytes;
  if (count) *count = static_cast<int32_t>(files.size());
  return total;
}

void KwHttpCacheTrim(const KwString& cacheFolder, uint32_t limit, uint32_t& total) {
  if (total <= limit) return;
  std::vector<CacheFile> files = ListCacheFiles(cacheFolder);
  total = 0;
  for (const CacheFile& f : files) total += f.kilobytes;
  if (total <= limit) return;
  std::stable_sort(files.begin(), files.end(), [](const CacheFile& a, const CacheFile& b) { return a.access < b.access; });
  for (const CacheFile& f : files) {
    if (total <= limit) break;
    if (KwDeleteFile(f.path, kKwDeleteOutright) != 0) total -= std::min(total, f.kilobytes);
  }
}

uint64_t KwHttpCacheEntryTime(const KwString& file, const KwHttpCacheExtra& extra) {
  if (extra.present && extra.serviceTime != 0) return extra.serviceTime;
  FILETIME write;
  if (!KwGetFileTime(file, nullptr, nullptr, &write)) return 0;
  return write.Ticks();
}

bool KwHttpCacheTouch(const KwString& file, uint64_t ticks) {
  // The file system keeps no time before 1970; an earlier service time stamps as 1970.
  constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;
  const FILETIME access = FILETIME::FromTicks(std::max(ticks, kUnixEpochTicks));
  return KwSetFileTime(file, nullptr, &access, nullptr);
}

KwString KwHttpCacheDefaultFolder() {
  KwString folder = KwAppCacheFolder(true);
  if (folder.empty()) return folder;
  KwAddBackslash(folder);
  return folder + u"VltNetTemp";
}

KwString KwHttpCacheFolderFrom(const KwString& value) {
  KwString folder = value.empty() ? KwHttpCacheDefaultFolder() : value;
  if (!folder.empty() && KwIsPathSeparator(folder.back())) folder.pop_back();
  if (!folder.empty() && KwPathIsRelative(folder)) {
    folder = KwCombinePath(folder, KwGetModulePath(nullptr, nullptr, true));
  }
  KwCreateDirectories(folder);
  KwAddBackslash(folder);
  return folder;
}

int32_t KwHttpCacheDeleteEntry(int32_t found, const KwString& entry) {
  if (!found) return 0;
  KwDeleteFile(entry, kKwDeleteOutright);
  return 1;
}

int32_t KwHttpCacheTouchEntry(int32_t found, const KwString& entry, uint64_t ticks) {
  return found && KwHttpCacheTouch(entry, ticks) ? 1 : 0;
}

int32_t KwHttpCacheFound(int32_t lookupResult, const KwString& entry, KwFileEntry* info) {
  if (lookupResult != kKwCacheFound) return 0;
  if (info) KwFindFile(entry, info);
  return 1;
}

uint32_t KwHttpCacheScanInto(const KwString& cacheFolder, uint32_t* total, int32_t* count) {
  const uint32_t sum = KwHttpCacheScan(cacheFolder, count);
  if (total) *total = sum;
  return sum;
}

int32_t KwHttpCacheAfterStore(int32_t stored, const KwString& cacheFolder, uint32_t limit, uint32_t& total,
                              uint64_t bytes, const KwString& cachePath, KwString* pathOut) {
  if (!stored) return 0;
  total += KwCacheKilobytes(bytes);
  KwHttpCacheTrim(cacheFolder, limit, total);
  if (pathOut) *pathOut = cachePath;
  return 1;
}

