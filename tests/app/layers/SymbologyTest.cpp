#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/layers/SymbologyTestUtil.h"
#include "app/layers/symbology/ColorSelLogic.h"
#include "app/layers/symbology/RenderPatLogic.h"
#include "app/layers/symbology/SymbolListLogic.h"
#include "app/layers/symbology/SymbologyRows.h"
#include "app/layers/symbology/SymbolNames.h"
#include "model/db/VltDb.h"
#include "render/engine/IconImageList.h"
#include "resources/icons/IconTableRows.h"
#include "resources/icons/StandardIconsCompile.h"
#include "support/TestSupport.h"

namespace {

class SymbologyTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    m_system = std::make_unique<SystemProjectScope>();
    ASSERT_NE(m_system->Get(), nullptr);
  }
  void TearDown() override {
    m_system.reset();
    AppRuntimeTest::TearDown();
  }
  static int Inked(const gfx::Bitmap& cell) {
    int n = 0;
    for (int y = 0; y < cell.Height(); ++y)
      for (int x = 0; x < cell.Width(); ++x) n += cell.GetPixel(x, y) != 0xFFFFFF;
    return n;
  }
  std::unique_ptr<SystemProjectScope> m_system;
};

TEST_F(SymbologyTest, StoredIconSetMatchesItsSources) {
  const auto root = trh_test::TestDataDir().parent_path().parent_path();
  const std::vector<uint8_t> body =
      CompileStandardIconsBody(KwUtf8ToUtf16((root / "resources/icons/StandardIcons.vltpex").string()));
  ASSERT_FALSE(body.empty());
  const std::string stored = trh_test::ReadFileBytes(root / "resources/data/RenderParams-CPZ/TrHound2");
  EXPECT_EQ(std::string(body.begin(), body.end()), stored)
      << "regenerate with trh_gen_icons resources/icons/StandardIcons.vltpex "
         "resources/data/RenderParams-CPZ/TrHound2, then trh_gen_sysproject";
}

// The system project carries the set and its table, one row per icon in code order, and every
// icon draws inside its 32 x 32 cell.
TEST_F(SymbologyTest, SystemProjectHoldsEveryIconWithItsTableRow) {
  RenderParams* icons = FindStandardIconSet();
  VltDb* table = FindIconTable();
  ASSERT_NE(icons, nullptr);
  ASSERT_NE(table, nullptr);
  const int32_t n = static_cast<int32_t>(std::size(kIconTableRows));
  ASSERT_EQ(icons->GetPntPatCount(), n);
  ASSERT_EQ(table->GetCount(0), n);
  EXPECT_EQ(table->GetFieldCount(), 8);
  std::vector<int32_t> codes;
  int bitmaps = 0;
  for (int32_t r = 1; r <= n; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(table->GetInt(0, r), r);  // codes from 1, record number = code
    const PntPat* pat = icons->GetPntPat(r, 1, nullptr);
    ASSERT_NE(pat, nullptr);
    KwString display;
    table->GetValueText(7, r, display, 256, false);
    EXPECT_EQ(display, pat->CaptionText());
    EXPECT_EQ(GetSymbolName(r, 0), kIconTableRows[r - 1].name);
    bitmaps += (PntPat::GetImageKind(pat) & 3) == kImageDib;
    codes.push_back(r);
  }
  EXPECT_GE(bitmaps, 4);
  EXPECT_GE(n - bitmaps, 20);
  codes.push_back(9999);  // no such icon: a blank cell
  const std::vector<gfx::Bitmap> cells = MakeIconImageList(*icons, 32, 32, kIconCellFit | kIconCellSmooth, codes);
  ASSERT_EQ(cells.size(), codes.size());
  for (size_t i = 0; i + 1 < cells.size(); ++i) {
    EXPECT_GT(Inked(cells[i]), 20) << codes[i];
    // Nothing touches the cell's border: the icon is inside.
    for (int k = 0; k < 32; ++k) {
      EXPECT_EQ(cells[i].GetPixel(k, 0), 0xFFFFFFu) << codes[i];
      EXPECT_EQ(cells[i].GetPixel(0, k), 0xFFFFFFu) << codes[i];
    }
  }
  EXPECT_EQ(Inked(cells.back()), 0);
  RenderParams empty;
  EXPECT_TRUE(MakeIconImageList(empty, 32, 32, 9, codes).empty());
}

// A large symbol is shrunk to 90 % of the cell and centred on it whatever its anchor.
TEST_F(SymbologyTest, IconCellsCentreAndFitTheSymbolsExtent) {
  PntPat pat = *FindStandardIconSet()->GetPntPat(7, 1, nullptr);  // red square, 3.2 mm
  pat.Spot = {1.6, 1.6};                                          // anchored at a corner
  pat.Factor = 5;
  RenderParams set;
  set.AddPntPats(&pat, 1, 0);
  const int32_t code = pat.Range0;
  const std::vector<gfx::Bitmap> cells = MakeIconImageList(set, 40, 40, kIconCellFit, std::span(&code, 1));
  const gfx::Bitmap& cell = cells[0];
  int left = 40, right = -1, top = 40, bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (cell.GetPixel(x, y) != 0xFFFFFF) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_NEAR((left + right) / 2.0, 19.5, 1.5);
  EXPECT_NEAR((top + bottom) / 2.0, 19.5, 1.5);
  EXPECT_NEAR(right - left + 1, 36 * 3.2 / 4, 2);  // the square fills 3.2 of the symbol's 4 mm
}

TEST_F(SymbologyTest, SymbolNamesAndIdsThroughTheIconTable) {
  struct Name {
    int32_t id, flags;
    const char16_t* expected;
  } names[] = {{1, 0, u"red_circle"}, {1, 1, u"1"}, {35, 0, u"caution"}, {36, 0, u""}, {0, 0, u""}, {-3, 1, u""}};
  for (const Name& c : names) EXPECT_EQ(GetSymbolName(c.id, c.flags), c.expected) << c.id;
  struct Find {
    const char16_t* name;
    int32_t expected;
  } finds[] = {
      {u"1", 1},           {u"RED_CIRCLE", 1},  // equal code, then equal name, any letter case
      {u"Caution", 35},    {u"icon-35", 35},    // a contained code: the highest record that has one
      {u"icon-4", 4},      {u"nothing", 0},  {u"", 0},
  };
  for (const Find& c : finds) EXPECT_EQ(FindSymbolId(c.name), c.expected) << KwUtf16ToUtf8(c.name);
  // Without a table: the number itself.
  EXPECT_EQ(GetSymbolName(nullptr, 12, 0), u"12");
  EXPECT_EQ(FindSymbolId(nullptr, u"12abc"), 12);
  EXPECT_EQ(FindSymbolId(nullptr, u""), 0);
}

TEST_F(SymbologyTest, IconListChoosesTheIconAndAnswersItsCode) {
  SymbolListLogic list;
  EXPECT_EQ(list.factorIndex, 1);
  EXPECT_EQ(list.selectedOnly, 1);
  ASSERT_TRUE(list.LoadIcons(FindStandardIconSet()));
  EXPECT_FALSE(SymbolListLogic().LoadIcons(nullptr));
  ASSERT_EQ(list.tabCodes[0].size(), std::size(kIconTableRows));
  EXPECT_EQ(list.TipText(0), u"赤丸");
  EXPECT_EQ(list.TipText(999), u"");

  list.iconId = 777;  // no icon has it: the first icon, and OK answers its code
  list.ChooseTab();
  EXPECT_EQ(list.tab, 0);
  EXPECT_EQ(list.InitialPosition(), 0);
  list.Save(list.InitialPosition());
  EXPECT_EQ(list.iconId, 1);

  list.iconId = 12;
  EXPECT_EQ(list.InitialPosition(), 11);
  list.factorIndex = 2;
  EXPECT_TRUE(list.DoubleClickEnds(11));
  EXPECT_EQ(list.iconId, 12);
  EXPECT_EQ(KwGetProfileInt(kSymbolListSection, u"Size", 0), 2);
  EXPECT_EQ(KwGetProfileInt(kSymbolListSection, u"Radio", 9), 0);
  list.Save(-1);  // nothing selected
  EXPECT_EQ(list.iconId, 0);
  list.noIcon = 1;  // "アイコンなし": -1, and a double click does not end the dialog
  EXPECT_FALSE(list.DoubleClickEnds(3));
  EXPECT_EQ(list.iconId, -1);
  EXPECT_EQ(SymbolListLogic::FactorOf(7), 2.0);
  EXPECT_EQ(SymbolListLogic::FactorOf(-1), 0.5);
}

TEST_F(SymbologyTest, IconSelectionRowsNamesAndAnswer) {
  RenderParams set;
  const auto add = [&](int32_t code, const char16_t* caption) {
    PntPat pat = *FindStandardIconSet()->GetPntPat(1, 1, nullptr);
    pat.Range0 = pat.Range1 = code;
    pat.SetCaption(caption);
    set.AddPntPats(&pat, 1, 0);
  };
  add(5, u"12");
  add(7, u"2500");
  add(7, u"seven");
  add(INT_MIN, u"既定");
  RenderPatLogic dlg;
  EXPECT_EQ(dlg.code, 0);  // "CUR" unset
  dlg.rules = &set;
  dlg.ReadIconNames(FindIconTable());
  EXPECT_EQ(dlg.RowOfCode(999), 0);  // unknown: row 0
  EXPECT_EQ(dlg.RowOfCode(7), 2);    // two equal codes: the later
  EXPECT_EQ(dlg.RowText(0), u"緑三角");  // the table's name of icon 12
  EXPECT_EQ(dlg.RowText(1), u"2500");    // beyond 1999: unchanged
  EXPECT_EQ(dlg.RowText(2), u"seven");
  dlg.size = 3.5;
  dlg.Save(0, false);
  EXPECT_EQ(dlg.code, 5);
  EXPECT_EQ(dlg.size, 3.5);
  dlg.Save(3, true);  // the default range counts as no code; "規定値" gives size 0
  EXPECT_EQ(dlg.code, 0);
  EXPECT_EQ(dlg.size, 0);
  dlg.code = 7;
  dlg.Save(-1, false);  // nothing selectable: unchanged
  EXPECT_EQ(dlg.code, 7);
  dlg.ReadIconNames(nullptr);
  EXPECT_EQ(dlg.RowText(0), u"12");
}

// Row painters on image surfaces: the icon sits centred on (35, h/2); a hidden class shows a
// grey box crossed by its diagonal, a visible one its colour.
TEST_F(SymbologyTest, RowPaintersDrawIconsAndSwatchesInPlace) {
  const PntPat* square = FindStandardIconSet()->GetPntPat(7, 1, nullptr);  // red square
  auto bitmap = std::make_shared<gfx::Bitmap>(200, 40, gfx::BitmapFormat::Rgb24);
  {
    gfx::CairoDC dc(bitmap, 96);
    DrawIconRow(dc, RECT{0, 0, 200, 40}, square, u"赤四角", false);
  }
  int left = 200, right = -1, top = 40, bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 70; ++x)
      if (bitmap->GetPixel(x, y) == RGB(255, 0, 0)) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0);
  EXPECT_NEAR((left + right) / 2.0, 35, 1.5);
  EXPECT_NEAR((top + bottom) / 2.0, 20, 1.5);
  EXPECT_GT(bottom - top, 15);  // enlarged to the box
  {
    gfx::CairoDC dc(bitmap, 96);
    DrawIconRow(dc, RECT{0, 0, 200, 40}, square, u"x", true);
  }
  EXPECT_EQ(bitmap->GetPixel(2, 2), RGB(0, 0, 128));
  EXPECT_EQ(bitmap->GetPixel(6, 6), RGB(255, 255, 255));

  auto row = std::make_shared<gfx::Bitmap>(200, 20, gfx::BitmapFormat::Rgb24);
  {
    gfx::CairoDC dc(row, 96);
    DrawColorClassRow(dc, RECT{0, 0, 200, 20}, RGB(0, 0, 255), true, u"hidden", false, false);
  }
  EXPECT_EQ(row->GetPixel(3, 3), 0u);                     // outline
  EXPECT_EQ(row->GetPixel(30, 6), RGB(211, 211, 211));    // grey inside
  EXPECT_EQ(row->GetPixel(20, 10), 0u);                   // on the diagonal (3,3)-(36,17)
  EXPECT_EQ(row->GetPixel(1, 1), 0xFFFFFFu);
  {
    gfx::CairoDC dc(row, 96);
    DrawColorClassRow(dc, RECT{0, 0, 200, 20}, RGB(0, 0, 255), false, u"shown", true, false);
  }
  EXPECT_EQ(row->GetPixel(20, 10), RGB(0, 0, 255));
  EXPECT_EQ(row->GetPixel(3, 3), RGB(0, 0, 255));
  EXPECT_EQ(row->GetPixel(45, 2), RGB(255, 192, 128));  // selected, inside the white margin
  EXPECT_EQ(row->GetPixel(0, 0), 0xFFFFFFu);
}

TEST(ColorSel, ComponentsTextInBothForms) {
  struct Case {
    COLORREF color;
    const char16_t *cmyk, *rgb;
  } cases[] = {{RGB(255, 255, 255), u"0,0,0,0", u"255,255,255"},
               {RGB(0, 0, 0), u"0,0,0,100", u"0,0,0"},
               {RGB(255, 128, 0), u"0,50,100,0", u"255,128,0"},  // magenta 49.8 % rounds up
               {RGB(128, 128, 128), u"0,0,0,50", u"128,128,128"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColorComponentsText(c.color, true), c.cmyk) << std::hex << c.color;
    EXPECT_EQ(ColorComponentsText(c.color, false), c.rgb) << std::hex << c.color;
  }
}

}  // namespace
