// The draw-step dispatcher and the per-layer draw order, observed as the sequence of
// painter and neighbour calls on a three-layer project.
#include <string>
#include <vector>

#include "platform/gfx/RecordingDC.h"
#include "render/label/VltTextPainter.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;
using paint_test::RecordingNeighbours;

// Logs every item painter call as "step layer set handler".
class RecPaint : public VltPaint {
 public:
  explicit RecPaint(std::vector<std::string>& log) : m_log(log) {}
  void DrawArcs(const uint8_t*, int32_t set, int32_t code) override { Log(set, code); }
  void DrawNodes(const uint8_t*, int32_t set, int32_t code) override { Log(set, code); }
  void DrawPoints(const uint8_t*, int32_t set, int32_t code) override { Log(set, code); }
  void DrawPolygons(const uint8_t*, int32_t set, int32_t code, std::vector<_FPOINT>**) override { Log(set, code); }
  void SetOrder(const DrawOrderCodes& order) { m_drawOrder = order; }

 private:
  void Log(int32_t set, int32_t code) {
    m_log.push_back(std::to_string(GetCurrentStep()) + " " + KwUtf16ToUtf8(GetCurrentDrawLayer()->GetName()) + " s" +
                    std::to_string(set) + " h" + std::to_string(code));
  }
  std::vector<std::string>& m_log;
};

class DispatchTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    a = &project.Add(u"A");  // current
    b = &project.Add(u"B");
    c = &project.Add(u"C");
    DispModeBlock& blk = mode.Block();
    for (int set : {DispModeBlockAt::Foreground, DispModeBlockAt::Background})
      for (int at : {DispFlagAt::ArcLine, DispFlagAt::ArcAttrib, DispFlagAt::TNode, DispFlagAt::NodeAttrib,
                     DispFlagAt::Pnt, DispFlagAt::PntAttrib, DispFlagAt::PolFill})
        blk.FlagSet(set)[at] = 1;
    project.mode = &mode;
    neighbours = &Record();
    neighbours->then = [this](VltPaint&, const std::string& call) { log.push_back(call); };
    SetUpView(paint, &dc);
  }
  // Runs one step code through the dispatcher with the project's draw list.
  std::vector<std::string> Step(uint16_t code, bool layerMode = false) {
    log.clear();
    std::vector<VltPaintLayerEntry> list;
    if (!emptyList) paint.BuildLayerDrawList(&project, list, {});
    VltPaintCells cells(list.size() + 1);
    paint.SetCurrentStep(code);
    if (layerMode)
      paint.DrawLayerSteps(list, &cells, nullptr);
    else
      paint.DrawStep(list, &cells, nullptr);
    return log;
  }
  static void AddPolygon(VltLayer& layer) {
    ASSERT_EQ(layer.ReservePols(1), 1);
    layer.Pols().Items[++layer.Pols().Count].State = kVltLive;
  }

  RecordingNeighbours* neighbours = nullptr;
  VltDispMode mode;
  gfx::RecordingDC dc;
  std::vector<std::string> log;
  RecPaint paint{log};
  VltLayer *a = nullptr, *b = nullptr, *c = nullptr;
  bool emptyList = false;
};

using Log = std::vector<std::string>;

TEST_F(DispatchTest, OtherLayersLastToFirstThenTheCurrentLayerWithItsOwnSwitches) {
  EXPECT_EQ(Step(101), (Log{"101 C s1 h101", "101 B s1 h101"}));
  EXPECT_EQ(Step(1101), (Log{"1101 A s0 h101"}));
  EXPECT_EQ(Step(1421), (Log{"1421 A s0 h421"}));
  // A switch that is off in one set only.
  mode.Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::Pnt] = 0;
  EXPECT_EQ(Step(401), Log{});
  EXPECT_EQ(Step(1401), (Log{"1401 A s0 h401"}));
  // Steps without an item handler draw nothing per layer.
  EXPECT_EQ(Step(311), Log{});
  EXPECT_EQ(Step(1311), Log{});
}

TEST_F(DispatchTest, AnEmptyListRunsOnlyTheCurrentLayerPass) {
  emptyList = true;
  EXPECT_EQ(Step(101), Log{});
  EXPECT_EQ(Step(1101), (Log{"1101 A s0 h101"}));
}

TEST_F(DispatchTest, HiddenEntriesAndTheCurrentLayerAreNotDrawnByTheListPasses) {
  c->SetStatus(0);
  EXPECT_EQ(Step(121), (Log{"121 B s1 h121"}));
  project.current = b;  // B now comes only in the current-layer pass
  EXPECT_EQ(Step(121), (Log{"121 A s1 h121"}));
  EXPECT_EQ(Step(1121), (Log{"1121 B s0 h121"}));
}

TEST_F(DispatchTest, PolygonFillLevelChoosesTheFillStep) {
  for (VltLayer* l : {a, b, c}) AddPolygon(*l);
  b->PolFillLevel = 2;
  a->PolFillLevel = 2;
  EXPECT_EQ(Step(301), (Log{"301 C s1 h301"}));
  EXPECT_EQ(Step(303), (Log{"303 B s1 h303"}));
  EXPECT_EQ(Step(1301), Log{});
  EXPECT_EQ(Step(1303), (Log{"1303 A s0 h303"}));
  // A layer without polygons draws no fill.
  VltLayer& empty = project.Add(u"D");
  (void)empty;
  EXPECT_EQ(Step(301), (Log{"301 C s1 h301"}));
}

TEST_F(DispatchTest, EachStepReachesItsNeighbourAndLayersOnlyModeKeepsOnlyTheOverlaySteps) {
  mode.Block()[DispModeBlockAt::Grid] = 1;
  mode.Block()[DispModeBlockAt::Wai] = 1;
  mode.Block()[DispModeBlockAt::BkPicture] = 1;
  mode.Block()[DispModeBlockAt::WaLine] = 1;
  const std::vector<std::pair<uint16_t, Log>> shown = {
      {2, {"DrawGrid A"}},
      {21, {"DrawWaiLayers 0 A"}},
      {22, {"DrawWaiLayers 1 A"}},
      {31, {"DrawHMeshes A"}},
      {33, {"DrawTins A"}},
      {41, {"DrawWebMapLayers A"}},
      {42, {"DrawCJTiles A", "DrawCJTiles2 A"}},
      {43, {"DrawWMTSLayers A"}},
      {45, {"DrawPaintImages A"}},
      {601, {"DrawRangePolygon A"}},
      {603, {"DrawRangeLine A"}},
      {604, {"DrawRangePolygons A"}},
      {901, {"DrawPictures 0 A"}},
      {904, {"DrawPictures 3 A"}},
      {811, {"DrawVectorTiles A"}},
      {602, {"DrawFlagMarks A", "DrawNumberedMarks A"}},
      {8001, {"DrawUserShapes A"}},
      {8101, {"DrawScaleBar 0 A"}},
      {8102, {"DrawLayerOverlay A"}},
      {8103, {"DrawQRMap A"}},
      {8201, {"DrawEShapes A"}},
      {61, {"DrawPointClouds A"}},
      {1, {"DrawLayerFrame 1 C", "DrawLayerFrame 1 B"}},
      {1001, {"DrawLayerFrame 0 A"}},
      {511, {"DrawKeyLinkedLayer 1 511 C", "DrawKeyLinkedLayer 1 511 B"}},
      {523, {"DrawMeshCells 1 523 C", "DrawMeshCells 1 523 B"}},
      {312, {"DrawPolygonLabelPoints 1 C", "DrawPolygonLabelPoints 1 B"}},
      {1313, {"DrawItemCharts 0 A"}},
      {702, {"DrawVertexMarks 1 C", "DrawVertexMarks 1 B"}},
  };
  for (const auto& [code, expected] : shown) EXPECT_EQ(Step(code), expected) << code;
  paint.SetLayersOnly(1);
  for (const auto& [code, expected] : shown) {
    const bool kept = code == 602 || code == 61 || code >= 8001 || code == 312 || code == 1313 || code == 702;
    EXPECT_EQ(Step(code), kept ? expected : Log{}) << code;
  }
  EXPECT_EQ(Step(101), (Log{"101 C s1 h101", "101 B s1 h101"}));  // items still draw
}

TEST_F(DispatchTest, NoPrintLayersAreSkippedOnlyWhenPrinting) {
  b->SetKeyInt(u"NoPrint", 1);
  EXPECT_EQ(Step(111), (Log{"111 C s1 h111", "111 B s1 h111"}));
  paint.SetPrintOutput(1);
  EXPECT_EQ(Step(111), (Log{"111 C s1 h111"}));
}

TEST_F(DispatchTest, ScaleControlSkipsListLayersOutsideTheirRange) {
  mode.Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::ScaleCtrl] = 1;
  ScaleDispControl range;
  range.Ctrl = 3;
  range.MinDenomi = 1000;  // shown only up to 1:1000; the view is 1:2500
  c->SetScaleDispControl(range);
  EXPECT_EQ(Step(101), (Log{"101 B s1 h101"}));
}

TEST_F(DispatchTest, WideAreaStepsNeedTheWaLineSwitch) {
  mode.Block()[DispModeBlockAt::WaLine] = 1;
  EXPECT_EQ(Step(821), (Log{"DrawVectorTiles A"}));
  mode.Block()[DispModeBlockAt::WaLine] = 0;
  EXPECT_EQ(Step(821), Log{});
}

TEST_F(DispatchTest, ControlPointsOnlyForTheCurrentLayer) {
  EXPECT_EQ(Step(1991), (Log{"DrawControlPoints 1991 A"}));
  EXPECT_EQ(Step(1992), (Log{"DrawControlPoints 1992 A"}));
  mode.Block()[DispModeBlockAt::HideBpos] = 1;
  mode.Block()[DispModeBlockAt::HMeshText] = 1;
  EXPECT_EQ(Step(1991), (Log{"DrawHMeshText A"}));
  EXPECT_EQ(Step(991), Log{});
}

TEST_F(DispatchTest, LayerOrderKeyDrawsOnlyTheNamedKindsInItsOrder) {
  EXPECT_EQ(VltPaint::BuildLayerDrawOrder(u"").size(), 0u);
  EXPECT_EQ(VltPaint::BuildLayerDrawOrder(u"nothing useful").size(), 2u);
  b->SetKey(u"@DrawOrder", u"pnt;arc");
  c->SetKey(u"@DrawOrder", u"Node");
  a->SetKey(u"@DrawOrder", u"PNT");
  mode.Block()[DispModeBlockAt::DrawLayerMode] = 1;
  const Log expected = {"DrawKeyLinkedLayer 1 511 C",
                        "DrawKeyLinkedLayer 1 512 C",
                        "9001 C s1 h201",
                        "9001 C s1 h211",
                        "9001 C s1 h221",
                        "DrawKeyLinkedLayer 1 511 B",
                        "DrawKeyLinkedLayer 1 512 B",
                        "9001 B s1 h401",
                        "9001 B s1 h411",
                        "9001 B s1 h421",
                        "9001 B s1 h101",
                        "9001 B s1 h111",
                        "9001 B s1 h121",
                        "DrawKeyLinkedLayer 0 511 A",
                        "DrawKeyLinkedLayer 0 512 A",
                        "9001 A s0 h401",
                        "9001 A s0 h411",
                        "9001 A s0 h421"};
  EXPECT_EQ(Step(9001, true), expected);
  EXPECT_EQ(paint.GetLayerStepCode(), 421);
  // Other codes draw nothing per layer in this mode.
  EXPECT_EQ(Step(101, true), Log{});
  EXPECT_EQ(Step(1101, true), Log{});
}

TEST_F(DispatchTest, LayerModeRunsThePaintsOrderWithoutCurrentLayerCodes) {
  paint.SetOrder({{0, 0, 1101}, {0, 0, 101}, {1, 0, 401}, {0, 0, 1992}, {0, 0, 1991}, {0, 0, 311}});
  c->SetStatus(0);
  const Log expected = {"9001 B s1 h101", "9001 A s0 h101", "DrawControlPoints 1991 A"};
  EXPECT_EQ(Step(9001, true), expected);
}

TEST_F(DispatchTest, ALayerListMissesNoLayerAndTakesTheOverrides) {
  std::vector<VltPaintLayerEntry> list;
  b->SetStatus(0);
  ASSERT_EQ(paint.BuildLayerDrawList(&project, list, {{c->GetId(), 0}, {b->GetId(), 2}, {a->GetId(), -5}}), 3);
  EXPECT_EQ(list[0].value, -1);
  EXPECT_EQ(list[1].value, 2);
  EXPECT_EQ(list[2].value, 0);
  project.extraLayerCount = 1;  // an id that finds no layer
  ASSERT_EQ(paint.BuildLayerDrawList(&project, list, {}), 4);
  EXPECT_EQ(list[3].layer, nullptr);
  EXPECT_EQ(list[3].value, 0);
}

// A label queued for the aligned flush, as an arc painter does with placement on.
void QueueLabel(VltPaint& paint, gfx::DC& dc) {
  LOGFONTW font;
  font.lfHeight = -20;
  paint.TextPainter().DrawLabel(dc, POINT{100, 100}, u"AB", font, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 1.0, 0, 0, 0, 0,
                                1.0, 0, 0, 0, 0, nullptr);
}

TEST_F(DispatchTest, QueuedLabelsAreDrawnAt9999OnlyWithAlignment) {
  for (int align : {0, 1}) {
    mode.Block()[DispModeBlockAt::ChukiAlign] = uint8_t(align);
    QueueLabel(paint, dc);
    dc.Clear();
    Step(9999);
    EXPECT_EQ(!dc.Calls().empty(), align == 1) << align;
  }
}

TEST_F(DispatchTest, WithAlignmentEachLayersLabelsComeBeforeTheNextLayer) {
  mode.Block()[DispModeBlockAt::DrawLayerMode] = 1;
  for (VltLayer* l : {a, b, c}) l->SetKey(u"@DrawOrder", u"Arc");
  c->SetStatus(0);
  // B's key-linked step queues one label; the log shows whether output came before A.
  size_t before = 0;
  neighbours->then = [&](VltPaint& p, const std::string& call) {
    if (call == "DrawKeyLinkedLayer 1 512 B") QueueLabel(p, dc);
    if (call == "DrawKeyLinkedLayer 0 511 A") before = dc.Calls().size();
  };
  for (int align : {0, 1}) {
    mode.Block()[DispModeBlockAt::ChukiAlign] = uint8_t(align);
    dc.Clear();
    before = 0;
    Step(9001, true);
    EXPECT_EQ(before > 0, align == 1) << align;
  }
}

}  // namespace
