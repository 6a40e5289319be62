#include "platform/KwReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/KwLastError.h"

namespace {

mode_t DefaultFileMode() {
  // umask can only be read by setting it; restore at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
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
  // The sibling keeps the target's name visible (for anyone looking at the folder) and
  // ends in a random part that mkostemps makes unique by exclusive create.
  std::string pattern = m_targetPath + ".~XXXXXX.tmp";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    KwSetLastErrorFromErrno(errno, KwUtf8ToUtf16(m_targetPath));
    m_failed = true;
    return false;
  }
  m_fd = fd;
  m_tempPath.assign(name.data());
  return true;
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

bool KwReplaceFile::Commit() {
  if (m_fd < 0 || m_failed) {
    Abort();
    return false;
  }
  struct stat old {};
  const mode_t mode = ::stat(m_targetPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : DefaultFileMode();
  bool ok = ::fchmod(m_fd, mode) == 0 && ::fsync(m_fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(m_fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  m_fd = -1;
  if (ok && ::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    KwSetLastErrorFromErrno(err, KwUtf8ToUtf16(m_targetPath));
    m_failed = true;
    ::unlink(m_tempPath.c_str());
  }
  m_tempPath.clear();
  return ok;
}

void KwReplaceFile::Abort() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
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

bool KwReplaceFileContents(const std::string& targetPath, std::string_view bytes) {
  return KwReplaceFileWith(targetPath, [&](KwReplaceFile& f) { return f.Write(bytes); });
}
