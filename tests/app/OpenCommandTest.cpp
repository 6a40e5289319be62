// The open command over a document: which question it asks, what it refuses with which
// message, what it remembers, and that a declined save question does not outlive a failed open.
#include <filesystem>
#include <fstream>

#include "app/shell/AppCommands.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "ui/base/KwCommandRouter.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

class OpenCommandTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    services.endMouseTools = [this] { ++toolsEnded; };
    services.showPage = [this](const KwString& path) {
      pages.push_back(path);
      return true;
    };
  }
  KwString File(const char* name) const { return KwUtf8ToUtf16(Path(name)); }
  // A project with one layer of streets, saved under `name`; the document is left with it.
  KwString SavedProject(const char* name) {
    AddSampleData();
    const KwString path = File(name);
    EXPECT_EQ(doc->SaveProject({path}), 1);
    return path;
  }
  static KwString LastPath() {
    KwString last;
    KwGetProfileString(last, u"TrHound", u"LastPath", u"");
    return last;
  }
  int Open(const std::vector<KwString>& paths) { return OpenOrImportFilesIn(doc.get(), paths, services); }

  AppOpenServices services;
  int toolsEnded = 0;
  std::vector<KwString> pages;
};

TEST_F(OpenCommandTest, TheOpenModifiedProjectsOwnPathAsksToDiscardNotToSave) {
  const KwString path = SavedProject("town.trh");
  doc->GetMgr()->SetModified(1);
  VltMgr* before = doc->GetMgr();

  boxes->answers = {IDNO};
  EXPECT_EQ(Open({path}), kAppCmdDeclined);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, kOpenDiscardQuestion);
  EXPECT_EQ(boxes->shown[0].type & 0xF, MB_YESNO);
  EXPECT_EQ(doc->GetMgr(), before);
  EXPECT_EQ(toolsEnded, 0);

  // Yes reloads the file without the save question (the path's case does not matter).
  KwString upper = path;
  upper.replace(upper.size() - 4, 4, u".TRH");
  std::filesystem::rename(Path("town.trh"), Path("town.TRH"));
  boxes->answers = {IDYES};
  EXPECT_EQ(Open({upper}), kAppCmdDone);
  EXPECT_EQ(boxes->shown.size(), 2u);
  EXPECT_NE(doc->GetMgr(), before);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(LastPath(), upper);
  EXPECT_EQ(toolsEnded, 1);
}

TEST_F(OpenCommandTest, HtmlPagesAreShownWithoutQuestionsAndLeaveTheLastPath) {
  doc->GetMgr()->SetModified(1);
  KwWriteProfileString(u"TrHound", u"LastPath", u"/data/before.trh");
  for (const char16_t* page : {u"/doc/help.html", u"/doc/tool.HTA"}) {
    EXPECT_EQ(Open({page}), kAppCmdDone) << KwUtf16ToUtf8(page);
    EXPECT_EQ(pages.back(), page);
  }
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_EQ(LastPath(), u"/data/before.trh");
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(OpenCommandTest, UnusableFilesAreRefusedWithTheirMessageAndTheProjectStays) {
  // A project without any layer, and a file that is no project at all.
  {
    VltMgr empty(1);
    int32_t error = 0;
    ASSERT_TRUE(empty.SaveFile(File("empty.trh"), &error, nullptr));
  }
  std::ofstream(Path("junk.trh")) << "not a project";
  AddSampleData();
  doc->GetMgr()->ClearModified();
  VltMgr* before = doc->GetMgr();
  KwWriteProfileString(u"TrHound", u"LastPath", u"/data/before.trh");

  struct Case {
    const char* name;
    const char16_t* format;
  } cases[] = {{"empty.trh", kOpenNoDataFormat}, {"junk.trh", kOpenReadFailedFormat}, {"missing.trh", kOpenReadFailedFormat}};
  for (const Case& c : cases) {
    boxes->shown.clear();
    EXPECT_EQ(Open({File(c.name)}), kAppCmdUnusable) << c.name;
    ASSERT_EQ(boxes->shown.size(), 1u) << c.name;
    EXPECT_EQ(boxes->shown[0].text, KwFormat(c.format, File(c.name))) << c.name;
    EXPECT_EQ(doc->GetMgr(), before) << c.name;
  }
  EXPECT_EQ(LastPath(), u"/data/before.trh");
}

TEST_F(OpenCommandTest, TheDialogOffersTheLastPathAndItsCancelChangesNothing) {
  std::ofstream(Path("before.trh")) << "x";
  KwWriteProfileString(u"TrHound", u"LastPath", File("before.trh").c_str());
  EXPECT_EQ(Open({}), kAppCmdDialogCancelled);
  ASSERT_EQ(files->requests.size(), 1u);
  const KwFileDialogRequest& request = files->requests[0];
  EXPECT_FALSE(request.save);
  EXPECT_NE(request.fileName.find(u"before.trh"), KwString::npos);
  const auto pairs = KwSplitFileFilter(request.filter);
  ASSERT_GE(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], (std::pair<KwString, KwString>{u"TERRA-HOUND2", u"*.trh"}));
  EXPECT_EQ(pairs[1], (std::pair<KwString, KwString>{u"VLT file", u"*.vlt"}));
  EXPECT_EQ(LastPath(), File("before.trh"));

  // A chosen project is opened and becomes the last path.
  const KwString path = SavedProject("chosen.vlt");
  doc->OnNewDocument();
  files->answers.push_back({true, {path}, 2});
  EXPECT_EQ(Open({}), kAppCmdDone);
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_EQ(LastPath(), path);
  EXPECT_TRUE(doc->HasLayers());
}

TEST_F(OpenCommandTest, AfterNoAndAFailedOrCancelledOpenClosingAsksAgain) {
  std::ofstream(Path("junk.trh")) << "not a project";
  for (const bool cancelDialog : {false, true}) {
    doc->OnNewDocument();
    doc->GetMgr()->SetModified(1);
    boxes->shown.clear();
    boxes->answers = {IDNO};
    const int result = cancelDialog ? Open({}) : Open({File("junk.trh")});
    EXPECT_EQ(result, cancelDialog ? kAppCmdDialogCancelled : kAppCmdUnusable);
    EXPECT_TRUE(doc->IsModified());
    const size_t asked = boxes->shown.size();
    boxes->answers = {IDNO};
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(boxes->shown.size(), asked + 1) << "the close must ask again, cancelDialog=" << cancelDialog;
  }
  // The document's own open by path (the recent files) keeps the same rule.
  doc->OnNewDocument();
  doc->GetMgr()->SetModified(1);
  boxes->shown.clear();
  boxes->answers = {IDNO, 1};
  EXPECT_EQ(doc->OpenProjectFile(File("junk.trh")), 0);
  boxes->answers = {IDNO};
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_EQ(boxes->shown.size(), 3u);
}

TEST_F(OpenCommandTest, AppCommandsRecordTheirStateAndTheInertOnesDoNothing) {
  CTrHound2App* owner = app.get();
  for (const uint32_t id : {kIdMainUpdateCheckNone, kIdFilePrintSetup, uint32_t(40499)}) {
    EXPECT_EQ(RunAppCommand(owner, id), kAppCmdNothing) << id;
    EXPECT_EQ(owner->CommandState().id, int(id));
    EXPECT_EQ(owner->CommandState().value, 0);
    EXPECT_EQ(owner->CommandState().result, kAppCmdNothing);
  }
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_TRUE(files->requests.empty());
  // Without a main frame there is no document to open into.
  EXPECT_EQ(RunAppCommand(owner, kIdFileOpen), kAppCmdDialogCancelled);
  EXPECT_EQ(owner->CommandState().result, kAppCmdDialogCancelled);
  // The about box waits for its dialog: disabled, and its command does nothing.
  KwCmdUI ui;
  ui.id = kIdAppAbout;
  UpdateAppCommand(owner, ui);
  EXPECT_FALSE(ui.enabled);
  ui.id = kIdMainUpdateCheckNone;
  UpdateAppCommand(owner, ui);
  EXPECT_TRUE(ui.enabled);
}

}  // namespace
