// The browse and calculator edits' logic on a fake field, with the file and folder dialogs faked.
#include <gtest/gtest.h>

#include "foundation/KwProfile.h"
#include "tests/ui/DialogTestSupport.h"
#include "ui/controls/KwEditControls.h"

namespace {

using ui_test::ScopedFake;
using ui_test::Services;

class FakeField : public KwEditSite {
 public:
  KwString Text() const override { return text; }
  void SetText(const KwString& t) override { text = t; }
  bool Modified() const override { return modified; }
  void SetModified(bool m) override { modified = m; }
  void AfterUpdate() override { ++updates; }
  void* DialogParent() const override { return nullptr; }
  KwString text;
  bool modified = false;
  int updates = 0;
};

TEST(CalcEdit, IntegerOnlyCutsSetTextsAtTheirFirstDot) {
  KwCalcEdit edit;
  EXPECT_EQ(edit.TextToSet(u"1.5"), u"1.5");  // as typed: only set texts are cut
  edit.SetIntegerOnly();
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {{u"12.75", u"12"}, {u"-0.5", u"-0"}, {u".5", u""}, {u"42", u"42"}, {u"1.2.3", u"1"}};
  for (const Case& c : cases) EXPECT_EQ(edit.TextToSet(c.in), c.out) << KwUtf16ToUtf8(c.in);
}

TEST(Calculator, ComputesLeftToRightAndRefusesDivisionByZero) {
  KwCalculator calc(u"12");
  EXPECT_EQ(calc.Display(), u"12");
  for (char16_t k : KwString(u"+3*2=")) calc.Press(k);
  EXPECT_EQ(calc.Display(), u"30");
  calc.Press(u'C');
  for (char16_t k : KwString(u"1.5.5N")) calc.Press(k);
  EXPECT_EQ(calc.Display(), u"-1.55");
  for (char16_t k : KwString(u"/0=")) calc.Press(k);
  EXPECT_TRUE(calc.Error());
  calc.Press(u'C');
  EXPECT_EQ(calc.Display(), u"0");
}

class BrowseEditTest : public ::testing::Test {
 protected:
  BrowseEditTest() : files(Services().fileDialogs) { ui_test::UiSession::Get(); }
  ui_test::ScopedSections sections{u"FileDialog", u"EditTest"};
  ScopedFake<KwFakeFileDialogs, KwFileDialogService> files;
};

TEST_F(BrowseEditTest, ThreeDroppedFilesGiveTheFirst) {
  FakeField field;
  KwEditDropFiles(field, {u"/a/one.txt", u"/a/two.txt", u"/a/three.txt"});
  EXPECT_EQ(field.text, u"/a/one.txt");
  KwEditDropFiles(field, {});
  EXPECT_EQ(field.text, u"/a/one.txt");
}

TEST_F(BrowseEditTest, AFolderTextOffersNoName) {
  EXPECT_EQ(KwBrowseFileEdit::OfferedName(u"/data/maps/"), u"");
  EXPECT_EQ(KwBrowseFileEdit::OfferedName(u"/data/maps/  .png"), u"");
  EXPECT_EQ(KwBrowseFileEdit::OfferedName(u"/data/maps/a.png"), u"/data/maps/a.png");

  KwBrowseFileEdit edit;
  edit.Init(u"PNG|*.png||", u"保存", u"png", u"EditTest", nullptr);
  edit.SetOpenFlag(0);
  FakeField field;
  field.text = u"/data/maps/";
  files->answers.push_back(KwFileDialogResult{true, {u"/data/maps/out.png"}, 1});
  edit.OnBrowse(field);
  ASSERT_EQ(files->requests.size(), 1u);
  EXPECT_TRUE(files->requests[0].save);
  EXPECT_EQ(files->requests[0].title, u"保存");
  EXPECT_TRUE(files->requests[0].fileName.empty() || files->requests[0].fileName.back() != u'/');
  EXPECT_EQ(field.text, u"/data/maps/out.png");
  EXPECT_TRUE(field.modified);
  EXPECT_EQ(field.updates, 1);
}

TEST_F(BrowseEditTest, CancelKeepsTextAndModifiedFlag) {
  KwBrowseFileEdit edit;
  edit.Init(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(edit.Key(), u"@FilePath");
  FakeField field;
  field.text = u"/x/keep.txt";
  edit.OnBrowse(field);  // the fake answers Cancel
  EXPECT_EQ(field.text, u"/x/keep.txt");
  EXPECT_FALSE(field.modified);
  EXPECT_EQ(field.updates, 0);

  KwBrowseDirEdit dir;
  dir.Init(u"フォルダー", 0, u"EditTest", nullptr);
  dir.OnBrowse(field);
  EXPECT_EQ(field.text, u"/x/keep.txt");
}

TEST_F(BrowseEditTest, FolderMemoryOnlyWithASection) {
  trh_test::TempDir dir;
  const KwString folder = ui_test::U16(dir.path()) + u"/";
  FakeField field;
  KwBrowseDirEdit plain;
  plain.Init(u"フォルダー", 0, nullptr, nullptr);
  files->folderAnswers.push_back(folder);
  plain.OnBrowse(field);
  EXPECT_EQ(field.text.substr(0, folder.size() - 1), folder.substr(0, folder.size() - 1));
  EXPECT_FALSE(field.modified);
  KwString remembered;
  EXPECT_TRUE(KwGetProfileString(remembered, u"EditTest", u"@FolderPath", u"").empty());

  KwBrowseDirEdit kept;
  kept.Init(u"フォルダー", 0, u"EditTest", nullptr);
  files->folderAnswers.push_back(folder);
  kept.OnBrowse(field);
  KwGetProfileString(remembered, u"EditTest", u"@FolderPath", u"");
  EXPECT_FALSE(remembered.empty());
}

}  // namespace
