// The map grids: interval helpers, label placement and texts, and the driver drawing the
// plane and the longitude/latitude grids onto a recording context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <set>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
#include "render/layout/grid/GridDraw.h"
#include "render/layout/grid/GridLabels.h"
#include "render/layout/print/PrintLayoutPainting.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;

TEST(GridSteps, IntervalHelpers) {
  struct Case {
    double (*f)(double);
    double x, want;
  } cases[] = {
      {GridStepDegMinSec, 50, 50 >= 45 ? 60 : 0},  // degrees: y ≥ 45 picks 60
      {GridStepDegMinSec, 3, 5},
      {GridStepDegMinSec, 2.9, 2},
      {GridStepDegMinSec, 0.5, 30.0 / 60},
      {GridStepDegMinSec, 10.0 / 3600, 10.0 / 3600},
      {GridStepDegMinSec, 1e-6, 1.0 / 3600},
      {GridStepDegMin, 0.002, 1.0 / 600},
      {GridStepDegMin, 0.00012, 1.0 / 6000},
      {GridStepDecimal, 0.03, 0.02 + 1e-8},
      {GridStepDecimal, 250, 200 + 1e-8},
      {GridStepDecimal, 95, 100 + 1e-8},
      {GridStepDecimal, 0, 0},
      {GridStepDecimal, -4.5, 5 + 1e-8},
      {GridStepDecade, 700, 1000},
      {GridStepDecade, 300, 100},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.f(c.x), c.want, 1e-12) << c.x;
}

TEST(GridLabels, StrideAndLabelTexts) {
  std::vector<GridTick> ticks(25);
  for (int i = 0; i < 25; ++i) ticks[size_t(i)].value = 100.0 * (i + 1);
  EXPECT_EQ(GridLabelStride(ticks.data(), 25, kGridUnitPlane, 100), 2);
  EXPECT_EQ(GridLabelStride(ticks.data(), 8, kGridUnitPlane, 100), 1);
  EXPECT_EQ(GridLabelStride(ticks.data(), 25, kGridUnitDegree, 100), 1) << "degrees are never thinned";

  const double v = 139 + 5.0 / 60 + 30.0 / 3600;
  struct Case {
    double v;
    int32_t unit;
    double d;
    int32_t flags;
    bool linesX, crosses;
    const char16_t* want;
  } cases[] = {
      {v, kGridUnitDegree, 30.0 / 3600, 0x10, true, false, u"139:05:30"},
      {v, kGridUnitDegree, 5.0 / 60, 0x10, true, false, u"139:05"},
      {139, kGridUnitDegree, 2, 0x10, true, false, u"139"},
      {30.0 / 3600, kGridUnitDegree, 30.0 / 3600, 0x20, false, true, u"N0:00:30"},
      {-30.0 / 3600, kGridUnitDegree, 30.0 / 3600, 0x20, false, true, u"S0:00:30"},
      {v, kGridUnitDegree, 30.0 / 3600, 0x1010, true, false, u"139°05′30″"},
      {139 + 5.5 / 60, kGridUnitDegree, 0.5 / 60, 0x2010, true, false, u"139:05.50"},
      {-12500, kGridUnitPlane, 100, 0x10, true, false, u"-12,500"},
      {12.5, kGridUnitPlane, 0.5, 0x10, true, false, u"12.5"},
      {12.25, kGridUnitPaper, 0.25, 0x10, true, false, u"12.25"},
      {1, 7, 1, 0x10, true, false, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AxisLabelText(c.v, c.unit, c.d, c.flags, c.linesX, c.crosses), c.want) << KwUtf16ToUtf8(c.want);
  EXPECT_EQ(FormatGridLabel(12500, kGridUnitPlane, 100, 0, true), u"12,500");
  EXPECT_EQ(FormatGridLabel(200, kGridUnitDegree, 1.0 / 60, 0, true), u"160:00") << "longitudes folded";
}

TEST(GridLabels, AnchorsAlternativesAndOverlaps) {
  const _FRECT clip{0, 0, 1000, 800};
  const int32_t m = 3;
  POINT a;
  EXPECT_EQ(GridLabelAnchor(POINT{3 * m, 400}, clip, m, 0, a), 0x8000);
  EXPECT_EQ(a.x, 3 * m + m);
  EXPECT_EQ(GridLabelAnchor(POINT{4 * m, 400}, clip, m, 0, a), -1);
  EXPECT_EQ(GridLabelAnchor(POINT{995, 400}, clip, m, 0, a) & 15, 2);
  EXPECT_EQ(GridLabelAnchor(POINT{500, 799}, clip, m, 0, a) & 15, 8);
  EXPECT_EQ(a.y, 799 - m);
  const int32_t corner = GridLabelAnchor(POINT{1, 799}, clip, m, 0, a);
  EXPECT_EQ(GridLabelAltAlign(corner), -1) << "lower-left corner: dropped";
  EXPECT_EQ(GridLabelAltAlign(0x8000), 8) << "left edge: retried bottom-aligned";
  EXPECT_EQ(GridLabelAltAlign(0x2000), 2);
  EXPECT_EQ(GridLabelAltAlign(0x1008), 10);

  const GridLabelCorners box = GridLabelBox(POINT{10, 10}, SIZE{20, 10}, 0, 0);
  EXPECT_EQ(box.pt[2].x, 30);
  EXPECT_EQ(box.pt[2].y, 20);
  const GridLabelCorners right = GridLabelBox(POINT{30, 10}, SIZE{20, 10}, 2, 0);
  EXPECT_EQ(right.pt[0].x, 10);
  EXPECT_TRUE(GridLabelBoxOverlaps(GridLabelBox(POINT{30, 10}, SIZE{5, 5}, 0, 0), {box})) << "touching counts";
  EXPECT_FALSE(GridLabelBoxOverlaps(GridLabelBox(POINT{31, 10}, SIZE{5, 5}, 0, 0), {box}));
  EXPECT_FALSE(GridLabelBoxOverlaps(GridLabelBox(POINT{12, 12}, SIZE{2, 2}, 0, 0), {box})) << "inside does not";
}

class GridDrawTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    ArcPen pens[2];
    pens[0].Range0 = pens[0].Range1 = kGridLinePen;
    pens[0].Color = RGB(0, 0, 160);
    pens[0].Color2 = RGB(0, 0, 160);
    pens[0].Width = 0.5;
    pens[1] = pens[0];
    pens[1].Range0 = pens[1].Range1 = kGridCrossPen;
    pens[1].Color = RGB(160, 0, 0);
    params.AddArcPens(pens, 2, 0);
    project.defaultParams = &params;
    project.mode = &mode;
    layer = &project.Add(u"map");
    Install(std::make_shared<PrintLayoutPainting>());
  }
  // A plane view of zone 9 round (cx, cy), 1000 x 800 pixels at 1:25000 (6.6 m a pixel).
  void PlaneView(double cx = -10000, double cy = -30000, double metresPerPixel = 25000 * 0.0254 / 96) {
    layer->SetCoordType(CoordInfoData::kTypePlane);
    layer->SetRectKei(9);
    layer->SetJGD(2);
    layer->Recalc();
    View(cx, cy, 1000 * metresPerPixel, 800 * metresPerPixel);
  }
  void DegreeView(double cx, double cy, double w, double h) {
    layer->SetCoordType(CoordInfoData::kTypeDegrees);
    layer->SetJGD(2);
    layer->Recalc();
    View(cx, cy, w, h);
  }
  void View(double cx, double cy, double w, double h) {
    paint = std::make_unique<VltPaint>();
    paint->Setup(gdip, &dc, &project, _ROTRECT{cx, cy, w, h, 0}, _FRECT{0, 0, 1000, 800}, _FRECT{0, 0, 1000, 800},
                 rotation, 96, 25000);
    paint->UpdateViewTransform();
  }
  void Grid(int type, int cross = 0, int coord = 1) {
    auto& b = mode.Block();
    b[DispModeBlockAt::Grid] = 1;
    b[DispModeBlockAt::GridCross] = uint8_t(cross);
    b[DispModeBlockAt::GridCoord] = uint8_t(coord);
    b[DispModeBlockAt::GridAuto] = 1;
    b[DispModeBlockAt::GridType] = uint8_t(type);
  }
  // Every drawn segment as (x1, y1, x2, y2).
  std::vector<std::array<int, 4>> Segments() const {
    std::vector<std::array<int, 4>> out;
    for (const auto& c : dc.Calls())
      if (c.name == "PolyPolyline" || c.name == "Polyline") {
        const char* s = c.args.c_str();
        int a, b, x, y, n = 0;
        while (std::sscanf(s, " (%d,%d) (%d,%d)%n", &a, &b, &x, &y, &n) == 4) {
          out.push_back({a, b, x, y});
          s += n;
          while (*s == ' ' || *s == '/') ++s;
        }
      }
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& c : dc.Calls("TextOut")) {
      const size_t q = c.args.find('"');
      out.push_back(c.args.substr(q + 1, c.args.rfind('"') - q - 1));
    }
    return out;
  }

  RenderParams params;
  VltDispMode mode;
  VltLayer* layer = nullptr;
  gfx::RecordingDC dc;
  KwGdiContext* gdip = nullptr;  // the painter's anti-aliased context, when a test gives one
  double rotation = 0;           // of the view, radians
  std::unique_ptr<VltPaint> paint;
};

TEST_F(GridDrawTest, AutomaticTypeFollowsTheViewAndDrawsLabelledLines) {
  PlaneView();
  Grid(0);
  project.keyTexts[u"@GridTextColor12"] = u"RGB(0,128,0)";
  paint->DrawGrid();
  EXPECT_EQ(project.keyTexts[u"@GridTextColor"], u"RGB(0,128,0)") << "the label colour is left in the project";
  for (const auto& c : dc.Calls("TextOut")) EXPECT_EQ(c.snapshot.textColor, RGB(0, 128, 0));
  const GridBlock p = LoadGridParams(mode, 0);
  EXPECT_EQ(p.DrawnType, 1);
  // 4 × (37 + 1) pixels of 6.6 m: 1005 m → a 1000 m grid.
  EXPECT_NEAR(p.UsedSpace[0], 1000, 1e-6);
  const auto segs = Segments();
  ASSERT_FALSE(segs.empty()) << dc.Dump();
  for (const auto& s : segs) EXPECT_TRUE(s[0] == s[2] || s[1] == s[3]) << "straight lines in their own plane";
  const auto texts = Texts();
  ASSERT_FALSE(texts.empty());
  for (std::string t : texts) {
    std::erase(t, ',');
    EXPECT_EQ(std::lround(std::stod(t)) % 1000, 0) << t;
  }

  dc.Clear();
  DegreeView(139.5, 35.5, 0.2, 0.16);
  paint->DrawGrid();
  EXPECT_EQ(LoadGridParams(mode, 0).DrawnType, 2);
  EXPECT_FALSE(Segments().empty());
}

TEST_F(GridDrawTest, LonLatLinesLieWhereTheyBelong) {
  // A plane view: meridians and parallels are curved, drawn in pieces.
  PlaneView(0, 0, 20);
  Grid(2);
  paint->DrawGrid();
  const double dx = LoadGridParams(mode, 0).UsedSpace[0];
  EXPECT_NEAR(dx, 2.0 / 60, 1e-12) << "4 × 38 pixels of 20 m: 1.6 minutes → 2";
  // Every drawn point must lie on a whole meridian or parallel of the interval.
  int checked = 0;
  for (const auto& s : Segments()) {
    for (int k = 0; k < 2; ++k) {
      _FPOINT world, ll;
      paint->DeviceToWorld(_FPOINT{double(s[2 * k]), double(s[2 * k + 1]), 0}, world);
      layer->NativeToLonLat(world, ll);
      const double ex = std::fabs(ll.x / dx - std::round(ll.x / dx)) * dx;
      const double ey = std::fabs(ll.y / dx - std::round(ll.y / dx)) * dx;
      // One pixel is 20 m, about 0.0002 degrees.
      EXPECT_LT(std::min(ex, ey), 0.0004) << ll.x << " " << ll.y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

TEST_F(GridDrawTest, CrossesUseTheirPenAndWriteNoLabels) {
  PlaneView();
  Grid(1, 1, 1);
  paint->DrawGrid();
  const auto segs = Segments();
  ASSERT_FALSE(segs.empty());
  for (const auto& c : dc.Calls())
    if (c.name == "PolyPolyline") {
      EXPECT_EQ(c.snapshot.pen.Log().brush.color, RGB(160, 0, 0));
    }
  EXPECT_TRUE(Texts().empty());
}

// On a turned map the crosses turn with the grid: each arm runs along one of the grid's lines.
TEST_F(GridDrawTest, CrossesTurnWithTheMap) {
  project.sysEnv.vertexMetric = 20;  // arms of 37 pixels, so that their directions are exact to a degree
  rotation = 3.14159265358979323846 / 6;
  PlaneView();
  auto directions = [&] {
    std::vector<double> out;
    for (const auto& s : Segments())
      out.push_back(std::fmod(std::atan2(s[3] - s[1], s[2] - s[0]) * 180 / 3.14159265358979323846 + 360, 180));
    return out;
  };
  Grid(1, 0, 0);
  paint->DrawGrid();
  const auto lines = directions();
  ASSERT_FALSE(lines.empty());
  Grid(1, 1, 0);
  dc.Clear();
  paint->DrawGrid();
  const auto crosses = directions();
  ASSERT_FALSE(crosses.empty());
  for (double a : crosses) {
    bool along = false;
    for (double b : lines) along |= std::fabs(std::remainder(a - b, 180.0)) < 2;
    EXPECT_TRUE(along) << a << " against the lines at " << lines.front();
  }
  rotation = 0;
}

// Grid lines go through the anti-aliased context when it draws lines, with the grid pen,
// and are stroked before the labels are written; else through the device context.
TEST_F(GridDrawTest, LinesTakeTheAntiAliasedPathWhenItDrawsLines) {
  std::unique_ptr<KwGdiContext> context = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(context);
  gdip = context.get();
  KwGdiLib* lib = KwGdiLib::GetInstance();
  const int keep = lib->UseForLines();
  for (int on : {1, 0}) {
    lib->SetUseForLines(on);
    PlaneView();
    Grid(1);
    dc.Clear();
    paint->DrawGrid();
    int gp = 0, plain = 0;
    size_t lastLine = 0, firstText = SIZE_MAX;
    const auto& calls = dc.Calls();
    for (size_t i = 0; i < calls.size(); ++i) {
      const bool line = calls[i].name == "PolyPolyline" || calls[i].name == "Polyline" || calls[i].name == "DrawLines";
      if (line) {
        (calls[i].context == "gp" ? gp : plain) += 1;
        lastLine = i;
      }
      if (calls[i].name == "TextOut") firstText = std::min(firstText, i);
    }
    EXPECT_EQ(gp > 0, on == 1) << on << "\n" << dc.Dump();
    EXPECT_EQ(plain > 0, on == 0) << on;
    EXPECT_LT(lastLine, firstText) << on << ": lines before labels";
  }
  lib->SetUseForLines(keep);
  gdip = nullptr;
}

TEST_F(GridDrawTest, SmallFontAndGridTwoPenWidth) {
  PlaneView();
  Grid(1);
  mode.Block()[DispModeBlockAt::GridExtra + 2] = 1;  // SmallFont
  project.keyTexts[u"@GridTextSize1"] = u"11.25";
  paint->DrawGrid();
  const auto texts = dc.Calls("TextOut");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].snapshot.font.Log().lfHeight, -11) << "15 pixels at three quarters";
}

TEST_F(GridDrawTest, FixedIntervalsAreLimitedAndZeroIsAutomatic) {
  DegreeView(135, 0, 360, 170);
  Grid(2, 0, 0);
  auto& b = mode.Block();
  b[DispModeBlockAt::GridAuto] = 0;
  const double space[3] = {50, 50, 0};
  std::memcpy(&b.Bytes[DispModeBlockAt::GridSpace], space, sizeof space);
  paint->DrawGrid();
  std::set<int> xs;
  for (const auto& s : Segments())
    if (s[0] == s[2]) xs.insert(s[0]);
  // 30-degree meridians over 360 degrees of 1000 pixels: 83 pixels apart.
  ASSERT_GE(xs.size(), 2u);
  EXPECT_NEAR(*std::next(xs.begin()) - *xs.begin(), 1000.0 / 12, 1.5);

  const double zero[3] = {0, 5, 0};
  std::memcpy(&b.Bytes[DispModeBlockAt::GridSpace], zero, sizeof zero);
  dc.Clear();
  paint->DrawGrid();
  EXPECT_NE(LoadGridParams(mode, 0).UsedSpace[0], 0) << "(0, 5) is automatic";
}

}  // namespace

namespace {

TEST_F(GridDrawTest, UtmAndPaperGrids) {
  // A UTM zone 54 view: the grid is the map's own metre grid, straight, at whole kilometres.
  layer->SetCoordType(CoordInfoData::kTypeUtm);
  layer->Data().UtmZone = 54;
  layer->SetJGD(2);
  layer->Recalc();
  View(400000, 3950000, 20000, 16000);  // 20 m a pixel
  Grid(0);
  paint->DrawGrid();
  GridBlock p = LoadGridParams(mode, 0);
  EXPECT_EQ(p.DrawnType, 3);
  // 4 × 38 pixels of 20 m: 3040 m → 2000 m.
  EXPECT_NEAR(p.UsedSpace[0], 2000, 1e-6);
  const auto segs = Segments();
  ASSERT_FALSE(segs.empty());
  for (const auto& s : segs) {
    _FPOINT world;
    paint->DeviceToWorld(_FPOINT{double(s[0]), double(s[1]), 0}, world);
    const double e = s[0] == s[2] ? world.x : world.y;
    EXPECT_LT(std::fabs(e - 2000 * std::round(e / 2000)), 21.0) << e;
  }
  EXPECT_FALSE(Texts().empty());

  // Too dense: 1 m across 20 km draws nothing and labels nothing.
  auto& b = mode.Block();
  b[DispModeBlockAt::GridAuto] = 0;
  const double dense[3] = {1, 1, 0};
  std::memcpy(&b.Bytes[DispModeBlockAt::GridSpace], dense, sizeof dense);
  dc.Clear();
  paint->DrawGrid();
  EXPECT_TRUE(Segments().empty());
  EXPECT_TRUE(Texts().empty());

  // A paper view: the paper grid in millimetres.
  layer->SetCoordType(CoordInfoData::kTypePaper);
  layer->Recalc();
  View(100, 100, 200, 160);
  Grid(0);
  dc.Clear();
  paint->DrawGrid();
  p = LoadGridParams(mode, 0);
  EXPECT_EQ(p.DrawnType, 4);
  EXPECT_GT(p.UsedSpace[0], 0);
  EXPECT_FALSE(Segments().empty());
  EXPECT_FALSE(Texts().empty());
}

}  // namespace

namespace {

TEST_F(GridDrawTest, MeshAndMapSheetFrames) {
  // About 4 km a pixel-hundred: second-mesh cells (7.5′ × 5′) are ~115 × 92 pixels.
  DegreeView(139.5, 35.5, 0.65, 0.52);
  Grid(6);
  paint->DrawGrid();
  auto texts = Texts();
  ASSERT_FALSE(texts.empty());
  for (const auto& t : texts) EXPECT_EQ(t.size(), 6u) << t;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "533945"), texts.end()) << "the cell at 139.5, 35.5";

  dc.Clear();
  Grid(5);
  DegreeView(139.5, 35.5, 6.5, 5.2);
  paint->DrawGrid();
  texts = Texts();
  ASSERT_FALSE(texts.empty());
  for (const auto& t : texts) EXPECT_EQ(t.size(), 4u) << t;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "5339"), texts.end());

  // Third-mesh cells under 16 pixels: nothing at all.
  dc.Clear();
  Grid(7);
  paint->DrawGrid();
  EXPECT_TRUE(Segments().empty());
  EXPECT_TRUE(Texts().empty());

  // DM 1:2500 sheets on a plane map: 2000 m by 1500 m at whole multiples.
  dc.Clear();
  Grid(8);
  PlaneView(-10000, -30000, 10);
  paint->DrawGrid();
  const auto segs = Segments();
  ASSERT_FALSE(segs.empty());
  for (const auto& s : segs) {
    _FPOINT a;
    paint->DeviceToWorld(_FPOINT{double(s[0]), double(s[1]), 0}, a);
    if (s[0] == s[2]) {
      EXPECT_LT(std::fabs(a.x - 2000 * std::round(a.x / 2000)), 11.0) << a.x;
    }
    if (s[1] == s[3]) {
      EXPECT_LT(std::fabs(a.y - 1500 * std::round(a.y / 1500)), 11.0) << a.y;
    }
  }
}

}  // namespace

namespace {

TEST_F(GridDrawTest, WebTileGrid) {
  DegreeView(139.75, 35.68, 0.4, 0.32);
  Grid(33);
  paint->DrawGrid();
  const int z = int(LoadGridParams(mode, 0).UsedSpace[0]);
  ASSERT_GT(z, 0);
  ASSERT_FALSE(Segments().empty());
  const auto texts = Texts();
  ASSERT_FALSE(texts.empty());
  // Zoom first, then row, then column: the tile under the view centre is among them.
  const int n = 1 << z;
  const int column = int((139.75 + 180) / 360 * n);
  const double lat = 35.68 * 3.14159265358979323846 / 180;
  const int row = int((1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / 3.14159265358979323846) / 2 * n);
  const std::string centre = std::to_string(z) + "-" + std::to_string(row) + "-" + std::to_string(column);
  EXPECT_NE(std::find(texts.begin(), texts.end(), centre), texts.end()) << centre;

  // A fixed zoom: z + 3 is drawn, z + 4 and 0 are not.
  auto& b = mode.Block();
  b[DispModeBlockAt::GridAuto] = 0;
  for (auto [zoom, drawn] : {std::pair{z + 3, true}, std::pair{z + 4, false}, std::pair{0, false}}) {
    const double space[3] = {double(zoom), 0, 0};
    std::memcpy(&b.Bytes[DispModeBlockAt::GridSpace], space, sizeof space);
    dc.Clear();
    paint->DrawGrid();
    EXPECT_EQ(!Segments().empty(), drawn) << zoom;
  }

  // A 300 dpi page takes the zoom a 150 dpi page of the same span would: the same as half
  // the pixels at 150 dpi, one below the same pixels at 150 dpi.
  b[DispModeBlockAt::GridAuto] = 1;
  auto zoomAt = [&](int dpi, double pixels) {
    paint = std::make_unique<VltPaint>();
    paint->Setup(nullptr, &dc, &project, _ROTRECT{139.75, 35.68, 0.4, 0.32, 0}, _FRECT{0, 0, pixels, pixels * 0.8},
                 _FRECT{0, 0, pixels, pixels * 0.8}, 0, dpi, 25000);
    paint->UpdateViewTransform();
    paint->DrawGrid();
    return int(LoadGridParams(mode, 0).UsedSpace[0]);
  };
  const int page = zoomAt(300, 2000);
  EXPECT_EQ(page, zoomAt(150, 1000));
  EXPECT_EQ(page + 1, zoomAt(150, 2000));
}

}  // namespace

namespace {

// GeoConvert's grid-square reference of a point at 1 km precision ("-p -3"), or empty when
// the tool is missing.
std::string GeoConvertKm(double lat, double lon) {
  char command[128];
  std::snprintf(command, sizeof command, "echo '%.9f %.9f' | GeoConvert -m -p -3 2>/dev/null", lat, lon);
  FILE* pipe = popen(command, "r");
  if (!pipe) return {};
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  std::string s = read ? line : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

TEST_F(GridDrawTest, UtmReferenceGridLabelsAndZones) {
  // One zone: 1 km cells with compact references of their south-west corners.
  DegreeView(139.75, 35.68, 0.1, 0.08);
  Grid(16);
  paint->DrawGrid();
  ASSERT_FALSE(Segments().empty());
  const auto labels = dc.Calls("TextOut");
  ASSERT_FALSE(labels.empty());
  int compared = 0;
  for (const auto& c : labels) {
    int x = 0, y = 0;
    std::sscanf(c.args.c_str(), "%d,%d", &x, &y);
    const size_t q = c.args.find('"');
    const std::string text = c.args.substr(q + 1, c.args.rfind('"') - q - 1);
    // The label stands 4 pixels right of and above its cell's south-west corner.
    _FPOINT ll;
    paint->DeviceToWorld(_FPOINT{double(x - 4), double(y + 4), 0}, ll);
    // Half a cell into the cell, so the corner's own reference is not at stake.
    const std::string want = GeoConvertKm(ll.y + 0.004, ll.x + 0.005);
    if (want.empty()) GTEST_SKIP() << "GeoConvert is not installed";
    EXPECT_EQ(text, want) << x << "," << y;
    ++compared;
  }
  EXPECT_GT(compared, 10);

  // Across the boundary of zones 53 and 54 (138°): each zone in its own colours; white text
  // switches the second off.
  project.keyTexts[u"@GridTextColor11"] = u"RGB(255,0,0)";
  project.keyTexts[u"@GridTextColor21"] = u"RGB(0,255,0)";
  DegreeView(138.0, 35.68, 0.1, 0.08);
  auto colours = [&] {
    std::set<COLORREF> out;
    for (const auto& c : dc.Calls())
      if (c.name == "PolyPolyline" || c.name == "Polyline") out.insert(c.snapshot.pen.Log().brush.color);
    return out;
  };
  dc.Clear();
  paint->DrawGrid();
  EXPECT_EQ(colours(), (std::set<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0)}));
  // With "UTMGRID_2ND_SHIFT" the second zone's labels move to their cells' north-east
  // corners (right- and top-aligned); the first zone's stay at the south-west.
  project.keyTexts[u"@GridTextColor12"] = u"RGB(128,0,0)";
  project.keyTexts[u"@GridTextColor22"] = u"RGB(0,128,0)";
  for (int shift : {0, 1}) {
    KwWriteProfileInt(u"SystemEnvMgr", u"UTMGRID_2ND_SHIFT", shift);
    dc.Clear();
    paint->DrawGrid();
    std::set<std::pair<COLORREF, uint32_t>> placed;
    for (const auto& c : dc.Calls("TextOut")) placed.insert({c.snapshot.textColor, c.snapshot.textAlign});
    const uint32_t sw = gfx::TA_LEFT | gfx::TA_BOTTOM, ne = gfx::TA_RIGHT | gfx::TA_TOP;
    EXPECT_EQ(placed, (std::set<std::pair<COLORREF, uint32_t>>{{RGB(128, 0, 0), sw}, {RGB(0, 128, 0), shift ? ne : sw}}))
        << shift;
  }
  KwWriteProfileInt(u"SystemEnvMgr", u"UTMGRID_2ND_SHIFT", 0);
  project.keyTexts[u"@GridTextColor22"] = u"RGB(255,255,255)";
  dc.Clear();
  paint->DrawGrid();
  EXPECT_EQ(colours(), (std::set<COLORREF>{RGB(255, 0, 0)}));
}

}  // namespace

namespace {

// On a degree view the plane grid of zone 9 is curved; every drawn point must lie within a
// pixel of a whole multiple of the interval as PROJ's cs2cs puts it (JGD2011 to zone 9).
TEST_F(GridDrawTest, PlaneGridOnADegreeViewAgreesWithCs2cs) {
  DegreeView(139.75, 35.68, 0.2, 0.16);  // about 18 m a pixel
  Grid(1);
  paint->DrawGrid();
  const double d = LoadGridParams(mode, 0).UsedSpace[0];
  struct End {
    double lat, lon;
    bool vertical;
  };
  std::vector<End> ends;
  for (const auto& s : Segments()) {
    const bool vertical = std::abs(s[0] - s[2]) < std::abs(s[1] - s[3]);
    for (int k = 0; k < 2; ++k) {
      _FPOINT ll;
      paint->DeviceToWorld(_FPOINT{double(s[2 * k]), double(s[2 * k + 1]), 0}, ll);
      ends.push_back({ll.y, ll.x, vertical});
    }
  }
  ASSERT_GT(ends.size(), 20u);
  const std::string in = (dir / "ends.txt").string(), out = (dir / "plane.txt").string();
  {
    FILE* f = std::fopen(in.c_str(), "w");
    for (const End& e : ends) std::fprintf(f, "%.10f %.10f\n", e.lat, e.lon);
    std::fclose(f);
  }
  const std::string command = "cs2cs -f %.4f EPSG:6668 EPSG:6677 < '" + in + "' > '" + out + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "cs2cs is not installed";
  FILE* f = std::fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  const double pixel = 0.2 / 1000 * 91000;  // metres of one pixel across
  for (const End& e : ends) {
    double north = 0, east = 0, z = 0;
    ASSERT_EQ(std::fscanf(f, "%lf %lf %lf", &north, &east, &z), 3);
    const double v = e.vertical ? east : north;
    EXPECT_LT(std::fabs(v - d * std::round(v / d)), 1.5 * pixel) << v;
  }
  std::fclose(f);
}

}  // namespace

namespace {

TEST_F(GridDrawTest, EdgeLabelPassesLengthsAndHeights) {
  PlaneView();
  KwWriteProfileInt(u"SystemEnvMgr", u"A-CrossCheck", 0);
  LOGFONTW font{};
  font.lfHeight = -12;
  const AxisLabelSettings opts = LoadAxisLabelSettings(font, 0, 96);
  // 25 vertical lines at 100 m across the whole height.
  std::vector<GridTick> ticks(25);
  for (int i = 0; i < 25; ++i) ticks[size_t(i)] = GridTick{POINT{20 + 38 * i, 0}, POINT{20 + 38 * i, 799}, 100.0 * (i + 1)};
  auto labelled = [&](int32_t flags, const std::vector<GridTick>& t, const AxisLabelSettings& o) {
    dc.Clear();
    std::vector<GridLabelCorners> placed;
    DrawAxisLabels(*paint, o, t.data(), int32_t(t.size()), placed, kGridUnitPlane, 100, flags, font);
    std::set<std::string> out;
    for (const auto& s : Texts()) out.insert(s);
    return out;
  };
  EXPECT_EQ(labelled(0x10, ticks, opts), (std::set<std::string>{"100", "500", "900", "1,300", "1,700", "2,100", "2,500"}));
  EXPECT_EQ(labelled(0x11, ticks, opts), (std::set<std::string>{"300", "700", "1,100", "1,500", "1,900", "2,300"}));

  // 29 mm of visible line gets no label, 31 mm does; with 0x1000 99 mm gets none.
  auto line = [](double mm) { return std::vector<GridTick>{GridTick{POINT{500, 0}, POINT{500, int(mm / 25.4 * 96)}, 100}}; };
  EXPECT_TRUE(labelled(0x10, line(29), opts).empty());
  EXPECT_FALSE(labelled(0x10, line(31), opts).empty());
  EXPECT_TRUE(labelled(0x1010, line(99), opts).empty());

  // "AX-Height" 0: no labels on the lines of constant y, those of constant x keep theirs.
  AxisLabelSettings noX = opts;
  noX.axHeight = 0;
  EXPECT_TRUE(labelled(0x20, line(50), noX).empty());
  EXPECT_FALSE(labelled(0x10, line(50), noX).empty());
}

TEST_F(GridDrawTest, GridTwoTakesThePenWidthUnlessItsKeySaysOtherwise) {
  PlaneView();
  auto& b = mode.Block();
  GridBlock g2;
  g2.Grid = 1, g2.GridType = 1, g2.GridAuto = 1;
  StoreGridParams(mode, 1, g2);
  auto width = [&] {
    dc.Clear();
    paint->DrawGrid();
    for (const auto& c : dc.Calls())
      if (c.name == "PolyPolyline") return c.snapshot.pen.Log().width;
    return -1;
  };
  b[DispModeBlockAt::Grid] = 0;
  const int own = width();
  EXPECT_EQ(own, 2) << "0.5 mm at 96 dpi";
  project.keyTexts[u"@GridPenWidth2"] = u"1.0";
  EXPECT_EQ(width(), 4);
}

}  // namespace
