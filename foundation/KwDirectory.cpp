#include "foundation/KwDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "foundation/KwPath.h"
#include "foundation/KwTextSearch.h"
#include "platform/KwFormat.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwTrash.h"

namespace {

std::string Native(KwStringView path) { return KwToNativePath(path); }

FILETIME FromTimespec(const struct statx_timestamp& t) {
  const auto since = std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  return FILETIME::FromTimePoint(
      std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since)));
}

timespec ToTimespec(const FILETIME& f) {
  const auto d = f.ToTimePoint().time_since_epoch();
  const auto secs = std::chrono::floor<std::chrono::seconds>(d);
  timespec ts;
  ts.tv_sec = static_cast<time_t>(secs.count());
  ts.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs).count());
  return ts;
}

// Reads an entry without following a symbolic link (dirFd may be AT_FDCWD).
bool StatEntry(int dirFd, const std::string& path, KwFileEntry& e) {
  struct statx sx;
  if (statx(dirFd, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  e.isLink = S_ISLNK(sx.stx_mode);
  e.isFolder = S_ISDIR(sx.stx_mode);
  e.readOnly = (sx.stx_mode & S_IWUSR) == 0;
  e.size = sx.stx_size;
  e.write = FromTimespec(sx.stx_mtime);
  e.access = FromTimespec(sx.stx_atime);
  e.creation = (sx.stx_mask & STATX_BTIME) ? FromTimespec(sx.stx_btime) : e.write;
  return true;
}

bool IsReadOnly(const std::string& native) {
  struct stat st;
  return lstat(native.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// Outright deletion refuses read-only files, as the system has always done.
bool RemoveFile(const std::string& native) {
  if (native.empty() || IsReadOnly(native)) return false;
  return unlink(native.c_str()) == 0;
}

bool WildcardMatch(KwStringView mask, KwStringView name) {
  if (mask == u"*.*") mask = u"*";
  size_t m = 0, n = 0, star = KwStringView::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || KwAsciiLower(mask[m]) == KwAsciiLower(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == u'*') {
      star = m++;
      mark = n;
    } else if (star != KwStringView::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

bool HasWildcard(KwStringView s) { return s.find_first_of(u"*?") != KwStringView::npos; }

// Deletes the contents of an open folder, then the folder; never enters a link.
bool DeleteTree(int parentFd, const std::string& name, const std::string& display) {
  const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  bool ok = true;
  while (dirent* e = readdir(dir)) {
    const std::string child = e->d_name;
    if (child == "." || child == "..") continue;
    struct stat st;
    if (fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (!DeleteTree(fd, child, display + "/" + child)) ok = false;
    } else if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
      ok = false;  // read-only files stay
    } else if (unlinkat(fd, child.c_str(), 0) != 0) {
      ok = false;
    }
  }
  closedir(dir);
  unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
  return ok;
}

std::string LocalStamp(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// Creates the file only when no file of that name exists: 1 created, 0 taken, -1 error.
int CreateExclusive(const KwString& name) {
  const std::string native = Native(name);
  if (native.empty()) return -1;
  const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    close(fd);
    return 1;
  }
  return errno == EEXIST ? 0 : -1;
}

int FindRecursive(KwStringView pattern, std::vector<KwString>& names, int depth) {
  KwString drive, folder;
  KwSplitPathW(pattern, &drive, &folder, nullptr, nullptr);
  const KwString prefix = drive + folder;
  std::vector<KwFileEntry> entries;
  KwFindFileEntries(pattern, entries, depth > 0);
  std::vector<KwFileEntry> kept;
  for (const KwFileEntry& e : entries) {
    if (e.isFolder) {
      kept.push_back(e);
      KwString sub = prefix + e.name;
      sub += KwPathSeparatorFor(prefix.empty() ? sub : prefix);
      FindRecursive(sub + u"*.*", names, depth - 1);
    } else {
      kept.push_back(e);
    }
  }
  std::sort(kept.begin(), kept.end(), [](const KwFileEntry& a, const KwFileEntry& b) { return a.name < b.name; });
  for (const KwFileEntry& e : kept) names.push_back(prefix + e.name);
  return static_cast<int>(kept.size());
}

}  // namespace

bool KwIsDriveReady(const char16_t* path) {
  if (!path || !*path) return false;
  const char16_t letter = KwAsciiUpper(path[0]);
  if (letter >= u'A' && letter <= u'Z' && path[1] == u':') return false;
  return true;
}

bool KwPathExists(KwStringView path) {
  if (path.empty() || !KwIsDriveReady(KwString(path).c_str())) return false;
  const std::string native = Native(path);
  struct stat st;
  return !native.empty() && stat(native.c_str(), &st) == 0;
}

bool KwFileExists(KwStringView path, bool) { return KwPathExists(path); }

bool KwFindFile(KwStringView path, KwFileEntry* entry) {
  if (path.empty()) return false;
  const KwString full = KwGetFullPath(path);
  KwString name, ext;
  KwSplitPathW(full, nullptr, nullptr, &name, &ext);
  KwFileEntry e;
  if (HasWildcard(name + ext)) {
    std::vector<KwFileEntry> entries;
    if (KwFindFileEntries(full, entries, true) == 0) return false;
    e = entries.front();
  } else {
    const std::string native = Native(full);
    if (native.empty() || (name.empty() && ext.empty()) || !StatEntry(AT_FDCWD, native, e)) return false;
    e.name = name + ext;
  }
  if (entry) *entry = e;
  return true;
}

bool KwGetFileWriteTime(KwStringView path, uint64_t& fileTime) {
  KwFileEntry e;
  if (!KwFindFile(path, &e)) return false;
  fileTime = e.write.Ticks();
  return true;
}

bool KwIsFileNewer(KwStringView path, uint64_t fileTime) {
  uint64_t t = 0;
  return !path.empty() && KwGetFileWriteTime(path, t) && t > fileTime;
}

bool KwIsDirectory(KwStringView path) {
  if (path.empty()) return false;
  if (path.size() > 1 && KwIsPathSeparator(path.back())) path.remove_suffix(1);
  const std::string native = Native(path);
  struct stat st;
  return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool KwCreateDirectory(KwStringView path) {
  const std::string native = Native(KwGetFullPath(path));
  return !native.empty() && mkdir(native.c_str(), 0777) == 0;
}

bool KwCreateDirectories(KwStringView path) {
  if (path.empty()) return false;
  if (KwIsDirectory(path)) return true;
  for (size_t i = 1; i < path.size(); ++i)
    if (KwIsPathSeparator(path[i])) KwCreateDirectory(path.substr(0, i));
  KwCreateDirectory(path);
  return KwIsDirectory(path);
}

bool KwDeleteDirectory(KwStringView folder) {
  std::string native = Native(folder);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (native.empty()) return false;
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return unlink(native.c_str()) == 0;  // the link, never its target
  return DeleteTree(AT_FDCWD, native, native);
}

int KwDeleteFile(KwStringView path, int flags) {
  if (path.empty()) return 0;
  const std::string native = Native(path);
  if (flags & kKwDeleteClearReadOnly) {
    struct stat st;
    if (!native.empty() && lstat(native.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
      chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR);
    flags &= ~kKwDeleteClearReadOnly;
  }
  if (flags == kKwDeleteOutright) return RemoveFile(native) ? 1 : 0;
  if (KwMoveToTrash(path)) return 1;
  if (flags == kKwDeleteRecycleOrOutright) return RemoveFile(native) ? 2 : 0;
  return 0;
}

bool KwMoveToTrash(KwStringView path) {
  const std::string native = Native(KwGetFullPath(path));
  return !native.empty() && KwTrashMove(native);
}

bool KwMoveFile(KwStringView from, KwStringView to) {
  if (from.empty() || to.empty()) return false;
  const std::string a = Native(KwGetFullPath(from)), b = Native(KwGetFullPath(to));
  if (a.empty() || b.empty()) return false;
  if (rename(a.c_str(), b.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // Across file systems: copied beside the target, moved over it, then the source goes.
  if (!KwReplaceFileCopy(a, b)) return false;
  return unlink(a.c_str()) == 0;
}

bool KwMoveFileOnReboot(KwStringView, const char16_t*) { return false; }

bool KwGetFileTime(KwStringView path, FILETIME* creation, FILETIME* access, FILETIME* write) {
  const std::string native = Native(KwGetFullPath(path));
  if (native.empty()) return false;
  const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  KwFileEntry e;
  const bool ok = StatEntry(fd, "", e) || StatEntry(AT_FDCWD, native, e);
  close(fd);
  if (!ok) return false;
  if (creation) *creation = e.creation;
  if (access) *access = e.access;
  if (write) *write = e.write;
  return true;
}

bool KwSetFileTime(KwStringView path, const FILETIME*, const FILETIME* access, const FILETIME* write) {
  const std::string native = Native(KwGetFullPath(path));
  if (native.empty()) return false;
  const int fd = open(native.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  timespec times[2];
  times[0] = access ? ToTimespec(*access) : timespec{0, UTIME_OMIT};
  times[1] = write ? ToTimespec(*write) : timespec{0, UTIME_OMIT};
  const bool ok = futimens(fd, times) == 0;
  close(fd);
  return ok;
}

bool KwTouchFile(KwStringView path) {
  const FILETIME now = FILETIME::FromTimePoint(std::chrono::system_clock::now());
  return KwSetFileTime(path, &now, &now, &now);
}

int KwFindFileEntries(KwStringView pattern, std::vector<KwFileEntry>& entries, bool includeFolders) {
  entries.clear();
  if (pattern.empty()) return 0;
  KwString drive, folder, name, ext;
  KwSplitPathW(pattern, &drive, &folder, &name, &ext);
  const KwString mask = name + ext;
  std::string native = (drive.empty() && folder.empty()) ? std::string(".") : Native(drive + folder);
  if (native.empty() || mask.empty()) return 0;
  DIR* dir = opendir(native.c_str());
  if (!dir) return 0;
  while (dirent* d = readdir(dir)) {
    const std::string child = d->d_name;
    if (child == "." || child == "..") continue;
    KwFileEntry e;
    e.name = KwUtf8ToUtf16(child);
    if (!WildcardMatch(mask, e.name)) continue;
    if (!StatEntry(dirfd(dir), child, e)) continue;
    if (e.isFolder && !includeFolders) continue;
    entries.push_back(std::move(e));
  }
  closedir(dir);
  return static_cast<int>(entries.size());
}

int KwFindFiles(KwStringView pattern, std::vector<KwString>& names, bool includeFolders) {
  std::vector<KwFileEntry> entries;
  if (KwFindFileEntries(pattern, entries, includeFolders) == 0) return 0;
  std::sort(entries.begin(), entries.end(), [](const KwFileEntry& a, const KwFileEntry& b) { return a.name < b.name; });
  KwString drive, folder;
  KwSplitPathW(pattern, &drive, &folder, nullptr, nullptr);
  for (const KwFileEntry& e : entries) names.push_back(drive + folder + e.name);
  return static_cast<int>(entries.size());
}

int KwFindFilesRecursive(KwStringView pattern, std::vector<KwString>& names, int depth) {
  if (pattern.empty()) return 0;
  return FindRecursive(pattern, names, depth);
}

bool KwMakeDatedFileName(KwString& name, KwStringView folder, KwStringView extension) {
  KwString dir(folder);
  KwAddBackslash(dir);
  const KwString base = dir + KwUtf8ToUtf16(LocalStamp("%Y%m%d-%H%M%S"));
  for (int i = 0; i < 10000; ++i) {
    const KwString candidate = KwFormat(u"%s-%d%s", base, i, extension);
    const int r = CreateExclusive(candidate);
    if (r < 0) return false;
    if (r > 0) {
      name = candidate;
      return true;
    }
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(0, 9999);
  for (int i = 0; i < 10000; ++i) {
    const KwString candidate = KwFormat(u"%s-%04d%s", base, pick(random), extension);
    const int r = CreateExclusive(candidate);
    if (r < 0) return false;
    if (r > 0) {
      name = candidate;
      return true;
    }
  }
  return false;
}
