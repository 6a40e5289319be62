// The background drawers' small pieces: the tile decoders and their key colours, the blank
// tile resource, and the scopes that end with the step.
#include "render/background/tiles/CJBlankTile.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "tests/render/TileTestSupport.h"

namespace {

using trh_test::LoopbackTileServer;

class BackgroundHelpersTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    m_runtime->Find<KwResourceModules>()->SetProgramModule(&TrhBuiltInResources());
  }
  KwString Write(const std::string& name, const std::string& bytes) {
    WriteText(File(name), bytes);
    return U(File(name).string());
  }
};

TEST_F(BackgroundHelpersTest, ThePngDecoderReportsTheKeyColourAsBlueGreenRed) {
  // 0x00BBGGRR with red 0xF0 and blue 0x28: a swapped byte order would show.
  struct Case {
    const char* name;
    int bits;
    bool keyed;
    uint32_t key;
  } cases[] = {{"key24.png", 24, true, LoopbackTileServer::kKeyColour},
               {"key8.png", 8, true, LoopbackTileServer::kKeyColour},
               {"plain.png", 24, false, 0}};
  VltPaint paint;
  for (const Case& c : cases) {
    std::vector<uint8_t> dib;
    uint32_t key = 0xDEADBEEF;
    EXPECT_EQ(paint.LoadTilePng(Write(c.name, LoopbackTileServer::TilePng(1, 2, 3, c.bits, c.keyed)), dib, &key), 0);
    EXPECT_EQ(key, c.key) << c.name;
    ASSERT_TRUE(ViewDib(&dib)) << c.name;
    EXPECT_EQ(ViewDib(&dib)->Width(), 8) << c.name;
  }
  // A pure red key.
  std::string red = LoopbackTileServer::TilePng(1, 2, 3, 24, true);
  const size_t at = red.find("tRNS");
  ASSERT_NE(at, std::string::npos);
  const std::string body = std::string("tRNS") + std::string{0, char(0xFF), 0, 0, 0, 0};
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
  red.replace(at, body.size() + 4, body + std::string{char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)});
  std::vector<uint8_t> dib;
  uint32_t key = 0;
  EXPECT_EQ(paint.LoadTilePng(Write("red.png", red), dib, &key), 0);
  EXPECT_EQ(key, 0x000000FFu);
  // Neither decoder reads it.
  EXPECT_EQ(paint.LoadTilePng(Write("junk.png", "not an image"), dib, &key), -1);
  EXPECT_TRUE(dib.empty());
}

TEST_F(BackgroundHelpersTest, TheJpegDecoderReadsAJpegTile) {
  VltPaint paint;
  std::vector<uint8_t> dib;
  EXPECT_EQ(paint.LoadTileJpeg(Write("t.jpg", LoopbackTileServer::TileJpeg(1, 2, 3)), dib, 0), 0);
  ASSERT_TRUE(ViewDib(&dib));
  EXPECT_NE(paint.LoadTileJpeg(Write("bad.jpg", "no"), dib, 0), 0);
  EXPECT_TRUE(dib.empty());
}

TEST_F(BackgroundHelpersTest, TheBlankTileIsAWhiteTileWithAGreyTopAndLeftEdge) {
  std::vector<uint8_t> blank;
  CJLoadPngResource(blank, u"BLANKTILE");
  const auto view = ViewDib(&blank);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Width(), 256);
  EXPECT_EQ(view->Height(), 256);
  EXPECT_EQ(view->Pixel(100, 255) & 0xFFFFFF, RGB(160, 160, 160));  // top row (stored last)
  EXPECT_EQ(view->Pixel(0, 100) & 0xFFFFFF, RGB(160, 160, 160));    // left column
  EXPECT_EQ(view->Pixel(128, 250) & 0xFFFFFF, RGB(255, 255, 255));
  std::vector<uint8_t> none;
  EXPECT_TRUE(CJLoadPngResource(none, u"NOSUCHTILE").empty());
}

TEST_F(BackgroundHelpersTest, AScopeEndsItsOverprintModeOnAnEarlyReturn) {
  paint_test::FakeProject project;
  project.Add(u"layer");
  gfx::RecordingDC dc;
  VltPaint paint;
  paint.Setup(nullptr, &dc, &project, _ROTRECT{50, 50, 100, 100, 0}, _FRECT{0, 0, 100, 100}, _FRECT{0, 0, 100, 100},
              0, 96, 2500);
  paint.UpdateViewTransform();
  paint.SetOverPrintKind(6, 1, 2.0);
  bool inside = false;
  auto step = [&](bool early) {
    VltOverPrintScope scope(paint, nullptr, kOverPrintAgencyTiles, 1);
    inside = paint.IsOverPrintActive() != 0;
    if (early) return;
    inside = inside && true;
  };
  step(true);
  EXPECT_TRUE(inside);
  EXPECT_EQ(paint.IsOverPrintActive(), 0);
  // The coordinate scope puts the view transform back.
  _FPOINT before{}, after{};
  paint.WorldToDevice(_FPOINT{10, 20, 0}, before);
  {
    CoordInfo degrees;
    degrees.SetCoordType(CoordInfoData::kTypeDegrees);
    VltCoordConversionScope scope(paint);
    scope.Begin(degrees, 1);
  }
  paint.WorldToDevice(_FPOINT{10, 20, 0}, after);
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.y, after.y);
}

}  // namespace
