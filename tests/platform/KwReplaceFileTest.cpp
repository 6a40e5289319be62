#include "platform/KwReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST(KwLastError, IsPerThread) {
  KwSetLastError(kKwErrBadFormat, u"main");
  std::thread([] { EXPECT_EQ(KwGetLastError().code, kKwErrNone); }).join();
  EXPECT_EQ(KwGetLastError().message, u"main");
}
