#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/KwProgress.h"
#include "foundation/KwShellUtil.h"
#include "tests/foundation/ProfileFixture.h"

namespace {

KwString PathOf(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

// Records the copy progress and can ask to stop.
class CountingProgress : public KwProgress {
 public:
  int32_t SetPos(int64_t done, int64_t total) override {
    last = done;
    lastTotal = total;
    return done >= stopAt ? 1 : 0;
  }
  int64_t last = 0, lastTotal = 0, stopAt = INT64_MAX;
};

}  // namespace

TEST(KwShellUtil, CommandLinesSplitAsTheOriginalPlatformSplitsThem) {
  struct Case {
    const char16_t* line;
    std::vector<KwString> args;
  } cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"  \"C:\\Program Files\\x.exe\"  \"two words\"", {u"C:\\Program Files\\x.exe", u"two words"}},
      {u"a\\\\\"b c\" d", {u"a\\b c", u"d"}},
      {u"a\\\"b", {u"a\"b"}},
      {u"a\\\\b", {u"a\\\\b"}},
      {u"\"a\"\"b\"", {u"a\"b"}},
      {u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(KwSplitCommandLine(c.line), c.args) << KwUtf16ToUtf8(c.line);
}

TEST(KwShellUtil, RunsProgramsWithoutAShellAndWaitsForTheirExitCode) {
  uint32_t code = 99;
  EXPECT_EQ(KwRunProcess(u"sh -c \"exit 3\"", 0, 0, &code), 1);
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(KwRunProcess(u"sh -c \"exit 0\" ; touch /tmp/never", 0, 0, &code), 1);
  EXPECT_EQ(code, 0u) << "the rest are arguments, not shell syntax";
  code = 99;
  EXPECT_EQ(KwRunProcessPolling(u"sleep 5", &code, 10, 3), 1);
  EXPECT_EQ(code, 99u) << "a program still running leaves the out value alone";
  EXPECT_EQ(KwRunProcess(u"/no/such/program", 0, 0, &code), 0);
  EXPECT_EQ(KwRunProcess(u"true", 1, 100, nullptr), 1);
}

TEST(KwShellUtil, FoldersAndUnits) {
  trh_test::TempDir dir;
  EXPECT_EQ(KwCopyUnits(0), 1);
  EXPECT_EQ(KwCopyUnits(65535), 1);
  EXPECT_EQ(KwCopyUnits(65536), 2);
  EXPECT_EQ(KwCreateSharedFolder(PathOf(dir / "a/b/c/").c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_EQ(KwCreateSharedFolder(PathOf(dir / "a").c_str()), 1) << "an existing folder";
  EXPECT_EQ(KwCreateSharedFolder(u"Q:\\Data\\x"), 0) << "no such drive";
  EXPECT_EQ(KwCreateSharedFolder(u""), 0);
  EXPECT_EQ(KwIsAutorunFile(u"/x/AUTORUN.INF"), 1);
  EXPECT_EQ(KwIsAutorunFile(u"/x/autorun.inf.txt"), 0);
}

TEST(KwShellUtil, CopiesATreeWithoutAutorunFilesAndReportsUnits) {
  trh_test::TempDir dir;
  std::filesystem::create_directories(dir / "src/sub/deeper");
  trh_test::WriteFileBytes(dir / "src/AutoRun.inf", "[autorun]");
  trh_test::WriteFileBytes(dir / "src/Install.exe", "MZ");
  trh_test::WriteFileBytes(dir / "src/a.txt", std::string(70000, 'a'));
  trh_test::WriteFileBytes(dir / "src/sub/b.txt", "b");
  trh_test::WriteFileBytes(dir / "src/sub/deeper/c.txt", "c");
  std::filesystem::create_symlink("/etc", dir / "src/sub/link");
  CountingProgress progress;
  EXPECT_EQ(KwCopyFolder(PathOf(dir / "src").c_str(), PathOf(dir / "dst").c_str(), &progress, nullptr, 1), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "dst/AutoRun.inf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "dst/Install.exe"));
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "dst/a.txt").size(), 70000u);
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "dst/sub/b.txt"), "b");
  EXPECT_FALSE(std::filesystem::exists(dir / "dst/sub/deeper/c.txt")) << "depth 1 stops below sub";
  EXPECT_FALSE(std::filesystem::exists(dir / "dst/sub/link"));
  EXPECT_EQ(progress.m_unitTotal, 2 + 1 + 1 + 1) << "autorun files are counted as the copy walks them";
  EXPECT_EQ(progress.lastTotal, progress.m_unitTotal);

  CountingProgress stopping;
  stopping.stopAt = 1;
  std::filesystem::remove_all(dir / "dst");
  EXPECT_EQ(KwCopyFolder(PathOf(dir / "src").c_str(), PathOf(dir / "dst").c_str(), &stopping, nullptr, 9), 1)
      << "a cancelled copy is not a failure";
  EXPECT_FALSE(std::filesystem::exists(dir / "dst/a.txt")) << "the cancelled file is not left half-written";

  EXPECT_EQ(KwDeleteFolder(PathOf(dir / "dst").c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "dst"));
}

TEST(KwShellUtil, ReadOnlyIsTheOwnersWritePermission) {
  trh_test::TempDir dir;
  std::filesystem::create_directories(dir / "t/s");
  trh_test::WriteFileBytes(dir / "t/s/f", "x");
  KwSetFolderAttributeBits(PathOf(dir / "t").c_str(), 0, kKwFileAttributeReadOnly, 1);
  struct stat st{};
  ASSERT_EQ(stat((dir / "t/s/f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  KwSetFolderAttributeBits(PathOf(dir / "t").c_str(), kKwFileAttributeReadOnly, 0, 1);
  ASSERT_EQ(stat((dir / "t/s/f").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(KwSetFileAttributeBits(PathOf(dir / "missing").c_str(), 1, 0), 0);
}

TEST_F(ProfileTest, ShortcutsAreDesktopLaunchers) {
  trh_test::WriteFileBytes(File("prog"), "#!/bin/sh\n");
  std::filesystem::permissions(File("prog"), std::filesystem::perms::owner_all);
  EXPECT_TRUE(KwCreateShortcut(PathOf(File("prog")).c_str(), PathOf(File("Prog.lnk")).c_str(), u"My \"Prog\"",
                               u"-x \"a b\" 100%", nullptr, 0, PathOf(m_dir.path()).c_str()));
  const std::string text = trh_test::ReadFileBytes(File("Prog.desktop"));
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
  EXPECT_NE(text.find("Name=My \"Prog\"\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=\"" + File("prog").string() + "\" \"-x\" \"a b\" \"100%%\"\n"), std::string::npos);
  EXPECT_NE(text.find("Path=" + m_dir.path().string() + "\n"), std::string::npos);

  std::filesystem::create_directories(m_dir / "Desktop");
  EXPECT_TRUE(KwCreateDesktopShortcut(PathOf(File("data.trh")).c_str(), u"Data"));
  const std::string link = trh_test::ReadFileBytes(m_dir / "Desktop/Data.desktop");
  EXPECT_NE(link.find("Type=Link\nURL=file://" + File("data.trh").string()), std::string::npos);
}

TEST_F(ProfileTest, SpecialFoldersComeFromTheUserDirectories) {
  std::filesystem::create_directories(m_dir / "Desktop");
  std::filesystem::create_directories(m_dir / "Docs");
  std::filesystem::create_directories(m_dir / "config");
  trh_test::WriteFileBytes(m_dir / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(KwGetSpecialFolderId(PathOf(m_dir / "Desktop").c_str()), 0);
  EXPECT_EQ(KwGetSpecialFolderId(PathOf(m_dir / "Desktop/").c_str()), 0);
  EXPECT_EQ(KwGetSpecialFolderId(PathOf(m_dir / "Docs").c_str()), 5);
  EXPECT_EQ(KwGetSpecialFolderId(PathOf(m_dir.path()).c_str()), 40);
  EXPECT_EQ(KwGetSpecialFolderId(u"/"), 36);
  EXPECT_EQ(KwGetSpecialFolderId(PathOf(m_dir / "Docs/sub").c_str()), -1);
}

TEST_F(ProfileTest, RegistryValuesGoToThePerUserStore) {
  EXPECT_EQ(KwRegWriteString(u"Tervane", u"TrHound2", u"Setup", u"Folder", u"/opt/trh"), 1);
  EXPECT_EQ(KwRegWriteValue(u"Tervane", u"TrHound2", nullptr, u"Version", 200), 1);
  EXPECT_EQ(KwRegWriteString(u"Other", u"App", nullptr, u"X", u"y"), 1);
  KwString value;
  EXPECT_EQ(KwGetProfileString(value, u"Software\\Tervane\\TrHound2\\Setup", u"Folder", nullptr, u"@Reg"), u"/opt/trh");
  EXPECT_EQ(KwGetProfileInt(u"Software\\Tervane\\TrHound2", u"Version", 0, u"@Reg"), 200);
  KwRegDeleteKeyTree2(u"Software\\Tervane\\TrHound2");
  EXPECT_EQ(KwGetProfileInt(u"Software\\Tervane\\TrHound2", u"Version", 0, u"@Reg"), 0);
  EXPECT_EQ(KwGetProfileString(value, u"Software\\Tervane\\TrHound2\\Setup", u"Folder", nullptr, u"@Reg"), u"");
  EXPECT_EQ(KwGetProfileString(value, u"Software\\Other\\App", u"X", nullptr, u"@Reg"), u"y");
}
