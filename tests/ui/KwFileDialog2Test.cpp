#include <gtest/gtest.h>

#include "tests/ui/DialogTestSupport.h"
#include "ui/dialogs/KwFileDialog2.h"
#include "ui/dialogs/KwFileFilter.h"

namespace fs = std::filesystem;
using ui_test::ScopedFake;
using ui_test::Services;
using ui_test::U16;

namespace {

constexpr char16_t kAB[] = u"A|*.a|B|*.b||";

struct FileDialog2Fixture : ::testing::Test {
  FileDialog2Fixture() { ui_test::UiSession::Get(); }
  ScopedFake<KwFakeFileDialogs, KwFileDialogService> files{Services().fileDialogs};
  ui_test::ScopedSections sections{u"FileDialog", u"SAVEFILEUI", u"OPENFILEUI"};
  trh_test::TempDir dir;
  KwString Folder() const { return U16(dir.path()) + u"/"; }
  KwString Path(const char* name) const { return U16(dir / name); }
  static KwFileDialogResult Chose(std::vector<KwString> paths, int type = 1) { return {true, std::move(paths), type}; }
  static void Mode(int mode) { KwWriteProfileInt(u"FileDialog", u"Mode", mode); }
  const KwFileDialogRequest& Last() { return files->requests.back(); }
};

class CountingDialog : public KwFileDialog2 {
 public:
  using KwFileDialog2::KwFileDialog2;
  void OnShellTypeChange() override { ++typeChanges; }
  void OnShellButtonClicked(int32_t id) override { clicked.push_back(id); }
  int OnShellFileOk() override { return refuse-- > 0 ? 1 : 0; }
  int typeChanges = 0;
  int refuse = 0;
  std::vector<int32_t> clicked;
};

}  // namespace

TEST_F(FileDialog2Fixture, ASaveDialogsNameAndTypeFollowEachOther) {
  files->whileShown = [](const KwFileDialogRequest& r, KwFakeFileDialogs::Site& site) {
    site.typeIndex = 2;  // choosing B turns x.a into x.b
    r.events->OnTypeChange(site);
    site.fileName = u"/data/y.a";  // picking y.a in the list selects A
    r.events->OnSelectionChange(site);
  };
  CountingDialog dialog(false, nullptr, u"x.a", 6, kAB);
  dialog.DoModal();
  EXPECT_EQ(files->lastSite.namesSet, (std::vector<KwString>{u"x.b"}));
  EXPECT_EQ(files->lastSite.typesSet, (std::vector<int>{1}));
  EXPECT_EQ(dialog.typeChanges, 2);  // the user's change, and the one the pick made
  // Outside a run the record is the dialog: no name, no extension, an open dialog.
  EXPECT_EQ(KwFileDialog2(false, nullptr, nullptr, 6, kAB).SelectTypeByName(nullptr), -1);
  EXPECT_EQ(KwFileDialog2(false, nullptr, u"x", 6, kAB).SelectTypeByName(nullptr), 0);
  EXPECT_EQ(KwFileDialog2(false, nullptr, u"x.z", 6, kAB).SelectTypeByName(nullptr), 0);
  EXPECT_EQ(KwFileDialog2(true, nullptr, u"x.b", 4, kAB).SelectTypeByName(nullptr), -1);
  EXPECT_EQ(KwFileDialog2(true, nullptr, u"x.b", 4, kAB).ApplyTypeExtension(), 0);
  KwFileDialog2 all(false, nullptr, u"map.shp", 6, u"全て|*.*||");
  all.m_ofn.nFilterIndex = 1;
  EXPECT_EQ(all.ApplyTypeExtension(), 1);
  EXPECT_EQ(all.GetPathName(), u"map.shp");  // never "map.*"
}

TEST_F(FileDialog2Fixture, ASaveNameInAnExistingFolderStartsThereWithItsTypeFirst) {
  KwGetSaveFileName2(nullptr, Path("x.b").c_str(), kAB, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(Last().folder, Folder());
  EXPECT_EQ(Last().fileName, u"x.b");
  EXPECT_EQ(Last().filter, u"B|*.b|A|*.a||");
  EXPECT_EQ(Last().filterIndex, 1);
  EXPECT_NE(Last().events, nullptr);  // the shell dialog, with its events
  // A folder that is not there keeps the whole name and starts elsewhere.
  KwGetSaveFileName2(nullptr, u"/no/such/x.b", kAB, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(Last().fileName, u"/no/such/x.b");
}

TEST_F(FileDialog2Fixture, TheRememberedFolderIsWhereTheDialogStarts) {
  ui_test::ScopedCurrentFolder here(dir.path());
  const KwString current = U16(fs::current_path());
  fs::create_directories(dir / "kept");
  trh_test::WriteFileBytes(dir / "kept" / "a.csv", "x");
  struct Case {
    int uiFolder;
    const char16_t* remembered;  // null: nothing kept
    KwString expected;
  } cases[] = {
      {0, nullptr, u""},
      {0, u"kept", u""},
      {1, nullptr, current},
      {1, u"kept", Path("kept")},
      {1, u"file", Path("kept") + u"/"},
      {1, u"missing", u""},
  };
  for (const Case& c : cases) {
    KwWriteProfileInt(u"FileDialog", u"UIFolder", c.uiFolder);
    KwWriteProfileString(u"OPENFILEUI", nullptr, nullptr);
    if (c.remembered) {
      const KwString value = KwStringView(c.remembered) == u"file"      ? Path("kept/a.csv")
                             : KwStringView(c.remembered) == u"missing" ? Path("gone")
                                                                        : Path("kept");
      KwWriteProfileString(u"OPENFILEUI", u"Csv", value.c_str());
    }
    KwGetOpenFileName2(nullptr, nullptr, kAB, nullptr, nullptr, u"OPENFILEUI", u"Csv", 0, nullptr);
    EXPECT_EQ(Last().folder, c.expected) << c.uiFolder << " " << (c.remembered ? KwUtf16ToUtf8(c.remembered) : "-");
  }
  // A given folder wins over the memory.
  KwWriteProfileInt(u"FileDialog", u"UIFolder", 1);
  KwGetOpenFileName2(nullptr, nullptr, kAB, nullptr, Folder().c_str(), u"OPENFILEUI", u"Csv", 0, nullptr);
  EXPECT_EQ(Last().folder, Folder());
}

TEST_F(FileDialog2Fixture, TheFolderIsKeptAfterOkAndNotAfterCancel) {
  KwString kept;
  files->answers.push_back(Chose({Path("out.b")}, 2));
  EXPECT_EQ(KwGetSaveFileName2(u"b", u"out.b", kAB, nullptr, nullptr, u"SAVEFILEUI", u"Png", 0, nullptr), Path("out.b"));
  EXPECT_EQ(KwGetProfileString(kept, u"SAVEFILEUI", u"Png", u""), Folder());
  KwWriteProfileString(u"SAVEFILEUI", u"Png", u"/before/");
  EXPECT_EQ(KwGetSaveFileName2(u"b", u"out.b", kAB, nullptr, nullptr, u"SAVEFILEUI", u"Png", 0, nullptr), u"");
  EXPECT_EQ(KwGetProfileString(kept, u"SAVEFILEUI", u"Png", u""), u"/before/");
  // Several files: the folder of the first; a cancel keeps nothing, whatever the array held.
  std::vector<KwString> paths;
  files->answers.push_back(Chose({Path("a.csv"), Path("b.csv")}));
  EXPECT_EQ(KwGetOpenFileNames2(paths, nullptr, nullptr, kAB, nullptr, nullptr, u"OPENFILEUI", u"Csv", 0, nullptr), 2);
  EXPECT_EQ(KwGetProfileString(kept, u"OPENFILEUI", u"Csv", u""), Folder());
  KwWriteProfileString(u"OPENFILEUI", u"Csv", u"/before/");
  EXPECT_EQ(KwGetOpenFileNames2(paths, nullptr, nullptr, kAB, nullptr, nullptr, u"OPENFILEUI", u"Csv", 0, nullptr), 0);
  EXPECT_EQ(KwGetProfileString(kept, u"OPENFILEUI", u"Csv", u""), u"/before/");
}

TEST_F(FileDialog2Fixture, ModeChoosesTheDialogFamily) {
  ui_test::ScopedCurrentFolder here(dir.path());
  const KwString current = U16(fs::current_path());
  // x.C: the file dialog reorders without regard to case, the shell dialog's substring rule
  // does not. missing.a in an open dialog: only the file dialog drops a name that is not there.
  struct Case {
    int mode;
    bool open;
    const char16_t* name;
    bool events;              // a dialog of the program's listens to its events (not the plain one)
    const char16_t* filter;   // as the toolkit gets it
    const char16_t* fileName;
    KwString folder;
  } cases[] = {
      {0, false, u"x.C", true, u"B|*.b;*.c|A|*.a||", u"x.C", current},
      {1, false, u"x.C", true, u"A|*.a|B|*.b;*.c||", u"x.C", current},
      {9, false, u"x.C", false, u"A|*.a|B|*.b;*.c||", u"x.C", current},
      {-1, false, u"x.C", false, u"A|*.a|B|*.b;*.c||", u"x.C", current},
      {9, false, u"x.c", false, u"B|*.b;*.c|A|*.a||", u"x.c", current},
      {0, true, u"missing.a", true, u"A|*.a|B|*.b;*.c||", u"", current},
      {1, true, u"missing.a", false, u"A|*.a|B|*.b;*.c||", u"missing.a", current},
      {-1, true, u"/gone/missing.a", false, u"A|*.a|B|*.b;*.c||", u"missing.a", u"/gone/"},
  };
  for (const Case& c : cases) {
    Mode(c.mode);
    KwShowFileDialogEx(c.open, nullptr, c.name, u"A|*.a|B|*.b;*.c||", nullptr, nullptr, 0, nullptr);
    const std::string what = std::to_string(c.mode) + (c.open ? " open " : " save ") + KwUtf16ToUtf8(c.name);
    EXPECT_EQ(Last().events != nullptr, c.events) << what;
    EXPECT_EQ(Last().filter, c.filter) << what;
    EXPECT_EQ(Last().fileName, c.fileName) << what;
    EXPECT_EQ(Last().folder, c.folder) << what;
  }
  // Several files: mode 0 runs the file dialog (which drops a missing name), any other the
  // shell dialog.
  std::vector<KwString> paths;
  Mode(0);
  files->answers.push_back(Chose({Path("a.a"), Path("b.a")}));
  EXPECT_EQ(KwGetOpenFileNamesEx(paths, nullptr, u"missing.a", u"A|*.a||", nullptr, nullptr, 0, nullptr), 2);
  EXPECT_EQ(Last().fileName, u"");
  Mode(1);
  paths.clear();
  files->answers.push_back(Chose({Path("a.a"), Path("b.a")}));
  EXPECT_EQ(KwGetOpenFileNamesEx(paths, nullptr, u"missing.a", u"A|*.a||", nullptr, u"/no/such", 0, nullptr), 2);
  EXPECT_EQ(Last().fileName, u"missing.a");
  EXPECT_EQ(Last().folder, current);
  EXPECT_EQ(paths, (std::vector<KwString>{Path("a.a"), Path("b.a")}));
  EXPECT_EQ(KwGetFileDialogMode(), 1);
}

TEST_F(FileDialog2Fixture, MultiSelectionOpensOnlyForOpening) {
  KwFileDialog2 save(false, nullptr, u"x.a", 6, kAB);
  EXPECT_EQ(save.DoModalMulti(), 0);
  EXPECT_TRUE(files->requests.empty());
  std::vector<KwString> paths;
  EXPECT_EQ(save.GetPaths(paths), 0);

  KwFileDialog2 open(true, nullptr, nullptr, 4, kAB);
  files->answers.push_back(Chose({Path("sub/a.a"), u"", Path("b.a")}));
  ASSERT_EQ(open.DoModalMulti(), IDOK);
  EXPECT_TRUE(Last().multiple);
  paths = {u"/first/kept.a"};
  EXPECT_EQ(open.GetPaths(paths), 3);  // appended; the empty one left out
  EXPECT_EQ(open.Folder(), u"/first/");
}

TEST_F(FileDialog2Fixture, DerivedDialogsAddButtonsAndMayRefuseAChoice) {
  CountingDialog dialog(true, nullptr, nullptr, 4, kAB);
  EXPECT_EQ(dialog.AddPushButton(3001, u"プレビュー"), 0);
  EXPECT_EQ(dialog.AddPushButton(3001, u"again"), kKwEInvalidArg);
  files->whileShown = [](const KwFileDialogRequest& r, KwFakeFileDialogs::Site& site) {
    r.events->OnButtonClicked(site, 3001);
  };
  files->answers.push_back(Chose({Path("refused.a")}));
  files->answers.push_back(Chose({Path("taken.a")}));
  dialog.refuse = 1;
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Last().buttons, (std::vector<KwFileDialogButton>{{3001, u"プレビュー"}}));
  EXPECT_EQ(dialog.clicked, (std::vector<int32_t>{3001}));
  EXPECT_EQ(dialog.GetPathName(), Path("taken.a"));
}
