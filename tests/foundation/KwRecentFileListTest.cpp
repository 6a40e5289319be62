#include <gtest/gtest.h>

#include "foundation/KwRecentFileList.h"
#include "platform/KwFormat.h"
#include "tests/foundation/ProfileFixture.h"

namespace {

KwRecentFileList AppList() { return KwRecentFileList(0, u"RecentList", u"FILE%d", 10, 30); }

}  // namespace

TEST(KwRecentFileList, ShowsNameThenFolderAndNumbersItsItems) {
  KwRecentFileList list = AppList();
  for (int i = 10; i >= 1; --i) list.Add(KwFormat(u"/d/f%d.trh", i).c_str());
  list.Add(u"/data/maps/tokyo.trh");
  const std::vector<KwString> items = list.MenuItems(u"/elsewhere/");
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0], u" &1  tokyo.trh  (/data/maps/)");
  EXPECT_EQ(items[1], u" &2  f1.trh  (/d/)");
  EXPECT_EQ(items[9], u"10  f9.trh  (/d/)") << "no mnemonic from 10 on; f10 dropped off";

  KwString text;
  EXPECT_EQ(list.GetDisplayName(text, 0, u"/data/maps/", 11, 1), 1);
  EXPECT_EQ(text, u" tokyo.trh  (/data/maps/)") << "a file in the current folder shows that folder";
}

TEST(KwRecentFileList, AmpersandsAreDoubledAndLongPathsShortened) {
  KwRecentFileList list = AppList();
  list.Add(u"/a/R&D/plan.trh");
  EXPECT_EQ(list.MenuItems(u"/")[0], u" &1  plan.trh  (/a/R&&D/)");
  list.Add(u"/very/long/folder/names/that/do/not/fit/map.trh");
  EXPECT_EQ(list.MenuItems(u"/")[0], u" &1  map.trh  (/.../that/do/not/fit/)");
  EXPECT_EQ(KwAbbreviateName(u"/x/averyveryverylongfilename.trh", 10, true), u"averyveryverylongfilename.trh");
  EXPECT_EQ(KwAbbreviateName(u"/x/averyveryverylongfilename.trh", 10, false), u"");
  EXPECT_EQ(KwAbbreviateName(u"C:\\Data\\Maps\\Deep\\tokyo.trh", 20, true), u"C:\\...\\tokyo.trh");
}

TEST(KwRecentFileList, AddingMovesAnExistingEntryUp) {
  KwRecentFileList list(0, u"R", u"F%d", 3, 30);
  list.Add(u"/a");
  list.Add(u"/b");
  list.Add(u"/c");
  list.Add(u"/a");
  EXPECT_EQ(list[0], u"/a");
  EXPECT_EQ(list[1], u"/c");
  EXPECT_EQ(list[2], u"/b");
  EXPECT_FALSE(list.Add((u"/" + KwString(300, u'x')).c_str()));
  EXPECT_EQ(list[0], u"/a");
}

TEST(KwRecentFileList, AnEmptyFirstEntryDisablesTheMenu) {
  KwRecentFileList list(0, u"R", u"F%d", 3, 30);
  list.Add(u"/b");
  list.Add(u"/a");
  list.Remove(0);
  EXPECT_EQ(list[0], u"/b");
  list.Remove(0);
  EXPECT_TRUE(list.MenuItems(u"/").empty());
  KwString text;
  EXPECT_EQ(list.GetDisplayName(text, 0, u"/", 1, 1), 0);
}

TEST_F(ProfileTest, RecentFilesLiveInTheSettings) {
  const KwString path = UseSettings();
  KwRecentFileList list = AppList();
  for (int i = 10; i >= 1; --i) list.Add(KwFormat(u"/d/f%d.trh", i).c_str());
  list.WriteList();
  list.Remove(0);
  list.WriteList();
  EXPECT_EQ(Raw(path, u"RecentList", u"FILE1"), u"/d/f2.trh");
  EXPECT_EQ(Raw(path, u"RecentList", u"FILE9"), u"/d/f10.trh");
  EXPECT_EQ(Raw(path, u"RecentList", u"FILE10"), u"<absent>");
  KwRecentFileList again = AppList();
  again.ReadList();
  EXPECT_EQ(again[0], u"/d/f2.trh");
  EXPECT_TRUE(again[9].empty());
}
