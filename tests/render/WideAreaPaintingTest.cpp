// The painter draws a project's wide-area set through the adapter over the real set: a
// ".wnav" record's parts are loaded for the view and drawn, and a part that the set's
// cache drops while it is drawn stays valid (ASan reads it after the drop).
#include <fstream>
#include <string>
#include <vector>

#include "online/WideAreaFixtures.h"
#include "online/widearea/VltWaLine.h"
#include "platform/KwFormat.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/webmaps/VltWideAreaPainting.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using Log = std::vector<std::string>;

class ArcLog : public VltPaint {
 public:
  explicit ArcLog(Log& log) : m_log(log) {}
  void DrawArcs(const uint8_t*, int32_t, int32_t code) override {
    if (duringDraw) duringDraw();
    m_log.push_back(KwUtf16ToUtf8(GetCurrentDrawLayer()->GetName()) + " " + std::to_string(code));
  }
  std::function<void()> duringDraw;

 private:
  Log& m_log;
};

class WideAreaPaintingTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    project.Add(u"A");
    project.mode = &mode;
    mode.Block()[DispModeBlockAt::WaLine] = 1;
    mode.Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::ArcLine] = 1;
    // Two parts in view, one outside it.
    widearea_test::WnavLayout layout;
    const _FRECT boxes[] = {{0, 0, 400, 400}, {500, 500, 900, 900}, {5000, 5000, 6000, 6000}};
    for (int i = 0; i < 3; ++i)
      layout.parts.push_back(widearea_test::WnavPart{widearea_test::LayerBody(KwFormat(u"part%d", i).c_str()), boxes[i], {}});
    const std::vector<uint8_t> bytes = widearea_test::MakeWnav(layout);
    const auto path = dir / "roads.wnav";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    VltWvecSlot& slot = *set.GetSlot(0);
    _VltLayerInfoSt info;
    info.status = 1;
    info.arcs = 10;
    info.path = slot.AddString(KwUtf8ToUtf16(path.string()).c_str());
    LayerDisp arcs;
    arcs.LDShape[0] = 1;
    info.disp[1] = VltDispBytes(arcs);
    info.coord.Type = CoordInfoData::kTypePlane;
    const _FPOINT corners[4] = {{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}};
    std::copy(std::begin(corners), std::end(corners), info.coord.RectCorners);
    slot.AddLayerInfo(info);
    project.wideAreaLines = &set;
    InstallWideAreaPainting(runtime);
  }
  Log Step(uint16_t code, std::function<void()> during = {}) {
    Log log;
    ArcLog paint(log);
    paint.duringDraw = std::move(during);
    SetUpView(paint, &dc);
    std::vector<VltPaintLayerEntry> list;
    paint.SetCurrentStep(code);
    paint.DrawStep(list, nullptr, nullptr);
    return log;
  }

  VltDispMode mode;
  VltWaLine set;
  gfx::RecordingDC dc;
};

TEST_F(WideAreaPaintingTest, DrawsTheWnavPartsInViewThroughTheAdapter) {
  EXPECT_EQ(Step(821), (Log{"part0 111", "part0 101", "part1 111", "part1 101"}));
  EXPECT_EQ(set.GetCachedCount(), 1);
  // Hidden records and non-empty-only slots: nothing else is drawn.
  set.GetSlot(0)->GetLayerInfo(0)->status = 0;
  EXPECT_EQ(Step(821), Log{});
}

TEST_F(WideAreaPaintingTest, APartDroppedFromTheCacheWhileDrawnStaysValid) {
  // Every drawing call empties the set's cache, which deletes the container and its part
  // list; the painter still holds the part it draws.
  const Log log = Step(821, [&] { set.ClearCache(); });
  EXPECT_EQ(log, (Log{"part0 111", "part0 101", "part1 111", "part1 101"}));
}

}  // namespace
