// Per-layer steps 511 and 512: a layer's own background image (its level, its magnified
// drawing cut to the visible pixels, its transparency argument) and the keyed map database's
// image of the view, asked of the loopback tile server.
#include <cmath>

#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "graphics/image/KwImageStream.h"
#include "graphics/image/KwWIC.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/LayerDisp.h"
#include "raster/image/VltRasterStartup.h"
#include "render/background/webmaps/LayerBkImageDraw.h"
#include "tests/render/TileTestSupport.h"

namespace {

using trh_test::LoopbackTileServer;

// Column x of the background picture: red x mod 256, green 0x40, blue 0x80.
COLORREF ColumnColour(int x) { return RGB(x & 0xFF, 0x40, 0x80); }

class LayerBkImageTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    VltRasterStartup(*m_runtime);
    server = std::make_unique<LoopbackTileServer>();
    // A 1000 x 100 picture over the paper frame (0, 0)-(1000, 100).
    PackedDib dib = NewDib(nullptr, 1000, 100, 24, nullptr, 0, 0);
    for (int y = 0; y < 100; ++y) {
      uint8_t* p = DibRow(dib, y);
      for (int x = 0; x < 1000; ++x) {
        const COLORREF c = ColumnColour(x);
        p[3 * x] = GetBValue(c), p[3 * x + 1] = GetGValue(c), p[3 * x + 2] = GetRValue(c);
      }
    }
    KwMemoryStream stream;
    KwWIC wic;
    ASSERT_TRUE(wic.SaveStream(&dib, stream, KwImageCodec::Png, 0));
    WriteText(m_dir / "bk.png", std::string(stream.Bytes().begin(), stream.Bytes().end()));
    layer = &project.Add(u"sheet");
    layer->SetFrame(_ROTRECT{500, 50, 1000, 100, 0});
    LayerBkImage& bk = layer->GetLayerBkImage();
    bk.ImagePath = U((m_dir / "bk.png").string());
    bk.Disp = 1;
  }
  void TearDown() override {
    server.reset();
    KwLogClose();
    TileWebTest::TearDown();
  }
  // Runs a step on a w x h device showing `view`.
  struct Shot {
    std::unique_ptr<image_test::RecordedSurface> surface;
    std::unique_ptr<VltPaint> paint;
  };
  Shot Step(int code, const _ROTRECT& view, int w, int h, double rotation = 0) {
    Shot shot;
    shot.surface = std::make_unique<image_test::RecordedSurface>(w, h, false);
    shot.paint = std::make_unique<VltPaint>();
    VltPaint& paint = *shot.paint;
    paint.Setup(nullptr, shot.surface->dc.get(), &project, view, _FRECT{0, 0, double(w), double(h)},
                _FRECT{0, 0, double(w), double(h)}, rotation, 96, 2500);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(layer);
    const uint8_t frameGroup[4] = {1, 1, 0, 0};
    paint.DrawLayerBkImageStep(frameGroup, 1, code);
    return shot;
  }
  // The sizes of the pictures the device was asked to stretch.
  static std::vector<std::string> Stretched(const Shot& shot) {
    std::vector<std::string> out;
    for (const auto& c : shot.surface->dc->Calls())
      if (c.name == "StretchDIBits") {
        const size_t at = c.args.find(" dib");
        out.push_back(c.args.substr(at + 4, c.args.find(' ', at + 1) - at - 4));
      }
    return out;
  }

  std::unique_ptr<LoopbackTileServer> server;
  paint_test::FakeProject project;
  VltLayer* layer = nullptr;
};

TEST_F(LayerBkImageTest, TheLevelChoosesTheStep) {
  struct Case {
    int level, code;
    bool drawn;
  } cases[] = {{0, 511, true}, {0, 512, false}, {1, 511, false}, {1, 512, true}};
  for (const Case& c : cases) {
    layer->GetLayerBkImage().Level = uint8_t(c.level);
    const Shot shot = Step(c.code, _ROTRECT{500, 50, 1000, 100, 0}, 1000, 100);
    EXPECT_EQ(shot.surface->At(300, 50), c.drawn ? ColumnColour(300) : 0xFFFFFF) << c.level << " " << c.code;
  }
}

TEST_F(LayerBkImageTest, AStronglyMagnifiedImageIsCutAndRepeatedFirst) {
  struct Case {
    double magnification;
    int factor;  // 0: the whole picture is drawn as it is
  } cases[] = {{3.7, 3}, {2.0, 0}};
  for (const Case& c : cases) {
    // 100 x 50 units around (500, 50), magnified: about 100 x 50 pixels are visible.
    const int w = int(std::lround(100 * c.magnification)), h = int(std::lround(50 * c.magnification));
    const Shot shot = Step(511, _ROTRECT{500, 50, 100, 50, 0}, w, h);
    const auto stretched = Stretched(shot);
    ASSERT_EQ(stretched.size(), 1u) << c.magnification;
    int sw = 0, sh = 0;
    std::sscanf(stretched[0].c_str(), "%dx%d", &sw, &sh);
    if (c.factor == 0) {
      EXPECT_EQ(stretched[0], "1000x100x24");
    } else {
      EXPECT_EQ(sw % c.factor, 0) << stretched[0];
      EXPECT_EQ(sh % c.factor, 0) << stretched[0];
      EXPECT_GE(sw / c.factor, 100) << stretched[0];
      EXPECT_LE(sw / c.factor, 110) << stretched[0];
      EXPECT_LE(sh / c.factor, 60) << stretched[0];
    }
    const COLORREF centre = shot.surface->At(w / 2, h / 2);
    EXPECT_NEAR(int(GetRValue(centre)), int(GetRValue(ColumnColour(500))), 2) << c.magnification;
    EXPECT_EQ(centre & 0xFFFF00, ColumnColour(500) & 0xFFFF00) << c.magnification;
  }
}

TEST_F(LayerBkImageTest, AMissingSecondKeyOrServerDrawsTheLayersOwnImage) {
  layer->SetKey(u"@MappleK1", u"k1");
  Shot shot = Step(511, _ROTRECT{500, 50, 1000, 100, 0}, 1000, 100);
  EXPECT_EQ(shot.surface->At(300, 50), ColumnColour(300));
  // Both keys but no server address: still the layer's own image, nothing sent.
  layer->SetKey(u"@MappleK2", u"k2");
  shot = Step(511, _ROTRECT{500, 50, 1000, 100, 0}, 1000, 100);
  EXPECT_EQ(shot.surface->At(300, 50), ColumnColour(300));
  EXPECT_TRUE(server->Log().empty());
}

TEST_F(LayerBkImageTest, TheKeyedMapQueryCarriesSizeRotationAndDatum) {
  layer->SetCoordType(CoordInfoData::kTypeDegrees);
  layer->SetFrame(_ROTRECT{139.7, 35.7, 0.2, 0.1, 0});
  layer->SetKey(u"@MappleK1", u"k 1");
  layer->SetKey(u"@MappleK2", u"k&2");
  KwWriteProfileString(kKeyedMapSection, kKeyedMapServerKey, U(server->Url("/xyz/keyed/1/0/0.jpg?")).c_str());
  struct Case {
    int w, h, jgd;
    double rotation;
    const char* expected[3];
  } cases[] = {
      {2400, 1200, 0, 0, {"W=1024&H=512&", "&CS=0&", "&ROT=0.000"}},
      {600, 2000, 2, 0, {"W=307&H=1024&", "&CS=1&", "&ROT=0.000"}},
      {800, 600, 2, M_PI / 6, {"W=800&H=600&", "&CS=1&", "&ROT=-30.000"}},
  };
  for (const Case& c : cases) {
    layer->Data().JGD = uint8_t(c.jgd);
    const size_t before = server->Log().size();
    const Shot shot = Step(511, _ROTRECT{139.7, 35.7, 0.2, 0.1, 0}, c.w, c.h, c.rotation);
    ASSERT_EQ(server->Log().size(), before + 1) << c.w;
    const std::string target = server->Log().back().target;
    EXPECT_EQ(target.rfind("/xyz/keyed/1/0/0.jpg?MK1=k%201&K2=k%262&D=PC&X=", 0), 0u) << target;
    for (const char* part : c.expected) EXPECT_NE(target.find(part), std::string::npos) << target << " " << part;
    // The answer (a tile-coloured JPEG) covers the view.
    const COLORREF got = shot.surface->At(c.w / 2, c.h / 2);
    EXPECT_NEAR(int(GetRValue(got)), int(GetRValue(LoopbackTileServer::TileColour(1, 0, 0))), 12) << c.w;
  }
}

TEST(LayerBkImageArguments, TransparencySizeAndColour) {
  struct Transparency {
    uint8_t flag;
    int32_t tolerance;
    int32_t expected;
  } transparencies[] = {{1, 5, 0xC5}, {0, 5, 0}, {1, 0, 1}, {0, 0, 0}};
  for (const Transparency& t : transparencies) {
    LayerBkImage s;
    s.TransparentFlag = t.flag;
    s.OptionWord = t.tolerance;
    EXPECT_EQ(LayerBkImageTransparency(s), t.expected);
  }
  struct Size {
    int W, H, max, w, h;
  } sizes[] = {{2400, 1200, 1024, 1024, 512}, {600, 2000, 1024, 307, 1024}, {800, 600, 1024, 800, 600}};
  for (const Size& s : sizes) {
    int32_t w = 0, h = 0;
    KeyedMapSize(s.W, s.H, s.max, w, h);
    EXPECT_EQ(w, s.w);
    EXPECT_EQ(h, s.h);
  }
  LayerBkImage gray;
  gray.OptionsC[2] = 1;
  EXPECT_EQ(LayerBkImageColour(gray), 0xFE808080u);
}

}  // namespace
