#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RasterTestUtil.h"
#include "foundation/KwLog.h"
#include "foundation/KwStartup.h"
#include "foundation/KwTempFile.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltImageClipboard.h"

using namespace raster_test;

namespace {

class ImageCopyTest : public RasterTest {
 protected:
  void TearDown() override { VltSetClipboardSink(nullptr); }
};

PackedDib Grey8(int width, int height) {
  return MakeDib(width, height, 8, GreyTable(256), [](int x, int y, int) { return uint8_t(x * 10 + y); });
}

}  // namespace

TEST_F(ImageCopyTest, CopyWithoutPixelsLeavesTheSourceAsItWas) {
  VltImage source;
  source.SetDib(Gradient24(8, 6));
  source.SetMask(std::vector<uint8_t>(size_t(VltImage::MaskStride(8)) * 6, 0xFF));
  source.SetCompress(VltImage::kCompressJpeg);
  source.SetJpegQ(55);
  source.GetCtrlPoint(1)->ref = _FPOINT(12, 34);
  source.SetModified(1);
  const PackedDib pixels = *source.GetDib();

  std::unique_ptr<VltImage> info = source.Dup(0);
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->HasDib());
  EXPECT_TRUE(info->GetMask().empty());
  EXPECT_EQ(info->GetJpegQ(), 55);
  EXPECT_EQ(info->GetCompress(), VltImage::kCompressJpeg);
  EXPECT_EQ(info->GetCtrlPoint(1)->ref.y, 34);
  EXPECT_TRUE(CoordInfoData::IsSame(info->Data(), source.Data(), 0));
  EXPECT_NE(info->GetId(), source.GetId());
  // The source keeps pixels, mask, storage setting and modified flag.
  EXPECT_EQ(*source.GetDib(), pixels);
  EXPECT_FALSE(source.GetMask().empty());
  EXPECT_EQ(source.GetCompress(), VltImage::kCompressJpeg);
  EXPECT_TRUE(source.IsModified());

  std::unique_ptr<VltImage> full = source.Dup(1);
  ASSERT_TRUE(full);
  EXPECT_EQ(*full->GetDib(), pixels);  // copied uncompressed, so exactly
  EXPECT_EQ(full->GetMask(), source.GetMask());
  EXPECT_EQ(full->GetCompress(), VltImage::kCompressJpeg);
  EXPECT_TRUE(source.IsModified());
}

TEST_F(ImageCopyTest, CopyGetsATildePathAndTheNoFileFlag) {
  VltImage source;
  source.SetDib(Gradient24(4, 4));
  source.SetPathName(Path("map.nai"));
  std::unique_ptr<VltImage> copy = source.Dup(1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPathName(), Path("map~.nai"));
  source.SetNoFile(1);
  copy = source.Dup(0);
  EXPECT_TRUE(copy->IsNoFile());
}

TEST_F(ImageCopyTest, UnwritableTemporaryFolderCopiesInMemoryAndSaysSo) {
  const std::filesystem::path log = dir.path() / "trhound.log";
  KwLogOpen(KwUtf8ToUtf16(log.string()).c_str(), 0);
  KwSetTempFolderForTesting(Path("missing/deeper/"));
  VltImage source;
  source.SetName(u"ortho");
  source.SetDib(Gradient24(4, 4));
  std::unique_ptr<VltImage> copy = source.Dup(1);
  KwSetTempFolderForTesting(KwString());
  KwLogClose();
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy->GetDib(), *source.GetDib());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("VltImage::Dup(ortho) OpenTemp() failed & retry."), std::string::npos) << text.str();
}

TEST_F(ImageCopyTest, ClipboardFormsByFlags) {
  RecordingClipboard clipboard;
  VltImage image;
  image.SetDib(Grey8(6, 4));
  EXPECT_FALSE(image.CopyToClipboard(6));  // no clipboard yet
  VltSetClipboardSink(&clipboard);
  EXPECT_FALSE(image.CopyToClipboard(0));
  EXPECT_EQ(clipboard.calls, 0);

  ASSERT_TRUE(image.CopyToClipboard(6));
  EXPECT_TRUE(clipboard.formats.empty());
  EXPECT_EQ(clipboard.dib, *image.GetDib());
  EXPECT_TRUE(clipboard.hasBitmap);
  EXPECT_TRUE(clipboard.hasPalette);

  VltImage rgb;
  rgb.SetDib(Gradient24(6, 4));
  rgb.SetName(u"rgb");
  rgb.SetResolution(200);
  rgb.SetModified(1);
  ASSERT_TRUE(rgb.CopyToClipboard(15));
  EXPECT_FALSE(clipboard.hasPalette);
  EXPECT_TRUE(clipboard.hasBitmap);
  EXPECT_EQ(DibHeader(clipboard.dib).biXPelsPerMeter, 7874);
  ASSERT_EQ(clipboard.formats.size(), 2u);
  EXPECT_EQ(clipboard.formats[0].first, g_cfImageInfo());
  EXPECT_EQ(clipboard.formats[1].first, g_cfImage());
  VltImage info, whole;
  ByteFile infoBytes(clipboard.formats[0].second), wholeBytes(clipboard.formats[1].second);
  EXPECT_FALSE(info.ReadBody(infoBytes, nullptr, nullptr));
  EXPECT_EQ(info.GetName(), u"rgb");
  ASSERT_TRUE(whole.ReadBody(wholeBytes, nullptr, nullptr));
  EXPECT_EQ(*whole.GetDib(), *rgb.GetDib());
  // Copying is not saving.
  EXPECT_TRUE(rgb.IsModified());
  clipboard.answer = false;
  EXPECT_FALSE(rgb.CopyToClipboard(2));
}

TEST_F(ImageCopyTest, AllWhiteByDepth) {
  const std::vector<RGBQUAD> blackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  struct Case {
    const char* what;
    PackedDib dib;
    bool white;
  };
  const Case cases[] = {
      {"4 bits, entry 1 white", MakeDib(5, 2, 4, blackWhite, [](int, int, int) { return uint8_t(0x11); }), true},
      {"4 bits, a black pixel at an odd x",
       MakeDib(5, 2, 4, blackWhite, [](int i, int y, int) { return uint8_t(i == 1 && y == 1 ? 0x10 : 0x11); }), false},
      {"1 bit, set bits", MakeDib(9, 2, 1, blackWhite, [](int, int, int) { return uint8_t(0xFF); }), true},
      {"1 bit, a clear bit", MakeDib(9, 2, 1, blackWhite, [](int i, int, int) { return uint8_t(i ? 0xFF : 0x7F); }),
       false},
      {"8 bits, grey", Grey8(3, 3), false},
      {"16 bits", MakeDib(3, 2, 16, {}, [](int, int, int) { return uint8_t(0xFF); }), true},
      {"24 bits", MakeDib(3, 2, 24, {}, [](int, int, int) { return uint8_t(0xFF); }), true},
      {"32 bits, colour under alpha 0",
       MakeDib(3, 2, 32, {}, [](int x, int, int b) { return uint8_t(b == 3 ? 0 : x == 1 ? 0x10 : 0xFF); }), true},
      {"32 bits, colour shown", MakeDib(3, 2, 32, {}, [](int x, int, int b) { return uint8_t(x == 1 && b < 3 ? 0 : 0xFF); }),
       false},
      {"48 bits, one dark sample", MakeDib(2, 2, 48, {}, [](int x, int, int b) { return uint8_t(x == 1 && b == 4 ? 0 : 0xFF); }),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DibIsAllWhite(c.dib), c.white);
  }
  EXPECT_FALSE(DibIsAllWhite(PackedDib()));
}

TEST_F(ImageCopyTest, FileSignatures) {
  struct Case {
    const char* what;
    std::vector<uint8_t> head;
    int32_t kind;
  };
  std::vector<uint8_t> body(32, 0);
  body[0] = 0x60, body[4] = 0x04, body[16] = 0x1A, body[17] = 0x04;
  const Case cases[] = {
      {"packed body", {0x42, 0x4D, 0x52, 0x06}, 1},
      {"PNG", {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A}, 2},
      {"little-endian TIFF", {0x49, 0x49, 0x2A, 0x00}, 3},
      {"big-endian TIFF", {0x4D, 0x4D, 0x00, 0x2A}, 3},
      {"JPEG", {0xFF, 0xD8, 0xFF}, 3},
      {"image body", body, 9},
      {"BMP", {0x42, 0x4D, 0x36, 0x00}, 0},
      {"short", {0x89}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = {1, 2, 3};
    bytes.insert(bytes.end(), c.head.begin(), c.head.end());
    ByteFile file(bytes);
    file.Seek(3, CFile::begin);
    EXPECT_EQ(DetectImageFileType(file), c.kind);
    EXPECT_EQ(file.GetPosition(), 3u);
  }
}

TEST_F(ImageCopyTest, TwentyFourBitCopies) {
  PackedDib rgb = Gradient24(4, 3);
  const uint8_t* block = rgb.data();
  PackedDib same = DibTo24BitViaImage(std::move(rgb));
  EXPECT_EQ(same.data(), block);
  const PackedDib grey = Grey8(4, 3);
  const PackedDib expanded = DibTo24BitViaImage(grey);
  ASSERT_EQ(DibHeader(expanded).biBitCount, 24);
  EXPECT_EQ(RowOf(expanded, 2)[3], RowOf(grey, 2)[1]);
  const PackedDib two = MakeDib(4, 2, 2, GreyTable(4), [](int, int, int) { return uint8_t(0x1B); });
  EXPECT_EQ(DibHeader(DibTo24BitViaImage(two)).biBitCount, 2);
  // 32-bit pixels are composed over white.
  VltImage alpha;
  alpha.SetDib(MakeDib(1, 1, 32, {}, [](int, int, int b) { return uint8_t(b == 3 ? 0 : b == 2 ? 255 : 0); }));
  std::unique_ptr<VltImage> flat = VltImage::ToRgbImage(&alpha);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->GetBitCount(), 24);
  EXPECT_EQ(flat->GetBits()[0], 255);
  EXPECT_EQ(VltImage::ToRgbImage(nullptr), nullptr);
}

TEST_F(ImageCopyTest, DeviceBitmapsAtEveryDepth) {
  gfx::Bitmap bitmap(5, 3, gfx::BitmapFormat::Rgb24);
  bitmap.Fill(RGB(255, 0, 0));
  bitmap.SetPixel(0, 0, RGB(255, 255, 255));
  VltImage image;
  ASSERT_TRUE(image.SetFromBitmap(bitmap, nullptr, 0));
  EXPECT_EQ(image.GetBitCount(), 24);
  EXPECT_EQ(image.GetResolution(), 96);
  EXPECT_EQ(RowOf(*image.GetDib(), 2)[0], 255);  // top-left white, top row stored last
  ASSERT_TRUE(image.SetFromBitmap(bitmap, nullptr, 4));
  EXPECT_EQ(image.GetColorsUsed(), 16u);
  ASSERT_TRUE(image.SetFromBitmap(bitmap, nullptr, 8));
  ASSERT_EQ(image.GetColorsUsed(), 256u);
  const uint8_t red = RowOf(*image.GetDib(), 0)[0];
  EXPECT_EQ(image.GetPalette()[4 * red + 2], 255);
  EXPECT_EQ(image.GetPalette()[4 * red + 1], 0);
  KwPalette two;
  two.entries = {{0, 0, 0, 0}, {255, 0, 0, 0}};
  ASSERT_TRUE(image.SetFromBitmap(bitmap, &two, 1));
  EXPECT_EQ(RowOf(*image.GetDib(), 0)[0], 0xF8);  // five red pixels, then padding
  EXPECT_FALSE(image.SetFromBitmap(gfx::Bitmap(), nullptr, 24));
  EXPECT_EQ(image.GetBitCount(), 1);
  // And back: the device bitmap has the pixels.
  VltImage grey;
  grey.SetDib(Grey8(4, 2));
  gfx::Bitmap back = grey.CreateBitmap();
  ASSERT_FALSE(back.IsNull());
  EXPECT_EQ(back.GetPixel(3, 0), RGB(30, 30, 30));
  EXPECT_EQ(grey.CreatePalette()->entries.size(), 256u);
}
