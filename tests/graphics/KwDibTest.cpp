#include "graphics/KwDib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "DibTestSupport.h"
#include "foundation/KwProgress.h"
#include "graphics/KwDibBlend.h"
#include "graphics/KwDibDraw.h"
#include "graphics/KwDibEnlarge.h"
#include "platform/gfx/RecordingDC.h"

using namespace gfx;

namespace {
// The widths of the StretchDIBits calls recorded, and the source widths.
std::vector<std::string> Strips(const RecordingDC& rec) {
  std::vector<std::string> out;
  for (const RecordedCall& c : rec.Calls("StretchDIBits")) out.push_back(c.args);
  return out;
}
}  // namespace

TEST(KwDib, RowBytesRoundUpToWholeWords) {
  const struct {
    uint32_t bits, bytes;
  } cases[] = {{0, 0}, {1, 4}, {32, 4}, {33, 8}, {24 * 3, 12}, {24 * 5, 16}, {0xFFFFFFE0u, 0x1FFFFFFCu}, {0xFFFFFFF0u, 0u} /* wraps on 32 bits */};
  for (auto c : cases) EXPECT_EQ(DibRowBytes(c.bits), c.bytes) << c.bits;
  const PackedDib d = dib_test::Make(3, 2, 8, {RGBQUAD{1, 2, 3, 0}}, [](int, int) { return 0u; });
  EXPECT_EQ(DibBits(&d).size(), 8u);
  EXPECT_EQ(DibBits(&d).data(), d.data() + 44);
  EXPECT_TRUE(DibBits(static_cast<const PackedDib*>(nullptr)).empty());
}

TEST(KwDib, BandedDrawingSplitsIntoVerticalStrips) {
  struct Case {
    int width, height, bits, x, y, dpi;
    std::vector<std::string> strips;
  } cases[] = {
      // 3000 px of 24 bits on a screen: 72,000 bits give 2, the 1200 px limit 3.
      {3000, 10, 24, 0, 0, 96,
       {"0,0,1000,10 0,0,1000,10 dib3000x10x24 SRCCOPY", "1000,0,1000,10 1000,0,1000,10 dib3000x10x24 SRCCOPY",
        "2000,0,1000,10 2000,0,1000,10 dib3000x10x24 SRCCOPY"}},
      // Negative origin in both directions: the limit is 1000.
      {1100, 500, 8, -5, -5, 96,
       {"-5,-5,550,500 0,0,550,500 dib1100x500x8 SRCCOPY", "545,-5,550,500 550,0,550,500 dib1100x500x8 SRCCOPY"}},
      {1100, 500, 8, -5, 0, 96, {"-5,0,1100,500 0,0,1100,500 dib1100x500x8 SRCCOPY"}},
      // A printer only splits long rows.
      {3000, 10, 24, 0, 0, 300,
       {"0,0,1500,10 0,0,1500,10 dib3000x10x24 SRCCOPY", "1500,0,1500,10 1500,0,1500,10 dib3000x10x24 SRCCOPY"}},
  };
  for (const Case& c : cases) {
    const PackedDib d = dib_test::Make(c.width, c.height, c.bits, c.bits == 8 ? std::vector<RGBQUAD>(2) : std::vector<RGBQUAD>{},
                                       [](int, int) { return 0u; });
    RecordingDC rec(nullptr, c.dpi);
    EXPECT_EQ(StretchDIBitsBanded(rec, c.x, c.y, c.width, c.height, 0, 0, c.width, c.height, {}, &d, DIB_RGB_COLORS),
              c.height * static_cast<int>(c.strips.size()));
    EXPECT_EQ(Strips(rec), c.strips) << c.width << " at " << c.x << "," << c.y;
  }
}

TEST(KwDib, ResamplingBeyondTheBitmapWidensTheResultAndLeavesItWhite) {
  const PackedDib d = dib_test::Make(100, 100, 24, {}, [](int x, int) { return uint32_t(x); });
  const PackedDib r = ResampleDibArea(200, 200, 50, 0, 100, 100, &d);
  auto v = ViewDib(&r);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Width(), 400);
  EXPECT_EQ(v->Height(), 200);
  EXPECT_EQ(v->Pixel(0, 0) & 0xFFFFFF, RGB(0, 0, 50));  // column 50, stored as blue
  EXPECT_EQ(v->Pixel(199, 0) & 0xFFFFFF, RGB(0, 0, 99));
  EXPECT_EQ(v->Pixel(200, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(v->Pixel(399, 199) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(KwDib, OutsidePixelsFollowTheBitDepthRules) {
  const std::vector<RGBQUAD> whiteFirst = {RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}};
  const std::vector<RGBQUAD> blackFirst = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  for (const auto& table : {whiteFirst, blackFirst}) {
    const PackedDib d = dib_test::Make(4, 4, 1, table, [](int, int) { return 0u; });
    const PackedDib r = ResampleDibAreaInt(8, 4, 2, 0, 4, 4, &d);
    auto v = ViewDib(&r);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Width(), 8);
    const uint32_t outsideBit = (table[0].rgbRed == 255) ? 0 : 1;
    EXPECT_EQ(v->StoredRow(0)[0] >> 4 & 1, 0);  // inside: index 0
    EXPECT_EQ((v->StoredRow(0)[0] >> 3) & 1, outsideBit);
  }
  // A fractional x of -0.5: column -1 (outside) on 8 bits, column 0 on 1 bit (truncation).
  const PackedDib d8 = dib_test::Make(4, 1, 8, std::vector<RGBQUAD>(4), [](int x, int) { return uint32_t(x); });
  const PackedDib r8 = ResampleDibArea(4, 1, -0.5, 0, 4, 1, &d8);
  EXPECT_EQ(ViewDib(&r8)->StoredRow(0)[0], 255);
  const PackedDib d1 = dib_test::Make(4, 1, 1, blackFirst, [](int x, int) { return x == 0 ? 1u : 0u; });
  const PackedDib r1 = ResampleDibArea(4, 1, -0.5, 0, 4, 1, &d1);
  EXPECT_EQ(ViewDib(&r1)->StoredRow(0)[0] >> 7, 1);
  // 4 bits: outside is index 15.
  const PackedDib d4 = dib_test::Make(2, 1, 4, std::vector<RGBQUAD>(16), [](int, int) { return 3u; });
  const PackedDib r4 = ResampleDibAreaInt(4, 1, 0, 0, 4, 1, &d4);
  EXPECT_EQ(ViewDib(&r4)->StoredRow(0)[0], 0x33);
  EXPECT_EQ(ViewDib(&r4)->StoredRow(0)[1], 0xFF);
}

TEST(KwDib, LargeEnlargementsAreHalvedFirst) {
  const PackedDib d = dib_test::Make(1000, 1000, 8, std::vector<RGBQUAD>(2), [](int, int) { return 0u; });
  const PackedDib r = ResampleDibAreaLimited(10000, 10000, 0, 0, 1000, 1000, &d);
  EXPECT_EQ(DibHeader(r).biWidth, 2500);
  EXPECT_EQ(DibHeader(r).biHeight, 2500);
  EXPECT_TRUE(ResampleDibArea(0, 10, 0, 0, 10, 10, &d).empty());
  EXPECT_TRUE(ResampleDibAreaInt(10, 10, 2000, 0, 10, 10, &d).empty());
}

TEST(KwDib, TheSizeLimitHoldsAfterTheTargetIsWidened) {
  // A 7 x 5 bitmap whose source rectangle reaches far beyond it: the target widens by
  // 35 / 7 and 35 / 5 before the limit, which must still apply to the widened size.
  const PackedDib d = dib_test::Make(7, 5, 8, std::vector<RGBQUAD>(2), [](int, int) { return 0u; });
  const PackedDib r = ResampleDibAreaLimited(4000, 4000, 0, 0, 35, 35, &d);
  ASSERT_FALSE(r.empty());
  EXPECT_LE(int64_t{DibHeader(r).biWidth} * DibHeader(r).biHeight, 24000000);
  RecordingDC rec;
  EXPECT_GT(DrawDibScaled(rec, 0, 0, 4000, 4000, 0, 0, 35, 35, {}, &d, DIB_RGB_COLORS), 0);
  ASSERT_FALSE(Strips(rec).empty());
  for (const RecordedCall& c : rec.Calls("StretchDIBits")) {
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(c.args.substr(c.args.find("dib")).c_str(), "dib%dx%d", &w, &h), 2) << c.args;
    EXPECT_LE(int64_t{w} * h, 24000000) << c.args;
  }
}

TEST(KwDib, ScaledDrawingChoosesDirectOrResampled) {
  const PackedDib d = dib_test::Make(100, 100, 24, {}, [](int, int) { return 0u; });
  struct Case {
    int dw;
    const char* expect;
  } cases[] = {
      {150, "0,0,150,150 0,0,100,100 dib100x100x24 SRCCOPY"},  // direct
      {200, "0,0,200,200 0,0,200,200 dib200x200x24 SRCCOPY"},  // fractional resampling
      {40, "0,0,40,40 0,0,40,40 dib40x40x24 SRCCOPY"},         // integer resampling
  };
  for (const Case& c : cases) {
    RecordingDC rec;
    EXPECT_GT(DrawDibScaled(rec, 0, 0, c.dw, c.dw, 0, 0, 100, 100, {}, &d, DIB_RGB_COLORS), 0);
    ASSERT_EQ(Strips(rec).size(), 1u);
    EXPECT_EQ(Strips(rec)[0], c.expect);
  }
  // On a 300 dpi printer a region with source x 10 is resampled even when enlarged.
  RecordingDC printer(nullptr, 300);
  DrawDibRect(printer, 0, 0, 200, 200, 10, 0, 50, 50, {}, &d, DIB_RGB_COLORS);
  EXPECT_EQ(Strips(printer)[0], "0,0,200,200 0,0,200,200 dib200x200x24 SRCCOPY");
  RecordingDC screen;
  DrawDibRect(screen, 0, 0, 200, 200, 10, 0, 50, 50, {}, &d, DIB_RGB_COLORS);
  EXPECT_EQ(Strips(screen)[0], "0,0,200,200 10,0,50,50 dib100x100x24 SRCCOPY");
}

TEST(KwDib, CentredAndStretchedDrawing) {
  const PackedDib d = dib_test::Make(100, 50, 24, {}, [](int, int) { return 0u; });
  RecordingDC rec;
  EXPECT_EQ(DrawDibCentered(&rec, RECT{0, 0, 301, 201}, &d), 1);
  EXPECT_EQ(DrawDibStretched(&rec, RECT{10, 20, 29, 39}, &d), 1);
  EXPECT_EQ(Strips(rec), (std::vector<std::string>{"100,75,100,50 0,0,100,50 dib100x50x24 SRCCOPY",
                                                    "10,20,20,20 0,0,100,50 dib100x50x24 SRCCOPY"}));
  EXPECT_EQ(rec.Calls()[0].snapshot.stretchMode, COLORONCOLOR);
  EXPECT_EQ(rec.GetStretchBltMode(), BLACKONWHITE);  // restored
  EXPECT_EQ(DrawDibCentered(&rec, RECT{5, 0, 5, 10}, &d), 0);
  EXPECT_EQ(DrawDibCentered(nullptr, RECT{0, 0, 10, 10}, &d), 0);
}

TEST(KwDib, PalettesSectionsAndProgressRelay) {
  const PackedDib d = dib_test::Make(2, 2, 8, {RGBQUAD{1, 2, 3, 0}, RGBQUAD{4, 5, 6, 0}}, [](int, int) { return 0u; });
  auto p = CreateDibPalette(&d);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->version, 0x300);
  ASSERT_EQ(p->entries.size(), 2u);
  EXPECT_EQ(p->entries[1].red, 6);
  EXPECT_EQ(p->entries[1].blue, 4);
  const PackedDib rgb = dib_test::Solid24(2, 2, 0, 0, 0);
  EXPECT_FALSE(CreateDibPalette(&rgb));
  struct {
    int asked, made;
  } sections[] = {{16, 24}, {32, 32}, {1, 1}, {24, 24}};
  for (auto s : sections) {
    std::vector<uint8_t> info;
    const DibSection sec = CreateDibSection24(nullptr, 5, 3, s.asked, &info);
    EXPECT_EQ(sec.bitCount, s.made);
    ASSERT_EQ(info.size(), 44u);
    EXPECT_EQ(info[14], s.made);
    EXPECT_EQ(info[20], DibRowBytes(5 * s.made) * 3);
  }
  struct Relay : KwProgress {
    int64_t done = -1, total = -1;
    int32_t SetPos(int64_t d, int64_t t) override {
      done = d;
      total = t;
      return 1;
    }
  } progress;
  EXPECT_EQ(DecoderProgressRelay(40), 0);
  SetDecoderProgress(&progress);
  EXPECT_EQ(DecoderProgressRelay(40), 1);
  EXPECT_EQ(progress.done, 40);
  EXPECT_EQ(progress.total, 100);
  SetDecoderProgress(nullptr);
}

// Every entry point that reads a DIB refuses random malformed headers without reading out
// of range (run under AddressSanitizer in the sanitizer build).
TEST(KwDib, RandomMalformedHeadersAreRefusedSafely) {
  std::mt19937 rng(1234);
  const PackedDib good = dib_test::Make(6, 5, 8, std::vector<RGBQUAD>(3), [](int x, int) { return uint32_t(x % 3); });
  const uint32_t interesting[] = {0, 1, 2, 4, 8, 16, 24, 32, 40, 124, 255, 256, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                  0xFFFF, 65536, 100000};
  RecordingDC rec;
  for (int iter = 0; iter < 3000; ++iter) {
    PackedDib d = good;
    const int edits = 1 + rng() % 3;
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % 40 & ~size_t{1};
      const uint32_t v = interesting[rng() % std::size(interesting)];
      for (int k = 0; k < 4 && at + k < 40; ++k) d[at + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    if (rng() % 4 == 0) d.resize(rng() % d.size());
    (void)ViewDib(&d);
    (void)ResampleDibArea(7, 7, 0.5, 0, 6, 5, &d);
    (void)ResampleDibAreaInt(7, 7, 1, 0, 6, 5, &d);
    (void)DrawDibScaled(rec, 0, 0, 12, 10, 0, 0, 6, 5, {}, &d, DIB_RGB_COLORS);
    (void)DrawDibCentered(&rec, RECT{0, 0, 20, 20}, &d);
    (void)CreateDibPalette(&d);
    (void)ConvertDibTo24(&d, {}, nullptr);
    (void)DibTo24Bit(&d, 0x80FFFFFF);
    (void)EnlargeDib(&d, 3, kEnlargeSmooth);
    PackedDib target = dib_test::Solid24(6, 5, 1, 2, 3);
    (void)BlendDibInto(&target, 0, 0, 6, 5, &d, {}, 0, 0, 0, 128, 0);
    (void)DrawDibBlend(&rec, 0, 0, 5, 4, &d, 0, 0, 5, 4, 128, 0, 0, 0);
    (void)DrawDibCmyk(&rec, 0, 0, 5, 4, &d, 0, 0, 5, 4, 0);
    rec.Clear();
  }
  // A separate rows block shorter than the header promises is refused too.
  const std::vector<uint8_t> shortRows(4);
  EXPECT_FALSE(ViewDib(&good, shortRows));
  EXPECT_EQ(StretchDIBitsBanded(rec, 0, 0, 6, 5, 0, 0, 6, 5, shortRows, &good, DIB_RGB_COLORS), 0);
}
