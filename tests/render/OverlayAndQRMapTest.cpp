// The layer overlay at nine anchors and the QR code of the map position.
#include <gtest/gtest.h>

#include <memory>

#include "geometry/datum/Convert2000.h"
#include "graphics/KwDib.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/CJOuterMapUrl.h"
#include "platform/KwLastError.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/QRMap.h"
#include "render/background/decorations/VltLayerOverlay.h"
#include "tests/render/EngineTestSupport.h"
#include "tests/render/ItemPaintTestSupport.h"
#include "tests/render/PaintTestSupport.h"

namespace {

class LayerOverlayTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    VltProjectStartup(runtime);
    mgr = std::make_unique<VltMgr>(0);
    overlay.project = mgr.get();
  }
  // A layer of one diagonal arc across a `w` x `h` ground frame; at 1:1000 and 254 dpi one
  // ground unit is 10 pixels.
  VltLayer* AddLayer(double w, double h) {
    auto* layer = new VltLayer();
    layer->SetCoordType(CoordInfoData::kTypePlane);
    layer->SetFrame(_ROTRECT{w / 2, h / 2, w, h, 0});
    const _FPOINT line[2] = {{0, 0, 0}, {w, h, 0}};
    layer->AddArc(line, 2, 0);
    mgr->AddLayer(layer);
    return layer;
  }
  static double Units(double pixels) { return pixels / 10; }
  std::vector<std::string> Polylines() const {
    std::vector<std::string> out;
    for (const auto& c : dc.Calls("Polyline")) out.push_back(c.args);
    return out;
  }

  std::unique_ptr<VltMgr> mgr;
  VltLayerOverlay overlay;
  gfx::RecordingDC dc;
  const _FRECT view{0, 0, 900, 600};
};

TEST_F(LayerOverlayTest, TheLayerNearestAThirdOfTheViewWinsAndTheLaterOneOnATie) {
  EXPECT_EQ(overlay.ChooseLayer(view, 254, 1000), nullptr) << "an empty project";
  VltLayer* first = AddLayer(Units(300), Units(200));
  VltLayer* second = AddLayer(Units(400), Units(250));
  EXPECT_EQ(overlay.ChooseLayer(view, 254, 1000), first);
  VltLayer* twin = AddLayer(Units(300), Units(200));
  EXPECT_EQ(overlay.ChooseLayer(view, 254, 1000), twin);
  ScaleDispControl hidden;
  hidden.Ctrl = 1;
  hidden.MinDenomi = 10;
  hidden.MaxDenomi = 1;
  for (VltLayer* l : {first, second, twin}) l->SetScaleDispControl(hidden);
  EXPECT_EQ(overlay.ChooseLayer(view, 254, 1000), nullptr) << "no layer visible at the scale";
  EXPECT_EQ(overlay.Draw(dc, view, 254, 10, 1000), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(LayerOverlayTest, AnchorsPlaceTheBox) {
  AddLayer(Units(300), Units(200));
  overlay.rasterMode = VltLayerOverlay::kRopNot;  // plain lines, which the recorder sees
  struct Case {
    int32_t anchor;
    const char* polyline;  // south-west to north-east corner of the box
  } cases[] = {
      {10, "(600,600) (900,400)"},  // bottom right
      {0, "(0,200) (300,0)"},
      {5, "(300,400) (600,200)"},
      {3, "(0,200) (300,0)"},  // outside the table: at the device origin
  };
  for (const Case& c : cases) {
    dc.Clear();
    ASSERT_EQ(overlay.Draw(dc, view, 254, c.anchor, 1000), 1);
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 1u) << c.anchor << dc.Dump();
    EXPECT_EQ(lines[0], c.polyline) << c.anchor;
  }
  // Anti-aliased lines on a real surface land in the same place.
  overlay.rasterMode = 13;
  overlay.color = 0x0000FF;
  overlay.lineWidth = 3;
  engine_test::Surface surface(900, 600, 254);
  ASSERT_EQ(overlay.Draw(*surface.dc, view, 254, 10, 1000), 1);
  EXPECT_TRUE(engine_test::Near(surface.At(750, 500), 0x0000FF, 60)) << std::hex << surface.At(750, 500);
  EXPECT_EQ(surface.At(300, 300), COLORREF(0xFFFFFF));
}

TEST_F(LayerOverlayTest, TheStepFollowsTheDisplayModeAndPlainDrawingIgnoresAlpha) {
  AddLayer(Units(300), Units(200));
  overlay.color = 0x0000FF;
  overlay.alpha = 40;
  overlay.lineWidth = 2;
  VltDispMode mode;
  VltPaint paint;
  SetUpView(paint, &dc, 0, 254, 1000);
  paint.SetDisplayMode(&mode);
  DrawPaintLayerOverlay(paint);
  EXPECT_TRUE(dc.Calls().empty()) << "no overlay attached";
  paint.SetLayerOverlay(&overlay);
  DrawPaintLayerOverlay(paint);
  EXPECT_TRUE(dc.Calls().empty()) << "the display mode leaves it off";
  mode.Block()[DispModeBlockAt::OverlayFlags] = 0x10 | 10;
  overlay.rasterMode = VltLayerOverlay::kRopXorPen;
  DrawPaintLayerOverlay(paint);
  const auto lines = dc.Calls("Polyline");
  ASSERT_EQ(lines.size(), 1u) << dc.Dump();
  EXPECT_EQ(lines[0].args, "(700,1000) (1000,800)");
  EXPECT_EQ(lines[0].snapshot.pen.Log().brush.color, COLORREF(0x0000FF));
  EXPECT_EQ(lines[0].snapshot.pen.Log().width, 5) << "2 pixels at 96 dpi";
}

TEST(QRMapKeyTest, TokensAndZoomLevels) {
  struct Case {
    const char16_t* key;
    int32_t site, corner;
    double size;
  } cases[] = {
      {u"", 0, 3, 15}, {u"0", 0, 3, 15}, {u"abc", 0, 3, 15}, {u"1", 1, 3, 15},
      {u"2,1,25", 2, 1, 25}, {u" 3 \t2 , 7.5", 3, 2, 7.5}, {u"1,x,y", 1, 0, 0},
  };
  for (const Case& c : cases) {
    const QRMapRequest r = ParseQRMapKey(c.key);
    EXPECT_EQ(r.site, c.site) << KwUtf16ToUtf8(c.key);
    EXPECT_EQ(r.corner, c.corner) << KwUtf16ToUtf8(c.key);
    EXPECT_DOUBLE_EQ(r.sizeMm, c.size) << KwUtf16ToUtf8(c.key);
  }
  for (auto [scale, zoom] : {std::pair{1000.0, 18}, {1001.0, 17}, {2000.0, 17}, {25000.0, 13}, {1e7, 5}, {0.0, 18}})
    EXPECT_EQ(QRMapZoom(scale), zoom) << scale;
}

class QRMapTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    VltLayer& layer = project.Add(u"map");
    CoordInfoData d;
    layer.GetCoordParam(d);
    d.Type = CoordInfoData::kTypeDegrees;
    d.JGD = 1;
    layer.SetCoordParam(&d);
    project.mode = &mode;
    auto& qr = Install(std::make_shared<paint_test::FakeQrEncoder>());
    qr.make = [this](KwStringView text, int32_t level, int32_t margin) {
      encoded.push_back(KwString(text));
      EXPECT_EQ(level, 1);
      EXPECT_EQ(margin, 1);
      return std::make_shared<std::vector<uint8_t>>(item_test::SolidDib(29, 29, 0));
    };
  }
  // A view of 1000 x 1000 pixels centred on (139.75, 35.68) at `dpi`.
  void Draw(const char16_t* key, int32_t dpi = 96, double scale = 25000) {
    project.keyTexts[u"@QRMap"] = key;
    dc.Clear();
    dc.SetDpi(dpi);
    VltPaint paint;
    paint.Setup(nullptr, &dc, &project, _ROTRECT{139.75, 35.68, 0.01, 0.01, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, dpi, scale);
    paint.UpdateViewTransform();
    paint.SetDisplayMode(&mode);
    DrawQRMapCode(paint);
  }
  // The first image drawn starts with x, y, width and height as `where` gives them.
  bool DrawnAt(const std::string& where) const {
    const auto calls = dc.Calls("StretchDIBits");
    return !calls.empty() && calls[0].args.rfind(where + " ", 0) == 0;
  }

  VltDispMode mode;
  gfx::RecordingDC dc;
  std::vector<KwString> encoded;
};

TEST_F(QRMapTest, TheKeyChoosesSiteCornerAndSize) {
  for (const char16_t* none : {u"", u"0", u"abc"}) {
    Draw(none);
    EXPECT_TRUE(dc.Calls().empty()) << KwUtf16ToUtf8(none);
  }
  Draw(u"1");
  EXPECT_TRUE(DrawnAt("944,944,56,56")) << dc.Dump();
  ASSERT_EQ(encoded.size(), 1u);
  EXPECT_EQ(encoded[0], CJOuterMapUrl(1, 139.75, 35.68, 13));
  Draw(u"1", 600);
  EXPECT_TRUE(DrawnAt("646,646,354,354")) << dc.Dump();
  Draw(u"2,1,25");
  EXPECT_TRUE(DrawnAt("0,0,94,94")) << dc.Dump();
  EXPECT_EQ(encoded.back(), CJOuterMapUrl(2, 139.75, 35.68, 13));
}

TEST_F(QRMapTest, TokyoDatumCentresAreConvertedAndAMissingEncoderIsReported) {
  VltLayer& layer = *project.current;
  CoordInfoData d;
  layer.GetCoordParam(d);
  d.JGD = 0;
  layer.SetCoordParam(&d);
  Draw(u"1");
  Convert2000 service;
  service.Load();
  _FPOINT jgd;
  service.TokyoToJgd(_FPOINT{139.75, 35.68, 0}, jgd, 1);
  ASSERT_EQ(encoded.size(), 1u);
  EXPECT_EQ(encoded[0], CJOuterMapUrl(1, jgd.x, jgd.y, 13));
  EXPECT_NE(encoded[0], CJOuterMapUrl(1, 139.75, 35.68, 13));

  Install(std::make_shared<paint_test::FakeQrEncoder>());
  KwClearLastError();
  Draw(u"1");
  EXPECT_TRUE(dc.Calls().empty());
  EXPECT_EQ(KwGetLastError().code, kKwErrNotAvailable);
}

}  // namespace
