#include "foundation/KwDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
KwString U(const fs::path& p) { return KwUtf8ToUtf16(p.string()); }

void MakeReadOnly(const fs::path& p) { fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove); }
}  // namespace

TEST(KwDirectory, ExistenceAndDriveLetters) {
  trh_test::TempDir tmp;
  trh_test::WriteFileBytes(tmp / "f.txt", "x");
  EXPECT_TRUE(KwPathExists(U(tmp / "f.txt")));
  EXPECT_TRUE(KwFileExists(U(tmp.path()), true));
  EXPECT_FALSE(KwPathExists(U(tmp / "none")));
  EXPECT_FALSE(KwPathExists(u"C:\\Windows"));
  EXPECT_FALSE(KwIsDriveReady(u"C:\\"));
  EXPECT_FALSE(KwIsDriveReady(u""));
  EXPECT_TRUE(KwIsDriveReady(u"relative\\x"));
  EXPECT_TRUE(KwIsDirectory(U(tmp.path()) + u"/"));
  EXPECT_FALSE(KwIsDirectory(U(tmp / "f.txt")));
  EXPECT_FALSE(KwIsFileNewer(U(tmp / "missing"), 0));
  EXPECT_TRUE(KwIsFileNewer(U(tmp / "f.txt"), 0));
}

TEST(KwDirectory, CreateAndDeleteTrees) {
  trh_test::TempDir tmp;
  EXPECT_TRUE(KwCreateDirectories(U(tmp / "a\\b\\c")));  // stored separators work too
  EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
  EXPECT_TRUE(KwCreateDirectories(U(tmp / "a/b/c")));
  EXPECT_FALSE(KwCreateDirectories(u""));

  trh_test::WriteFileBytes(tmp / "a/b/c/keep.txt", "1");
  trh_test::WriteFileBytes(tmp / "a/b/gone.txt", "2");
  trh_test::WriteFileBytes(tmp / "a/x.txt", "3");
  MakeReadOnly(tmp / "a/b/c/keep.txt");
  EXPECT_FALSE(KwDeleteDirectory(U(tmp / "a")));
  EXPECT_TRUE(fs::exists(tmp / "a/b/c/keep.txt"));
  EXPECT_FALSE(fs::exists(tmp / "a/b/gone.txt"));
  EXPECT_FALSE(fs::exists(tmp / "a/x.txt"));
}

TEST(KwDirectory, DeletingATreeNeverFollowsLinks) {
  trh_test::TempDir tmp;
  fs::create_directories(tmp / "outside");
  trh_test::WriteFileBytes(tmp / "outside/precious.txt", "keep");
  fs::create_directories(tmp / "tree/sub");
  fs::create_directory_symlink(tmp / "outside", tmp / "tree/sub/link");
  fs::create_symlink(tmp / "outside/precious.txt", tmp / "tree/file-link");
  EXPECT_TRUE(KwDeleteDirectory(U(tmp / "tree")));
  EXPECT_FALSE(fs::exists(tmp / "tree"));
  EXPECT_TRUE(fs::exists(tmp / "outside/precious.txt"));

  fs::create_directories(tmp / "loop");
  fs::create_directory_symlink(tmp / "loop", tmp / "loop/self");
  std::vector<KwString> names;
  EXPECT_EQ(KwFindFilesRecursive(U(tmp / "loop/*.*"), names, 5), 1);
  EXPECT_EQ(names.size(), 1u);
}

TEST(KwDirectory, DeleteFileOutrightOrToTheTrash) {
  trh_test::TempDir tmp;
  trh_test::ScopedEnv home("XDG_DATA_HOME", (tmp / "data").string());
  trh_test::WriteFileBytes(tmp / "ro.txt", "1");
  MakeReadOnly(tmp / "ro.txt");
  EXPECT_EQ(KwDeleteFile(U(tmp / "ro.txt"), 0), 0);
  EXPECT_EQ(KwDeleteFile(U(tmp / "ro.txt"), 0x1000), 1);
  EXPECT_FALSE(fs::exists(tmp / "ro.txt"));

  trh_test::WriteFileBytes(tmp / "t x.txt", "2");
  MakeReadOnly(tmp / "t x.txt");
  EXPECT_EQ(KwDeleteFile(U(tmp / "t x.txt"), 0x1002), 1);
  EXPECT_FALSE(fs::exists(tmp / "t x.txt"));
  EXPECT_TRUE(fs::exists(tmp / "data/Trash/files/t x.txt"));

  EXPECT_EQ(KwDeleteFile(U(tmp / "missing"), 2), 0);
  EXPECT_EQ(KwDeleteFile(u"", 0), 0);
}

TEST(KwDirectory, FindFilesSortsByCodeUnits) {
  trh_test::TempDir tmp;
  for (const char* n : {"b.txt", "A.txt", "a.txt", "c.TXT", "d.csv"}) trh_test::WriteFileBytes(tmp / n, n);
  fs::create_directories(tmp / "sub.txt");
  std::vector<KwString> names;
  EXPECT_EQ(KwFindFiles(U(tmp / "*.txt"), names, false), 4);
  const KwString dir = U(tmp.path()) + u"/";
  EXPECT_EQ(names, (std::vector<KwString>{dir + u"A.txt", dir + u"a.txt", dir + u"b.txt", dir + u"c.TXT"}));
  names.clear();
  EXPECT_EQ(KwFindFiles(U(tmp / "?.txt"), names, true), 4);
  names.clear();
  EXPECT_EQ(KwFindFiles(U(tmp / "*.txt"), names, true), 5);

  trh_test::WriteFileBytes(tmp / "sub.txt/inner.dat", "i");
  names.clear();
  EXPECT_EQ(KwFindFilesRecursive(U(tmp / "*.txt"), names, 1), 5);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], dir + u"sub.txt/inner.dat");  // sub-folders land before the level above
  names.clear();
  EXPECT_EQ(KwFindFilesRecursive(U(tmp / "*.txt"), names, 0), 4);
}

TEST(KwDirectory, DatedNamesAreTakenExclusively) {
  trh_test::TempDir tmp;
  KwString first, second;
  ASSERT_TRUE(KwMakeDatedFileName(first, U(tmp.path()), u".log"));
  ASSERT_TRUE(KwMakeDatedFileName(second, U(tmp.path()), u".log"));
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(KwUtf16ToUtf8(first)));
  EXPECT_TRUE(fs::exists(KwUtf16ToUtf8(second)));
  EXPECT_EQ(first.substr(first.size() - 6), u"-0.log");
  KwString third;
  EXPECT_FALSE(KwMakeDatedFileName(third, U(tmp / "no/such/folder"), u".log"));
}

TEST(KwDirectory, MoveAndFileTimes) {
  trh_test::TempDir tmp;
  trh_test::WriteFileBytes(tmp / "a.txt", "new");
  trh_test::WriteFileBytes(tmp / "b.txt", "old");
  EXPECT_TRUE(KwMoveFile(U(tmp / "a.txt"), U(tmp / "b.txt")));
  EXPECT_EQ(trh_test::ReadFileBytes(tmp / "b.txt"), "new");
  EXPECT_FALSE(KwMoveFile(u"", U(tmp / "b.txt")));
  EXPECT_FALSE(KwMoveFileOnReboot(U(tmp / "b.txt"), nullptr));

  const FILETIME when = FILETIME::FromTicks(132000000000000000ull);  // 2019
  EXPECT_TRUE(KwSetFileTime(U(tmp / "b.txt"), nullptr, &when, &when));
  FILETIME access, write;
  ASSERT_TRUE(KwGetFileTime(U(tmp / "b.txt"), nullptr, &access, &write));
  EXPECT_EQ(write.Ticks(), when.Ticks());
  uint64_t t = 0;
  ASSERT_TRUE(KwGetFileWriteTime(U(tmp / "b.txt"), t));
  EXPECT_EQ(t, when.Ticks());
  EXPECT_TRUE(KwTouchFile(U(tmp / "b.txt")));
  EXPECT_TRUE(KwIsFileNewer(U(tmp / "b.txt"), when.Ticks()));
  KwFileEntry entry;
  ASSERT_TRUE(KwFindFile(U(tmp / "b.txt"), &entry));
  EXPECT_EQ(entry.name, u"b.txt");
  EXPECT_EQ(entry.size, 3u);
  EXPECT_FALSE(KwFindFile(U(tmp / "none"), nullptr));
}
