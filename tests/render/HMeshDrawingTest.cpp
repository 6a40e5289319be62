// Height meshes drawn as images (step 31) and their value labels (steps 1991 and 1992),
// with in-test managers that report what they were asked to render.
#include "model/base/DispModeBlock.h"
#include "model/base/LayerDisp.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "tests/render/SurfaceTestSupport.h"

namespace {

using surface_test::FakeHMesh;

class HMeshDrawingTest : public surface_test::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    surfaces.meshes = {&mesh};
  }
  // The sizes of the images stretched onto the device, "WxH" each.
  std::vector<std::string> Stretched() const {
    std::vector<std::string> out;
    for (const auto& c : dc.Calls("StretchDIBits")) {
      const size_t at = c.args.find(" dib");
      if (at != std::string::npos) out.push_back(c.args.substr(at + 4, c.args.find(' ', at + 1) - at - 4));
    }
    return out;
  }

  FakeHMesh mesh;
};

TEST_F(HMeshDrawingTest, SynchronisedLayerShowsOrHidesTheManager) {
  mesh.drawImage = 0;
  Begin().DrawHMeshes();
  EXPECT_TRUE(mesh.rendered.empty()) << "draw image flag 0";
  project.keyInts[u"@HMeshDispSyncLayer"] = 1;
  VltLayer& namesake = project.Add(u"mesh");
  Begin().DrawHMeshes();
  EXPECT_EQ(mesh.rendered.size(), 1u) << "a shown namesake draws it";
  namesake.SetStatus(0);
  mesh.drawImage = 1;
  Begin().DrawHMeshes();
  EXPECT_EQ(mesh.rendered.size(), 1u) << "a hidden namesake hides it";
}

TEST_F(HMeshDrawingTest, RendersTheVisibleCornerPlusOneCellWithinTheExtent) {
  mesh.cellWidth = 10;
  // The view (-500,-500)-(500,500) shows the mesh's lower-left quarter.
  Begin(_ROTRECT{0, 0, 1000, 1000, 0}).DrawHMeshes();
  ASSERT_EQ(mesh.rendered.size(), 1u);
  const _FRECT& r = mesh.rendered[0];
  EXPECT_NEAR(r.minx, 0, 1e-6);
  EXPECT_NEAR(r.miny, 0, 1e-6);
  // The placement's visible share reaches a pixel or two beyond the view.
  EXPECT_NEAR(r.maxx, 511, 1.5);
  EXPECT_NEAR(r.maxy, 511, 1.5);
  // Outside its scale range it is skipped even when the pass tests no ranges.
  mesh.scale.Ctrl = 1;
  mesh.scale.MaxDenomi = 10000;
  Begin().DrawHMeshes();
  EXPECT_EQ(mesh.rendered.size(), 1u);
}

TEST_F(HMeshDrawingTest, PreMagnificationKeepsTheBlockWithin4096Pixels) {
  // 10 device pixels per world unit; a rendered rectangle of 500 units is 5000 pixels.
  mesh.cellWidth = 400;
  mesh.alphaMode = mesh.transparent = 0;  // drawn straight onto the device
  const _ROTRECT view{50, 50, 100, 100, 0};
  struct Case {
    int image;
    const char* drawn;  // the magnified block of the visible pixels, or the image itself
  } cases[] = {
      {1000, "812x808x24"},    // 5 px per pixel, but 4096 div 1000 = 4: 203 x 202 visible pixels x 4
      {2000, "804x802x24"},    // 2.5 px per pixel, 4096 div 2000 = 2: 402 x 401 visible pixels x 2
      {3000, "3000x3000x24"},  // 4096 div 3000 = 1: the image unmagnified
  };
  for (const Case& c : cases) {
    mesh.imageW = mesh.imageH = c.image;
    Begin(view).DrawHMeshes();
    const auto s = Stretched();
    ASSERT_FALSE(s.empty()) << c.image;
    EXPECT_EQ(s[0], c.drawn) << c.image;
  }
}

class HMeshTextTest : public surface_test::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    surfaces.meshes = {&mesh};
    mode.Block()[DispModeBlockAt::HMeshText] = 1;
    LayerDisp* disp = base->GetLayerDisp(4, 0);
    ASSERT_TRUE(disp);
    disp->FontColor = 0x000123;
    mesh.gridX = mesh.gridY = 2;
    mesh.bufferRect = {0, 0, 200, 200};
    mesh.buffer = std::make_unique<VltHMeshBuffer>();
    mesh.buffer->nx = mesh.buffer->ny = 2;
    mesh.buffer->factor = 0.01;
    mesh.buffer->values = {1250, VltHMeshBuffer::kNoHeight, VltHMeshBuffer::kWater, VltHMeshBuffer::kOutside};
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& c : dc.Calls("TextOut")) out.push_back(c.args);
    return out;
  }
  // A table of three fields for the buffer's cells: an int, a text and an int.
  void AddTable() {
    auto db = std::make_shared<VltDb>();
    db->AddField(std::make_unique<VltDbField>(kVltTypeInteger));
    db->AddField(std::make_unique<VltDbField>(kVltTypeString));
    db->AddField(std::make_unique<VltDbField>(kVltTypeInteger));
    db->AddRecords(4, -1);
    db->SetValueText(0, 1, u"17", 0);
    db->SetValueText(1, 1, u"ab", 0);
    mesh.buffer->db = db;
  }
  // The view (0,0)-(200,200) on a w x h device: cells of 100 units are 500 pixels wide on
  // the default device.
  void Draw(int w = 1000, int h = 1000) {
    Begin(_ROTRECT{100, 100, 200, 200, 0}, w, h);
    painting->DrawHMeshText(*paint);
  }

  FakeHMesh mesh;
};

TEST_F(HMeshTextTest, SpacingLimitsDecideWhetherLabelsAreDrawn) {
  struct Case {
    int w, h, nx, ny;
    bool drawn;
  } cases[] = {
      {1400, 1000, 40, 1, true}, {1400, 1000, 41, 1, false},  // 1400 / 35 = 40
      {1000, 1000, 1, 49, true}, {1000, 1000, 1, 50, false},  // 1000 / 20 = 50, rows must stay below
      {1000, 1000, 0, 1, false},
  };
  for (const Case& c : cases) {
    mesh.gridX = c.nx;
    mesh.gridY = c.ny;
    mesh.buffers = 0;
    Draw(c.w, c.h);
    EXPECT_EQ(mesh.buffers == 1, c.drawn) << c.nx << " x " << c.ny;
  }
}

TEST_F(HMeshTextTest, HeightsOnlyWithModeOne) {
  Draw();
  // Cell (0,0) 12.5 m, (0,1) no height, (1,0) water, (1,1) outside every mesh.
  EXPECT_EQ(Calls("Rectangle").size(), 3u);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"250,754 \"12.50\""}));
  EXPECT_NE(Calls("TextOut")[0].state.find("#230100"), std::string::npos) << Calls("TextOut")[0].Line();
}

TEST_F(HMeshTextTest, AttributeModesWriteTheFieldTextsAbove) {
  AddTable();
  struct Case {
    uint8_t m;
    const char* upper;
  } cases[] = {{3, "[17]"}, {128, "[17]"}, {2, "[17]"}, {4, "[ab]"}, {6, "[17][ab]"}};
  for (const Case& c : cases) {
    mode.Block()[DispModeBlockAt::HMeshText] = c.m;
    Draw();
    const auto t = Texts();
    ASSERT_EQ(t.size(), 6u) << int(c.m);
    EXPECT_EQ(t[0], "250,754 \"12.50\"") << int(c.m);
    EXPECT_EQ(t[1], std::string("250,746 \"") + c.upper + "\"") << int(c.m);
    EXPECT_EQ(t[2], "750,754 \"none\"") << int(c.m);
    EXPECT_EQ(t[4], "250,254 \"water\"") << int(c.m);
  }
}

TEST_F(HMeshTextTest, DecimalsFollowTheProjectKey) {
  project.keyInts[u"@HMeshTextKeta"] = 0;
  Draw();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"250,754 \"13\""}));
  project.keyInts[u"@HMeshTextKeta"] = 1;
  mesh.buffer->values[0] = 1246;
  Draw();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"250,754 \"12.5\""}));
}

TEST_F(HMeshTextTest, AManagerHiddenByItsLayerIsPassedOver) {
  FakeHMesh hidden;
  hidden.name = u"hidden";
  surfaces.meshes = {&hidden, &mesh};
  project.keyInts[u"@HMeshDispSyncLayer"] = 1;
  project.Add(u"hidden", 0);
  // A label layer that does not exist leaves the current layer's style.
  project.keyTexts[u"@HMeshTextLayer"] = u"nowhere";
  Draw();
  EXPECT_EQ(hidden.buffers, 0);
  EXPECT_EQ(mesh.buffers, 1);
  EXPECT_EQ(Texts().size(), 1u);
}

}  // namespace
