#include <gtest/gtest.h>

#include <filesystem>

#include "platform/KwTrash.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

TEST(KwTrash, FolderFollowsTheDataHomeOnlyWhenItIsAbsolute) {
  trh_test::ScopedEnv home("HOME", "/home/someone");
  {
    trh_test::ScopedEnv data("XDG_DATA_HOME", "/data");
    EXPECT_EQ(KwTrashFolder(), "/data/Trash");
  }
  trh_test::ScopedEnv data("XDG_DATA_HOME", "relative");
  EXPECT_EQ(KwTrashFolder(), "/home/someone/.local/share/Trash");
  trh_test::ScopedEnv noHome("HOME", "nowhere");
  EXPECT_EQ(KwTrashFolder(), "");
}

TEST(KwTrash, MovesWithARestoreRecordAndNeverReusesAName) {
  trh_test::TempDir tmp;
  trh_test::ScopedEnv data("XDG_DATA_HOME", (tmp / "data").string());
  trh_test::WriteFileBytes(tmp / "t x.txt", "2");
  ASSERT_TRUE(KwTrashMove((tmp / "t x.txt").string()));
  EXPECT_FALSE(fs::exists(tmp / "t x.txt"));
  EXPECT_EQ(trh_test::ReadFileBytes(tmp / "data/Trash/files/t x.txt"), "2");
  const std::string info = trh_test::ReadFileBytes(tmp / "data/Trash/info/t x.txt.trashinfo");
  EXPECT_NE(info.find("[Trash Info]\nPath=" + (tmp / "t%20x.txt").string() + "\nDeletionDate="), std::string::npos);

  // A second file of the same name gets a name of its own; so does one whose name is held
  // by a stray entry that lost its record.
  trh_test::WriteFileBytes(tmp / "t x.txt", "3");
  ASSERT_TRUE(KwTrashMove((tmp / "t x.txt").string()));
  EXPECT_EQ(trh_test::ReadFileBytes(tmp / "data/Trash/files/t x.txt.2"), "3");
  trh_test::WriteFileBytes(tmp / "data/Trash/files/t x.txt.3", "stray");
  trh_test::WriteFileBytes(tmp / "t x.txt", "4");
  ASSERT_TRUE(KwTrashMove((tmp / "t x.txt").string()));
  EXPECT_EQ(trh_test::ReadFileBytes(tmp / "data/Trash/files/t x.txt.3"), "stray");
  EXPECT_FALSE(fs::exists(tmp / "data/Trash/info/t x.txt.3.trashinfo"));
  EXPECT_EQ(trh_test::ReadFileBytes(tmp / "data/Trash/files/t x.txt.4"), "4");

  EXPECT_FALSE(KwTrashMove((tmp / "missing").string()));
  EXPECT_FALSE(KwTrashMove(""));
}
