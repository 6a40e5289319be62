#include <gtest/gtest.h>

#include <regex>

#include "foundation/KwProfile.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"
#include "render/EngineTestSupport.h"
#include "render/engine/EngineSupport.h"
#include "render/engine/VectorLinePattern.h"

using engine_test::PenPayload;
using gfx::RecordingDC;

namespace {

// A 10 mm long, 2 mm high pattern drawing one line along its middle; at 25.4 dpi one mm is
// one pixel, so a repetition is 10 px long.
StyleBlob Dash() { return engine_test::Symbol({{1, PenPayload(0x0000FF), {0, 0, 10, 0}}}, 0, -1, 10, 1); }

constexpr uint32_t kFlat = 2;

struct Drawn {
  std::vector<std::pair<int, int>> spans;  // x of the first and last point of each repetition
  double phase = 0;
};

Drawn Draw(std::vector<POINT> pts, uint32_t bits, double phase = 0) {
  RecordingDC dc(nullptr, 254);
  Drawn d;
  d.phase = phase;
  const StyleBlob s = Dash();
  // dpi 254 with xScale 0.1: one symbol mm is one pixel along the line.
  EXPECT_EQ(DrawVectorLinePattern(nullptr, dc, BlobBytes(s), pts.data(), int(pts.size()), 0.1, 0.1, 254, d.phase, bits),
            1);
  const std::regex pt(R"(\((-?\d+),(-?\d+)\) \((-?\d+),(-?\d+)\))");
  for (const gfx::RecordedCall& c : dc.Calls("Polyline")) {
    std::smatch m;
    if (std::regex_search(c.args, m, pt)) d.spans.push_back({std::stoi(m[1]), std::stoi(m[3])});
  }
  return d;
}

}  // namespace

TEST(DrawVectorLinePattern, FittingStretchesWholeRepetitionsAndShortSegmentsAdvanceThePhase) {
  engine_test::SettingsScope settings;
  KwWriteProfileInt(u"VltRender", u"FitSegEx", 0);
  // 34 px = 3.4 repetitions: three, stretched to 34/3 px each.
  Drawn d = Draw({{0, 50}, {34, 50}}, kFlat | kVpatFitSegment);
  ASSERT_EQ(d.spans.size(), 3u);
  EXPECT_EQ(d.spans[0], std::make_pair(0, 11));
  EXPECT_EQ(d.spans[2].second, 34);
  EXPECT_EQ(d.phase, 0);
  // 0.7 repetitions: not fitted, the phase advances by 0.7.
  d = Draw({{0, 50}, {7, 50}}, kFlat | kVpatFitSegment);
  ASSERT_EQ(d.spans.size(), 1u);
  EXPECT_EQ(d.spans[0], std::make_pair(0, 10));
  EXPECT_NEAR(d.phase, 0.7, 1e-9);
  // 0.8 repetitions: one repetition compressed to 8 px.
  d = Draw({{0, 50}, {8, 50}}, kFlat | kVpatFitSegment);
  ASSERT_EQ(d.spans.size(), 1u);
  EXPECT_EQ(d.spans[0], std::make_pair(0, 8));
}

TEST(DrawVectorLinePattern, ThePhaseCarriesAcrossCollinearSegments) {
  const Drawn d = Draw({{0, 50}, {25, 50}, {50, 50}}, kFlat);
  // Three repetitions on each segment; the second starts half a step before its vertex.
  ASSERT_EQ(d.spans.size(), 6u);
  EXPECT_EQ(d.spans[3], std::make_pair(20, 30));
  EXPECT_NEAR(d.phase, 0, 1e-9);
}

TEST(DrawVectorLinePattern, RoundCapsRunTheRepetitionsPastBothEnds) {
  const Drawn d = Draw({{100, 50}, {130, 50}}, 0);
  ASSERT_FALSE(d.spans.empty());
  EXPECT_LT(d.spans.front().first, 100);
  EXPECT_GT(d.spans.back().second, 130);
}

TEST(DrawVectorLinePattern, InvalidArgumentsDrawNothingAndKeepThePhase) {
  RecordingDC dc(nullptr, 254);
  const StyleBlob s = Dash();
  const POINT pts[2] = {{0, 0}, {50, 0}};
  double phase = 0.25;
  EXPECT_EQ(DrawVectorLinePattern(nullptr, dc, BlobBytes(s), pts, 1, 1, 1, 0, phase, 0), 0);
  EXPECT_EQ(DrawVectorLinePattern(nullptr, dc, BlobBytes(s), pts, 2, 0, 1, 0, phase, 0), 0);
  EXPECT_EQ(DrawVectorLinePattern(nullptr, dc, BlobBytes(s), nullptr, 2, 1, 1, 0, phase, 0), 0);
  // A Rect without width gives no step.
  const StyleBlob flat = engine_test::Symbol({{1, PenPayload(0), {0, 0, 0, 0}}}, 5, -1, 5, 1);
  EXPECT_EQ(DrawVectorLinePattern(nullptr, dc, BlobBytes(flat), pts, 2, 1, 1, 0, phase, 0), 0);
  EXPECT_EQ(phase, 0.25);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST(DrawVectorLinePattern, ClippedRepetitionsStayInsideTheCallersClipWhichComesBack) {
  const StyleBlob s = Dash();
  const POINT pts[2] = {{0, 50}, {100, 50}};
  const gfx::Region caller = gfx::Region::FromRect(0, 0, 60, 100);

  // Device-context path: every clipped repetition is drawn inside band ∩ caller.
  RecordingDC dc(nullptr, 254);
  dc.SelectClipRgn(&caller);
  double phase = 0;
  ASSERT_EQ(DrawVectorLinePattern(nullptr, dc, BlobBytes(s), pts, 2, 0.1, 0.1, 254, phase, 0), 1);
  ASSERT_TRUE(dc.GetClipRegion());
  EXPECT_EQ(*dc.GetClipRegion(), caller);
  int clipped = 0;
  for (const gfx::RecordedCall& c : dc.Calls("Polyline")) {
    ASSERT_TRUE(c.snapshot.clip);
    const RECT b = c.snapshot.clip->Bounds();
    EXPECT_LE(b.right, 60);
    if (!(*c.snapshot.clip == caller)) {
      ++clipped;
      EXPECT_GE(b.top, 50 - 4);  // the band, not the whole caller clip
    }
  }
  EXPECT_EQ(clipped, 2);  // the first and the last repetition

  // Anti-aliased path: the context's clip sequence ends with the caller's clip again.
  RecordingDC gdc(nullptr, 254);
  auto ctx = KwGdiLib::CreateContext(gdc);
  ASSERT_TRUE(ctx);
  ctx->SetClipRegion(&caller, 0);
  phase = 0;
  ASSERT_EQ(DrawVectorLinePattern(ctx.get(), gdc, BlobBytes(s), pts, 2, 0.1, 0.1, 254, phase, 0), 1);
  ASSERT_TRUE(ctx->Graphics()->GetClip());
  EXPECT_EQ(*ctx->Graphics()->GetClip(), caller);
  std::vector<std::string> clips;
  for (const gfx::RecordedCall& c : gdc.Calls("DrawLines")) {
    const auto at = c.state.find("clip=");
    clips.push_back(at == std::string::npos ? "" : c.state.substr(at));
  }
  ASSERT_GE(clips.size(), 3u);
  EXPECT_EQ(clips[1], "clip=[0,0,60,100]");
  EXPECT_NE(clips.front(), "clip=[0,0,60,100]");
  EXPECT_NE(clips.back(), "clip=[0,0,60,100]");
}

TEST(DrawVectorLinePattern, AClosedRectangleGetsJoinsAtAllFourCornersAndNoCaps) {
  // Miter joins: each corner repetition reaches past the band into the corner square.
  const std::vector<POINT> ring = {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}};
  RecordingDC dc(nullptr, 254);
  const StyleBlob s =
      engine_test::Symbol({{2, engine_test::BrushPayload(0xFF0000), {0, -1, 10, -1, 10, 1, 0, 1}}}, 0, -1, 10, 1);
  auto surface = engine_test::Surface(100, 100, 254);
  double phase = 0;
  ASSERT_EQ(
      DrawVectorLinePattern(nullptr, *surface.dc, BlobBytes(s), ring.data(), 5, 0.5, 0.5, 254, phase, kFlat | 0x20), 1);
  // The outer corner pixels are covered at all four corners (a flat band alone leaves them).
  for (POINT c : {POINT{21 - 4, 21 - 4}, POINT{78 + 4, 21 - 4}, POINT{78 + 4, 78 + 4}, POINT{21 - 4, 78 + 4}})
    EXPECT_EQ(surface.At(c.x, c.y), 0xFF0000u) << c.x << "," << c.y;
  EXPECT_FALSE(surface.dc->GetClipRegion());
}
