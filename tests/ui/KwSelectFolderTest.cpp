#include <gtest/gtest.h>

#include "tests/ui/DialogTestSupport.h"
#include "ui/dialogs/KwSelectFolder.h"

namespace fs = std::filesystem;
using ui_test::ScopedFake;
using ui_test::Services;
using ui_test::U16;

namespace {

struct SelectFolderFixture : ::testing::Test {
  SelectFolderFixture() { ui_test::UiSession::Get(); }
  ScopedFake<KwFakeFileDialogs, KwFileDialogService> files{Services().fileDialogs};
  ui_test::ScopedSections sections{u"FileDialog", u"OUTPUTUI"};
  trh_test::TempDir dir;
  KwString Folder(const char* name) const { return U16(dir / name); }
};

}  // namespace

TEST_F(SelectFolderFixture, TheChosenFolderEndsInASeparatorAndARootStays) {
  for (uint32_t flags : {0u, kKwSelectFolderBrowse, kKwSelectFolderBrowse | kKwSelectFolderNewStyle}) {
    files->folderAnswers = {u"/", u"/data", u"/data/"};
    EXPECT_EQ(KwSelectFolder(nullptr, u"フォルダーの選択", flags, nullptr), u"/");
    EXPECT_EQ(KwSelectFolder(nullptr, nullptr, flags, nullptr), u"/data/");
    EXPECT_EQ(KwSelectFolder(nullptr, nullptr, flags, nullptr), u"/data/");
    EXPECT_EQ(KwSelectFolder(nullptr, nullptr, flags, nullptr), u"");  // cancelled
  }
  EXPECT_EQ(files->folderTitles.front(), u"フォルダーの選択");
}

TEST_F(SelectFolderFixture, AMissingInitialFolderFallsBack) {
  ui_test::ScopedCurrentFolder here(dir.path());
  const KwString current = U16(fs::current_path());
  fs::create_directories(dir / "maps");
  struct Case {
    const char16_t* initial;
    uint32_t flags;
    KwString start;
  } cases[] = {
      {u"/no/such/folder", kKwSelectFolderBrowse, current},  // the browse family: the current folder
      {u"", kKwSelectFolderBrowse, current},
      {nullptr, kKwSelectFolderBrowse, current},
      {u"/no/such/folder", 0, u""},  // the picker: its own choice
  };
  for (const Case& c : cases) {
    KwSelectFolder(c.initial, nullptr, c.flags, nullptr);
    EXPECT_EQ(files->folderStarts.back(), c.start) << (c.initial ? KwUtf16ToUtf8(c.initial) : "null") << " " << c.flags;
  }
  KwSelectFolder(Folder("maps").c_str(), nullptr, 0, nullptr);
  EXPECT_EQ(files->folderStarts.back(), Folder("maps"));
}

TEST_F(SelectFolderFixture, TheRememberedFolderIsKeptAfterOkOnly) {
  ui_test::ScopedCurrentFolder here(dir.path());
  fs::create_directories(dir / "kept");
  fs::create_directories(dir / "chosen");
  KwString kept;
  KwWriteProfileString(u"OUTPUTUI", u"Tiles", (Folder("kept") + u"/").c_str());
  // "UIFolder" 1 (the default): the remembered folder is where the chooser starts.
  files->folderAnswers.push_back(Folder("chosen"));
  EXPECT_EQ(KwSelectFolder2(nullptr, nullptr, u"OUTPUTUI", u"Tiles", 0, nullptr), Folder("chosen") + u"/");
  EXPECT_EQ(files->folderStarts.back(), Folder("kept") + u"/");
  EXPECT_EQ(KwGetProfileString(kept, u"OUTPUTUI", u"Tiles", u""), Folder("chosen") + u"/");
  // Cancelled: nothing changes.
  EXPECT_EQ(KwSelectFolder2(nullptr, nullptr, u"OUTPUTUI", u"Tiles", 0, nullptr), u"");
  EXPECT_EQ(KwGetProfileString(kept, u"OUTPUTUI", u"Tiles", u""), Folder("chosen") + u"/");
  // Nothing remembered: the current folder; "UIFolder" 0: the chooser's own choice.
  KwSelectFolder2(nullptr, nullptr, u"OUTPUTUI", u"Other", 0, nullptr);
  EXPECT_EQ(files->folderStarts.back(), U16(fs::current_path()));
  KwWriteProfileInt(u"FileDialog", u"UIFolder", 0);
  KwSelectFolder2(nullptr, nullptr, u"OUTPUTUI", u"Tiles", 0, nullptr);
  EXPECT_EQ(files->folderStarts.back(), u"");
  // A missing initial folder is dropped for the memory; no section keeps nothing.
  KwWriteProfileInt(u"FileDialog", u"UIFolder", 1);
  KwSelectFolder2(u"/no/such", nullptr, u"OUTPUTUI", u"Tiles", kKwSelectFolderBrowse, nullptr);
  EXPECT_EQ(files->folderStarts.back(), Folder("chosen") + u"/");
  files->folderAnswers.push_back(Folder("kept"));
  EXPECT_EQ(KwSelectFolder2(nullptr, nullptr, nullptr, nullptr, 0, nullptr), Folder("kept") + u"/");
}
