// The measuring tool, its result rows and settings, and the network route search, on the fake
// view: view 1 is 400 x 300 pixels showing world (200, 150) at its centre, one unit per pixel.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>

#include "app/tools/VltMeasureWindow.h"
#include "app/tools/VltNetRoute.h"
#include "app/tools/VltTrackRangeOp.h"
#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltSysEnv.h"
#include "support/TestSupport.h"
#include "tests/app/tools/ToolTestSupport.h"

using namespace tool_test;

namespace {

class FakeMeasureWindow : public VltMeasureWindow {
 public:
  void SetRowLabel(int32_t row, const KwString& text) override {
    if (row >= 0 && row < 3) labels[size_t(row)] = text;
  }
  void SetRowValue(int32_t row, const KwString& text) override {
    if (row >= 0 && row < 3) values[size_t(row)] = text;
  }
  bool IsWindow() override { return !closed; }
  void Destroy() override { closed = true; }
  std::array<KwString, 3> labels, values;
  bool closed = false;
};

// Heights from a plane z = x / 10 wherever elevation data is said to exist.
class FakeProfile : public VltProfilePort {
 public:
  bool HasElevation(VltMgr&) override { return hasData; }
  bool HeightAt(VltMgr&, const _FPOINT& p, double& h) override {
    ++heightReads;
    h = p.x / 10;
    return true;
  }
  bool ShowCrossSection(VltMgr&, const MeasureProfile& profile) override {
    shown.push_back(profile);
    return true;
  }
  bool hasData = true;
  int32_t heightReads = 0;
  std::vector<MeasureProfile> shown;
};

class MeasureServices : public FakeServices {
 public:
  std::unique_ptr<VltMeasureWindow> CreateMeasureWindow(int32_t mask) override {
    auto owned = std::make_unique<FakeMeasureWindow>();
    window = owned.get();
    rowMask = mask;
    return owned;
  }
  void AddMeasureShape(int32_t kind, const std::vector<_FPOINT>& points) override {
    shapes.push_back({kind, points});
  }
  void AddMeasureRect(const _FRECT& r) override {
    shapes.clear();
    rects.push_back(r);
  }
  VltProfilePort* GetProfilePort() override { return &profile; }
  struct Shape {
    int32_t kind;
    std::vector<_FPOINT> points;
  };
  FakeMeasureWindow* window = nullptr;
  int32_t rowMask = -1;
  std::vector<Shape> shapes;
  std::vector<_FRECT> rects;
  FakeProfile profile;
};

class MeasureToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    // Settings of a file of their own: tests running side by side would change each other's.
    savedProfile = KwGetProfilePath(0);
    KwSetProfilePath(KwUtf8ToUtf16((settingsDir.path() / "App.ini").string()).c_str());
    auto owned = std::make_unique<MeasureServices>();
    ms = owned.get();
    VltSetTrackServices(runtime, std::move(owned));
    ms->project = project.get();
    ms->views = {&view1};
    services = ms;
  }
  VltTrackRangeOp* Start(int32_t mode) {
    auto* tool = new VltTrackRangeOp();
    tool->mode = mode;
    if (KwTrack::Activate(tool) != 1) {
      delete tool;
      return nullptr;
    }
    tool->Begin();
    return tool;
  }
  bool Active(VltTrack* tool) { return VltTrack::GetActive() == tool; }
  // A press (and a move there first, as a pointer does).
  void Click(VltTrackRangeOp* tool, _FPOINT p) {
    tool->DispatchMouseMove(view1, 0, p);
    tool->DispatchLButtonDown(view1, MK_LBUTTON, p);
    tool->DispatchLButtonUp(view1, 0, p);
  }
  void TearDown() override {
    ToolTest::TearDown();
    if (!savedProfile.empty()) KwSetProfilePath(savedProfile.c_str());
  }
  MeasureServices* ms = nullptr;
  trh_test::TempDir settingsDir;
  KwString savedProfile;
};

}  // namespace

// ---- settings, window rules, ticks ---------------------------------------------------------

TEST_F(MeasureToolTest, RubberWidthIsClampedAndStoredAsShown) {
  const struct {
    int32_t stored, shown;
  } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {3, 3}, {7, 7}, {9, 7}};
  for (const auto& c : cases) {
    KwWriteProfileInt(kRangeOpSection, u"Rubber", c.stored);
    RangeOpSettings s;
    s.Load();
    EXPECT_EQ(s.rubber, c.shown) << c.stored;
    s.Save();
    EXPECT_EQ(KwGetProfileInt(kRangeOpSection, u"Rubber", 0), c.shown);
  }
  KwWriteProfileInt(kRangeOpSection, u"Check2", 0);
  KwWriteProfileInt(kRangeOpSection, u"Check3", 5);
  RangeOpSettings s;
  s.Load();
  EXPECT_EQ(s.DisplayFlags(), 5);
  s.Save();
  EXPECT_EQ(KwGetProfileInt(kRangeOpSection, u"Check3", 0), 1) << "check states are stored as 0 or 1";
}

TEST(MeasureWindowRules, SavedPlaceAndCopyText) {
  const RECT screen{0, 0, 1919, 1079};  // inclusive right and bottom
  const struct {
    int32_t x, y;
    bool used;
  } places[] = {{-1, -1, false}, {0, 0, true},     {1886, 500, true}, {1887, 500, false},
                {500, 1046, true}, {500, 1047, false}, {-5, 10, false}};
  for (const auto& p : places) EXPECT_EQ(MeasureMsgPlaceUsable(p.x, p.y, screen), p.used) << p.x << "," << p.y;

  const std::array<KwString, 3> values{u"12.5m", u"30m", u"100㎡"};
  EXPECT_EQ(MeasureMsgCopyText(values, {true, true, true}), u"12.5m\t30m\t100㎡\r\n");
  EXPECT_EQ(MeasureMsgCopyText(values, {true, false, true}), u"12.5m\t100㎡\r\n");
  EXPECT_EQ(MeasureMsgCopyText(values, {true, true, false}), u"12.5m\t30m\t");
  EXPECT_EQ(MeasureMsgCopyText(values, {false, false, false}), u"");
}

TEST(MeasureTicks, StepAndMajorTicksFollowTheLeadingDigit) {
  // 350 m over 400 pixels: 20 m steps, a long tick every 100 m, 18 ticks from 0 to 340 m.
  const auto ticks = MeasureScaleTicks(POINT{0, 0}, POINT{400, 0}, 350);
  ASSERT_EQ(ticks.size(), 18u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    const auto& [a, b] = ticks[i];
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.x, int32_t(i * 20 / 350.0 * 400)) << i;
    EXPECT_EQ(std::abs(a.y - b.y), i % 5 == 0 ? 24 : 16) << i;
  }
  EXPECT_TRUE(MeasureScaleTicks(POINT{0, 0}, POINT{400, 0}, 0.9).empty()) << "under 1 m";
  EXPECT_TRUE(MeasureScaleTicks(POINT{0, 0}, POINT{60, 0}, 350).empty()) << "3 > 60 / 24";
  // 5 m over 400 pixels: half-metre steps, a long tick every metre.
  EXPECT_EQ(MeasureScaleTicks(POINT{0, 0}, POINT{0, 400}, 5).size(), 11u);
}

// ---- the input table -----------------------------------------------------------------------

TEST_F(MeasureToolTest, RightReleaseBeforeTheFirstClickEndsAndAfterItFinishes) {
  VltTrackRangeOp* tool = Start(0);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(ms->rowMask, 7);
  EXPECT_EQ(ms->window->labels[2], u"面　　積");
  tool->DispatchRButtonUp(view1, 0, {100, 100});
  EXPECT_FALSE(Active(tool));

  tool = Start(0);
  Click(tool, {100, 100});
  Click(tool, {200, 100});
  Click(tool, {200, 200});
  tool->DispatchRButtonUp(view1, 0, {200, 200});
  ASSERT_EQ(ms->shapes.size(), 1u);
  EXPECT_EQ(ms->shapes[0].kind, 1) << "area flag on: a closed polygon";
  EXPECT_EQ(ms->shapes[0].points.size(), 3u);
  EXPECT_TRUE(Active(tool)) << "mode 0 stays for the next measurement";
  EXPECT_EQ(tool->state, 0);
  EXPECT_TRUE(tool->points.empty());
}

TEST_F(MeasureToolTest, AreaFlagOffGivesAnOpenLine) {
  KwWriteProfileInt(kRangeOpSection, u"Check3", 0);
  VltTrackRangeOp* tool = Start(0);
  Click(tool, {100, 100});
  Click(tool, {200, 100});
  tool->DispatchRButtonUp(view1, 0, {200, 100});
  ASSERT_EQ(ms->shapes.size(), 1u);
  EXPECT_EQ(ms->shapes[0].kind, 0);
}

TEST_F(MeasureToolTest, DoubleClickAddsNoDuplicatePoint) {
  VltTrackRangeOp* tool = Start(0);
  Click(tool, {100, 100});
  // A double click: both presses arrive, then the double click itself.
  Click(tool, {200, 100});
  Click(tool, {200, 100});
  tool->DispatchLButtonDblClk(view1, MK_LBUTTON, {200, 100});
  ASSERT_EQ(ms->shapes.size(), 1u);
  ASSERT_EQ(ms->shapes[0].points.size(), 2u);
  EXPECT_EQ(ms->shapes[0].points[1].x, 200);
  EXPECT_TRUE(Active(tool));
}

TEST_F(MeasureToolTest, EscapeStepsBackThenEnds) {
  VltTrackRangeOp* tool = Start(0);
  Click(tool, {100, 100});
  Click(tool, {150, 100});
  tool->OnEscape();
  EXPECT_EQ(tool->points.size(), 1u);
  EXPECT_EQ(tool->state, 1);
  EXPECT_EQ(services->status.back(), u"図上計測  次の点を指定  右（確定）　 ESC（１つ前へ）");
  ASSERT_FALSE(desktop.warps.empty());
  EXPECT_EQ(desktop.warps.back().x, 150) << "the pointer goes to the removed point";
  tool->OnEscape();
  EXPECT_EQ(tool->state, 0);
  EXPECT_EQ(services->status.back(), u"図上計測  最初の点を指定  右（終了）");
  EXPECT_TRUE(Active(tool));
  tool->OnEscape();
  EXPECT_FALSE(Active(tool));
}

TEST_F(MeasureToolTest, RectangleEndsOnTheSecondClickAndReplacesTheOverlay) {
  ms->shapes.push_back({0, {{1, 1, 0}}});
  VltTrackRangeOp* tool = Start(10);
  EXPECT_EQ(ms->window, nullptr) << "ranges have no result window";
  Click(tool, {250, 200});
  EXPECT_TRUE(Active(tool));
  Click(tool, {100, 50});
  EXPECT_FALSE(Active(tool));
  EXPECT_TRUE(ms->shapes.empty());
  ASSERT_EQ(ms->rects.size(), 1u);
  EXPECT_EQ(ms->rects[0].minx, 100);
  EXPECT_EQ(ms->rects[0].maxy, 200);
}

TEST_F(MeasureToolTest, FreeRangeNeedsThreePoints) {
  VltTrackRangeOp* tool = Start(11);
  Click(tool, {100, 100});
  Click(tool, {200, 100});
  tool->DispatchRButtonUp(view1, 0, {200, 100});
  EXPECT_TRUE(Active(tool));
  EXPECT_EQ(tool->points.size(), 1u) << "only a step back";
  Click(tool, {200, 100});
  Click(tool, {200, 200});
  tool->DispatchRButtonUp(view1, 0, {200, 200});
  EXPECT_FALSE(Active(tool));
  ASSERT_EQ(ms->shapes.size(), 1u);
  EXPECT_EQ(ms->shapes[0].kind, 1);
  ASSERT_EQ(ms->shapes[0].points.size(), 4u);
  EXPECT_EQ(ms->shapes[0].points[3].x, ms->shapes[0].points[0].x) << "the ring is closed";
}

// ---- rubber band and rows ------------------------------------------------------------------

TEST_F(MeasureToolTest, RubberWidthOneIsDottedAndWiderIsSolid) {
  for (int32_t width : {1, 2, 7}) {
    SCOPED_TRACE(width);
    KwWriteProfileInt(kRangeOpSection, u"Rubber", width);
    view1.feedback.Clear();
    VltTrackRangeOp* tool = Start(0);
    Click(tool, {100, 100});
    tool->DispatchMouseMove(view1, 0, {200, 100});
    const TrackFigure* rubber = nullptr;
    for (const TrackFigure& f : view1.feedback.Figures())
      if (f.kind == TrackFigure::Kind::kLines && f.xorColor == 0x808080 && f.points.size() == 2) rubber = &f;
    ASSERT_NE(rubber, nullptr);
    EXPECT_EQ(rubber->penStyle, width == 1 ? uint32_t(gfx::PS_DOT) : uint32_t(gfx::PS_SOLID));
    EXPECT_EQ(rubber->penWidth, width);
    KwTrack::EndAll();
  }
}

TEST_F(MeasureToolTest, OneFixedPointChangesOnlyTheSectionRowAndErasingChangesNone) {
  VltTrackRangeOp* tool = Start(0);
  FakeMeasureWindow* w = ms->window;
  w->values = {u"a", u"b", u"c"};
  Click(tool, {100, 100});
  tool->DispatchMouseMove(view1, 0, {130, 140});
  EXPECT_NE(w->values[0], u"a");
  EXPECT_EQ(w->values[1], u"b");
  EXPECT_EQ(w->values[2], u"c");
  Click(tool, {130, 140});
  tool->DispatchMouseMove(view1, 0, {130, 100});
  const auto rows = w->values;
  EXPECT_NE(rows[1], u"b");
  EXPECT_NE(rows[2], u"c");
  tool->DrawMark(view1, _FPOINT(10, 10), 1);
  tool->DrawMark(view1, _FPOINT(10, 10), 1);  // drawn twice: the figure is gone again
  EXPECT_EQ(w->values, rows);
}

TEST_F(MeasureToolTest, PlaneValuesAndTheClosedFigure) {
  VltTrackRangeOp* tool = Start(0);
  Click(tool, {100, 100});
  Click(tool, {200, 100});
  const auto v = tool->Measure(_FPOINT(200, 200));
  EXPECT_DOUBLE_EQ(v.section, 100);
  EXPECT_DOUBLE_EQ(v.total, 200);
  EXPECT_DOUBLE_EQ(v.area, 5000);
  tool->DispatchMouseMove(view1, 0, {200, 200});
  bool closed = false;
  for (const TrackFigure& f : view1.feedback.Figures())
    if (f.kind == TrackFigure::Kind::kLines && f.points.size() == 4) closed = f.points.front() == f.points.back();
  EXPECT_TRUE(closed) << "mode 0 with the area flag closes the figure from the second point on";
}

TEST_F(MeasureToolTest, DegreeLengthsAndAreasAreGeodesic) {
  VltLayer* ll = AddLayer(u"LL", DegreeSystem(_FPOINT(139.7, 35.6)));
  project->SetCurrentLayer(int32_t(ll->GetId()), false);
  VltTrackRangeOp* tool = Start(0);
  tool->points = {{139.60, 35.55, 0}, {140.60, 35.55, 0}, {140.60, 35.95, 0}};
  tool->state = 1;
  const _FPOINT c(139.65, 35.90);
  const auto v = tool->Measure(c);
  const GeographicLib::Geodesic grs80(6378137.0, 1 / 298.257222101);
  double s01 = 0, s12 = 0, s2c = 0;
  grs80.Inverse(35.55, 139.60, 35.55, 140.60, s01);
  grs80.Inverse(35.55, 140.60, 35.95, 140.60, s12);
  grs80.Inverse(35.95, 140.60, 35.90, 139.65, s2c);
  EXPECT_NEAR(v.section, s2c, 1e-3);
  EXPECT_NEAR(v.total, s01 + s12 + s2c, 1e-3);
  EXPECT_GT(v.section, 80000) << "a ground length, not degrees";
  GeographicLib::PolygonArea ring(grs80);
  for (const _FPOINT& p : tool->points) ring.AddPoint(p.y, p.x);
  ring.AddPoint(c.y, c.x);
  double perimeter = 0, area = 0;
  ring.Compute(false, true, perimeter, area);
  EXPECT_NEAR(v.area, std::fabs(area), 0.01);
}

TEST_F(MeasureToolTest, CrossSectionSamplesEveryTenMetresAndEnds) {
  VltTrackRangeOp* tool = Start(1);
  EXPECT_EQ(ms->rowMask, 3);
  Click(tool, {0, 0});
  Click(tool, {95, 0});
  tool->DispatchRButtonUp(view1, 0, {95, 0});
  EXPECT_FALSE(Active(tool));
  ASSERT_EQ(ms->profile.shown.size(), 1u);
  const MeasureProfile& p = ms->profile.shown[0];
  ASSERT_EQ(p.distances.size(), 11u) << "0, 10, ... 90 and the end";
  EXPECT_DOUBLE_EQ(p.distances.back(), 95);
  EXPECT_DOUBLE_EQ(p.heights[3], 3);
  // A line needing more than 1000 samples gets a wider interval.
  MeasureProfile wide;
  auto flat = [](const _FPOINT&, double& h) { return h = 0, true; };
  ASSERT_TRUE(SampleProfile(*layer, {{0, 0, 0}, {20000, 0, 0}}, flat, 10, 1000, wide));
  EXPECT_EQ(wide.distances.size(), 1000u);
  EXPECT_NEAR(wide.interval, 20000.0 / 999, 1e-9);
  // Without elevation data there is no profile and no overlay shape.
  ms->profile.hasData = false;
  ms->shapes.clear();
  tool = Start(1);
  Click(tool, {0, 0});
  Click(tool, {95, 0});
  tool->DispatchRButtonUp(view1, 0, {95, 0});
  EXPECT_FALSE(Active(tool));
  EXPECT_TRUE(ms->shapes.empty());
}

// ---- the network route search --------------------------------------------------------------

namespace {

#include "tests/app/tools/MeasureNetFixture.inc"

void AddArcs(VltLayer& layer, const std::vector<std::vector<_FPOINT>>& arcs) {
  for (const auto& pts : arcs) layer.AddArc(pts.data(), int32_t(pts.size()), 0);
  layer.BuildNodes(0, nullptr);
}

}  // namespace

TEST_F(MeasureToolTest, RoutesOnAProjectLayerEqualTheShortestPaths) {
  VltLayer* net = AddLayer(u"net", PlaneSystem());
  AddArcs(*net, kMeasureNetArcs);
  for (int32_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    VltNetRoute route;
    ASSERT_TRUE(route.Init(project.get(), KwString(), u"net", mode));
    EXPECT_EQ(route.Ownership(), mode | 1);
    EXPECT_EQ(route.GetNetworkLayer() == net, mode == 2);
    route.SetTolerance(1, 1, 0);
    for (const MeasureRouteCase& c : kMeasureRoutes) {
      double length = -1;
      ASSERT_EQ(route.SearchRoute(c.from, c.to, &length, nullptr, nullptr, nullptr), VltNetRoute::kFound);
      EXPECT_NEAR(length, c.length, 1e-6);
      if (c.length == 0) {
        EXPECT_EQ(route.GetSize(), 0) << "one node: no arcs, no points";
        EXPECT_EQ(route.RouteArcs().GetSize(), 0);
      }
    }
  }
}

TEST_F(MeasureToolTest, ARouteUsesTheShorterOfTwoArcsAndTheNearerEndInPlace) {
  VltLayer* net = AddLayer(u"net", PlaneSystem());
  // Two arcs between (0, 0) and (100, 0): straight, and a detour; then on to (200, 0).
  AddArcs(*net, {{{0, 0, 0}, {50, 80, 0}, {100, 0, 0}}, {{0, 0, 0}, {100, 0, 0}}, {{100, 0, 0}, {200, 0, 0}}});
  VltNetRoute route;
  ASSERT_TRUE(route.Init(project.get(), KwString(), u"net", 2));
  route.SetTolerance(2, 2, 0);
  double length = 0;
  ASSERT_EQ(route.SearchRoute({0, 0, 0}, {200, 0, 0}, &length, nullptr, nullptr, nullptr), VltNetRoute::kFound);
  EXPECT_DOUBLE_EQ(length, 200);
  ASSERT_EQ(route.RouteArcs().GetSize(), 2);
  EXPECT_EQ(route.RouteArcs()[0], 2);
  // In place, a click along an arc takes the nearer end node by length (a tie: the start).
  const int32_t arcs = net->Arcs().Count;
  EXPECT_EQ(route.FindNode({130, 0.5, 0}), net->GetArc(3)->N1);
  EXPECT_EQ(route.FindNode({170, 0.5, 0}), net->GetArc(3)->N2);
  EXPECT_EQ(route.FindNode({150, 0.5, 0}), net->GetArc(3)->N1);
  EXPECT_EQ(net->Arcs().Count, arcs) << "the project layer is not changed";
  // A duplicate is split at the click instead.
  VltNetRoute owned;
  ASSERT_TRUE(owned.Init(project.get(), KwString(), u"net", 0));
  owned.SetTolerance(2, 2, 0);
  VltLayer* dup = owned.GetNetworkLayer();
  const int32_t nodesBefore = dup->Nodes().Count, arcsBefore = dup->Arcs().Count;
  const int32_t node = owned.FindNode({130, 0.5, 0});
  EXPECT_GT(node, nodesBefore);
  EXPECT_EQ(dup->Arcs().Count, arcsBefore + 1);
  // Far from every arc: no start.
  EXPECT_EQ(route.SearchRoute({0, 5000, 0}, {200, 0, 0}, nullptr, nullptr, nullptr, nullptr), VltNetRoute::kNoStart);
  EXPECT_EQ(route.SearchRoute({0, 0, 0}, {0, 5000, 0}, nullptr, nullptr, nullptr, nullptr), VltNetRoute::kNoGoal);
}

TEST(NetRouteWindow, ExpansionMarginsAndBoxes) {
  const struct {
    int32_t k;
    double arcs;
    int32_t next;
  } steps[] = {{0, 0, 2}, {0, 9999, 2}, {0, 10000, 1}, {1, 100, 4}, {2, 19999, 8}, {8, 20000, 16},
               {16, 99999, 32}, {16, 100000, -1}};
  for (const auto& s : steps) EXPECT_EQ(VltNetRoute::NextExpansion(s.k, s.arcs, 100000), s.next) << s.k << " " << s.arcs;
  const _FRECT first = VltNetRoute::SearchBox({0, 0, 0}, {10, 20, 0}, 0, false);
  EXPECT_EQ(first.minx, -5);
  EXPECT_EQ(first.maxy, 30);
  const _FRECT plane = VltNetRoute::SearchBox({0, 0, 0}, {10, 20, 0}, 2, false);
  EXPECT_EQ(plane.minx, -2005);
  const _FRECT deg = VltNetRoute::SearchBox({139, 35, 0}, {139, 35, 0}, 1, true);
  EXPECT_NEAR(deg.maxx - deg.minx, 2 * 7.5 / 60, 1e-12);
  EXPECT_NEAR(deg.maxy - deg.miny, 2 * 5.0 / 60, 1e-12);
}

TEST_F(MeasureToolTest, AllDisplayItemsOffHideEveryValueButKeepTheRubberBand) {
  for (const char16_t* key : {u"Check1", u"Check2", u"Check3"}) KwWriteProfileInt(kRangeOpSection, key, 0);
  VltTrackRangeOp* tool = Start(0);
  EXPECT_EQ(ms->rowMask, 0);
  Click(tool, {100, 100});
  Click(tool, {200, 100});
  tool->DispatchMouseMove(view1, 0, {200, 200});
  EXPECT_EQ(ms->window->values, (std::array<KwString, 3>{}));
  bool rubber = false;
  for (const TrackFigure& f : view1.feedback.Figures()) rubber |= f.kind == TrackFigure::Kind::kLines && f.points.size() == 3;
  EXPECT_TRUE(rubber) << "an open band through both points";
}
