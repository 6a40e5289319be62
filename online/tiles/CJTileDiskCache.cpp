#include "online/tiles/CJTileDiskCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "foundation/KwDirectory.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSha1.h"
#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"
#include "online/tiles/CJTileServices.h"
#include "platform/CFile.h"
#include "platform/KwXdg.h"

namespace fs = std::filesystem;

namespace {

std::string Native(const KwString& path) { return KwUtf16ToUtf8(path); }

KwString WithSlash(KwString folder) {
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

// The SHA-1 digest of a text's UTF-16LE bytes; false when the digest library failed.
bool DigestUtf16(const KwString& text, uint8_t (&digest)[KwSha1::kLength]) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  KwSha1 sha;
  sha.Add(bytes.data(), bytes.size());
  return sha.Finish(digest);
}

KwString Hex(const uint8_t* bytes, size_t count, bool reversed, const char* digits) {
  KwString out;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[reversed ? count - 1 - i : i];
    out += static_cast<char16_t>(digits[b >> 4]);
    out += static_cast<char16_t>(digits[b & 15]);
  }
  return out;
}

uint32_t Kilobytes(uint64_t size) { return static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(size)} + 1023) / 1024); }

// Calls `file` for every regular file below the folder (not following links, skipping
// names that start with a dot).
template <class F>
void Walk(const std::string& folder, F&& file) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    struct stat st;
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) Walk(it->path().string(), file);
    else if (S_ISREG(st.st_mode)) file(it->path().string(), st);
  }
}

}  // namespace

bool CJIsDriveRoot(const std::string& folder) {
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::path(trimmed), ec);
  if (ec) return true;  // unclear: never delete on a guess
  if (p == p.root_path()) return true;
  struct stat self, parent;
  if (::stat(p.c_str(), &self) != 0) return false;  // nothing there to delete
  if (::stat(p.parent_path().c_str(), &parent) != 0) return true;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

namespace {

bool FreeSpace(const std::string& path, uint64_t& bytes) {
  if (CJTileServices* services = CJTileServicesFind(); services && services->freeSpaceProbe)
    return services->freeSpaceProbe(path, bytes);
  struct statvfs st;
  if (::statvfs(path.c_str(), &st) != 0) return false;
  bytes = uint64_t{st.f_bavail} * st.f_frsize;
  return true;
}

}  // namespace

bool CJIsFolderWritable(const KwString& folder) {
  const std::string dir = Native(WithSlash(folder));
  std::error_code ec;
  fs::create_directories(dir, ec);
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string probe = dir + std::to_string(static_cast<uint32_t>(tick)) + ".tmp";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

KwString CJGetCacheRoot(const KwString* folder) {
  if (folder && !folder->empty()) return *folder;
  const KwString fallback = KwAppFolderIn(KwXdgCacheHome(), false) + u"/tiles/";
  KwString configured;
  KwGetProfileString(configured, u"CJBK", u"CacheFolder", u"");
  if (!configured.empty()) {
    configured = WithSlash(configured);
    if (CJIsFolderWritable(configured)) return configured;
  }
  // Made by the first tile written into it, not by asking for it.
  return fallback;
}

KwString CJCacheFolder3(const KwString* folder) { return CJGetCacheRoot(folder) + u"CJ3/"; }
KwString CJCacheFolder4(const KwString* folder) { return CJGetCacheRoot(folder) + u"CJ4/"; }

KwString CJTileHashName(const KwString& readablePath) {
  KwString text = readablePath;
  std::replace(text.begin(), text.end(), u'/', u'\\');
  uint8_t digest[KwSha1::kLength];
  if (!DigestUtf16(text, digest)) return {};
  return Hex(digest, KwSha1::kLength, false, "0123456789abcdef");
}

KwString CJUrlCacheName(const KwString& url) {
  uint8_t digest[KwSha1::kLength];
  if (!DigestUtf16(url, digest)) return {};
  return Hex(digest, KwSha1::kLength, true, "0123456789ABCDEF");
}

bool CJStampAccessTime(const KwString& path) {
  const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
  return ::utimensat(AT_FDCWD, Native(path).c_str(), times, 0) == 0;
}

PackedDib CJConvertTileDib(PackedDib dib, const KwString* path, const KwString* defaultExt, uint32_t transparency) {
  const std::optional<gfx::DibView> view = ViewDib(&dib);
  if (!view) return dib;
  const int bits = view->BitCount();
  const bool keyed = (transparency & 0x80000000u) != 0;
  if (bits > 8 && !(bits == 24 && keyed)) return dib;
  COLORREF key = transparency & 0xFFFFFF;
  if (bits <= 8) key = keyed && (transparency & 0xFF) < view->colorCount ? view->PaletteColor(transparency & 0xFF) : 0;
  const bool alpha = keyed && (bits == 24 || (transparency & 0xFF) < view->colorCount);
  const int outBits = alpha ? 32 : 24;
  BITMAPINFOHEADER like = view->header;
  PackedDib out = NewDib(&like, view->Width(), view->header.biHeight, outBits, nullptr, 0, 0);
  if (out.empty()) return dib;
  for (int row = 0; row < view->Height(); ++row) {
    const uint8_t* src = view->StoredRow(row);
    uint8_t* dst = DibRow(out, row);
    for (int x = 0; x < view->Width(); ++x) {
      const COLORREF c = view->RowPixel(src, x) & 0xFFFFFF;
      uint8_t* p = dst + x * (outBits / 8);
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
      if (alpha) p[3] = c == key ? 0 : 255;
    }
  }
  if (path && !path->empty()) {
    KwString target = *path;
    const fs::path native(Native(target));
    if (defaultExt && !defaultExt->empty() && !native.has_extension()) target += *defaultExt;
    KwWIC wic;
    wic.SaveDib(&out, target, 1.0);
  }
  return out;
}

bool CJReadTileFile(const KwString& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  CFile file;
  if (KwIsDirectory(path) || !file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  // Sized from the file, grown only if it grew meanwhile (a download may still be settling).
  bytes.resize(size_t(file.GetLength()));
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(have + 65536);
    const uint32_t n = file.Read(bytes.data() + have, uint32_t(std::min<size_t>(bytes.size() - have, size_t(1) << 30)));
    if (n == 0) break;
    have += n;
  }
  bytes.resize(have);
  return true;
}

PackedDib CJDecodeTile(const std::vector<uint8_t>& bytes, bool jpeg, uint32_t* transparency) {
  KwMemoryStream stream(bytes);
  KwImageFrame frame;
  const int status = jpeg ? kwimage::DecodeJpeg(stream, frame) : kwimage::DecodePng(stream, frame);
  if (status != 0) return {};
  if (!jpeg && transparency) *transparency = frame.transparency;
  return std::move(frame.dib);
}

uint32_t CJCountCacheFiles(const KwString& folder, uint32_t& kilobytes, int32_t& count) {
  kilobytes = 0;
  count = 0;
  Walk(Native(folder), [&](const std::string&, const struct stat& st) {
    kilobytes += Kilobytes(static_cast<uint64_t>(st.st_size));
    ++count;
  });
  return kilobytes;
}

int32_t CJListCacheFiles(const KwString& folder, std::vector<CJCacheFileEntry>& entries) {
  Walk(Native(folder), [&](const std::string& path, const struct stat& st) {
    entries.push_back({KwUtf8ToUtf16(path), int64_t{st.st_atim.tv_sec} * 1000000000 + st.st_atim.tv_nsec,
                       static_cast<uint32_t>(st.st_size)});
  });
  return static_cast<int32_t>(entries.size());
}

int32_t CJTrimCacheFolder(const KwString& folder, uint32_t limitKb) {
  uint32_t total = 0;
  int32_t count = 0;
  CJCountCacheFiles(folder, total, count);
  if (limitKb >= total) return 0;
  std::vector<CJCacheFileEntry> entries;
  CJListCacheFiles(folder, entries);
  std::sort(entries.begin(), entries.end(),
            [](const CJCacheFileEntry& a, const CJCacheFileEntry& b) { return a.accessTime < b.accessTime; });
  const uint32_t excess = total - limitKb;
  uint32_t freed = 0;
  int32_t deleted = 0;
  for (const CJCacheFileEntry& entry : entries) {
    if (::unlink(Native(entry.path).c_str()) != 0) continue;
    ++deleted;
    freed += Kilobytes(entry.size);
    if (freed > excess) break;
  }
  return deleted;
}

void CJPurgeCacheFolder(const KwString& folder, int32_t limitKb) {
  const std::string native = Native(WithSlash(folder));
  if (native.empty() || native == "/" || CJIsDriveRoot(native)) return;
  if (limitKb > 0) {
    CJTrimCacheFolder(folder, static_cast<uint32_t>(limitKb));
    return;
  }
  std::error_code ec;
  fs::remove_all(native, ec);
}

void CJMaintainCache(const KwString* root, int32_t defaultLimitKb) {
  int32_t limit = KwGetProfileInt(u"CJBK", u"MaxCacheKB", defaultLimitKb);
  if (limit < -1) return;
  const KwString base = root && !root->empty() ? WithSlash(*root) : CJGetCacheRoot(nullptr);
  uint64_t freeBytes = 0;
  if (FreeSpace(Native(base), freeBytes)) {
    const int64_t tenth = static_cast<int64_t>(freeBytes / 1024 / 10);
    if (tenth > INT32_MAX) return;  // more free space than any limit needs
    if (limit < 0) limit = static_cast<int32_t>(tenth);
    limit = std::min(limit, static_cast<int32_t>(tenth));
  } else if (limit < 0) {
    // Without the free space there is no limit to apply: leave the cache as it is.
    return;
  }
  CJPurgeCacheFolder(base + u"CJ3/", limit);
  CJPurgeCacheFolder(base + u"CJ4/", limit);
}

void CJMaintainCacheNow() { CJMaintainCache(nullptr, 0); }

void CJMaintainCacheAtExit() { CJMaintainCache(nullptr, -1); }

void CJSetFreeSpaceProbe(CJFreeSpaceProbe probe) {
  if (CJTileServices* services = CJTileServicesGet()) services->freeSpaceProbe = std::move(probe);
}
