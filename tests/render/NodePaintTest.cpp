// Node drawing: marks, symbols (bitmap, QR code, sizes, limits, overlays), halos, breaks,
// label offsets and circle fields.
#include <gtest/gtest.h>

#include "model/layer/VltLayer.h"
#include "render/ItemPaintTestSupport.h"
#include "render/paint/points/VltPaintItemSteps.h"

using namespace item_test;

namespace {

class NodePaintTest : public ItemPaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    SetUpLayer(2);
  }
  // A node with `arcs` arc slots at world (x, y), drawn at device (x, 1000 - y).
  int32_t Node(double x, double y, int32_t arcs, int32_t code = 0, uint32_t flags = 0) {
    const _FPOINT p{x, y, 0};
    const int32_t id = layer->AddNode(1, arcs, &p, -1);
    layer->GetNode(id)->Flags = flags;
    db->SetInt(0, id, code);
    return id;
  }
  void Draw(int32_t step = 201, std::array<uint8_t, 4> flags = {1, 1, 0, 1}) { paint.DrawNodes(flags.data(), 0, step); }
};

TEST_F(NodePaintTest, EndNodesGetSquaresOfHalfSizeTAndOthersCirclesOfHalfSizeJ) {
  Disp().LDShape[0] = Disp().LDShape[1] = 1;
  Node(100, 900, 1);
  Node(300, 900, 2);
  Node(500, 900, 0);
  Start();
  Draw();
  // NodeMetric 2.5 mm at 96 dpi: J = 5, T = 4; the shapes span x - k to x + k + 1.
  EXPECT_EQ(BoxOf(kEnd).left, 96);
  EXPECT_EQ(BoxOf(kEnd).right, 105);
  ASSERT_EQ(dc->Calls("Rectangle").size(), 1u);
  ASSERT_EQ(CallsWithPen("Ellipse", kJunction), 2);
  const RECT j = BoxOf(kJunction);
  EXPECT_NEAR(j.left, 295, 1);
  EXPECT_NEAR(j.right, 506, 1);
}

TEST_F(NodePaintTest, NothingIsDrawnOutsideTheDisplayScaleRangeOrWithoutNodes) {
  Disp().LDShape[0] = Disp().LDShape[1] = 1;
  Start();
  Draw();
  EXPECT_TRUE(dc->Calls().empty());
  Node(100, 900, 1);
  ScaleDispControl c{1, 10000, 0};  // shown from 1:10000 to larger scales only
  std::memcpy(Disp().OptionsB.data(), &c, 12);
  Start(96, 50000);
  paint.SetScaleRangeControl(1);
  Draw();
  EXPECT_TRUE(dc->Calls("Rectangle").empty());
}

TEST_F(NodePaintTest, AZeroAlphaSkipsTheSymbolButKeepsTheMark) {
  Disp().LDShape[1] = Disp().LDShape[2] = 1;
  const int32_t alpha = AddSubKey(kVltTypeAlpha, u"A");
  PntPat p = BitmapPattern(5, SolidDib(10, 10, 0x123456));
  itemParams.AddPntPats(&p, 1, 0);
  const int32_t a = Node(100, 900, 2, 5), b = Node(300, 900, 2, 5);
  db->SetInt(alpha, a, 0);
  db->SetInt(alpha, b, 100);
  Start();
  Draw();
  const RECT box = BoxOf(0x123456);
  EXPECT_EQ(box.left, 295);
  EXPECT_EQ(box.right, 305);
  EXPECT_EQ(CallsWithPen("Ellipse", kJunction), 2);
}

TEST_F(NodePaintTest, AQrCaptionDrawsTheFieldAsAQrCodeOrTheOwnBitmapWhenEmpty) {
  Disp().LDShape[2] = 1;
  db->AddFieldNamed(kVltTypeString, u"TEXT", 0, 32);
  PntPat p = BitmapPattern(5, SolidDib(16, 16, 0x3060A0), 2);
  p.SetCaption(u"QR QRCode=TEXT");
  itemParams.AddPntPats(&p, 1, 0);
  std::vector<std::string> asked;
  Install(std::make_shared<paint_test::FakeQrEncoder>()).make = [&](KwStringView text, int32_t level, int32_t margin) {
    asked.push_back(KwUtf16ToUtf8(KwString(text)) + " " + std::to_string(level) + " " + std::to_string(margin));
    return std::make_shared<std::vector<uint8_t>>(SolidDib(25, 25, 0x00AA00));
  };
  Node(100, 900, 2, 5);
  const int32_t withText = Node(500, 500, 2, 5);
  db->SetValueText(1, withText, u"hello", 0);
  Start();
  Draw();
  EXPECT_EQ(asked, std::vector<std::string>{"hello 2 2"});
  const RECT own = BoxOf(0x3060A0);  // 16 px at factor 2, centred on (100, 100)
  EXPECT_EQ(own.right - own.left, 32);
  EXPECT_EQ((own.left + own.right) / 2, 100);
  // 12.5 mm x factor 2 at 96 dpi, centred on (500, 500).
  const RECT qr = BoxOf(0x00AA00);
  EXPECT_NEAR(qr.right - qr.left, 12.5 / 25.4 * 96 * 2, 2);
  EXPECT_NEAR((qr.left + qr.right) / 2.0, 500, 2);
  EXPECT_NEAR((qr.top + qr.bottom) / 2.0, 500, 2);
}

TEST_F(NodePaintTest, ASizeValueIsAFactorOrMillimetresByTheSizeFactorKey) {
  Disp().LDShape[2] = 1;
  const int32_t size = AddSubKey(kVltTypeReal, u"S");
  PntPat p = BitmapPattern(5, SolidDib(10, 10, 0x3060A0), 3);  // the factor gives way to the size
  itemParams.AddPntPats(&p, 1, 0);
  db->SetDouble(size, Node(500, 500, 2, 5), 2);
  struct Case {
    int32_t key;
    double width;
  } cases[] = {{1, 20}, {0, 2 / 25.4 * 96}, {7, 30}};
  for (const Case& c : cases) {
    db->SetKeyInt(u"@SizeFactor", c.key);
    Start();
    Draw();
    const RECT r = BoxOf(0x3060A0);
    EXPECT_NEAR(r.right - r.left, c.width, 1) << c.key;
  }
}

TEST_F(NodePaintTest, SymbolsBelowTheMinimumAreHiddenOrEnlarged) {
  Disp().LDShape[2] = 1;
  PntPat p = BitmapPattern(5, SolidDib(5, 5, 0x3060A0));
  itemParams.AddPntPats(&p, 1, 0);
  Node(500, 500, 2, 5);
  env.symbolLimitTag = 96;
  env.symbolMinMm = 3;
  env.symbolMinHide = 1;
  Start();
  Draw();
  EXPECT_EQ(BoxOf(0x3060A0).left, -1);
  env.symbolMinHide = 0;
  Start();
  Draw();
  const RECT r = BoxOf(0x3060A0);
  EXPECT_NEAR(r.right - r.left, 3 / 25.4 * 96, 1);
}

TEST_F(NodePaintTest, OverlayPatternsDrawAfterTheBaseAndCatchAllsAreDropped) {
  Disp().LDShape[2] = 1;
  PntPat pats[] = {BitmapPattern(5, SolidDib(6, 6, 0x0000AA)), BitmapPattern(5, SolidDib(12, 12, 0x00AA00)),
                   BitmapPattern(5, SolidDib(20, 20, 0xAA0000))};
  pats[0].OverlayOrder = 2;
  pats[2].Range0 = INT32_MIN;
  pats[2].Range1 = INT32_MAX;
  itemParams.AddPntPats(pats, 3, 0);
  Node(500, 500, 2, 5);
  Start();
  Draw();
  EXPECT_EQ(surface->At(500, 500), 0x0000AAu);  // the overlay lies on top
  EXPECT_EQ(BoxOf(0x00AA00).right - BoxOf(0x00AA00).left, 12);
  EXPECT_EQ(BoxOf(0xAA0000).left, -1);
}

TEST_F(NodePaintTest, HalosRingPlainMarksButNeverMarkedOnes) {
  Disp().LDShape[0] = 1;
  env.tNodePattern = 1;
  Node(100, 900, 1);
  Node(300, 900, 1, 0, 0x1);
  Start();
  Draw();
  const COLORREF halo = 0x7E3E7E;  // each channel of the end pen's colour + 126
  EXPECT_EQ(CallsWithPen("Rectangle", halo), 4);
  EXPECT_EQ(CallsWithPen("Rectangle", kEnd), 1);
  EXPECT_EQ(CallsWithPen("Rectangle", kHighlight), 1);
  const auto rects = dc->Calls("Rectangle");
  ASSERT_EQ(rects.size(), 6u);
  EXPECT_EQ(rects[4].snapshot.pen.Log().brush.color, kEnd);  // the mark itself comes last
}

TEST_F(NodePaintTest, ABreakDuringTheSymbolPassStopsBeforeTheMarks) {
  Disp().LDShape[0] = Disp().LDShape[2] = 1;
  Node(100, 900, 1);
  for (int cancelFrom : {1000, 1}) {  // a break stays with the paint
    CountingPoller poller(cancelFrom);
    Start();
    paint.SetCancelPoller(&poller);
    Draw();
    EXPECT_EQ(dc->Calls("Rectangle").size(), cancelFrom == 1 ? 0u : 1u) << cancelFrom;
  }
}

TEST_F(NodePaintTest, MarkedNodesAreCollectedForTheMarkStep) {
  Disp().LDShape[0] = 1;
  collect = 1;
  Node(100, 900, 1, 0, 0x20000);
  Node(300, 900, 1);
  Start();
  Draw();
  ASSERT_EQ(paint.SelectionMarks(2).size(), 1u);
  EXPECT_EQ(paint.SelectionMarks(2)[0].x, 100);
}

TEST_F(NodePaintTest, CircleFieldsStopAtTheFirstEmptyEntry) {
  db->AddFieldNamed(kVltTypeCircle, u"A", 0, 0);
  db->AddFieldNamed(kVltTypeCircle, u"B", 0, 0);
  Node(100, 900, 2);
  // The display mode lists A and B but switches B off: the table holds A alone.
  entry.Fields[size_t(VltItemTypeToIndex(2))].resize(3);
  entry.Fields[size_t(VltItemTypeToIndex(2))][1].DispKeyF = 1;
  const auto& circles = Install(std::make_shared<paint_test::CircleFieldLog>());
  Start();
  Draw(211);
  EXPECT_EQ(circles.drawn, std::vector<int32_t>{101});
}

// Label offsets clear the node mark (J) and the symbol box, under the label limits.
TEST_F(NodePaintTest, LabelOffsetsClearTheMarkAndTheSymbol) {
  const uint8_t flags[4] = {1, 1, 0, 1};
  const int32_t bare = Node(500, 500, 1);
  PntPat pats[] = {BitmapPattern(5, SolidDib(20, 10, 0x3060A0)), BitmapPattern(6, SolidDib(40, 40, 0x3060A0))};
  itemParams.AddPntPats(pats, 2, 0);
  const int32_t small = Node(500, 500, 2, 5), big = Node(500, 500, 2, 6);
  struct Case {
    int32_t node;
    bool marks;
    double margin, maxMm;
    int32_t maxHide;
    int32_t x, y;
  } cases[] = {
      {bare, true, 0, 0, 0, 5, 5}, {bare, true, 0.5, 0, 0, 7, 7}, {small, false, 0, 0, 0, 10, 5},
      {big, false, 0, 4, 0, 7, 7}, {big, false, 0, 4, 1, 0, 0},   {big, true, 0, 4, 1, 5, 5},
  };
  for (const Case& k : cases) {
    db->SetKeyDouble(u"TextOffsetMargin", k.margin);
    env.symbolLimitTag = k.maxMm > 0 ? 96 : 0;
    env.symbolMaxMm = k.maxMm;
    env.symbolMaxHide = k.maxHide;
    Start();
    NodeStepContext c(paint, flags, 0);
    ASSERT_TRUE(c.valid);
    const int32_t j = k.marks ? c.junctionHalf : 0;
    const POINT o = ItemLabelOffset(paint, c, 2, k.node, POINT{500, 500}, POINT{j, j}, true, true);
    EXPECT_EQ(o.x, k.x) << k.node << " " << k.margin << " " << k.maxMm;
    EXPECT_EQ(o.y, k.y) << k.node << " " << k.margin << " " << k.maxMm;
  }
}

// Three nodes of one union: each is labelled at its own place, the texts only at the
// member the anchor rule picks.
TEST_F(NodePaintTest, UnionMembersShareOneSetOfTexts) {
  db->AddFieldNamed(kVltTypeString, u"NAME", 0, 32);
  entry.Fields[size_t(VltItemTypeToIndex(2))].resize(2);
  entry.Fields[size_t(VltItemTypeToIndex(2))][1].DispKeyF = 1;
  Disp().LDAttrib[6] = 1;
  const char16_t* names[] = {u"Alpha", u"Beta", u"Gamma"};
  int32_t ids[3];
  for (int i = 0; i < 3; ++i) {
    ids[i] = Node(100 + 300 * i, 500, 2);
    db->SetValueText(1, ids[i], names[i], 0);
  }
  const int32_t lone = Node(500, 800, 2);
  db->SetValueText(1, lone, u"Lone", 0);
  layer->AddUnion(2, 1, 3, ids);
  layer->SetUnionPilot(2, 1, 2, false);
  Start();
  mode->Block()[DispModeBlockAt::Union] = 1;
  Draw(221);
  std::vector<std::string> texts;
  for (const auto& call : dc->Calls("TextOut")) texts.push_back(call.args.substr(call.args.find('"')));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"\"Beta\"", "\"Lone\""}));
}

TEST_F(NodePaintTest, WithoutShowSwitchesOrLabelFieldsNoLabelIsDrawn) {
  Node(100, 900, 2);
  Start();
  Draw(221);
  EXPECT_TRUE(dc->Calls("TextOut").empty());
  EXPECT_TRUE(dc->Calls("SelectObject").empty());
}

}  // namespace
