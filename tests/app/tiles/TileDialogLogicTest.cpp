// The plain logic of the tile dialogs: the button grids' words, the catalogue patterns with
// their CSV exchange, and the link records with the KML href reading.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/tiles/RasterTileLinks.h"
#include "app/tiles/TileCatalogPatterns.h"
#include "app/tiles/TileChoiceGrid.h"
#include "foundation/KwProfile.h"
#include "platform/CFile.h"
#include "resources/ribbon/TrhCommands.h"

namespace {

// ---- button grids

TEST(TileChoiceGrid, DefaultBandWordSetsTheDiagonal) {
  TileChoiceGrid grid(TileGridKind::Band43);
  grid.SetWord(0);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 16; ++j) EXPECT_EQ(grid.IsDown(TileGridButtonId(i, j)), i == j) << i << "," << j;
  EXPECT_EQ(grid.Word(), 0x43210);
}

TEST(TileChoiceGrid, PaleMapInEveryColumn) {
  TileChoiceGrid grid(TileGridKind::Band43);
  grid.SetWord(0);
  for (int i = 0; i < 5; ++i) grid.Click(TileGridButtonId(i, 6));
  EXPECT_EQ(grid.Word(), 0x66666);
  // A second click leaves the button down.
  grid.Click(TileGridButtonId(2, 6));
  EXPECT_EQ(grid.Word(), 0x66666);
}

TEST(TileChoiceGrid, AWordNamingAMissingButtonGivesZeroInThatColumn) {
  TileChoiceGrid band(TileGridKind::Band43);
  band.SetWord(0x43270);  // column 1 row 7: no button
  EXPECT_EQ(band.Word(), 0x43200);
  TileChoiceGrid grid(TileGridKind::Grid3);
  grid.SetWord(0x4433);  // column 0 row 3: no button
  EXPECT_EQ(grid.Word(), 0x4430);
}

TEST(TileChoiceGrid, FixedButtonsStayDownAndChangeNoColumn) {
  TileChoiceGrid grid(TileGridKind::Grid3);
  grid.SetWord(0);
  EXPECT_EQ(grid.Word(), 17456);
  for (int32_t id : {2671, 2672, 2673, 2674}) {
    EXPECT_TRUE(grid.IsDown(id));
    grid.Click(id);
    EXPECT_TRUE(grid.IsDown(id));
  }
  EXPECT_EQ(grid.Word(), 17456);
  TileChoiceGrid set(TileGridKind::MapSet4);
  set.SetWord(0);
  EXPECT_EQ(set.Word(), 1040);
  EXPECT_TRUE(set.IsDown(2671));
  EXPECT_TRUE(set.IsDown(2672));
  EXPECT_EQ(TileGridPlace(set.Spec(), TileGridButtonId(2, 5)), 4);
}

// ---- catalogue patterns

std::vector<CJTileCatalogEntry> SmallCatalog() {
  CJTileCatalogEntry std, pale;
  std.id = u"std";
  std.title = u"標準地図";
  std.groupTitle = u"標準地図";
  pale.id = u"pale";
  pale.title = u"淡色";
  pale.groupTitle = u"地図";
  for (int z = 2; z <= 18; ++z) std.zoomFlags[size_t(z)] = pale.zoomFlags[size_t(z)] = 1;
  return {std, pale};
}

TEST(TileCatalog, OfferedItemsByZoom) {
  const auto catalog = SmallCatalog();
  const struct {
    int zoom;
    bool low, up;
  } cases[] = {{2, false, false}, {10, false, false}, {11, true, true}, {17, true, true}, {18, true, false}};
  for (const auto& c : cases) {
    const auto items = CatalogOffered(c.zoom, catalog);
    auto has = [&](const char16_t* id) {
      return std::any_of(items.begin(), items.end(), [&](const CatalogItem& i) { return i.id == id; });
    };
    EXPECT_EQ(has(u"@low"), c.low) << c.zoom;
    EXPECT_EQ(has(u"@up"), c.up) << c.zoom;
  }
  const auto items = CatalogOffered(5, catalog);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, u"標準地図");
  EXPECT_EQ(items[1].text, u"地図 淡色");
}

TEST(TileCatalog, PatternsStoreLoadAndDelete) {
  TileCatalogEditor editor(SmallCatalog());
  // An empty name stores into pattern 0 and lists nothing.
  editor.Checked(5) = {true, true};
  editor.StorePattern(u"");
  ASSERT_EQ(editor.set.size(), 1u);
  EXPECT_EQ(editor.set[0].zooms[5], (std::vector<KwString>{u"std", u"pale"}));
  EXPECT_EQ(editor.set[0].title, u"標準");
  EXPECT_TRUE(editor.PatternNames().empty());
  EXPECT_EQ(CatalogComboText(editor.Offered(5), editor.Checked(5)), u"標準地図, 地図 淡色");

  editor.StorePattern(u"A");
  editor.Checked(5) = {false, true};
  editor.StorePattern(u"B");
  editor.Checked(5) = {true, false};
  editor.StorePattern(u"A");  // replaces A
  EXPECT_EQ(editor.PatternNames(), (std::vector<KwString>{u"A", u"B"}));
  EXPECT_EQ(editor.set[1].zooms[5], (std::vector<KwString>{u"std"}));
  // Zooms 0, 1 and 19 stay standard.
  EXPECT_EQ(editor.set[1].zooms[0].size(), 1u);

  editor.LoadPattern(u"B");
  EXPECT_EQ(editor.Checked(5), (std::vector<bool>{false, true}));
  editor.LoadPattern();
  EXPECT_EQ(editor.Checked(5), (std::vector<bool>{true, true}));

  editor.DeletePatterns({1, 0});
  EXPECT_TRUE(editor.PatternNames().empty());
  EXPECT_EQ(editor.set.size(), 1u);
}

TEST(TileCatalog, ExportWritesBlocksAndOnlyTheMarkForPatternZeroAlone) {
  CJZoomMapTable zero;
  zero.SetStandard();
  EXPECT_EQ(ExportPatternsCsv({zero}), "\xEF\xBB\xBF");

  CJZoomMapTable a;
  a.title = u"A";
  a.zooms[2] = {u"std", u"pale"};
  std::string expected = "\xEF\xBB\xBF\"A\",20\r\n0\r\n0\r\n2,std,pale\r\n";
  for (int i = 0; i < 17; ++i) expected += "0\r\n";
  expected += "\r\n";
  const std::string csv = ExportPatternsCsv({zero, a});
  EXPECT_EQ(csv, expected);

  // Round trip through the reader.
  std::vector<uint8_t> bytes(csv.begin(), csv.end());
  auto file = std::make_unique<CMemFile>(bytes.data(), bytes.size());
  std::vector<CJZoomMapTable> set = {zero, a};
  EXPECT_EQ(ImportPatternsCsv(CsvFileLines(std::move(file)), set), 1);
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set[2], a);  // a second pattern of the same name
}

TEST(TileCatalog, ImportForms) {
  std::vector<CJZoomMapTable> set(1);
  const std::vector<KwString> lines = {
      u"A,std,std,std",                 // one-line form: zooms 0, 1, 2
      u"skipped",                       // one field
      u"\"B, quoted\",20",              // block form
      u"0", u"3,x,y", u"", u"=\"q\"",  // zoom 1 claims three ids but has two
  };
  EXPECT_EQ(ImportPatternsCsv(lines, set), 2);
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set[1].title, u"A");
  for (int z = 0; z < 3; ++z) EXPECT_EQ(set[1].zooms[size_t(z)], (std::vector<KwString>{u"std"}));
  EXPECT_TRUE(set[1].zooms[3].empty());
  EXPECT_EQ(set[2].title, u"B, quoted");
  EXPECT_EQ(set[2].zooms[1], (std::vector<KwString>{u"x", u"y"}));
  EXPECT_TRUE(set[2].zooms[3].empty());  // a single field adds nothing

  std::vector<KwString> fields;
  SplitCsvLine(u" =\"a\", \"b\"\"c\",,d", fields);
  EXPECT_EQ(fields, (std::vector<KwString>{u"a", u"b\"c", u"", u"d"}));
}

// ---- links

TEST(RasterLinks, TransparencyStepsReadBack) {
  const int32_t alphas[] = {255, 229, 204, 178, 153, 127, 102, 76, 51, 25, 0};
  for (int k = 0; k <= 10; ++k) {
    EXPECT_EQ(AlphaFromStep(k), alphas[k]);
    EXPECT_EQ(StepFromAlpha(alphas[k]), k);
  }
  CJKmlLink link;
  link.kind = 1;
  link.opacity = 229;
  EXPECT_EQ(LinkColumnText(link, 6), u" 10 %");
  link.opacity = 255;
  EXPECT_EQ(LinkColumnText(link, 6), u"透過なし");
  link.kind = 0;
  EXPECT_EQ(LinkColumnText(link, 6), u"");
  link.option = int32_t(0x80000000u | 0x30201);
  EXPECT_EQ(LinkColumnText(link, 7), u"RGB(  1,  2,  3)");
  EXPECT_EQ(LinkColumnText(link, 3), u" 1～18");
}

TEST(RasterLinks, TitlesFromAddresses) {
  const struct {
    const char16_t* url;
    const char16_t* title;
  } cases[] = {{u"https://t.example/xyz/ort/", u"ort"},
               {u"https://t.example/xyz/ort", u"ort"},
               {u"C:\\tiles\\mine\\", u"mine"},
               {u"/", u""},
               {u"plain", u"plain"}};
  for (const auto& c : cases) EXPECT_EQ(TitleFromUrl(c.url), c.title) << KwUtf16ToUtf8(c.url);
}

TEST(RasterLinks, HrefDecodingAndParameters) {
  EXPECT_EQ(*DecodeKmlHref(u"a%41b%2"), u"aAb%2");  // a "%" near the end is copied
  EXPECT_EQ(*DecodeKmlHref(u"%"), u"%");
  EXPECT_FALSE(DecodeKmlHref(KwString(4096, u'x')).has_value());
  EXPECT_TRUE(DecodeKmlHref(KwString(4095, u'x')).has_value());

  const KwString href = u"http://h/?baseurl=http://t/b/&imagetype=png&ZMIN=&ZMAX=16";
  EXPECT_EQ(KmlHrefValue(href, u"BASEURL="), u"http://t/b/");
  EXPECT_EQ(KmlHrefValue(href, u"IMAGETYPE="), u"png");
  EXPECT_EQ(KmlHrefValue(href, u"ZMIN="), u"");  // "&" right after the key
  EXPECT_EQ(KmlHrefValue(href, u"NONE="), u"");

  KmlLinkParams p;
  EXPECT_TRUE(PickKmlLink({{u"", u"x?BASEURL=a"}, {u"", u"q?u=http"}}, p));  // "http" in the query
  EXPECT_FALSE(PickKmlLink({{u"", u""}, {u"", u"ftp://h/"}}, p));
  EXPECT_FALSE(PickKmlLink({{u"", u"http://h/" + KwString(4095, u'x')}}, p));
}

TEST(RasterLinks, ListEditing) {
  RasterLinkList list;
  CJKmlLink a, b, c;
  a.url = u"a";
  b.url = u"b";
  c.url = u"c";
  list.Reset({a, b, c});
  list.Select({0});
  EXPECT_FALSE(list.CanUp());
  EXPECT_TRUE(list.CanDown());
  EXPECT_FALSE(list.Move(-1));
  list.Select({2});
  EXPECT_FALSE(list.CanDown());
  EXPECT_FALSE(list.Move(1));
  EXPECT_TRUE(list.Move(-1));
  EXPECT_EQ(list.links[1].url, u"c");
  EXPECT_EQ(list.Selection(), (std::vector<int32_t>{1}));
  list.Select({0, 2});
  EXPECT_FALSE(list.CanUpdate());
  EXPECT_TRUE(list.CanDelete());
  list.Delete();
  ASSERT_EQ(list.links.size(), 1u);
  EXPECT_EQ(list.links[0].url, u"c");

  // Another extension shows PNG and is stored as ".png" on update.
  CJKmlLink gif;
  gif.third = u".gif";
  RasterLinkFields fields;
  FieldsFromLink(gif, fields);
  EXPECT_EQ(fields.jpeg, 0);
  EXPECT_EQ(LinkFromFields(fields).third, u".png");
}

class RasterLinkSettings : public AppRuntimeTest {};

TEST_F(RasterLinkSettings, DefaultsAndWrittenValues) {
  RasterLinkFields f;
  ReadLinkFieldSettings(u"RasterTileUrlDlg", f);
  EXPECT_EQ(f.zoomMin, 5);
  EXPECT_EQ(f.blend, 1);
  EXPECT_EQ(f.colour, 0xFFFFFFu);
  f.url = u"https://t/";
  f.jpeg = 1;
  f.transparent = 1;
  WriteLinkFieldSettings(u"RasterTileUrlDlg", f);
  KwString type;
  EXPECT_EQ(KwGetProfileString(type, u"RasterTileUrlDlg", u"Type", u""), u".jpg");
  RasterLinkFields back;
  ReadLinkFieldSettings(u"RasterTileUrlDlg", back);
  EXPECT_EQ(back.url, u"https://t/");
  EXPECT_EQ(back.jpeg, 1);
  EXPECT_EQ(back.transparent, 1);
}

}  // namespace

// ---- the ribbon's rows of the tile commands

namespace {

TEST(TileRibbonRows, TheTileCommandsCarryTheirTabsPanelsAndLabels) {
  const struct {
    uint32_t id;
    const char* tab;
    const char* panel;
    const char* label;
  } rows[] = {
      {41241, "地理院地図", nullptr, "標準"},          {41242, "地理院地図", nullptr, "淡色"},
      {41243, "地理院地図", nullptr, "白地図"},        {41244, "地理院地図", nullptr, "写真"},
      {41220, "地理院地図", nullptr, "表示なし"},      {41228, "地理院地図", nullptr, "より詳細な設定"},
      {41229, "地理院地図", nullptr, "詳細設定"},      {41062, "地理院地図", nullptr, "通常表示"},
      {41063, "地理院地図", nullptr, "コントラスト低減なし"}, {41066, "地理院地図", nullptr, "コントラスト低減強"},
      {41067, "地理院地図", nullptr, "ダウンロード"},  {41068, "地理院地図", nullptr, "ダウンロード済タイル表示"},
      {41069, "地理院地図", nullptr, "拡大・縮小時の視覚効果"},
      {41048, "地理院地図", "タイル形式画像リンクデータ", "設定"},
      {41150, "地理院地図", nullptr, "クリアー"},      {41151, "地理院地図", nullptr, "道路中心線"},
      {41152, "地理院地図", nullptr, "鉄道中心線"},    {41153, "地理院地図", nullptr, "河川中心線"},
      {41245, "-", "-", "モード5"},                    {41249, "-", "-", "モード9"},
  };
  for (const auto& r : rows) {
    const TrhCommandRow* row = TrhFindCommand(r.id);
    ASSERT_NE(row, nullptr) << r.id;
    EXPECT_STREQ(row->tab, r.tab) << r.id;
    if (r.panel) {
      EXPECT_STREQ(row->panel, r.panel) << r.id;
    }
    EXPECT_STREQ(row->label, r.label) << r.id;
  }
}

}  // namespace
