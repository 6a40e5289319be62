// The wide-area raster set and its layers: the project's held set, the shared image
// cache, factor normalisation, layer choice and the layer's records and load modes.
#include <gtest/gtest.h>

#include "RasterTestUtil.h"
#include "WnaiWriter.h"
#include "WideAreaTestUtil.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "graphics/KwDibFile.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "raster/tiff/VltWTiff.h"
#include "raster/widearea/VltWImage.h"
#include "raster/widearea/VltWai.h"

using namespace raster_test;

namespace {

class WideAreaTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    VltModelStartup(runtime);
    VltWai::ResetProcessOptions();
  }
  void TearDown() override { VltWai::ResetProcessOptions(); }
  // A BMP of w x h 24-bit pixels.
  KwString Bmp(const std::string& name, int w, int h) {
    VltImage image;
    image.SetDib(Gradient24(w, h));
    const KwString path = Path(name);
    EXPECT_TRUE(image.SaveFile(path, nullptr, nullptr));
    return path;
  }
};

}  // namespace

TEST_F(WideAreaTest, AProjectHoldsARealSetWithItsSettings) {
  KwWriteProfileInt(u"SystemEnvMgr", u"WaiCache", 64);
  KwWriteProfileInt(u"SystemEnvMgr", u"WaiLayerNum", 5);
  EXPECT_NE(dynamic_cast<VltWai*>(VltCreateHandoff(u"VltWai").get()), nullptr);
  VltMgr project(1);
  VltWai* set = VltWai::FromProject(&project);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetCacheLimit(), 64);
  EXPECT_EQ(set->GetLayerCount(), 5);
  EXPECT_EQ(set->GetLayer(-1), nullptr);
  EXPECT_EQ(set->GetLayer(5), nullptr);
  ASSERT_NE(set->GetLayer(4), nullptr);
  EXPECT_EQ(set->GetLayer(4)->GetOwner(), &project);
  EXPECT_FALSE(set->IsModified());
  EXPECT_EQ(set->AddLayer(new VltWaiLayer()), 5);
  EXPECT_TRUE(set->IsModified());
}

TEST_F(WideAreaTest, FactorTables) {
  const std::pair<double, double> decoder[] = {{3, 4}, {0.3, 1}, {0.2, 0.256}, {1.7, 1}, {2, 2}, {0.5, 1}};
  for (const auto& [in, out] : decoder) EXPECT_DOUBLE_EQ(VltWai::NormalizeDecoderFactor(in), out) << in;
  const std::pair<double, double> tiff[] = {{3, 4}, {0.3, 0.25}, {0.5, 0.5}, {1.7, 1}, {0.1, 0.0625}};
  for (const auto& [in, out] : tiff) EXPECT_DOUBLE_EQ(VltWai::NormalizeTiffFactor(in), out) << in;
}

TEST_F(WideAreaTest, TheCacheMovesHitsBackAndTrimsBeforeAdding) {
  VltWai set;
  set.SetCacheLimit(1);
  // 400 x 500 x 3 bytes: about 600 KB each.
  const KwString a = Bmp("a.bmp", 400, 500), b = Bmp("b.bmp", 400, 500), c = Bmp("c.bmp", 400, 500);
  std::shared_ptr<PackedDib> first = set.LoadImageCached(a);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(set.LoadImageCached(b), nullptr);
  // A hit does not decode again: the file is gone, the pixels come from the cache.
  KwDeleteFile(a, kKwDeleteOutright);
  EXPECT_EQ(set.LoadImageCached(a), first);
  EXPECT_EQ(set.GetCache().back().path, a);
  ASSERT_NE(set.LoadImageCached(c), nullptr);
  // b was the oldest after the hit on a and went first; the newest may exceed the limit.
  ASSERT_EQ(set.GetCache().size(), 2u);
  EXPECT_EQ(set.GetCache().front().path, a);
  EXPECT_EQ(set.GetCache().back().path, c);
  // Another load trims a, yet the handle held here still has its pixels.
  ASSERT_NE(set.LoadImageCached(b), nullptr);
  EXPECT_EQ(set.GetCache().front().path, c);
  EXPECT_EQ(DibGetSize(first.get()), 40u + 400u * 3u * 500u);
  EXPECT_TRUE(set.DropCache(c));
  EXPECT_FALSE(set.DropCache(c));
  EXPECT_EQ(set.LoadImageCached(u""), nullptr);
}

TEST_F(WideAreaTest, ARegionInsideACachedRegionIsAHitAndEnlargesTheRectangle) {
  const KwString path = Bmp("r.bmp", 64, 48);
  VltImage tiffImage;
  tiffImage.SetDib(Gradient24(64, 48));
  const KwString tif = Path("r.tif");
  ASSERT_TRUE(tiffImage.SaveFile(tif, nullptr, nullptr));
  VltWai set;
  _LRECT rect{0, 0, 40, 30};
  std::shared_ptr<PackedDib> dib = set.LoadTiffRegion(tif, rect, 1, 0);
  ASSERT_NE(dib, nullptr);
  const _LRECT cached = rect;
  _LRECT inside{5, 6, 20, 21};
  EXPECT_EQ(set.LoadTiffRegion(tif, inside, 1, 0), dib);
  EXPECT_EQ(inside.left, cached.left);
  EXPECT_EQ(inside.right, cached.right);
  EXPECT_EQ(inside.bottom, cached.bottom);
  EXPECT_EQ(set.GetTiffCount(), 1);
  // The same request again (right and bottom exclusive) is a hit too.
  _LRECT again{0, 0, 40, 30};
  EXPECT_EQ(set.LoadTiffRegion(tif, again, 1, 0), dib);
  EXPECT_EQ(again.right, cached.right);
  // Another factor is another entry.
  _LRECT half{5, 6, 20, 21};
  EXPECT_NE(set.LoadTiffRegion(tif, half, 0.3, 0), dib);
  EXPECT_EQ(set.GetCache().size(), 2u);
  // Decoder regions of formats without a decoder give nothing.
  _LRECT r{0, 0, 4, 4};
  EXPECT_EQ(set.LoadDecoderRegion(path, r, 1), nullptr);
}

TEST_F(WideAreaTest, ARelativePathResolvesAgainstTheSavedProjectFolder) {
  std::filesystem::create_directories(dir / "proj" / "img");
  VltImage image;
  image.SetDib(Gradient24(8, 6));
  ASSERT_TRUE(image.SaveFile(Path("proj/img/rel.bmp"), nullptr, nullptr));
  VltMgr project(1);
  project.SetPathName(Path("proj/map.vlt"));
  VltWai* set = VltWai::FromProject(&project);
  ASSERT_NE(set, nullptr);
  const KwString relative = u"img/rel.bmp";
  ASSERT_NE(set->LoadImageCached(relative), nullptr);
  EXPECT_EQ(set->GetCache().back().path, relative);
}

TEST_F(WideAreaTest, LayerChoiceAndListing) {
  VltWai set;
  set.SetLayerCount(4);
  // Layer 0 coarse (100 px over 1000 m), layer 2 fine (1000 px over 1000 m), layer 3 hidden.
  set.GetLayer(0)->AddImageFile(u"/none/a.png", Plane(0, 0, 1000, 1000), Header(100, 100, 24), 0);
  set.GetLayer(2)->AddImageFile(u"/none/b.png", Plane(0, 0, 1000, 1000), Header(1000, 1000, 24), 0);
  set.GetLayer(3)->AddImageFile(u"/none/c.png", Plane(0, 0, 1000, 1000), Header(500, 500, 24), 0);
  set.GetLayer(3)->SetHide(1);
  CoordInfo view;
  view.SetCoordParam(Plane(0, 0, 1000, 1000));
  const RECT device{0, 0, 1000, 800};
  const _FRECT viewRect{0, 0, 1000, 800};
  EXPECT_EQ(set.SelectLayerForScale(view, device, viewRect, 5000, nullptr, nullptr), 2);
  const RECT small{0, 0, 120, 100};
  EXPECT_EQ(set.SelectLayerForScale(view, small, viewRect, 5000, nullptr, nullptr), 0);
  VltWai::Overrides only0{{2, 0}};
  EXPECT_EQ(set.SelectLayerForScale(view, device, viewRect, 5000, &only0, nullptr), 0);
  VltWai::Overrides none{{0, 0}, {2, 0}};
  EXPECT_EQ(set.SelectLayerForScale(view, device, viewRect, 5000, &none, nullptr), -1);
  ScaleDispControl range{1, 0, 10000};  // shown from 1:10000 on
  set.GetLayer(0)->SetScaleDispControl(range);
  EXPECT_EQ(set.SelectLayerForScale(view, small, viewRect, 5000, nullptr, nullptr), 2);

  std::vector<int32_t> list;
  set.GetLayer(0)->SetScaleDispControl({});
  EXPECT_EQ(set.ListDrawLayers(5000, nullptr, list, 0), 2);
  EXPECT_EQ(list, (std::vector<int32_t>{0, 2}));  // coarsest first
  VltWai::Overrides show3{{3, 1}};
  EXPECT_EQ(set.ListDrawLayers(5000, &show3, list, 2), 3);
  EXPECT_EQ(list, (std::vector<int32_t>{3, 2, 0}));  // last to first, unsorted
  EXPECT_EQ(set.ListDrawLayers(5000, &show3, list, 4), 3);
  EXPECT_EQ(list, (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(set.GetLayer(2)->GetImage(0)->scratch, 2);
}

TEST_F(WideAreaTest, AddImageFilePathRulesAndSorting) {
  VltMgr project(1);
  project.SetPathName(Path("proj/map.vlt"));
  VltWai* set = VltWai::FromProject(&project);
  VltWaiLayer* layer = set->GetLayer(0);
  const KwString existing = Bmp("here.bmp", 4, 4);
  EXPECT_EQ(layer->AddImageFile(u"", Plane(0, 0, 1, 1), Header(4, 4, 24), 0), -1);
  EXPECT_EQ(layer->AddImageFile(existing, Plane(0, 0, 1, 1), Header(4, 4, 24), 0), 1);
  EXPECT_EQ(layer->GetImagePathText(0), existing);
  EXPECT_EQ(layer->AddImageFile(u"sub/missing.bmp", Plane(0, 0, 1, 1), Header(4, 4, 24), 0), 2);
  EXPECT_EQ(layer->GetImagePathText(1), Path("proj/sub/missing.bmp"));
  EXPECT_TRUE(layer->IsModified());
  EXPECT_GT(layer->GetImage(0)->resolution, 0);

  // Key 1 puts every plane record before every degree record before every paper record.
  VltWaiLayer sorted;
  CoordInfoData deg, paper;
  deg.Type = CoordInfoData::kTypeDegrees;
  paper.Type = CoordInfoData::kTypePaper;
  sorted.AddImageFile(u"/p1", paper, Header(1, 1, 1), 0);
  sorted.AddImageFile(u"/d1", deg, Header(1, 1, 1), 0);
  sorted.AddImageFile(u"/r2", Plane(0, 50, 1, 51), Header(1, 1, 1), 0);
  sorted.AddImageFile(u"/r1", Plane(0, 10, 1, 11), Header(1, 1, 1), 0);
  sorted.SortImages(1);
  std::vector<KwString> order;
  for (int i = 0; i < sorted.GetImageCount(); ++i) order.push_back(sorted.GetImagePathText(i));
  EXPECT_EQ(order, (std::vector<KwString>{u"/r1", u"/r2", u"/d1", u"/p1"}));
  sorted.GetImage(0)->WE = 9;
  sorted.SortImages(5);
  EXPECT_EQ(sorted.GetImagePathText(3), u"/r1");
  sorted.SortImages(0);
  EXPECT_EQ(sorted.GetImagePathText(0), u"/d1");
}

TEST_F(WideAreaTest, LoadModesByKindAndTiffLayout) {
  VltWai set;
  VltWaiLayer* layer = set.GetLayer(0);
  // A tiled TIFF of two pages.
  const KwString tiled = Path("tiled.tif");
  {
    VltWTiff t;
    ASSERT_EQ(t.CreateLarge(tiled, Plane(0, 0, 600, 600), 600, 600, 24, 0, nullptr, 0, 2 << 4), 1);
    ASSERT_EQ(t.WriteFixupLevels(nullptr, nullptr, nullptr), 1);
    t.Close();
  }
  VltImage info;
  info.SetDib(Gradient24(600, 600));
  const KwString striped = Path("striped.tif");
  ASSERT_TRUE(info.SaveFile(striped, nullptr, nullptr));
  ASSERT_EQ(layer->AddImage(&info, tiled), 1);
  ASSERT_EQ(layer->AddImage(&info, striped), 2);
  layer->AddImageFile(u"/x/a.wnai", Plane(0, 0, 1, 1), Header(1, 1, 8), 0);
  layer->AddImageFile(u"/x/a.ecw", Plane(0, 0, 1, 1), Header(1, 1, 8), 0);
  layer->AddImageFile(u"/x/a.PNG", Plane(0, 0, 1, 1), Header(1, 1, 8), 0);
  EXPECT_TRUE(layer->GetImage(0)->state & _VltWaiImage::kStateTiledTiff);
  EXPECT_FALSE(layer->GetImage(1)->state & _VltWaiImage::kStateTiledTiff);
  const int modes[] = {2, 0, 3, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layer->GetLoadMode(i), modes[i]) << i;
  EXPECT_EQ(layer->GetLoadMode(5), 0);
  KwWriteProfileInt(u"SystemEnvMgr", u"TiffPartialLoad", 1);
  VltWai::ResetProcessOptions();
  EXPECT_EQ(layer->GetLoadMode(1), 1);

  // A TIFF region read is asked one pixel larger to the right and bottom.
  _LRECT rect{10, 10, 49, 29};
  const PackedDib* region = layer->LoadImageRegion(1, rect, 1);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(rect.right, 49);
  EXPECT_EQ(rect.bottom, 29);
  EXPECT_EQ(DibHeader(*region).biWidth, 40);
  EXPECT_EQ(DibHeader(*region).biHeight, 20);
}

TEST_F(WideAreaTest, RemovingOneOfTwoRecordsOfAFileKeepsTheOther) {
  VltWai set;
  VltWaiLayer* layer = set.GetLayer(0);
  const KwString path = Bmp("same.bmp", 10, 10);
  layer->AddImageFile(path, Plane(0, 0, 1, 1), Header(10, 10, 24), 0);
  layer->AddImageFile(path, Plane(0, 0, 1, 1), Header(10, 10, 24), 1);
  ASSERT_TRUE(layer->LoadImage(0));
  ASSERT_TRUE(layer->LoadImage(1));
  EXPECT_EQ(set.GetCache().size(), 1u);
  EXPECT_TRUE(layer->RemoveImage(0));
  EXPECT_TRUE(set.GetCache().empty());
  EXPECT_FALSE(layer->RemoveImage(1));
  EXPECT_TRUE(layer->LoadImage(0));
  EXPECT_EQ(layer->GetImage(0)->WE, 1);
  EXPECT_TRUE(layer->GetImage(0)->state & _VltWaiImage::kStateLoaded);
  EXPECT_NE(layer->GetImage(0)->dib, nullptr);
}

TEST_F(WideAreaTest, TiledImagesAreKeptOncePerCanonicalPath) {
  WnaiSpec spec;
  const std::vector<uint8_t> bytes = BuildWnai(spec);
  std::filesystem::create_directories(dir / "w");
  trh_test::WriteFileBytes(dir / "w" / "big.wnai", std::string(bytes.begin(), bytes.end()));
  VltWai set;
  set.SetCacheLimit(2);
  VltWImage* image = set.OpenTiledImage(Path("w/big.wnai"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetMemoryLimit(), 2u * 524288u);
  EXPECT_EQ(set.OpenTiledImage(Path("w/./x/../big.wnai")), image);
  EXPECT_EQ(set.GetTiledImageCount(), 1);
  EXPECT_EQ(set.OpenTiledImage(Path("w/none.wnai")), nullptr);
  EXPECT_EQ(set.GetTiledImageCount(), 1);

  VltWaiLayer* layer = set.GetLayer(0);
  layer->AddImageFile(Path("w/big.wnai"), Plane(0, 0, 1, 1), Header(100, 70, 8), 0);
  _LRECT rect{0, 0, 20, 20};
  const PackedDib* dib = layer->LoadImageRegion(0, rect, 1);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibHeader(*dib).biWidth, 21);
  EXPECT_EQ(layer->OpenTiledImage(0), image);
  EXPECT_TRUE(layer->RemoveImage(0));
  EXPECT_EQ(set.GetTiledImageCount(), 0);
}
