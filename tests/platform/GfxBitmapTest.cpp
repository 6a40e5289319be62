#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/Bitmap.h"

using namespace gfx;

namespace {

// A packed DIB built by hand: header, colour table, rows filled by `pixel(x, storedRow)`.
std::vector<uint8_t> MakeDib(int w, int h, int bits, std::vector<RGBQUAD> table, uint8_t seed) {
  BITMAPINFOHEADER hd;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biBitCount = static_cast<uint16_t>(bits);
  const uint32_t stride = DibStride(w * bits);
  hd.biSizeImage = stride * h;
  hd.biClrUsed = static_cast<uint32_t>(table.size());
  KwBinaryWriter wr;
  hd.Write(wr);
  for (auto& q : table) q.Write(wr);
  std::vector<uint8_t> out = wr.TakeBuffer();
  std::mt19937 rng(seed);
  for (int row = 0; row < h; ++row) {
    std::vector<uint8_t> r(stride, 0);
    for (int x = 0; x < w; ++x) {
      if (bits <= 8) {
        const uint32_t idx = rng() % table.size();
        if (bits == 1) r[x >> 3] |= idx << (7 - (x & 7));
        else if (bits == 4) r[x >> 1] |= (x & 1) ? idx : (idx << 4);
        else r[x] = static_cast<uint8_t>(idx);
      } else {
        for (int b = 0; b < bits / 8; ++b) r[x * bits / 8 + b] = static_cast<uint8_t>(rng());
      }
    }
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

std::vector<RGBQUAD> Table(int n) {
  std::vector<RGBQUAD> t;
  for (int i = 0; i < n; ++i)
    t.push_back(RGBQUAD{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3 + 1), 0});
  return t;
}

}  // namespace

TEST(GfxBitmap, PackedDibRoundTripsExactlyForEachBitDepth) {
  struct Case {
    int bits, colors;
  } cases[] = {{1, 2}, {4, 16}, {4, 5}, {8, 256}, {8, 17}, {24, 0}, {32, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::vector<uint8_t> dib = MakeDib(13, 7, c.bits, Table(c.colors), 42);
    std::string why;
    auto bmp = Bitmap::FromPackedDib(dib.data(), dib.size(), &why);
    ASSERT_TRUE(bmp) << why;
    EXPECT_EQ(bmp->Width(), 13);
    EXPECT_EQ(bmp->Height(), 7);
    EXPECT_EQ(bmp->ToPackedDib(c.bits), dib);
  }
}

TEST(GfxBitmap, DibRowsAreBottomUpAndColoursComeFromTheTable) {
  std::vector<uint8_t> dib = MakeDib(2, 2, 8, {RGBQUAD{0, 0, 255, 0}, RGBQUAD{255, 0, 0, 0}}, 1);
  const size_t bits = 40 + 8;
  dib[bits + 0] = 0;  // stored row 0 = bottom row: red, blue
  dib[bits + 1] = 1;
  dib[bits + 4] = 1;  // stored row 1 = top row: blue, red
  dib[bits + 5] = 0;
  auto bmp = Bitmap::FromPackedDib(dib.data(), dib.size());
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->GetPixel(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(bmp->GetPixel(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(bmp->GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(bmp->GetPixel(1, 0), RGB(255, 0, 0));
}

TEST(GfxBitmap, TopDownAndSixteenBitDibsAreRead) {
  std::vector<uint8_t> dib = MakeDib(1, 2, 16, {}, 1);
  KwBinaryWriter w;
  w.WriteI32(-2);
  std::copy(w.Buffer().begin(), w.Buffer().end(), dib.begin() + 8);  // biHeight < 0: first row is the top
  const size_t bits = 40;
  dib[bits] = 0x00, dib[bits + 1] = 0x7C;      // top: red 5-5-5
  dib[bits + 4] = 0x1F, dib[bits + 5] = 0x00;  // bottom: blue
  auto bmp = Bitmap::FromPackedDib(dib.data(), dib.size());
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(bmp->GetPixel(0, 1), RGB(0, 0, 255));
}

TEST(GfxBitmap, MalformedDibsAreRefused) {
  const std::vector<uint8_t> good = MakeDib(4, 4, 8, Table(4), 3);
  auto patch32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> d = good;
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return d;
  };
  auto patch16 = [&](size_t at, uint16_t v) {
    std::vector<uint8_t> d = good;
    d[at] = static_cast<uint8_t>(v);
    d[at + 1] = static_cast<uint8_t>(v >> 8);
    return d;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> dib;
  } cases[] = {
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 39)},
      {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header size 12", patch32(0, 12)},
      {"header larger than block", patch32(0, 100000)},
      {"width 0", patch32(4, 0)},
      {"negative width", patch32(4, 0xFFFFFFFF)},
      {"height 0", patch32(8, 0)},
      {"huge height", patch32(8, 0x7FFFFFFF)},
      {"width past a million", patch32(4, 1000001)},
      {"height past a million", patch32(8, 1000001)},
      {"most negative height", patch32(8, 0x80000000)},
      {"planes 2", patch16(12, 2)},
      {"bit count 7", patch16(14, 7)},
      {"compressed", patch32(16, 1)},
      {"colour count beyond block", patch32(32, 200)},
      {"colour count huge", patch32(32, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(Bitmap::FromPackedDib(c.dib.data(), c.dib.size(), &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  EXPECT_FALSE(Bitmap::FromPackedDib(nullptr, 0));
  // Whole images up to a million pixels each way are viewed when their rows are there.
  std::vector<uint8_t> wide = patch32(4, 1000000);
  wide.resize(40 + 4 * 4 + size_t(1000000) * 4, 0);
  const auto view = DibView::Parse(wide.data(), wide.size());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Width(), 1000000);
  wide.pop_back();
  EXPECT_FALSE(DibView::Parse(wide.data(), wide.size()));
}

TEST(GfxBitmap, PaletteExportFailsWhenColoursDoNotFit) {
  Bitmap b(3, 1, BitmapFormat::Rgb24);
  b.SetPixel(0, 0, RGB(1, 2, 3));
  b.SetPixel(1, 0, RGB(4, 5, 6));
  b.SetPixel(2, 0, RGB(7, 8, 9));
  EXPECT_TRUE(b.ToPackedDib(1).empty());
  const auto dib = b.ToPackedDib(4);
  ASSERT_FALSE(dib.empty());
  auto back = Bitmap::FromPackedDib(dib.data(), dib.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetPixel(2, 0), RGB(7, 8, 9));
}

TEST(GfxBitmap, MonoBitsAndArgbPixelsReadBack) {
  Bitmap m(40, 3, BitmapFormat::Mono);
  m.SetBit(33, 1, true);
  EXPECT_TRUE(m.GetBit(33, 1));
  EXPECT_FALSE(m.GetBit(32, 1));
  EXPECT_EQ(m.GetPixel(33, 1), RGB(255, 255, 255));
  EXPECT_EQ(m.GetPixel(0, 0), 0u);
  Bitmap a(2, 1, BitmapFormat::Argb32);
  a.SetArgb(0, 0, 0x80FF0000);
  const uint32_t v = a.GetArgb(0, 0);
  EXPECT_EQ(v >> 24, 0x80u);
  EXPECT_NEAR(static_cast<int>((v >> 16) & 255), 255, 2);
  EXPECT_EQ(a.GetArgb(5, 5), 0u);  // out of range
}
