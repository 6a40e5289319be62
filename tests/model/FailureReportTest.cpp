// How a failure reaches the user, end to end: the status code a model operation answers,
// the Japanese text shown for it with the detail below, and the detail in the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "VltLayerTestUtil.h"
#include "foundation/KwLog.h"
#include "foundation/KwProgress.h"
#include "model/base/VltBaseFile.h"
#include "model/base/VltFileError.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/project/file/VltProjectFile.h"
#include "platform/KwLastError.h"
#include "support/TestSupport.h"
#include "tests/model/ProjectTestFixture.h"

namespace {

namespace fs = std::filesystem;
using layer_test::AddPnt;
using layer_test::AddSquareArc;

KwString Native(const fs::path& p) { return KwUtf8ToUtf16(p.string()); }

std::unique_ptr<VltLayer> Layer(const char16_t* name, int points) {
  auto layer = std::make_unique<VltLayer>();
  layer->SetName(name);
  for (int i = 0; i < points; ++i) AddPnt(*layer, {140.0 + i * 0.01, 35.0, 0});
  AddSquareArc(*layer, 139.0, 35.0, 0.5);
  return layer;
}

class FailureReportTest : public model_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    logPath = dir / "trhound.log";
    KwLogOpen(Native(logPath).c_str(), 0);
  }
  void TearDown() override {
    KwLogClose();
    ProjectTest::TearDown();
  }
  std::string Log() const {
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A folder the save cannot create a file in: a read-only folder, or (where the tests run
  // as root, whom no mode bit stops) a folder of the kernel's that takes no files. Empty
  // when neither is to be had.
  fs::path ReadOnlyFolder() {
    if (geteuid() != 0) {
      const fs::path folder = dir / "read-only";
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      return folder;
    }
    const fs::path sys = "/sys";
    const std::string probe = (sys / "trhound-probe").string();
    if (std::FILE* f = std::fopen(probe.c_str(), "w")) {
      std::fclose(f);
      std::remove(probe.c_str());
      return {};
    }
    return fs::is_directory(sys) ? sys : fs::path();
  }

  trh_test::TempDir dir;
  fs::path logPath;
};

TEST_F(FailureReportTest, FivePathsAnswerACodeAJapaneseTextAndALoggedDetail) {
  // A saved project with linked and embedded layers, read by the paths below.
  const fs::path projectPath = dir / "p.vlt";
  {
    auto saved = std::make_unique<VltMgr>(1);
    for (int i = 0; i < 5; ++i) saved->AddLayer(Layer(u"L", 200).release());
    int32_t error = 0;
    ASSERT_TRUE(saved->SaveFile(Native(projectPath), &error, nullptr)) << error;
  }
  // A layer file damaged in its item blocks.
  const fs::path layerPath = dir / "damaged.nav";
  {
    int32_t error = 0;
    ASSERT_TRUE(Layer(u"壊", 50)->SaveFile(Native(layerPath), &error, nullptr)) << error;
    std::vector<char> bytes(fs::file_size(layerPath));
    std::ifstream(layerPath, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(bytes.size() / 2);
    std::ofstream(layerPath, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  }
  // A project linking a layer that lies outside its folder.
  trh_test::TempDir elsewhere;
  const fs::path outsideLayer = elsewhere.path() / "outside.nav";
  const fs::path linkingPath = dir / "linking.vlt";
  {
    int32_t error = 0;
    ASSERT_TRUE(Layer(u"外", 3)->SaveFile(Native(outsideLayer), &error, nullptr)) << error;
    auto linking = std::make_unique<VltMgr>(1);
    auto* linked = new VltLayer();
    linked->SetPathName(Native(outsideLayer));
    linking->AddLayer(linked);
    linking->AddLayer(Layer(u"内", 3).release());
    ASSERT_TRUE(linking->SaveFile(Native(linkingPath), &error, nullptr)) << error;
  }
  const fs::path readOnly = ReadOnlyFolder();
  if (readOnly.empty()) GTEST_SKIP() << "no folder here refuses a new file";

  struct Case {
    const char* path;
    int32_t code;
    const char* detail;  // a part of the detail the text and the log show
    std::function<bool(int32_t*)> run;
  } cases[] = {
      {"project open of a missing file", kVltErrCannotOpen, "No such file or directory",
       [&](int32_t* error) { return VltMgr(1).LoadFile(Native(dir / "missing.vlt"), error, nullptr); }},
      {"save into a read-only folder", kVltErrCannotCreate, "ermission denied",
       [&](int32_t* error) { return Layer(u"L", 3)->SaveFile(Native(readOnly / "new.nav"), error, nullptr); }},
      {"damaged layer", kVltErrReadFailed,
       "layer file:", [&](int32_t* error) { return VltLayer().LoadFile(Native(layerPath), error, nullptr); }},
      {"refused link", kVltErrCannotOpen, "outside.nav",
       [&](int32_t* error) {
         // The project opens; the refused layer is a placeholder whose state says why.
         VltMgr project(1);
         if (!project.LoadFile(Native(linkingPath), error, nullptr)) return true;
         for (const VltFileStatus& state : project.GetFileStates())
           if (state.error) *error = state.error;
         return *error == 0;
       }},
      {"cancelled read", kVltErrCancelledRead, "cancelled",
       [&](int32_t* error) {
         model_test::StopAtThird progress;
         return VltMgr(1).LoadFile(Native(projectPath), error, &progress);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    KwClearLastError();
    int32_t error = kVltErrNone;
    EXPECT_FALSE(c.run(&error));
    ASSERT_EQ(error, c.code);
    EXPECT_EQ(KwGetLastError().status, c.code);
    const KwString shown = VltReportFailure(error);
    const KwString japanese = VltFileErrorText(c.code);
    ASSERT_FALSE(japanese.empty());
    EXPECT_EQ(shown.rfind(japanese.substr(0, japanese.find(u'\r')), 0), 0u) << KwUtf16ToUtf8(shown);
    EXPECT_NE(shown.find(KwUtf8ToUtf16(c.detail)), KwString::npos) << KwUtf16ToUtf8(shown);
    const std::string line = "error " + std::to_string(c.code) + ": ";
    const std::string log = Log();
    const size_t at = log.rfind(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find(c.detail, at), std::string::npos) << log;
  }
}

TEST_F(FailureReportTest, ASaveThatFailsNeverAnswersNoError) {
  const fs::path readOnly = ReadOnlyFolder();
  auto layer = Layer(u"L", 3);
  struct Save {
    const char* name;
    std::function<bool(const fs::path& stem, int32_t*)> run;
  } saves[] = {
      {"binary", [&](const fs::path& stem, int32_t* e) { return layer->SaveFile(Native(stem) + u".nav", e, nullptr); }},
      {"zipped",
       [&](const fs::path& stem, int32_t* e) { return layer->SaveFile(Native(stem) + u".navzz", e, nullptr); }},
      {"XML",
       [&](const fs::path& stem, int32_t* e) { return layer->SaveXmlFile(Native(stem) + u".navex", e, nullptr, 0); }},
      {"working copy",
       [&](const fs::path& stem, int32_t* e) { return layer->SaveWorkingCopy(Native(stem) + u".tmp", e, nullptr); }},
  };
  // Each step of a save made to fail in turn, then a folder that takes no new file.
  static int s_failAt;
  VltSetSaveFaultHook([](VltSaveStep step) { return int(step) == s_failAt; });
  for (const Save& s : saves) {
    for (s_failAt = 0; s_failAt <= int(VltSaveStep::kCount); ++s_failAt) {
      const bool inReadOnly = s_failAt == int(VltSaveStep::kCount);
      if (inReadOnly && readOnly.empty()) continue;
      SCOPED_TRACE(testing::Message() << s.name << (inReadOnly ? " read-only folder" : " step ") << s_failAt);
      int32_t error = kVltErrNone;
      KwClearLastError();
      if (s.run(inReadOnly ? readOnly / "layer" : dir / "layer", &error)) continue;  // a step this form has not
      EXPECT_NE(error, kVltErrNone);
      EXPECT_EQ(KwGetLastError().status, error);
      EXPECT_FALSE(VltFileErrorText(error).empty()) << error;
    }
  }
  VltSetSaveFaultHook(nullptr);
}

TEST(VltFailureText, TheCodesTextLeadsAndTheDetailFollowsOnItsOwnLines) {
  EXPECT_EQ(VltFailureText(kVltErrBroken, u"layer file: a node names a missing arc"),
            u"データの内容が壊れています\r\n\r\nlayer file: a node names a missing arc");
  // A text that ends in a line break gets no second one.
  EXPECT_EQ(VltFailureText(kVltErrReadFailed, u"x"),
            u"ファイルからの読み込みに失敗しました（データの内容が壊れているかもしれません）\r\n\r\nx");
  EXPECT_EQ(VltFailureText(kVltErrLinkFailed, u"only the detail"), u"only the detail");
  EXPECT_EQ(VltFailureText(kVltErrNoData, u""), u"有効なデータがありません");
}

TEST(VltFail, KeepsTheReasonALowerCallGaveAndAgreesWithTheOutput) {
  KwClearLastError();
  KwSetLastErrorFromErrno(ENOSPC, u"/data/map.nav");
  int32_t error = 0;
  EXPECT_EQ(VltFail(&error, kVltErrWriteFailed), 0);
  EXPECT_EQ(error, kVltErrWriteFailed);
  EXPECT_EQ(KwGetLastError().code, ENOSPC);
  EXPECT_EQ(KwGetLastError().status, kVltErrWriteFailed);
  EXPECT_NE(KwGetLastError().message.find(u"/data/map.nav"), KwString::npos);
  // Passed up with another code, the first detail stays; a new detail replaces it.
  VltFail(&error, kVltErrCannotMoveIntoPlace);
  EXPECT_EQ(KwGetLastError().status, kVltErrCannotMoveIntoPlace);
  EXPECT_NE(KwGetLastError().message.find(u"/data/map.nav"), KwString::npos);
  VltFail(nullptr, kVltErrBroken, u"a new reason");
  EXPECT_EQ(KwGetLastError().message, u"a new reason");
  EXPECT_EQ(KwGetLastError().code, kKwErrBadFormat);
  // A report for another code than the last error's shows no detail of another failure.
  EXPECT_EQ(VltReportFailure(kVltErrCannotOpen), VltFailureText(kVltErrCannotOpen, u""));
}

}  // namespace
