#pragma once
// The locks of the settings store. Within the process one re-entrant store lock orders all
// settings calls (_csLock inside every store function, KwProfileLock over a caller's batch);
// between running instances writes are guarded by the lock mode that the settings file
// itself selects: 2 a lock named from the settings path (a flock on a lock file in the
// per-user runtime folder, 3000 ms wait), 1 the file semaphore of two marker files beside
// the written file, 0 none. _csReadOnly refuses writes for a while.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/KwFileLock.h"
#include "platform/KwString.h"

inline constexpr int kKwLockModeNone = 0;
inline constexpr int kKwLockModeSemaphore = 1;
inline constexpr int kKwLockModeMutex = 2;
// How long a writer waits for the cross-process lock.
inline constexpr int kKwProfileLockWaitMs = 3000;

// How the store waits for another running instance; replaceable so that tests need not
// wait for time to pass.
struct KwProfileLockEnvironment {
  int waitMs = kKwProfileLockWaitMs;       // how long a writer keeps trying
  std::function<uint64_t()> tickCount;     // a millisecond tick count
  std::function<void(int ms)> pause;       // lets time pass between two attempts

  // The steady clock and a real sleep.
  static KwProfileLockEnvironment Default();
};

// Tries `attempt` until it succeeds or the current store's wait has passed, pausing a few
// milliseconds between tries.
bool KwProfileLockWait(const std::function<bool()>& attempt);

// The cross-process lock named from the first settings path of the run. Re-entrant within
// the process (the store lock already keeps other threads of this process out).
class _csMutex {
 public:
  _csMutex() = default;
  ~_csMutex();
  _csMutex(const _csMutex&) = delete;
  _csMutex& operator=(const _csMutex&) = delete;

  // Names the lock from the path when it has no name yet (later calls do nothing) and
  // makes its folder; logs "%s CreateMutex NG" when that fails.
  void Create(const KwString& settingsPath);
  // 1 when held within 3000 ms, else 0 ("%s OpenMutex NG" is logged when there is no lock).
  int Lock();
  void Unlock();
  const KwString& Name() const { return m_name; }
  const std::string& LockFile() const { return m_lockFile; }

  // The lock's name: every backslash, slash and colon of the path becomes an underscore
  // (C:\Data\App.ini gives C__Data_App.ini).
  static KwString NameFromPath(KwStringView path);

 private:
  KwString m_name;
  std::string m_lockFile;
  bool m_created = false;
  int m_depth = 0;
  KwFileLock m_lock{KwFileLock::Kind::kFlock};
};

// Process-wide state of the settings store, one per Runtime.
struct KwProfileState {
  KwProfileState();
  std::recursive_mutex storeLock;
  KwString programPath;              // the program settings path, or "@Reg" / "@None"
  int lockMode = kKwLockModeMutex;   // from "Profile"/"Semaphore"
  int utf16 = 0;                     // "Profile"/"UTF16": convert a legacy file
  int readOnly = 0;                  // writes are refused while above 0
  _csMutex mutex;
  KwString registryPath;             // the "@Reg" store file; empty = the per-user default
  KwProfileLockEnvironment lockEnvironment = KwProfileLockEnvironment::Default();
};

// The store state of the current Runtime; null when there is none (before start-up every
// read gives its default and every write fails).
KwProfileState* KwProfileStateFind();

// Holds the store lock for its lifetime (every store function makes one).
class _csLock {
 public:
  explicit _csLock(const char16_t* name = u"Profile");
  virtual ~_csLock();
  _csLock(const _csLock&) = delete;
  _csLock& operator=(const _csLock&) = delete;

 private:
  KwProfileState* m_state;
};

// Holds the store lock over a batch of reads and writes.
class KwProfileLock : public _csLock {
 public:
  explicit KwProfileLock(int flags = 0) : _csLock(u"Profile") { (void)flags; }
};

// Holds the named cross-process lock for its lifetime (when it could be had).
class _autoLock {
 public:
  _autoLock() = default;
  virtual ~_autoLock();
  int Lock();
  int Result() const { return m_result; }

 private:
  int m_result = 0;
  bool m_tried = false;
};

// Sets the read-only level for its lifetime; the level is process-wide.
class _csReadOnly {
 public:
  explicit _csReadOnly(int level);
  virtual ~_csReadOnly();
  _csReadOnly(const _csReadOnly&) = delete;
  _csReadOnly& operator=(const _csReadOnly&) = delete;

 private:
  int m_saved = 0;
};

// The file semaphore: two marker files "<path>.sem1" and "<path>.sem2", each held through
// an open-file-description lock. A marker that can be locked belongs to nobody (its
// holder ended) and is taken over. One attempt, no waiting; held while both are held.
class KwSemaphore {
 public:
  explicit KwSemaphore(const char16_t* path);
  virtual ~KwSemaphore();
  KwSemaphore(const KwSemaphore&) = delete;
  KwSemaphore& operator=(const KwSemaphore&) = delete;

  bool IsLocked() const;
  // Gives the markers back and removes the files this object made; a second call does nothing.
  void Release();
  // The wait between the two markers: 50 to 249 ms, different for instances started apart.
  static void Pause();

 private:
  // Creates and locks marker `number`; writes "_semaphore" CR LF into it.
  bool CreateMarker(const KwString& path, int number);
  KwFileLock m_marker[2]{KwFileLock(KwFileLock::Kind::kOfd), KwFileLock(KwFileLock::Kind::kOfd)};
};
