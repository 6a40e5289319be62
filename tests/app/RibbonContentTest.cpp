#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "app/shell/RibbonXmlCheck.h"
#include "resources/ribbon/TrhCommands.h"

namespace {

bool Check(const std::string& xml, KwString* why = nullptr) {
  KwString error;
  const bool ok = CheckRibbonXml(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), error);
  if (why) *why = error;
  return ok;
}

std::string Wrap(const std::string& inner) {
  return "<?xml version=\"1.0\"?><resource><object class=\"wxRibbonBar\" name=\"MainRibbon\">" + inner +
         "</object></resource>";
}

const char kGoodPage[] =
    "<object class=\"page\"><label>P</label><object class=\"panel\"><object class=\"wxRibbonButtonBar\">"
    "<object class=\"button\" name=\"41282\"><label>L</label></object></object></object></object>";

}  // namespace

TEST(RibbonContent, BuiltInRibbonHasTheEightTabsInOrderAndOnlyKnownCommands) {
  const std::string xrc = TrhBuiltInRibbonXrc();
  KwString why;
  ASSERT_TRUE(Check(xrc, &why)) << KwUtf16ToUtf8(why);
  const char* expected[] = {"ファイル", "インポート", "地理院地図", "表示", "データ", "編集", "計測", "他サイトへ"};
  size_t count = 0;
  const char* const* tabs = TrhRibbonTabs(count);
  ASSERT_EQ(count, 8u);
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_STREQ(tabs[i], expected[i]);
    const size_t found = xrc.find(std::string("<label>") + expected[i] + "</label>", at);
    ASSERT_NE(found, std::string::npos) << expected[i];
    at = found;
  }
  // Every button of the ribbon is a command of the table, and every ribbon command has one.
  std::set<uint32_t> buttons;
  const std::regex button("class=\"button\" name=\"([0-9]+)\"");
  for (auto it = std::sregex_iterator(xrc.begin(), xrc.end(), button); it != std::sregex_iterator(); ++it) {
    const uint32_t id = static_cast<uint32_t>(std::stoul((*it)[1]));
    EXPECT_TRUE(buttons.insert(id).second) << id;
    const TrhCommandRow* row = TrhFindCommand(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_NE(row->kind, TrhCommandKind::kHidden) << id;
  }
  const TrhCommandRow* rows = TrhCommandRows(count);
  for (size_t i = 0; i < count; ++i)
    if (rows[i].kind != TrhCommandKind::kHidden) {
      EXPECT_TRUE(buttons.count(rows[i].id)) << rows[i].id;
    }
  // Every panel carries a picture for when a narrow window collapses it into one button.
  const std::regex panel("<object class=\"panel\">\\s*<label>([^<]*)</label>\\s*(<icon>memory:trh_cmd_[0-9]+\\.png</icon>)?");
  size_t panels = 0;
  for (auto it = std::sregex_iterator(xrc.begin(), xrc.end(), panel); it != std::sregex_iterator(); ++it, ++panels)
    EXPECT_TRUE((*it)[2].matched) << (*it)[1];
  EXPECT_GT(panels, 8u);
}

TEST(RibbonContent, TableCarriesTheLabelsAndKeysThePartsName) {
  struct Case {
    uint32_t id;
    const char* tab;
    const char* panel;
    const char* label;
  } cases[] = {
      {41282, "インポート", "一般", "シェープファイル"},
      {41540, "計測", "3D", "アナグリフ"},
      {41025, "表示", "移動", "座標・住所から"},
      {41071, "表示", "インデックスマップ", "表示S"},
      {41510, "他サイトへ", "他サイトへ", "GoogleEarth"},
  };
  for (const Case& c : cases) {
    const TrhCommandRow* row = TrhFindCommand(c.id);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_STREQ(row->tab, c.tab);
    EXPECT_STREQ(row->panel, c.panel);
    EXPECT_STREQ(row->label, c.label);
  }
  for (uint32_t id = 42121; id <= 42129; ++id)
    EXPECT_EQ(std::string(TrhFindCommand(id)->key), "Ctrl+Num" + std::to_string(id - 42120));
  EXPECT_STREQ(TrhFindCommand(57603)->key, "Ctrl+S");
  EXPECT_STREQ(TrhFindCommand(57601)->key, "Ctrl+O");
  EXPECT_STREQ(TrhFindCommand(57670)->key, "F1");
}

TEST(RibbonXmlCheck, RefusesWhatWouldBringTheKitDown) {
  EXPECT_TRUE(Check(Wrap(kGoodPage)));
  struct Case {
    const char* what;
    std::string xml;
  } cases[] = {
      {"empty", ""},
      {"not XML", "<resource><object"},
      {"wrong root", "<other/>"},
      {"no bar", "<resource></resource>"},
      {"two bars", "<resource><object class=\"wxRibbonBar\" name=\"a\"/><object class=\"wxRibbonBar\" name=\"b\"/></resource>"},
      {"abstract control", Wrap("<object class=\"page\"><object class=\"panel\"><object class=\"wxRibbonControl\"/></object></object>")},
      {"page outside the bar", "<resource><object class=\"wxRibbonPage\"/></resource>"},
      {"button outside a button bar", Wrap("<object class=\"page\"><object class=\"panel\"><object class=\"button\" name=\"1\"/></object></object>")},
      {"panel in the bar", Wrap("<object class=\"panel\"/>")},
      {"button without id", Wrap("<object class=\"page\"><object class=\"panel\"><object class=\"wxRibbonButtonBar\"><object class=\"button\" name=\"open\"/></object></object></object>")},
      {"id too large", Wrap("<object class=\"page\"><object class=\"panel\"><object class=\"wxRibbonButtonBar\"><object class=\"button\" name=\"70000\"/></object></object></object>")},
      {"subclass", Wrap("<object class=\"page\" subclass=\"wxFrame\"/>")},
      {"object_ref", Wrap("<object_ref ref=\"x\"/>")},
      {"entities", "<!DOCTYPE r [<!ENTITY a \"b\">]><resource><object class=\"wxRibbonBar\" name=\"x\"/></resource>"},
  };
  for (const Case& c : cases) {
    KwString why;
    EXPECT_FALSE(Check(c.xml, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  const std::string huge(kRibbonXmlMaxBytes + 1, ' ');
  EXPECT_FALSE(Check(huge));
}
