#include <gtest/gtest.h>

#include <random>

#include "RasterTestUtil.h"
#include "model/base/ControlPoints.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "raster/image/NaiBody.h"
#include "raster/image/VltImage.h"

using namespace raster_test;

namespace {

class NaiBodyTest : public RasterTest {};

// Where the 1692-byte image header of a written body starts (behind the information block).
size_t HeaderAt(const std::vector<uint8_t>& body) {
  ByteFile file(body);
  VltInfoBlock block;
  EXPECT_TRUE(block.Read(&file));
  return size_t(file.GetPosition());
}

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
int64_t I64At(const std::vector<uint8_t>& b, size_t at) {
  return int64_t(uint32_t(I32At(b, at))) | int64_t(I32At(b, at + 4)) << 32;
}
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
void PutI64(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 8; ++i) b[at + size_t(i)] = uint8_t(uint64_t(v) >> (8 * i));
}
// Directory entry i of the body: count, size, offset.
struct Entry {
  int32_t count;
  int64_t size, offset;
};
Entry EntryOf(const std::vector<uint8_t>& body, int i) {
  const size_t at = HeaderAt(body) + NaiHeader::kDirectory + 24 * size_t(i);
  return Entry{I32At(body, at), I64At(body, at + 8), I64At(body, at + 16)};
}
size_t EntryAt(const std::vector<uint8_t>& body, int i) { return HeaderAt(body) + NaiHeader::kDirectory + 24 * size_t(i); }

PackedDib Noise(int width, int height, int bits, uint32_t seed, const std::vector<RGBQUAD>& table = {}) {
  std::mt19937 random(seed);
  return MakeDib(width, height, bits, table, [&](int, int, int) { return uint8_t(random()); });
}

// A picture without sharp edges, as lossy coders are meant for.
PackedDib Smooth24(int width, int height) {
  return MakeDib(width, height, 24, {}, [](int x, int y, int b) { return uint8_t(x * 4 + y + b * 30); });
}

int MaxDifference(const PackedDib& a, const PackedDib& b) {
  const BITMAPINFOHEADER ha = DibHeader(a), hb = DibHeader(b);
  EXPECT_EQ(ha.biWidth, hb.biWidth);
  EXPECT_EQ(ha.biHeight, hb.biHeight);
  auto va = ViewDib(&a), vb = ViewDib(&b);
  int worst = 0;
  for (int y = 0; y < ha.biHeight; ++y)
    for (int x = 0; x < ha.biWidth; ++x) {
      const uint32_t p = va->Pixel(x, y), q = vb->Pixel(x, y);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int((p >> (8 * c)) & 255) - int((q >> (8 * c)) & 255)));
    }
  return worst;
}

}  // namespace

TEST_F(NaiBodyTest, EveryStorageKindRoundTrips) {
  struct Case {
    const char* what;
    PackedDib dib;
    int32_t compress;
    int32_t kind;           // entry 31's count
    bool storedSize;        // the header's stored size is set
    int32_t compressAfter;  // after reading
    int tolerance;          // 0: exact
  };
  const std::vector<RGBQUAD> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const Case cases[] = {
      {"raw", Gradient24(40, 30), VltImage::kCompressNone, 2, false, 2, 0},
      {"zlib", Gradient24(40, 30), VltImage::kCompressLz77, 6, true, 6, 0},
      {"zlib fallback", Noise(40, 30, 24, 1), VltImage::kCompressZlib, 6, false, 6, 0},
      {"group 4", MakeDib(128, 80, 1, mono, [](int x, int y, int) { return uint8_t(x < 8 && y < 40 ? 0 : 0xFF); }),
       VltImage::kCompressLz77, 5, true, 5, 0},
      {"group 4 fallback", Noise(128, 80, 1, 2, mono), VltImage::kCompressZppk, 5, false, 2, 0},
      {"JPEG", Smooth24(40, 30), VltImage::kCompressJpeg, 1, true, 1, 12},
      {"JPEG grey", MakeDib(16, 8, 8, GreyTable(256), [](int x, int, int) { return uint8_t(x * 15); }),
       VltImage::kCompressJpeg, 1, true, 1, 12},
      {"JPEG XR", Smooth24(40, 30), VltImage::kCompressJpegXr, 7, true, 7, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VltImage image;
    image.SetDib(c.dib);
    image.SetCompress(c.compress);
    const std::vector<uint8_t> body = BodyOf(image);
    const Entry px = EntryOf(body, NaiHeader::kEntryPixels);
    EXPECT_EQ(px.count, c.kind);
    EXPECT_EQ(I64At(body, HeaderAt(body) + 52) != 0, c.storedSize);
    EXPECT_EQ(image.GetCompress(), c.compress);  // writing never changes the setting
    VltImage back;
    ByteFile file(body);
    int32_t error = 777;
    ASSERT_TRUE(back.ReadBody(file, &error, nullptr));
    EXPECT_EQ(error, 777);  // a successful read leaves the error alone
    EXPECT_EQ(back.GetCompress(), c.compressAfter);
    if (c.tolerance == 0)
      EXPECT_EQ(*back.GetDib(), *image.GetDib());
    else
      EXPECT_LE(MaxDifference(*back.GetDib(), *image.GetDib()), c.tolerance);
    EXPECT_EQ(file.GetPosition(), body.size());
  }
}

TEST_F(NaiBodyTest, StorageKindFollowsSettingDepthAndSize) {
  const std::vector<RGBQUAD> oneColour = {{0, 0, 200, 0}, {255, 255, 255, 0}};
  struct Case {
    const char* what;
    PackedDib dib;
    int32_t compress;
    int32_t kind;
  };
  const Case cases[] = {
      {"small 4-bit, LZ77: raw", MakeDib(40, 24, 4, GreyTable(16), [](int, int, int) { return uint8_t(0x12); }),
       VltImage::kCompressLz77, 2},
      {"small 24-bit, ZPPK: zlib", Gradient24(4, 4), VltImage::kCompressZppk, 6},
      {"small 1-bit, ZPPK: group 4", MakeDib(8, 8, 1, GreyTable(2), [](int, int, int) { return uint8_t(0); }),
       VltImage::kCompressZppk, 5},
      {"1-bit, NONE: raw", MakeDib(256, 64, 1, GreyTable(2), [](int, int, int) { return uint8_t(0); }),
       VltImage::kCompressNone, 2},
      {"8-bit JPEG with a colour: zlib", MakeDib(64, 64, 8, oneColour, [](int, int, int) { return uint8_t(1); }),
       VltImage::kCompressJpeg, 6},
      {"small grey 8-bit JPEG: JPEG", MakeDib(4, 4, 8, GreyTable(256), [](int, int, int) { return uint8_t(9); }),
       VltImage::kCompressJpeg, 1},
      {"32-bit JPEG: zlib", MakeDib(32, 32, 32, {}, [](int, int, int) { return uint8_t(3); }), VltImage::kCompressJpeg,
       6},
      {"4-bit JPEG XR: zlib", MakeDib(64, 64, 4, GreyTable(16), [](int, int, int) { return uint8_t(3); }),
       VltImage::kCompressJpegXr, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VltImage image;
    image.SetDib(c.dib);
    image.SetCompress(c.compress);
    EXPECT_EQ(EntryOf(BodyOf(image), NaiHeader::kEntryPixels).count, c.kind);
  }
}

TEST_F(NaiBodyTest, EveryMemberAndSectionRoundTrips) {
  VltImage image;
  image.SetDib(Gradient24(33, 17));
  image.SetName(u"航空写真");
  image.SetMemo(u"memo text");
  image.SetKey(u"@Source", u"survey");
  image.SetNamedText(u"Note", u"a named text");
  image.SetTransparentColor(0x123456);
  image.SetResolution(300);
  image.SetTiffCompress(2);
  image.SetJpegQ(80);
  image.SetJpegMode(3);
  image.SetHeaderFlag(7);
  image.SetCmyk(1);
  image.SetBigTiffFlag(1);
  image.SetRotation(0.25);
  image.SetCompressRatio(15);
  image.ExtraBlock()[5] = 0x5A;
  image.SetSubDib(MakeDib(3, 3, 8, GreyTable(256), [](int x, int, int) { return uint8_t(x); }));
  std::vector<uint8_t> mask(size_t(VltImage::MaskStride(33)) * 17, 0xF0);
  image.SetMask(mask);
  CoordInfoData d;
  image.GetData(d);
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = 1;
  image.SetCoordParam(d);
  for (int i = 0; i < 6; ++i) {
    _BPOS p;
    p.pos = _FPOINT(i, 2 * i);
    p.ref = _FPOINT(100 + i, 200 + i);
    p.weight = 1;
    image.AddCtrlPoint(p);
  }
  image.SetModified(1);
  const std::vector<uint8_t> body = BodyOf(image);
  EXPECT_FALSE(image.IsModified());
  // The mask compresses: stored shorter than its count.
  const Entry m = EntryOf(body, NaiHeader::kEntryMask);
  EXPECT_EQ(m.count, int32_t(mask.size()));
  EXPECT_LT(m.size, m.count);

  VltImage back;
  ByteFile file(body);
  ASSERT_TRUE(back.ReadBody(file, nullptr, nullptr));
  EXPECT_EQ(back.GetName(), u"航空写真");
  EXPECT_EQ(back.GetMemo(), u"memo text");
  EXPECT_EQ(back.GetKey(u"@Source"), u"survey");
  KwString named;
  EXPECT_TRUE(back.GetNamedText(u"Note", named));
  EXPECT_EQ(back.GetTransparentColor(), 0x123456u);
  EXPECT_TRUE(back.IsTransparent());
  EXPECT_EQ(back.GetResolution(), 300);
  EXPECT_EQ(back.GetTiffCompress(), 2);
  EXPECT_EQ(back.GetJpegQ(), 80);
  EXPECT_EQ(back.GetJpegMode(), 3);
  EXPECT_EQ(back.GetHeaderFlag(), 7);
  EXPECT_TRUE(back.IsCmyk());
  EXPECT_EQ(back.GetBigTiffFlag(), 1);
  EXPECT_EQ(back.GetRotation(), 0.25);
  EXPECT_EQ(back.GetCompressRatio(), 15);
  EXPECT_EQ(back.GetExtraBlock(), image.GetExtraBlock());
  EXPECT_EQ(back.GetSubDib(), image.GetSubDib());
  EXPECT_EQ(back.GetMask(), mask);
  EXPECT_TRUE(back.IsDegree());
  EXPECT_EQ(back.GetJGD(), 1);
  ASSERT_EQ(back.GetCtrlPointCount(), 10);
  EXPECT_EQ(back.GetCtrlPoint(9)->ref.y, 205);
  EXPECT_EQ(back.GetCtrlPoint(9)->status, 1);
  EXPECT_FALSE(back.IsModified());

  // A mask whose stream is not shorter is stored raw, its size its count.
  std::mt19937 random(5);
  for (uint8_t& b : mask) b = uint8_t(random());
  image.SetMask(mask);
  const Entry raw = EntryOf(BodyOf(image), NaiHeader::kEntryMask);
  EXPECT_EQ(raw.size, raw.count);
}

TEST_F(NaiBodyTest, ImageWithoutPixelsKeepsEverythingButThePixels) {
  VltImage image;
  image.SetName(u"empty");
  const std::vector<uint8_t> body = BodyOf(image);
  const Entry px = EntryOf(body, NaiHeader::kEntryPixels);
  EXPECT_EQ(px.count, -1);
  EXPECT_EQ(px.size, 0);
  EXPECT_EQ(px.offset, 0);
  VltImage back;
  ByteFile file(body);
  int32_t error = 777;
  EXPECT_FALSE(back.ReadBody(file, &error, nullptr));
  EXPECT_EQ(error, 777);
  EXPECT_EQ(back.GetName(), u"empty");
}

TEST_F(NaiBodyTest, ThreeStoredControlPointsLeaveFour) {
  VltImage image;
  image.SetDib(Gradient24(4, 4));
  image.GetCtrlPoint(2)->ref = _FPOINT(7, 8);
  std::vector<uint8_t> body = BodyOf(image);
  const size_t at = EntryAt(body, NaiHeader::kEntryCtrlPoints);
  PutI32(body, at, 3);
  PutI64(body, at + 8, 3 * 76);
  VltImage back;
  back.GetCtrlPoint(3)->ref = _FPOINT(99, 99);
  ByteFile file(body);
  ASSERT_TRUE(back.ReadBody(file, nullptr, nullptr));
  EXPECT_EQ(back.GetCtrlPointCount(), 4);
  EXPECT_EQ(back.GetCtrlPoint(2)->ref.x, 7);
}

TEST_F(NaiBodyTest, DamageIsRefusedAndKeepsTheOldPixels) {
  VltImage image;
  image.SetDib(Gradient24(20, 10));
  image.SetCompress(VltImage::kCompressNone);
  image.SetMask(std::vector<uint8_t>(size_t(VltImage::MaskStride(20)) * 10, 0x0F));
  const std::vector<uint8_t> body = BodyOf(image);
  const PackedDib old = MakeDib(2, 2, 24, {}, [](int, int, int) { return uint8_t(1); });
  auto readFails = [&](const std::vector<uint8_t>& bytes, std::vector<int32_t> codes) {
    VltImage back;
    back.SetDib(old);
    ByteFile file(bytes);
    int32_t error = 0;
    EXPECT_FALSE(back.ReadBody(file, &error, nullptr));
    EXPECT_NE(std::find(codes.begin(), codes.end(), error), codes.end()) << "error " << error;
    EXPECT_EQ(*back.GetDib(), old);
  };
  const int32_t kShort = kVltErrReadFailed, kBroken = kVltErrBroken, kOther = kVltErrOtherKind;
  {
    SCOPED_TRACE("a huge control-point count");
    std::vector<uint8_t> b = body;
    PutI32(b, EntryAt(b, NaiHeader::kEntryCtrlPoints), 0x7FFFFFF0);
    readFails(b, {kBroken});
  }
  {
    SCOPED_TRACE("pixels past the end");
    std::vector<uint8_t> b = body;
    PutI64(b, EntryAt(b, NaiHeader::kEntryPixels) + 16, int64_t(b.size()) + 10);
    readFails(b, {kShort});
  }
  {
    SCOPED_TRACE("a header announcing more pixels than there are");
    std::vector<uint8_t> b = body;
    PutI32(b, HeaderAt(b) + 4 + 8, 100000);  // biHeight
    readFails(b, {kShort});
  }
  {
    SCOPED_TRACE("a mask past the end");
    std::vector<uint8_t> b = body;
    PutI64(b, EntryAt(b, NaiHeader::kEntryMask) + 16, int64_t(b.size()) - 4);
    PutI32(b, EntryAt(b, NaiHeader::kEntryMask), 1);
    readFails(b, {kShort});
  }
  {
    SCOPED_TRACE("a header of another size");
    std::vector<uint8_t> b = body;
    PutI32(b, HeaderAt(b), 1000);
    readFails(b, {kOther});
  }
  // Every cut of the body fails cleanly.
  for (size_t cut = 0; cut < body.size(); cut += 97) {
    SCOPED_TRACE(cut);
    readFails(std::vector<uint8_t>(body.begin(), body.begin() + ptrdiff_t(cut)), {kShort, kBroken, kOther, 1001, 1006});
  }
}

TEST_F(NaiBodyTest, BodiesOfOtherKindsGoToTheOlderReaders) {
  VltImage image;
  image.SetDib(Gradient24(4, 4));
  std::vector<uint8_t> body = BodyOf(image);
  // An information block of a layer is not an image body; the older readers refuse it too.
  VltInfoBlock layer(VltInfoBlock::kKindLayer);
  KwMemFile file;
  layer.Write(&file);
  std::vector<uint8_t> other = BytesOf(file);
  other.insert(other.end(), body.begin() + ptrdiff_t(HeaderAt(body)), body.end());
  VltImage back;
  ByteFile in(other);
  int32_t error = 0;
  EXPECT_FALSE(back.ReadBody(in, &error, nullptr));
  EXPECT_EQ(error, kVltErrOtherKind);
}

TEST_F(NaiBodyTest, PagesOfAFile) {
  VltImage image;
  image.SetDib(Gradient24(4, 4));
  const KwString path = Path("map.nai");
  ASSERT_TRUE(image.WriteFile(path, 0, nullptr, nullptr));
  EXPECT_EQ(CountNaiPages(path), 1);
  EXPECT_EQ(CountNaiPages(Path("missing.nai")), 0);
  std::vector<uint8_t> body = BodyOf(image);
  PutI32(body, EntryAt(body, NaiHeader::kEntrySubImages), 2);
  ByteFile file(body);
  EXPECT_EQ(CountSubImages(file), 2);
  VltImage loaded;
  ASSERT_TRUE(loaded.LoadFile(path, nullptr, nullptr));
  EXPECT_EQ(*loaded.GetDib(), *image.GetDib());
}
