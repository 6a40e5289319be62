// Choosing the patterns of an item, sub-key fields, symbol size limits, the duplicate
// test and selection frames.
#include <gtest/gtest.h>

#include "graphics/style/StyleRecords.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
#include "render/paint/PointSymbolHelpers.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

struct Pat {
  int32_t r0, r1;
  uint8_t order;
  bool inScale;
};

class PointSymbolTest : public PaintTest {
 protected:
  // Patterns added in table order; each is told apart by its Factor (its table index + 1).
  std::vector<float> Collect(const std::vector<Pat>& pats) {
    RenderParams params;
    for (size_t i = 0; i < pats.size(); ++i) {
      PntPat p;
      p.Range0 = pats[i].r0;
      p.Range1 = pats[i].r1;
      p.OverlayOrder = pats[i].order;
      p.ExPat = 0x10000000;  // an image of its own kind: drawable
      p.Factor = float(i + 1);
      if (!pats[i].inScale) {
        p.Scale.Ctrl = 1;
        p.Scale.MaxDenomi = 1;
        p.Scale.MinDenomi = 10;
      }
      params.AddPntPats(&p, 1, 0);
    }
    VltDb db;
    db.AddField(std::make_unique<VltDbField>(kVltTypeInteger));
    db.AddRecords(1, -1);
    db.SetInt(0, 1, 12);
    SetUpView(paint, &dc, 0, 96, 25000);
    paint.SetScaleRangeControl(1);
    PntPat* out[10];
    const int32_t n = paint.CollectItemPntPats(&db, 0, 1, &params, out, 10);
    std::vector<float> order;
    for (int32_t i = 0; i < n; ++i) order.push_back(out[i]->Factor);
    return order;
  }
  VltPaint paint;
  gfx::RecordingDC dc;
};

TEST_F(PointSymbolTest, PatternChoice) {
  constexpr int32_t lo = INT32_MIN, hi = INT32_MAX;
  struct Case {
    const char* what;
    std::vector<Pat> pats;
    std::vector<float> drawn;
  } cases[] = {
      {"catch-all and specific", {{lo, hi, 0, true}, {12, 12, 0, true}}, {2}},
      {"specific before catch-all", {{12, 12, 0, true}, {lo, hi, 0, true}}, {1}},
      {"only catch-alls", {{lo, hi, 0, true}, {lo, hi, 0, true}}, {2}},
      {"two bases", {{12, 12, 0, true}, {10, 20, 0, true}}, {2}},
      {"base and overlay", {{12, 12, 1, true}, {10, 20, 0, true}}, {2, 1}},
      {"overlays above the last base",
       {{12, 12, 0, true}, {12, 12, 2, true}, {12, 12, 1, true}, {12, 12, 0, true}},
       {4, 3, 2}},
      {"single out of range", {{12, 12, 0, false}}, {}},
      {"two out of range", {{12, 12, 0, false}, {12, 12, 0, false}}, {2}},
      {"other code", {{13, 13, 0, true}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Collect(c.pats), c.drawn) << c.what;
}

TEST_F(PointSymbolTest, SubKeyFields) {
  VltDb db;
  const int32_t types[] = {kVltTypeInteger, kVltTypeNumeric, kVltTypeReal, kVltTypeRotation, kVltTypeColor,
                           kVltTypeAlpha,   kVltTypeAlpha,   kVltTypeReal, kVltTypeTextSize};
  for (int32_t t : types) db.AddField(std::make_unique<VltDbField>(t));
  // The integer and numeric keys: the later wins; a real key only as a fallback.
  RenderSubKeyFields out;
  FindRenderSubKeyFields(db, {1, 1, 1, 2, 2, 2, 2, 0, 2}, out);
  EXPECT_EQ(out.field, (std::array<int32_t, 7>{1, -1, 3, -1, 4, 8, 5}));
  FindRenderSubKeyFields(db, {0, 0, 1, 0, 0, 0, 0, 2, 0}, out);
  EXPECT_EQ(out.field[RenderSubKeyFields::kKey], 2);
  EXPECT_EQ(out.field[RenderSubKeyFields::kSize], 7);
}

TEST(PointSymbolSize, LimitsResizeOrHide) {
  SymbolSizeLimits lim{96, 10 / 96.0 * 25.4, 0, 0, 0};  // minimum 10.5 px at 96 dpi
  SymbolSizeControl wh(lim, 96, 0);
  wh.minPixels = 10;
  PntPat pat;
  pat.Factor = pat.FactorY = 1;
  double scale = 1;
  RECT tall{0, 0, 6, 20};
  EXPECT_EQ(wh.FitRect(tall, scale, pat), 0);
  RECT small{0, 0, 6, 4};
  EXPECT_EQ(wh.FitRect(small, scale, pat), 1);
  EXPECT_EQ(small.right - small.left, 10);
  EXPECT_EQ(small.bottom - small.top, 7);
  EXPECT_NEAR(pat.Factor, 10 / 6.0, 1e-6);

  SymbolSizeLimits maxLim{96, 0, 10 / 96.0 * 25.4, 0, 0};
  SymbolSizeControl diag(maxLim, 96, 1);
  diag.maxPixels = 10;
  RECT big{0, 0, 30, 30};
  scale = 1;
  EXPECT_EQ(diag.FitRect(big, scale, pat), 2);
  EXPECT_EQ(big.right - big.left, 10);
  EXPECT_EQ(big.bottom - big.top, 10);
  EXPECT_NEAR(scale, 1 / 3.0, 1e-12);

  lim.minHide = 1;
  SymbolSizeControl hide(lim, 96, 0);
  double w = 2, h = 2, s = 1;
  EXPECT_EQ(hide.FitExtent(w, h, s), -1);
  SymbolSizeControl untagged(SymbolSizeLimits{95, 5, 5, 0, 0}, 96, 0);
  EXPECT_EQ(untagged.FitExtent(w, h, s), 0);
  SymbolSizeControl grow({96, 25.4, 0, 0, 0}, 96, 0);  // 96.5 px
  w = 10, h = 5, s = 1;
  EXPECT_EQ(grow.FitExtent(w, h, s), 1);
  EXPECT_DOUBLE_EQ(w, 96.5);
  EXPECT_DOUBLE_EQ(h, 48.25);
}

TEST(PointSymbolDup, CellsAndRange) {
  PointDupCheck dup(true, 4);
  EXPECT_FALSE(dup.TestAndAdd({0, 0}));
  EXPECT_TRUE(dup.TestAndAdd({3, 1}));
  EXPECT_FALSE(dup.TestAndAdd({1024, 0}));  // same cell, far apart
  EXPECT_EQ(PointDupCheck::CellIndex({0, 0}), PointDupCheck::CellIndex({1024, 0}));
  EXPECT_FALSE(dup.TestAndAdd({15, 40}));
  EXPECT_FALSE(dup.TestAndAdd({16, 40}));  // the next cell is not searched
  dup.Reset();
  EXPECT_FALSE(dup.TestAndAdd({3, 1}));
  PointDupCheck off(false);
  EXPECT_FALSE(off.TestAndAdd({0, 0}));
  EXPECT_FALSE(off.TestAndAdd({0, 0}));
}

TEST(PointSymbolFrame, BracketsAndOutline) {
  const auto corners = SymbolFrameCorners({10, 5}, RECT{0, 0, 20, 10}, 0);
  const auto brackets = SymbolFrameBrackets(corners);
  auto same = [](const std::array<POINT, 3>& b, std::array<POINT, 3> want) {
    for (int i = 0; i < 3; ++i)
      if (b[size_t(i)].x != want[size_t(i)].x || b[size_t(i)].y != want[size_t(i)].y) return false;
    return true;
  };
  EXPECT_TRUE(same(brackets[1], {POINT{0, 7}, POINT{0, 10}, POINT{5, 10}}));
  EXPECT_TRUE(same(brackets[0], {POINT{5, 0}, POINT{0, 0}, POINT{0, 2}}));

  gfx::RecordingDC dc;
  DrawSymbolFrameOn(nullptr, dc, {10, 5}, RECT{0, 0, 20, 10}, 0, 1);
  EXPECT_EQ(dc.Calls("LineTo").size(), 8u);
  dc.Clear();
  DrawSymbolFrameOn(nullptr, dc, {10, 5}, RECT{0, 0, 20, 10}, 0, 0);
  EXPECT_EQ(dc.Calls("Polygon").size(), 1u);
  // A quarter turn swaps the frame's sides about the centre.
  const auto turned = SymbolFrameCorners({10, 5}, RECT{0, 0, 20, 10}, 90);
  EXPECT_EQ(turned[0].x, 10 - 5);
  EXPECT_EQ(turned[0].y, 5 + 10);
}

}  // namespace
