// Wide-area raster images: the choice between whole and piecewise reads, the pieces and
// their enlargement, the colour and flags handed to the image drawer, placement of pieces
// against the whole image; and the layer choice and order of steps 21 and 22.
#include <tiffio.h>

#include <cmath>
#include <map>

#include "foundation/KwProfile.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/base/DispModeBlock.h"
#include "raster/widearea/VltWai.h"
#include "raster/widearea/VltWaiLayer.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/background/surfaces/WaiImageDrawing.h"
#include "tests/render/SurfaceTestSupport.h"

namespace {

// A plane descriptor whose frame is the rectangle given (turned by `angle` radians).
CoordInfoData PlaneFrame(const _FRECT& e, double angle = 0) {
  CoordInfo c;
  c.SetCoordType(CoordInfoData::kTypePlane);
  c.SetFrame(_ROTRECT{(e.minx + e.maxx) / 2, (e.miny + e.maxy) / 2, e.maxx - e.minx, e.maxy - e.miny, angle});
  CoordInfoData d;
  return c.GetCoordParam(d);
}

_VltWaiImage WaiRecord(int w, int h, const CoordInfoData& placement) {
  _VltWaiImage r;
  r.header.biSize = 40;
  r.header.biWidth = w;
  r.header.biHeight = h;
  r.header.biBitCount = 24;
  r.placement = placement;
  return r;
}

// Images in memory: the whole image and any region are read from `pixels` (a w x h image
// whose pixel (x, y) has a colour of its own); every read is logged.
class FakeReader : public WaiImageReader {
 public:
  _VltWaiImage* GetImage(int32_t i) override { return size_t(i) < records.size() ? &records[size_t(i)] : nullptr; }
  int32_t GetAccessKind(int32_t) override { return kind; }
  const PackedDib* LoadImage(int32_t i, double) override {
    log.push_back("whole");
    const _VltWaiImage* r = GetImage(i);
    if (!r) return nullptr;
    whole = Make(r->header.biWidth, std::abs(r->header.biHeight), 0, 0, wholeBits);
    return &whole;
  }
  const PackedDib* LoadImageRegion(int32_t, _LRECT& rect, double f) override {
    char b[96];
    std::snprintf(b, sizeof b, "region %d-%d %d-%d f=%g", rect.left, rect.right, rect.top, rect.bottom, f);
    log.push_back(b);
    if (f < 1 && !canReduce) return nullptr;
    regions.push_back(Make(rect.right - rect.left + 1, rect.bottom - rect.top + 1, rect.left, rect.top, 24));
    return &regions.back();
  }
  static COLORREF Colour(int x, int y) { return RGB(x * 7 & 0xFF, y * 5 & 0xFF, (x + y) & 0xFF); }
  PackedDib Make(int w, int h, int x0, int y0, int bits) const {
    PackedDib d = NewDib(nullptr, w, h, bits, nullptr, 0, 0);
    if (bits != 24 || !paintPixels) return d;
    for (int y = 0; y < h; ++y) {
      uint8_t* row = DibRow(d, h - 1 - y);
      for (int x = 0; x < w; ++x) {
        const COLORREF c = Colour(x0 + x, y0 + y);
        row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
      }
    }
    return d;
  }

  std::vector<_VltWaiImage> records;
  int32_t kind = 1;
  bool canReduce = true, paintPixels = false;
  int wholeBits = 24;
  std::vector<std::string> log;
  PackedDib whole;
  std::list<PackedDib> regions;
};

class WaiImageTest : public surface_test::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    CoordInfoData plane = PlaneFrame({0, 0, 1000, 1000});
    base->SetCoordParam(plane);
  }
  // Draws image 0 on a 1000 x 1000 device showing `viewWidth` world units about (500, 500).
  std::vector<WaiDibCall> Draw(double viewWidth, int32_t t = 0) {
    Begin(_ROTRECT{500, 500, viewWidth, viewWidth, 0});
    std::vector<WaiDibCall> calls;
    DrawWaiImage(*paint, layer, 0, t, &reader, [&](const WaiDibCall& c) {
      calls.push_back(c);
      calls.back().dib = nullptr;
      sizes.push_back(c.dib ? std::to_string(DibHeader(*c.dib).biWidth) + "x" +
                                  std::to_string(std::abs(DibHeader(*c.dib).biHeight))
                            : "");
    });
    return calls;
  }

  VltWaiLayer layer;
  FakeReader reader;
  std::vector<std::string> sizes;
};

TEST(WaiPieces, ElevenPixelsInThreePiecesShareTheirBorders) {
  const auto p = WaiPieces(0, 0, 10, 10, 3);
  ASSERT_EQ(p.size(), 9u);
  const int expected[3][2] = {{0, 3}, {3, 6}, {6, 10}};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(p[size_t(c)].left, expected[c][0]);
    EXPECT_EQ(p[size_t(c)].right, expected[c][1]);
    EXPECT_EQ(p[size_t(3 * c)].top, expected[c][0]) << "rows are cut alike";
    EXPECT_EQ(p[size_t(3 * c)].bottom, expected[c][1]);
  }
}

TEST(WaiPieces, CountFollowsTheBudgetInSixtyFourBits) {
  const uint64_t mib = 1048576;
  // 800,000,000 bytes over 64 MiB: 11 + 1 = 12, trunc(sqrt(12) + 1) = 4.
  EXPECT_EQ(WaiPieceCount(1, 10000, 10000, 64 * mib, 10000, 10000), 4);
  EXPECT_EQ(WaiPieceCount(1, 1000, 1000, 64 * mib, 1000, 1000), 1);
  // Budgets of 2,048 MiB and more stay budgets.
  EXPECT_EQ(WaiPieceCount(1, 10000, 10000, 2048 * mib, 10000, 10000), 1);
  EXPECT_EQ(WaiPieceCount(1, 50000, 50000, 4096 * mib, 50000, 50000), 3);
  // No piece is left without pixels.
  EXPECT_EQ(WaiPieceCount(1000, 10, 10, 4 * mib, 3, 10), 3);
}

TEST(WaiPieces, EnlargementIsAWholeFactorWithinItsBounds) {
  struct Case {
    double s;
    int w, h, m;
  } cases[] = {{1.99, 100, 100, 1}, {2, 100, 100, 2}, {2.9, 100, 100, 2}, {300, 30, 30, 256},
               {300, 100, 100, 100},  // 100 x 100 pixels enlarged to 10,000
               {300, 6000, 10, 1}};
  for (const Case& c : cases) EXPECT_EQ(WaiEnlargeFactor(c.s, c.w, c.h), c.m) << c.s << " " << c.w;
}

TEST_F(WaiImageTest, RegionReadableImageIsReadWholeOrInReducedPieces) {
  reader.records = {WaiRecord(1000, 1000, PlaneFrame({0, 0, 1000, 1000}))};
  // Scale 0.8: the image lies inside the view and is read whole.
  Draw(1250);
  EXPECT_EQ(reader.log, (std::vector<std::string>{"whole"}));
  // Scale 0.4: in pieces, read reduced.
  reader.log.clear();
  Draw(2500);
  EXPECT_EQ(reader.log, (std::vector<std::string>{"region 0-999 0-999 f=0.4"}));
  // A reader that cannot reduce is asked again at full size.
  reader.log.clear();
  reader.canReduce = false;
  const auto calls = Draw(2500);
  EXPECT_EQ(reader.log, (std::vector<std::string>{"region 0-999 0-999 f=0.4", "region 0-999 0-999 f=1"}));
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(WaiImageTest, BudgetCutsTheVisiblePartIntoPieces) {
  reader.kind = 2;
  reader.records = {WaiRecord(10000, 10000, PlaneFrame({0, 0, 1000, 1000}))};
  // 1,000 device pixels for 1,000 world units of 10,000 pixels would be s = 0.1; the view
  // shows 100 units so that s = 1 over a visible part of 1,000 x 1,000 pixels.
  Draw(100);
  EXPECT_EQ(reader.log.size(), 1u);
  KwWriteProfileInt(u"SystemEnvMgr", u"MaxImageSize", 4);  // 8,000,000 / 4 MiB: 1 + 1 = 2 -> 2 a side
  reader.log.clear();
  Draw(100);
  EXPECT_EQ(reader.log.size(), 4u);
  KwWriteProfileInt(u"SystemEnvMgr", u"MaxImageSize", 4096);
  reader.log.clear();
  Draw(1000);  // s = 0.1 over the whole image: one piece
  EXPECT_EQ(reader.log.size(), 1u);
}

TEST_F(WaiImageTest, PiecesAreEnlargedFromScaleTwo) {
  reader.kind = 2;
  // The drawn piece's width over the width read.
  auto factor = [&](int pixels, double viewWidth) {
    reader.records = {WaiRecord(pixels, pixels, PlaneFrame({0, 0, 1000, 1000}))};
    reader.regions.clear();
    sizes.clear();
    Draw(viewWidth);
    if (sizes.size() != 1 || reader.regions.size() != 1) return -1;
    return std::stoi(sizes[0]) / DibHeader(reader.regions.back()).biWidth;
  };
  EXPECT_EQ(factor(1000, 1000 / 1.99), 1);  // s = 1.99
  EXPECT_EQ(factor(1000, 500), 2);          // s = 2
  EXPECT_EQ(factor(1000, 100), 10);         // s = 10
  EXPECT_EQ(factor(100, 1000 / 30.0), 256);  // s = 300 over a few pixels
}

TEST_F(WaiImageTest, ColourAndFlagsHandedToTheDrawer) {
  reader.kind = 0;
  reader.records = {WaiRecord(100, 100, PlaneFrame({0, 0, 1000, 1000}))};
  layer.SetGrayed(1);
  layer.SetColorTP(0x00FF00);
  layer.SetAlpha(77);
  layer.SetBlend(2);
  auto calls = Draw(1000, 3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].colour, 0xFE808080u);
  EXPECT_EQ(calls[0].key, 0x00FF00u);
  EXPECT_EQ(calls[0].alpha, 77);
  EXPECT_EQ(calls[0].mode, 2);
  EXPECT_EQ(calls[0].transparency, 3);
  EXPECT_EQ(calls[0].flags, uint32_t(kDrawDibLatitudeRows));
  reader.records[0].Cmyk = 1;
  calls = Draw(1000);
  EXPECT_EQ(calls[0].flags, uint32_t(kDrawDibLatitudeRows | kDrawDibOwnAlpha));
}

TEST_F(WaiImageTest, RotatedPlainImagesAreDrawnWholeUpToAHundredMillionPixels) {
  reader.kind = 0;
  reader.wholeBits = 1;
  for (auto [h, flags] : {std::pair{10000, 0u}, {10001, uint32_t(kDrawDibLatitudeRows)}}) {
    reader.records = {WaiRecord(10000, h, PlaneFrame({0, 0, 1000, 1000}, 0.3))};
    reader.log.clear();
    const auto calls = Draw(2000);
    ASSERT_FALSE(calls.empty()) << h;
    EXPECT_EQ(calls.back().flags, flags) << h;
  }
}

TEST_F(WaiImageTest, WebMercatorImagesKeepTheirRows) {
  // A geographic view and an image whose rows are spaced in Web Mercator y.
  CoordInfo g;
  g.SetCoordType(CoordInfoData::kTypeDegrees);
  g.SetFrame(_ROTRECT{139.5, 35.5, 1, 1, 0});
  CoordInfoData d;
  base->SetCoordParam(g.GetCoordParam(d));
  CoordInfoData image = d;
  image.Projection = 1;
  reader.kind = 2;
  reader.records = {WaiRecord(100, 100, image)};
  Begin(_ROTRECT{139.5, 35.5, 2, 2, 0});
  std::vector<uint32_t> flags;
  DrawWaiImage(*paint, layer, 0, 0, &reader, [&](const WaiDibCall& c) { flags.push_back(c.flags); });
  EXPECT_EQ(flags, std::vector<uint32_t>{kDrawDibMercatorRows});
  // Turned, it is not one: its rows are taken as latitude rows.
  g.SetFrame(_ROTRECT{139.5, 35.5, 1, 1, 0.2});
  image = g.GetCoordParam(d);
  image.Projection = 1;
  reader.records = {WaiRecord(100, 100, image)};
  flags.clear();
  DrawWaiImage(*paint, layer, 0, 0, &reader, [&](const WaiDibCall& c) { flags.push_back(c.flags); });
  EXPECT_EQ(flags, std::vector<uint32_t>{kDrawDibLatitudeRows});
}

TEST_F(WaiImageTest, PiecesLandWhereTheWholeImageDoes) {
  reader.paintPixels = true;
  reader.records = {WaiRecord(200, 200, PlaneFrame({100, 100, 900, 900}))};
  auto shot = [&](int32_t kind) {
    auto bitmap = std::make_shared<gfx::Bitmap>(500, 500, gfx::BitmapFormat::Rgb24);
    gfx::CairoDC target(bitmap);
    paint = std::make_unique<VltPaint>();
    paint->Setup(nullptr, &target, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 500, 500},
                 _FRECT{0, 0, 500, 500}, 0, 96, 2500);
    paint->SetDisplayMode(&mode);
    paint->UpdateViewTransform();
    paint->SetCurrentLayer(base);
    reader.kind = kind;
    DrawWaiImage(*paint, layer, 0, 0, &reader);
    return bitmap;
  };
  KwWriteProfileInt(u"SystemEnvMgr", u"MaxImageSize", 4);
  KwWriteProfileInt(u"SystemEnvMgr", u"ImageUltraFine", 0);
  const auto whole = shot(0);
  const auto pieces = shot(2);
  ASSERT_GT(reader.regions.size(), 0u);
  // Every pixel of the piecewise drawing is found within one pixel in the whole one.
  int misplaced = 0;
  for (int y = 1; y < 499; ++y)
    for (int x = 1; x < 499; ++x) {
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = whole->GetPixel(x + dx, y + dy) == pieces->GetPixel(x, y);
      misplaced += near ? 0 : 1;
    }
  EXPECT_EQ(misplaced, 0);
}

TEST_F(WaiImageTest, TiffFilesAreReadWholeOrInReducedRegions) {
  // A 256 x 256 tiled TIFF, region-readable with "TiffPartialLoad" on.
  const std::string path = (dir / "image.tif").string();
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_TRUE(tif);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 256u);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 256u);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, 64u);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, 64u);
  std::vector<uint8_t> tile(64 * 64 * 3, 0x80);
  for (uint32_t y = 0; y < 256; y += 64)
    for (uint32_t x = 0; x < 256; x += 64) TIFFWriteTile(tif, tile.data(), x, y, 0, 0);
  TIFFClose(tif);
  KwWriteProfileInt(u"SystemEnvMgr", u"TiffPartialLoad", 1);
  VltWai::ResetProcessOptions();
  VltWai set;
  auto owned = std::make_unique<VltWaiLayer>();
  BITMAPINFOHEADER header;
  header.biWidth = header.biHeight = 256;
  header.biBitCount = 24;
  owned->AddImageFile(KwUtf8ToUtf16(path), PlaneFrame({0, 0, 1000, 1000}), header, 0);
  VltWaiLayer& tiff = *owned;
  set.AddLayer(std::move(owned));
  ASSERT_EQ(tiff.GetAccessKind(0), 1);
  auto drawAt = [&](double s) {
    // 1000 world units hold 256 pixels: 1000 device pixels show them at scale s over a view
    // of 1,000,000 / (256 s) units.
    const double view = 1e6 / (256 * s);
    Begin(_ROTRECT{500, 500, view, view, 0});
    int drawn = 0;
    DrawWaiImage(*paint, tiff, 0, 0, nullptr, [&](const WaiDibCall& c) { drawn += c.dib != nullptr; });
    return drawn;
  };
  // At 0.8 the whole file lies in view and is read whole.
  EXPECT_EQ(drawAt(0.8), 1);
  ASSERT_EQ(set.GetCache().size(), 1u);
  EXPECT_EQ(set.GetCache().front().scale, 0);
  // At 0.4 it is read as a reduced region.
  EXPECT_EQ(drawAt(0.4), 1);
  ASSERT_EQ(set.GetCache().size(), 2u);
  EXPECT_GT(set.GetCache().back().scale, 0);
  EXPECT_LT(set.GetCache().back().scale, 1);
  KwWriteProfileInt(u"SystemEnvMgr", u"TiffPartialLoad", 0);
  VltWai::ResetProcessOptions();
}

// Steps 21 and 22: which layers, in which order, with which transparency.
class WaiLayersTest : public surface_test::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    surfaces.wai = &set;
  }
  // A layer named `name` whose first image has `pixels` pixels over the world square.
  VltWaiLayer& Add(const char16_t* name, int pixels) {
    auto l = std::make_unique<VltWaiLayer>();
    l->SetName(name);
    _VltWaiImage r = WaiRecord(pixels, pixels, PlaneFrame({0, 0, 1000, 1000}));
    l->AddImageRecord(r);
    VltWaiLayer& ref = *l;
    set.AddLayer(std::move(l));
    return ref;
  }
  // The images drawn at a pass, "layer:t".
  std::vector<std::string> Pass(int32_t pass) {
    std::vector<std::string> out;
    Begin(_ROTRECT{500, 500, 1000, 1000, 0}, 1000, 1000, gdip);
    if (given) paint->SetDisplayMode(given);
    DrawWaiLayers(*paint, surfaces, pass, [&](VltWaiLayer& l, int32_t, int32_t t) {
      out.push_back(KwUtf16ToUtf8(l.GetName()) + ":" + std::to_string(t) + (gdip && !paint->GetGdiContext() ? "/gdi" : ""));
    });
    return out;
  }

  VltWai set;
  KwGdiContext* gdip = nullptr;
  VltDispMode* given = nullptr;  // a display mode handed to the painter
};

using Drawn = std::vector<std::string>;

TEST_F(WaiLayersTest, TopLevelLayersComeAtTheSecondPassTransparent) {
  Add(u"a", 100);
  VltWaiLayer& top = Add(u"top", 100);
  top.SetTopLevel(1);
  set.SetDrawAllLayer(1);
  EXPECT_EQ(Pass(0), Drawn{"a:0"});
  EXPECT_EQ(Pass(1), Drawn{"top:1"});
  top.SetTransparentEx(12);
  EXPECT_EQ(Pass(1), Drawn{"top:204"});  // 12 | 0xC0
}

TEST_F(WaiLayersTest, OrderModes) {
  Add(u"coarse", 100);  // 10 units a pixel
  Add(u"fine", 1000);   // 1 unit a pixel
  Add(u"middle", 500);
  set.SetDrawAllLayer(1);
  EXPECT_EQ(Pass(0), (Drawn{"coarse:0", "middle:0", "fine:0"}));
  project.keyInts[u"@WaiLayerOrderMode"] = 1;
  EXPECT_EQ(Pass(0), (Drawn{"middle:0", "fine:0", "coarse:0"}));
  project.keyInts[u"@WaiLayerOrderMode"] = 5;
  EXPECT_EQ(Pass(0), (Drawn{"middle:0", "fine:0", "coarse:0"}));
  project.keyInts[u"@WaiLayerOrderMode"] = 2;
  EXPECT_EQ(Pass(0), (Drawn{"coarse:0", "fine:0", "middle:0"}));
  // Without "DrawAllLayer" one layer only.
  set.SetDrawAllLayer(0);
  EXPECT_EQ(Pass(0).size(), 1u);
}

TEST_F(WaiLayersTest, LinkedLayersFollowTheirProjectLayer) {
  VltWaiLayer& linked = Add(u"photo", 100);
  linked.SetFollowProjectLayer(1);
  set.SetDrawAllLayer(1);
  EXPECT_EQ(Pass(0), Drawn{"photo:0"}) << "no project layer of its name";
  VltLayer& namesake = project.Add(u"photo", 0);
  EXPECT_EQ(Pass(0), Drawn{});
  namesake.SetStatus(1);
  EXPECT_EQ(Pass(0), Drawn{"photo:0"});
  // The entry of a display mode given to the painter wins over the status.
  VltDispMode hiding;
  LayerDispMode entry;
  entry.LayerTitle = u"photo";
  entry.LayerStatus = 2;
  hiding.AddLayerDispMode(entry);
  given = &hiding;
  EXPECT_EQ(Pass(0), Drawn{}) << "hidden by the display mode";
}

TEST_F(WaiLayersTest, NoGdiplusHoldsForItsOwnLayerOnly) {
  std::unique_ptr<KwGdiContext> context = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(context);
  gdip = context.get();
  Add(u"a", 100).SetNoGdiplus(1);
  Add(u"b", 100);
  set.SetDrawAllLayer(1);
  project.keyInts[u"@WaiLayerOrderMode"] = 2;  // the stored order
  EXPECT_EQ(Pass(0), (Drawn{"a:0/gdi", "b:0"}));
  EXPECT_EQ(paint->GetGdiContext(), gdip);
}

}  // namespace
