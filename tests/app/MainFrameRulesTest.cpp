#include <gtest/gtest.h>

#include "app/shell/MainFrameRules.h"

namespace {

KwWindowPlacement Place(int x, int y, int w, int h) {
  KwWindowPlacement p;
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  return p;
}

}  // namespace

TEST(MainFrameRules, SavedPlacementIsKeptOnlyWhenItFitsTheVirtualScreen) {
  const RECT screen{0, 0, 1919, 1079};  // one 1920 x 1080 screen, right and bottom inclusive
  struct Case {
    KwWindowPlacement p;
    bool kept;
  } cases[] = {
      {Place(40, 20, 1900, 1050), true},
      {Place(2000, 20, 800, 600), false},      // not left of the right edge minus 32
      {Place(1887, 20, 40, 600), false},       // 1887 is not below 1919 - 32
      {Place(1886, 20, 66, 600), true},        // reaches exactly width + 32
      {Place(1886, 20, 67, 600), false},
      {Place(-5, 20, 800, 600), false},
      {Place(40, 20, 0, 600), false},
      {Place(-1, -1, -1, -1), false},          // never saved
      {Place(40, 1047, 800, 10), false},       // 1047 is not below 1079 - 32
  };
  for (const Case& c : cases)
    EXPECT_EQ(AcceptFramePlacement(c.p, screen), c.kept) << c.p.x << "," << c.p.y << " " << c.p.width << "x" << c.p.height;
}

TEST(MainFrameRules, DroppedFilesOpenOneDocumentOrImportTheRestWithPhotosLast) {
  // One document file in capitals goes to the unified open.
  DropPlan one = PlanDroppedFiles({u"/d/MAP.TRH"}, u".trh", true);
  EXPECT_EQ(one.openOrImport, std::vector<KwString>{u"/d/MAP.TRH"});
  EXPECT_TRUE(one.imports.empty());
  // With another file both are imported by the document.
  DropPlan two = PlanDroppedFiles({u"/d/MAP.TRH", u"/d/roads.shp"}, u".trh", true);
  EXPECT_TRUE(two.openOrImport.empty());
  EXPECT_EQ(two.imports, (std::vector<KwString>{u"/d/MAP.TRH", u"/d/roads.shp"}));
  // Photos are kept apart in drop order.
  DropPlan mixed = PlanDroppedFiles({u"/d/a.JPG", u"/d/b.shp", u"/d/c.jpg"}, u".trh", true);
  EXPECT_EQ(mixed.imports, std::vector<KwString>{u"/d/b.shp"});
  EXPECT_EQ(mixed.photos, (std::vector<KwString>{u"/d/a.JPG", u"/d/c.jpg"}));
  // Without a project only a document can be opened.
  EXPECT_TRUE(PlanDroppedFiles({u"/d/b.shp"}, u".trh", false).imports.empty());
  // A dot in a folder name is no extension.
  EXPECT_EQ(PlanDroppedFiles({u"/d.jpg/file"}, u".trh", true).imports.size(), 1u);
}

TEST(MainFrameRules, UpdateCheckResults) {
  struct Case {
    int w;
    int64_t l;
    bool local;
    UpdateCheckAction action;
  } cases[] = {
      {0, 1, false, UpdateCheckAction::kReapplyLocalMode},
      {1, 0, false, UpdateCheckAction::kNothing},
      {2, 1, false, UpdateCheckAction::kNothing},
      {2, 0, false, UpdateCheckAction::kPostSilentCheck},
      {3, 0, true, UpdateCheckAction::kLocalModePopup},
      {3, 0, false, UpdateCheckAction::kNothing},
      {3, 1, true, UpdateCheckAction::kNothing},
      {7, 0, true, UpdateCheckAction::kNothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideUpdateCheckResult(c.w, c.l, c.local), c.action) << c.w << " " << c.l << " " << c.local;
}

TEST(MainFrameRules, ScalePresetsScaleWithTheScreen) {
  EXPECT_DOUBLE_EQ(*ScaleOfPreset(30001, 144), 2700.0);
  EXPECT_DOUBLE_EQ(*ScaleOfPreset(30018, 96), 240000000.0);
  EXPECT_FALSE(ScaleOfPreset(30019, 96).has_value());
  EXPECT_FALSE(ScaleOfPreset(30000, 96).has_value());
  EXPECT_FALSE(ScaleOfPreset(30100, 96).has_value());
}

TEST(MainFrameRules, CoordinateFormatCommandsAndPaneMenus) {
  EXPECT_EQ(CoordFormatOfCommand(30100)->geoFormat, 23);
  EXPECT_EQ(CoordFormatOfCommand(30100)->geoDecimals, 7);
  EXPECT_EQ(CoordFormatOfCommand(30101)->geoDecimals, 1);
  EXPECT_EQ(CoordFormatOfCommand(30104)->projFormat, 24);
  EXPECT_EQ(CoordFormatOfCommand(30104)->geoFormat, -1);
  EXPECT_FALSE(CoordFormatOfCommand(30105).has_value());

  const auto geo = CoordFormatMenu(33301, 0, 2);
  ASSERT_EQ(geo.size(), 2u);
  EXPECT_FALSE(geo[0].checked);
  EXPECT_TRUE(geo[1].checked);  // any format but 23 is degrees, minutes, seconds
  const auto proj = CoordFormatMenu(33302, 23, 24);
  ASSERT_EQ(proj.size(), 3u);
  EXPECT_EQ(proj[2].text, u"UTMポイント");
  EXPECT_TRUE(proj[2].checked);
  EXPECT_TRUE(CoordFormatMenu(33303, 23, 2).empty());
}

TEST(MainFrameRules, PromptsSplitIntoStatusMessageAndTooltip) {
  struct Case {
    KwString prompt;
    KwString status;
    KwString tooltip;
  } cases[] = {
      {u"説明\nタイトル", u"説明", u"タイトル"},
      {u"説明\n", u"説明", u""},               // a description and a line feed only
      {u"説明だけ", u"", u"説明だけ"},           // no line feed: no status message
      {u"同じ\n同じ", u"", u"同じ"},
      {u"一行目\r二行目\nT\rX", u"一行目\r\n二行目", u"T\rX"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandStatusMessage(c.prompt, true), c.status);
    EXPECT_EQ(CommandTooltip(c.prompt, false), c.tooltip);
    EXPECT_EQ(CommandStatusMessage(c.prompt, false), u"");  // ShowTooltips 0
  }
  EXPECT_EQ(CommandTooltip(u"a\nT\rX", true), u"T\r\nX");
  EXPECT_EQ(UnescapeCr(u"a\\rb\\n\\"), u"a\rb\\n\\");
}

TEST(MainFrameRules, CommandPromptsComeFromTheListsThenTheTable) {
  CommandPromptLists lists;
  lists.vectorTileCount = 3;
  lists.vectorTile = [](uint32_t id, KwString& d, KwString& t) {
    d = u"タイル" + KwString(1, static_cast<char16_t>(u'0' + id - 41110)) + u"\\r説明";
    t = u"題";
    return true;
  };
  EXPECT_EQ(*GetCommandPrompt(41112, lists), u"タイル2\r説明\n題");
  // Past the list's end the table answers (or nothing).
  EXPECT_EQ(*GetCommandPrompt(41114, lists), u"現在の表示領域の基準点のベクトルタイルを取得します\n基準点");
  EXPECT_FALSE(GetCommandPrompt(41129, lists).has_value());
  EXPECT_EQ(*GetCommandPrompt(41282, lists), u"シェープファイルを読み込みます\nシェープファイル");
  EXPECT_FALSE(GetCommandPrompt(1, lists).has_value());
}

TEST(MainFrameRules, SplitColumnsKeepTheirProportions) {
  EXPECT_EQ(ProportionalColumns(600, 400, 1500), std::make_pair(900, 600));
  EXPECT_EQ(ProportionalColumns(600, 400, 150), std::make_pair(100, 100));  // at least 100 each
  EXPECT_FALSE(ProportionalColumns(0, 0, 800).has_value());
}

TEST(MainFrameRules, WorkspaceResetDecision) {
  EXPECT_EQ(DecideWorkspaceReset(0, 29, false), 0);
  EXPECT_EQ(DecideWorkspaceReset(0, 29, true), 1);   // Shift and Control at the start
  EXPECT_EQ(DecideWorkspaceReset(0, 28, false), 1);  // an older workspace
  EXPECT_EQ(DecideWorkspaceReset(2, 29, true), 2);
  EXPECT_EQ(DecideWorkspaceReset(2, 0, false), 2);
}
