#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/KwProcess.h"
#include "support/TestSupport.h"

namespace {
// Blocks until the child has ended but leaves it for KwProcessPollExit to reap.
void AwaitEnd(int32_t pid) {
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}
}  // namespace

TEST(KwProcess, StartsWithoutAShellInTheWorkFolderAndCollectsTheExitCode) {
  trh_test::TempDir tmp;
  const int32_t pid = KwProcessStart({"sh", "-c", "pwd > here; exit 3", "; touch never"}, tmp.path().string());
  ASSERT_GT(pid, 0);
  AwaitEnd(pid);
  uint32_t code = 99;
  EXPECT_EQ(KwProcessPollExit(pid, code), kKwProcessEnded);
  EXPECT_EQ(code, 3u);
  std::string here = trh_test::ReadFileBytes(tmp / "here");
  if (!here.empty()) here.pop_back();  // the line end
  EXPECT_TRUE(std::filesystem::equivalent(here, tmp.path())) << here;
  code = 99;
  EXPECT_EQ(KwProcessPollExit(pid, code), kKwProcessQueryFailed) << "already reaped";
  EXPECT_EQ(code, 99u);

  EXPECT_EQ(KwProcessStart({"/no/such/program"}, ""), -1);
  EXPECT_EQ(KwProcessStart({}, ""), -1);
}

TEST(KwProcess, ARunningProcessIsLeftAloneAndASignalCountsFrom128) {
  const int32_t pid = KwProcessStart({"sleep", "30"}, "");
  ASSERT_GT(pid, 0);
  uint32_t code = 99;
  EXPECT_EQ(KwProcessPollExit(pid, code), kKwProcessRunning);
  EXPECT_EQ(code, 99u);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  AwaitEnd(pid);
  EXPECT_EQ(KwProcessPollExit(pid, code), kKwProcessEnded);
  EXPECT_EQ(code, 128u + SIGKILL);
}

TEST(KwProcess, IdsAndExecutables) {
  EXPECT_EQ(static_cast<int32_t>(KwThreadId()), KwProcessId()) << "the main thread carries the process id";
  uint32_t other = 0;
  std::thread([&other] { other = KwThreadId(); }).join();
  EXPECT_NE(other, KwThreadId());

  EXPECT_NE(KwProcessExecutable(KwProcessId()).find("platform_tests"), std::string::npos);
  EXPECT_EQ(KwProcessExecutable(-5), "");
  const std::vector<int32_t> ids = KwProcessIds(1 << 20);
  EXPECT_NE(std::find(ids.begin(), ids.end(), KwProcessId()), ids.end());
  EXPECT_LE(KwProcessIds(1).size(), 1u);
}

TEST(KwProcess, WorkRunsOnItsOwnThreadWithTheStackAsked) {
  uint32_t worker = 0;
  bool deep = false;
  ASSERT_TRUE(KwRunOnThreadWithStack(64u << 20, [&] {
    worker = KwThreadId();
    // More than a default thread stack holds.
    volatile char big[24u << 20];
    std::memset(const_cast<char*>(big), 1, sizeof big);
    deep = big[sizeof big - 1] == 1;
  }));
  EXPECT_NE(worker, KwThreadId());
  EXPECT_TRUE(deep);
}
