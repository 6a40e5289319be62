// Point constraints and snapping: the constraint rules, which layers a snap searches, the
// crossing of two lines, the failure message and ground distances across systems. The
// crossing is checked against GEOS and the ground distance against PROJ's geodesic.
#include <geodesic.h>
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/tools/ToolTestSupport.h"

using namespace tool_test;

namespace {

class SnapTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    tool = new VltTrack();
    ASSERT_EQ(KwTrack::Activate(tool), 1);
  }
  static int32_t AddPoint(VltLayer& to, _FPOINT p) { return to.AddPnt(1, &p, -999); }
  static int32_t AddLine(VltLayer& to, _FPOINT a, _FPOINT b) {
    const _FPOINT pts[2] = {a, b};
    return to.AddArc(pts, 2, -999);
  }
  VltTrack* tool = nullptr;
};

}  // namespace

TEST_F(SnapTest, Constraints) {
  const double r = std::sqrt(0.5);
  struct Case {
    const char* what;
    int32_t ortho, angle, shape;
    _FPOINT dir1, dir2;
    uint32_t flags;
    _FPOINT source;
    bool applied;
    _FPOINT expected;
  };
  // Origins are all (100, 200); source points are given relative to them.
  const Case cases[] = {
      {"10 right, 3 up: horizontal", 1, 0, 0, {}, {}, kConstrainOrtho, {10, 3, 7}, true, {10, 0, 7}},
      {"3 right, 10 up: vertical", 1, 0, 0, {}, {}, kConstrainOrtho, {3, 10, 7}, true, {0, 10, 7}},
      {"diagonal: horizontal", 1, 0, 0, {}, {}, kConstrainOrtho, {-6, 6, 0}, true, {-6, 0, 0}},
      {"ortho on but not asked", 1, 0, 0, {}, {}, kConstrainAngle, {3, 10, 0}, false, {3, 10, 0}},
      {"direction 45 degrees", 0, 1, 0, {r, r}, {}, kConstrainAngle, {10, 0, 2}, true, {5, 5, 2}},
      {"ortho wins over direction", 1, 1, 0, {r, r}, {}, kConstrainOrtho | kConstrainAngle, {10, 4, 0}, true, {10, 0, 0}},
      {"shape, one direction", 0, 0, 1, {1, 0}, {}, kConstrainShape, {7, 3, 5}, true, {7, 0, 5}},
      {"shape, two directions, nearer first", 0, 0, 2, {1, 0}, {0, 1}, kConstrainShape, {8, 2, 0}, true, {8, 0, 0}},
      {"shape, two directions, tie: second", 0, 0, 2, {1, 0}, {0, 1}, kConstrainShape, {5, 5, 0}, true, {0, 5, 0}},
      {"nothing on", 0, 0, 0, {}, {}, 0x70000, {5, 5, 0}, false, {5, 5, 0}},
  };
  const _FPOINT origin(100, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tool->orthoOn = c.ortho;
    tool->angleOn = c.angle;
    tool->shapeMode = c.shape;
    tool->angleDir = tool->shapeDir1 = c.dir1;
    tool->shapeDir2 = c.dir2;
    tool->orthoOrigin = tool->angleOrigin = tool->shapeOrigin = origin;
    _FPOINT out;
    EXPECT_EQ(tool->ConstrainPoint(_FPOINT(origin.x + c.source.x, origin.y + c.source.y, c.source.z), out, c.flags),
              c.applied);
    EXPECT_NEAR(out.x, origin.x + c.expected.x, 1e-9);
    EXPECT_NEAR(out.y, origin.y + c.expected.y, 1e-9);
    EXPECT_EQ(out.z, c.expected.z);
  }
}

TEST_F(SnapTest, TheFirstOtherLayerFlagSearchesOnlyTheFirstShownLayer) {
  // Cursor at (200, 150); the aperture is 11.34 units. Flat order: hidden, far, near.
  VltLayer* hidden = AddLayer(u"Hidden", PlaneSystem());
  VltLayer* far = AddLayer(u"Far", PlaneSystem());
  VltLayer* near = AddLayer(u"Near", PlaneSystem());
  AddPoint(*hidden, _FPOINT(200.5, 150));
  AddPoint(*far, _FPOINT(208, 150));
  AddPoint(*near, _FPOINT(203, 150));
  hidden->SetStatus(0);
  AddPoint(*layer, _FPOINT(201, 150));  // the current layer, not asked for

  struct Case {
    int32_t flags;
    VltLayer* winner;
    double x;
  };
  const Case cases[] = {
      {kSnapPoints | kSnapFirstOtherLayer, far, 208},
      {kSnapPoints | kSnapOtherLayers, near, 203},
      {kSnapPoints | kSnapAllLayers, layer, 201},
      {kSnapPoints | kSnapCurrentLayer, layer, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    _FPOINT p(200, 150);
    _ITEMID ref;
    ASSERT_TRUE(tool->SnapPoint(view1, p, c.flags, 0, &ref));
    EXPECT_DOUBLE_EQ(p.x, c.x);
    EXPECT_EQ(tool->snapLayerId, int32_t(c.winner->GetId()));
    EXPECT_EQ(ref.LayerId, int32_t(c.winner->GetId()));
    EXPECT_EQ(ref.Kind, kVltKindPnt);
  }
}

TEST_F(SnapTest, CrossingArcsOfTwoLayersGiveTheirIntersection) {
  VltLayer* roads = AddLayer(u"Roads", PlaneSystem());
  VltLayer* rivers = AddLayer(u"Rivers", PlaneSystem());
  // Long lines whose vertices are all far from the cursor.
  const _FPOINT a0(37.25, -80.5), a1(391.75, 402.125), b0(12.5, 377.75), b1(430.375, -61.25);
  AddLine(*roads, a0, a1);
  AddLine(*rivers, b0, b1);

  // The crossing as GEOS finds it.
  GEOSContextHandle_t geos = GEOS_init_r();
  auto line = [&](_FPOINT p, _FPOINT q) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(geos, 2, 2);
    GEOSCoordSeq_setXY_r(geos, s, 0, p.x, p.y);
    GEOSCoordSeq_setXY_r(geos, s, 1, q.x, q.y);
    return GEOSGeom_createLineString_r(geos, s);
  };
  GEOSGeometry* la = line(a0, a1);
  GEOSGeometry* lb = line(b0, b1);
  GEOSGeometry* x = GEOSIntersection_r(geos, la, lb);
  double gx = 0, gy = 0;
  ASSERT_EQ(GEOSGeomTypeId_r(geos, x), GEOS_POINT);
  GEOSGeomGetX_r(geos, x, &gx);
  GEOSGeomGetY_r(geos, x, &gy);
  GEOSGeom_destroy_r(geos, x);
  GEOSGeom_destroy_r(geos, la);
  GEOSGeom_destroy_r(geos, lb);
  GEOS_finish_r(geos);

  _FPOINT p(gx + 4, gy - 3);
  view1.Show(_FPOINT(gx, gy), 1);
  ASSERT_TRUE(tool->SnapPoint(view1, p, kSnapIntersections | kSnapAllLayers, 0, nullptr));
  EXPECT_NEAR(p.x, gx, 1e-9);
  EXPECT_NEAR(p.y, gy, 1e-9);
  EXPECT_EQ(tool->snapLayerId, 0);

  // Without the intersection bit the nearest line point wins instead.
  p = _FPOINT(gx + 4, gy - 3);
  ASSERT_TRUE(tool->SnapPoint(view1, p, kSnapOnArc | kSnapAllLayers, 0, nullptr));
  EXPECT_GT(std::hypot(p.x - gx, p.y - gy), 0.5);
}

TEST_F(SnapTest, LinesThatMeetFarFromTheCursorGiveNoIntersection) {
  // Both lines pass through the aperture around (200, 150) but meet 500 units away: the
  // cursor must not jump there.
  VltLayer* roads = AddLayer(u"Roads", PlaneSystem());
  VltLayer* rivers = AddLayer(u"Rivers", PlaneSystem());
  AddLine(*roads, _FPOINT(-400, 150), _FPOINT(400, 150));
  AddLine(*rivers, _FPOINT(-400, 149), _FPOINT(400, 157));  // y = 150 at x = -300
  _FPOINT p(200, 152);
  EXPECT_FALSE(tool->SnapPoint(view1, p, kSnapIntersections | kSnapAllLayers, 0, nullptr));
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 152);
}

TEST_F(SnapTest, NothingToSnapToReportsByMessageMode) {
  AddPoint(*layer, _FPOINT(201, 150));
  project->GetSysEnv()->SnapFlag = 0;
  struct Case {
    int32_t mode, beeps;
    bool message;
  };
  for (const Case& c : {Case{0, 0, false}, Case{1, 1, true}, Case{2, 2, true}, Case{3, 0, false}}) {
    SCOPED_TRACE(c.mode);
    services->beeps = 0;
    services->status.clear();
    _FPOINT p(200, 150);
    EXPECT_FALSE(tool->SnapPoint(view1, p, -1, c.mode, nullptr));
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(services->beeps, c.beeps);
    EXPECT_EQ(!services->status.empty() && services->status.back() == u"スナップできません", c.message);
  }
  // The setting is what -1 stands for.
  project->GetSysEnv()->SnapFlag = kSnapPoints | kSnapCurrentLayer;
  _FPOINT p(200, 150);
  EXPECT_TRUE(tool->SnapPoint(view1, p, -1, 1, nullptr));
  EXPECT_EQ(p.x, 201);
}

TEST_F(SnapTest, CandidatesOfPlaneAndDegreeLayersCompareInGroundMetres) {
  // A degree layer's point 0.00005 degrees east of the cursor at latitude 35 lies about 4.6 m
  // away on the ground; a plane layer's point (metres) at 4.5 m is nearer, one at 4.7 m is not.
  const _FPOINT cursor(139.5, 35);
  VltLayer* degrees = AddLayer(u"Degrees", DegreeSystem(cursor));
  VltLayer* plane = AddLayer(u"Plane", PlaneSystem());
  AddPoint(*degrees, _FPOINT(cursor.x + 0.00005, cursor.y));
  geod_geodesic grs80;
  geod_init(&grs80, 6378137, 1 / 298.257222101);
  double ground = 0;
  geod_inverse(&grs80, cursor.y, cursor.x, cursor.y, cursor.x + 0.00005, &ground, nullptr, nullptr);
  double converted = 0;
  degrees->NativeLengthToMetres(0.00005, &converted, nullptr, &cursor);
  EXPECT_NEAR(converted, ground, ground * 1e-3);

  view1.Show(cursor, 1);
  int32_t planePoint = 0;
  for (double offset : {-0.1, 0.1}) {
    SCOPED_TRACE(offset);
    if (planePoint) plane->DeletePnt(planePoint);
    planePoint = AddPoint(*plane, _FPOINT(cursor.x, cursor.y + ground + offset));
    _FPOINT p = cursor;
    ASSERT_TRUE(tool->SnapPoint(view1, p, kSnapPoints | kSnapOtherLayers, 0, nullptr));
    EXPECT_EQ(tool->snapLayerId, int32_t((offset < 0 ? plane : degrees)->GetId()));
  }
}

TEST_F(SnapTest, TheDirectionConstraintOfADegreeLayerWorksInThePlane) {
  // The direction is along the plane's x axis through the origin's plane position: the result
  // keeps the origin's plane y, not its latitude.
  layer->SetCoordParam(DegreeSystem(_FPOINT(139.5, 35.5)));
  _FPOINT origin;
  ASSERT_TRUE(layer->DegToTm(_FPOINT(139.45, 35.5), origin, -1));
  tool->angleOn = 1;
  tool->angleDir = _FPOINT(1, 0);
  tool->angleOrigin = origin;
  _FPOINT out;
  ASSERT_TRUE(tool->ConstrainPoint(_FPOINT(139.56, 35.51, 3), out, kConstrainAngle));
  _FPOINT plane;
  layer->DegToTm(out, plane, -1);
  EXPECT_NEAR(plane.y, origin.y, 1e-3);
  _FPOINT source;
  layer->DegToTm(_FPOINT(139.56, 35.51), source, -1);
  EXPECT_NEAR(plane.x, source.x, 1e-3);
  EXPECT_NE(out.y, 35.5) << "a line of the plane is no parallel of latitude";
}

namespace {

// A one-bit image whose pixels are world units (x right, y up from the bottom row) and whose
// trace is a given line; it records the crop it was asked for.
class FakeRaster : public VltSnapRaster {
 public:
  FakeRaster(int32_t bits, int32_t width, int32_t height, std::vector<_FPOINT> line)
      : bits(bits), width(width), height(height), line(std::move(line)) {}
  int32_t GetBitCount() const override { return bits; }
  int32_t GetWidth() const override { return width; }
  int32_t GetHeight() const override { return height; }
  bool WorldToPixel(const _FPOINT& w, int32_t& column, int32_t& row) const override {
    column = int32_t(std::floor(w.x + 1e-12));
    row = int32_t(std::floor(height - w.y + 1e-12));
    return column >= 0 && row >= 0 && column < width && row < height;
  }
  std::unique_ptr<VltSnapRaster> Crop(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    crops->push_back(RECT{x0, y0, x1, y1});
    auto crop = std::make_unique<FakeRaster>(bits, x1 - x0 + 1, y1 - y0 + 1, line);
    crop->crops = crops;
    crop->thinned = thinned;
    return crop;
  }
  void Thin(int32_t windowRows) override { thinned->push_back(windowRows); }
  std::unique_ptr<VltLayer> TraceToLayer(int32_t mode, double t1, double, double) override {
    EXPECT_EQ(mode, 0x2000);
    EXPECT_EQ(t1, 0.3);
    if (line.empty()) return nullptr;
    auto traced = std::make_unique<VltLayer>();
    traced->SetCoordParam(PlaneSystem());
    traced->AddArc(line.data(), int32_t(line.size()), -999);
    return traced;
  }
  int32_t bits, width, height;
  std::vector<_FPOINT> line;
  std::shared_ptr<std::vector<RECT>> crops = std::make_shared<std::vector<RECT>>();
  std::shared_ptr<std::vector<int32_t>> thinned = std::make_shared<std::vector<int32_t>>();
};

}  // namespace

TEST_F(SnapTest, ImageLinesAreTracedAroundTheCursorOnly) {
  const _FPOINT size(5, 5);
  FakeRaster image(1, 1000, 800, {_FPOINT(100, 300), _FPOINT(200, 300)});
  _FPOINT p(150.5, 303.25);
  ASSERT_TRUE(tool->SnapImageLines(&image, p, size, false));
  EXPECT_NEAR(p.x, 150.5, 1e-9);
  EXPECT_NEAR(p.y, 300, 1e-9);
  // Corners (145.5, 308.25) and (155.5, 298.25): columns 145-155, rows 491-501, widened by 10.
  ASSERT_EQ(image.crops->size(), 1u);
  const RECT crop = image.crops->front();
  EXPECT_EQ(crop.left, 135);
  EXPECT_EQ(crop.top, 481);
  EXPECT_EQ(crop.right, 165);
  EXPECT_EQ(crop.bottom, 511);
  EXPECT_EQ(image.thinned->front(), 31 + 16);

  // Near the image's corner the crop stops at its edges.
  p = _FPOINT(2, 797);
  tool->SnapImageLines(&image, p, size, false);
  EXPECT_EQ(image.crops->back().left, 0);
  EXPECT_EQ(image.crops->back().top, 0);

  // Not one bit a pixel, or nothing traced: no snap, the point stays.
  FakeRaster grey(8, 1000, 800, {_FPOINT(100, 300), _FPOINT(200, 300)});
  FakeRaster blank(1, 1000, 800, {});
  for (FakeRaster* none : {&grey, &blank}) {
    p = _FPOINT(150.5, 303.25);
    EXPECT_FALSE(tool->SnapImageLines(none, p, size, false));
    EXPECT_EQ(p.y, 303.25);
  }
}

TEST_F(SnapTest, BackgroundProjectsAreSearchedWhenTheProjectHasNothing) {
  auto* background = new VltMgr(0);
  auto* far = new VltLayer();
  far->SetName(u"Back");
  far->SetCoordParam(PlaneSystem());
  background->AddLayer(far);
  AddPoint(*far, _FPOINT(204, 150));
  project->AddBkProject(background);
  VltDispMode& mode = *project->GetDispMode();

  struct Case {
    uint8_t backProject;
    int32_t flags;
    bool found;
  };
  for (const Case& c : {Case{0, kSnapPoints | kSnapAllLayers | kSnapBackProjects, false},
                        Case{1, kSnapPoints | kSnapAllLayers, false},
                        Case{1, kSnapPoints | kSnapAllLayers | kSnapBackProjects, true}}) {
    SCOPED_TRACE(testing::Message() << int(c.backProject) << " " << c.flags);
    mode.Block()[DispModeBlockAt::BackProject] = c.backProject;
    _FPOINT p(200, 150);
    EXPECT_EQ(tool->SnapPoint(view1, p, c.flags, 0, nullptr), c.found);
    EXPECT_EQ(p.x, c.found ? 204 : 200);
    EXPECT_EQ(tool->snapInBackground, c.found ? 1 : 0);
  }
  // A nearer item of the project itself wins without asking the background.
  AddPoint(*layer, _FPOINT(207, 150));
  _FPOINT p(200, 150);
  ASSERT_TRUE(tool->SnapPoint(view1, p, kSnapPoints | kSnapAllLayers | kSnapBackProjects, 0, nullptr));
  EXPECT_EQ(p.x, 207);
  EXPECT_EQ(tool->snapInBackground, 0);
}

namespace {

// A wide-area vector set of one slot with registrations, each a layer of its own.
class FakeWideArea : public VltSnapWideAreaLines {
 public:
  struct Entry {
    KwString source;
    bool enabled = true;
    _FRECT extent;
    std::unique_ptr<VltLayer> layer;
    int loads = 0;
  };
  int32_t GetSlotCount() const override { return 1; }
  int32_t GetEntryCount(int32_t) const override { return int32_t(entries.size()); }
  KwString GetBoundLayerName(int32_t) const override { return {}; }
  int32_t GetSlotStatus(int32_t) const override { return 1; }
  uint32_t GetSlotOptions(int32_t) const override { return 0; }
  ScaleDispControl GetSlotScale(int32_t) const override { return {}; }
  bool IsEntryEnabled(int32_t, int32_t e) const override { return entries[size_t(e)].enabled; }
  KwString GetEntrySourceName(int32_t, int32_t e) const override { return entries[size_t(e)].source; }
  ScaleDispControl GetEntryScale(int32_t, int32_t) const override { return {}; }
  bool GetEntryExtent(int32_t, int32_t e, _FRECT& out) const override { return out = entries[size_t(e)].extent, true; }
  VltLayer* LoadLayer(int32_t, int32_t e) override {
    ++entries[size_t(e)].loads;
    return entries[size_t(e)].layer.get();
  }
  std::vector<Entry> entries;
};

class WideAreaServices : public FakeServices {
 public:
  VltSnapWideAreaLines* GetWideAreaLines(VltMgr&) override { return &set; }
  FakeWideArea set;
};

}  // namespace

TEST_F(SnapTest, WideAreaLayersAreLoadedOnlyWhenTheyReachTheAperture) {
  auto owned = std::make_unique<WideAreaServices>();
  WideAreaServices& wide = *owned;
  wide.project = project.get();
  wide.views = {&view1};
  VltSetTrackServices(runtime, std::move(owned));
  auto entry = [&](const char16_t* source, _FRECT extent, _FPOINT at) {
    FakeWideArea::Entry e;
    e.source = source;
    e.extent = extent;
    e.layer = std::make_unique<VltLayer>();
    e.layer->SetCoordParam(PlaneSystem());
    AddPoint(*e.layer, at);
    // The layer's own extent is its frame.
    CoordInfoData d = PlaneSystem();
    d.RectCorners[0] = _FPOINT(extent.minx, extent.miny);
    d.RectCorners[1] = _FPOINT(extent.minx, extent.maxy);
    d.RectCorners[2] = _FPOINT(extent.maxx, extent.maxy);
    d.RectCorners[3] = _FPOINT(extent.maxx, extent.miny);
    e.layer->SetCoordParam(d);
    wide.set.entries.push_back(std::move(e));
  };
  entry(u"near.nav", _FRECT{100, 100, 300, 200}, _FPOINT(203, 150));
  entry(u"$hidden.nav", _FRECT{100, 100, 300, 200}, _FPOINT(201, 150));
  entry(u"elsewhere.nav", _FRECT{5000, 5000, 6000, 6000}, _FPOINT(5500, 5500));
  VltDispMode& mode = *project->GetDispMode();
  const int32_t flags = kSnapPoints | kSnapWideAreaLines;

  mode.Block()[DispModeBlockAt::WaLine] = 0;
  _FPOINT p(200, 150);
  EXPECT_FALSE(tool->SnapPoint(view1, p, flags, 0, nullptr)) << "the display mode's switch is off";

  mode.Block()[DispModeBlockAt::WaLine] = 1;
  ASSERT_TRUE(tool->SnapPoint(view1, p, flags, 0, nullptr));
  EXPECT_EQ(p.x, 203) << "a source named with $ is left out";
  EXPECT_EQ(tool->snapLayerId, 0);
  EXPECT_EQ(wide.set.entries[0].loads, 1);
  EXPECT_EQ(wide.set.entries[1].loads, 0);
  EXPECT_EQ(wide.set.entries[2].loads, 0) << "outside the aperture: never loaded";
}
