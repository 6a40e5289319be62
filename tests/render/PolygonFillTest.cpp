// The polygon fill dispatch through the recording context, and blended fills by raster
// probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"
#include "render/EngineTestSupport.h"
#include "render/PaintTestSupport.h"

namespace {

using engine_test::Surface;
using paint_test::PaintTest;

class PolygonFillTest : public PaintTest {
 protected:
  // A 1000 x 1000 view of the world square; world y runs up, device y down.
  void Start(gfx::DC& target, KwGdiContext* gdip = nullptr) {
    VltLayer& layer = project.Add(u"a");
    paint.Setup(gdip, &target, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(&layer);
  }
  // Device points in; world points (y flipped) go through the buffer.
  void Load(std::initializer_list<POINT> pts) {
    paint.ResetPolygonBuffer();
    for (const POINT& p : pts) paint.AddPolygonPoint(_FPOINT{double(p.x), 1000.0 - p.y, 0}, 1);
  }
  VltPolygonBuilder& B() { return paint.PolygonBuilder(); }

  VltPaint paint;
  PolBrush brush;
};

TEST_F(PolygonFillTest, OneAndTwoVerticesSetPixelsAndGiveTheLabelPoint) {
  struct Case {
    std::vector<POINT> pts;
    double lx, ly;
  } cases[] = {{{{10, 20}}, 10, 20}, {{{-3, 7}, {0, 10}}, -1, 8}, {{{1, 1}, {4, 2}}, 2, 1}};
  for (const Case& c : cases) {
    gfx::RecordingDC dc;
    Start(dc);
    paint.ResetPolygonBuffer();
    for (const POINT& p : c.pts) paint.AddPolygonPoint(_FPOINT{double(p.x), 1000.0 - p.y, 0}, 1);
    ASSERT_EQ(paint.PolygonBuffer().count, int32_t(c.pts.size()));
    brush.Color = 0x0000FF;
    B().brush = &brush;
    B().labelFlag = 1;
    EXPECT_EQ(paint.FlushPolygon(), 0);
    EXPECT_EQ(B().labelStatus, 1);
    EXPECT_EQ(B().labelPoint.x, c.lx);
    EXPECT_EQ(B().labelPoint.y, c.ly);
    EXPECT_EQ(dc.Calls("SetPixel").size(), c.pts.size());
  }
}

TEST_F(PolygonFillTest, WhatThePlainPathDraws) {
  gfx::RecordingDC dc;
  Start(dc);
  Load({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
  // No brush with a label: the label point alone.
  B().labelFlag = 1;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  EXPECT_EQ(B().labelStatus, 1);
  EXPECT_NEAR(B().labelPoint.x, 200, 60);
  EXPECT_NEAR(B().labelPoint.y, 200, 60);
  EXPECT_TRUE(dc.Calls("Polygon").empty());
  B().labelFlag = 0;

  // HOLLOW: nothing.
  brush.Pattern = PolBrush::kHollow;
  B().brush = &brush;
  EXPECT_EQ(paint.FlushPolygon(), 0);
  EXPECT_TRUE(dc.Calls("Polygon").empty());

  // A gradient without the anti-aliased path is filled flat.
  brush.Pattern = PolBrush::kSolid;
  brush.Mode = 10;
  brush.Color = 0x123456;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  ASSERT_EQ(dc.Calls("Polygon").size(), 1u);
  EXPECT_NE(dc.Calls("Polygon")[0].state.find("#563412"), std::string::npos) << dc.Calls("Polygon")[0].Line();

  // A fill the device refuses is not counted as drawn.
  dc.FailCalls("Polygon");
  EXPECT_EQ(paint.FlushPolygon(), 0);
}

TEST_F(PolygonFillTest, PartialAlphaBarredFromTheAntiAliasedPath) {
  gfx::RecordingDC dc;
  auto gp = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(gp);
  Start(dc, gp.get());
  Load({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
  brush.Alpha = 128;
  brush.GdiplusFlag = 1;
  B().brush = &brush;
  B().fillFlag = 1;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  EXPECT_EQ(dc.Calls("Polygon").size(), 1u);  // opaque device fill
  EXPECT_TRUE(dc.Calls("AlphaBlend").empty());
  EXPECT_TRUE(dc.Calls("FillPolygon").empty());

  dc.Clear();
  brush.AlphaBitmap = 1;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  ASSERT_EQ(dc.Calls("AlphaBlend").size(), 1u);
  // Without the flag bit the anti-aliased path fills.
  dc.Clear();
  brush.GdiplusFlag = 0;
  brush.AlphaBitmap = 0;
  B().fillFlag = 1;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  EXPECT_EQ(B().fillFlag, 0);
  EXPECT_EQ(dc.Calls("FillPolygon").size(), 1u);
}

TEST_F(PolygonFillTest, AlphaBitmapBlendsByCoverage) {
  // White at alpha 128 on black: inside turns grey, outside and the zero-area case stay.
  Surface s(400, 400);
  s.bitmap->Fill(0x000000);
  auto gp = KwGdiLib::CreateContext(*s.dc);
  Start(*s.dc, gp.get());
  Load({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
  brush.Color = 0xFFFFFF;
  brush.Alpha = 128;
  brush.AlphaBitmap = 1;
  brush.GdiplusFlag = 1;  // the device path
  B().brush = &brush;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  EXPECT_TRUE(engine_test::Near(s.At(200, 200), 0x808080, 3)) << std::hex << s.At(200, 200);
  EXPECT_EQ(s.At(50, 50), 0x000000u);
  EXPECT_EQ(s.At(350, 200), 0x000000u);

  // All vertices on one x: nothing drawn, still a fill issued.
  s.bitmap->Fill(0x000000);
  Load({{150, 100}, {150, 300}, {150, 200}});
  EXPECT_EQ(paint.FlushPolygon(), 1);
  EXPECT_EQ(s.Count(0x000000), 400 * 400);
}

TEST_F(PolygonFillTest, OverprintCutsAtTheClipRectangle) {
  gfx::RecordingDC dc;
  Start(dc);
  paint.SetOverPrintKind(kOverPrintPolygon, 1, 0);
  brush.Color = 0xFF;
  B().brush = &brush;
  Load({{-200, 100}, {300, 100}, {300, 300}, {-200, 300}});
  EXPECT_EQ(paint.FlushPolygon(), 1);
  ASSERT_EQ(dc.Calls("Polygon").size(), 1u);
  const VltPolygonBuffer& buf = paint.PolygonBuffer();
  for (int32_t i = 0; i < buf.count; ++i) EXPECT_GE(buf.vertices[size_t(i)].x, 0);
  Load({{-500, 100}, {-300, 100}, {-300, 300}, {-500, 300}});
  EXPECT_EQ(paint.FlushPolygon(), 0);
}

TEST_F(PolygonFillTest, CentredPathGradientSitsOnTheLabelPoint) {
  Surface s(400, 400);
  auto gp = KwGdiLib::CreateContext(*s.dc);
  ASSERT_TRUE(gp);
  Start(*s.dc, gp.get());
  // An L shape: its label point is away from its box centre.
  Load({{40, 40}, {120, 40}, {120, 300}, {360, 300}, {360, 360}, {40, 360}});
  brush.Color = 0x0000FF;
  brush.ColorTP = 0xFF0000;
  brush.Mode = 3;
  B().itemBox = _FRECT{40, 640, 360, 960};  // world box of the item
  B().brush = &brush;
  B().fillFlag = 1;
  B().labelFlag = 1;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  gp->Flush();
  ASSERT_EQ(B().labelStatus, 1);
  EXPECT_EQ(B().fillFlag, 0);
  EXPECT_LT(s.Count(0xFFFFFF), 400 * 400 - 10000);
  const int lx = KwRound(B().labelPoint.x), ly = KwRound(B().labelPoint.y);
  EXPECT_TRUE(engine_test::Near(s.At(lx, ly), 0x0000FF, 24)) << lx << "," << ly << " " << std::hex << s.At(lx, ly);
}

}  // namespace

namespace {

// Even-odd point-in-polygon over several rings, written independently of the painter's
// rasterisers (the reference the coverage is compared with).
bool InsideRings(const std::vector<std::vector<POINT>>& rings, double x, double y) {
  bool in = false;
  for (const auto& r : rings)
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      const double xi = r[i].x, yi = r[i].y, xj = r[j].x, yj = r[j].y;
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
  return in;
}

double EdgeDistance(const std::vector<std::vector<POINT>>& rings, double x, double y) {
  double best = 1e9;
  for (const auto& r : rings)
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      const double ax = r[j].x, ay = r[j].y, dx = r[i].x - ax, dy = r[i].y - ay;
      const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
  return best;
}

TEST_F(PolygonFillTest, MaskedFillLeavesTheHoleEmptyAndAgreesWithPointInPolygon) {
  Surface s(400, 400);
  Start(*s.dc);
  const std::vector<std::vector<POINT>> rings = {
      {{30, 40}, {370, 20}, {330, 380}, {200, 300}, {20, 360}},
      {{120, 120}, {260, 110}, {250, 230}, {130, 240}},
  };
  paint.ResetPolygonBuffer();
  auto add = [&](POINT p) { paint.AddPolygonPoint(_FPOINT{double(p.x), 1000.0 - p.y, 0}, 1); };
  for (const POINT& p : rings[0]) add(p);
  add(rings[0][0]);
  paint.PolygonBuilder().pendingTag = 2;
  add(rings[0][0]);
  paint.PolygonBuilder().pendingTag = 1;
  for (const POINT& p : rings[1]) add(p);
  add(rings[1][0]);
  brush.Color = 0x0000FF;
  brush.Mode = PolBrush::kModeTransparent;
  B().brush = &brush;
  B().fillFlag = 1;
  B().labelFlag = 1;
  B().holesFlag = 1;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  int checked = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      if (EdgeDistance(rings, cx, cy) < 1.5) continue;  // edge pixels may go either way
      ASSERT_EQ(InsideRings(rings, cx, cy), s.At(x, y) != 0xFFFFFF) << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 100000);
  ASSERT_EQ(B().labelStatus, 1);
  EXPECT_TRUE(InsideRings(rings, B().labelPoint.x, B().labelPoint.y)) << B().labelPoint.x << "," << B().labelPoint.y;
}

}  // namespace

namespace {

// A symbol brush: a black square filling the lower-left quarter of a 2 x 2 mm cell.
PolBrush SymbolBrush() {
  PolBrush b;
  b.Pattern = PolBrush::kSymbol;
  b.PatternImage =
      engine_test::Symbol({{2, engine_test::BrushPayload(0x000000), {0, 0, 1, 0, 1, 1, 0, 1}}}, 0, 0, 2, 2);
  b.PatternSize = uint32_t(b.PatternImage->size());
  return b;
}

TEST_F(PolygonFillTest, SymbolGridsLineUpAcrossNeighbours) {
  brush = SymbolBrush();
  auto fill = [&](Surface& s, std::initializer_list<POINT> pts) {
    Load(pts);
    B().brush = &brush;
    B().fillFlag = 1;
    B().labelFlag = 0;
    EXPECT_EQ(paint.FlushPolygon(), 1);
  };
  // One polygon, and the same area as two neighbours, one reaching left of the origin.
  Surface whole(300, 200), split(300, 200);
  Start(*whole.dc);
  fill(whole, {{-37, 13}, {251, 13}, {251, 171}, {-37, 171}});
  ASSERT_GT(paint.GetLogicalDpi(), 0);
  const int black = whole.Count(0x000000);
  EXPECT_GT(black, 1000);
  EXPECT_EQ(whole.At(260, 100), 0xFFFFFFu);  // outside stays untouched
  paint.Setup(nullptr, split.dc.get(), &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
              _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
  paint.UpdateViewTransform();
  fill(split, {{-37, 13}, {117, 13}, {117, 171}, {-37, 171}});
  fill(split, {{117, 13}, {251, 13}, {251, 171}, {117, 171}});
  int differ = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) differ += whole.At(x, y) != split.At(x, y);
  EXPECT_LT(differ, 40) << "of " << black;  // only pixels on the shared edge may differ

  // ExBrush: not a plain symbol; with a label request only 1 comes back.
  brush.ExBrush = 1;
  B().labelFlag = 1;
  B().labelStatus = -7;
  Load({{10, 10}, {100, 10}, {100, 100}});
  EXPECT_EQ(paint.FlushPolygon(), 1);
  EXPECT_EQ(B().labelStatus, -7);
}

}  // namespace

namespace {

// A 2 x 2 checker DIB: black on the diagonal, white elsewhere.
StyleBlob Checker() {
  PackedDib dib = NewDib(nullptr, 2, 2, 24, nullptr, 0, 0xFF);
  uint8_t* rows = DibBits(&dib).data();
  const uint32_t stride = gfx::DibStride(2 * 24);
  for (int i = 0; i < 3; ++i) rows[i] = 0, rows[stride + 3 + i] = 0;
  return std::make_shared<std::vector<uint8_t>>(std::move(dib));
}

// The run length of equal colours along row y from x, up to `limit`.
int RunAt(const Surface& s, int x, int y, int limit) {
  int n = 1;
  while (n < limit && s.At(x + n, y) == s.At(x, y)) ++n;
  return n;
}

TEST_F(PolygonFillTest, BitmapPatternsFollowTheDpiRatioOnlyWhenItMatters) {
  struct Case {
    int dpi;
    int tile;                                 // pixels of the 2 x 2 pattern's width on the device
  } cases[] = {{0, 2}, {101, 2}, {600, 13}};  // ratios 0 (screen), 1.05, 6.25 (12.5 rounds to 13)
  for (const Case& c : cases) {
    Surface s(300, 300);
    VltLayer& layer = project.Add(u"b");
    paint.Setup(nullptr, s.dc.get(), &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, c.dpi, 2500);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(&layer);
    PolBrush b;
    b.Pattern = PolBrush::kBitmap;
    b.PatternImage = Checker();
    b.PatternSize = uint32_t(b.PatternImage->size());
    b.Mode = PolBrush::kModeTransparent;
    b.ColorTP = 0x00FF00;  // not in the pattern: every pixel is drawn
    Load({{0, 0}, {260, 0}, {260, 260}, {0, 260}});
    B().brush = &b;
    B().fillFlag = 1;
    EXPECT_EQ(paint.FlushPolygon(), 1) << c.dpi;
    // Tiles are anchored to the device origin: a tile starts at x = 0.
    const int first = RunAt(s, 0, 5, 60);
    EXPECT_EQ(first + RunAt(s, first, 5, 60), c.tile) << c.dpi;
    for (int x = 0; x < 100; ++x) ASSERT_EQ(s.At(x, 5), s.At(x + c.tile, 5)) << c.dpi << " " << x;
    // A neighbour starting left of and above the origin, and one starting inside, continue
    // the same tiling.
    s.bitmap->Fill(0x00FF00);
    Load({{-9, -7}, {60, -7}, {60, 100}, {-9, 100}});
    EXPECT_EQ(paint.FlushPolygon(), 1);
    Load({{60, -7}, {150, -7}, {150, 100}, {60, 100}});
    EXPECT_EQ(paint.FlushPolygon(), 1);
    for (int x = 0; x + c.tile < 150; ++x) ASSERT_EQ(s.At(x, 5), s.At(x + c.tile, 5)) << c.dpi << " " << x;
  }
}

TEST_F(PolygonFillTest, ScreenedTransparentSolidAndPartialAlphaHatch) {
  Surface s(300, 300);
  s.bitmap->Fill(0xFF0000);  // blue map
  Start(*s.dc);
  Load({{20, 20}, {200, 20}, {200, 200}, {20, 200}});
  brush.Color = 0x7F7F7F;  // dithered into black and white; white is the key
  brush.ColorTP = 0xFFFFFF;
  brush.Mode = PolBrush::kModeTransparent;
  B().brush = &brush;
  B().fillFlag = 1;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  int black = 0, blue = 0, other = 0;
  for (int y = 40; y < 180; ++y)
    for (int x = 40; x < 180; ++x) (s.At(x, y) == 0 ? black : s.At(x, y) == 0xFF0000 ? blue : other)++;
  EXPECT_GT(black, 1000);
  EXPECT_GT(blue, 1000);
  EXPECT_EQ(other, 0);

  // A hatch at partial alpha without the anti-aliased path: lines and white gaps blended.
  s.bitmap->Fill(0x000000);
  PolBrush hatch;
  hatch.Pattern = 6;  // horizontal
  hatch.Color = 0x0000FF;
  hatch.Alpha = 128;
  B().brush = &hatch;
  B().fillFlag = 1;
  EXPECT_EQ(paint.FlushPolygon(), 1);
  int grey = 0, dark = 0;
  for (int y = 40; y < 180; ++y) {
    grey += engine_test::Near(s.At(100, y), 0x808080, 3);
    dark += s.At(100, y) == 0;
  }
  EXPECT_GT(grey, 50);
  EXPECT_EQ(dark, 0);
  EXPECT_EQ(s.At(250, 100), 0x000000u);
}

}  // namespace

namespace {

TEST_F(PolygonFillTest, SymbolCellsFollowFactorAndTheMapMagnification) {
  VltLayer& layer = project.Add(u"s");
  layer.SetScaleDenominator(25000);
  // The widest black run along a row inside the polygon.
  auto run = [&](float factor, uint8_t sizeFix) {
    Surface s(300, 300);
    paint.Setup(nullptr, s.dc.get(), &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 0, 50000);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(&layer);
    brush = SymbolBrush();
    brush.Factor = factor;
    brush.SizeFix = sizeFix;
    Load({{0, 0}, {280, 0}, {280, 280}, {0, 280}});
    B().brush = &brush;
    B().fillFlag = 1;
    EXPECT_EQ(paint.FlushPolygon(), 1);
    int best = 0;
    for (int y = 0; y < 280; ++y)
      for (int x = 0, n = 0; x < 280; ++x) best = std::max(best, n = s.At(x, y) == 0 ? n + 1 : 0);
    return best;
  };
  const int natural = run(4, 1), zero = run(0, 1), one = run(1, 1), half = run(4, 0);
  EXPECT_NEAR(natural, 15, 1);  // a 4 mm square at 96 dpi is 15.1 pixels
  EXPECT_EQ(zero, one);         // Factor 0 counts as 1
  EXPECT_NEAR(half, 8, 1);      // 1:25,000 layer drawn at 1:50,000
}

}  // namespace

namespace {

class DirectSymbolPaint : public VltPaint {
 public:
  DirectSymbolPaint() { m_settings.polSymMode = 1; }
};

TEST_F(PolygonFillTest, DirectSymbolModeDrawsThroughAPolygonClipAndGivesTheClipBack) {
  Surface s(300, 300);
  DirectSymbolPaint direct;
  VltLayer& layer = project.Add(u"d");
  direct.Setup(nullptr, s.dc.get(), &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
               _FRECT{0, 0, 1000, 1000}, 0, 0, 2500);
  direct.UpdateViewTransform();
  direct.SetCurrentLayer(&layer);
  direct.SetClipRect(RECT{0, 0, 250, 250});
  brush = SymbolBrush();
  direct.ResetPolygonBuffer();
  for (POINT p : {POINT{20, 20}, POINT{200, 20}, POINT{20, 200}})
    direct.AddPolygonPoint(_FPOINT{double(p.x), 1000.0 - p.y, 0}, 1);
  direct.PolygonBuilder().brush = &brush;
  direct.PolygonBuilder().fillFlag = 1;
  EXPECT_EQ(direct.FlushPolygon(), 1);
  EXPECT_GT(s.Count(0x000000), 500);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x)
      if (x + y > 222 || x < 19 || y < 19) ASSERT_NE(s.At(x, y), 0x000000u) << x << "," << y;  // only inside
  ASSERT_TRUE(s.dc->GetClipRegion().has_value());
  EXPECT_EQ(s.dc->GetClipBox().right, 250);
}

}  // namespace
