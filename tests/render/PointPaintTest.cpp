// Point drawing: marks, highlight marks, halos, symbols (QR codes, size factors, vector
// symbols turned without touching the stored symbol), duplicate suppression, breaks,
// circle fields and union lines.
#include <gtest/gtest.h>

#include <cstring>

#include "model/layer/VltLayer.h"
#include "render/ItemPaintTestSupport.h"
#include "render/paint/points/HtmlTableKey.h"
#include "render/paint/points/VltPaintItemSteps.h"

using namespace item_test;

namespace {

class PointPaintTest : public ItemPaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    SetUpLayer(4);
  }
  int32_t Point(double x, double y, int32_t code = 0, uint32_t flags = 0) {
    const _FPOINT p{x, y, 0};
    const int32_t id = layer->AddPnt(1, &p, -1);
    layer->GetPnt(id)->Flags = flags;
    db->SetInt(0, id, code);
    return id;
  }
  void Draw(int32_t step = 401, int32_t set = 0) {
    const uint8_t flags[4] = {1, 0, 0, 1};
    paint.DrawPoints(flags, set, step);
  }
};

TEST_F(PointPaintTest, MarksAreACircleOfRadiusRWithACrossOfHalfArmC) {
  Disp().LDShape[0] = 1;
  Point(500, 500);
  Start();
  Draw();
  // PntMetric 2.0 mm at 96 dpi: R = 4, C = 2. The circle spans 9 pixels.
  ASSERT_EQ(dc->Calls("Ellipse").size(), 1u);
  const RECT box = BoxOf(kMark);
  EXPECT_EQ(box.left, 496);
  EXPECT_EQ(box.right, 505);
  EXPECT_EQ(dc->Calls("Ellipse")[0].snapshot.pen.Log().brush.color, kMark);
  // Each diagonal runs from x - C to x + C + 1 (its last pixel left out): five pixels.
  ASSERT_EQ(dc->Calls("PolyPolyline").size(), 1u);
  EXPECT_EQ(dc->Calls("PolyPolyline")[0].args, "(498,498) (503,503) / (498,502) (503,497)");
}

TEST_F(PointPaintTest, MarkedPointsGetTheHighlightMarkUnlessNoMarkHidesIt) {
  Disp().LDShape[1] = 1;  // symbols on, no pattern: only highlighted points draw
  struct Case {
    uint8_t noMark;
    uint32_t flags;
    int marks;
  } cases[] = {{0, 0x1, 1}, {1, 0x1, 0}, {1, 0x20000, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    layer->FreeItems();
    Point(500, 500, 0, c.flags);
    Disp().NoMark = c.noMark;
    Start();
    Draw();
    EXPECT_EQ(CallsWithPen("Ellipse", kHighlight), c.marks) << int(c.noMark) << " " << c.flags;
  }
}

TEST_F(PointPaintTest, AZeroAlphaHidesTheSymbolAndTheHighlightMark) {
  Disp().LDShape[1] = 1;
  const int32_t alpha = AddSubKey(kVltTypeAlpha, u"A");
  PntPat p = BitmapPattern(5, SolidDib(10, 10, 0x123456));
  itemParams.AddPntPats(&p, 1, 0);
  const int32_t a = Point(100, 900, 5, 0x1), b = Point(500, 500, 5, 0x1);
  db->SetInt(alpha, a, 0);
  db->SetInt(alpha, b, 100);
  Start();
  Draw();
  const RECT box = BoxOf(0x123456);
  EXPECT_EQ((box.left + box.right) / 2, 500);  // only the second point's symbol
  EXPECT_EQ(dc->Calls("Ellipse").size(), 0u);  // a bitmap symbol is framed, never marked
}

TEST_F(PointPaintTest, HalosUseThePointMarksOwnSwitch) {
  Disp().LDShape[0] = 1;
  Point(100, 900);
  Point(500, 500, 0, 0x1);
  const COLORREF halo = 0x3E7E7E;  // each channel of the mark colour + 126
  struct Case {
    int32_t pntPattern, jNodePattern;
    int halos;
  } cases[] = {{1, 0, 4}, {0, 1, 0}};
  for (const Case& c : cases) {
    env.pntPattern = c.pntPattern;
    env.jNodePattern = c.jNodePattern;
    Start();
    Draw();
    EXPECT_EQ(CallsWithPen("Ellipse", halo), c.halos) << c.pntPattern;
    EXPECT_EQ(CallsWithPen("Ellipse", kMark), 1);
    EXPECT_EQ(CallsWithPen("Ellipse", kHighlight), 1);  // a marked point is never haloed
  }
}

TEST_F(PointPaintTest, DrawnLastToFirstOnlyTheHigherNumberKeepsItsPlace) {
  Disp().LDShape[0] = 1;
  Disp().LDAttrib[4] = 1;
  Point(500, 500);
  Point(503, 500, 0, 0x4);  // drawn with the flag-4 pen
  Point(800, 500);
  Start();
  Draw();
  EXPECT_EQ(CallsWithPen("Ellipse", kFlag4), 1);
  EXPECT_EQ(CallsWithPen("Ellipse", kMark), 1);  // only the far one
}

TEST_F(PointPaintTest, QrCodesAreCentredOrKeepThePatternsAnchorInProportion) {
  Disp().LDShape[1] = 1;
  db->AddFieldNamed(kVltTypeString, u"URL", 0, 32);
  Install(std::make_shared<paint_test::FakeQrEncoder>()).make = [](KwStringView, int32_t, int32_t) {
    return std::make_shared<std::vector<uint8_t>>(SolidDib(25, 25, 0x00AA00));
  };
  PntPat p = BitmapPattern(5, SolidDib(50, 50, 0x3060A0));
  p.Spot = {0, 0};  // anchored at its top left corner
  const double q = 12.5 / 25.4 * 96;
  struct Case {
    const char16_t* caption;
    double left, top;
  } cases[] = {{u"QRCode=URL", 500 - q / 2, 500 - q / 2}, {u"QRCodeEx=URL", 500, 500}};
  const int32_t id = Point(500, 500, 5);
  db->SetValueText(1, id, u"https://example.jp/", 0);
  itemParams.AddPntPats(&p, 1, 0);
  for (const Case& c : cases) {
    itemParams.GetPntPat(5, 1, nullptr)->SetCaption(c.caption);
    Start();
    Draw();
    const RECT r = BoxOf(0x00AA00);
    EXPECT_NEAR(r.right - r.left, q, 2) << KwUtf16ToUtf8(c.caption);
    EXPECT_NEAR(r.left, c.left, 2) << KwUtf16ToUtf8(c.caption);
    EXPECT_NEAR(r.top, c.top, 2) << KwUtf16ToUtf8(c.caption);
    EXPECT_EQ(BoxOf(0x3060A0).left, -1);
  }
}

TEST_F(PointPaintTest, AFailedQrEncodingSkipsThePattern) {
  Disp().LDShape[1] = 1;
  db->AddFieldNamed(kVltTypeString, u"URL", 0, 32);
  Install(std::make_shared<paint_test::FakeQrEncoder>());  // encodes nothing
  PntPat p = BitmapPattern(5, SolidDib(20, 20, 0x3060A0));
  p.SetCaption(u"QRCode=URL");
  itemParams.AddPntPats(&p, 1, 0);
  db->SetValueText(1, Point(500, 500, 5), u"too long to encode", 0);
  Point(200, 200, 5);  // empty value: the pattern's own bitmap
  Start();
  Draw();
  const RECT r = BoxOf(0x3060A0);
  EXPECT_EQ((r.left + r.right) / 2, 200);
  EXPECT_EQ(r.right - r.left, 20);
}

TEST_F(PointPaintTest, ASizeValueDoublesABitmapOrSetsItsWidthInMillimetres) {
  Disp().LDShape[1] = 1;
  const int32_t size = AddSubKey(kVltTypeReal, u"S");
  PntPat p = BitmapPattern(5, SolidDib(10, 10, 0x3060A0));
  itemParams.AddPntPats(&p, 1, 0);
  db->SetDouble(size, Point(500, 500, 5), 2);
  for (auto [key, width] : {std::pair{1, 20.0}, std::pair{0, 2 / 25.4 * 96}}) {
    db->SetKeyInt(u"@SizeFactor", key);
    Start();
    Draw();
    const RECT r = BoxOf(0x3060A0);
    EXPECT_NEAR(r.right - r.left, width, 1) << key;
  }
}

TEST_F(PointPaintTest, VectorSymbolsTurnByTheRotationValueButTheStoredSymbolKeepsItsOwn) {
  Disp().LDShape[1] = 1;
  const int32_t rotation = AddSubKey(kVltTypeRotation, u"R");
  // A 2 x 1 mm bar: 8 x 4 pixels at 96 dpi (factor 1 mm per unit) on the point.
  PntPat p;
  p.Range0 = p.Range1 = 5;
  p.Factor = 1;
  p.Image = engine_test::Symbol({{2, engine_test::BrushPayload(0x0000C8), {-4, -2, 4, -2, 4, 2, -4, 2}}}, -4, -2, 4, 2);
  const float stored = 30;
  std::memcpy(p.Image->data() + 40, &stored, 4);
  p.ImageSize = uint32_t(p.Image->size());
  itemParams.AddPntPats(&p, 1, 0);
  const StyleBlob shared = itemParams.GetPntPat(5, 1, nullptr)->Image;
  db->SetDouble(rotation, Point(500, 500, 5), 90);
  Start();
  Draw();
  float after = 0;
  std::memcpy(&after, shared->data() + 40, 4);
  EXPECT_EQ(after, stored);
  // Turned by 90 degrees (not 30 + 90): taller than wide.
  const RECT r = BoxOf(0x0000C8);
  ASSERT_GE(r.left, 0);
  EXPECT_GT(r.bottom - r.top, r.right - r.left);
}

TEST_F(PointPaintTest, ABreakDuringTheSymbolPassStopsBeforeTheMarks) {
  Disp().LDShape[0] = Disp().LDShape[1] = 1;
  Point(500, 500);
  for (int cancelFrom : {1000, 1}) {  // a break stays with the paint
    CountingPoller poller(cancelFrom);
    Start();
    paint.SetCancelPoller(&poller);
    Draw();
    EXPECT_EQ(dc->Calls("Ellipse").size(), cancelFrom == 1 ? 0u : 1u) << cancelFrom;
  }
}

TEST_F(PointPaintTest, UnionCirclesAndLinesFollowTheUnionPen) {
  for (int i = 0; i < 3; ++i) Point(100 + 100 * i, 500);
  const int32_t members[] = {1, 2, 3};
  layer->AddUnion(4, 1, 3, members);
  layer->SetKeyInt(u"@UnionLine", 1);
  struct Case {
    bool pen, nullStyle, printing;
    int span, circles;
  } cases[] = {
      {false, false, false, 13, 3}, {true, false, false, 5, 3}, {true, true, false, 0, 0}, {false, false, true, 0, 0}};
  for (const Case& c : cases) {
    itemParams.RemoveAllArcPens();
    if (c.pen) {
      ArcPen u = Pen(-1, 0x102030, 0.2f);
      if (c.nullStyle) u.Style = 5;
      itemParams.AddArcPens(&u, 1, 0);
    }
    Start();
    paint.SetPrinting(c.printing);
    Draw(411);
    const auto circles = dc->Calls("Ellipse");
    ASSERT_EQ(int(circles.size()), c.circles) << c.pen << c.nullStyle << c.printing;
    if (c.circles) {
      EXPECT_EQ(dc->Calls("LineTo").size(), 2u);
      EXPECT_EQ(circles[0].args.find(std::to_string(100 - c.span / 2)), 0u) << circles[0].Line();
    }
  }
}

TEST_F(PointPaintTest, CircleFieldsRespectTheUsualPointTests) {
  db->AddFieldNamed(kVltTypeCircle, u"A", 0, 0);
  entry.Fields[size_t(VltItemTypeToIndex(4))].resize(2);
  entry.Fields[size_t(VltItemTypeToIndex(4))][1].DispKeyF = 1;
  Point(100, 900);
  Point(300, 900, 0, 0x2);  // not drawn by any step
  const auto& circles = Install(std::make_shared<paint_test::CircleFieldLog>());
  Start();
  Draw(411);
  EXPECT_EQ(circles.drawn, std::vector<int32_t>{101});
}

}  // namespace

namespace {

TEST_F(PointPaintTest, LabelOffsetsClearTheMarkAndTheSymbolBox) {
  const uint8_t flags[4] = {1, 0, 0, 1};
  const int32_t bare = Point(500, 500);
  PntPat p = BitmapPattern(5, SolidDib(32, 16, 0x3060A0));
  itemParams.AddPntPats(&p, 1, 0);
  const int32_t symbol = Point(500, 500, 5);
  struct Case {
    int32_t point;
    bool marks, symbols;
    double margin, minMm;
    int32_t x, y;
  } cases[] = {
      {bare, true, false, 0, 0, 4, 4}, {bare, true, false, 0.5, 0, 6, 6}, {symbol, false, true, 0, 0, 16, 8},
      {bare, false, true, 0, 3, 5, 5}, {bare, false, false, 0, 3, 0, 0},
  };
  for (const Case& k : cases) {
    db->SetKeyDouble(u"TextOffsetMargin", k.margin);
    env.symbolLimitTag = 96;
    env.symbolMinMm = k.minMm;
    Disp().LDShape[0] = k.marks;
    Disp().LDShape[1] = k.symbols;
    Start();
    PointStepContext c(paint, flags, 0);
    ASSERT_TRUE(c.valid);
    const int32_t r = c.marks ? c.radius : 0;
    const POINT o = ItemLabelOffset(paint, c, 4, k.point, POINT{500, 500}, POINT{r, r}, c.symbols, c.symbols);
    EXPECT_EQ(o.x, k.x) << k.point << " " << k.margin << " " << k.minMm;
    EXPECT_EQ(o.y, k.y) << k.point << " " << k.margin << " " << k.minMm;
  }
}

class PointLabelTest : public PointPaintTest {
 protected:
  // Points with a NAME label field; returns their ids.
  std::vector<int32_t> Named(std::initializer_list<std::pair<_FPOINT, const char16_t*>> points) {
    db->AddFieldNamed(kVltTypeString, u"NAME", 0, 32);
    entry.Fields[size_t(VltItemTypeToIndex(4))].resize(2);
    entry.Fields[size_t(VltItemTypeToIndex(4))][1].DispKeyF = 1;
    std::vector<int32_t> ids;
    for (const auto& [at, name] : points) {
      ids.push_back(Point(at.x, at.y));
      db->SetValueText(1, ids.back(), name, 0);
    }
    return ids;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& call : dc->Calls("TextOut")) out.push_back(call.args.substr(call.args.find('"')));
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(PointLabelTest, UnionTextsGoToThePilotOnlyAndToNoneWhenItWasNotCollected) {
  std::vector<int32_t> ids = Named({{{100, 500}, u"Alpha"}, {{400, 500}, u"Beta"}, {{700, 500}, u"Gamma"}});
  Disp().LDAttrib[6] = 1;
  layer->AddUnion(4, 1, 3, ids.data());
  layer->SetUnionPilot(4, 1, ids[1], false);
  Start();
  mode->Block()[DispModeBlockAt::Union] = 1;
  Draw(421);
  EXPECT_EQ(Texts(), std::vector<std::string>{"\"Beta\""});
  layer->GetPnt(ids[1])->Pos = _FPOINT{400, 5000, 0};  // the pilot leaves the view
  Start();
  mode->Block()[DispModeBlockAt::Union] = 1;
  Draw(421);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(PointLabelTest, DrawnLastToFirstOnlyTheHigherNumberIsLabelled) {
  Named({{{500, 500}, u"Low"}, {{503, 500}, u"High"}, {{800, 500}, u"Far"}});
  Disp().LDAttrib[4] = 1;
  Start();
  Draw(421);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"\"Far\"", "\"High\""}));
}

TEST(HtmlTableKey, TheSizeFollowsTheLayerScaleUnlessFixed) {
  EXPECT_EQ(ScaleHtmlTableText(u"@HtmlTable1@Size=20", false, 1000, 2000), u"@HtmlTable1@Size=10");
  EXPECT_EQ(ScaleHtmlTableText(u"@HtmlTable1@Size=20", true, 1000, 2000), u"@HtmlTable1@Size=20");
  EXPECT_EQ(ScaleHtmlTableText(u"@HtmlTable2@Width=30@BG=ff00@QD=0", false, 1000, 1000),
            u"@HtmlTable2@Size=30@BG=00ff00");
}

}  // namespace
