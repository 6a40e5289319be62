#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "foundation/KwFile.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "render/view/VltScreenOverlay.h"

namespace {

using engine_test::Surface;

// A 24-bit image, left half red and right half blue.
PackedDib TwoColourImage(int w, int h) {
  PackedDib dib = NewDib(nullptr, w, h, 24, nullptr, 0, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = DibRow(dib, y);
    for (int x = 0; x < w; ++x) {
      row[x * 3 + 0] = x < w / 2 ? 0 : 255;  // blue byte
      row[x * 3 + 2] = x < w / 2 ? 255 : 0;  // red byte
    }
  }
  return dib;
}

VltScreenOverlay Overlay(int w = 100, int h = 50) {
  VltScreenOverlay o;
  o.enabled = 1;
  o.SetImage(TwoColourImage(w, h), 0, 0);
  return o;
}

struct LayoutCase {
  double sx, sy;
  int32_t su;
  double ox, oy;
  int32_t ou;
  _FRECT expected;
};

TEST(VltScreenOverlay, LayoutCases) {
  const _FRECT r{0, 0, 800, 600};
  const LayoutCase cases[] = {
      {0, 0, 0, 0, 0, 0, {0, 550, 100, 600}},     // defaults: lower-left, own size
      {0, 1, 0, 0, 1, 0, {0, 0, 100, 50}},        // top-left by fractions
      {10, 10, 1, 0, 0, 1, {10, 540, 110, 590}},  // pixels from left and bottom
      {10, 10, 2, 1, 1, 0, {690, 10, 790, 60}},   // inset pixels, upper-right anchor
  };
  for (const LayoutCase& c : cases) {
    VltScreenOverlay o = Overlay();
    o.SetScreenXY(c.sx, c.sy);
    o.SetScreenUnits(c.su, c.su);
    o.SetOverlayXY(c.ox, c.oy);
    o.SetOverlayUnits(c.ou, c.ou);
    _FRECT out;
    ASSERT_TRUE(o.Layout(r, 100, 50, out));
    EXPECT_EQ(out.minx, c.expected.minx);
    EXPECT_EQ(out.miny, c.expected.miny);
    EXPECT_EQ(out.maxx, c.expected.maxx);
    EXPECT_EQ(out.maxy, c.expected.maxy);
  }
  // At factor 2 the image doubles while pixel anchors stay.
  VltScreenOverlay o = Overlay();
  o.SetScreenXY(10, 10);
  o.SetScreenUnits(1, 1);
  _FRECT out;
  ASSERT_TRUE(o.Layout(r, 200, 100, out));
  EXPECT_EQ(out.minx, 10);
  EXPECT_EQ(out.maxy, 590);
  EXPECT_EQ(out.maxx - out.minx, 200);
  EXPECT_EQ(out.maxy - out.miny, 100);

  o.SetSize(0, 0, 1, 1);
  EXPECT_EQ(o.SizeX, 1.0);
  EXPECT_EQ(o.SizeXUnits, 0);
  EXPECT_EQ(o.SizeYUnits, 0);
  o.SetSize(30, 20, 1, 1);
  ASSERT_TRUE(o.Layout(r, 100, 50, out));
  EXPECT_EQ(out.maxx - out.minx, 30);

  o.enabled = 0;
  EXPECT_FALSE(o.Layout(r, 100, 50, out));
}

TEST(VltScreenOverlay, DrawsRotatedInBothDrawers) {
  for (bool gp : {false, true}) {
    KwGdiLib::GetInstance()->SetUseForImages(gp ? 1 : 0);
    VltScreenOverlay o = Overlay(40, 20);
    // Centre the image at (100, 100).
    o.SetScreenXY(0.5, 0.5);
    o.SetOverlayXY(0.5, 0.5);
    auto draw = [&](double rotation) {
      auto s = std::make_unique<Surface>(200, 200);
      auto ctx = gp ? KwGdiLib::CreateContext(*s->dc) : nullptr;
      o.SetRotation(rotation);
      o.Draw(s->dc.get(), ctx.get(), {0, 0, 200, 200}, 1);
      return s;
    };
    auto s = draw(0);
    EXPECT_EQ(s->At(90, 100), 0x0000FFu) << gp;  // red on the left
    EXPECT_EQ(s->At(110, 100), 0xFF0000u) << gp;
    s = draw(90);  // a quarter turn counter-clockwise: the right (blue) half goes up
    EXPECT_EQ(s->At(100, 90), 0xFF0000u) << gp;
    EXPECT_EQ(s->At(100, 110), 0x0000FFu) << gp;
    EXPECT_EQ(s->At(85, 100), 0xFFFFFFu) << gp << " the turned image is 20 wide";
  }
  KwGdiLib::GetInstance()->SetUseForImages(1);
}

TEST(VltScreenOverlay, BlockRoundTrips) {
  for (bool withImage : {false, true}) {
    VltScreenOverlay o = withImage ? Overlay(7, 3) : VltScreenOverlay();
    o.enabled = 1;
    o.SetName(u"ロゴ & title");
    o.SetImageRef(u"files/logo.png");
    o.SetOverlayUnits(0, 2);
    o.SetScreenXY(0.25, 12);
    o.SetSize(3, 4, 1, 0);
    o.SetRotation(33.5);
    o.TransparentColor = int32_t(0x80FFFFFFu);
    o.Alpha = 128;
    o.ScaleControl = {1, 50000, 1000};
    KwMemFile file;
    file.Write("pre", 3);  // the block starts where the file stands
    ASSERT_EQ(o.WriteBlock(file), 1);
    const int64_t length = int64_t(file.GetLength()) - 3;
    file.Seek(3, CFile::begin);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    file.Read(bytes.data(), uint32_t(length));
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 636);
    if (!withImage) {
      for (int i = 332; i < 348; ++i) EXPECT_EQ(bytes[size_t(i)], 0) << i;
    }

    VltScreenOverlay back;
    file.Seek(3, CFile::begin);
    ASSERT_EQ(back.ReadBlock(file, length), 1);
    EXPECT_EQ(back.GetName(), o.GetName());
    EXPECT_EQ(back.GetImageRef(), o.GetImageRef());
    EXPECT_EQ(back.OverlayXUnits, 0);
    EXPECT_EQ(back.OverlayYUnits, 2);
    EXPECT_EQ(back.ScreenY, 12);
    EXPECT_EQ(back.SizeXUnits, 1);
    EXPECT_EQ(back.Rotation, 33.5);
    EXPECT_EQ(back.TransparentColor, o.TransparentColor);
    EXPECT_EQ(back.Alpha, 128);
    EXPECT_EQ(back.ScaleControl, o.ScaleControl);
    EXPECT_EQ(back.Image, o.Image);
    EXPECT_EQ(back.IsDrawable(), withImage);
    EXPECT_NE(back.serial, o.serial);

    // Short blocks and other header sizes are refused; a damaged image is dropped alone.
    file.Seek(3, CFile::begin);
    EXPECT_EQ(VltScreenOverlay().ReadBlock(file, 635), 0);
    if (withImage) {
      std::vector<uint8_t> damaged = bytes;
      const size_t at = size_t(damaged[340] | damaged[341] << 8);
      damaged[at + 4] ^= 0xFF;
      KwMemFile bad;
      bad.Write(damaged.data(), uint32_t(damaged.size()));
      bad.Seek(0, CFile::begin);
      VltScreenOverlay d;
      ASSERT_EQ(d.ReadBlock(bad, length), 1);
      EXPECT_FALSE(d.GetImage());
      EXPECT_EQ(d.GetImageRef(), o.GetImageRef());
    }
  }
}

}  // namespace
