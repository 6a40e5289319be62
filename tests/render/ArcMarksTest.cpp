// Vertex marks, direction arrows and label-point dots of the arc painter, through the
// recording context.
#include <cstring>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "render/paint/arcs/ArcMarks.h"
#include "tests/render/ArcTestSupport.h"

using namespace arc_test;

namespace {

class ArcMarksTest : public ArcTest {
 protected:
  void SetUp() override {
    ArcTest::SetUp();
    Disp(0).LDShape[1] = Disp(0).LDShape[2] = Disp(0).LDShape[3] = 1;
    project.sysEnv.vertexMetric = 2.0;
    project.sysEnv.arrowMetric = 3.0;
  }
  // The parts of the batched segment calls, as "(x,y) (x,y)" each.
  std::vector<std::string> Segments() const {
    std::vector<std::string> out;
    for (const gfx::RecordedCall& c : dc.Calls()) {
      if (c.name != "PolyPolyline" && c.name != "Polyline") continue;
      size_t start = 0;
      while (start < c.args.size()) {
        size_t end = c.args.find(" / ", start);
        if (end == std::string::npos) end = c.args.size();
        out.push_back(c.args.substr(start, end - start));
        start = end + 3;
      }
    }
    return out;
  }
  void DrawOnly(int section) {
    // flags: ArcLine, ArcVertex, ArcArrow; LDShape[0] off so that no lines are drawn.
    Disp(0).LDShape[0] = 0;
    std::array<uint8_t, 4> f = {0, 0, 0, 0};
    f[size_t(section)] = 1;
    if (section == 0) Disp(0).LDShape[1] = Disp(0).LDShape[2] = 0;
    Start();
    Draw(101, 0, f);
  }
  // An arc-arrow field (switched on as a label field) with three specs per arc.
  void AddArrowField() {
    db->AddFieldNamed(kVltTypeArcArrow, u"arrows", 0, 140);
    // The display mode's own field switches decide which label fields count.
    LayerDispField f;
    f.DispKeyF = 1;
    entry.Fields[size_t(VltItemTypeToIndex(1))] = {f};
  }
  void SetArrows(int32_t arc, const float sizes[3], int32_t style = 1) {
    uint8_t v[140] = {};
    const int32_t size = 140;
    std::memcpy(v, &size, 4);
    for (int k = 0; k < 3; ++k) {
      uint8_t* s = v + 4 + 40 * k;
      std::memcpy(s, &style, 4);
      const uint32_t colour = 0x0000FF;
      std::memcpy(s + 4, &colour, 4);
      std::memcpy(s + 8, &sizes[k], 4);
    }
    db->SetValue(db->FindField(u"arrows"), arc, v, 0, 140);
  }
};

TEST_F(ArcMarksTest, HaloColourShiftsEachChannel) {
  EXPECT_EQ(HaloColor(0x000000), 0x7E7E7Eu);
  EXPECT_EQ(HaloColor(0xFFFFFF), 0x7D7D7Du);
  EXPECT_EQ(HaloColor(0x102030), 0x8E9EAEu);
}

TEST_F(ArcMarksTest, InteriorVerticesGetCrossesOfTheVertexSize) {
  AddArc({{100, 100}, {200, 100}});
  AddArc({{100, 500}, {200, 500}, {300, 500}, {400, 500}, {500, 500}});
  DrawOnly(1);
  const std::vector<std::string> expected = {
      "(196,496) (205,505)", "(196,504) (205,495)", "(296,496) (305,505)",
      "(296,504) (305,495)", "(396,496) (405,505)", "(396,504) (405,495)",
  };
  EXPECT_EQ(Segments(), expected) << dc.Dump();
}

TEST_F(ArcMarksTest, HaloDrawsEachDiagonalFourTimesShiftedThenOnce) {
  project.sysEnv.vertexPattern = 1;
  AddArc({{100, 500}, {200, 500}, {300, 500}});
  DrawOnly(1);
  EXPECT_EQ(dc.Calls("LineTo").size(), 10u) << dc.Dump();
  // A blank arc is never outlined: back to the batch.
  dc.Clear();
  layer->GetArc(1)->Flags |= kArcBlank;
  Draw(101, 0, {0, 1, 0, 0});
  EXPECT_TRUE(dc.Calls("LineTo").empty());
  EXPECT_EQ(Segments().size(), 2u);
}

TEST_F(ArcMarksTest, DefaultArrowHeadAtTheEnd) {
  AddArc({{100, 500}, {300, 500}});
  AddArc({{100, 300}, {300, 300}, {300, 300}});  // last two points coincide
  DrawOnly(2);
  // A = 11 pixels; the barbs are 1.3 A = 14.3 long, 20 degrees off the line.
  EXPECT_EQ(Segments(), (std::vector<std::string>{"(300,500) (287,496)", "(300,500) (287,504)"})) << dc.Dump();
}

TEST_F(ArcMarksTest, ArrowKeysAtJoinedNodesAndWithoutDefault) {
  AddArrowField();
  const int32_t a = AddArc({{100, 500}, {300, 500}});
  const int32_t b = AddArc({{300, 500}, {300, 700}});  // shares a's end node
  layer->MergeNodes(layer->GetArc(a)->N2, layer->GetArc(b)->N1, 0, 0);
  ASSERT_EQ(layer->GetArc(a)->N2, layer->GetArc(b)->N1) << "arcs share a node";
  layer->SetKeyInt(u"結合ノード側アーク矢印なし", 1);
  DrawOnly(2);
  // a ends at the joined node: no head; b's end is free.
  EXPECT_EQ(Segments(), (std::vector<std::string>{"(300,300) (296,313)", "(300,300) (304,313)"})) << dc.Dump();
  // With arrows from the attribute: a keeps its start arrow, loses its end arrow.
  dc.Clear();
  const float sizes[3] = {2, 0, 2};
  SetArrows(a, sizes);
  Draw(101, 0, {0, 0, 1, 0});
  const std::string all = dc.Dump();
  EXPECT_NE(all.find("(100,500)"), std::string::npos) << all;
  EXPECT_EQ(all.find("(300,500)"), std::string::npos) << all;
  // No default heads at all: b draws nothing, a still its attribute arrow.
  dc.Clear();
  layer->SetKeyInt(u"デフォルトアーク矢印なし", 1);
  Draw(101, 0, {0, 0, 1, 0});
  const std::string noDefault = dc.Dump();
  EXPECT_EQ(noDefault.find("(300,300)"), std::string::npos) << noDefault;
  EXPECT_NE(noDefault.find("(100,500)"), std::string::npos) << noDefault;
}

TEST_F(ArcMarksTest, ArrowSpecOfSizeZeroIsSkipped) {
  AddArrowField();
  const int32_t a = AddArc({{100, 500}, {200, 500}, {300, 500}});
  const float sizes[3] = {0, 2, 2};
  SetArrows(a, sizes);
  DrawOnly(2);
  const std::string all = dc.Dump();
  EXPECT_EQ(all.find("(100,500)"), std::string::npos) << all;
  EXPECT_NE(all.find("(300,500)"), std::string::npos) << all;
  EXPECT_NE(all.find("#FF0000"), std::string::npos) << "in the arrow style's colour: " << all;
}

TEST_F(ArcMarksTest, BlankArcsArrowsInTheBackgroundColour) {
  AddArc({{100, 500}, {300, 500}}, 0, kArcBlank);
  DrawOnly(2);
  const auto calls = dc.Calls("PolyPolyline");
  ASSERT_EQ(calls.size(), 1u) << dc.Dump();
  EXPECT_NE(calls[0].state.find("#EEEEEE"), std::string::npos) << calls[0].state;
  // Never outlined, even with the halo on.
  dc.Clear();
  project.sysEnv.arrowPattern = 1;
  Start();
  Draw(101, 0, {0, 0, 1, 0});
  EXPECT_TRUE(dc.Calls("LineTo").empty()) << dc.Dump();
  EXPECT_EQ(Segments().size(), 2u) << dc.Dump();
  layer->GetArc(1)->Flags &= ~kArcBlank;  // the same head of an ordinary arc is outlined
  Draw(101, 0, {0, 0, 1, 0});
  EXPECT_EQ(dc.Calls("LineTo").size(), 10u) << dc.Dump();
  layer->GetArc(1)->Flags |= kArcBlank;
  // Arrows from the attribute are white.
  AddArrowField();
  const float sizes[3] = {0, 0, 2};
  SetArrows(1, sizes);
  dc.Clear();
  Start();
  Draw(101, 0, {0, 0, 1, 0});
  const std::string all = dc.Dump();
  EXPECT_NE(all.find("#FFFFFF"), std::string::npos) << all;
  EXPECT_EQ(all.find("#FF0000"), std::string::npos) << all;
}

TEST_F(ArcMarksTest, DotsSwitchBrushesWithTheBlankState) {
  AddArc({{100, 100}, {300, 100}});
  AddArc({{100, 200}, {300, 200}}, 0, kArcBlank);
  AddArc({{100, 300}, {300, 300}});
  AddArc({{100, 400}, {300, 400}}, 0, kArcBlank);
  DrawOnly(0);
  const auto dots = dc.Calls("Ellipse");
  ASSERT_EQ(dots.size(), 4u) << dc.Dump();
  // r = 6 at 96 dpi (ArrowMetric 3 mm is the diameter).
  EXPECT_EQ(dots[0].args, "194,894,207,907");
  const char* brushes[] = {"#120100", "#EEEEEE", "#120100", "#EEEEEE"};
  for (int i = 0; i < 4; ++i) EXPECT_NE(dots[size_t(i)].state.find(brushes[i]), std::string::npos) << dots[size_t(i)].state;
}

TEST_F(ArcMarksTest, DotsAreAntiAliasedUnlessTheLayerSaysNoGdiplus) {
  std::unique_ptr<KwGdiContext> gdip = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(gdip);
  KwGdiLib::GetInstance()->SetUseForLines(1);
  AddArc({{100, 100}, {300, 100}});
  Disp(0).LDShape[0] = 0;
  Disp(0).LDShape[1] = Disp(0).LDShape[2] = 0;
  auto dotsWith = [&](uint8_t noGdiplus) {
    Disp(0).NoGdiplus = noGdiplus;
    dc.Clear();
    mode.ClearLayerDispModes();
    mode.AddLayerDispMode(entry);
    paint.Setup(gdip.get(), &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 96, 2500);
    paint.SetDisplayMode(&mode);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(layer);
    Draw(101, 0, {1, 0, 0, 0});
    std::string out;
    for (const auto& c : dc.Calls())
      if (c.name.find("Ellipse") != std::string::npos) out += c.context + " " + c.name + ";";
    return out;
  };
  EXPECT_EQ(dotsWith(1), "dc Ellipse;");
  const std::string anti = dotsWith(0);
  EXPECT_EQ(anti.rfind("gp ", 0), 0u) << anti;
  KwGdiLib::DeleteInstance();
}

}  // namespace
