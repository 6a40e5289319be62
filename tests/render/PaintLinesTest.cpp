// Batched and clipped line output, checked by the calls on a recording context.
#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/RecordingDC.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;

class PaintLinesTest : public PaintTest {
 protected:
  // The polylines drawn, as point lists ("Polyline" and "PolyPolyline" calls alike).
  std::vector<std::vector<POINT>> Drawn() {
    std::vector<std::vector<POINT>> out;
    for (const gfx::RecordedCall& c : dc.Calls()) {
      if (c.name != "Polyline" && c.name != "PolyPolyline") continue;
      std::vector<std::vector<POINT>> lines = Parse(c.name, c.args);
      out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
  }
  int CallCount(const char* name) { return int(dc.Calls(name).size()); }

  gfx::RecordingDC dc;
  VltPaint paint;

 private:
  static std::vector<std::vector<POINT>> Parse(const std::string& name, const std::string& args);
};

// The recording context writes points as "(x,y)" and separates PolyPolyline's parts
// with " / ".
std::vector<std::vector<POINT>> PaintLinesTest::Parse(const std::string&, const std::string& args) {
  std::vector<std::vector<POINT>> out(1);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == '/') {
      out.emplace_back();
    } else if (args[i] == '(') {
      POINT p;
      std::sscanf(args.c_str() + i, "(%d,%d)", &p.x, &p.y);
      out.back().push_back(p);
    }
  }
  return out;
}

TEST_F(PaintLinesTest, RecordedPolylinesReadBack) {
  SetUpView(paint, &dc);
  paint.AddSegment(1, 2, 3, 4);
  paint.AddSegment(5, 6, 7, 8);
  paint.FlushLineBuffer();
  const POINT one[3] = {{1, 1}, {2, 2}, {3, 1}};
  dc.Polyline(one, 3);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 3u) << dc.Dump();
  EXPECT_EQ(drawn[1][1].x, 7);
  EXPECT_EQ(drawn[2].size(), 3u);
}

TEST_F(PaintLinesTest, TenThousandPointsFlushAt8192AndStayOneLine) {
  SetUpView(paint, &dc);
  // A zigzag inside the view, so that no two device points repeat.
  auto at = [](int i) { return _FPOINT{10.0 + (i % 900), 10.0 + (i / 900) * 80 + (i % 2) * 40, 0}; };
  paint.SetCurrentPos(at(0));
  for (int i = 1; i < 10000; ++i) paint.LineToClipped(at(i));
  paint.FlushLineBuffer();
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].size(), 8192u);
  EXPECT_EQ(drawn[1].size(), 10000u - 8192u + 1);
  // The second part starts at the last point of the first: one continuous line.
  EXPECT_EQ(drawn[1].front().x, drawn[0].back().x);
  EXPECT_EQ(drawn[1].front().y, drawn[0].back().y);
}

TEST_F(PaintLinesTest, SharedEndPointsJoinAndOtherStartsBeginANewLine) {
  SetUpView(paint, &dc);
  EXPECT_EQ(paint.ClipLine(100, 100, 200, 100, 0), 1);
  EXPECT_EQ(paint.ClipLine(200, 100, 200, 200, 0), 1);  // joins
  EXPECT_EQ(paint.ClipLine(300, 300, 400, 300, 0), 1);  // new line: flushes the first
  paint.FlushLineBuffer();
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].size(), 3u);
  EXPECT_EQ(drawn[1].size(), 2u);
  // World y goes up, device y down.
  EXPECT_EQ(drawn[0][2].y, 800);
}

TEST_F(PaintLinesTest, ZeroLengthAndOutsideSegmentsDrawNothingUnlessAsked) {
  SetUpView(paint, &dc);
  EXPECT_EQ(paint.ClipLine(100, 100, 100, 100, 0), 0);
  EXPECT_EQ(paint.ClipLine(-50, 2000, 50, 2000, 1), 0);
  EXPECT_EQ(paint.FlushLineBuffer(), 0);
  EXPECT_EQ(CallCount("Polyline"), 0);
  // Asked for, a zero-length segment is a single point: a one-pixel dot, result 0.
  EXPECT_EQ(paint.ClipLine(100, 100, 100, 100, 1), 1);
  EXPECT_EQ(paint.FlushLineBuffer(), 0);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0][0].x, 100);
  EXPECT_EQ(drawn[0][1].x, 101);
  EXPECT_EQ(drawn[0][1].y, drawn[0][0].y + 1);
}

TEST_F(PaintLinesTest, LeavingAndReenteringTheWorldViewSplitsTheLine) {
  SetUpView(paint, &dc);
  const _FPOINT path[] = {{100, 500, 0}, {1500, 500, 0}, {1500, 600, 0}, {100, 600, 0}};
  paint.SetCurrentPos(path[0]);
  for (int i = 1; i < 4; ++i) paint.LineToClipped(path[i]);
  paint.FlushLineBuffer();
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].back().x, 1000);  // cut at the right edge
  EXPECT_EQ(drawn[1].front().x, 1000);
  EXPECT_EQ(drawn[1].back().x, 100);
}

TEST_F(PaintLinesTest, RotatedViewWithClipToViewSplitsAtReentryInsteadOfDrawingAChord) {
  // Turned by 45 degrees, the world view rectangle is the box around a diamond; a line
  // can stay inside that box while it leaves the device rectangle.
  SetUpView(paint, &dc, VltPaint::kPi / 4);
  paint.SetClipToViewFlag(1);
  const _FPOINT c{500, 500, 0};
  const _FPOINT far{500 + 450, 500 + 450, 0};  // outside the device square, inside the world box
  paint.SetCurrentPos(c);
  paint.LineToClipped(far);
  paint.LineToClipped(_FPOINT{520, 500, 0});
  EXPECT_EQ(paint.FlushLineBuffer(), 1);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u) << dc.Dump();
  for (const auto& line : drawn)
    for (const POINT& p : line) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 1000);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 1000);
    }
  // Unrotated, the same flag changes nothing: the world clip already is the view.
  dc.Clear();
  VltPaint straight;
  SetUpView(straight, &dc);
  straight.SetClipToViewFlag(1);
  straight.SetCurrentPos(c);
  straight.LineToClipped(_FPOINT{900, 500, 0});
  straight.LineToClipped(_FPOINT{900, 900, 0});
  straight.FlushLineBuffer();
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_EQ(Drawn()[0].size(), 3u);
}

TEST_F(PaintLinesTest, SegmentsBatchUpToAThousandPolylines) {
  SetUpView(paint, &dc);
  paint.AddSegment(5, 5, 5, 5);  // zero length: ignored
  for (int i = 0; i < 1000; ++i) paint.AddSegment(i, 0, i, 10);
  EXPECT_EQ(CallCount("PolyPolyline"), 0);  // the buffer holds 1000
  paint.AddSegment(0, 20, 10, 20);          // the 1001st forces a flush first
  EXPECT_EQ(CallCount("PolyPolyline"), 1);
  EXPECT_EQ(paint.LineBuffer().polylineCount, 1);
  paint.FlushLineBuffer();
  const auto drawn = Drawn();
  EXPECT_EQ(drawn.size(), 1001u);
}

TEST_F(PaintLinesTest, ClippedDeviceSegmentsKeepTheirDirection) {
  paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
              _FRECT{100, 100, 900, 900}, 0, 0, 2500);
  paint.UpdateViewTransform();
  POINT ends[2];
  EXPECT_EQ(paint.AddClippedDeviceSegment(_FPOINT{1000, 500, 0}, _FPOINT{500, 500, 0}, ends), 1);
  EXPECT_EQ(ends[0].x, 900);
  EXPECT_EQ(ends[1].x, 500);
  EXPECT_EQ(paint.AddClippedDeviceSegment(_FPOINT{0, 0, 0}, _FPOINT{50, 50, 0}, ends), 0);
  EXPECT_EQ(paint.AddClippedDeviceSegment(_FPOINT{300, 300, 0}, _FPOINT{300, 300, 0}, ends), 0);
}

TEST_F(PaintLinesTest, SmallMovesAreSkippedBelowTheMinimumStep) {
  project.Add(u"a");
  SetUpView(paint, &dc);
  paint.SetCurrentLayer(project.current);
  paint.SetCurrentPos(_FPOINT{100, 100, 0});
  EXPECT_EQ(paint.LineToIfMoved(_FPOINT{100.4, 100.4, 0}), 0);  // under a pixel: pen stays
  EXPECT_EQ(paint.LineToIfMoved(_FPOINT{101.2, 100.4, 0}), 1);
  paint.SetPrinting(1);
  paint.SetCurrentLayer(project.current);  // printing halves the step
  paint.SetCurrentPos(_FPOINT{100, 100, 0});
  EXPECT_EQ(paint.LineToIfMoved(_FPOINT{100.6, 100, 0}), 1);
}

// The visible runs of a polyline equal an independent parametric clip of each segment
// (the intersection of the line with the box), joined where consecutive runs touch.
TEST_F(PaintLinesTest, VisibleRunsMatchAParametricClip) {
  SetUpView(paint, &dc);
  const _FRECT box{0, 0, 1000, 1000};
  auto parametric = [&](_FPOINT a, _FPOINT b, _FPOINT& s, _FPOINT& e) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.minx, box.maxx - a.x, a.y - box.miny, box.maxy - a.y};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    if (t0 >= t1) return false;
    s = {a.x + t0 * dx, a.y + t0 * dy, 0};
    e = {a.x + t1 * dx, a.y + t1 * dy, 0};
    return true;
  };
  // A star-shaped path that crosses every edge and both corners' neighbourhoods.
  std::vector<_FPOINT> path;
  for (int i = 0; i <= 40; ++i) {
    const double a = i * 0.47, r = (i % 3 == 0) ? 900 : 300 + 17 * i;
    path.push_back({500 + r * std::cos(a), 500 + r * std::sin(a), 0});
  }
  std::vector<std::vector<POINT>> want;
  bool open = false;
  for (size_t i = 1; i < path.size(); ++i) {
    _FPOINT s, e;
    if (!parametric(path[i - 1], path[i], s, e)) {
      open = false;
      continue;
    }
    const POINT ds{KwRound(s.x), KwRound(1000 - s.y)}, de{KwRound(e.x), KwRound(1000 - e.y)};
    const bool startsInside = s.x == path[i - 1].x && s.y == path[i - 1].y;
    if (!open || !startsInside) want.push_back({ds});
    if (de.x != want.back().back().x || de.y != want.back().back().y) want.back().push_back(de);
    open = e.x == path[i].x && e.y == path[i].y;
  }
  paint.SetCurrentPos(path[0]);
  for (size_t i = 1; i < path.size(); ++i) paint.LineToClipped(path[i]);
  paint.FlushLineBuffer();
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    ASSERT_EQ(drawn[k].size(), want[k].size()) << "run " << k;
    for (size_t j = 0; j < want[k].size(); ++j) {
      EXPECT_NEAR(drawn[k][j].x, want[k][j].x, 1) << k << "/" << j;
      EXPECT_NEAR(drawn[k][j].y, want[k][j].y, 1) << k << "/" << j;
    }
  }
}

TEST(ClipSegmentToRect, TableOfCases) {
  const _FRECT r{0, 0, 10, 10};
  struct Case {
    double x1, y1, x2, y2;
    bool visible;
    double cx1, cy1, cx2, cy2;
  } cases[] = {
      {1, 1, 9, 9, true, 1, 1, 9, 9},        // inside
      {-5, 5, 15, 5, true, 0, 5, 10, 5},     // through, left to right
      {15, 5, -5, 5, true, 10, 5, 0, 5},     // through, right to left (direction kept)
      {-5, -5, -1, 20, false, 0, 0, 0, 0},   // wholly left
      {-5, 6, 6, -5, true, 0, 1, 1, 0},      // corner cut
      {-1, 12, 12, -1, true, 1, 10, 10, 1},  // diagonal across two corners' edges
      {-2, 0, 0, -2, false, 0, 0, 0, 0},     // touches the corner only: shrinks to a point
      {5, 5, 5, 20, true, 5, 5, 5, 10},      // vertical out the top
  };
  for (const Case& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), c.visible) << c.x1 << "," << c.y1;
    if (!c.visible) continue;
    EXPECT_NEAR(x1, c.cx1, 1e-9);
    EXPECT_NEAR(y1, c.cy1, 1e-9);
    EXPECT_NEAR(x2, c.cx2, 1e-9);
    EXPECT_NEAR(y2, c.cy2, 1e-9);
  }
}

}  // namespace
