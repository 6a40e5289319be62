// Vertex marks, flag marks and numbered balloons over the map.
#include <gtest/gtest.h>

#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/MapMarks.h"
#include "render/engine/PntPatDraw.h"
#include "tests/render/EngineTestSupport.h"
#include "tests/render/ItemPaintTestSupport.h"
#include "tests/render/PaintTestSupport.h"

namespace {

constexpr COLORREF kPlain = 0x0000FF, kKindOne = 0x00FF00;

class MapMarksTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    project.Add(u"map");
    project.defaultParams = &params;
  }
  void AddSymbol(int32_t code, COLORREF c) {
    PntPat p = item_test::BitmapPattern(code, item_test::SolidDib(4, 4, c));
    params.AddPntPats(&p, 1, 0);
  }
  // A painter over the 1000 x 1000 world square at `dpi`, drawing into `dc`.
  std::unique_ptr<VltPaint> Painter(int32_t dpi = 96) {
    auto paint = std::make_unique<VltPaint>();
    SetUpView(*paint, &dc, 0, dpi);
    return paint;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& c : dc.Calls("TextOut")) out.push_back(c.args);
    return out;
  }
  size_t Symbols() const { return dc.Calls("StretchDIBits").size(); }

  RenderParams params;
  gfx::RecordingDC dc;
};

_FLAGMARK Mark(double x, double y, int32_t number, int32_t kind = 0) {
  _FLAGMARK m;
  m.Set(_FPOINT{x, y, 0}, number, kind);
  return m;
}

TEST_F(MapMarksTest, AnEmptyListDrawsNothingAndLeavesTheContextAsItWas) {
  AddSymbol(301, kPlain);
  auto paint = Painter();
  const gfx::DcState before = dc.State();
  DrawFlagMarkList(*paint);
  DrawVertexMarkList(*paint, {}, 0);
  EXPECT_TRUE(dc.Calls().empty()) << dc.Dump();
  EXPECT_TRUE(dc.GetPen() == before.pen);
  EXPECT_TRUE(dc.GetBrush() == before.brush);
  EXPECT_TRUE(dc.GetFont() == before.font);
}

TEST_F(MapMarksTest, NumberedMarksBecomeBalloonsAndPlainOnesSymbols) {
  AddSymbol(301, kPlain);
  AddSymbol(302, kKindOne);
  auto paint = Painter();
  paint->SetFlagMarks({Mark(100, 100, 5), Mark(200, 200, 123, 1), Mark(300, 300, 0), Mark(5000, 5000, 7),
                       Mark(400, 400, 0, 1)});
  DrawFlagMarkList(*paint);
  EXPECT_EQ(Symbols(), 2u) << "the two unnumbered marks";
  const auto texts = dc.Calls("TextOut");
  ASSERT_EQ(texts.size(), 2u) << "the mark outside the view gets no balloon";
  EXPECT_NE(texts[0].args.find("\"05\""), std::string::npos) << texts[0].args;
  EXPECT_EQ(texts[0].snapshot.textColor, COLORREF(0x400000));
  EXPECT_NE(texts[1].args.find("\"123\""), std::string::npos) << texts[1].args;
  EXPECT_EQ(texts[1].snapshot.textColor, COLORREF(0x0000FF));
  // The balloon's look, and what is left selected afterwards.
  EXPECT_EQ(texts[0].snapshot.font.Log().lfHeight, -16);
  EXPECT_EQ(texts[0].snapshot.font.Log().lfWeight, 900);
  EXPECT_EQ(texts[0].snapshot.pen.Log().width, 1);
  EXPECT_EQ(texts[0].snapshot.brush.Log().color, COLORREF(0xDCFFFF));
  EXPECT_TRUE(dc.GetBrush() == gfx::Stock::NullBrush());
  EXPECT_TRUE(dc.GetFont() == gfx::Stock::SystemFont());
}

TEST_F(MapMarksTest, KindOneMarksNeedSymbol302) {
  AddSymbol(301, kPlain);
  auto paint = Painter();
  paint->SetFlagMarks({Mark(100, 100, 0, 1), Mark(200, 200, 0, 0), Mark(300, 300, 0, 2)});
  DrawFlagMarkList(*paint);
  EXPECT_EQ(Symbols(), 2u) << "the kind-1 mark vanishes, kinds 0 and 2 draw symbol 301" << dc.Dump();

  AddSymbol(302, kKindOne);
  dc.Clear();
  DrawFlagMarkList(*paint);
  EXPECT_EQ(Symbols(), 3u);
}

TEST_F(MapMarksTest, BalloonsGrowWithTheDpi) {
  auto paint = Painter(600);
  paint->SetFlagMarks({Mark(500, 500, 1)});
  DrawFlagMarkList(*paint);
  const auto texts = dc.Calls("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].snapshot.font.Log().lfHeight, -100);
  EXPECT_EQ(texts[0].snapshot.pen.Log().width, 4);
  // The stem runs from 3 mm above the point (less two pixels) down to it.
  const auto lines = dc.Calls("LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args, "(500,431) (500,501)");
}

TEST_F(MapMarksTest, BitmapSymbolsScaleWithTheDpiAndVectorSymbolsDoNot) {
  PntPat vector;
  vector.Range0 = vector.Range1 = 301;
  vector.Factor = 1;
  vector.Image = engine_test::Symbol({{2, engine_test::BrushPayload(0x0000C8), {-4, -2, 4, -2, 4, 2, -4, 2}}}, -4, -2,
                                     4, 2);
  vector.ImageSize = uint32_t(vector.Image->size());
  const PntPat bitmap = item_test::BitmapPattern(301, item_test::SolidDib(4, 4, kPlain));
  struct Case {
    const PntPat* symbol;
    double expectedScale;
  } cases[] = {{&bitmap, 2.0}, {&vector, 1.0}};
  for (const Case& c : cases) {
    RenderParams own;
    own.AddPntPats(const_cast<PntPat*>(c.symbol), 1, 0);
    project.defaultParams = &own;
    dc.Clear();
    auto paint = Painter(192);
    DrawVertexMarkAt(*paint, POINT{50, 60}, 0);
    gfx::RecordingDC reference(nullptr, 192);
    DrawPntPat(nullptr, reference, *own.GetPntPat(301, 1, nullptr), POINT{50, 60}, c.expectedScale, 192, 0, 1.0,
               kNoOverrideColor, 0);
    EXPECT_FALSE(dc.Calls().empty());
    EXPECT_EQ(dc.Dump(), reference.Dump()) << "scale " << c.expectedScale;
  }
}

TEST_F(MapMarksTest, NumberedPointsLabelLivePointsInTheView) {
  auto paint = Painter();
  DrawNumberedPoints(*paint);
  EXPECT_TRUE(dc.Calls().empty()) << "no marked layer";

  VltLayer& points = project.Add(u"points");
  for (const _FPOINT& p : {_FPOINT{100, 100, 0}, _FPOINT{200, 200, 0}, _FPOINT{300, 300, 0}, _FPOINT{9000, 9000, 0}})
    points.AddPnt(kVltLive, &p, 0);
  points.GetPnt(2)->State = 0;
  paint->SetMarkedPointLayer(&points);
  DrawNumberedPoints(*paint);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u) << dc.Dump();
  EXPECT_NE(texts[0].find("\"1\""), std::string::npos);
  EXPECT_NE(texts[1].find("\"3\""), std::string::npos);
}

}  // namespace
