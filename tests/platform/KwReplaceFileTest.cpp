#include "platform/KwReplaceFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/KwLastError.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t CountEntries(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

TEST(KwReplaceFile, ReplacesContentAndKeepsTheOldMode) {
  trh_test::TempDir dir;
  const fs::path target = dir.path() / "a.txt";
  ASSERT_TRUE(KwReplaceFileContents(target.string(), "old"));
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(KwReplaceFileContents(target.string(), "new text"));
  EXPECT_EQ(ReadAll(target), "new text");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(KwReplaceFile, FailureOrExceptionLeavesTheOldFileAndNoSibling) {
  trh_test::TempDir dir;
  const fs::path target = dir.path() / "b.bin";
  ASSERT_TRUE(KwReplaceFileContents(target.string(), "good"));
  EXPECT_FALSE(KwReplaceFileWith(target.string(), [](KwReplaceFile& f) {
    f.Write("half");
    return false;
  }));
  EXPECT_THROW(KwReplaceFileWith(target.string(),
                                 [](KwReplaceFile& f) -> bool {
                                   f.Write("half");
                                   throw std::runtime_error("writer failed");
                                 }),
               std::runtime_error);
  EXPECT_EQ(ReadAll(target), "good");
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(KwReplaceFile, UnwritableFolderSetsTheLastError) {
  KwClearLastError();
  EXPECT_FALSE(KwReplaceFileContents("/nonexistent-folder-for-test/x.txt", "x"));
  EXPECT_NE(KwGetLastError().code, kKwErrNone);
  EXPECT_FALSE(KwGetLastError().message.empty());
}

TEST(KwReplaceFile, AReadOnlyTargetIsRefusedAndKept) {
  trh_test::TempDir dir;
  const fs::path target = dir.path() / "kept.nav";
  ASSERT_TRUE(KwReplaceFileContents(target.string(), "old"));
  ::chmod(target.c_str(), 0444);
  KwClearLastError();
  EXPECT_FALSE(KwReplaceFileContents(target.string(), "new"));
  EXPECT_EQ(KwGetLastError().code, EACCES);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

// A save killed while writing leaves its sibling; the next save of that file removes it,
// but never the sibling of a save still running (it holds its sibling locked).
TEST(KwReplaceFile, TheNextSaveRemovesTheSiblingOfAKilledSave) {
  trh_test::TempDir dir;
  const fs::path target = dir.path() / "big.nav";
  ASSERT_TRUE(KwReplaceFileContents(target.string(), "old"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KwReplaceFile out(target.string());
    if (out.Open() && out.Write("half of a big save")) (void)!::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(CountEntries(dir.path()), 2u);  // the killed save's sibling

  // A running save's sibling (locked) and a file that merely looks alike stay.
  const fs::path other = dir.path() / "big.nav.~notmine.tmp";
  ASSERT_TRUE(KwReplaceFileContents(other.string(), "someone's"));
  KwReplaceFile running(target.string());
  ASSERT_TRUE(running.Open());
  ASSERT_TRUE(KwReplaceFileContents(target.string(), "new"));
  EXPECT_EQ(ReadAll(target), "new");
  EXPECT_TRUE(fs::exists(running.TempPath()));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(CountEntries(dir.path()), 3u);  // target, the running sibling, the look-alike
  running.Abort();
}

TEST(KwLastError, IsPerThread) {
  KwSetLastError(kKwErrBadFormat, u"main");
  std::thread([] { EXPECT_EQ(KwGetLastError().code, kKwErrNone); }).join();
  EXPECT_EQ(KwGetLastError().message, u"main");
}
