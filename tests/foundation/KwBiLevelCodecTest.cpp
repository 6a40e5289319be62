#include "foundation/KwBiLevelCodec.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <random>

#include "KwProgressDouble.h"
#include "foundation/KwFile.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"
#include "platform/KwRecords.h"
#include "support/TestSupport.h"

namespace {

// A 1-bit image in our row form: 1 = white.
struct Image {
  int32_t width, height;
  std::vector<uint8_t> rows;
  Image(int32_t w, int32_t h, bool white) : width(w), height(h), rows(KwBiLevelStride(w) * h, white ? 0xFF : 0x00) {}
  size_t Stride() const { return KwBiLevelStride(width); }
  void Set(int32_t x, int32_t y, bool white) {
    uint8_t& b = rows[y * Stride() + x / 8];
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    b = white ? (b | bit) : (b & ~bit);
  }
  bool Get(int32_t x, int32_t y) const { return (rows[y * Stride() + x / 8] >> (7 - x % 8)) & 1; }
  // Only the pixels count, not the padding bits.
  bool SamePixels(const Image& o) const {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (Get(x, y) != o.Get(x, y)) return false;
    return true;
  }
};

// Every pixel is set; the padding bits stay 0, as the decoder leaves them.
Image Drawing(int32_t w, int32_t h) {
  Image img(w, h, false);
  std::mt19937 random(5);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      bool black = dx * dx + dy * dy < (h / 3) * (h / 3);         // a disc
      black ^= (x / 7 + y / 5) % 4 == 0;                          // stripes
      if (y > h * 3 / 4 && x < w / 3) black = random() % 2;     // noise
      if (y == 3) black = true;                                   // a black row
      if ((x == 0 || x == w - 1) && y % 3 == 0) black = !black;   // edge pixels
      img.Set(x, y, !black);
    }
  return img;
}

std::string Encode(const Image& img, uint32_t flags = 0) {
  KwMemFile file(true);
  KwBiLevelCodec state(&file);
  EXPECT_EQ(KwBiLevelEncode(state, img.rows.data(), img.width, img.height, flags, nullptr), kKwBiLevelDone);
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
}

int32_t Decode(const std::string& data, Image& img) {
  KwMemFile file(true);
  file.Write(data.data(), static_cast<uint32_t>(data.size()));
  file.SeekToBegin();
  KwBiLevelCodec state(&file);
  return KwBiLevelDecode(state, img.rows.data(), img.width, img.height, nullptr);
}

std::string Bits(const std::string& data, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += ((static_cast<uint8_t>(data[i / 8]) >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

}  // namespace

TEST(KwBiLevelCodec, AllWhiteRowsAreOneV0BitEach) {
  EXPECT_EQ(Encode(Image(8, 3, true)), std::string("\xE0\x02\x00\x20", 4));
}

TEST(KwBiLevelCodec, LongBlackRunsUseTheExtendedMakeUpCode) {
  Image black(2600, 2, false);
  const std::string data = Encode(black);
  // Horizontal, white run 0, black make-up 2560, black terminating 40.
  EXPECT_EQ(Bits(data, 3 + 8 + 12 + 12), "001" "00110101" "000000011111" "000001101100");
  Image back(2600, 2, true);
  ASSERT_EQ(Decode(data, back), kKwBiLevelDone);
  EXPECT_TRUE(back.SamePixels(black));
}

TEST(KwBiLevelCodec, RoundTripsDrawingsNarrowImagesAndReversedRows) {
  for (const Image& img : {Drawing(300, 200), Drawing(3000, 40), Drawing(33, 17), Image(1, 2, false), Image(1, 2, true)}) {
    Image back(img.width, img.height, true);
    ASSERT_EQ(Decode(Encode(img), back), kKwBiLevelDone) << img.width;
    EXPECT_TRUE(back.SamePixels(img)) << img.width;
  }
  const Image img = Drawing(64, 10);
  Image back(64, 10, true);
  ASSERT_EQ(Decode(Encode(img, kKwBiLevelBottomUp), back), kKwBiLevelDone);
  for (int32_t y = 0; y < 10; ++y)
    EXPECT_TRUE(std::equal(back.rows.begin() + y * 8, back.rows.begin() + y * 8 + 8, img.rows.begin() + (9 - y) * 8));
}

TEST(KwBiLevelCodec, DataThatEndsEarlyIsReported) {
  const Image img = Drawing(300, 200);
  const std::string data = Encode(img);
  Image back(300, 200, true);
  EXPECT_EQ(Decode(data.substr(0, data.size() / 2), back), kKwBiLevelDataEnded);
  // More rows asked for than were coded: the end-of-block code comes first.
  Image taller(300, 201, true);
  EXPECT_EQ(Decode(data, taller), kKwBiLevelDataEnded);
  Image garbage(300, 200, true);
  EXPECT_EQ(Decode(std::string(100, '\0'), garbage), kKwBiLevelDataEnded);
}

TEST(KwBiLevelCodec, CancelStillEndsTheBlock) {
  const Image img = Drawing(100, 20000);
  KwMemFile file(true);
  KwBiLevelCodec state(&file);
  KwProgressDouble progress(2);
  EXPECT_EQ(KwBiLevelEncode(state, img.rows.data(), 100, 20000, 0, &progress), kKwBiLevelStopped);
  const std::string data(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
  ASSERT_GE(data.size(), 3u);
  EXPECT_EQ(progress.ratios.size(), 2u);
}

TEST(KwBiLevelCodec, DibFormsCarryHeaderAndPalette) {
  const Image img = Drawing(70, 30);
  KwBinaryWriter w;
  BITMAPINFOHEADER h;
  h.biWidth = 70;
  h.biHeight = 30;
  h.biBitCount = 1;
  h.biClrUsed = 2;
  h.Write(w);
  RGBQUAD black, white;
  white.rgbRed = white.rgbGreen = white.rgbBlue = 255;
  black.Write(w);
  white.Write(w);
  w.WriteBytes(img.rows.data(), img.rows.size());
  const std::vector<uint8_t> dib = w.TakeBuffer();

  KwMemFile file(true);
  int32_t result = 0;
  const uint64_t written = KwBiLevelEncodeToFile(dib.data(), dib.size(), &file, nullptr, &result);
  EXPECT_EQ(result, kKwBiLevelDone);
  EXPECT_EQ(written, file.GetLength());
  file.SeekToBegin();
  uint8_t* back = nullptr;
  EXPECT_EQ(KwBiLevelDecodeFile(&file, &back, nullptr, &result), dib.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + dib.size()), dib);
  std::free(back);

  std::vector<uint8_t> eightBit = dib;
  eightBit[14] = 8;
  EXPECT_EQ(KwBiLevelEncodeDibToFile(eightBit.data(), eightBit.size(), &file, 0, &result), 0u);
  EXPECT_EQ(result, kKwBiLevelStopped);

  KwMemFile shortHeader(true);
  shortHeader.Write(dib.data(), 20);
  shortHeader.SeekToBegin();
  EXPECT_EQ(KwBiLevelDecodeFile(&shortHeader, &back, nullptr, &result), 0u);
  EXPECT_EQ(result, kKwBiLevelShortHeader);
  EXPECT_FALSE(back);
}

TEST(KwBiLevelCodec, HeaderSizesAreCheckedAgainstTheFileBeforeAllocating) {
  struct Case {
    const char* name;
    int32_t width, height;
    size_t codedBytes;
    int32_t result, error;
  } cases[] = {
      // Two gigabytes of rows declared by a 40-byte header and a few bytes of data.
      {"rows beyond the data", 8000, 0x7FFFFFFF, 4, kKwBiLevelBadHeader, kKwErrBadFormat},
      // Rows the data could hold, each too wide: past the image size limit.
      {"past the image limit", 1 << 28, 100, 16, kKwBiLevelNoMemory, kKwErrTooLarge},
  };
  for (const Case& c : cases) {
    KwBinaryWriter w;
    BITMAPINFOHEADER h;
    h.biWidth = c.width;
    h.biHeight = c.height;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    h.Write(w);
    RGBQUAD().Write(w);
    RGBQUAD().Write(w);
    w.WriteBytes(std::string(c.codedBytes, '\xFF').data(), c.codedBytes);
    const std::vector<uint8_t> bytes = w.TakeBuffer();
    KwMemFile file(true);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.SeekToBegin();
    KwClearLastError();
    uint8_t* back = nullptr;
    int32_t result = 0;
    EXPECT_EQ(KwBiLevelDecodeFile(&file, &back, nullptr, &result), 0u) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(KwGetLastError().code, c.error) << c.name;
    EXPECT_FALSE(back) << c.name;
  }
}

namespace {

// Writes a one-strip Group 4 TIFF; libtiff codes it when `raw` is empty.
void WriteTiff(const std::string& path, const Image& img, const std::string& raw) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_TRUE(tif);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, img.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, img.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, img.height);
  if (raw.empty()) {
    std::vector<uint8_t> line((img.width + 7) / 8);
    for (int32_t y = 0; y < img.height; ++y) {
      for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(~img.rows[y * img.Stride() + i]);
      TIFFWriteScanline(tif, line.data(), y, 0);
    }
  } else {
    TIFFWriteRawStrip(tif, 0, const_cast<char*>(raw.data()), static_cast<tmsize_t>(raw.size()));
  }
  TIFFClose(tif);
}

}  // namespace

TEST(KwBiLevelCodec, AgreesWithLibtiffInBothDirections) {
  TIFFSetWarningHandler(nullptr);
  trh_test::TempDir dir;
  for (const Image& img : {Drawing(300, 200), Drawing(3000, 30)}) {
    // libtiff codes, we decode.
    const std::string theirs = (dir / "theirs.tif").string();
    WriteTiff(theirs, img, "");
    TIFF* tif = TIFFOpen(theirs.c_str(), "r");
    ASSERT_TRUE(tif);
    std::string raw(static_cast<size_t>(TIFFRawStripSize(tif, 0)), '\0');
    ASSERT_GT(TIFFReadRawStrip(tif, 0, raw.data(), static_cast<tmsize_t>(raw.size())), 0);
    TIFFClose(tif);
    Image ours(img.width, img.height, true);
    ASSERT_EQ(Decode(raw, ours), kKwBiLevelDone);
    EXPECT_TRUE(ours.SamePixels(img)) << img.width;

    // We code, libtiff decodes.
    const std::string mine = (dir / "ours.tif").string();
    WriteTiff(mine, img, Encode(img));
    tif = TIFFOpen(mine.c_str(), "r");
    ASSERT_TRUE(tif);
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tif)));
    Image decoded(img.width, img.height, true);
    for (int32_t y = 0; y < img.height; ++y) {
      ASSERT_EQ(TIFFReadScanline(tif, line.data(), y, 0), 1) << y;
      for (size_t i = 0; i < line.size(); ++i) decoded.rows[y * decoded.Stride() + i] = static_cast<uint8_t>(~line[i]);
    }
    TIFFClose(tif);
    EXPECT_TRUE(decoded.SamePixels(img)) << img.width;
  }
}
