#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "ModelXmlTestUtil.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwStartup.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwUnzip.h"
#include "foundation/KwWriteFault.h"
#include "model/base/VltBase.h"
#include "model/base/VltBaseFile.h"
#include "model/base/VltFileError.h"
#include "model/base/VltSection.h"
#include "model/base/VltXmlWrite.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A model object whose body is one text; its XML element carries the text too.
struct TextObject : VltBase {
  KwString text;
  bool failWrite = false;
  bool WriteBody(CFile& file, int32_t* error, KwProgress*) override {
    if (failWrite) {
      if (error) *error = kVltErrWriteFailed;
      return false;
    }
    WriteString(file, text, 0);
    return true;
  }
  bool ReadBody(CFile& file, int32_t*, KwProgress*) override { return ReadString(file, text, 0) > 0; }
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress*) override {
    writer.PrintLine(depth, u"<Text Value=\"%s\">", XmlEscapeAttr(text));
    static_cast<VltXmlWrite&>(writer).WriteMemo(depth + 1, u"メモ");
    writer.PrintLine(depth, u"</Text>");
    return true;
  }
  int32_t ReadXmlElement(const COXParserElement* e, VltBaseParser*) override {
    if (e->GetName() == u"Text") text = XmlUnescape(e->GetAttribute(0)->GetText());
    return 1;
  }
};

class BaseFile : public ::testing::Test {
 protected:
  void SetUp() override { KwFoundationStartup(runtime); }
  void TearDown() override {
    VltSetSaveFaultHook(nullptr);
    KwSetWriteBudgetForTesting(-1);
    KwSetTempFolderForTesting(KwString());
  }
  KwString P(const std::string& name) const { return KwUtf8ToUtf16((dir / name).string()); }
  KwString Load(const std::string& name, int32_t* error = nullptr) {
    TextObject object;
    return object.LoadFile(P(name), error, nullptr) ? object.text : u"<failed>";
  }
  bool Save(const std::string& name, const KwString& text, int32_t* generation = nullptr, int32_t* error = nullptr) {
    TextObject object;
    object.text = text;
    return object.SaveFileAs(P(name), generation, 0, error, nullptr);
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
  }
  Runtime runtime;
  trh_test::TempDir dir;
};

}  // namespace

TEST_F(BaseFile, ZipNames) {
  struct Case {
    const char16_t* path;
    bool zip;
  };
  const Case cases[] = {{u"a/town.navzz", true}, {u"town.NAVZZ", true}, {u"x.xzz", true},  {u"x.atav", true},
                        {u"x.ATAV", true},       {u"x.zz", false},      {u"x.nav", false}, {u"navzz", false}};
  for (const Case& c : cases) EXPECT_EQ(VltIsZipName(c.path), c.zip) << KwUtf16ToUtf8(c.path);
}

TEST_F(BaseFile, SaveKeepsGenerationsAndLoadBindsToTheBaseName) {
  ASSERT_TRUE(Save("town.nav", u"v0"));
  ASSERT_TRUE(Save("town$1.nav", u"g1"));
  ASSERT_TRUE(Save("town$2.nav", u"g2"));
  int32_t generation = 0;
  TextObject object;
  object.text = u"v1";
  object.SetModified(1);
  ASSERT_TRUE(object.SaveFileAs(P("town.nav"), &generation, 0, nullptr, nullptr));
  EXPECT_EQ(generation, 3);
  EXPECT_EQ(Load("town.nav"), u"v1");
  EXPECT_EQ(Load("town$3.nav"), u"v0");
  EXPECT_FALSE(object.IsModified());
  EXPECT_EQ(object.GetPathName(), P("town.nav"));
  EXPECT_EQ(Files(), (std::set<std::string>{"town.nav", "town$1.nav", "town$2.nav", "town$3.nav"}));

  TextObject loaded;
  ASSERT_TRUE(loaded.LoadFile(P("town$3.nav"), nullptr, nullptr));
  EXPECT_EQ(loaded.GetPathName(), P("town.nav"));
  EXPECT_EQ(loaded.GetGeneration(), 3);
  EXPECT_EQ(loaded.GetCurrentFilePath(), P("town$3.nav"));
  EXPECT_NE(loaded.GetTimeStamp(1), 0);
}

TEST_F(BaseFile, ASaveKeepsTheFilesPermissions) {
  ASSERT_TRUE(Save("town.nav", u"v0"));
  ::chmod((dir / "town.nav").c_str(), 0640);
  ASSERT_TRUE(Save("town.nav", u"v1"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "town.nav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(BaseFile, ZippedFilesHoldOneEntry) {
  ASSERT_TRUE(Save("Town.navzz", u"zipped"));
  KwUnzip unzip;
  ASSERT_EQ(unzip.Open(P("Town.navzz")), 1);
  std::vector<KwString> names;
  unzip.GetEntryNames(names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], u"town.nav");
  unzip.Close();
  EXPECT_EQ(Load("Town.navzz"), u"zipped");
  EXPECT_EQ(Files(), std::set<std::string>{"Town.navzz"});

  // A zip name whose file is no archive is read as an ordinary file.
  ASSERT_TRUE(Save("plain.nav", u"plain"));
  fs::rename(dir / "plain.nav", dir / "plain.navzz");
  EXPECT_EQ(Load("plain.navzz"), u"plain");
}

TEST_F(BaseFile, FailuresGiveTheirCodes) {
  int32_t error = 0;
  TextObject object;
  EXPECT_FALSE(object.SaveFile(u"", &error, nullptr));
  EXPECT_EQ(error, kVltErrCannotCreate);
  EXPECT_TRUE(Files().empty());

  error = 0;
  EXPECT_EQ(Load("missing.nav", &error), u"<failed>");
  EXPECT_EQ(error, kVltErrCannotOpen);
  EXPECT_FALSE(VltFileErrorText(kVltErrCannotOpen).empty());

  // An address is never fetched by the loader: it is a local name that does not exist.
  error = 0;
  EXPECT_FALSE(object.LoadFile(u"http://127.0.0.1:9/town.nav", &error, nullptr));
  EXPECT_EQ(error, kVltErrCannotOpen);

  error = 0;
  object.failWrite = true;
  EXPECT_FALSE(object.SaveFile(P("town.nav"), &error, nullptr));
  EXPECT_EQ(error, kVltErrWriteFailed);
  EXPECT_TRUE(Files().empty());
}

TEST_F(BaseFile, AFailureAtEveryStepLeavesTheOldFileWhole) {
  static VltSaveStep s_failAt;
  for (int generations = 0; generations < 2; ++generations) {
    for (int step = 0; step < int(VltSaveStep::kCount); ++step) {
      // Without a generation (and no disposal mode) no old file is kept: there is no such step.
      if (!generations && step == int(VltSaveStep::kKeepOld)) continue;
      SCOPED_TRACE(testing::Message() << "step " << step << " generations " << generations);
      fs::remove_all(dir.path());
      fs::create_directories(dir.path());
      ASSERT_TRUE(Save("town.nav", u"old"));
      const std::string before = trh_test::ReadFileBytes(dir / "town.nav");
      s_failAt = VltSaveStep(step);
      VltSetSaveFaultHook([](VltSaveStep s) { return s == s_failAt; });
      int32_t generation = 0;
      int32_t error = 0;
      TextObject object;
      object.text = u"new";
      EXPECT_FALSE(object.SaveFileAs(P("town.nav"), generations ? &generation : nullptr, 0, &error, nullptr));
      EXPECT_NE(error, 0);
      VltSetSaveFaultHook(nullptr);
      EXPECT_EQ(trh_test::ReadFileBytes(dir / "town.nav"), before);
      EXPECT_EQ(Files(), std::set<std::string>{"town.nav"});  // no temporary or half generation left
    }
  }
}

// A disk that fills up during a save, in each form and at several points of the body
// (nothing written, inside the first buffer, after it): the save fails, says the disk is
// full, and the old file stays whole with nothing left beside it.
TEST_F(BaseFile, AFullDiskLeavesTheOldFileWholeAndSaysSo) {
  const std::pair<const char*, bool> forms[] = {{"town.nav", false}, {"town.navzz", false}, {"town.xml", true}};
  for (const auto& [name, xml] : forms) {
    for (const int64_t budget : {0, 100, 100000}) {
      SCOPED_TRACE(testing::Message() << name << " budget " << budget);
      fs::remove_all(dir.path());
      fs::create_directories(dir.path());
      TextObject object;
      auto save = [&](int32_t* error) {
        return xml ? object.SaveXmlFile(P(name), error, nullptr, 0) : object.SaveFileAs(P(name), nullptr, 0, error, nullptr);
      };
      object.text = u"old";
      ASSERT_TRUE(save(nullptr));
      const std::string before = trh_test::ReadFileBytes(dir / name);
      object.text = KwString(200000, u'地');
      int32_t error = 0;
      KwSetWriteBudgetForTesting(budget);
      const bool saved = save(&error);
      KwSetWriteBudgetForTesting(-1);
      EXPECT_FALSE(saved);
      EXPECT_EQ(error, kVltErrWriteFailed);
      EXPECT_EQ(KwGetLastError().code, ENOSPC);
      EXPECT_EQ(trh_test::ReadFileBytes(dir / name), before);
      EXPECT_EQ(Files(), std::set<std::string>{name});
    }
  }
}

// A zipped file's body is written beside the target, never in the temporary folder: the
// archive is made on the file system it will stand on.
TEST_F(BaseFile, AZippedSaveWritesItsBodyBesideTheTarget) {
  static fs::path s_target, s_temp;
  static std::set<std::string> s_besideTarget, s_inTemp;
  trh_test::TempDir temp;
  s_target = dir.path();
  s_temp = temp.path();
  KwSetTempFolderForTesting(KwUtf8ToUtf16(temp.path().string()));
  ASSERT_TRUE(Save("Town.navzz", u"old"));
  // Just before the archive is made, the body is complete and lies where it was written.
  VltSetSaveFaultHook([](VltSaveStep step) {
    if (step == VltSaveStep::kReplace) {
      for (const auto& e : fs::directory_iterator(s_target)) s_besideTarget.insert(e.path().filename().string());
      for (const auto& e : fs::recursive_directory_iterator(s_temp)) s_inTemp.insert(e.path().filename().string());
    }
    return false;
  });
  ASSERT_TRUE(Save("Town.navzz", u"new"));
  VltSetSaveFaultHook(nullptr);
  EXPECT_EQ(s_besideTarget.size(), 2u);  // the old archive and the new body
  EXPECT_TRUE(s_inTemp.empty());
  EXPECT_EQ(Load("Town.navzz"), u"new");
  EXPECT_EQ(Files(), std::set<std::string>{"Town.navzz"});
}

TEST_F(BaseFile, EndingTheProcessInTheMiddleOfASaveNeverDamagesTheTarget) {
  static VltSaveStep s_dieAt;
  for (int step = 0; step < int(VltSaveStep::kCount); ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    ASSERT_TRUE(Save("town.nav", u"old"));
    s_dieAt = VltSaveStep(step);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      VltSetSaveFaultHook([](VltSaveStep s) {
        if (s == s_dieAt) ::_exit(7);  // the process ends here, with no clean-up at all
        return false;
      });
      int32_t generation = 0;
      TextObject object;
      object.text = u"new";
      object.SaveFileAs(P("town.nav"), &generation, 0, nullptr, nullptr);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(Load("town.nav"), u"old");
  }
}

TEST_F(BaseFile, WorkingCopiesAreRemovedByTheNextSave) {
  TextObject object;
  object.text = u"draft";
  ASSERT_TRUE(object.SaveWorkingCopy(P("town.wc"), nullptr, nullptr));
  EXPECT_EQ(object.GetTempPathName(), P("town.wc"));
  EXPECT_TRUE(object.GetRawPathName().empty());
  EXPECT_EQ(Load("town.wc"), u"draft");
  ASSERT_TRUE(object.SaveWorkingCopy(u"", nullptr, nullptr));  // again to the same copy
  ASSERT_TRUE(object.SaveFile(P("town.nav"), nullptr, nullptr));
  EXPECT_EQ(Files(), std::set<std::string>{"town.nav"});
  EXPECT_TRUE(object.GetTempPathName().empty());
}

TEST_F(BaseFile, XmlFilesInEachEncodingAreWellFormedAndReadBack) {
  struct Case {
    int32_t flags;
    const char* declaration;
    bool bom;
  };
  const Case cases[] = {{0, "utf-8", false}, {1, "UTF-16", true}, {3, "Shift_JIS", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    TextObject object;
    object.text = u"駅 & <道>";
    object.SetPathName(P("keep.nav"));
    object.ClearModified();
    ASSERT_TRUE(object.SaveXmlFile(P("town.xml"), nullptr, nullptr, c.flags));
    EXPECT_EQ(object.GetRawPathName(), P("keep.nav"));
    EXPECT_FALSE(object.IsModified());
    const std::string bytes = trh_test::ReadFileBytes(dir / "town.xml");
    EXPECT_EQ(bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE, c.bom);
    if (!c.bom) {
      EXPECT_NE(bytes.find(c.declaration), std::string::npos);
    }
    EXPECT_TRUE(model_xml_test::XmlLintAccepts(dir / "town.xml"));
    TextObject back;
    ASSERT_TRUE(back.ReadXmlFilePath(P("town.xml"), nullptr, nullptr, nullptr));
    EXPECT_EQ(back.text, u"駅 & <道>");
  }
  VltSetSaveFaultHook([](VltSaveStep s) { return s == VltSaveStep::kReplace; });
  int32_t error = 0;
  TextObject object;
  EXPECT_FALSE(object.SaveXmlFile(P("town.xml"), &error, nullptr, 0));
  EXPECT_EQ(error, kVltErrCannotMoveIntoPlace);
  EXPECT_EQ(Files(), std::set<std::string>{"town.xml"});
}

TEST_F(BaseFile, LinkedObjectsLoadOnceAndRetryAfterAFailure) {
  ASSERT_TRUE(Save("linked.nav", u"data"));
  TextObject object;
  object.SetPathName(P("linked.nav"));
  EXPECT_FALSE(object.LoadLinked(0, nullptr));  // link mode 0
  object.SetLinkMode(VltBase::kLinkNotLoaded);
  object.SetKey(u"@ReadInfo", u"x");
  ASSERT_TRUE(object.LoadLinked(0, nullptr));
  EXPECT_EQ(object.GetLinkMode(), VltBase::kLinkLoaded);
  EXPECT_EQ(object.text, u"data");
  EXPECT_EQ(object.GetKey(u"@ReadInfo", u"none"), u"none");
  EXPECT_FALSE(object.LoadLinked(0, nullptr));  // already loaded

  TextObject missing;
  missing.SetPathName(P("gone.nav"));
  missing.SetLinkMode(VltBase::kLinkNotLoaded);
  EXPECT_FALSE(missing.LoadLinked(0, nullptr));
  EXPECT_EQ(missing.GetLinkMode(), VltBase::kLinkNotLoaded);
}

TEST_F(BaseFile, TheDisposalModeDisposesOfTheReplacedFileAfterwards) {
  ASSERT_TRUE(Save("town.nav", u"old"));
  {
    VltOldFileDisposalScope scope(kKwDeleteClearReadOnly);
    EXPECT_EQ(VltGetOldFileDisposal(), kKwDeleteClearReadOnly);
    ASSERT_TRUE(Save("town.nav", u"new"));
  }
  EXPECT_EQ(VltGetOldFileDisposal(), 0);
  EXPECT_EQ(Load("town.nav"), u"new");
  EXPECT_EQ(Files(), std::set<std::string>{"town.nav"});
}
