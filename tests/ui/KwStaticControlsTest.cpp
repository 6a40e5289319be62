// The static text, image static and link button logic, drawn on the program's device context.
#include <gtest/gtest.h>

#include "graphics/KwDib.h"
#include "platform/gfx/DC.h"
#include "tests/ui/DialogTestSupport.h"
#include "ui/controls/KwStaticControls.h"

namespace {

using ui_test::ScopedFake;
using ui_test::Services;

TEST(StaticText, ScaleFontRoundsHalvesAwayFromZero) {
  struct Case {
    int height;
    double factor;
    int want;
  } cases[] = {{-12, 1.5, -18}, {-11, 1.5, -17}, {-12, 0, -12}, {-12, -1, -12}};
  for (const Case& c : cases) {
    KwStaticText t;
    LOGFONTW lf;
    lf.lfHeight = c.height;
    t.SetFont(lf, 0xFFFFFFFF);
    t.ScaleFont(c.factor);
    EXPECT_EQ(t.GetLogFont().lfHeight, c.want) << c.height << " x " << c.factor;
  }
}

TEST(StaticText, ColourMinusOneIsKeptAndTextCopiesAreBounded) {
  KwStaticText t;
  t.SetTextColor(RGB(1, 2, 3));
  t.SetTextColor(0xFFFFFFFF);
  t.SetFont(LOGFONTW{}, 0xFFFFFFFF);
  EXPECT_EQ(t.TextColor(), RGB(1, 2, 3));

  t.SetText(u"abcdef");
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(t.GetText(small, 4), 3);
  EXPECT_EQ(KwString(small), u"abc");
  char16_t big[100];
  EXPECT_EQ(t.GetText(big, 100), 6);
  EXPECT_EQ(KwString(big), u"abcdef");
  t.SetText(nullptr);
  EXPECT_EQ(t.Text(), u"");
}

TEST(StaticText, DrawsItsTextInItsColourOnItsFill) {
  auto bitmap = std::make_shared<gfx::Bitmap>(80, 24, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  KwStaticText t;
  t.SetBackground(1, RGB(0, 0, 255));
  t.SetTextColor(RGB(255, 255, 0));
  t.SetText(u"■■■");
  t.Draw(dc, RECT{0, 0, 80, 24});
  EXPECT_EQ(bitmap->GetPixel(1, 1), RGB(0, 0, 255));
  int yellow = 0;
  for (int x = 0; x < 80; ++x)
    if (bitmap->GetPixel(x, 12) == RGB(255, 255, 0)) ++yellow;
  EXPECT_GT(yellow, 5);
}

TEST(ImageStatic, FittingThreeShrinksLargeDibsAndCentresSmallOnes) {
  // 200 x 100 into 100 x 100: proportion kept with a 2-pixel margin.
  EXPECT_EQ(KwImageStatic::FitRect(3, SIZE{100, 100}, SIZE{200, 100}), (RECT{2, 26, 98, 74}));
  // 40 x 20 into 100 x 100: its own size, centred.
  EXPECT_EQ(KwImageStatic::FitRect(3, SIZE{100, 100}, SIZE{40, 20}), (RECT{30, 40, 70, 60}));
  EXPECT_EQ(KwImageStatic::FitRect(1, SIZE{100, 50}, SIZE{40, 20}), (RECT{0, 0, 100, 50}));
}

TEST(ImageStatic, AMissingImageIndexShowsTheGroundOnly) {
  gfx::Bitmap strip(32, 16, gfx::BitmapFormat::Rgb24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) strip.SetPixel(x, y, RGB(200, 0, 0));
  KwImageStatic s;
  auto bitmap = std::make_shared<gfx::Bitmap>(40, 40, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  s.SetImageList(&strip, 16, 1, 0xFFFFFFFF, 24);
  s.Paint(dc, SIZE{40, 40});
  EXPECT_EQ(bitmap->GetPixel(20, 20), RGB(200, 0, 0));
  s.SetImageList(&strip, 16, 5, 0xFFFFFFFF, 24);
  s.Paint(dc, SIZE{40, 40});
  EXPECT_EQ(bitmap->GetPixel(20, 20), KwImageStatic::kGround);
  EXPECT_EQ(bitmap->GetPixel(0, 0), KwImageStatic::kGround);
}

TEST(ImageStatic, PaintsADibInProportion) {
  PackedDib dib = NewDib(nullptr, 20, 10, 24, nullptr, 0, 0);  // black
  auto bitmap = std::make_shared<gfx::Bitmap>(44, 44, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  KwImageStatic s;
  s.SetDib(&dib, 2);
  s.Paint(dc, SIZE{44, 44});
  EXPECT_EQ(bitmap->GetPixel(22, 22), RGB(0, 0, 0));
  EXPECT_EQ(bitmap->GetPixel(22, 5), KwImageStatic::kGround);  // above the 40 x 20 picture
}

TEST(LinkButton, WithoutAnAddressItPostsItsIdOtherwiseItOpensIt) {
  ui_test::UiSession::Get();
  ScopedFake<KwFakeLauncher, KwLauncher> launcher(Services().launcher);
  KwURLLinkButton link(1234);
  std::vector<KwMessage> posted;
  link.post = [&](const KwMessage& m) {
    posted.push_back(m);
    return 0;
  };
  EXPECT_TRUE(link.OnClicked(true));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], KwCommandMessage(1234, BN_CLICKED));
  EXPECT_FALSE(link.OnClicked(false));

  link.SetURL(u"https://example.invalid/page");
  EXPECT_EQ(link.NotifyMessage(), 0u);
  EXPECT_EQ(link.Tooltip(), u"https://example.invalid/page");
  EXPECT_TRUE(link.OnClicked(true));
  EXPECT_EQ(posted.size(), 1u);
  ASSERT_EQ(launcher->started.size(), 1u);
  EXPECT_EQ(launcher->started[0].back(), u"https://example.invalid/page");

  link.SetURL(nullptr);
  EXPECT_EQ(link.NotifyMessage(), kWmCommand);
  link.OnClicked(true);
  EXPECT_EQ(posted.size(), 2u);
}

TEST(LinkButton, SizeToContentAddsThreePixelsAndKeepsTheCentreWhenAsked) {
  EXPECT_EQ(KwURLLinkButton::SizeFor(SIZE{50, 14}).cx, 56);
  EXPECT_EQ(KwURLLinkButton::SizeFor(SIZE{50, 14}).cy, 20);
  EXPECT_EQ(KwURLLinkButton::Resized(RECT{10, 10, 110, 40}, SIZE{56, 20}, true, true), (RECT{32, 15, 88, 35}));
  EXPECT_EQ(KwURLLinkButton::Resized(RECT{10, 10, 110, 40}, SIZE{56, 20}, false, false), (RECT{10, 10, 66, 30}));
  KwURLLinkButton link;
  EXPECT_EQ(link.TextColor(false, true), RGB(128, 128, 128));
  EXPECT_EQ(link.TextColor(true, true), RGB(220, 0, 0));
  EXPECT_EQ(link.TextColor(true, false), RGB(0, 0, 192));
}

}  // namespace
