#include "foundation/KwProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "KwProgressDouble.h"

TEST(KwProgress, StepMaskFollowsTheQuotientOf127) {
  KwProgress progress;
  struct Case {
    uint64_t count;
    uint32_t limit;
    uint32_t mask;
  } cases[] = {{0, 0, 63},         {100, 0, 63},       {8000, 0, 63},     {8001, 0, 63},
               {10000, 0, 127},    {16255, 0, 127},    {16256, 0, 255},   {100000, 0, 1023},
               {1000000, 0, 8191}, {1000000, 100, 100}, {1000000, 9000, 8191}};
  for (const Case& c : cases) EXPECT_EQ(progress.GetStepMask(c.count, c.limit), c.mask) << c.count;
}

TEST(KwProgress, PlainObjectNeverStopsAndKeepsTheCancelFlagClear) {
  KwProgress progress;
  for (int i = 0; i <= 100; ++i) {
    EXPECT_EQ(progress.SetPos(i, 100), 0);
    EXPECT_EQ(progress.AddValue(1), 0);
  }
  EXPECT_EQ(progress.IsCancelled(), 0);
  EXPECT_EQ(progress.GetCancelFlag(), 0);
  progress.SetCancelFlag(1);
  EXPECT_EQ(progress.GetCancelFlag(), 1);
}

TEST(KwProgress, ValueCallsReachTheOverriddenRatio) {
  KwProgressDouble progress;
  progress.SetTotal(10);
  progress.SetValue(5);
  progress.AddValue(2.5);
  progress.SetPos(1, 4);
  ASSERT_EQ(progress.ratios.size(), 3u);
  EXPECT_DOUBLE_EQ(progress.ratios[0], 0.5);
  EXPECT_DOUBLE_EQ(progress.ratios[1], 0.75);
  EXPECT_DOUBLE_EQ(progress.ratios[2], 0.25);
  EXPECT_DOUBLE_EQ(progress.GetValue(), 7.5);
}

TEST(KwProgress, MessagesAppendWithLeadingLineBreaks) {
  KwProgress progress;
  progress.AppendMessageF(u"a");
  EXPECT_EQ(progress.GetMessage(), u"\r\na");
  progress.AppendMessageF(u"%d files", 3);
  EXPECT_EQ(progress.GetMessage(), u"\r\na\r\n3 files");
  progress.SetMessageF(u"x%s", u"y");
  EXPECT_EQ(progress.GetMessage(), u"xy");
  progress.SetMessageF(nullptr);
  EXPECT_EQ(progress.GetMessage(), u"");
  progress.SetMessageF(u"z");
  progress.SetMessageF(u"");
  EXPECT_EQ(progress.GetMessage(), u"");
  EXPECT_THROW(progress.PrintF(nullptr), CInvalidArgException);
}

TEST(KwProgress, LapsReportElapsedAndDifference) {
  KwProgress progress;
  int64_t now = 5000000000;  // nanoseconds of a clock the test moves
  progress.SetClock([&now] { return now; });
  KwString text = u"junk";
  EXPECT_EQ(progress.LapF(u"none"), 0);
  EXPECT_EQ(progress.GetTimingText(text), u"");
  progress.StartTiming();
  now += 7000000;
  EXPECT_EQ(progress.LapF(u"first"), 8);
  now += 100000000;
  EXPECT_EQ(progress.LapF(u"second %d", 2), 108);
  progress.GetTimingText(text);
  EXPECT_EQ(text, u"         7      7   first\r\n       107    100   second 2\r\n");
}

TEST(KwIntervalCounter, ZeroFrequencyRecordsNothing) {
  KwIntervalCounter counter(0);
  EXPECT_EQ(counter.Lap(u"x", 1), 0);
  KwString text;
  EXPECT_EQ(counter.Report(text), u"");
}
