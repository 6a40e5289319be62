// The painter object: settings, cancellation, symbol colours, web failure counts, set-up,
// scale range, view polygon, symbol sizes and clipping.
#include <cmath>

#include "platform/gfx/CancelPoller.h"
#include "platform/gfx/RecordingDC.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;

TEST_F(PaintTest, SettingsDefaultsClampImageSizeAndFallBackOnTheFirstScaleBar) {
  VltPaint plain;
  EXPECT_EQ(plain.Settings().maxImageSize, 64);
  EXPECT_EQ(plain.Settings().maxPolChildFill, 30000);
  EXPECT_EQ(plain.Settings().wvecFontColor, 0x80000000u);
  EXPECT_EQ(plain.Settings().imageDrawMode, 3);
  EXPECT_EQ(plain.Settings().scaleBarMode, 0);

  KwWriteProfileInt(u"SystemEnvMgr", u"MaxImageSize", 1);
  KwWriteProfileInt(u"ScaleBar", u"Mode", 3);
  KwWriteProfileInt(u"SystemEnvMgr", u"ImageUltraFine", 0);
  VltPaint set;
  EXPECT_EQ(set.Settings().maxImageSize, 4);
  EXPECT_EQ(set.Settings().scaleBarMode, 3);
  EXPECT_EQ(set.Settings().imageDrawMode, 0);
  KwWriteProfileInt(u"ScaleBar2", u"Mode", 5);
  EXPECT_EQ(VltPaint().Settings().scaleBarMode, 5);
}

TEST_F(PaintTest, SymbolColourOverridesOnlyDefaultColoursUnlessForced) {
  struct Case {
    COLORREF symColor, symColor1000;
    uint32_t code;
    COLORREF in, want;
  } cases[] = {
      {0xFFFFFFFF, 0x00FF0000, 2u << 20, 0x00123456, 0x00123456},      // a real colour stays
      {0x000000FF, 0xFFFFFFFF, 0, COLORREF(-1), 0x000000FF},           // list 0 takes SymColor
      {0x000000FF, 0x00FF0000, 2u << 20, 0, 0x00FF0000},               // list 2 replaces whole
      {0x800000FF, 0xFFFFFFFF, 0, 0x00123456, 0x000000FF},             // top byte 0x80 forces
      {0xFFFFFFFF, 0xFFFFFFFF, 1u << 20, COLORREF(-2), COLORREF(-2)},  // nothing set
  };
  for (const Case& c : cases) {
    if (c.symColor >> 24 == 0x80)  // a colour with an alpha byte is written in the ARGB form
      KwWriteProfileString(u"SystemEnvMgr", u"SymColor", u"ARGB(128,255,0,0)");
    else
      KwWriteProfileColor(u"SystemEnvMgr", u"SymColor", c.symColor);
    KwWriteProfileColor(u"SystemEnvMgr", u"SymColor1000", c.symColor1000);
    VltPaint paint;
    EXPECT_EQ(paint.GetSymbolColor(c.code, c.in), c.want) << std::hex << c.in << " code " << c.code;
  }
}

TEST_F(PaintTest, CheckCancelPollsEscapeEveryTimeButPumpsAtMostOncePerThreeSeconds) {
  gfx::ScriptedCancelPoller poller({false, false, false, true});
  uint32_t now = 10000;
  VltPaint paint;
  paint.SetCancelPoller(&poller);
  paint.SetTickSource([&] { return now; });
  gfx::RecordingDC dc;
  SetUpView(paint, &dc);  // the last peek is the set-up time
  EXPECT_EQ(paint.CheckCancel(), 0);
  now += 2999;
  EXPECT_EQ(paint.CheckCancel(), 0);
  EXPECT_EQ(poller.Pumps(), 0u);
  now += 2;  // 3001 ms after set-up
  EXPECT_EQ(paint.CheckCancel(), 0);
  EXPECT_EQ(poller.Pumps(), 1u);
  now += 100;
  EXPECT_EQ(paint.CheckCancel(), 1);  // Escape
  EXPECT_EQ(poller.Pumps(), 1u);
  EXPECT_EQ(poller.Polls(), 4u);
  EXPECT_EQ(paint.IsCancelled(), 1);
}

TEST_F(PaintTest, CheckCancelIgnoresEscapeWhenCheckKillIsOffAndTheClockMayWrap) {
  gfx::ScriptedCancelPoller poller({true});
  uint32_t now = 0xFFFFFF00u;
  VltPaint paint;
  paint.SetCancelPoller(&poller);
  paint.SetTickSource([&] { return now; });
  paint.SetCheckKill(0);
  gfx::RecordingDC dc;
  SetUpView(paint, &dc);
  now += 3100;  // wraps past zero
  EXPECT_EQ(paint.CheckCancel(), 0);
  EXPECT_EQ(poller.Pumps(), 1u);
}

// Pumps events through a poller whose pump reports what the painter looked like then.
class ProbePoller : public gfx::CancelPoller {
 public:
  bool EscapePressed() override { return escapeHeld; }
  void PumpSafeEvents() override {
    ++pumps;
    sawPumpFlag = VltPaint::InPaintPump();
    if (nested) nested->PumpPaintMessages();  // an event that tries to pump again
  }
  bool escapeHeld = false;
  int pumps = 0;
  bool sawPumpFlag = false;
  VltPaint* nested = nullptr;
};

TEST_F(PaintTest, PumpPaintMessagesKeepsHeldEscapeFromCancellingAndDoesNotNest) {
  ProbePoller poller;
  poller.escapeHeld = true;
  VltPaint paint;
  paint.SetCancelPoller(&poller);
  paint.Cancel();
  poller.nested = &paint;
  paint.PumpPaintMessages();
  EXPECT_EQ(paint.IsCancelled(), 0);
  EXPECT_EQ(poller.pumps, 1);  // the nested pump did not run
  EXPECT_TRUE(poller.sawPumpFlag);
  EXPECT_FALSE(VltPaint::InPaintPump());

  poller.escapeHeld = false;
  paint.Cancel();
  paint.PumpPaintMessages();
  EXPECT_EQ(paint.IsCancelled(), 1);  // a cancel without Escape held stays

  paint.SetCheckKill(0);
  paint.PumpPaintMessages();
  EXPECT_EQ(poller.pumps, 2);  // CheckKill off: no pumping at all
}

TEST_F(PaintTest, HttpFailureCountsIgnoreSuccessAndCountDistinctStatuses) {
  VltPaint paint;
  paint.CountHttpFailure(200);
  paint.CountHttpFailure(0);
  EXPECT_EQ(paint.GetHttpFailureCount(0), 0);
  paint.CountHttpFailure(404);
  paint.CountHttpFailure(404);
  paint.CountHttpFailure(500);
  EXPECT_EQ(paint.GetHttpFailureCount(0), 2);
  EXPECT_EQ(paint.GetHttpFailureCount(404), 2);
  EXPECT_EQ(paint.GetHttpFailureCount(500), 1);
  EXPECT_EQ(paint.GetHttpFailureCount(503), 0);
}

TEST_F(PaintTest, APainterNeverSetUpPaintsNothing) {
  VltPaint paint;
  EXPECT_EQ(paint.Paint(1), 0);
}

TEST_F(PaintTest, NeighboursDefaultToNothingAndRecordWhenInstalled) {
  VltPaint plain;
  plain.DrawGrid();  // nothing installed: nothing happens
  plain.DrawScaleBar(2);
  // Kept here too, so that the recorder outlives the reset below.
  auto recorder = std::make_shared<paint_test::RecordingNeighbours>();
  paint_test::RecordingNeighbours& n = Install(recorder);
  n.lineSymbols = true;
  VltPaint paint;  // hands the line-symbol renderer its GDI+ switch
  paint.DrawGrid();
  paint.DrawScaleBar(2);
  plain.DrawTins();  // a painter made earlier sees what was installed since
  EXPECT_EQ(n.calls, (std::vector<std::string>{"LineSymbols.SetGdiPlus 1", "DrawGrid", "DrawScaleBar 2", "DrawTins"}));
  ResetNeighbours();
  paint.DrawGrid();
  EXPECT_EQ(recorder->calls.size(), 4u);
}

TEST(PaintNeighbours, WhatOneRuntimeInstallsEndsWithIt) {
  auto recorder = std::make_shared<paint_test::RecordingNeighbours>();
  auto installed = [&] { return &VltPaintNeighbours::Current().Layout() == recorder.get(); };
  {
    Runtime first;
    VltPaintNeighbours::Of(first).Install(recorder);
    EXPECT_TRUE(installed());
  }
  EXPECT_FALSE(installed());
  Runtime second;
  EXPECT_FALSE(installed());
}

TEST_F(PaintTest, FastPaintFollowsPrintingAndTheNoFastSwitch) {
  KwWriteProfileInt(u"SystemEnvMgr", u"FastPrint", 0);
  VltPaint paint;
  EXPECT_EQ(paint.GetFastPaint(), 1);
  paint.SetPrinting(1);
  EXPECT_EQ(paint.GetFastPaint(), 0);
  paint.SetPrinting(0);
  paint.SetNoFastPaint(1);
  EXPECT_EQ(paint.GetFastPaint(), 0);
}

// ---- set-up ------------------------------------------------------------------------------

TEST_F(PaintTest, ScaleBoundsRoundAsTheScaleIsShown) {
  struct Case {
    double scale, rounded;
  } cases[] = {{2499.6, 2500}, {7.25, 7.3}, {0.5, 0.5}, {12.4, 12}};
  gfx::RecordingDC dc;
  for (const Case& c : cases) {
    VltPaint paint;
    SetUpView(paint, &dc, 0, 0, c.scale);
    EXPECT_NEAR(paint.GetRoundedScaleUpper(), c.rounded + 1e-6, 1e-9) << c.scale;
    EXPECT_NEAR(paint.GetRoundedScaleLower(), c.rounded - 1e-6, 1e-9) << c.scale;
  }
  EXPECT_DOUBLE_EQ(project.paintScale, 12.4);
}

TEST_F(PaintTest, ScaleRangeShowsWithinTheRoundedBounds) {
  gfx::RecordingDC dc;
  ScaleDispControl minOnly;
  minOnly.Ctrl = 1;
  minOnly.MinDenomi = 2500;
  ScaleDispControl off;  // flags 0
  off.MinDenomi = 10;
  struct Case {
    double scale;
    const ScaleDispControl* control;
    int32_t control_on, want;
  } cases[] = {
      {2500, &minOnly, 1, 1}, {2499.6, &minOnly, 1, 1},
      {2501, &minOnly, 1, 0}, {2501, &minOnly, 0, 1},  // the scale-range test is off until the dispatcher turns it on
      {90000, &off, 1, 1},    {0, &minOnly, 1, 1},
  };
  for (const Case& c : cases) {
    VltPaint paint;
    SetUpView(paint, &dc, 0, 0, c.scale);
    paint.SetScaleRangeControl(c.control_on);
    EXPECT_EQ(paint.IsInScaleRange(*c.control), c.want) << c.scale;
  }
}

TEST_F(PaintTest, ViewPolygonIsFlaggedRotatedOnlyWhenTheViewTurns) {
  gfx::RecordingDC dc;
  VltPaint straight;
  SetUpView(straight, &dc);
  EXPECT_EQ(straight.GetViewPolygon()[0].z, 0);
  EXPECT_NEAR(straight.GetWorldViewRect().minx, 0, 1e-9);
  EXPECT_NEAR(straight.GetWorldViewRect().maxy, 1000, 1e-9);
  EXPECT_NEAR(straight.GetGrownWorldViewRect().maxx, 1500, 1e-9);

  VltPaint turned;
  SetUpView(turned, &dc, 30 * VltPaint::kPi / 180);
  EXPECT_EQ(turned.GetViewPolygon()[0].z, 1);
  EXPECT_NEAR(turned.GetRotationDeg(), 30, 1e-9);
  // The bounding box of a turned square is larger than the square.
  EXPECT_GT(turned.GetWorldViewRect().maxx - turned.GetWorldViewRect().minx, 1300);
}

TEST_F(PaintTest, SymbolSizesAreAtLeastOnePixel) {
  gfx::RecordingDC dc;
  KwWriteProfileInt(u"SystemEnvMgr", u"SymFixWidth", 1);
  VltPaint paint;
  SetUpView(paint, &dc, 0, 96);
  EXPECT_EQ(paint.SymbolSizeToPixels(0), 1);
  EXPECT_EQ(paint.SymbolSizeToPixels(2.54), 10);
}

TEST_F(PaintTest, GivenDpiBecomesTheLogicalDpiWithARatioToTheDevice) {
  gfx::RecordingDC printer(nullptr, 600);
  VltPaint paint;
  SetUpView(paint, &printer, 0, 300);
  EXPECT_EQ(paint.GetLogicalDpi(), 300);
  EXPECT_DOUBLE_EQ(paint.GetDpiRatio(), 0.5);

  KwWriteProfileInt(u"SystemEnvMgr", u"LogPixelsRate", 0);
  VltPaint noRate;
  SetUpView(noRate, &printer, 0, 300);
  EXPECT_EQ(noRate.GetLogicalDpi(), 300);
  EXPECT_EQ(noRate.GetDpiRatio(), 0);

  VltPaint deviceDpi;
  SetUpView(deviceDpi, &printer, 0, 0);
  EXPECT_EQ(deviceDpi.GetLogicalDpi(), 600);
}

TEST_F(PaintTest, ClipToViewClipsOnlyWhenForcedOrFlagged) {
  gfx::RecordingDC dc;
  VltPaint paint;
  paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
              _FRECT{10.5, 20.2, 900.1, 800.9}, 0, 0, 2500);
  paint.UpdateViewTransform();
  paint.ClipToView(0);
  EXPECT_FALSE(dc.GetClipRegion().has_value());
  paint.ClipToView(1);
  ASSERT_TRUE(dc.GetClipRegion().has_value());
  const RECT box = dc.GetClipBox();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 901);
  EXPECT_EQ(box.bottom, 801);
  paint.ResetClip();
  EXPECT_FALSE(dc.GetClipRegion().has_value());

  // A quad wholly outside the clip leaves the clip as it was.
  const _FPOINT outside[4] = {{2000, 2000, 0}, {2100, 2000, 0}, {2100, 2100, 0}, {2000, 2100, 0}};
  EXPECT_EQ(paint.ClipToWorldQuad(outside, 1), 0);
  EXPECT_FALSE(dc.GetClipRegion().has_value());
  EXPECT_EQ(paint.ClipToWorldQuad(outside, 0), 1);  // not asked: nothing to test
}

}  // namespace
