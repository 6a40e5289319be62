#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/CTrHound2App.h"
#include "foundation/KwProfile.h"
#include "foundation/KwRecentFileList.h"
#include "app/AppTestFixture.h"
#include "ui/base/KwUiServices.h"

namespace {

class AppObjectTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    m_boxes = &KwInstallFake<KwFakeMessageBoxes>(KwUiServicesOf(*m_runtime).messageBoxes);
  }
  std::unique_ptr<CTrHound2App> MakeApp() {
    auto app = std::make_unique<CTrHound2App>(u"/opt/trhound2/bin/trhound2");
    auto record = [this](const char* name) {
      return [this, name] {
        m_slotsRun.emplace_back(name);
        return true;
      };
    };
    auto& s = app->Slots();
    s.setupDialog = record("setup");
    s.uninstallDialog = record("uninstall");
    s.createUiManagers = record("ui managers");
    s.createDocTemplate = record("document template");
    s.newDocument = record("new document");
    s.openOrImport = [this](const std::vector<KwString>& files) {
      m_opened = files;
      return true;
    };
    s.showMainWindow = record("main window");
    s.installKeyboardHook = record("keyboard hook");
    s.startUpdateCheck = record("update check");
    s.removeKeyboardHook = record("unhook");
    return app;
  }
  KwString Folder(const std::string& name) {
    std::filesystem::create_directories(File(name));
    return KwUtf8ToUtf16(File(name).string());
  }

  KwFakeMessageBoxes* m_boxes = nullptr;
  std::vector<std::string> m_slotsRun;
  std::vector<KwString> m_opened;
};

TEST_F(AppObjectTest, StartUpAndShutDownRunTheStepsInOrder) {
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance({}));
  EXPECT_EQ(m_slotsRun, (std::vector<std::string>{"ui managers", "document template", "new document",
                                                  "main window", "keyboard hook"}));
  const std::vector<std::string>& steps = app->StepsRun();
  const auto pos = [&](const char* name) { return std::find(steps.begin(), steps.end(), name) - steps.begin(); };
  EXPECT_LT(pos("command line"), pos("settings"));
  EXPECT_LT(pos("settings"), pos("temp folder"));
  EXPECT_LT(pos("system project"), pos("document template"));
  EXPECT_LT(pos("shell command"), pos("main window"));
  EXPECT_EQ(app->ExitInstance(), 0);
  EXPECT_EQ(m_slotsRun.back(), "unhook");
  EXPECT_EQ(steps.back(), "temporary files");
  // The data folder is the per-user configuration folder; the settings file is named after
  // the program and was written there.
  EXPECT_EQ(app->GetDataFolder(), KwUtf8ToUtf16((File("config") / "TrHound2").string()) + u"/");
  EXPECT_TRUE(std::filesystem::exists(File("config") / "TrHound2" / "trhound2.ini"));
  EXPECT_FALSE(app->SettingsFellBack());
  EXPECT_TRUE(m_boxes->shown.empty());
}

TEST_F(AppObjectTest, SetupAndUninstallEndTheStartUpAfterTheirDialog) {
  for (const char16_t* sw : {u"/INSTALL", u"-Uninstall"}) {
    m_slotsRun.clear();
    auto app = MakeApp();
    EXPECT_FALSE(app->InitInstance({sw}));
    ASSERT_EQ(m_slotsRun.size(), 1u);
    EXPECT_EQ(m_slotsRun[0], sw[1] == u'I' ? "setup" : "uninstall");
    app->ExitInstance();
  }
}

TEST_F(AppObjectTest, DefaultsOnFirstAndLaterStarts) {
  {
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(KwGetProfileInt(u"ScaleBar", u"Mode", 0), 1);
    EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"AlignLevel", 0), 4);
    EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"DefautlTextAlign", 0), 4);
    EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"TateItalic", 0), 1);
    EXPECT_EQ(KwGetProfileInt(u"AppEnv", u"InitInstance", 0), 1);
    app->ExitInstance();
  }
  // The user's own values survive a later start; the two per-run values are reset.
  for (const auto& [section, key, value] :
       std::vector<std::tuple<const char16_t*, const char16_t*, int>>{{u"ScaleBar", u"Mode", 0},
                                                                       {u"SystemEnvMgr", u"AlignLevel", 2},
                                                                       {u"SystemEnvMgr", u"DefautlTextAlign", 0},
                                                                       {u"SystemEnvMgr", u"TateItalic", 0},
                                                                       {u"KwGdi", u"Param31", 5},
                                                                       {u"TextPaint", u"EdgeFactor", 7}})
    KwWriteProfileInt(section, key, value);
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance({}));
  EXPECT_EQ(KwGetProfileInt(u"ScaleBar", u"Mode", -1), 0);
  EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"AlignLevel", -1), 2);
  EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"DefautlTextAlign", -1), 0);
  EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"TateItalic", -1), 0);
  EXPECT_EQ(KwGetProfileInt(u"KwGdi", u"Param31", -1), 0);
  EXPECT_EQ(KwGetProfileInt(u"TextPaint", u"EdgeFactor", -1), 2);
  EXPECT_EQ(KwGetProfileInt(u"AppEnv", u"InitInstance", 0), 2);
}

TEST_F(AppObjectTest, ReadOnlyDataFolderFallsBackToTheRegistryStore) {
  // A folder in the settings file's place stops every write, even for root.
  const KwString folder = Folder("readonly");
  std::filesystem::create_directories(File("readonly") / "trhound2.ini");
  for (const char16_t* setup : {u"", u"-Setup"}) {
    auto app = MakeApp();
    std::vector<KwString> args = {u"-prmdir", folder};
    if (*setup) args.push_back(setup);
    app->InitInstance(args);
    EXPECT_TRUE(app->SettingsFellBack());
    EXPECT_EQ(KwGetProfilePath(0), kKwProfileReg);
    // With the setup switch the UI kit still keeps its state in the program's own tree.
    EXPECT_EQ(app->UsesKitRegistry(), *setup == 0);
    app->ExitInstance();
  }
}

TEST_F(AppObjectTest, VersionTexts) {
  EXPECT_EQ(CTrHound2App::VersionText(2, 3, 1), u"Version 2.31");
  EXPECT_EQ(CTrHound2App::ShortVersionText(2, 3, 1), u"2.31");
  EXPECT_EQ(CTrHound2App::VersionText(10, 2, 13), u"Version 10.213");
}

TEST_F(AppObjectTest, TempFolderTestAndTempFiles) {
  EXPECT_TRUE(CTrHound2App::TestTempFolder(KwUtf8ToUtf16((File("t") / "made" / "here").string())));
  EXPECT_TRUE(std::filesystem::is_directory(File("t") / "made" / "here"));
  EXPECT_TRUE(std::filesystem::is_empty(File("t") / "made" / "here"));
  std::ofstream(File("plain")) << "x";
  EXPECT_FALSE(CTrHound2App::TestTempFolder(KwUtf8ToUtf16((File("plain") / "sub").string())));
  CTrHound2App app(u"/x/trhound2");
  std::ofstream(File("a.tmp")) << "a";
  std::ofstream(File("b.tmp")) << "b";
  EXPECT_EQ(app.AddTempFile(KwUtf8ToUtf16(File("a.tmp").string())), 0);
  app.AddTempFiles({KwUtf8ToUtf16(File("b.tmp").string()), u"/no/such/file"});
  app.DeleteTempFiles();
  EXPECT_FALSE(std::filesystem::exists(File("a.tmp")));
  EXPECT_FALSE(std::filesystem::exists(File("b.tmp")));
}

// ---- command line

TEST_F(AppObjectTest, CommandLineSwitches) {
  const KwString spaced = Folder("data folder");
  struct Case {
    KwString text;
    KwString file;  // empty: no open command
    int setup, uninstall;
    bool automated;
    bool prmdirTaken;
  };
  const std::vector<Case> cases = {
      {u"\"/home/u/my maps/a b.trh\" -prmdir \"" + spaced + u"\"", u"/home/u/my maps/a b.trh", 0, 0, false, true},
      {u"a.trh -prmdir", u"a.trh", 0, 0, false, false},
      {u"-prmdir /no/such/folder b.trh", u"b.trh", 0, 0, false, false},
      {u"first.trh second.trh", u"second.trh", 0, 0, false, false},
      {u"/INSTALL", u"", 1, 0, false, false},
      {u"-setup", u"", 1, 0, false, false},
      {u"/UnSetup", u"", 0, 1, false, false},
      {u"-Uninstall", u"", 0, 1, false, false},
      {u"-Embedding", u"", 0, 0, true, false},
      {u"-unknown \"\" ", u"", 0, 0, false, false},
      // A slash followed by no switch name is an absolute path.
      {u"/prmdir", u"", 0, 0, false, false},
      {u"/data/x.trh /Setup", u"/data/x.trh", 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KwUtf16ToUtf8(c.text));
    CTrHound2App app(u"/x/trhound2");
    CCommandLineInfo info;
    app.ParseCommandLine(c.text, info);
    EXPECT_EQ(info.shellCommand == CCommandLineInfo::FileOpen, !c.file.empty());
    EXPECT_EQ(info.fileName, c.file);
    EXPECT_EQ(app.SetupFlag(), c.setup);
    EXPECT_EQ(app.UninstallFlag(), c.uninstall);
    EXPECT_EQ(info.runAutomated, c.automated);
    EXPECT_EQ(app.GetDataFolder(), c.prmdirTaken ? spaced + u"/" : KwString());
  }
}

TEST_F(AppObjectTest, ShellCommandOpensTheLastFileAfterTheNewDocument) {
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance({u"one.trh", u"two.trh", u"-Embedding"}));
  ASSERT_EQ(m_opened.size(), 1u);
  EXPECT_EQ(m_opened[0], u"two.trh");
  // Without a main window the start-up ends.
  auto failing = MakeApp();
  failing->Slots().newDocument = [] { return false; };
  EXPECT_FALSE(failing->InitInstance({}));
}

// ---- opening by path and recent files

TEST_F(AppObjectTest, OpenDocumentAcceptsOnlyExistingFilesOfTheProgramsTypes) {
  UseSettings();
  CTrHound2App app(u"/x/trhound2");
  std::vector<std::pair<KwString, bool>> opened;
  app.Slots().openDocument = [&](const KwString& path, bool visible) {
    opened.emplace_back(path, visible);
    return reinterpret_cast<CTrHoundDoc*>(0x1);
  };
  for (const char* name : {"map.trh", "MAP2.TRH", "proj.vlt", "data.csv"}) std::ofstream(File(name)) << "x";
  const struct {
    std::string name;
    int result;
  } cases[] = {{"map.trh", 1}, {"MAP2.TRH", 1}, {"proj.vlt", 1}, {"data.csv", 0}, {"gone.trh", 0}};
  for (const auto& c : cases) {
    int result = -1;
    app.OpenDocumentEx(KwUtf8ToUtf16(File(c.name).string()).c_str(), result);
    EXPECT_EQ(result, c.result) << c.name;
  }
  int result = -1;
  EXPECT_EQ(app.OpenDocumentEx(nullptr, result), nullptr);
  app.OpenDocumentEx(u"@ATTACH-TrHound", result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened.back(), std::make_pair(KwString(u"@ATTACH-TrHound"), false));
  EXPECT_TRUE(opened[0].second);
}

TEST_F(AppObjectTest, RecentFiles) {
  UseSettings();
  CTrHound2App app(u"/x/trhound2");
  app.Slots().openDocument = [](const KwString&, bool) { return reinterpret_cast<CTrHoundDoc*>(0x1); };
  app.InitRecentFileList(10);
  EXPECT_FALSE(app.IsRecentFileEnabled());
  std::ofstream(File("kept.trh")) << "x";
  app.AddToRecentFileList(KwUtf8ToUtf16(File("gone.trh").string()));
  app.AddToRecentFileList(KwUtf8ToUtf16(File("kept.trh").string()));
  app.AddToRecentFileList(u"");
  EXPECT_TRUE(app.IsRecentFileEnabled());
  EXPECT_EQ(app.GetRecentFilePath(0), KwUtf8ToUtf16(File("kept.trh").string()));
  for (int index : {-1, 10}) EXPECT_EQ(app.GetRecentFilePath(index), u"") << index;
  // Commands past the list's ten entries do nothing.
  for (int id = 40811; id <= 40820; ++id) EXPECT_FALSE(app.OnOpenRecentFile(id)) << id;
  // A picked entry whose file was deleted leaves the list; an existing one stays.
  EXPECT_TRUE(app.OnOpenRecentFile(40802));
  EXPECT_TRUE(app.OnOpenRecentFile(40801));
  EXPECT_EQ(app.GetRecentFilePath(0), KwUtf8ToUtf16(File("kept.trh").string()));
  EXPECT_EQ(app.GetRecentFilePath(1), u"");
  // The list survives the exit.
  app.ExitInstance();
  CTrHound2App next(u"/x/trhound2");
  next.InitRecentFileList(10);
  EXPECT_EQ(next.GetRecentFilePath(0), KwUtf8ToUtf16(File("kept.trh").string()));
  next.ClearRecentFiles();
  EXPECT_FALSE(next.IsRecentFileEnabled());
}

// The desktop's own tools accept the registration: the launcher entry validates, and a file of
// the type is recognised and opened by the program in a private data folder.
TEST_F(AppObjectTest, DocumentTypeRegistrationSatisfiesTheDesktopTools) {
  const std::string data = File("data").string();
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  CTrHound2App app(u"/opt/trhound2/bin/trhound2");
  KwString error;
  const bool registered = app.RegisterDocumentType(u"TrHound2.Document", u".trh", 0, nullptr, 0, error);
  auto run = [&](const std::string& command) {
    std::string out;
    const std::string line = "XDG_DATA_HOME='" + data + "' XDG_CURRENT_DESKTOP=GNOME " + command + " 2>&1";
    if (FILE* p = popen(line.c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, p)) out += buffer;
      if (pclose(p) != 0) out += "<failed>";
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  std::ofstream(File("map.trh")) << "x";
  const std::string validate = run("desktop-file-validate '" + data + "/applications/TrHound2.Document.desktop'");
  const std::string type = run("xdg-mime query filetype '" + File("map.trh").string() + "'");
  const std::string handler = run("xdg-mime query default application/x-trhound2.document");
  unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(registered) << KwUtf16ToUtf8(error);
  EXPECT_EQ(validate, "");
  EXPECT_EQ(type, "application/x-trhound2.document");
  EXPECT_EQ(handler, "TrHound2.Document.desktop");
}

}  // namespace
