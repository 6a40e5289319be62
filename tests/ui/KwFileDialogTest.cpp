#include <gtest/gtest.h>

#include "tests/ui/DialogTestSupport.h"
#include "ui/base/KwControlTable.h"
#include "ui/dialogs/KwFileDialog.h"
#include "ui/dialogs/KwFileFilter.h"

namespace fs = std::filesystem;
using ui_test::ScopedFake;
using ui_test::Services;
using ui_test::U16;

namespace {

constexpr char16_t kAB[] = u"A|*.a|B|*.b;*.c||";

struct FileDialogFixture : ::testing::Test {
  FileDialogFixture() { ui_test::UiSession::Get(); }
  ScopedFake<KwFakeFileDialogs, KwFileDialogService> files{Services().fileDialogs};
  trh_test::TempDir dir;
  KwString Path(const char* name) const { return U16(dir / name); }
  void Touch(const char* name) const { trh_test::WriteFileBytes(dir / name, "x"); }
  static KwFileDialogResult Chose(std::vector<KwString> paths, int type = 1) { return {true, std::move(paths), type}; }
};

}  // namespace

TEST(KwFileFilter, TheFileDialogMovesThePairListingTheExtensionFirstWithoutRegardToCase) {
  struct Case {
    const char16_t* extension;
    const char16_t* expected;  // empty: the filter stays as given
  } cases[] = {
      {u".C", u"B|*.b;*.c|A|*.a||"}, {u".c", u"B|*.b;*.c|A|*.a||"}, {u".a", u""}, {u".d", u""}, {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(KwFilterByExtension(kAB, c.extension), c.expected) << KwUtf16ToUtf8(c.extension);
  // Whole extensions only: ".b" is not ".bmp", and "*.*" lists no extension of its own.
  EXPECT_EQ(KwFilterByExtension(u"全て|*.*|画像|*.bmp;*.b||", u".b"), u"画像|*.bmp;*.b|全て|*.*||");
  EXPECT_EQ(KwPatternExtensions(u"*.tar.gz;*.b"), (std::vector<KwString>{u".tar.gz", u".b"}));
}

TEST(KwFileFilter, TheShellDialogLooksForTheExtensionAsACaseSensitiveSubstring) {
  const KwString record = KwFilterToRecord(kAB);
  EXPECT_EQ(KwRecordFilterBySubstring(record, u".c"), KwFilterToRecord(u"B|*.b;*.c|A|*.a||"));
  EXPECT_EQ(KwRecordFilterBySubstring(record, u".C"), u"");  // case counts here
  EXPECT_EQ(KwRecordFilterBySubstring(record, u".a"), u"");  // already first
  // The "|" form skips empty pieces, and a substring is enough (".b" is found in "*.bmp").
  EXPECT_EQ(KwBarFilterBySubstring(u"A||*.a|B|*.bmp||", u".b"), u"B|*.bmp|A|*.a||");
  EXPECT_EQ(KwTypeContaining(record, u".c"), 2);
  EXPECT_EQ(KwTypeContaining(record, u".x"), 0);
  EXPECT_EQ(KwTypeExtension(record, 2), u".b");
  EXPECT_EQ(KwTypeExtension(KwFilterToRecord(u"全て|*.*||"), 1), u"");  // never "x.*"
  EXPECT_EQ(KwTypeExtension(record, 3), u"");
}

TEST(KwFileFilter, ANameFollowsItsTypeAndATypeItsName) {
  const KwString filter = u"A|*.a|B|*.b;*.c|C (*.c)|*.c)|全て|*.*||";
  EXPECT_EQ(KwLastTypeOfName(u"A|*.a|AB|*.a;*.b|B|*.b||", u"x.A"), 1);  // the last pair that lists it
  EXPECT_EQ(KwLastTypeOfName(filter, u"x.c"), 1);  // "*.c)" lists ".c)"
  EXPECT_EQ(KwLastTypeOfName(filter, u"x"), -1);
  EXPECT_EQ(KwLastTypeOfName(filter, u"x.z"), -1);
  struct Case {
    int type;
    const char16_t* name;
    const char16_t* expected;
  } cases[] = {
      {1, u"x.a", u"x.b"},        {1, u"x", u"x.b"},          {2, u"x.a", u"x.c"},  // ")" ends the extension
      {0, u"dir.v2/x", u"dir.v2/x.a"},                                               // a folder's dot is no extension
      {3, u"x.a", u"x.a"},        {9, u"x.a", u"x.a"},                               // "*.*", and no such type
  };
  for (const Case& c : cases)
    EXPECT_EQ(KwNameWithTypeExtension(filter, c.type, c.name), c.expected) << KwUtf16ToUtf8(c.name) << " " << c.type;
  EXPECT_EQ(KwFirstQuotedName(u"\"ab.shp\" \"cd.shp\""), u"ab.shp");
  EXPECT_EQ(KwFirstQuotedName(u"\"a\" \"b\""), u"\"a\" \"b\"");  // too short a first name is left alone
}

TEST_F(FileDialogFixture, TheFileExtensionPicksThePreselectedType) {
  for (const auto& [name, filter] : {std::pair{u"x.C", u"B|*.b;*.c|A|*.a||"}, std::pair{u"x.a", kAB},
                                     std::pair{u"x.d", kAB}}) {
    KwFileDialog dialog(false, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kAB);
    dialog.DoModal();
    ASSERT_FALSE(files->requests.empty());
    EXPECT_EQ(files->requests.back().filter, filter) << KwUtf16ToUtf8(name);
    EXPECT_EQ(files->requests.back().filterIndex, 1);
    EXPECT_EQ(files->requests.back().fileName, name);  // a save dialog keeps its name
  }
}

TEST_F(FileDialogFixture, DoubledSeparatorsFoldAndTheNamesFolderIsWhereTheDialogStarts) {
  const KwString folder = Path("maps");
  fs::create_directories(dir / "maps");
  KwFileDialog save(false, nullptr, (folder + u"///x.shp").c_str(), 6, kAB);
  EXPECT_EQ(save.m_ofn.lpstrFile, folder + u"/x.shp");
  EXPECT_EQ(save.InitialFolder(), folder + u"/");
  save.DoModal();
  EXPECT_EQ(files->requests.back().folder, folder + u"/");
  // The original platform's form is accepted and folded the same way.
  KwFileDialog stored(false, nullptr, u"C:\\data\\\\\\x.shp", 6, kAB);
  EXPECT_EQ(stored.m_ofn.lpstrFile, u"C:\\data\\x.shp");
  EXPECT_EQ(stored.InitialFolder(), u"C:\\data\\");
  // A name without a folder gives none.
  EXPECT_EQ(KwFileDialog(false, nullptr, u"x.shp", 6, kAB).InitialFolder(), u"");
}

TEST_F(FileDialogFixture, AnOpenDialogOffersOnlyAFileThatIsThere) {
  Touch("there.a");
  fs::create_directories(dir / "folder.a");
  struct Case {
    bool open;
    const char* name;
    bool kept;
  } cases[] = {{true, "there.a", true}, {true, "missing.a", false}, {true, "folder.a", false},
               {false, "missing.a", true}, {false, "folder.a", true}};
  for (const Case& c : cases) {
    KwFileDialog dialog(c.open, nullptr, Path(c.name).c_str(), c.open ? 4 : 6, kAB);
    EXPECT_EQ(dialog.m_ofn.lpstrFile.empty(), !c.kept) << c.name << (c.open ? " open" : " save");
    // The folder is taken from the name as given, even when the name was cleared.
    EXPECT_EQ(dialog.InitialFolder(), U16(dir.path()) + u"/");
  }
  // A rewritten name that is then cleared leaves no folder either.
  KwFileDialog rewritten(true, nullptr, (U16(dir.path()) + u"//missing.a").c_str(), 4, kAB);
  EXPECT_EQ(rewritten.m_ofn.lpstrFile, u"");
  EXPECT_EQ(rewritten.InitialFolder(), u"");
}

TEST_F(FileDialogFixture, TheSelectionGivesFullPaths) {
  const KwString a = Path("a.shp"), b = Path("b.shp"), c = Path("sub/c.shp");
  struct Case {
    std::vector<KwString> chosen;
  } cases[] = {{{a, b, c}}, {{a}}, {{c, a}}};
  for (const Case& k : cases) {
    files->answers.push_back(Chose(k.chosen));
    KwFileDialog dialog(true, nullptr, nullptr, 4, kAB);
    EXPECT_EQ(dialog.GetFileCount(), 0);  // nothing before the run
    EXPECT_EQ(dialog.GetPathAt(0), u"");
    ASSERT_EQ(dialog.DoModalMulti(), IDOK);
    EXPECT_TRUE(files->requests.back().multiple);
    std::vector<KwString> paths = {u"stale"};
    EXPECT_EQ(dialog.GetPaths(paths), static_cast<int>(k.chosen.size()));
    EXPECT_EQ(paths, k.chosen);
    EXPECT_EQ(dialog.GetPathAt(dialog.GetFileCount()), u"");
    EXPECT_EQ(dialog.GetPathAt(-1), u"");
  }
  // The entry function: three files in one folder come back as the folder and their names.
  files->answers.push_back(Chose({a, b, Path("c.shp")}));
  std::vector<KwString> paths;
  EXPECT_EQ(KwGetOpenFileNames(paths, nullptr, nullptr, kAB, u"開く", nullptr, 0, nullptr), 3);
  EXPECT_EQ(paths, (std::vector<KwString>{a, b, Path("c.shp")}));
  // Cancelled: 0 and nothing.
  paths.clear();
  EXPECT_EQ(KwGetOpenFileNames(paths, nullptr, nullptr, kAB, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_TRUE(paths.empty());
}

TEST_F(FileDialogFixture, TheEntryFunctionsStartInTheCurrentFolderOrRunThePlainDialog) {
  ui_test::ScopedCurrentFolder here(dir.path());
  const KwString missing = Path("missing.a");
  // Null: the current folder, and the dialog's own preparation (the missing name is dropped).
  EXPECT_EQ(KwGetOpenFileName(nullptr, missing.c_str(), kAB, nullptr, nullptr, 0, nullptr), u"");
  EXPECT_EQ(files->requests.back().folder, U16(fs::current_path()));
  EXPECT_EQ(files->requests.back().fileName, u"");
  EXPECT_EQ(files->requests.back().title, u"");  // the toolkit's own
  // Empty: the plain dialog, which prepares nothing.
  KwGetOpenFileName(nullptr, missing.c_str(), kAB, u"開く", u"", 0, nullptr);
  EXPECT_EQ(files->requests.back().folder, u"");
  EXPECT_EQ(files->requests.back().fileName, missing);
  EXPECT_EQ(files->requests.back().title, u"開く");
  // A relative initial folder is taken from the current folder.
  KwFileDialog relative(true, nullptr, nullptr, 4, kAB);
  relative.m_ofn.lpstrInitialDir = u"sub";
  relative.DoModal();
  EXPECT_EQ(files->requests.back().folder, U16(fs::current_path() / "sub"));
  // A folder that does not exist is the current one for several files.
  std::vector<KwString> paths;
  KwGetOpenFileNames(paths, nullptr, nullptr, kAB, nullptr, u"/no/such/folder", 0, nullptr);
  EXPECT_EQ(files->requests.back().folder, U16(fs::current_path()));
  // The chosen path comes back.
  files->answers.push_back(Chose({Path("out.b")}, 2));
  EXPECT_EQ(KwGetSaveFileName(u"b", u"out", kAB, nullptr, U16(dir.path()).c_str(), 0, nullptr), Path("out.b"));
  EXPECT_EQ(files->requests.back().defaultExtension, u"b");
}

TEST_F(FileDialogFixture, FlagsZeroBehaveAsSix) {
  KwGetSaveFileName(nullptr, u"x.a", kAB, nullptr, nullptr, 0, nullptr);
  KwGetSaveFileName(nullptr, u"x.a", kAB, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr);
  KwGetSaveFileName(nullptr, u"x.a", kAB, nullptr, nullptr, OFN_HIDEREADONLY, nullptr);
  ASSERT_EQ(files->requests.size(), 3u);
  EXPECT_TRUE(files->requests[0].overwritePrompt);
  EXPECT_TRUE(files->requests[1].overwritePrompt);
  EXPECT_FALSE(files->requests[2].overwritePrompt);
}

namespace {

class OptionDialog : public KwFileDialog {
 public:
  using KwFileDialog::KwFileDialog;
  void OnOptionButton() override { ++clicks; }
  int clicks = 0;
};

}  // namespace

TEST_F(FileDialogFixture, TheTemplatesOptionButtonBecomesAPushButton) {
  KwDialogTables::Get().Register(2950, [] {
    return KwDialogTable{2950, u"", {{2301, KwControlKind::Button, u"オプション(&O)..."}}};
  });
  KwDialogTables::Get().Register(2951, [] { return KwDialogTable{2951, u"", {{2302, KwControlKind::Button, u"他"}}}; });
  files->whileShown = [](const KwFileDialogRequest& r, KwFileDialogSite& site) {
    if (r.events) r.events->OnButtonClicked(site, 2301);
  };
  OptionDialog with(false, nullptr, u"x.a", 6, kAB, nullptr, 0, 2950);
  EXPECT_TRUE(with.m_ofn.Flags & OFN_ENABLETEMPLATE);
  with.DoModal();
  EXPECT_EQ(files->requests.back().buttons, (std::vector<KwFileDialogButton>{{2301, u"オプション(&O)..."}}));
  EXPECT_EQ(with.clicks, 1);
  OptionDialog without(false, nullptr, u"x.a", 6, kAB, nullptr, 0, 2951);
  without.DoModal();
  EXPECT_TRUE(files->requests.back().buttons.empty());
  EXPECT_FALSE(without.TemplateInUse());
  EXPECT_EQ(without.clicks, 0);
}

TEST_F(FileDialogFixture, WhileASaveDialogRunsNameAndTypeFollowEachOther) {
  const KwString filter = u"A|*.a|B|*.b|AB|*.a;*.b||";
  files->whileShown = [](const KwFileDialogRequest& r, KwFakeFileDialogs::Site& site) {
    site.typeIndex = 2;  // the user chooses B
    r.events->OnTypeChange(site);
    site.fileName = u"y.a";  // and types a name of A: the last type that lists it
    r.events->OnSelectionChange(site);
  };
  KwFileDialog dialog(false, nullptr, u"x.a", 6, filter.c_str());
  dialog.DoModal();
  EXPECT_EQ(files->lastSite.namesSet, (std::vector<KwString>{u"x.b"}));
  EXPECT_EQ(files->lastSite.typesSet, (std::vector<int>{3}));
  // An open dialog's name is the user's own.
  KwFileDialog open(true, nullptr, nullptr, 4, filter.c_str());
  files->whileShown = [](const KwFileDialogRequest& r, KwFakeFileDialogs::Site& site) {
    site.fileName = u"x.a";
    site.typeIndex = 2;
    r.events->OnTypeChange(site);
    r.events->OnSelectionChange(site);
  };
  open.DoModal();
  EXPECT_TRUE(files->lastSite.namesSet.empty());
  EXPECT_TRUE(files->lastSite.typesSet.empty());
}
