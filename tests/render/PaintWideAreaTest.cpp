// Wide-area vector drawing on a fake wide-area set built from in-memory layers.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/RecordingDC.h"
#include "render/paint/VltPaintWideArea.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;
using Log = std::vector<std::string>;

// Every item and label code of a drawn part, in draw-order position (the painters decide
// what each part has).
// The chart codes (113, 213, 413) go to the item-chart painters, not to these.
const Log kItems = {"part s1 h111", "part s1 h211", "part s1 h411", "part s1 h101", "part s1 h201", "part s1 h401"};
const Log kLabels = {"part s1 h121", "part s1 h221", "part s1 h421", "part s1 h321"};

class RecPaint : public VltPaint {
 public:
  explicit RecPaint(Log& log) : m_log(log) {}
  void DrawArcs(const uint8_t*, int32_t set, int32_t code) override { Log1(set, code); }
  void DrawNodes(const uint8_t*, int32_t set, int32_t code) override { Log1(set, code); }
  void DrawPoints(const uint8_t*, int32_t set, int32_t code) override { Log1(set, code); }
  void DrawPolygons(const uint8_t*, int32_t set, int32_t code, std::vector<_FPOINT>** cell) override {
    Log1(set, code);
    if (cell && !*cell) *cell = new std::vector<_FPOINT>(1);
  }

 private:
  void Log1(int32_t set, int32_t code) {
    m_log.push_back(KwUtf16ToUtf8(GetCurrentDrawLayer()->GetName()) + " s" + std::to_string(set) + " h" +
                    std::to_string(code));
  }
  Log& m_log;
};

// One slot of one entry whose part is an in-memory layer.
class FakeSlot : public VltPaintWideSlot {
 public:
  FakeSlot() {
    entry.kind = 1;
    entry.arcs = 1;
    entry.extent = _FRECT{0, 0, 1000, 1000};
    part.SetName(u"part");
  }
  int32_t GetEntryCount() const override { return 1; }
  const VltPaintWideEntry* GetEntry(int32_t) const override { return &entry; }
  bool IsLayerVisibleAtScale(int32_t, double) const override { return entryVisible; }
  std::vector<std::shared_ptr<VltLayer>> LoadParts(int32_t, const _FRECT&) override {
    return {std::shared_ptr<VltLayer>(&part, [](VltLayer*) {})};
  }
  VltPaintWideEntry entry;
  VltLayer part;
  bool entryVisible = true;
};

class FakeSet : public VltPaintWideArea {
 public:
  int32_t GetLayerOrderFlag() const override { return layerOrder; }
  int32_t CountRegisteredLayers() const override { return 1; }
  std::vector<VltPaintWideSlot*> CollectVisibleSlots() override { return {&slot}; }
  FakeSlot slot;
  int32_t layerOrder = 0;
};

class WideAreaTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    project.Add(u"A");
    slaveLayer = &project.Add(u"roads");
    project.mode = &mode;
    mode.Block()[DispModeBlockAt::WaLine] = 1;
    uint8_t* f = mode.Block().FlagSet(DispModeBlockAt::Background);
    f[DispFlagAt::ArcLine] = f[DispFlagAt::ArcAttrib] = f[DispFlagAt::PolFill] = 1;
    set.slot.title = u"roads";
    set.slot.entry.disp[1].LDShape[0] = 1;  // arc lines shown
    Install(std::make_shared<SetSource>(set));
  }
  // Hands the painter the test's set.
  class SetSource : public VltPaintWideAreaSource {
   public:
    explicit SetSource(VltPaintWideArea& set) : m_set(set) {}
    VltPaintWideArea* WideAreaSet(VltPaint&) override { return &m_set; }

   private:
    VltPaintWideArea& m_set;
  };
  // shownByMode: the display mode, given to the painter, lists the slaved layer as shown.
  Log Step(uint16_t code, bool shownByMode = false) {
    log.clear();
    RecPaint paint(log);
    SetUpView(paint, &dc);
    if (shownByMode) {
      LayerDispMode entry;
      entry.LayerTitle = u"\\roads";
      entry.LayerStatus = 1;
      VltDispMode given;
      given.Block() = mode.Block();
      given.AddLayerDispMode(entry);
      paint.SetDisplayMode(&given);
      EXPECT_EQ(paint.LayerVisibilityOverrides().count(slaveLayer->GetId()), 1u);
      return Run(paint, code);
    }
    return Run(paint, code);
  }
  Log Run(RecPaint& paint, uint16_t code) {
    std::vector<VltPaintLayerEntry> list;
    VltPaintCells cells(1);
    paint.SetCurrentStep(code);
    paint.DrawStep(list, nullptr, &cells);
    if (code == 899) filledCell = cells.cells[0] != nullptr;
    return log;
  }

  VltDispMode mode;
  FakeSet set;
  gfx::RecordingDC dc;
  Log log;
  VltLayer* slaveLayer = nullptr;
  bool filledCell = false;
};

TEST_F(WideAreaTest, StepRulesOfTheSeparateStepsMode) {
  EXPECT_EQ(Step(821), kItems);
  EXPECT_EQ(Step(801), kLabels);
  EXPECT_EQ(Step(899), Log{});  // no polygons in the entry
  set.slot.entry.polygons = 3;
  EXPECT_EQ(Step(899), (Log{"part s1 h301"}));
  EXPECT_TRUE(filledCell);
  EXPECT_EQ(Step(811), Log{});
  // Without a shown arc line, step 821 loads nothing; without the label switch 801 neither.
  set.slot.entry.disp[1].LDShape[0] = 0;
  EXPECT_EQ(Step(821), Log{});
  mode.Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::ArcAttrib] = 0;
  EXPECT_EQ(Step(801), Log{});
  // An entry outside the view is not loaded.
  set.slot.entry.disp[1].LDShape[0] = 1;
  set.slot.entry.extent = _FRECT{5000, 5000, 6000, 6000};
  EXPECT_EQ(Step(821), Log{});
}

TEST_F(WideAreaTest, TheLayerOrderFlagDrawsEachLayerWholeAt821) {
  set.layerOrder = 1;
  EXPECT_EQ(Step(801), Log{});
  EXPECT_EQ(Step(899), Log{});
  const Log whole = Step(821);
  ASSERT_FALSE(whole.empty());
  EXPECT_NE(std::find(whole.begin(), whole.end(), "part s1 h101"), whole.end());
  EXPECT_NE(std::find(whole.begin(), whole.end(), "part s1 h121"), whole.end());
}

TEST_F(WideAreaTest, ASlavedSlotFollowsItsLayer) {
  set.slot.layerSlave = 1;
  slaveLayer->SetStatus(0);
  EXPECT_EQ(Step(801), Log{});
  // The display mode's override shows it in the separate-steps mode only.
  EXPECT_EQ(Step(801, true), kLabels);
  set.layerOrder = 1;
  EXPECT_EQ(Step(821, true), Log{});
  slaveLayer->SetStatus(1);
  EXPECT_FALSE(Step(821).empty());
  // Printing hides a slot whose layer is not printed.
  set.layerOrder = 0;
  slaveLayer->SetKeyInt(u"NoPrint", 1);
  log.clear();
  RecPaint paint(log);
  SetUpView(paint, &dc);
  paint.SetPrintOutput(1);
  paint.SetCurrentStep(801);
  std::vector<VltPaintLayerEntry> list;
  paint.DrawStep(list, nullptr, nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(WideAreaTest, SlaveBitTwoTakesTheLayersScaleRangeForEveryEntry) {
  mode.Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::ScaleCtrl] = 1;
  set.slot.entryVisible = false;  // the entry's own range excludes the view scale
  set.slot.layerSlave = 1;
  EXPECT_EQ(Step(801), Log{});
  set.slot.layerSlave = 2;
  EXPECT_EQ(Step(801), kLabels);
  // The layer's range, not the slot's, then decides.
  set.slot.scale.Ctrl = 3;
  set.slot.scale.MinDenomi = 100;
  EXPECT_EQ(Step(801), kLabels);
  ScaleDispControl narrow;
  narrow.Ctrl = 3;
  narrow.MinDenomi = 100;
  slaveLayer->SetScaleDispControl(narrow);
  EXPECT_EQ(Step(801), Log{});
}

}  // namespace
