#include "ui/controls/KwPropListRules.h"
#include "ui/controls/wx/KwPropListWnd.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwProfile.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "tests/ui/UiTestSession.h"

TEST(KwPropColumnRatio, TheNameColumnKeepsItsShareAcrossResizes) {
  KwPropColumnRatio ratio;
  EXPECT_EQ(ratio.Ratio(), 0.5);
  ratio.OnNameWidth(120, 400);  // the divider dragged to 120 of 400
  EXPECT_DOUBLE_EQ(ratio.Ratio(), 0.3);
  EXPECT_EQ(ratio.NameWidthFor(600), 180);
  EXPECT_EQ(ratio.NameWidthFor(333), 99);  // 99.9 truncated
  ratio.OnNameWidth(50, 0);                // a list without width keeps its ratio
  EXPECT_DOUBLE_EQ(ratio.Ratio(), 0.3);
}

TEST(KwTextAlign, CodesFromTextInTheFixedOrder) {
  struct Case {
    const char16_t* text;
    int code;
  } cases[] = {{u"中上左上", 0},   {u"特殊整列4", 32}, {u"", 15},     {u"なし", 15},
               {u"右下", 10},     {u"特殊整列5", 64}, {u"非表示", 15}, {u"x特殊整列2y", 20}};
  for (const Case& c : cases) EXPECT_EQ(KwTextAlign::AlignFromText(c.text), c.code) << KwUtf16ToUtf8(c.text);
}

TEST(KwTextAlign, FlippingTwiceGivesTheCodeBackAndTheMenuKnowsNoSpecialCode) {
  for (unsigned code = 0; code < 256; ++code) EXPECT_EQ(KwTextAlign::FlipAlign(KwTextAlign::FlipAlign(code)), static_cast<int>(code));
  EXPECT_EQ(KwTextAlign::FlipAlign(0), 10);
  EXPECT_EQ(KwTextAlign::FlipAlign(4), 6);
  EXPECT_EQ(KwTextAlign::FlipAlign(5), 5);
  for (int special : {16, 20, 32, 64}) EXPECT_EQ(KwTextAlign::IndexOfCode(special), -1) << special;
  EXPECT_EQ(KwTextAlign::IndexOfCode(15), 9);
  EXPECT_EQ(KwTextAlign::IndexOfCode(8), 6);
  EXPECT_EQ(KwTextAlign::CodeOfIndex(10), -1);
}

TEST(KwTextAlign, MenuItemsShowAThreeToOneBoxAndADotColouredByState) {
  const RECT item{0, 0, 160, 24};
  const RECT box = KwAlignMenuBox(item);
  EXPECT_EQ(box.right - box.left, 3 * (box.bottom - box.top));
  struct Case {
    KwAlignMenuItem state;
    COLORREF dot;
    COLORREF background;
  } cases[] = {{{0, false, false}, RGB(255, 0, 0), RGB(249, 248, 247)},
               {{4, true, true}, RGB(255, 128, 128), RGB(207, 206, 227)},
               {{9, false, true}, RGB(128, 128, 128), RGB(249, 248, 247)},
               {{8, false, false}, RGB(255, 0, 0), RGB(249, 248, 247)}};
  for (const Case& c : cases) {
    auto bitmap = std::make_shared<gfx::Bitmap>(160, 24, gfx::BitmapFormat::Rgb24);
    gfx::CairoDC dc(bitmap);
    KwDrawAlignMenuItem(dc, item, c.state);
    const POINT dot = KwAlignMenuDot(box, c.state.index);
    EXPECT_EQ(bitmap->GetPixel(dot.x, dot.y + 1), c.dot) << c.state.index;
    EXPECT_EQ(bitmap->GetPixel(2, 2), c.background) << c.state.index;
    // The box's outline: navy, blue when selected.
    EXPECT_EQ(bitmap->GetPixel(box.left, (box.top + box.bottom) / 2), c.state.selected ? RGB(0, 0, 255) : RGB(0, 0, 128)) << c.state.index;
  }
}

TEST(KwPropColorColumns, TheCountIsLimitedToTenToForty) {
  ui_test::UiSession::Get();
  for (auto [set, columns] : {std::pair{5, 10}, {55, 40}, {25, 25}}) {
    KwWriteProfileInt(u"SystemEnvMgr", u"ColorCustomNum", set);
    EXPECT_EQ(KwPropColorColumns(), columns) << set;
  }
  KwWriteProfileInt(u"SystemEnvMgr", u"ColorCustomNum", 10);
  EXPECT_EQ(KwDefaultPaletteColors()[13], RGB(255, 0, 0));
}

TEST(KwPropValueText, ValuesBecomeTextInTheCLocaleAndOthersThrow) {
  struct Case {
    wxVariant value;
    const char16_t* text;
  } cases[] = {{wxVariant(wxString::FromUTF8("行政区域")), u"行政区域"},
               {wxVariant(-42L), u"-42"},
               {wxVariant(2.5), u"2.5"},
               {wxVariant(true), u"True"},
               {wxVariant(wxLongLong(1) << 40), u"1099511627776"}};
  for (const Case& c : cases) EXPECT_EQ(KwPropValueText(c.value), c.text) << KwUtf16ToUtf8(c.text);
  EXPECT_THROW(KwPropValueText(wxVariant()), KwValueTextError);
  wxVariant list;
  list.NullList();
  EXPECT_THROW(KwPropValueText(list), KwValueTextError);
}
