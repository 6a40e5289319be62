// The data folder's "layers.txt" and "bookmarks.txt": reading, writing, the popups built from
// them, merging a Japan data set and jumping to a bookmark.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/doc/DocCommands.h"
#include "app/doc/DocDataLists.h"
#include "foundation/KwTextFile.h"
#include "model/base/CoordInfo.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;
namespace fs = std::filesystem;

namespace {

class DocDataListsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // The data folder is a folder of its own, so that a name can try to lead out of it.
    data = m_dir / "data";
    fs::create_directories(data);
    KwSetProfilePath(KwUtf8ToUtf16((data / "trhound2.ini").string()).c_str());
  }
  void TearDown() override {
    DocMergeProjectSlot() = nullptr;
    ViewTest::TearDown();
  }
  void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A layer file with one arc, named `name`.
  void WriteLayer(const fs::path& path, const char16_t* name) {
    VltLayer layer;
    layer.SetName(name);
    const std::vector<_FPOINT> line = {{0, 0, 0}, {100, 50, 0}};
    layer.AddArc(line.data(), 2, -1);
    layer.Recalc();
    int32_t error = 0;
    ASSERT_TRUE(layer.SaveFile(KwUtf8ToUtf16(path.string()), &error, nullptr)) << error;
  }

  fs::path data;
};

TEST_F(DocDataListsTest, TheJapanDataListKeepsExistingSetsAndSeparators) {
  WriteLayer(data / "roads.nav", u"道路");
  WriteLayer(data / "town.nav", u"nav");
  AddSampleData();
  ASSERT_EQ(doc->SaveProject({KwUtf8ToUtf16((data / "town.vlt").string())}), 1);
  WriteLayer(m_dir / "outside.nav", u"外");
  Write(data / "layers.txt",
        "roads,道路,5\r\ntown,\"街区, 建物\"\r\nBreak\r\n\r\nmissing,ない\r\n../outside,外\r\n/etc/passwd,絶対\r\nsolo\r\n");
  std::vector<JapanDataEntry> list;
  ASSERT_EQ(CJapanDataList().Load(list), 5);
  struct Want {
    const char16_t* name;
    const char16_t* title;
    int32_t kind;
  };
  const Want want[] = {{u"roads", u"道路", 5}, {u"town", u"街区, 建物", -1}, {u"Break", u"", -2}, {u"", u"", -1},
                       {u"solo", u"", -1}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list[i].fileName, want[i].name) << i;
    EXPECT_EQ(list[i].title, want[i].title) << i;
    EXPECT_EQ(list[i].kind, want[i].kind) << i;
  }
  // The popup: separators for the empty titles.
  std::vector<KwString> titles;
  for (const JapanDataEntry& e : list) titles.push_back(e.title);
  const std::vector<DocMenuItem> items = BuildEntryPopup(titles, kJapanDataFirstId, true);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1].id, kJapanDataFirstId + 1);
  EXPECT_EQ(items[2].id, 0u);
  EXPECT_EQ(items[3].id, 0u);

  // Merging: a name that exists only as ".nav" brings that layer; ".vlt" wins over ".nav".
  int32_t merges = 0;
  KwString firstLayer;
  int32_t layers = 0;
  DocMergeProjectSlot() = [&](VltMgr&, VltMgr& source, const KwString& name, uint32_t flags, _FRECT& added) {
    ++merges;
    EXPECT_EQ(name, u"日本のデータ");
    EXPECT_EQ(flags, 0xA02u);
    layers = source.GetLayerCount();
    firstLayer = source.GetLayer(0)->GetName();
    added = _FRECT{0, 0, 100, 50};
    return 1;
  };
  EXPECT_EQ(doc->LoadJapanData(list[0]), 1);
  EXPECT_EQ(layers, 1);
  EXPECT_EQ(firstLayer, u"道路");
  EXPECT_EQ(doc->LoadJapanData(list[1]), 1);
  EXPECT_NE(firstLayer, u"nav");
  EXPECT_EQ(layers, doc->GetMgr()->GetLayerCount());
  // A set that cannot be found adds nothing and asks the merge for nothing.
  EXPECT_EQ(doc->LoadJapanData(JapanDataEntry{-1, u"missing", u"x"}), 0);
  EXPECT_EQ(doc->LoadJapanData(JapanDataEntry{-1, u"../outside", u"x"}), 0);
  EXPECT_EQ(merges, 2);
  // The command range: ids past the list do nothing.
  doc->m_JapanData = list;
  doc->OnJapanDataCommand(kJapanDataFirstId + 7);
  EXPECT_EQ(merges, 2);
  doc->OnJapanDataCommand(kJapanDataFirstId);
  EXPECT_EQ(merges, 3);
}

TEST_F(DocDataListsTest, BookmarksSurviveAWriteAndAReadAndShowTheFirstHundredInColumns) {
  std::vector<BookmarkEntry> marks = {{u"東京駅, 丸の内 \"北口\"", {139.767125, 35.681236, 0}, 25000},
                                      {u"", {0.5, -0.25, 0}, 0}};
  ASSERT_TRUE(CBookmarkList().Save(marks));
  const std::string text = Read(data / "bookmarks.txt");
  EXPECT_EQ(text,
            "\xEF\xBB\xBF"
            "タイトル,緯度,経度,縮尺分母\r\n"
            "\"東京駅, 丸の内 \"\"北口\"\"\",35.681236000,139.767125000,25000\r\n"
            "\"\",-0.250000000,0.500000000,0\r\n");
  std::vector<BookmarkEntry> back;
  ASSERT_EQ(CBookmarkList().Load(back), CBookmarkList::kLoaded);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].title, marks[0].title);
  EXPECT_DOUBLE_EQ(back[0].point.x, 139.767125);
  EXPECT_DOUBLE_EQ(back[0].point.y, 35.681236);
  EXPECT_EQ(back[0].scale, 25000);
  // A backslash before a quote joins no lines; a line break in a title becomes a blank; a
  // title that also reads as the multibyte code page stays UTF-8.
  marks = {{u"C:\\\"x", {1, 2, 0}, 3}, {u"two\r\nlines", {4, 5, 0}, 6}, {u"г", {7, 8, 0}, 9}};
  ASSERT_TRUE(CBookmarkList().Save(marks));
  ASSERT_EQ(CBookmarkList().Load(back), CBookmarkList::kLoaded);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].title, u"C:\\\"x");
  EXPECT_EQ(back[1].title, u"two  lines");
  EXPECT_EQ(back[2].title, u"г");
  EXPECT_EQ(back[2].scale, 9);
  // A short line gives an empty entry.
  Write(data / "bookmarks.txt", "h\r\n\"a\",1,2\r\n");
  ASSERT_EQ(CBookmarkList().Load(back), CBookmarkList::kLoaded);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].title, u"");
  EXPECT_EQ(back[0].scale, 0);

  std::vector<KwString> titles(150, u"b");
  const std::vector<DocMenuItem> items = BuildEntryPopup(titles, kBookmarkFirstId, false);
  ASSERT_EQ(items.size(), 100u);
  EXPECT_EQ(items[99].id, kBookmarkFirstId + 99);
  std::vector<size_t> breaks;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].columnBreak) breaks.push_back(i);
  EXPECT_EQ(breaks, (std::vector<size_t>{16, 36, 56, 76, 96}));  // columns of 17, then 20
}

TEST_F(DocDataListsTest, BookmarksAreSavedAtEveryChangeAndAFileThatFailedToLoadIsKept) {
  doc->OnNewDocument();
  ASSERT_TRUE(doc->SetBookmarks({{u"a", {139, 35, 0}, 1000}}));
  // "New" reads them back instead of losing them.
  doc->OnNewDocument();
  ASSERT_EQ(doc->m_Bookmarks.size(), 1u);
  EXPECT_EQ(doc->m_Bookmarks[0].title, u"a");
  // Deleting every bookmark removes the file.
  ASSERT_TRUE(doc->SetBookmarks({}));
  EXPECT_FALSE(fs::exists(data / "bookmarks.txt"));

  // What cannot be read is neither replaced nor removed.
  fs::create_directory(data / "bookmarks.txt");
  Write(data / "bookmarks.txt" / "keep", "x");
  doc->OnNewDocument();
  EXPECT_TRUE(doc->BookmarksFileUnreadable());
  EXPECT_FALSE(doc->SetBookmarks({}));
  EXPECT_FALSE(doc->SetBookmarks({{u"b", {1, 2, 0}, 3}}));
  EXPECT_TRUE(fs::exists(data / "bookmarks.txt" / "keep"));
  EXPECT_EQ(doc->m_Bookmarks.size(), 1u);  // still usable in this session
}

TEST_F(DocDataListsTest, ABookmarkJumpConvertsLatitudeAndLongitudeToTheLayersCoordinates) {
  VltLayer& layer = AddSampleData();
  CoordInfoData plane = layer.Data();
  plane.Type = CoordInfoData::kTypePlane;
  plane.RectKei = 9;
  plane.JGD = CoordInfoData::kDatumJgd2011;
  layer.SetCoordParam(plane);
  ShowView();
  doc->m_Bookmarks = {{u"here", {139.75, 35.68, 0}, 5000}};
  doc->OnBookmarkCommand(kBookmarkFirstId + 1);  // past the list: nothing
  _FPOINT expected{};
  ASSERT_TRUE(layer.LonLatToNative(_FPOINT{139.75, 35.68, 0}, expected));
  doc->OnBookmarkCommand(kBookmarkFirstId);
  _ROTRECT r{};
  view->GetViewRotRect(r);
  EXPECT_NEAR(r.cx, expected.x, 0.01);
  EXPECT_NEAR(r.cy, expected.y, 0.01);
  double scale = 0;
  view->GetScale(scale);
  EXPECT_NEAR(scale, 5000, 1);
}

}  // namespace
