#include <gtest/gtest.h>

#include "LegacyBodyWriter.h"
#include "RasterTestUtil.h"
#include "graphics/image/KwWIC.h"
#include "model/base/VltFileError.h"
#include "raster/image/NaiBody.h"
#include "raster/kit/KitCodecs.h"

using namespace raster_test;
using namespace legacy_body;

namespace {

class LegacyBodyTest : public RasterTest {
 protected:
  // Reads the bytes with the body reader; the error out starts at 777.
  bool Read(VltImage& image, const std::vector<uint8_t>& bytes, int32_t& error) {
    ByteFile file(bytes);
    error = 777;
    return image.ReadBody(file, &error, nullptr);
  }
};

PackedDib Small24() { return Gradient24(6, 4); }

PackedDib Png(const PackedDib& dib) {
  KwMemoryStream stream;
  KwWIC wic;
  EXPECT_TRUE(wic.SaveStream(&dib, stream, KwImageCodec::Png, 1.0));
  return stream.Bytes();
}

}  // namespace

TEST_F(LegacyBodyTest, V6BodyWithEveryPixelKind) {
  const PackedDib dib = Small24();
  std::vector<uint8_t> jpeg;
  ASSERT_EQ(KitJpegEncode(dib, 95, 0, nullptr, jpeg), 0);
  struct Case {
    const char* what;
    int32_t kind;
    std::vector<uint8_t> data;
    int32_t stored;
    int32_t compress;
    bool exact;
  };
  const std::vector<uint8_t> z = Zlib(dib);
  const std::vector<uint8_t> png = Png(dib);
  const Case cases[] = {
      {"zlib to the DIB size", 1, z, int32_t(z.size()), VltImage::kCompressZlib, true},
      {"raw through kind 1", 1, dib, 0, VltImage::kCompressZlib, true},
      {"PNG", 2, png, int32_t(png.size()), VltImage::kCompressLz77, true},
      {"raw", 3, dib, 0, VltImage::kCompressNone, true},
      {"JPEG", 4, jpeg, int32_t(jpeg.size()), VltImage::kCompressJpeg, false},
      {"zlib to the computed size", 6, z, int32_t(z.size()), VltImage::kCompressZlib, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Members m;
    m.dib = dib;
    V6 body(m);
    body.Name(u"六号");
    body.Stored(c.stored);
    body.Add(NaiHeader::kEntryPixels, c.data, c.kind);
    VltImage image;
    int32_t error = 0;
    ASSERT_TRUE(Read(image, body.img.b, error));
    EXPECT_EQ(error, 0);  // handed on from the current reader, read: no error
    EXPECT_EQ(image.GetFormatVersion(), 600);
    EXPECT_EQ(image.GetCompress(), c.compress);
    EXPECT_EQ(image.GetName(), u"六号");
    EXPECT_EQ(image.GetTransparentColor(), 0x00FF00u);
    EXPECT_EQ(image.GetResolution(), 150);
    EXPECT_EQ(image.GetJpegQ(), 77);
    EXPECT_EQ(image.GetJpegMode(), 2);
    EXPECT_EQ(image.GetRotation(), 0.5);
    EXPECT_EQ(image.GetCompressRatio(), 12);
    if (c.exact) {
      // The pixels and table (a PNG brings its own resolution into the header).
      EXPECT_EQ(PackedDib(image.GetDib()->begin() + 40, image.GetDib()->end()), PackedDib(dib.begin() + 40, dib.end()));
    } else {
      EXPECT_EQ(image.GetWidth(), 6);
    }
  }
}

TEST_F(LegacyBodyTest, V6SectionsControlPointsMasksAndFurtherImages) {
  Members m;
  m.dib = Small24();
  // Control points of 64 bytes; a mask stored raw (count 1) and one inflated.
  V6 body(m);
  std::vector<uint8_t> points;
  for (int i = 0; i < 5; ++i) {
    const std::vector<uint8_t> p = LegacyPoint(i, 2 * i, 1000 + i, 2000 + i);
    points.insert(points.end(), p.begin(), p.end());
  }
  body.Add(NaiHeader::kEntryCtrlPoints, points, 5);
  const std::vector<uint8_t> mask(size_t(VltImage::MaskStride(6)) * 4, 0xC3);
  body.Add(NaiHeader::kEntryMask, mask, 1);
  std::vector<uint8_t> extra(160, 0x11);
  body.Add(NaiHeader::kEntryExtra, extra, 1);
  body.Add(NaiHeader::kEntryPixels, m.dib, 3);
  VltImage image;
  int32_t error = 0;
  ASSERT_TRUE(Read(image, body.img.b, error));
  ASSERT_EQ(image.GetCtrlPointCount(), 5);
  EXPECT_EQ(image.GetCtrlPoint(4)->pos.y, 8);
  EXPECT_EQ(image.GetCtrlPoint(4)->ref.x, 1004);
  EXPECT_EQ(image.GetMask(), mask);
  EXPECT_EQ(image.GetExtraBlock()[0], 0x11);

  // An inflated mask (count 2000, size 300): dropped when it does not give the mask's size.
  for (bool fits : {true, false}) {
    SCOPED_TRACE(fits);
    V6 packed(m);
    std::vector<uint8_t> z = Zlib(fits ? mask : std::vector<uint8_t>(10, 1));
    z.resize(300, 0);
    packed.Add(NaiHeader::kEntryMask, z, 2000);
    packed.Add(NaiHeader::kEntryPixels, m.dib, 3);
    VltImage back;
    ASSERT_TRUE(Read(back, packed.img.b, error));
    EXPECT_EQ(back.GetMask().empty(), !fits);
  }

  // Pixel kind 5 is none of this form's: every section read, no pixels.
  V6 unknown(m);
  unknown.Name(u"five");
  unknown.Add(NaiHeader::kEntryPixels, m.dib, 5);
  VltImage none;
  EXPECT_FALSE(Read(none, unknown.img.b, error));
  EXPECT_EQ(none.GetName(), u"five");
  EXPECT_FALSE(none.HasDib());

  // Further images: sub-image 0 is index 2; index 2 + count gives nothing.
  Members sub;
  sub.dib = Gradient24(3, 3);
  V6 outer(m);
  outer.Add(NaiHeader::kEntryPixels, m.dib, 3);
  V6 inner(sub);
  inner.Add(NaiHeader::kEntryPixels, sub.dib, 3);
  // The inner body's entries count from its own start, wherever it lies.
  const size_t innerAt = outer.img.Append(inner.img.b);
  Bytes table;
  table.I64(8, int64_t(innerAt));
  table.Grow(16);
  outer.Add(NaiHeader::kEntrySubImages, table.b, 1);
  ByteFile file(outer.img.b);
  VltImage furthest;
  EXPECT_EQ(VltImage::ReadBodyV6(furthest, file, 2, &error, nullptr), 1);
  EXPECT_EQ(furthest.GetWidth(), 3);
  file.SeekToBegin();
  EXPECT_EQ(VltImage::ReadBodyV6(furthest, file, 3, &error, nullptr), 0);
  file.SeekToBegin();
  EXPECT_EQ(CountSubImages(file), 1);
}

TEST_F(LegacyBodyTest, FormatsBelowTheV6FormGoOnToTheOlderReaders) {
  Members m;
  m.dib = Small24();
  V6 tooOld(m, 1535);
  tooOld.Add(NaiHeader::kEntryPixels, m.dib, 3);
  VltImage image;
  int32_t error = 0;
  EXPECT_FALSE(Read(image, tooOld.img.b, error));
  EXPECT_EQ(error, kVltErrOtherKind);  // neither container form follows it

  V2 second(m);
  second.Add(NaiHeader::kEntryPixels, m.dib, 3);
  ASSERT_TRUE(Read(image, second.img.b, error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(image.GetFormatVersion(), 500);
  EXPECT_EQ(*image.GetDib(), m.dib);
}

TEST_F(LegacyBodyTest, V2BodyKindsTextsAndControlPoints) {
  const PackedDib dib = Small24();
  Members m;
  m.dib = dib;
  // Kind 0: the DIB behind the header, zlib-packed when a stored size is given.
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed);
    V2 body(m);
    if (packed) {
      const std::vector<uint8_t> z = Zlib(dib);
      body.Stored(int32_t(z.size()));
      body.img.Append(z);
    } else {
      body.img.Append(dib);
    }
    std::vector<uint8_t> points;
    for (int i = 0; i < 3; ++i) {
      const std::vector<uint8_t> p = LegacyPoint(i, i, 10.0 * i, 20.0 * i);
      points.insert(points.end(), p.begin(), p.end());
    }
    body.Add(NaiHeader::kEntryCtrlPoints, points, int32_t(points.size()));  // 192 bytes
    const std::string name = "\x93\x8c\x8b\x9e";                            // "東京" in Shift_JIS
    body.Add(NaiHeader::kEntryName, std::vector<uint8_t>(name.begin(), name.end()), int32_t(name.size()));
    VltImage image;
    int32_t error = 0;
    ASSERT_TRUE(Read(image, body.img.b, error));
    EXPECT_EQ(*image.GetDib(), dib);
    EXPECT_EQ(image.GetCompress(), VltImage::kCompressLz77);
    EXPECT_EQ(image.GetJpegMode(), 0);
    EXPECT_EQ(image.GetName(), u"東京");
    EXPECT_EQ(image.GetCtrlPointCount(), 4);
    EXPECT_EQ(image.GetCtrlPoint(2)->ref.y, 40);
  }
  // A container of version 4 is the oldest form's.
  V1 oldest(m, 4);
  oldest.Pixels(dib, false);
  VltImage image;
  int32_t error = 0;
  ASSERT_TRUE(Read(image, oldest.img.b, error));
  EXPECT_EQ(image.GetFormatVersion(), 400);
  EXPECT_EQ(error, 0);
}

TEST_F(LegacyBodyTest, V1BodyPointsMaskAndEmptyPixels) {
  const PackedDib dib = Small24();
  Members m;
  m.dib = dib;
  for (int n : {6, 3}) {
    SCOPED_TRACE(n);
    V1 body(m, 5);
    body.Pixels(dib, n == 3);
    std::vector<uint8_t> points;
    for (int i = 0; i < n; ++i) {
      const std::vector<uint8_t> p = CurrentPoint(i + 0.5, i, 100.0 + i, 200.0);
      points.insert(points.end(), p.begin(), p.end());
    }
    body.Block(500, points);  // 456 or 228 bytes
    const std::string name = "old";
    body.Block(492, std::vector<uint8_t>(name.begin(), name.end()));
    body.Block(508, std::vector<uint8_t>(size_t(VltImage::MaskStride(6)) * 4, 0xAA));
    VltImage image;
    int32_t error = 0;
    ASSERT_TRUE(Read(image, body.img.b, error));
    EXPECT_EQ(*image.GetDib(), dib);
    EXPECT_EQ(image.GetCtrlPointCount(), std::max(n, 4));
    EXPECT_EQ(image.GetCtrlPoint(n - 1)->pos.x, n - 0.5);
    EXPECT_EQ(image.GetName(), u"old");
    EXPECT_EQ(image.GetMask().size(), size_t(VltImage::MaskStride(6)) * 4);
    EXPECT_EQ(image.GetFormatVersion(), 400);
  }
  // A stored DIB longer than its picture: the bytes past the last row are not kept, so the
  // image writes and reads back as it was read.
  {
    Members longer;
    longer.dib = dib;
    longer.dib.resize(dib.size() + 8, 0x55);
    V1 body(longer, 4);
    body.Pixels(longer.dib, false);
    VltImage image;
    int32_t error = 0;
    ASSERT_TRUE(Read(image, body.img.b, error));
    EXPECT_EQ(*image.GetDib(), dib);
  }
  // DIB size 0: header, name and points taken over, no pixels and no error.
  Members empty;
  empty.dib = dib;
  V1 body(empty, 5);
  body.img.I32(body.header + 44, 0);
  body.Block(492, {'n'});
  VltImage image;
  image.SetDib(Gradient24(2, 2));
  ByteFile file(body.img.b);
  int32_t error = 0;
  EXPECT_EQ(VltImage::ReadBodyV1(image, file, &error, nullptr), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(image.GetName(), u"n");
  EXPECT_EQ(image.GetResolution(), 150);
  EXPECT_EQ(image.GetWidth(), 2);
}

TEST_F(LegacyBodyTest, HeaderOnlyReadersLeaveThePixels) {
  Members m;
  m.dib = Small24();
  m.keyUsed = 1;
  V2 body(m);
  body.Add(NaiHeader::kEntryPixels, m.dib, 3);
  VltImage image;
  image.SetDib(Gradient24(2, 2));
  BITMAPINFOHEADER header;
  ByteFile file(body.img.b);
  ASSERT_EQ(VltImage::ReadV6HeaderInfo(image, file, header), 1);
  EXPECT_EQ(header.biWidth, 6);
  EXPECT_TRUE(image.IsTransparent());
  EXPECT_EQ(image.GetJpegMode(), 2);
  EXPECT_EQ(image.GetWidth(), 2);
  EXPECT_EQ(image.GetFormatVersion(), 500);
  V1 oldest(m, 4);
  oldest.Pixels(m.dib, false);
  ByteFile old(oldest.img.b);
  ASSERT_EQ(VltImage::ReadV2V1HeaderInfo(image, old, header), 1);
  EXPECT_EQ(image.GetFormatVersion(), 400);
}

TEST_F(LegacyBodyTest, DamagedOlderBodiesAreRefused) {
  const PackedDib old = Gradient24(2, 2);
  auto refuse = [&](const std::vector<uint8_t>& bytes, int32_t code) {
    VltImage image;
    image.SetDib(old);
    int32_t error = 0;
    ByteFile file(bytes);
    EXPECT_FALSE(image.ReadBody(file, &error, nullptr));
    EXPECT_EQ(error, code);
    EXPECT_EQ(*image.GetDib(), old);
  };
  Members m;
  m.dib = Small24();
  {
    SCOPED_TRACE("V6 control points past the end");
    V6 body(m);
    body.Entry(NaiHeader::kEntryCtrlPoints, 64, 0x1000000, 40);
    body.Add(NaiHeader::kEntryPixels, m.dib, 3);
    refuse(body.img.b, kVltErrBroken);
  }
  {
    SCOPED_TRACE("V6 zlib that inflates short");
    V6 body(m);
    const std::vector<uint8_t> z = Zlib(std::vector<uint8_t>(10, 1));
    body.Stored(int32_t(z.size()));
    body.Add(NaiHeader::kEntryPixels, z, 6);
    refuse(body.img.b, kVltErrBroken);
  }
  {
    SCOPED_TRACE("V2 raw pixels cut short");
    V2 body(m);
    std::vector<uint8_t> half(m.dib.begin(), m.dib.begin() + 50);
    body.Add(NaiHeader::kEntryPixels, half, 3);
    refuse(body.img.b, kVltErrBroken);
  }
  {
    SCOPED_TRACE("V1 with a header of another size");
    V1 body(m, 4);
    body.img.I32(body.header, 600);
    refuse(body.img.b, kVltErrBroken);
  }
  {
    SCOPED_TRACE("V1 negative pixel size");
    V1 body(m, 4);
    body.img.I32(body.header + 44, -5);
    refuse(body.img.b, kVltErrBroken);
  }
  {
    SCOPED_TRACE("V1 cut inside its header");
    V1 body(m, 4);
    body.img.b.resize(700);
    refuse(body.img.b, kVltErrReadFailed);
  }
}
