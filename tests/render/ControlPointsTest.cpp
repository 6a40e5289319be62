// Control points: their labels by coordinate kind and settings, their symbols, and the
// oblique grid's lines.
#include <gtest/gtest.h>

#include "foundation/KwProfile.h"
#include "foundation/KwSystemInfo.h"
#include "model/layer/VltLayerItems.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/ControlPoints.h"
#include "tests/render/ItemPaintTestSupport.h"
#include "tests/render/PaintTestSupport.h"

namespace {

VltNrmPnt Point(uint8_t kind, _FPOINT ref, double number, _FPOINT at = {100, 100, 0}, uint32_t flags = 0) {
  VltNrmPnt p;
  p.State = kVltLive;
  p.Mark = kind;
  p.R = ref;
  p.W = number;
  p.P = at;
  p.Flags = flags;
  return p;
}

TEST(ControlPointLabelTest, LabelsFollowTheCoordinateKind) {
  const KwString corner = KwIsJapanese() ? u"右上" : u"RT";
  struct Case {
    VltNrmPnt point;
    int32_t decimals;
    KwString expected;
  } cases[] = {
      {Point(1, {1234.5, -5678.25, 0}, 7), 0, u"-5678.25 1234.5 0 (7)"},
      {Point(1, {1, 2, 3}, 2.5), 0, u"2 1 3 (2.5)"},
      {Point(3, {1, 2, 3}, -3), 0, u"1 2 3 (" + corner + u")"},
      {Point(2, {139.1234567, 35.25, 0}, 1), 6, u"35.25 139.123457 0 [1]"},
      {Point(4, {0, 150, 0}, 1), 0, u"斜方眼X=150"},
      {Point(5, {-20, 0, 0}, 1), 0, u"斜方眼Y=-20"},
  };
  for (const Case& c : cases) EXPECT_EQ(ControlPointLabel(c.point, c.decimals), c.expected);
  const KwString dms = ControlPointLabel(Point(2, {139.5, 35.25, 0}, 1), 0);
  EXPECT_NE(dms.find(u"(1)"), KwString::npos) << "degrees-minutes-seconds keep the name in parentheses";
  EXPECT_EQ(dms.find(u"139.5"), KwString::npos);
}

class ControlPointsTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    layer = &project.Add(u"gcp");
    PntPat symbol = item_test::BitmapPattern(311, item_test::SolidDib(4, 4, 0x0000FF));
    params.AddPntPats(&symbol, 1, 0);
    project.defaultParams = &params;
  }
  int32_t Add(const VltNrmPnt& p) {
    const int32_t id = layer->AddNrmPnt(&p.P, &p.R);
    VltNrmPnt* stored = layer->GetNrmPnt(id, true);
    stored->Mark = p.Mark;
    stored->W = p.W;
    stored->Flags = p.Flags;
    return id;
  }
  void Draw(int32_t code) {
    dc.Clear();
    VltPaint paint;
    SetUpView(paint, &dc);
    paint.SetCurrentLayer(layer);
    DrawControlPoints(paint, code);
  }
  void Setting(const char16_t* key, int32_t v) { KwWriteProfileInt(u"SystemEnvMgr", key, v); }

  VltLayer* layer = nullptr;
  RenderParams params;
  gfx::RecordingDC dc;
};

TEST_F(ControlPointsTest, LabelsObeyTheMaskAndFontSettings) {
  Add(Point(1, {1, 2, 3}, 7));
  Add(Point(1, {1, 2, 3}, 8, {200, 200, 0}, 0x2));  // hidden
  Draw(1992);
  auto texts = dc.Calls("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].args.find("2 1 3 (7)"), std::string::npos) << texts[0].args;

  Setting(u"GCPDispMask", 1);
  Draw(1992);
  EXPECT_TRUE(dc.Calls("TextOut").empty());
  Setting(u"GCPDispMask", 2);
  Setting(u"GCPFontSize", 9);
  Draw(1992);
  texts = dc.Calls("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].snapshot.font.Log().lfHeight, -12);
}

TEST_F(ControlPointsTest, SymbolsAndGridLinesOnlyWhereThereIsAGrid) {
  Add(Point(1, {1, 2, 3}, 7));
  Add(Point(1, {1, 2, 3}, 8, {300, 300, 0}, 0x2));
  Draw(1991);
  EXPECT_FALSE(dc.Calls().empty());
  EXPECT_TRUE(dc.Calls("LineTo").empty()) << "no oblique line, no grid";

  // Two points of one X value make a line; two of one Y value cross it.
  Add(Point(4, {0, 150, 0}, 1, {100, 500, 0}));
  Add(Point(4, {0, 150, 0}, 1, {900, 500, 0}));
  Add(Point(5, {30, 0, 0}, 1, {500, 100, 0}));
  Add(Point(5, {30, 0, 0}, 1, {500, 900, 0}));
  Draw(1991);
  EXPECT_EQ(dc.Calls("LineTo").size(), 2u) << dc.Dump();

  std::vector<VltNrmPnt> derived;
  std::vector<_FPOINT> lines;
  EXPECT_EQ(layer->BuildObliqueGrid(derived, lines), 3) << "one ordinary point and one crossing";
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_DOUBLE_EQ(derived.back().P.x, 500);
  EXPECT_DOUBLE_EQ(derived.back().P.y, 500);
  EXPECT_DOUBLE_EQ(derived.back().R.x, 30);
  EXPECT_DOUBLE_EQ(derived.back().R.y, 150);
}

TEST_F(ControlPointsTest, NothingWithoutPointsOrSymbol) {
  Draw(1991);
  Draw(1992);
  EXPECT_TRUE(dc.Calls().empty());
  Add(Point(1, {1, 2, 3}, 7));
  RenderParams empty;
  project.defaultParams = &empty;
  Draw(1991);
  EXPECT_TRUE(dc.Calls().empty());
}

}  // namespace
