#include "foundation/KwProfileLock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "foundation/KwCodePage.h"
#include "foundation/KwLog.h"
#include "platform/KwIniFile.h"
#include "platform/KwXdg.h"
#include "platform/Runtime.h"

namespace {

constexpr int kRetryPauseMs = 5;

// The current store's waiting rules, or the real clock when there is no store.
const KwProfileLockEnvironment& Environment() {
  if (KwProfileState* state = KwProfileStateFind()) return state->lockEnvironment;
  static const KwProfileLockEnvironment fallback = KwProfileLockEnvironment::Default();
  return fallback;
}

// Lock files live in the per-user runtime folder, else in the per-user cache folder.
std::string LockFolder() {
  KwString folder;
  if (const KwString runtime = KwXdgRuntimeDir(); !runtime.empty()) folder = KwAppFolderIn(runtime, true);
  if (folder.empty()) {
    folder = KwAppCacheFolder(true);
    if (folder.empty()) return {};
    folder += u"/locks";
    const std::string utf8 = KwUtf16ToUtf8(folder);
    if (mkdir(utf8.c_str(), 0700) != 0 && errno != EEXIST) return {};
  }
  return KwUtf16ToUtf8(folder);
}

// File names have a length limit: a long name keeps its end and gains a stable hash.
std::string LockFileName(const KwString& name) {
  std::string utf8 = KwUtf16ToUtf8(name);
  if (utf8.size() > 180) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : utf8) h = (h ^ c) * 1099511628211ull;
    utf8 = KwFormatA("%016llx-", static_cast<unsigned long long>(h)) + utf8.substr(utf8.size() - 150);
  }
  return utf8 + ".lock";
}

}  // namespace

// ---- _csMutex ----

_csMutex::~_csMutex() {
  m_depth = 0;
  m_lock.Unlock(false);
}

KwString _csMutex::NameFromPath(KwStringView path) {
  KwString name(path);
  for (auto& c : name)
    if (c == u'\\' || c == u'/' || c == u':') c = u'_';
  return name;
}

void _csMutex::Create(const KwString& settingsPath) {
  if (m_created || settingsPath.empty()) return;
  m_created = true;
  m_name = NameFromPath(settingsPath);
  const std::string folder = LockFolder();
  if (folder.empty()) {
    KwLogPrint(u"%s CreateMutex NG", m_name);
    return;
  }
  m_lockFile = folder + "/" + LockFileName(m_name);
}

int _csMutex::Lock() {
  if (!m_created) return 0;
  if (m_depth > 0) {
    ++m_depth;
    return 1;
  }
  if (m_lockFile.empty()) {
    KwLogPrint(u"%s OpenMutex NG", m_name);
    return 0;
  }
  if (!KwProfileLockWait([this] { return m_lock.TryLock(m_lockFile); })) return 0;
  m_depth = 1;
  return 1;
}

void _csMutex::Unlock() {
  if (m_depth == 0) return;
  if (--m_depth == 0) m_lock.Unlock(false);
}

// ---- state and scopes ----

KwProfileState::KwProfileState() {
  // Settings files without a byte-order mark are in the program's multibyte code page.
  KwIniSetLegacyCodec(&KwSjisToString, &KwStringToSjis);
}

KwProfileLockEnvironment KwProfileLockEnvironment::Default() {
  KwProfileLockEnvironment env;
  env.tickCount = [] {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  };
  env.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return env;
}

bool KwProfileLockWait(const std::function<bool()>& attempt) {
  const KwProfileLockEnvironment& env = Environment();
  const uint64_t deadline = env.tickCount() + static_cast<uint64_t>(std::max(0, env.waitMs));
  for (;;) {
    if (attempt()) return true;
    if (env.tickCount() >= deadline) return false;
    env.pause(kRetryPauseMs);
  }
}

KwProfileState* KwProfileStateFind() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<KwProfileState>() : nullptr;
}

_csLock::_csLock(const char16_t*) : m_state(KwProfileStateFind()) {
  if (m_state) m_state->storeLock.lock();
}

_csLock::~_csLock() {
  if (m_state) m_state->storeLock.unlock();
}

_autoLock::~_autoLock() {
  if (!m_tried) return;
  if (KwProfileState* state = KwProfileStateFind()) state->mutex.Unlock();
}

int _autoLock::Lock() {
  KwProfileState* state = KwProfileStateFind();
  if (!state) return m_result = 0;
  m_tried = true;
  m_result = state->mutex.Lock();
  if (!m_result) m_tried = false;
  return m_result;
}

_csReadOnly::_csReadOnly(int level) {
  _csLock lock;
  if (KwProfileState* state = KwProfileStateFind()) {
    m_saved = state->readOnly;
    state->readOnly = level;
  }
}

_csReadOnly::~_csReadOnly() {
  _csLock lock;
  if (KwProfileState* state = KwProfileStateFind()) state->readOnly = m_saved;
}

// ---- KwSemaphore ----

KwSemaphore::KwSemaphore(const char16_t* path) {
  if (!path || !*path) return;
  const KwString p(path);
  if (!CreateMarker(p, 1)) return;
  Pause();
  if (!CreateMarker(p, 2)) m_marker[0].Unlock(true);
}

KwSemaphore::~KwSemaphore() { Release(); }

bool KwSemaphore::IsLocked() const { return m_marker[0].Held() && m_marker[1].Held(); }

void KwSemaphore::Release() {
  for (auto& marker : m_marker) marker.Unlock(true);
}

void KwSemaphore::Pause() {
  const KwProfileLockEnvironment& env = Environment();
  env.pause(static_cast<int>((env.tickCount() / 64) % 200 + 50));
}

bool KwSemaphore::CreateMarker(const KwString& path, int number) {
  KwFileLock& marker = m_marker[number - 1];
  if (!marker.TryLock(KwUtf16ToUtf8(KwFormat(u"%s.sem%d", path, number)))) return false;
  static const char kContent[] = "_semaphore\r\n";
  const int fd = marker.Fd();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, kContent, sizeof kContent - 1, 0) != static_cast<ssize_t>(sizeof kContent - 1)) {
    // A marker that cannot be written counts as not created.
    marker.Unlock(true);
    return false;
  }
  return true;
}
