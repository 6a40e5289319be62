#include <gtest/gtest.h>

#include <fstream>

#include "RasterTestUtil.h"
#include "foundation/KwClassRegistry.h"
#include "graphics/image/KwWIC.h"
#include "model/base/VltImageFiles.h"
#include "model/base/VltKeptObject.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerKeptImage.h"

using namespace raster_test;

namespace {
class RasterStartupTest : public RasterTest {};
}  // namespace

TEST_F(RasterStartupTest, FilesAndLayersMakeRealImages) {
  std::unique_ptr<VltBase> made = VltCreateHandoff(u"VltImage");
  EXPECT_NE(dynamic_cast<VltImage*>(made.get()), nullptr);
  ASSERT_NE(runtime.Find<KwClassRegistry>(), nullptr);
  EXPECT_NE(runtime.Find<KwClassRegistry>()->Find(u"VltImage"), nullptr);
  std::unique_ptr<VltLayerImage> layerImage = VltLayerCreateImage();
  EXPECT_EQ(dynamic_cast<VltLayerKeptImage*>(layerImage.get()), nullptr);
}

TEST_F(RasterStartupTest, LayerCarriesItsEmbeddedImage) {
  VltImage source;
  source.SetDib(Gradient24(12, 7));
  source.SetTransparentColor(0x0000FF);
  const std::vector<uint8_t> body = BodyOf(source);
  std::unique_ptr<VltLayerImage> image = VltLayerCreateImage();
  ByteFile in(body);
  ASSERT_TRUE(image->ReadBody(in, int64_t(body.size())));
  ASSERT_TRUE(image->HasDib());

  VltLayer layer;
  layer.PutImage(std::move(image));
  layer.GetLayerBkImage().ImageMode = 1;
  KwMemFile file;
  ASSERT_TRUE(layer.WriteBody(file, nullptr, nullptr));
  file.SeekToBegin();
  VltLayer back;
  int32_t error = 0;
  ASSERT_TRUE(back.ReadBody(file, &error, nullptr)) << error;
  VltLayerImage* got = back.GetImage(0);
  ASSERT_NE(got, nullptr);
  auto* real = dynamic_cast<VltImage*>(got->GetXmlObject());
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(*real->GetDib(), *source.GetDib());
  EXPECT_TRUE(got->IsTransparent());
}

TEST_F(RasterStartupTest, OneBitPicturesAreWrittenAsGroupFourTiff) {
  const std::vector<RGBQUAD> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const PackedDib dib = MakeDib(20, 9, 1, mono, [](int i, int y, int) { return uint8_t(i == 0 && y == 4 ? 0x0F : 0xFF); });
  const KwString path = Path("mono.tif");
  ASSERT_TRUE(VltGetImageFileCodec().Save(dib, path, 4));
  std::ifstream tif(KwUtf16ToUtf8(path), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(tif)), {});
  ASSERT_GT(bytes.size(), 8u);
  KwWIC wic;
  const PackedDib back = wic.LoadFile(path);
  auto view = ViewDib(&back);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Width(), 20);
  EXPECT_EQ(view->Pixel(0, 4), RGB(0, 0, 0));  // the stored row 4 from the bottom
  EXPECT_EQ(view->Pixel(5, 4), RGB(255, 255, 255));
  EXPECT_EQ(view->Pixel(0, 0), RGB(255, 255, 255));
  // Other pictures go to the codec that was there before.
  ASSERT_TRUE(VltGetImageFileCodec().Save(Gradient24(4, 4), Path("rgb.png"), 0));
  EXPECT_FALSE(wic.LoadFile(Path("rgb.png")).empty());
}

