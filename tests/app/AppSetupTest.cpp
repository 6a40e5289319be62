// Installing into a sandbox home and removing again: only the distribution's files are
// copied, the manifest says what was, and uninstall removes exactly that, inside the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell/AppSetup.h"
#include "foundation/ProfileFixture.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(AppSetupManifest, KeepsOnlyPathsInsideTheFolder) {
  EXPECT_FALSE(AppReadManifest("trhound2\n"));
  EXPECT_FALSE(AppReadManifest(""));
  const std::string text = std::string(kAppManifestHeader) +
                           "\r\ntrhound2\nHelp/index.html\n../outside.txt\n/etc/passwd\nHelp/../../x\n"
                           "a//b\n./a\nHelp\\win\n\ntrhound2\nok\x01name\nHelp/ページ.html";
  const auto entries = AppReadManifest(text);
  ASSERT_TRUE(entries);
  EXPECT_EQ(*entries, (std::vector<std::string>{"trhound2", "Help/index.html", "Help/ページ.html"}));
  EXPECT_EQ(AppReadManifest(AppWriteManifest(*entries)), entries);
}

class AppSetupTest : public ProfileTest {
 protected:
  fs::path Dist() const { return m_dir.path() / "dist"; }
  fs::path Target() const { return m_dir.path() / "apps" / "TrHound2"; }
  void MakeDistribution() {
    Put(Dist() / "trhound2", "program");
    Put(Dist() / "TrHound.png");
    Put(Dist() / "Help" / "index.html");
    Put(Dist() / "Help" / "img" / "a.png");
    Put(Dist() / "AutoRun.inf");
    Put(Dist() / "Install.exe");
    Put(Dist() / "notes-of-the-user.txt");  // lies beside the program, is not part of it
  }
};

TEST_F(AppSetupTest, SetupCopiesTheDistributionAndUninstallRemovesExactlyIt) {
  MakeDistribution();
  const std::vector<std::string> files = AppDistributionFiles(Dist().string(), "trhound2");
  EXPECT_EQ(files, (std::vector<std::string>{"trhound2", "TrHound.png", "Help/img/a.png", "Help/index.html"}));
  std::vector<std::string> reported;
  AppInstallReport installed = AppInstallFiles(Dist().string(), Target().string(), files,
                                               [&](const std::string& file, size_t, size_t) {
                                                 reported.push_back(file);
                                                 return false;
                                               });
  ASSERT_EQ(installed.result, AppInstallReport::kInstalled) << KwUtf16ToUtf8(installed.message);
  EXPECT_EQ(reported.size(), files.size());
  EXPECT_TRUE(fs::exists(Target() / "Help" / "img" / "a.png"));
  EXPECT_FALSE(fs::exists(Target() / "AutoRun.inf"));
  EXPECT_FALSE(fs::exists(Target() / "notes-of-the-user.txt"));

  // The user's own file in the folder, and a forged line naming a file outside it, directly
  // and through a link to a folder outside.
  Put(Target() / "my-map.trh");
  Put(m_dir.path() / "outside.txt");
  fs::create_directory_symlink(m_dir.path(), Target() / "escape");
  std::ofstream(Target() / kAppManifestName, std::ios::app) << "../../outside.txt\nescape/outside.txt\n";
  AppUninstallReport removed = AppUninstallFiles(Target().string());
  ASSERT_TRUE(removed.done);
  EXPECT_EQ(removed.removed.size(), files.size());
  EXPECT_TRUE(fs::exists(m_dir.path() / "outside.txt"));
  EXPECT_TRUE(fs::exists(Target() / "my-map.trh"));
  EXPECT_FALSE(fs::exists(Target() / "trhound2"));
  EXPECT_FALSE(fs::exists(Target() / "Help"));  // emptied, so removed
  EXPECT_FALSE(fs::exists(Target() / kAppManifestName));
}

TEST_F(AppSetupTest, UninstallRefusesWithoutAManifest) {
  Put(Target() / "trhound2");
  AppUninstallReport report = AppUninstallFiles(Target().string());
  EXPECT_FALSE(report.done);
  EXPECT_FALSE(report.message.empty());
  EXPECT_TRUE(fs::exists(Target() / "trhound2"));
  Put(Target() / kAppManifestName, "not a manifest\ntrhound2\n");
  EXPECT_FALSE(AppUninstallFiles(Target().string()).done);
  EXPECT_TRUE(fs::exists(Target() / "trhound2"));
}

TEST_F(AppSetupTest, ACancelledCopyKeepsAManifestOfWhatWasCopied) {
  MakeDistribution();
  const std::vector<std::string> files = AppDistributionFiles(Dist().string(), "trhound2");
  AppInstallReport report = AppInstallFiles(Dist().string(), Target().string(), files,
                                            [](const std::string&, size_t done, size_t) { return done == 2; });
  EXPECT_EQ(report.result, AppInstallReport::kCancelled);
  EXPECT_TRUE(report.message.empty());
  EXPECT_EQ(report.copied.size(), 2u);
  EXPECT_TRUE(AppUninstallFiles(Target().string()).done);
  EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(AppSetupTest, FoldersThatCannotTakeTheInstallation) {
  EXPECT_EQ(AppRefuseInstallFolder("/"), u"ルートフォルダへのインストールはできません");
  const KwString home = AppRefuseInstallFolder(std::getenv("HOME"));
  EXPECT_NE(home.find(u" へのインストールはできません"), KwString::npos);
  EXPECT_FALSE(AppRefuseInstallFolder(std::string(std::getenv("HOME")) + "/Desktop").empty());
  EXPECT_TRUE(AppRefuseInstallFolder(Target().string()).empty());
  EXPECT_TRUE(AppIsSystemFolder("/opt/TrHound2"));
  EXPECT_TRUE(AppIsSystemFolder("/usr/local/TrHound2"));
  EXPECT_FALSE(AppIsSystemFolder(Target().string()));
}

TEST_F(AppSetupTest, TheDesktopEntriesAreValidAndGoAgain) {
  MakeDistribution();
  AppShortcutFolders folders{(m_dir.path() / "Desktop").string(), (m_dir.path() / "applications").string()};
  const std::string program = (Dist() / "trhound2").string();
  fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
  const std::vector<std::string> written = AppWriteDesktopEntries(program, u"TERRA-HOUND2", folders, true, true);
  ASSERT_EQ(written.size(), 3u);
  std::ifstream uninstall(written[2]);
  const std::string text((std::istreambuf_iterator<char>(uninstall)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Name=アンインストール TERRA-HOUND2"), std::string::npos) << text;
  EXPECT_NE(text.find("/UnSetup"), std::string::npos) << text;
  if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
    for (const std::string& path : written)
      EXPECT_EQ(std::system(("desktop-file-validate '" + path + "'").c_str()), 0) << path;
  }
  AppRemoveDesktopEntries(u"TERRA-HOUND2", folders);
  for (const std::string& path : written) EXPECT_FALSE(fs::exists(path)) << path;
}

}  // namespace
