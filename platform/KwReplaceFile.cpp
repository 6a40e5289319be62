#include "platform/KwReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/KwLastError.h"

namespace {

mode_t MaskedMode(unsigned mode) {
  // umask can only be read by setting it; restore at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(mode) & ~mask & 07777;
}

constexpr char kTempInfix[] = ".~";
constexpr char kTempSuffix[] = ".tmp";
constexpr size_t kTempRandom = 6;  // the XXXXXX of mkostemps

// Removes siblings that a save of `target` left behind when its process was killed: a
// writer holds an exclusive lock on its sibling until the rename, so a sibling whose lock
// can be taken has no writer any more.
void RemoveLeftovers(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + kTempInfix;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + kTempRandom + sizeof kTempSuffix - 1 || !name.starts_with(prefix) ||
        !name.ends_with(kTempSuffix))
      continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// A target that exists but may not be written (no write permission for anyone, or none
// for this user) is refused: replacing it by rename would get round its protection.
bool TargetIsReadOnly(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
}

}  // namespace

KwReplaceFile::KwReplaceFile(std::string targetPath) : m_targetPath(std::move(targetPath)) {}

KwReplaceFile::KwReplaceFile(KwStringView targetPath) : m_targetPath(KwUtf16ToUtf8(targetPath)) {}

KwReplaceFile::~KwReplaceFile() { Abort(); }

bool KwReplaceFile::Open() {
  Abort();
  m_failed = false;
  if (m_targetPath.empty() || m_targetPath.back() == '/') {
    KwSetLastError(kKwErrBadArgument, u"no file name to write");
    m_failed = true;
    return false;
  }
  struct stat link {};
  if (m_followLink && ::lstat(m_targetPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = ::realpath(m_targetPath.c_str(), nullptr)) {
      m_targetPath = real;  // write beside the file the link points at, not over the link
      std::free(real);
    }
  }
  if (TargetIsReadOnly(m_targetPath)) {
    KwSetLastErrorFromErrno(EACCES, KwUtf8ToUtf16(m_targetPath));
    m_failed = true;
    return false;
  }
  RemoveLeftovers(m_targetPath);
  // The sibling keeps the target's name visible (for anyone looking at the folder) and
  // ends in a random part that mkostemps makes unique by exclusive create. Its lock tells
  // a later save that it is still being written.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = m_targetPath + kTempInfix + std::string(kTempRandom, 'X') + kTempSuffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), sizeof kTempSuffix - 1, O_CLOEXEC);
    if (fd < 0) {
      KwSetLastErrorFromErrno(errno, KwUtf8ToUtf16(m_targetPath));
      m_failed = true;
      return false;
    }
    struct stat st {};
    // Another save may have taken the fresh sibling for a leftover before it was locked.
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    m_fd = fd;
    m_tempPath.assign(name.data());
    return true;
  }
  KwSetLastErrorFromErrno(EAGAIN, KwUtf8ToUtf16(m_targetPath));
  m_failed = true;
  return false;
}

bool KwReplaceFile::Write(const void* data, size_t size) {
  if (m_fd < 0 || m_failed) {
    m_failed = true;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(m_fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      KwSetLastErrorFromErrno(errno, KwUtf8ToUtf16(m_targetPath));
      m_failed = true;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool KwReplaceFile::Commit() { return Finish(true); }

bool KwReplaceFile::CommitIfAbsent() { return Finish(false); }

bool KwReplaceFile::Finish(bool replace) {
  if (m_fd < 0 || m_failed) {
    Abort();
    return false;
  }
  struct stat old {};
  const mode_t mode = m_hasForcedMode                           ? static_cast<mode_t>(m_forcedMode & 07777)
                      : ::stat(m_targetPath.c_str(), &old) == 0 ? (old.st_mode & 07777)
                                                                : MaskedMode(m_newMode);
  bool ok = ::fchmod(m_fd, mode) == 0 && ::fsync(m_fd) == 0;
  int err = ok ? 0 : errno;
  // The sibling stays open (and locked) until it has its name, so that no other save takes
  // it for a leftover; its bytes are on disk already.
  if (ok && replace && ::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  // link() never replaces: it fails when the target appeared meanwhile.
  if (ok && !replace) {
    if (::link(m_tempPath.c_str(), m_targetPath.c_str()) != 0) {
      ok = false;
      err = errno;
    } else {
      ::unlink(m_tempPath.c_str());
    }
  }
  if (!ok) {
    KwSetLastErrorFromErrno(err, KwUtf8ToUtf16(m_targetPath));
    m_failed = true;
    ::unlink(m_tempPath.c_str());
  }
  ::close(m_fd);
  m_fd = -1;
  m_tempPath.clear();
  return ok;
}

void KwReplaceFile::Abort() {
  if (!m_tempPath.empty()) {
    ::unlink(m_tempPath.c_str());  // while still locked: the name is ours until then
    m_tempPath.clear();
  }
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

bool KwReplaceFileWith(const std::string& targetPath, const std::function<bool(KwReplaceFile&)>& write) {
  KwReplaceFile file(targetPath);
  if (!file.Open()) return false;
  if (!write(file)) {
    file.Abort();
    return false;
  }
  return file.Commit();
}

bool KwReplaceFileContents(const std::string& targetPath, std::string_view bytes, unsigned newMode, bool followLink) {
  KwReplaceFile file(targetPath);
  file.SetNewFileMode(newMode);
  if (followLink) file.FollowLink();
  return file.Open() && file.Write(bytes) && file.Commit();
}

namespace {

// Copies a regular file into `out` (opened here, taking the source's mode); false leaves
// `out` abandoned. See KwReplaceFileCopy for `progress` and `cancelled`.
bool CopyFileInto(const std::string& sourcePath, KwReplaceFile& out,
                  const std::function<bool(uint64_t, uint64_t)>& progress, bool* cancelled) {
  if (cancelled) *cancelled = false;
  const int in = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    KwSetLastErrorFromErrno(errno, KwUtf8ToUtf16(sourcePath));
    return false;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    KwSetLastErrorFromErrno(errno ? errno : EINVAL, KwUtf8ToUtf16(sourcePath));
    ::close(in);
    return false;
  }
  out.SetMode(st.st_mode & 07777);
  bool ok = out.Open();
  std::vector<char> buffer(ok ? 65536 : 0);  // progress is told after every piece
  uint64_t done = 0;
  while (ok) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) KwSetLastErrorFromErrno(errno, KwUtf8ToUtf16(sourcePath));
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = out.Write(buffer.data(), static_cast<size_t>(n));
    done += static_cast<uint64_t>(n);
    if (ok && progress && progress(done, static_cast<uint64_t>(st.st_size))) {
      if (cancelled) *cancelled = true;
      KwSetLastError(kKwErrCancelled, u"copy stopped");
      ok = false;
    }
  }
  ::close(in);
  if (!ok) out.Abort();
  return ok;
}

}  // namespace

bool KwReplaceFileCopy(const std::string& sourcePath, const std::string& targetPath,
                       const std::function<bool(uint64_t, uint64_t)>& progress, bool* cancelled) {
  KwReplaceFile out(targetPath);
  return CopyFileInto(sourcePath, out, progress, cancelled) && out.Commit();
}

bool KwKeepFileAs(const std::string& existingPath, const std::string& keepPath) {
  if (::link(existingPath.c_str(), keepPath.c_str()) == 0) return true;
  const int err = errno;
  if (err != EXDEV && err != EPERM && err != ENOTSUP && err != EMLINK) {
    KwSetLastErrorFromErrno(err, KwUtf8ToUtf16(keepPath));
    return false;
  }
  // No links here: a complete copy that appears under its name only when whole.
  KwReplaceFile out(keepPath);
  return CopyFileInto(existingPath, out, {}, nullptr) && out.CommitIfAbsent();
}
