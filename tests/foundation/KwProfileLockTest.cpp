#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "foundation/KwProfile.h"
#include "platform/KwFileLock.h"
#include "platform/KwFormat.h"
#include "platform/KwIniFile.h"
#include "tests/foundation/ProfileFixture.h"

namespace {

// A child process that takes a lock file and holds it until it is killed.
class LockHolder {
 public:
  LockHolder(const std::string& lockFile, KwFileLock::Kind kind) {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      KwFileLock lock(kind);
      const char ok = lock.TryLock(lockFile) ? '1' : '0';
      if (write(fds[1], &ok, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(fds[1]);
    char ok = '0';
    m_held = read(fds[0], &ok, 1) == 1 && ok == '1';
    close(fds[0]);
  }
  ~LockHolder() { Kill(); }
  bool held() const { return m_held; }
  // Ends the holder as a crash would: its lock goes with it.
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  bool m_held = false;
};

class ProfileLockTest : public ProfileTest {
 protected:
  // Selects a lock mode the way a user does: in the settings file, read when the path is set.
  KwString UseMode(int mode) {
    const KwString path = KwUtf8ToUtf16((m_dir / "App.ini").string());
    KwIniWriteString(path, u"Profile", u"Semaphore", KwFormat(u"%d", mode).c_str());
    KwSetProfilePath(path.c_str());
    return path;
  }

  // Two processes write their own keys into one file at the same time; every write must
  // arrive and the file must stay whole.
  void WriteFromTwoProcesses(int mode, int perProcess) {
    const KwString path = UseMode(mode);
    const pid_t child = fork();
    const char16_t* who = child == 0 ? u"child" : u"parent";
    int failures = 0;
    for (int i = 0; i < perProcess; ++i) {
      if (KwWriteProfileInt(u"Race", KwFormat(u"%s%d", who, i).c_str(), i) != 1) ++failures;
    }
    if (child == 0) _exit(failures);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char16_t* name : {u"child", u"parent"})
      for (int i = 0; i < perProcess; ++i)
        EXPECT_EQ(KwGetProfileInt(u"Race", KwFormat(u"%s%d", name, i).c_str(), -1), i) << KwUtf16ToUtf8(name) << i;
    EXPECT_EQ(trh_test::ReadFileBytes(File("App.ini")).substr(0, 2), "\xFF\xFE");
    EXPECT_FALSE(std::filesystem::exists(File("App.ini.sem1")));
    EXPECT_FALSE(std::filesystem::exists(File("App.ini.sem2")));
  }

  std::string MutexLockFile() { return KwProfileStateFind()->mutex.LockFile(); }
  // The store's clock moves only when it pauses, so a wait of seconds takes none and the
  // test can tell how long the store would have waited.
  void UseTestClock() {
    KwProfileLockEnvironment& env = KwProfileStateFind()->lockEnvironment;
    env.tickCount = [this] { return m_now; };
    env.pause = [this](int ms) {
      m_now += static_cast<uint64_t>(ms);
      m_waitedMs += ms;
    };
  }
  uint64_t m_now = 1000000;
  int m_waitedMs = 0;
};

}  // namespace

TEST(KwProfileLockName, ComesFromTheSettingsPath) {
  EXPECT_EQ(_csMutex::NameFromPath(u"C:\\Data\\App.ini"), u"C__Data_App.ini");
  EXPECT_EQ(_csMutex::NameFromPath(u"/home/u/App.ini"), u"_home_u_App.ini");
}

TEST_F(ProfileLockTest, TheFirstSettingsPathNamesTheLockForTheRun) {
  UseSettings("First.ini");
  const std::string first = MutexLockFile();
  EXPECT_NE(first.find("First.ini.lock"), std::string::npos);
  EXPECT_EQ(first.rfind((m_dir / "run/TrHound2/").string(), 0), 0u) << "in the per-user runtime folder";
  UseSettings("Second.ini");
  EXPECT_EQ(MutexLockFile(), first);
}

TEST_F(ProfileLockTest, ReadOnlyScopesRefuseWritesAndNest) {
  UseSettings();
  KwWriteProfileInt(u"S", u"k", 1);
  const std::string before = trh_test::ReadFileBytes(File("App.ini"));
  {
    _csReadOnly outer(1);
    EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 2), 2);
    {
      _csReadOnly inner(0);
      EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 3), 1);
    }
    EXPECT_EQ(KwWriteProfileString(u"S", u"k", u"4"), 2);
    EXPECT_EQ(KwGetProfileInt(u"S", u"k", 0), 3) << "reads go on";
  }
  EXPECT_NE(trh_test::ReadFileBytes(File("App.ini")), before);
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 5), 1);
  EXPECT_EQ(KwGetProfileInt(u"S", u"k", 0), 5);
}

TEST_F(ProfileLockTest, ABatchLockKeepsOtherThreadsOut) {
  UseSettings();
  std::atomic<bool> done{false};
  std::thread other;
  {
    KwProfileLock batch(0);
    other = std::thread([&] {
      KwGetProfileInt(u"S", u"k", 0);
      done = true;
    });
    EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 1), 1) << "the holder's own calls pass";
    EXPECT_EQ(KwGetProfileInt(u"S", u"k", 0), 1);
    // The store lock is taken: no other thread can be inside a store call now.
    std::thread([] { EXPECT_FALSE(KwProfileStateFind()->storeLock.try_lock()); }).join();
    EXPECT_FALSE(done);
  }
  other.join();
  EXPECT_TRUE(done);
}

TEST_F(ProfileLockTest, ModeTwoGivesUpAfterTheWaitAndADeadHolderReleases) {
  UseMode(2);
  UseTestClock();
  KwWriteProfileInt(u"S", u"k", 1);
  const std::string before = trh_test::ReadFileBytes(File("App.ini"));
  LockHolder holder(MutexLockFile(), KwFileLock::Kind::kFlock);
  ASSERT_TRUE(holder.held());
  m_waitedMs = 0;
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 2), 0);
  EXPECT_GE(m_waitedMs, kKwProfileLockWaitMs);
  EXPECT_LT(m_waitedMs, kKwProfileLockWaitMs + 100);
  EXPECT_EQ(trh_test::ReadFileBytes(File("App.ini")), before);
  holder.Kill();
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 3), 1);
  EXPECT_EQ(KwGetProfileInt(u"S", u"k", 0), 3);
}

TEST_F(ProfileLockTest, ModeZeroTakesNoCrossProcessLock) {
  UseMode(0);
  UseTestClock();
  LockHolder holder(MutexLockFile(), KwFileLock::Kind::kFlock);
  ASSERT_TRUE(holder.held());
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 2), 1);
  EXPECT_EQ(m_waitedMs, 0);
}

TEST_F(ProfileLockTest, ModeOneWaitsForAHeldMarkerAndLeavesNoMarkers) {
  UseMode(1);
  UseTestClock();
  const std::string before = trh_test::ReadFileBytes(File("App.ini"));
  LockHolder holder(File("App.ini.sem1").string(), KwFileLock::Kind::kOfd);
  ASSERT_TRUE(holder.held());
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 2), 0);
  EXPECT_GE(m_waitedMs, kKwProfileLockWaitMs);
  EXPECT_EQ(trh_test::ReadFileBytes(File("App.ini")), before);
  holder.Kill();
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 3), 1);
  EXPECT_FALSE(std::filesystem::exists(File("App.ini.sem1")));
  EXPECT_FALSE(std::filesystem::exists(File("App.ini.sem2")));
}

TEST_F(ProfileLockTest, AStaleMarkerDoesNotBlock) {
  UseMode(1);
  trh_test::WriteFileBytes(File("App.ini.sem1"), "_semaphore\r\n");
  trh_test::WriteFileBytes(File("App.ini.sem2"), "_semaphore\r\n");
  UseTestClock();
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 1), 1);
  EXPECT_LT(m_waitedMs, 250) << "only the pause between the two markers";
  EXPECT_FALSE(std::filesystem::exists(File("App.ini.sem1")));
  KwSemaphore semaphore(KwUtf8ToUtf16(File("App.ini").string()).c_str());
  EXPECT_TRUE(semaphore.IsLocked());
  EXPECT_EQ(trh_test::ReadFileBytes(File("App.ini.sem2")), "_semaphore\r\n");
  KwSemaphore second(KwUtf8ToUtf16(File("App.ini").string()).c_str());
  EXPECT_FALSE(second.IsLocked()) << "a held semaphore excludes even this process";
  semaphore.Release();
  semaphore.Release();
  EXPECT_FALSE(std::filesystem::exists(File("App.ini.sem2")));
}

TEST_F(ProfileLockTest, TwoProcessesLoseNoWriteUnderTheNamedLock) { WriteFromTwoProcesses(2, 40); }

TEST_F(ProfileLockTest, TwoProcessesLoseNoWriteUnderTheFileSemaphore) { WriteFromTwoProcesses(1, 5); }
