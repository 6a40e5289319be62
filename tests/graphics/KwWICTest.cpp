// Image load and save: every format's fixture against the pixels python3-pil decodes from
// it (tests/data/images/make_fixtures.py), the status codes, the size bound and malformed
// input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"
#include "platform/KwLastError.h"
#include "support/TestSupport.h"

namespace {

const std::filesystem::path kImages = trh_test::TestDataDir() / "images";

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
  const std::string s = trh_test::ReadFileBytes(p);
  return {s.begin(), s.end()};
}

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> px;  // RGBA, top row first
};

Rgba Expected(const std::string& name) {
  const std::vector<uint8_t> b = Bytes(kImages / (name + ".rgba"));
  Rgba r;
  std::memcpy(&r.width, b.data(), 4);
  std::memcpy(&r.height, b.data() + 4, 4);
  r.px.assign(b.begin() + 8, b.end());
  return r;
}

// The DIB as RGBA, top row first; alpha 255 unless the DIB has 32 bits.
Rgba ToRgba(const PackedDib& dib) {
  const BITMAPINFOHEADER h = DibHeader(dib);
  Rgba r{h.biWidth, h.biHeight, {}};
  const uint32_t stride = DibRowBytes(static_cast<uint32_t>(h.biWidth) * h.biBitCount);
  const uint8_t* table = dib.data() + 40;
  const uint8_t* rows = table + 4 * h.biClrUsed;
  EXPECT_EQ(dib.size(), 40 + 4 * h.biClrUsed + static_cast<size_t>(stride) * h.biHeight);
  for (int y = 0; y < h.biHeight; ++y) {
    const uint8_t* row = rows + static_cast<size_t>(stride) * (h.biHeight - 1 - y);
    for (int x = 0; x < h.biWidth; ++x) {
      uint8_t b, g, red, a = 255;
      if (h.biBitCount <= 8) {
        const int perByte = 8 / h.biBitCount;
        const int index = (row[x / perByte] >> (8 - h.biBitCount * (x % perByte + 1))) & ((1 << h.biBitCount) - 1);
        EXPECT_LT(static_cast<uint32_t>(index), h.biClrUsed);
        b = table[4 * index], g = table[4 * index + 1], red = table[4 * index + 2];
      } else {
        const uint8_t* p = row + x * (h.biBitCount / 8);
        b = p[0], g = p[1], red = p[2];
        if (h.biBitCount == 32) a = p[3];
      }
      r.px.insert(r.px.end(), {red, g, b, a});
    }
  }
  return r;
}

struct Fixture {
  const char* name;
  int bits;       // bit count of the bitmap handed back
  int tolerance;  // largest difference per channel from PIL's reading
};

TEST(KwWIC, EveryFormatDecodesToThePixelsPilReads) {
  const Fixture fixtures[] = {
      {"rgb.png", 24, 0},         {"rgba.png", 32, 0},        {"grey.png", 8, 0},        {"grey16.png", 8, 0},
      {"pal.png", 4, 0},          {"bw.png", 1, 0},           {"interlaced.png", 24, 0}, {"rgb.jpg", 24, 0},
      {"grey.jpg", 8, 0},         {"progressive.jpg", 24, 0}, {"rgb.tif", 24, 0},        {"rgb_lzw.tif", 24, 0},
      {"rgba.tif", 32, 0},        {"grey16.tif", 8, 0},       {"pal.tif", 8, 0},         {"bw.tif", 1, 0},
      {"rgb_deflate.tif", 24, 0}, {"pal.gif", 8, 0},          {"interlaced.gif", 8, 0},  {"rgb.bmp", 24, 0},
      {"pal.bmp", 8, 0},          {"bw.bmp", 1, 0},           {"grey.bmp", 8, 0},        {"rgb.webp", 24, 0},
      {"rgba.webp", 32, 0},       {"rgb.ico", 24, 0},         {"cmyk.jpg", 32, 1},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    KwWIC wic;
    int32_t status = 1;
    const PackedDib dib = wic.LoadFile(KwUtf8ToUtf16((kImages / f.name).string()), &status);
    ASSERT_EQ(status, kWicOk) << KwUtf16ToUtf8(KwGetLastError().message);
    ASSERT_FALSE(dib.empty());
    EXPECT_EQ(DibHeader(dib).biBitCount, f.bits);
    const Rgba got = ToRgba(dib), want = Expected(f.name);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int worst = 0;
    for (size_t i = 0; i < got.px.size(); ++i) {
      if (f.bits != 32 && i % 4 == 3) continue;
      worst = std::max(worst, std::abs(got.px[i] - want.px[i]));
    }
    EXPECT_LE(worst, f.tolerance);
  }
}

TEST(KwWIC, IndexedGifKeepsItsPaletteWithZeroFourthBytes) {
  const std::vector<uint8_t> gif = Bytes(kImages / "pal.gif");
  const uint32_t globalColours = 1u << ((gif[10] & 7) + 1);
  KwWIC wic;
  const PackedDib dib = wic.LoadMemory(u".gif", gif);
  ASSERT_FALSE(dib.empty());
  const BITMAPINFOHEADER h = DibHeader(dib);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biClrUsed, globalColours);
  for (uint32_t i = 0; i < h.biClrUsed; ++i) EXPECT_EQ(dib[40 + 4 * i + 3], 0);
}

TEST(KwWIC, ExtensionChoosesTheDecoderAndUnknownBytesAreTriedInOrder) {
  trh_test::TempDir dir;
  const std::string jpg = trh_test::ReadFileBytes(kImages / "rgb.jpg");
  trh_test::WriteFileBytes(dir / "photo.JPG", jpg);
  trh_test::WriteFileBytes(dir / "photo.jpeg", jpg);
  trh_test::WriteFileBytes(dir / "photo.png", jpg);  // a JPEG under the PNG name is refused
  KwWIC wic;
  int32_t status = 1;
  const PackedDib a = wic.LoadFile(KwUtf8ToUtf16((dir / "photo.JPG").string()), &status);
  EXPECT_EQ(status, kWicOk);
  const PackedDib b = wic.LoadFile(KwUtf8ToUtf16((dir / "photo.jpeg").string()), &status);
  EXPECT_EQ(status, kWicOk);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_TRUE(wic.LoadFile(KwUtf8ToUtf16((dir / "photo.png").string()), &status).empty());
  EXPECT_EQ(status, kWicErrInit);
  EXPECT_TRUE(wic.LoadFile(KwUtf8ToUtf16((dir / "missing.png").string()), &status).empty());
  EXPECT_EQ(status, kWicErrOpen);
  EXPECT_TRUE(wic.LoadFile(KwUtf8ToUtf16((dir / "missing.xyz").string()), &status).empty());
  EXPECT_EQ(status, kWicErrUnknown);

  const std::vector<uint8_t> png = Bytes(kImages / "rgb.png");
  EXPECT_TRUE(wic.LoadMemory(u".xyz", png, &status).empty());
  EXPECT_EQ(status, kWicErrUnknown);
  EXPECT_FALSE(wic.LoadMemory(nullptr, png, &status).empty());
  EXPECT_EQ(status, kWicOk);
  const std::vector<uint8_t> junk(100, 0x5A);
  EXPECT_TRUE(wic.LoadMemory(u"", junk, &status).empty());
  EXPECT_NE(status, kWicOk);
  EXPECT_EQ(KwGetLastError().code, kKwErrBadFormat);
  // The HEIF decoder and the JPEG XR decoder look at the bytes first.
  EXPECT_TRUE(wic.LoadMemory(u".heic", png, &status).empty());
  EXPECT_EQ(status, kWicErrInit);
  EXPECT_EQ(KwGetLastError().code, kKwErrBadFormat);
  EXPECT_TRUE(wic.LoadMemory(u".hdp", png, &status).empty());
  EXPECT_EQ(status, kWicErrInit);
}

PackedDib Gradient(int width, int height, int bits) {
  PackedDib dib = NewDib(nullptr, width, height, bits, nullptr, 0, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = DibRow(dib, y);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < bits / 8; ++c) row[x * (bits / 8) + c] = static_cast<uint8_t>(x * 31 + y * 17 + c * 70);
  }
  return dib;
}

TEST(KwWIC, SavedFilesReadBackWithRowsAndResolution) {
  trh_test::TempDir dir;
  for (const char* name : {"out.png", "out.bmp", "out.tif", "out.webp", "out.jpg", "out.gif", "out.hdp"}) {
    for (int bits : {24, 32}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(bits));
      PackedDib dib = Gradient(3, 4, bits);
      const int32_t perMetre = 3780;  // 96 dpi
      std::memcpy(dib.data() + 24, &perMetre, 4);
      std::memcpy(dib.data() + 28, &perMetre, 4);
      KwWIC wic;
      int32_t status = 1;
      const KwString path = KwUtf8ToUtf16((dir / name).string());
      ASSERT_TRUE(wic.SaveDib(&dib, path, 1.0, &status)) << KwUtf16ToUtf8(KwGetLastError().message);
      EXPECT_EQ(status, kWicOk);
      const PackedDib back = wic.LoadFile(path, &status);
      ASSERT_EQ(status, kWicOk);
      const BITMAPINFOHEADER h = DibHeader(back);
      EXPECT_EQ(h.biWidth, 3);
      EXPECT_EQ(h.biHeight, 4);
      EXPECT_EQ(wic.m_resolution, 96);
      EXPECT_EQ(h.biXPelsPerMeter, 3780);
      const std::string n = name;
      if (n == "out.png" || n == "out.bmp" || n == "out.tif") {
        EXPECT_EQ(h.biBitCount, bits);
        EXPECT_EQ(back, [&] {  // resolution aside, the same block
          PackedDib want = dib;
          return want;
        }());
      } else {
        // Lossy and palette formats: the picture, not the exact bytes.
        const Rgba a = ToRgba(dib), b = ToRgba(back);
        int worst = 0;
        for (size_t i = 0; i < a.px.size(); ++i)
          if (i % 4 != 3) worst = std::max(worst, std::abs(a.px[i] - b.px[i]));
        EXPECT_LE(worst, 40);
      }
    }
  }
  // Rows of width 3 at 24 bits are 12 bytes; the picture's top row is the bitmap's last.
  PackedDib dib = Gradient(3, 2, 24);
  DibRow(dib, 1)[0] = 0xEE;
  KwWIC wic;
  const KwString path = KwUtf8ToUtf16((dir / "top.png").string());
  ASSERT_TRUE(wic.SaveDib(&dib, path, 1.0));
  const Rgba seen = ToRgba(wic.LoadFile(path));
  EXPECT_EQ(seen.px[2], 0xEE);  // blue of the top-left pixel
  EXPECT_EQ(DibHeader(dib).biSizeImage, 24u);
}

TEST(KwWIC, SaveRefusesWhatItCannotWriteAndKeepsTheOldFile) {
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "map.png", "old");
  KwWIC wic;
  int32_t status = 1;
  const PackedDib dib16 = NewDib(nullptr, 4, 4, 16, nullptr, 0, 0);
  EXPECT_FALSE(wic.SaveDib(&dib16, KwUtf8ToUtf16((dir / "map.png").string()), 1.0, &status));
  EXPECT_EQ(status, kWicErrUnknown);
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "map.png"), "old");
  const PackedDib dib = Gradient(4, 4, 24);
  for (const char* name : {"map.ico", "map.jpeg"}) {
    status = 1;
    EXPECT_FALSE(wic.SaveDib(&dib, KwUtf8ToUtf16((dir / name).string()), 1.0, &status));
    EXPECT_EQ(status, kWicErrNoEncoder);
  }
  EXPECT_FALSE(wic.SaveDib(nullptr, KwUtf8ToUtf16((dir / "x.png").string()), 1.0, &status));
  // A header claiming more rows than the pixels hold is refused, not read past.
  BITMAPINFOHEADER h = DibHeader(dib);
  h.biHeight = 400;
  EXPECT_FALSE(wic.SaveFile(&h, DibBits(&dib), KwUtf8ToUtf16((dir / "x.png").string()), 1.0, &status));
  EXPECT_EQ(status, kWicErrUnknown);
  // Nothing but the old file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(KwWIC, QualityIsClampedToZeroAndOne) {
  const PackedDib dib = Gradient(16, 16, 24);
  auto encode = [&](double q) {
    KwMemoryStream out;
    KwWIC wic;
    EXPECT_TRUE(wic.SaveStream(&dib, out, KwImageCodec::Jpeg, q));
    return out.Bytes();
  };
  EXPECT_EQ(encode(1.5), encode(1.0));
  EXPECT_EQ(encode(-0.2), encode(0.0));
  EXPECT_NE(encode(1.0), encode(0.0));
}

// Headers that claim 100,000 x 100,000 pixels (or the format's largest size) are refused
// before the bitmap is allocated.
TEST(KwWIC, HugeHeadersAreRefusedBeforeAllocating) {
  KwWIC wic;
  auto le32 = [](std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
  };
  auto be32 = [](std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * (3 - i)));
  };
  // PNG: IHDR rewritten (libpng checks its CRC; PIL's fixture is rebuilt with a fresh one).
  std::vector<uint8_t> png = Bytes(kImages / "rgb.png");
  be32(png, 16, 100000);
  be32(png, 20, 100000);
  be32(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
  // BMP with RLE8 rows (no row check against the file size applies).
  std::vector<uint8_t> bmp = Bytes(kImages / "pal.bmp");
  le32(bmp, 18, 100000);
  le32(bmp, 22, 100000);
  le32(bmp, 30, 1);
  // TIFF: a little-endian header of nine tags, 8-bit RGB, one strip.
  std::vector<uint8_t> tif = {'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
  const uint32_t tags[][3] = {{256, 4, 100000}, {257, 4, 100000}, {258, 3, 8},      {259, 3, 1}, {262, 3, 2},
                              {273, 4, 200},    {277, 3, 3},      {278, 4, 100000}, {279, 4, 30}};
  for (const auto& t : tags) {
    const size_t at = tif.size();
    tif.resize(at + 12);
    tif[at] = static_cast<uint8_t>(t[0]), tif[at + 1] = static_cast<uint8_t>(t[0] >> 8);
    tif[at + 2] = static_cast<uint8_t>(t[1]);
    tif[at + 4] = 1;
    le32(tif, at + 8, t[2]);
  }
  tif.resize(300, 0);
  // GIF at its largest, 65535 x 65535: screen and image descriptor.
  std::vector<uint8_t> gif = Bytes(kImages / "pal.gif");
  for (size_t i = 0; i + 9 < gif.size(); ++i)
    if (gif[i] == 0x2C) {
      gif[i + 5] = gif[i + 6] = gif[i + 7] = gif[i + 8] = 0xFF;
      break;
    }
  gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
  // JPEG at libjpeg's largest, 65500 x 65500: the SOF0 marker's height and width.
  std::vector<uint8_t> jpg = Bytes(kImages / "rgb.jpg");
  for (size_t i = 0; i + 8 < jpg.size(); ++i)
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
      jpg[i + 5] = jpg[i + 7] = 0xFF;
      jpg[i + 6] = jpg[i + 8] = 0xDC;
      break;
    }
  struct Case {
    const char16_t* ext;
    std::vector<uint8_t>* bytes;
  };
  for (const Case& c :
       {Case{u".png", &png}, Case{u".tif", &tif}, Case{u".bmp", &bmp}, Case{u".gif", &gif}, Case{u".jpg", &jpg}}) {
    SCOPED_TRACE(KwUtf16ToUtf8(c.ext));
    int32_t status = 1;
    KwClearLastError();
    EXPECT_TRUE(wic.LoadMemory(c.ext, *c.bytes, &status).empty());
    EXPECT_EQ(status, kWicErrNoMemory);
    EXPECT_EQ(KwGetLastError().code, kKwErrTooLarge);
  }
}

TEST(KwWIC, MalformedImagesAreRefusedWithoutACrash) {
  for (const auto& entry : std::filesystem::directory_iterator(kImages)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".rgba" || ext == ".py" || ext == ".jp2") continue;
    const std::vector<uint8_t> good = Bytes(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    KwWIC wic;
    const KwString e = KwUtf8ToUtf16(ext);
    // Every truncation, then bytes overwritten one position at a time.
    for (size_t n = 0; n < good.size(); ++n) {
      const std::span<const uint8_t> cut(good.data(), n);
      int32_t status = 1;
      const PackedDib dib = wic.LoadMemory(e.c_str(), cut, &status);
      EXPECT_EQ(dib.empty(), status != kWicOk);
    }
    for (size_t i = 0; i < good.size(); ++i) {
      std::vector<uint8_t> bad = good;
      bad[i] ^= 0xA5;
      int32_t status = 1;
      const PackedDib dib = wic.LoadMemory(e.c_str(), bad, &status);
      if (!dib.empty()) ToRgba(dib);  // a bitmap handed back is well formed
    }
  }
}


TEST(KwWIC, JpegXrDirectoryKeepsTheDecoderEntriesAndChecksTheOrientation) {
  const PackedDib dib = Gradient(8, 8, 24);
  KwWIC wic;
  KwMemoryStream stream;
  ASSERT_TRUE(wic.SaveStream(&dib, stream, KwImageCodec::Wmp, 1.0));
  const std::vector<uint8_t> good = stream.Bytes();
  auto le16 = [](const std::vector<uint8_t>& v, size_t at) { return uint16_t(v[at] | v[at + 1] << 8); };
  const size_t ifd = good[4] | good[5] << 8 | good[6] << 16 | size_t(good[7]) << 24;
  // The entry that carries `tag`, turned into another entry.
  auto retag = [&](uint16_t tag, uint16_t newTag, uint16_t type, uint32_t value) {
    std::vector<uint8_t> b = good;
    for (size_t i = 0, n = le16(b, ifd); i < n; ++i) {
      uint8_t* e = &b[ifd + 2 + 12 * i];
      if (le16(b, ifd + 2 + 12 * i) != tag) continue;
      e[0] = uint8_t(newTag), e[1] = uint8_t(newTag >> 8), e[2] = uint8_t(type), e[3] = 0;
      e[4] = 1, e[5] = e[6] = e[7] = 0;
      for (int k = 0; k < 4; ++k) e[8 + k] = uint8_t(value >> (8 * k));
      return b;
    }
    ADD_FAILURE() << "no entry " << tag;
    return b;
  };
  // A description given as a number (which the library would stop on) is left out; the
  // picture decodes.
  int32_t status = 1;
  EXPECT_FALSE(wic.LoadMemory(u".hdp", retag(0xBC83, 0x010E, 4, 7), &status).empty());
  EXPECT_EQ(status, kWicOk);
  // An orientation beyond the eight is refused.
  EXPECT_TRUE(wic.LoadMemory(u".hdp", retag(0xBC83, 0xBC02, 4, 0x800000), &status).empty());
  EXPECT_EQ(status, kWicErrInit);
  // Coded rows that send the library's decoder outside its tables: an error, and the
  // program goes on.
  EXPECT_TRUE(wic.LoadMemory(u".hdp", Bytes(trh_test::TestDataDir() / "jxr" / "overrun.hdp"), &status).empty());
  EXPECT_EQ(status, kWicErrCopy);
  EXPECT_FALSE(wic.LoadMemory(u".hdp", good, &status).empty());
}

}  // namespace
