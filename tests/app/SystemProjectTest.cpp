#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell/CTrHound2App.h"
#include "foundation/KwProfile.h"
#include "app/AppTestFixture.h"
#include "resources/sysproject/SystemProjectTemplate.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class SystemProjectTest : public AppRuntimeTest {
 protected:
  // An application whose data folder is the test folder, with the settings there.
  std::unique_ptr<CTrHound2App> App() {
    auto app = std::make_unique<CTrHound2App>(u"/opt/trhound2/trhound2");
    CCommandLineInfo info;
    app->ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(m_dir.path().string()) + u"\"", info);
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
    return app;
  }
  fs::path Saved() const { return File("trhound2.trh"); }
  static uint8_t ShapeFlags(const CTrHound2App& app) {
    return app.GetMgr()->GetDispMode()->Block()[DispModeBlockAt::ShapeFlags];
  }
  // A saved copy with a marker in its status-bar setting and the given shape flags.
  void WriteSavedCopy(int marker, uint8_t shapeFlags) {
    auto app = App();
    app->LoadSystemProject(1);
    app->GetMgr()->GetSysEnv()->StatusBar3 = marker;
    app->GetMgr()->GetDispMode()->Block()[DispModeBlockAt::ShapeFlags] = shapeFlags;
    app->GetMgr()->SetModified(1);
    app->CloseSystemProject();
  }
};

TEST_F(SystemProjectTest, TheBuiltInCopyIsTheGeneratorsOutput) {
  const fs::path stored = trh_test::TestDataDir().parent_path().parent_path() / "resources/data/VltMgr-CPZ/TRHOUND_VLT";
  // The stored form carries the time it was written, so the two are compared as read back.
  const auto read = [](const std::string& bytes) {
    CMemFile in;
    in.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.SeekToBegin();
    auto project = std::make_unique<VltMgr>();
    int32_t error = 0;
    EXPECT_TRUE(project->ReadBody(in, &error, nullptr)) << error;
    return project;
  };
  const std::vector<uint8_t> built = BuildSystemProjectBody();
  ASSERT_FALSE(built.empty());
  const auto a = read(trh_test::ReadFileBytes(stored));
  const auto b = read(std::string(built.begin(), built.end()));
  const char* hint = "regenerate with trh_gen_sysproject resources/data/VltMgr-CPZ/TRHOUND_VLT";
  EXPECT_EQ(a->GetName(), b->GetName()) << hint;
  EXPECT_EQ(a->GetName(), kSystemProjectName);
  ASSERT_EQ(a->GetDispModeCount(), b->GetDispModeCount()) << hint;
  for (int32_t i = 0; i < a->GetDispModeCount(); ++i)
    EXPECT_EQ(a->GetDispModeAt(i)->Block().Bytes, b->GetDispModeAt(i)->Block().Bytes) << i << " " << hint;
  EXPECT_EQ(a->GetDispMode()->Block().Bytes, b->GetDispMode()->Block().Bytes) << hint;
  EXPECT_EQ(a->GetSysEnv()->StatusBar1, b->GetSysEnv()->StatusBar1) << hint;
  EXPECT_EQ(a->GetSysEnv()->StatusBar2, b->GetSysEnv()->StatusBar2) << hint;
  EXPECT_EQ(a->GetRenderParamsCount(), b->GetRenderParamsCount()) << hint;
}

TEST_F(SystemProjectTest, FirstStartLoadsTheBuiltInCopyAndWritesNothing) {
  auto app = App();
  app->LoadSystemProject(0);
  ASSERT_NE(app->GetMgr(), nullptr);
  EXPECT_EQ(VltMgr::GetSystemProject(), app->GetMgr());
  EXPECT_EQ(app->GetMgr()->GetDispModeCount(), 4);
  EXPECT_EQ(app->GetMgr()->GetSysEnv()->StatusBar1, 2);
  EXPECT_EQ(app->GetMgr()->GetSysEnv()->StatusBar2, 4);
  EXPECT_EQ(ShapeFlags(*app), 7);
  EXPECT_EQ(KwGetProfileInt(u"App", u"SysMgr", 0), 105);
  app->CloseSystemProject();
  EXPECT_EQ(VltMgr::GetSystemProject(), nullptr);
  EXPECT_FALSE(fs::exists(Saved()));
}

TEST_F(SystemProjectTest, AChangedProjectIsSavedAtExitAndReadAtTheNextStart) {
  KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
  KwWriteProfileInt(u"App", u"SysMgr", 105);
  WriteSavedCopy(9, 3);
  ASSERT_TRUE(fs::exists(Saved()));
  auto app = App();
  app->LoadSystemProject(0);
  EXPECT_EQ(app->GetMgr()->GetSysEnv()->StatusBar3, 9);
  EXPECT_EQ(ShapeFlags(*app), 3);  // a non-zero byte is kept
  // Reset 1 overwrites the saved copy with the built-in one at once.
  app->LoadSystemProject(1);
  EXPECT_EQ(app->GetMgr()->GetSysEnv()->StatusBar3, 0);
  app->CloseSystemProject();
  auto next = App();
  next->LoadSystemProject(0);
  EXPECT_EQ(next->GetMgr()->GetSysEnv()->StatusBar3, 0);
}

TEST_F(SystemProjectTest, ShapeFlagsZeroBecomeSeven) {
  KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
  KwWriteProfileInt(u"App", u"SysMgr", 105);
  WriteSavedCopy(5, 0);
  auto app = App();
  app->LoadSystemProject(0);
  EXPECT_EQ(app->GetMgr()->GetSysEnv()->StatusBar3, 5);
  EXPECT_EQ(ShapeFlags(*app), 7);
}

TEST_F(SystemProjectTest, ADamagedCopyGivesTheBuiltInOneSilently) {
  KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
  KwWriteProfileInt(u"App", u"SysMgr", 105);
  for (const std::string& content : {std::string(), std::string("not a project"), std::string(5000, '\xff')}) {
    std::ofstream(Saved(), std::ios::binary) << content;
    auto app = App();
    app->LoadSystemProject(0);
    ASSERT_NE(app->GetMgr(), nullptr);
    EXPECT_EQ(app->GetMgr()->GetDispModeCount(), 4);
  }
}

TEST_F(SystemProjectTest, AnOutdatedSavedCopyIsMovedAsideWhenTheBuiltInOneReplacesIt) {
  KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
  KwWriteProfileInt(u"App", u"SysMgr", 105);
  WriteSavedCopy(9, 3);
  KwWriteProfileInt(u"App", u"SysMgr", 104);
  auto app = App();
  app->LoadSystemProject(0);
  EXPECT_EQ(app->GetMgr()->GetSysEnv()->StatusBar3, 0);
  app->CloseSystemProject();
  // The next start, now with stamp 105, does not read the outdated copy again; it is kept.
  EXPECT_FALSE(fs::exists(Saved()));
  int backups = 0;
  for (const auto& entry : fs::directory_iterator(m_dir.path()))
    backups += entry.path().filename().string().starts_with("trhound2.trh.") && entry.path().extension() == ".bak";
  EXPECT_EQ(backups, 1);
  auto next = App();
  next->LoadSystemProject(0);
  EXPECT_EQ(next->GetMgr()->GetSysEnv()->StatusBar3, 0);
}

}  // namespace
