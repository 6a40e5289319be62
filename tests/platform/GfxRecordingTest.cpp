#include <gtest/gtest.h>

#include <cstring>

#include "DrawTestSupport.h"
#include "platform/gfx/CancelPoller.h"
#include "platform/gfx/RecordingDC.h"

using namespace gfx;
using draw_test::Canvas;

namespace {
// A scene that touches state, clip, shapes, blits and a memory context.
void Scene(DC& dc) {
  dc.SelectObject(Pen::Create(PS_DASH, 0, RGB(255, 0, 0)));
  dc.SelectObject(Brush::Hatched(HS_CROSS, RGB(0, 0, 255)));
  dc.SetBkColor(RGB(0, 255, 0));
  const POINT tri[] = {{5, 5}, {60, 10}, {20, 50}};
  dc.Polygon(tri, 3);
  dc.SaveDC();
  const Region clip = Region::FromEllipse(RECT{30, 30, 64, 64});
  dc.SelectClipRgn(&clip);
  dc.SelectObject(Stock::BlackBrush());
  dc.Rectangle(20, 20, 64, 64);
  dc.RestoreDC(-1);
  dc.SetWorldTransform(Xform{1, 0, 0, 1, 3, 4});
  dc.MoveTo(0, 60);
  dc.LineTo(40, 60);
  dc.SetWorldTransform(Xform{});
  auto mem = dc.CreateCompatibleDC();
  auto bmp = dc.CreateCompatibleBitmap(8, 8);
  mem->SelectBitmap(bmp);
  mem->PatBlt(0, 0, 8, 8, WHITENESS);
  mem->SelectObject(Stock::BlackBrush());
  mem->PatBlt(2, 2, 4, 4, PATCOPY);
  dc.BitBlt(50, 2, 8, 8, *mem, 0, 0, SRCAND);
}
}  // namespace

TEST(GfxRecording, DumpListsEachPrimitiveWithItsState) {
  RecordingDC rec;
  Scene(rec);
  EXPECT_EQ(rec.Dump(),
            "dc Polygon (5,5) (60,10) (20,50) | pen=DASH/0/#FF0000 brush=HATCH4/#0000FF bk=#00FF00\n"
            "dc Rectangle 20,20,64,64 | pen=DASH/0/#FF0000 brush=SOLID/#000000 bk=#00FF00 clip=[30,30,64,64]x19\n"
            "dc LineTo (0,60) (40,60) | pen=DASH/0/#FF0000 bk=#00FF00 xform=1,0,0,1,3,4\n"
            "mem1 SelectBitmap 8x8\n"
            "mem1 PatBlt 0,0,8,8 WHITENESS | brush=SOLID/#FFFFFF\n"
            "mem1 PatBlt 2,2,4,4 PATCOPY | brush=SOLID/#000000\n"
            "dc BitBlt 50,2,8,8 mem1 0,0 SRCAND | text=#000000 bk=#00FF00 stretch=1\n");
  ASSERT_EQ(rec.Calls("Rectangle").size(), 1u);
  EXPECT_TRUE(rec.Calls("Rectangle")[0].snapshot.clip);
}

TEST(GfxRecording, ForwardingDrawsTheSamePixelsAsTheRealContext) {
  Canvas direct(64, 64), forwarded(64, 64);
  Scene(*direct.dc);
  RecordingDC rec(forwarded.dc.get());
  Scene(rec);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(direct.At(x, y), forwarded.At(x, y)) << x << "," << y;
  EXPECT_EQ(rec.Calls().size(), 7u);
  EXPECT_NE(direct.Count(0), 0);
}

TEST(GfxRecording, FailingCallsReportFailureWithoutForwarding) {
  Canvas c(10, 10);
  RecordingDC rec(c.dc.get());
  rec.FailCalls("PatBlt");
  rec.SelectObject(Stock::BlackBrush());
  EXPECT_FALSE(rec.PatBlt(0, 0, 10, 10, PATCOPY));
  EXPECT_EQ(c.Count(0), 0);
  EXPECT_EQ(rec.Calls("PatBlt").size(), 1u);
  // Text is measured by the fake measurer when nothing is forwarded.
  RecordingDC alone;
  LOGFONTW lf;
  lf.lfHeight = -10;
  alone.SelectObject(Font(lf));
  EXPECT_EQ(alone.GetTextExtent(u"ab地").cx, 5 + 5 + 10);
}

TEST(GfxCancelPoller, ScriptedAnswersRepeatTheLastOne) {
  ScriptedCancelPoller p({false, false, true});
  EXPECT_FALSE(p.EscapePressed());
  EXPECT_FALSE(p.EscapePressed());
  EXPECT_TRUE(p.EscapePressed());
  EXPECT_TRUE(p.EscapePressed());
  p.PumpSafeEvents();
  EXPECT_EQ(p.Polls(), 4u);
  EXPECT_EQ(p.Pumps(), 1u);
  auto at = ScriptedCancelPoller::CancelAt(2);
  EXPECT_FALSE(at.EscapePressed());
  EXPECT_TRUE(at.EscapePressed());
  NoCancelPoller never;
  EXPECT_FALSE(never.EscapePressed());
}
