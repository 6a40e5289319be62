// The polygon drawing pass and the drawing of one polygon: the level passes down the tree,
// the holes decisions, the brush of each polygon, and a whole paint checked against
// gdal_rasterize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VltCmyk.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/render/RenderParams.h"
#include "model/topology/MakePolStats.h"
#include "platform/gfx/CancelPoller.h"
#include "platform/gfx/RecordingDC.h"
#include "render/paint/polygons/PolygonPass.h"
#include "tests/model/VltLayerTestUtil.h"
#include "tests/render/EngineTestSupport.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

constexpr int32_t kPolIndex = 2;  // item kind 3

COLORREF CodeColour(int32_t code) {
  return RGB(uint8_t(code * 37 % 200 + 20), uint8_t(255 - code * 5), uint8_t(code * 3));
}

class PolygonPassTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    layer = &project.Add(u"pol");
    VltDb* db = layer->GetDb(3);
    db->AddField(std::make_unique<VltDbField>(kVltTypeInteger));
    db->GetField(0)->RenderKey = 1;
    entry.LayerTitle = u"pol";
    entry.RenderNames[size_t(kPolIndex)] = u"PolStyle";
    for (int set = 0; set < 2; ++set) entry.Disps[size_t(2 * kPolIndex + set)].LDShape[0] = 1;
    project.renderParams.push_back({u"PolStyle", &params});
    project.defaultParams = &defaults;
    PolBrush d[3];
    const int32_t codes[3] = {200, 202, 203};
    const COLORREF colours[3] = {0xFFFFFF, 0x0000FF, 0x00FFFF};
    for (int i = 0; i < 3; ++i) {
      d[i].Range0 = d[i].Range1 = codes[i];
      d[i].Color = colours[i];
    }
    defaults.AddPolBrushes(d, 3, 0);
  }
  // One brush per code, each its own colour.
  void Brushes(const std::vector<int32_t>& codes) {
    std::vector<PolBrush> b;
    for (int32_t c : codes) {
      PolBrush p;
      p.Range0 = p.Range1 = c;
      p.Color = CodeColour(c);
      b.push_back(p);
    }
    params.AddPolBrushes(b.data(), int(b.size()), 0);
  }
  // A square polygon of one arc with its code (0: no value).
  int32_t Square(double x0, double y0, double size, int32_t code, int32_t parent = 0) {
    const int32_t arc = layer_test::AddSquareArc(*layer, x0, y0, size);
    return Pol({arc}, code, parent);
  }
  int32_t Pol(std::initializer_list<int32_t> arcs, int32_t code, int32_t parent = 0) {
    const int32_t id = layer_test::AddPol(*layer, arcs, parent);
    VltDb* db = layer->GetDb(3);
    if (db->GetRecordCount() < id) db->AddRecords(id - db->GetRecordCount(), -1);
    if (code) db->SetValueText(0, id, KwUtf8ToUtf16(std::to_string(code)).c_str(), 0);
    return id;
  }
  void Start(gfx::DC& target) {
    mode.AddLayerDispMode(entry);
    paint.Setup(nullptr, &target, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
    paint.SetDisplayMode(&mode);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(layer);
  }
  LayerDisp& Disp(int set = 0) { return mode.GetLayerDispMode(0)->Disps[size_t(2 * kPolIndex + set)]; }
  void Draw(int32_t step = 301, int32_t set = 0) {
    const uint8_t flags[4] = {fill, 0, 0, labels};
    paint.DrawPolygons(flags, set, step, &slot);
  }
  // The colours and vertex counts of the filled polygons, in order.
  std::vector<std::pair<std::string, int>> Fills(const gfx::RecordingDC& dc) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& c : dc.Calls("Polygon")) {
      const size_t at = c.state.find("brush=");
      out.push_back({at == std::string::npos ? "" : c.state.substr(c.state.find('#', at), 7),
                     int(std::count(c.args.begin(), c.args.end(), '('))});
    }
    return out;
  }
  static std::string Hex(COLORREF c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return b;
  }
  void TearDown() override {
    delete slot;
    PaintTest::TearDown();
  }

  VltLayer* layer = nullptr;
  RenderParams params, defaults;
  VltDispMode mode;
  LayerDispMode entry;
  VltPaint paint;
  std::vector<_FPOINT>* slot = nullptr;
  uint8_t fill = 1, labels = 0;
};

TEST_F(PolygonPassTest, NestedPolygonsAreFilledOneLevelPerPassWithNothingCut) {
  Brushes({1, 2, 3});
  Square(100, 100, 800, 1);  // district
  const int32_t field = Square(200, 200, 400, 2, 1);
  Square(300, 300, 100, 3, field);  // lake
  gfx::RecordingDC dc;
  Start(dc);
  Draw();
  const auto fills = Fills(dc);
  ASSERT_EQ(fills.size(), 3u) << dc.Dump();
  EXPECT_EQ(fills[0].first, Hex(CodeColour(1)));
  EXPECT_EQ(fills[1].first, Hex(CodeColour(2)));
  EXPECT_EQ(fills[2].first, Hex(CodeColour(3)));
  for (const auto& f : fills) EXPECT_EQ(f.second, 5) << "no holes were bridged in";

  // Step 302 for a layer filled at level 1 draws the same.
  gfx::RecordingDC again;
  Start(again);
  Draw(302);
  EXPECT_EQ(Fills(again), fills);
}

TEST_F(PolygonPassTest, TheLaterSiblingIsPaintedFirst) {
  Brushes({1, 2});
  Square(100, 100, 100, 1);
  Square(400, 400, 100, 2);
  gfx::RecordingDC dc;
  Start(dc);
  Draw();
  const auto fills = Fills(dc);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].first, Hex(CodeColour(2)));
  EXPECT_EQ(fills[1].first, Hex(CodeColour(1)));
}

TEST_F(PolygonPassTest, WithTheFillOffASelectedPolygonIsDrawnAloneWithItsHoles) {
  Brushes({1, 2, 3});
  Square(100, 100, 800, 1);
  const int32_t field = Square(200, 200, 400, 2, 1);
  Square(300, 300, 100, 3, field);
  layer->SetItemFlags(3, field, 0, 0x1);
  gfx::RecordingDC dc;
  Start(dc);
  Disp().LDShape[0] = 0;
  Draw();
  const auto fills = Fills(dc);
  ASSERT_EQ(fills.size(), 1u) << dc.Dump();
  EXPECT_EQ(fills[0].first, "#FF0000") << dc.Dump();  // highlight brush 202
  EXPECT_GT(fills[0].second, 5);                      // the lake is bridged in as a hole

  // Labels alone wanted at step 301: the call returns before touching the device.
  layer->SetItemFlags(3, field, 0x1, 0);
  gfx::RecordingDC quiet;
  Start(quiet);
  Disp().LDShape[0] = 0;
  Disp().LDAttrib[7] = 1;
  labels = 1;
  Draw();
  EXPECT_TRUE(quiet.Calls().empty()) << quiet.Dump();
}

TEST_F(PolygonPassTest, HolesAreCutOnlyWhereAChildCouldShowItsParent) {
  struct Case {
    const char* what;
    int32_t childCode;     // 0: the child has no brush
    int32_t maxChildFill;  // "MaxPolChildFill"
    bool cut;
  } cases[] = {
      {"opaque children", 2, 30000, false},
      {"a child without a brush", 0, 30000, true},
      {"too many children for holes", 0, 2, false},
  };
  for (const Case& c : cases) {
    KwWriteProfileInt(u"SystemEnvMgr", u"MaxPolChildFill", c.maxChildFill);
    layer->FreePols();
    layer->ReservePols(1);
    Brushes({1, 2});
    const int32_t parent = Square(100, 100, 800, 1);
    Square(200, 200, 100, 2, parent);
    Square(500, 500, 100, c.childCode, parent);
    gfx::RecordingDC dc;
    VltPaint fresh;
    mode.AddLayerDispMode(entry);
    fresh.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
    fresh.SetDisplayMode(&mode);
    fresh.SetCurrentLayer(layer);
    const uint8_t flags[4] = {1, 0, 0, 0};
    fresh.DrawPolygons(flags, 0, 301, nullptr);
    const auto fills = Fills(dc);
    ASSERT_FALSE(fills.empty()) << c.what;
    // Outline 5 points; each bridged square adds P0, 4 ring points and P0 again.
    EXPECT_EQ(fills[0].second > 5, c.cut) << c.what << " " << fills[0].second;
    if (c.cut) {
      EXPECT_GE(fills[0].second, 5 + 2 * 5) << c.what;
    }
  }
}

TEST_F(PolygonPassTest, TouchingHolesBecomeOneRingUnlessEachIsTakenAlone) {
  // Two holes of two arcs each sharing the middle arc x = 500.
  const int32_t left = layer_test::AddArc(*layer, {{500, 300}, {300, 300}, {300, 600}, {500, 600}});
  const int32_t mid = layer_test::AddArc(*layer, {{500, 600}, {500, 300}});
  const int32_t right = layer_test::AddArc(*layer, {{500, 300}, {700, 300}, {700, 600}, {500, 600}});
  const int32_t outer = layer_test::AddSquareArc(*layer, 100, 100, 800);
  const int32_t parent = Pol({outer}, 0);
  Pol({left, mid}, 0, parent);
  Pol({right, -mid}, 0, parent);
  std::map<int32_t, int32_t> counts{{left, 1}, {mid, 2}, {right, 1}};
  std::vector<int32_t> ring;
  ASSERT_EQ(layer->TraceArcRing(counts, ring), 1);
  EXPECT_EQ(ring.size(), 2u);  // the shared arc is not in the ring
  EXPECT_EQ(std::count(ring.begin(), ring.end(), mid) + std::count(ring.begin(), ring.end(), -mid), 0);

  for (int32_t fast : {0, 1}) {
    KwWriteProfileInt(u"SystemEnvMgr", u"FastChildProc", fast);
    VltPaint p;
    gfx::RecordingDC dc;
    mode.AddLayerDispMode(entry);
    p.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
            _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
    p.SetDisplayMode(&mode);
    p.SetCurrentLayer(layer);
    p.PolygonBuilder().depth = 1;
    p.PolygonBuilder().fillFlag = 1;
    p.PolygonBuilder().holesFlag = 1;
    p.PolygonBuilder().db = layer->GetDb(3);
    // Count the rings: each starts at a vertex tagged 1 followed by plain ones.
    p.ResetPolygonBuffer();
    KwPointArray outline;
    layer->GetPolPoints(parent, outline, false, false);
    for (int32_t k = 0; k + 1 < int32_t(outline.GetSize()); ++k) p.AddPolygonPoint(outline[k], 0);
    p.AddPolygonPoint(outline[0], 1);
    ASSERT_TRUE(p.AddPolygonHoles(parent, outline[0]));
    const VltPolygonBuffer& b = p.PolygonBuffer();
    int rings = 0;
    for (int32_t i = 1; i < b.count; ++i)
      if (b.tags[size_t(i)] == 1 && i + 1 < b.count && b.tags[size_t(i + 1)] == 0) ++rings;
    EXPECT_EQ(rings, fast ? 2 : 1) << "FastChildProc " << fast;
  }
}

TEST_F(PolygonPassTest, TheBrushOfAPolygonFollowsItsFlagsAndFields) {
  Brushes({1});
  VltDb* db = layer->GetDb(3);
  db->AddField(std::make_unique<VltDbField>(kVltTypeColor));
  db->GetField(1)->RenderSubKey = 1;
  db->AddField(std::make_unique<VltDbField>(kVltTypeAlpha));
  db->GetField(2)->RenderSubKey = 1;
  const int32_t a = Square(100, 100, 200, 1);
  struct Case {
    const char* what;
    uint32_t flags;
    const char16_t* colour;  // colour field text, or none
    const char16_t* opacity;
    std::string expect;  // fill colour, "" for no fill
  } cases[] = {
      {"blank wins over selected", 0x10000001, nullptr, nullptr, "#FFFFFF"},
      {"selected", 0x1, nullptr, nullptr, "#FF0000"},
      {"opacity 0 makes it hollow", 0, nullptr, u"0", ""},
      {"colour field", 0, u"10: 20: 30", u"100", "#0A141E"},
  };
  for (const Case& c : cases) {
    layer->SetItemFlags(3, a, 0xFFFFFFFF, c.flags);
    layer->Pols().Items[a].State = 1;
    db->SetValueText(1, a, c.colour ? c.colour : u"", 0);
    db->SetValueText(2, a, c.opacity ? c.opacity : u"", 0);
    gfx::RecordingDC dc;
    Start(dc);
    Draw();
    const auto fills = Fills(dc);
    if (c.expect.empty()) {
      EXPECT_TRUE(fills.empty()) << c.what;
    } else {
      ASSERT_EQ(fills.size(), 1u) << c.what << dc.Dump();
      EXPECT_EQ(fills[0].first, c.expect) << c.what;
    }
  }
  // A CMYK colour field: 0 is no ink, a white fill.
  db->GetField(1)->CmykMode = 1;
  db->SetInt(1, a, 0);
  db->SetValueText(2, a, u"100", 0);
  gfx::RecordingDC cmyk;
  Start(cmyk);
  Draw();
  ASSERT_EQ(Fills(cmyk).size(), 1u) << cmyk.Dump();
  EXPECT_EQ(Fills(cmyk)[0].first, "#FFFFFF");
  EXPECT_EQ(OpacityToAlpha(50), 128);
  EXPECT_EQ(OpacityToAlpha(100), 255);
  EXPECT_EQ(OpacityToAlpha(150), 255);  // clamped, not wrapped to 127
  EXPECT_EQ(OpacityToAlpha(-20), 0);
  EXPECT_EQ(VltCmykToRgb(0), 0xFFFFFFu);
}

TEST_F(PolygonPassTest, FilledPolygonsAreCountedAndSelectedOnesLeaveAMark) {
  // Counted styles are found by their id: a set made after start-up.
  auto counted = std::make_unique<RenderParams>();
  PolBrush one;
  one.Range0 = one.Range1 = 1;
  counted->AddPolBrushes(&one, 1, 0);
  project.renderParams[0].second = counted.get();
  const int32_t a = Square(100, 100, 200, 1);
  const int32_t b = Square(500, 500, 100, 1);
  layer->Pols().Items[b].Label = {550, 550, 1};
  layer->SetItemFlags(3, b, 0, 0x1);
  gfx::RecordingDC dc;
  Start(dc);
  mode.Block()[DispModeBlockAt::ItemOptionBits] = 1;
  paint.CountRendersOf(counted->GetId());
  Draw();
  // Only the polygon filled with its render-key brush is counted, with its area.
  EXPECT_EQ(counted->GetPolBrushEntry(0)->UsageCount, 1);
  EXPECT_NEAR(counted->GetPolBrushEntry(0)->UsageValue, std::fabs(layer->GetPolArea(a, true, 0)), 1e-6);
  ASSERT_EQ(paint.PolygonSelectionMarks().size(), 1u);
  EXPECT_EQ(paint.PolygonSelectionMarks()[0].x, 550);
  EXPECT_EQ(paint.PolygonSelectionMarks()[0].y, 450);
}

TEST_F(PolygonPassTest, TheFillKeepsLabelPositionsInTheSlotItIsGiven) {
  Brushes({1});
  const int32_t a = Square(100, 100, 200, 1);
  gfx::RecordingDC dc;
  Start(dc);
  Disp().LDAttrib[7] = 1;  // ids shown: labels wanted
  labels = 1;
  Draw();
  ASSERT_NE(slot, nullptr);
  std::vector<_FPOINT>* first = slot;
  ASSERT_GT(slot->size(), size_t(a));
  EXPECT_EQ((*slot)[size_t(a)].z, 1);  // found by the fill
  EXPECT_NEAR((*slot)[size_t(a)].x, 200, 2);
  EXPECT_NEAR((*slot)[size_t(a)].y, 800, 2);
  (*slot)[size_t(a)] = {0, 0, 0};
  Draw();
  EXPECT_EQ(slot, first);  // filled again, not replaced
  EXPECT_EQ((*slot)[size_t(a)].z, 1);
}

TEST_F(PolygonPassTest, FillLevelDrawsOnlyTheLayersOfThatLevel) {
  Brushes({1});
  Square(100, 100, 200, 1);
  VltLayer& other = project.Add(u"other");
  const int32_t arc = layer_test::AddSquareArc(other, 500, 500, 100);
  layer_test::AddPol(other, {arc});
  layer->PolFillLevel = 3;
  other.PolFillLevel = 1;
  gfx::RecordingDC dc;
  Start(dc);
  gfx::ScriptedCancelPoller poller;
  paint.SetCancelPoller(&poller);
  paint.DrawPolygonFillLevel(3);
  EXPECT_EQ(Fills(dc).size(), 1u) << dc.Dump();
  EXPECT_EQ(poller.KeyFlushes(), 2u) << "keys typed before and during the fills are dropped";
  paint.SetCancelPoller(nullptr);
  gfx::RecordingDC none;
  Start(none);
  paint.DrawPolygonFillLevel(2);
  EXPECT_TRUE(Fills(none).empty());
}

// ---- the whole paint against gdal_rasterize ----------------------------------------------

struct Shape {
  int32_t code;
  std::vector<_FPOINT> ring;  // closed
  int32_t hole = -1;          // index of a shape that is this one's hole (its child)
};

std::string Coords(const std::vector<_FPOINT>& ring) {
  std::ostringstream s;
  s.precision(12);
  s << "[";
  for (size_t i = 0; i < ring.size(); ++i) s << (i ? "," : "") << "[" << ring[i].x << "," << ring[i].y << "]";
  return s.str() + "]";
}

TEST_F(PolygonPassTest, AWholePaintAgreesWithGdalRasterize) {
  if (std::system("gdal_rasterize --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal_rasterize is not installed";
  // Polygons in plane-rectangular zone IX metres around a Tokyo origin.
  const double ox = -8000, oy = -36000, extent = 2000;
  const int W = 400, H = 400;
  std::mt19937 rng(62);
  std::uniform_real_distribution<double> jitter(-20, 20);
  std::vector<Shape> shapes;
  std::vector<int32_t> codes;
  for (int gy = 0; gy < 5; ++gy)
    for (int gx = 0; gx < 5; ++gx) {
      const double cx = ox + 200 + gx * 400, cy = oy + 200 + gy * 400;
      Shape s;
      s.code = int32_t(shapes.size()) + 1;
      for (int k = 0; k < 7; ++k) {
        const double a = k * 2 * 3.14159265358979 / 7;
        const double r = 170 + jitter(rng);
        s.ring.push_back({cx + r * std::cos(a), cy - r * std::sin(a), 0});  // clockwise with y up
      }
      s.ring.push_back(s.ring[0]);
      shapes.push_back(s);
      if ((gx + gy) % 3 == 0) {
        Shape h;
        h.code = (gx + gy) % 2 ? 0 : int32_t(100 + shapes.size());  // some holes show the background
        for (int k = 0; k < 5; ++k) {
          const double a = k * 2 * 3.14159265358979 / 5;
          h.ring.push_back({cx + 60 * std::cos(a), cy - 60 * std::sin(a), 0});
        }
        h.ring.push_back(h.ring[0]);
        shapes.back().hole = int32_t(shapes.size());
        shapes.push_back(h);
      }
    }
  // GeoJSON for gdal, and the same polygons built into the layer.
  std::ostringstream js;
  js << R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::6677"}},"features":[)";
  bool firstFeature = true;
  std::vector<int32_t> ids(shapes.size(), 0);
  std::vector<PolBrush> brushes;
  for (size_t i = 0; i < shapes.size(); ++i) {
    const Shape& s = shapes[i];
    if (s.code) {
      js << (firstFeature ? "" : ",") << R"({"type":"Feature","properties":{"code":)" << s.code
         << R"(},"geometry":{"type":"Polygon","coordinates":[)" << Coords(s.ring);
      if (s.hole >= 0) js << "," << Coords(shapes[size_t(s.hole)].ring);
      js << "]}}";
      firstFeature = false;
      PolBrush b;
      b.Range0 = b.Range1 = s.code;
      b.Color = CodeColour(s.code);
      brushes.push_back(b);
    }
  }
  js << "]}";
  params.AddPolBrushes(brushes.data(), int(brushes.size()), 0);
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (ids[i]) continue;
    auto addRing = [&](const Shape& s, int32_t parent) {
      const int32_t node = layer_test::AddNode(*layer, s.ring[0]);
      EXPECT_EQ(layer->ReserveArcs(1), 1);
      const int32_t arc = ++layer->Arcs().Count;
      VltArc& a = layer->Arcs().Items[arc];
      a.State = kVltLive;
      a.N1 = a.N2 = node;
      a.Points = static_cast<_FPOINT*>(VltLayer::AllocBlock(s.ring.size() * sizeof(_FPOINT)));
      std::copy(s.ring.begin(), s.ring.end(), a.Points);
      a.PointCount = int32_t(s.ring.size());
      layer->UpdateArcBounds(a);
      layer_test::AddNodeArc(*layer, node, arc);
      layer_test::AddNodeArc(*layer, node, -arc);
      return Pol({arc}, s.code, parent);
    };
    ids[i] = addRing(shapes[i], 0);
    if (shapes[i].hole >= 0) ids[size_t(shapes[i].hole)] = addRing(shapes[size_t(shapes[i].hole)], ids[i]);
  }
  const std::string geojson = (dir / "pols.geojson").string(), raster = (dir / "pols.bin").string();
  std::ofstream(geojson) << js.str();
  std::ostringstream cmd;
  cmd.precision(12);
  cmd << "gdal_rasterize -q -of ENVI -ot Byte -init 0 -a code -te " << ox << " " << oy << " " << ox + extent << " "
      << oy + extent << " -ts " << W << " " << H << " " << geojson << " " << raster;
  ASSERT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();
  std::ifstream in(raster, std::ios::binary);
  std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(expected.size(), size_t(W * H));

  engine_test::Surface surface(W, H);
  mode.AddLayerDispMode(entry);
  paint.Setup(nullptr, surface.dc.get(), &project, _ROTRECT{ox + extent / 2, oy + extent / 2, extent, extent, 0},
              _FRECT{0, 0, double(W), double(H)}, _FRECT{0, 0, double(W), double(H)}, 0, 96, 10000);
  paint.SetDisplayMode(&mode);
  paint.UpdateViewTransform();
  paint.SetCurrentLayer(layer);
  Draw();
  std::map<COLORREF, int> codeOf{{0xFFFFFF, 0}};
  for (const Shape& s : shapes)
    if (s.code) codeOf[CodeColour(s.code)] = s.code;
  int agree = 0, painted = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const auto it = codeOf.find(surface.At(x, y) & 0xFFFFFF);
      const int code = it == codeOf.end() ? -1 : it->second;
      painted += code > 0;
      agree += code == expected[size_t(y * W + x)];
    }
  EXPECT_GT(painted, W * H / 3);
  EXPECT_GE(agree, W * H * 99 / 100) << "agreeing pixels " << agree << " of " << W * H;
}

// ---- polygons built from an arc network ----

class BuiltPolygonsTest : public PolygonPassTest {
 protected:
  void AddArc(std::vector<_FPOINT> pts) { layer->AddArc(pts.data(), int32_t(pts.size()), 0); }
  // Gives every polygon the code id % codes + 1 and a brush per code.
  void CodeThePolygons(int32_t codes) {
    VltDb* db = layer->GetDb(3);
    if (db->GetFieldCount() == 0) {
      db->AddField(std::make_unique<VltDbField>(kVltTypeInteger));
      db->GetField(0)->RenderKey = 1;
    }
    if (db->GetRecordCount() < layer->Pols().Count) db->AddRecords(layer->Pols().Count - db->GetRecordCount(), -1);
    for (int32_t id = 1; id <= layer->Pols().Count; ++id)
      db->SetValueText(0, id, KwUtf8ToUtf16(std::to_string(id % codes + 1)).c_str(), 0);
    std::vector<int32_t> all;
    for (int32_t c = 1; c <= codes; ++c) all.push_back(c);
    Brushes(all);
  }
  // Paints the layer into a fresh white image of the view, through the device context or
  // the anti-aliased context.
  std::unique_ptr<engine_test::Surface> Paint(bool antiAliased, int32_t fastPolFill) {
    auto surface = std::make_unique<engine_test::Surface>(1000, 1000);
    std::unique_ptr<KwGdiContext> gdip = antiAliased ? KwGdiLib::CreateContext(*surface->dc) : nullptr;
    VltPaint local;
    local.Setup(gdip.get(), surface->dc.get(), &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 96, 2500);
    if (mode.GetLayerDispModeCount() == 0) mode.AddLayerDispMode(entry);
    local.SetDisplayMode(&mode);
    local.UpdateViewTransform();
    local.SetCurrentLayer(layer);
    SetFastPolFill(local, fastPolFill);
    const uint8_t flags[4] = {1, 0, 0, 0};
    std::vector<_FPOINT>* labels = nullptr;
    local.DrawPolygons(flags, 0, 301, &labels);
    delete labels;
    if (gdip) gdip->Flush();
    return surface;
  }

 private:
  struct SettingsPaint : VltPaint {
    static void Set(VltPaint& p, int32_t v) { static_cast<SettingsPaint&>(p).m_settings.fastPolFill = v; }
  };
  static void SetFastPolFill(VltPaint& p, int32_t v) { SettingsPaint::Set(p, v); }
};

TEST_F(BuiltPolygonsTest, NeighboursSharingDenselyNodedBordersLeaveNoCrackBetweenThem) {
  // An 8 x 8 grid of cells 100 pixels wide whose inner borders wind with a vertex every
  // 0.15 pixel, each border one arc shared by the two cells beside it. Each cell thins
  // the border walking it in its own direction; no background may show inside the grid.
  std::mt19937 rng(69);
  std::uniform_real_distribution<double> jitter(-0.4, 0.4);
  auto border = [&](double x0, double y0, double x1, double y1, bool inner) {
    std::vector<_FPOINT> pts;
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int steps = int(length / 0.15);
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      // Near a node the border leaves along its axis, so that the borders meeting there
      // keep their order round it.
      const double settle = std::min(1.0, std::min(i, steps - i) * 0.15 / 2);
      const double swing = inner ? settle * (3 * std::sin(3 * 3.14159265358979 * t) + jitter(rng)) : 0;
      // Sideways to the border: x for a vertical one, y for a horizontal one.
      pts.push_back({x0 + (x1 - x0) * t + (x0 == x1 ? swing : 0), y0 + (y1 - y0) * t + (y0 == y1 ? swing : 0), 0});
    }
    layer->AddArc(pts.data(), int32_t(pts.size()), 0);
  };
  for (int r = 0; r <= 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const double a = 100 + 100 * c, b = 100 + 100 * r;
      border(a, b, a + 100, b, r > 0 && r < 8);
      border(b, a, b, a + 100, r > 0 && r < 8);
    }
  ASSERT_EQ(layer->BuildNodes(0, nullptr), 1);
  MakePolStats stats;
  ASSERT_EQ(layer->MakePolLabels(false, &stats, 0, nullptr), 1);
  ASSERT_EQ(layer->Pols().Count, 64) << "walks that met an arc twice: " << stats.Counters[4];
  CodeThePolygons(7);
  for (const bool antiAliased : {false, true})
    for (const int32_t fast : {1, 0}) {
      const auto surface = Paint(antiAliased, fast);
      int background = 0, first = -1;
      for (int y = 102; y < 898; ++y)
        for (int x = 102; x < 898; ++x)
          if ((surface->At(x, y) & 0xFFFFFF) == 0xFFFFFF && background++ == 0) first = y * 1000 + x;
      EXPECT_EQ(background, 0) << (antiAliased ? "anti-aliased" : "device context") << ", FastPolFill " << fast
                               << ", first at " << first % 1000 << "," << first / 1000;
    }
}

TEST_F(BuiltPolygonsTest, AChildReachingBeyondABowTieParentIsPaintedNamedAndPicked) {
  // The parent's ring crosses itself; the child straddles the parent's edge, and its lower
  // left corner lies outside every lobe of the parent.
  AddArc({{100, 100, 0}, {500, 500, 0}, {500, 100, 0}, {100, 300, 0}, {100, 100, 0}});
  AddArc({{460, 140, 0}, {460, 220, 0}, {300, 220, 0}, {300, 140, 0}, {460, 140, 0}});
  ASSERT_EQ(layer->BuildNodes(0, nullptr), 1);
  ASSERT_EQ(layer->MakePolLabels(false, nullptr, 1, nullptr), 1);
  ASSERT_EQ(layer->Pols().Count, 2);
  const int32_t child = 1, bowTie = 2;
  ASSERT_EQ(layer->Pols().Items[child].PAR, bowTie);
  CodeThePolygons(2);
  const _FPOINT corner{310, 150, 0};  // in the child, outside the parent's lobes
  EXPECT_EQ(layer->HitPol(corner, 0, 0), child);
  layer_test::IdSink picked;
  EXPECT_EQ(layer->FindNearest(corner, kVltKindPol, picked, 0, 0), 1);
  EXPECT_EQ(picked.ids, std::vector<int32_t>{child});
  const auto surface = Paint(false, 1);
  // World y runs up, device y down.
  EXPECT_EQ(surface->At(int(corner.x), 1000 - int(corner.y)) & 0xFFFFFF, CodeColour(child % 2 + 1));
  EXPECT_EQ(surface->At(480, 1000 - 400) & 0xFFFFFF, CodeColour(bowTie % 2 + 1));
}

}  // namespace
