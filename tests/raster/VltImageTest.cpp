#include <gtest/gtest.h>

#include <cmath>

#include "RasterTestUtil.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwFormat.h"
#include "raster/image/VltImage.h"

using namespace raster_test;

namespace {

class ImageTest : public RasterTest {};

BITMAPINFOHEADER Header(const VltImage& image) {
  BITMAPINFOHEADER h;
  image.GetInfoHeader(h);
  return h;
}

PackedDib WithPelsPerMetre(PackedDib dib, int32_t ppm) {
  BITMAPINFOHEADER h = DibHeader(dib);
  h.biXPelsPerMeter = h.biYPelsPerMeter = ppm;
  DibSetHeader(dib, h);
  return dib;
}

}  // namespace

TEST_F(ImageTest, NewImageHasItsIdItsNameAndTheDefaults) {
  VltImage image;
  EXPECT_TRUE(VltImage::IsLive(&image));
  EXPECT_EQ(VltImage::FromId(image.GetId()), &image);
  const KwString expected =
      KwFormat(u"%s-%d", KwIsJapanese() ? u"ビットマップ" : u"Bitmap", int32_t(image.GetId()));
  EXPECT_EQ(image.GetName(), expected);
  EXPECT_EQ(image.GetResolution(), 72);
  EXPECT_EQ(image.GetTransparentColor(), 0xC0C0C0u);
  EXPECT_EQ(image.GetCtrlPointCount(), 4);
  EXPECT_EQ(image.GetJpegQ(), 92);
  EXPECT_EQ(image.GetCompressRatio(), 20);
  EXPECT_EQ(image.GetFormatVersion(), 700);
  double v = 0;
  std::memcpy(&v, image.GetExtraBlock().data() + 72, 8);
  EXPECT_EQ(v, 210.0);

  const uint32_t id = image.GetId();
  image.SetId(id + 100);
  EXPECT_EQ(VltImage::FromId(id + 100), &image);
  EXPECT_EQ(VltImage::FromId(id), nullptr);
  // An id another image holds is refused; the image keeps its own.
  VltImage other;
  other.SetId(id + 100);
  EXPECT_NE(other.GetId(), id + 100);
  const VltImage* gone = nullptr;
  {
    VltImage temporary;
    gone = &temporary;
    EXPECT_TRUE(VltImage::IsLive(gone));
  }
  EXPECT_FALSE(VltImage::IsLive(nullptr));
}

TEST_F(ImageTest, DefaultDescriptorIsCopiedOnlyWhenItHasAType) {
  CoordInfoData d;
  d.Type = CoordInfoData::kTypeDegrees;
  VltImage::SetDefaultCoordInfo(d);
  EXPECT_TRUE(VltImage().IsDegree());
  d.Type = 0;
  VltImage::SetDefaultCoordInfo(d);
  EXPECT_FALSE(VltImage().IsCoordType(0));
}

TEST_F(ImageTest, SetDibTakesResolutionAndNormalises) {
  VltImage image;
  EXPECT_TRUE(image.SetDib(WithPelsPerMetre(Gradient24(4, 3), 3780)).empty());
  EXPECT_EQ(image.GetResolution(), 96);
  PackedDib old = image.SetDib(Gradient24(4, 3));  // 0 pixels per metre: resolution kept
  EXPECT_EQ(DibHeader(old).biWidth, 4);
  EXPECT_EQ(image.GetResolution(), 96);
  image.SetResolution(72);
  EXPECT_EQ(Header(image).biXPelsPerMeter, 2835);
  EXPECT_EQ(Header(image).biYPelsPerMeter, 2835);
  image.SetResolution(0);
  EXPECT_EQ(Header(image).biXPelsPerMeter, 2835);
  EXPECT_FALSE(image.DetachDib().empty());
  EXPECT_FALSE(image.HasDib());
  // A block that is not a DIB counts as none.
  EXPECT_TRUE(image.SetDib(PackedDib(60, 7)).empty());
  EXPECT_FALSE(image.HasDib());
}

TEST_F(ImageTest, NormalisingByDepthAndMode) {
  struct Case {
    const char* what;
    int bits;
    uint32_t compression;
    std::vector<RGBQUAD> table;
    uint32_t mode;
    int bitsAfter;
    uint32_t colorsAfter;
  };
  const RGBQUAD masks565[3] = {{0, 0xF8, 0, 0}, {0xE0, 0x07, 0, 0}, {0x1F, 0, 0, 0}};
  const std::vector<RGBQUAD> bitfields(std::begin(masks565), std::end(masks565));
  const Case cases[] = {
      {"8-bit without a table", 8, 0, {}, 1, 8, 256},
      {"1-bit without a table", 1, 0, {}, 1, 1, 2},
      {"32-bit kept in mode 1", 32, 0, {}, 1, 32, 0},
      {"32-bit made 24-bit in mode 2", 32, 0, {}, 2, 24, 0},
      {"16-bit 5-5-5", 16, 0, {}, 1, 24, 0},
      {"16-bit bit fields", 16, 3, bitfields, 1, 24, 0},
      {"16-bit kept in mode 0", 16, 0, {}, 0, 16, 0},
      {"48-bit kept", 48, 0, {}, 2, 48, 0},
      {"64-bit kept", 64, 0, {}, 2, 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VltImage image;
    image.SwapDibPointer(MakeDib(3, 2, c.bits, c.table, [](int x, int, int b) { return uint8_t(x * 16 + b); },
                                 c.compression));
    image.Normalize(1, c.mode);
    EXPECT_EQ(image.GetBitCount(), c.bitsAfter);
    EXPECT_EQ(image.GetColorsUsed(), c.colorsAfter);
  }
}

TEST_F(ImageTest, SixteenBitPixelsBecomeTwentyFourBitsWithTheirMasks) {
  // 5-5-5: red 31, green 0, blue 16; 5-6-5 bit fields: red 0, green 63, blue 31.
  VltImage plain;
  plain.SetDib(MakeDib(1, 1, 16, {}, [](int, int, int b) { return uint8_t(b == 0 ? 0x10 : 0x7C); }));
  ASSERT_EQ(plain.GetBitCount(), 24);
  const uint8_t* p = plain.GetBits();
  EXPECT_EQ(p[0], 132);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 255);
  const std::vector<RGBQUAD> masks = {{0, 0xF8, 0, 0}, {0xE0, 0x07, 0, 0}, {0x1F, 0, 0, 0}};
  VltImage fields;
  fields.SetDib(MakeDib(1, 1, 16, masks, [](int, int, int b) { return uint8_t(b == 0 ? 0xFF : 0x07); }, 3));
  ASSERT_EQ(fields.GetBitCount(), 24);
  p = fields.GetBits();
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 0);
}

TEST_F(ImageTest, TiffCompressionIsResetWhereTheDepthCannotUseIt) {
  VltImage grey;
  grey.SetTiffCompress(4);
  grey.SetDib(MakeDib(8, 2, 8, GreyTable(256), [](int, int, int) { return uint8_t(1); }));
  EXPECT_EQ(grey.GetTiffCompress(), 0);
  VltImage mono;
  mono.SetTiffCompress(4);
  mono.SetDib(MakeDib(8, 2, 1, GreyTable(2), [](int, int, int) { return uint8_t(0xF0); }));
  EXPECT_EQ(mono.GetTiffCompress(), 4);
  // The sample format is kept only from 32 bits up.
  VltImage rgb;
  rgb.SetDib(Gradient24(2, 2));
  rgb.SetSampleFormat(3);
  EXPECT_EQ(rgb.GetSampleFormat(), 0);
  EXPECT_EQ(rgb.GetSampleFormat(), 0);
}

TEST_F(ImageTest, CreateFillsByDepth) {
  const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const RGBQUAD four[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  struct Case {
    const char* what;
    uint32_t bits;
    int32_t colors;
    const RGBQUAD* palette;
    uint32_t flags;
    int32_t colour;
    std::vector<uint8_t> pixel;  // the first bytes of the first row
  };
  const Case cases[] = {
      {"24 bits, red", 24, 0, nullptr, 1, 0x0000FF, {0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF}},
      {"24 bits, white", 24, 0, nullptr, 1, 0xFFFFFF, {0xFF, 0xFF, 0xFF}},
      {"24 bits, black", 24, 0, nullptr, 1, 0, {0, 0, 0}},
      {"32 bits, with its top byte", 32, 0, nullptr, 1, 0x7F00FF00, {0x00, 0xFF, 0x00, 0x7F}},
      {"48 bits, red", 48, 0, nullptr, 1, 0x0000FF, {0, 0, 0, 0, 0, 0xFF}},
      {"64 bits, white", 64, 0, nullptr, 1, -1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"8 bits, black of two", 8, 2, blackWhite, 1, 0x000000, {0, 0, 0}},
      {"4 bits, nearest entry", 4, 2, blackWhite, 1, 0xF0F0F0, {0x11}},
      {"2 bits, nearest in every slot", 2, 4, four, 1, 0x00FF00, {0xAA}},
      {"1 bit, entry 0", 1, 2, blackWhite, 1, 0x101010, {0x00}},
      {"16 bits: white", 16, 0, nullptr, 1, 0x123456, {0xFF, 0xFF}},
      {"no fill: 0xFF", 8, 2, blackWhite, 0, 0, {0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VltImage image;
    ASSERT_TRUE(image.CreateEx(5, 3, c.bits, c.colors, c.palette, c.flags, c.colour));
    const PackedDib& dib = *image.GetDib();
    for (int row = 0; row < 3; ++row)
      EXPECT_EQ(std::vector<uint8_t>(RowOf(dib, row), RowOf(dib, row) + c.pixel.size()), c.pixel);
    // Eight rows of slack behind the last row.
    EXPECT_EQ(dib.size(), PackedDibSize(dib) + 8 * image.GetStride());
  }
  // Entries behind the given ones become greys, unless asked to stay.
  VltImage grey;
  ASSERT_TRUE(grey.CreateEx(4, 4, 8, 2, blackWhite, 1, 0));
  const uint8_t* table = grey.GetPalette();
  EXPECT_EQ(table[4 * 200], 200);
  EXPECT_EQ(table[4 * 200 + 2], 200);
  VltImage kept;
  ASSERT_TRUE(kept.CreateEx(4, 4, 8, 2, blackWhite, VltImage::kCreateFill | VltImage::kCreateKeepTable, 0));
  EXPECT_EQ(kept.GetPalette()[4 * 200], 0);
  // Without colours the device's table: white is its last entry.
  VltImage device;
  ASSERT_TRUE(device.Create(6, 2, 8, 0, nullptr, true));
  EXPECT_EQ(device.GetColorsUsed(), 256u);
  const uint8_t white = RowOf(*device.GetDib(), 0)[0];
  for (int c = 0; c < 3; ++c) EXPECT_EQ(device.GetPalette()[4 * white + c], 255);
  // A size that cannot be had keeps the old DIB.
  EXPECT_FALSE(device.CreateEx(0x7FFFFFFF, 0x7FFFFFFF, 64, 0, nullptr, 1, 0));
  EXPECT_EQ(device.GetWidth(), 6);
}

TEST_F(ImageTest, ControlPointsGrowAppendAndRefuse) {
  VltImage image;
  EXPECT_EQ(image.GetCtrlPointCapacity(), 4);
  EXPECT_EQ(image.GetCtrlPoint(4), nullptr);
  _BPOS* added = image.GetCtrlPoint(-1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->weight, 1.0);
  EXPECT_EQ(image.GetCtrlPointCount(), 5);
  EXPECT_EQ(image.GetCtrlPointCapacity(), 265);
  EXPECT_FALSE(image.RemoveCtrlPoint(3));
  EXPECT_TRUE(image.RemoveCtrlPoint(4));
  EXPECT_EQ(image.GetCtrlPointCount(), 4);
  _BPOS p;
  p.pos = _FPOINT(3, 4);
  EXPECT_TRUE(image.AddCtrlPoint(p));
  EXPECT_EQ(image.GetCtrlPoint(4)->status, 1);
  EXPECT_EQ(image.CountEnabledCtrlPoints(), 1);
  EXPECT_TRUE(image.SetCtrlPoint(100, p));  // within the capacity; the count stays
  EXPECT_EQ(image.GetCtrlPointCount(), 5);
  EXPECT_FALSE(image.SetCtrlPoint(265, p));
  image.GetCtrlPoint(0)->status = 1;
  image.ClearCornerPoints();
  EXPECT_EQ(image.GetCtrlPointCount(), 4);
  EXPECT_EQ(image.CountEnabledCtrlPoints(), 0);
}

TEST_F(ImageTest, WorldToPixelIndexAtTheEdges) {
  VltImage image;
  ASSERT_TRUE(image.CreateEx(20, 10, 24, 0, nullptr, 0, 0));
  PlaneFrame(image, 0, 0, 20, 10);  // one map unit per pixel
  int32_t x = 0, y = 0;
  EXPECT_FALSE(image.WorldToPixelIndex(_FPOINT(20, 0), x, y));
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 10);
  EXPECT_TRUE(image.WorldToPixelIndex(_FPOINT(10 - 1e-13, 5), x, y));
  EXPECT_EQ(x, 10);
  EXPECT_TRUE(image.WorldToPixelIndex(_FPOINT(0, 10), x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(image.WorldToPixelIndex(_FPOINT(1e300, 5), x, y));
}

TEST_F(ImageTest, PixelAndMapPositionsRoundTrip) {
  VltImage image;
  ASSERT_TRUE(image.CreateEx(200, 100, 24, 0, nullptr, 0, 0));
  PlaneFrame(image, 1000, 2000, 1400, 2100);
  _FPOINT map;
  ASSERT_TRUE(image.PixelToWorld(_FPOINT(0, 100), map));
  EXPECT_DOUBLE_EQ(map.x, 1000);
  EXPECT_DOUBLE_EQ(map.y, 2000);
  // A turned frame: corners bottom-left, top-left, top-right, bottom-right.
  VltImage turned;
  ASSERT_TRUE(turned.CreateEx(200, 100, 24, 0, nullptr, 0, 0));
  CoordInfoData d;
  turned.GetData(d);
  d.Type = CoordInfoData::kTypePlane;
  turned.SetCoordParam(d);
  const _FPOINT corners[4] = {{10, 0}, {0, 50}, {200, 90}, {210, 40}};
  turned.SetCorners(corners);
  turned.ResetGeoCache();
  ASSERT_TRUE(turned.Data().FreeCorners);
  ASSERT_TRUE(turned.PixelToWorld(_FPOINT(200, 0), map));
  EXPECT_NEAR(map.x, 200, 1e-9);
  EXPECT_NEAR(map.y, 90, 1e-9);
  for (VltImage* im : {&image, &turned})
    for (const _FPOINT pixel : {_FPOINT(0, 0), _FPOINT(37.5, 12.25), _FPOINT(199, 99), _FPOINT(100, 50)}) {
      _FPOINT back;
      ASSERT_TRUE(im->PixelToWorld(pixel, map));
      ASSERT_TRUE(im->WorldToPixel(map, back));
      EXPECT_NEAR(back.x, pixel.x, 1e-6);
      EXPECT_NEAR(back.y, pixel.y, 1e-6);
    }
  // Without pixels there are no positions.
  VltImage empty;
  EXPECT_FALSE(empty.PixelToWorld(_FPOINT(1, 1), map));
  EXPECT_FALSE(empty.WorldToPixel(_FPOINT(1, 1), map));
}

TEST_F(ImageTest, ExtentCacheFollowsResetAndResolution) {
  VltImage image;
  ASSERT_TRUE(image.CreateEx(10, 10, 24, 0, nullptr, 0, 0));
  PlaneFrame(image, 0, 0, 10, 10);
  _FPOINT map;
  image.PixelToWorld(_FPOINT(10, 0), map);
  EXPECT_EQ(map.x, 10);
  image.Data().RectCorners[2].x = 20;
  image.Recalc();
  image.PixelToWorld(_FPOINT(10, 0), map);
  EXPECT_EQ(map.x, 10);  // the cached extent
  image.SetResolution(0);
  image.PixelToWorld(_FPOINT(10, 0), map);
  EXPECT_EQ(map.x, 20);
}

TEST_F(ImageTest, InfoHeaderStandsInForMissingPixels) {
  VltImage image;
  BITMAPINFOHEADER h;
  EXPECT_FALSE(image.GetInfoHeader(h));
  EXPECT_EQ(h.biSize, 0u);
  BITMAPINFOHEADER info;
  info.biWidth = 640;
  info.biHeight = 480;
  info.biBitCount = 24;
  image.SetInfoHeader(info);
  EXPECT_TRUE(image.GetInfoHeader(h));
  EXPECT_EQ(h.biWidth, 640);
  EXPECT_EQ(image.GetWidth(), 0);
}
