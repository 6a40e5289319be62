#include "platform/KwFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

bool LockFd(int fd, KwFileLock::Kind kind) {
  if (kind == KwFileLock::Kind::kFlock) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0)
      if (errno != EINTR) return false;
    return true;
  }
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

bool KwFileLock::TryLock(const std::string& utf8Path) {
  Unlock(false);
  if (utf8Path.empty()) return false;
  // A few rounds only for the case where the file was replaced between open and lock.
  for (int round = 0; round < 5; ++round) {
    const int fd = open(utf8Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (!LockFd(fd, m_kind)) {
      close(fd);
      return false;
    }
    struct stat held{}, named{};
    if (fstat(fd, &held) == 0 && stat(utf8Path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      m_fd = fd;
      m_path = utf8Path;
      return true;
    }
    close(fd);
  }
  return false;
}

void KwFileLock::Unlock(bool removeFile) {
  if (m_fd < 0) return;
  if (removeFile) unlink(m_path.c_str());
  close(m_fd);
  m_fd = -1;
  m_path.clear();
}

bool KwLockOpenFileShare(int fd, bool exclusive) {
  if (fd < 0) return false;
  struct flock fl{};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}
