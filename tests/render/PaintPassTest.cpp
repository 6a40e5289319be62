// The paint pass (background projects, cancelling, the held Escape key, the map
// background) and the credit text with its overlays.
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "model/render/RenderParams.h"
#include "platform/gfx/CancelPoller.h"
#include "platform/gfx/RecordingDC.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::FakeProject;
using paint_test::PaintTest;
using Log = std::vector<std::string>;

// Logs item painter calls as "step layer handler"; may cancel at one step.
class RecPaint : public VltPaint {
 public:
  explicit RecPaint(Log& log) : m_log(log) {}
  void DrawArcs(const uint8_t*, int32_t, int32_t code) override { Log1(code); }
  void DrawPolygons(const uint8_t*, int32_t, int32_t code, std::vector<_FPOINT>** slot) override {
    Log1(code);
    // Cached data the pass must free at its end.
    if (slot && !*slot) *slot = new std::vector<_FPOINT>(100);
  }
  uint16_t cancelAt = 0;

 private:
  void Log1(int32_t code) {
    m_log.push_back(std::to_string(GetCurrentStep()) + " " + KwUtf16ToUtf8(GetCurrentDrawLayer()->GetName()) + " h" +
                    std::to_string(code));
    if (GetCurrentStep() == cancelAt) Cancel();
  }
  Log& m_log;
};

// An Escape key that stays down, counting how often it was read.
class HeldEscape : public gfx::CancelPoller {
 public:
  bool EscapePressed() override {
    ++reads;
    return true;
  }
  void PumpSafeEvents() override {}
  int reads = 0;
};

// 90 or more entries keep a stored order as it is: the codes given, then skipped filler.
DrawOrderCodes Order(std::initializer_list<uint16_t> codes, uint8_t skip = 0) {
  DrawOrderCodes out;
  for (uint16_t c : codes) out.push_back({skip, 0, c});
  while (out.size() < 90) out.push_back({1, 0, uint16_t(7000 + out.size())});
  return out;
}

class PassTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    project.Add(u"A");
    project.Add(u"B");
    bk.Add(u"X");
    bk.Add(u"Y");
    for (FakeProject* p : {&project, &bk}) p->mode = &mode;
    DispModeBlock& blk = mode.Block();
    for (int set : {DispModeBlockAt::Foreground, DispModeBlockAt::Background})
      blk.FlagSet(set)[DispFlagAt::ArcLine] = 1;
    mode.DrawOrder() = Order({101, 51, 1101});
    project.bkProjects = {&bk};
  }
  Log Run(int32_t backProject, int32_t* result = nullptr) {
    log.clear();
    mode.Block()[DispModeBlockAt::BackProject] = uint8_t(backProject);
    RecPaint paint(log);
    SetUpView(paint, &dc);
    const int32_t r = paint.Paint(1);
    if (result) *result = r;
    return log;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& c : dc.Calls())
      if (c.name == "TextOut" || c.name == "DrawText") out.push_back(c.name + " " + c.args);
    return out;
  }

  VltDispMode mode;
  FakeProject bk;
  gfx::RecordingDC dc;
  Log log;
};

TEST_F(PassTest, BackgroundProjectsAreDrawnInterleavedAfterOrAtStep51) {
  EXPECT_EQ(Run(0), (Log{"101 B h101", "1101 A h101"}));
  EXPECT_EQ(Run(4), Run(0));  // placement without the switch
  EXPECT_EQ(Run(1), (Log{"101 Y h101", "101 B h101", "1101 X h101", "1101 A h101"}));
  // After: every step of the order, each item step followed by its current-layer step.
  EXPECT_EQ(Run(5), (Log{"101 B h101", "1101 A h101", "101 Y h101", "1101 X h101"}));
  // At 51 (which wins over "after"): the whole order for the background projects there.
  EXPECT_EQ(Run(9), (Log{"101 B h101", "101 Y h101", "1101 X h101", "1101 A h101"}));
  EXPECT_EQ(Run(13), Run(9));
  // A background project without a status or layers is passed over; layers-only drops them.
  bk.status = 0;
  EXPECT_EQ(Run(1), Run(0));
  bk.status = 1;
  log.clear();
  mode.Block()[DispModeBlockAt::BackProject] = 1;
  RecPaint layersOnly(log);
  SetUpView(layersOnly, &dc);
  layersOnly.SetLayersOnly(1);
  layersOnly.Paint(1);
  EXPECT_EQ(log, (Log{"101 B h101", "1101 A h101"}));
}

TEST_F(PassTest, NotStartedPassesDrawNothing) {
  FakeProject empty;
  empty.mode = &mode;
  RecPaint paint(log);
  paint.Setup(nullptr, &dc, &empty, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
              _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
  const size_t before = dc.Calls().size();
  EXPECT_EQ(paint.Paint(1), 0);
  EXPECT_EQ(dc.Calls().size(), before);

  // Escape held with CheckKill: the pass waits a bounded while, then gives up.
  HeldEscape escape;
  RecPaint held(log);
  SetUpView(held, &dc);
  held.SetCancelPoller(&escape);
  held.SetCheckKill(1);
  EXPECT_EQ(held.Paint(1), 0);
  EXPECT_LE(escape.reads, 1001);
  EXPECT_TRUE(log.empty());
}

TEST_F(PassTest, AnAllSkipOrderDrawsOnlyTheBackgroundAndTheCredit) {
  RenderParams params;
  StyleEntry<PolBrush> entry;
  entry.Style.Range0 = entry.Style.Range1 = 200;
  entry.Style.Color = 0x123456;
  params.PolBrushes.push_back(entry);
  project.defaultParams = &params;
  project.credit = u"(c) survey";
  mode.DrawOrder() = Order({101, 1101}, 1);
  int32_t r = 0;
  EXPECT_EQ(Run(0, &r), Log{});
  EXPECT_EQ(r, 1);
  const size_t fills = dc.Calls("PatBlt").size() + dc.Calls("FillRgn").size() + dc.Calls("Rectangle").size() +
                       dc.Calls("Polygon").size();
  EXPECT_GE(fills, 1u);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("(c) survey"), std::string::npos);

  // With the background done by the caller only the credit is drawn.
  dc.Clear();
  RecPaint done(log);
  SetUpView(done, &dc);
  dc.Clear();
  done.SetBackgroundDone(1);
  EXPECT_EQ(done.Paint(1), 1);
  for (const auto& c : dc.Calls()) EXPECT_TRUE(c.name != "PatBlt" && c.name != "FillRgn") << c.Line();
  EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(PassTest, CancellingInAStepStopsThePassButStillDrawsTheCredit) {
  project.credit = u"credit";
  mode.DrawOrder() = Order({101, 1101, 8101});
  RecPaint paint(log);
  paint.cancelAt = 101;
  SetUpView(paint, &dc);
  EXPECT_EQ(paint.Paint(1), 0);
  EXPECT_EQ(log, (Log{"101 B h101"}));
  EXPECT_EQ(Texts().size(), 1u);
  // The flag stays: a second pass stops at its first step.
  log.clear();
  EXPECT_EQ(paint.Paint(1), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(PassTest, NestedProjectIsDrawnWithItsOwnModeAndNoCredit) {
  VltDispMode nestedMode;
  nestedMode.DrawOrder() = Order({1101});
  nestedMode.Block().FlagSet(DispModeBlockAt::Foreground)[DispFlagAt::ArcLine] = 1;
  bk.mode = &nestedMode;
  bk.credit = u"nested credit";
  RecPaint paint(log);
  SetUpView(paint, &dc);
  dc.Clear();
  paint.PaintNestedProject(&bk);
  EXPECT_EQ(log, (Log{"1101 X h101"}));
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(paint.GetProject(), &project);
  EXPECT_EQ(paint.GetDispMode(), &mode);
  EXPECT_EQ(paint.DrawOrder()[0].code, 101);
  EXPECT_EQ(paint.GetCurrentDrawLayer(), project.current);
}

TEST_F(PassTest, ASelfLinkingNestedProjectEnds) {
  // A web-map step that draws a nested project which draws the same project again.
  mode.DrawOrder() = Order({41, 1101});
  int depth = 0;
  Record().then = [&](VltPaint& p, const std::string& call) {
    if (call.rfind("DrawWebMapLayers", 0) != 0) return;
    ++depth;
    p.PaintNestedProject(&project);
  };
  RecPaint paint(log);
  SetUpView(paint, &dc);
  EXPECT_EQ(paint.Paint(1), 1);
  EXPECT_EQ(depth, 9);
  EXPECT_EQ(log.size(), 9u);
  EXPECT_EQ(paint.GetProject(), &project);
}

// ---- credit text ----

class CreditTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    project.Add(u"A");
    project.mode = &mode;
    project.sysEnv.creditText = u"Map data";
    project.sysEnv.creditFlags = 1;
    project.sysEnv.creditFont.lfHeight = 12;
  }
  // The DrawText calls (not measuring) of one credit drawing, as their rectangles.
  std::vector<RECT> Draw(int32_t dpi, bool printing = false, bool suppressed = false) {
    dc.SetDpi(dpi);
    VltPaint paint;
    SetUpView(paint, &dc, 0, dpi);
    paint.SetPrinting(printing ? 1 : 0);
    paint.SetNoCredit(suppressed ? 1 : 0);
    dc.Clear();
    paint.DrawCredit(nullptr);
    std::vector<RECT> out;
    const std::regex rect(R"(\[(-?\d+),(-?\d+),(-?\d+),(-?\d+)\])");
    for (const auto& c : dc.Calls("DrawText")) {
      std::smatch m;
      if (c.args.find(" 1040") != std::string::npos) continue;  // measuring
      if (!std::regex_search(c.args, m, rect)) continue;
      out.push_back(RECT{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
    }
    return out;
  }
  VltDispMode mode;
  gfx::RecordingDC dc;
};

TEST_F(CreditTest, PositionsAndMargin) {
  project.sysEnv.creditPosition = 1;
  auto r = Draw(96);
  ASSERT_EQ(r.size(), 1u);
  const int w = r[0].right - r[0].left - 1, h = r[0].bottom - r[0].top - 1;
  EXPECT_GT(w, 0);
  EXPECT_EQ(r[0].left, int((1000 - w) / 2.0));
  EXPECT_EQ(r[0].top, 1000 - h - 1);

  KwWriteProfileString(u"SystemEnvMgr", u"CreditMargin", u"10");
  project.sysEnv.creditPosition = 5;
  r = Draw(96);
  ASSERT_EQ(r.size(), 1u);
  const double margin = 10 / 25.4 * 96;
  EXPECT_EQ(r[0].top, int(margin));
  EXPECT_EQ(r[0].left, int(1000 - w - 1 - margin));
}

TEST_F(CreditTest, HaloOffsetsFollowTheDpi) {
  project.sysEnv.creditFlags = 1 | 32;
  EXPECT_EQ(Draw(96).size(), 9u + 1);
  EXPECT_EQ(Draw(192).size(), 25u + 1);
}

TEST_F(CreditTest, SwitchesThatDrawNothing) {
  EXPECT_TRUE(Draw(96, false, true).empty());
  project.sysEnv.creditFlags = 1 | 4;  // printing only
  EXPECT_TRUE(Draw(96).empty());
  EXPECT_EQ(Draw(96, true).size(), 1u);
  project.sysEnv.creditFlags = 1 | 8;  // screen only
  EXPECT_TRUE(Draw(96, true).empty());
  project.sysEnv.creditFlags = 0;
  EXPECT_TRUE(Draw(96).empty());
  project.sysEnv.creditFlags = 1;
  project.sysEnv.creditFont.lfHeight = 1;
  EXPECT_TRUE(Draw(96).empty());
  EXPECT_TRUE(Draw(48).empty());  // 2 px at 96 dpi is 1 px here
}

}  // namespace
