#pragma once
// Cross-process locks on lock files, in place of the original platform's named mutexes and
// exclusively shared marker files. The lock belongs to an open file description, so it
// ends with the holder: a process that dies releases it, and a lock file left on disk is
// never mistaken for a held lock.
#include <string>

class KwFileLock {
 public:
  // kFlock: flock(2) on the file. kOfd: an open-file-description record lock (fcntl
  // F_OFD_SETLK) over the whole file.
  enum class Kind { kFlock, kOfd };

  explicit KwFileLock(Kind kind) : m_kind(kind) {}
  ~KwFileLock() { Unlock(false); }
  KwFileLock(const KwFileLock&) = delete;
  KwFileLock& operator=(const KwFileLock&) = delete;

  // One attempt without waiting: opens (creating, mode 0600) the file and locks it. The lock
  // counts only when the path still names the locked file afterwards, so a holder that
  // removes the file on release never shares the lock with a late opener.
  bool TryLock(const std::string& utf8Path);
  // Releases the lock; with `removeFile` the file is unlinked first, while still held.
  void Unlock(bool removeFile);
  bool Held() const { return m_fd >= 0; }
  // The descriptor of the held lock file (-1 when not held), for writing its content.
  int Fd() const { return m_fd; }

 private:
  Kind m_kind;
  int m_fd = -1;
  std::string m_path;
};

// The sharing of an open file as the original platform's share modes gave it: a shared
// lock for a handle that denies writers, an exclusive one for a handle that denies
// everybody. The lock belongs to the open file description and ends when it is closed.
// One attempt without waiting; false when another handle's lock conflicts.
bool KwLockOpenFileShare(int fd, bool exclusive);
