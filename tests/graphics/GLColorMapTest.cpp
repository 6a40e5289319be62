#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/colour/KwColorConv.h"
#include "graphics/ramp/GLColorMap.h"

namespace {

ColorStop Point(double value, uint32_t colour, int wrap = 0) {
  ColorStop s;
  s.value = value, s.colour = colour, s.wrapHue = wrap;
  return s;
}

ColorStop Range(double low, double high, uint32_t colour) {
  ColorStop s;
  s.kind = 1, s.low = low, s.high = high, s.colour = colour;
  return s;
}

uint32_t Lookup(GLColorMap& map, double v) {
  unsigned char r, g, b;
  map.LookupColour(v, &r, &g, &b);
  return static_cast<uint32_t>(r) | g << 8 | b << 16;
}

// The colour of position p (row or column) of a 24-bit ramp, as 0x00BBGGRR.
uint32_t RampAt(PackedDib& dib, bool vertical, int p) {
  const uint8_t* px = vertical ? DibRow(dib, p) : DibRow(dib, 0) + 3 * p;
  return px[2] | px[1] << 8 | px[0] << 16;
}

}  // namespace

TEST(GLColorMap, InterpolatesInHsvDirectlyOrThroughRed) {
  ColorStop stops[2] = {Point(0, 0x0000FF), Point(100, 0xFF0000)};
  GLColorMap map;
  map.SetStops(2, stops, 0, nullptr);
  EXPECT_EQ(Lookup(map, 50), 0x00FF00u);  // red to blue passes green
  EXPECT_EQ(Lookup(map, -5), 0x0000FFu);
  EXPECT_EQ(Lookup(map, 100), 0xFF0000u);
  EXPECT_DOUBLE_EQ(stops[1].hue, 2.0 / 3);  // the caller's records receive their HSV

  stops[0].wrapHue = 1;
  GLColorMap wrap;
  wrap.SetStops(2, stops, 0, nullptr);
  EXPECT_EQ(Lookup(wrap, 50), 0xFF00FFu);  // through magenta
}

TEST(GLColorMap, GreyStopsTakeTheOtherHueAndRangesKeepOneColour) {
  ColorStop grey[2] = {Point(0, 0x808080), Point(100, 0xFF0000)};
  GLColorMap map;
  map.SetStops(2, grey, 0, nullptr);
  const uint32_t c = Lookup(map, 50);
  EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);  // pure blue hue, half saturation
  EXPECT_GT((c >> 16) & 0xFF, c & 0xFF);

  ColorStop stops[3] = {Point(30, 0xFF0000), Range(10, 20, 0x0000FF), Point(0, 0x00FF00)};
  GLColorMap ranged;
  ranged.SetStops(3, stops, 0, nullptr);
  for (double v : {10.0, 14.5, 20.0}) EXPECT_EQ(Lookup(ranged, v), 0x0000FFu) << v;
  double lo, hi;
  EXPECT_EQ(ranged.GetRange(&lo, &hi), 1);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 30);
}

TEST(GLColorMap, RampBitmapDirectionEndsAndBands) {
  GLColorMap empty;
  PackedDib white = empty.CreateRampBitmap(8, 4);
  ASSERT_FALSE(white.empty());
  EXPECT_EQ(RampAt(white, false, 3), 0xFFFFFFu);

  ColorStop stops[2] = {Point(0, 0x0000FF), Point(100, 0xFF0000)};
  GLColorMap map;
  map.SetStops(2, stops, 0, nullptr);
  PackedDib vertical = map.CreateRampBitmap(10, 100);
  EXPECT_EQ(DibHeader(vertical).biBitCount, 24);
  EXPECT_EQ(RampAt(vertical, true, 0), 0x0000FFu);
  EXPECT_EQ(RampAt(vertical, true, 99), 0xFF0000u);  // v = max exactly
  PackedDib square = map.CreateRampBitmap(100, 100);
  EXPECT_EQ(RampAt(square, false, 99), 0xFF0000u);  // horizontal when not narrower
  EXPECT_EQ(DibRow(square, 50)[0], DibRow(square, 0)[0]);

  // Interval 10, width 2 over 0..100 on 101 positions: [0,2], [10,12], ..., and 100.
  ContourBand bands[2] = {{1, 0x000000, 10, 2}, {1, 0xFFFFFF, 10, 10}};  // the second is invalid
  GLColorMap banded;
  banded.SetStops(2, stops, 2, bands);
  PackedDib ramp = banded.CreateRampBitmap(101, 1);
  for (int p = 0; p <= 100; ++p) {
    const bool stripe = p % 10 <= 2;
    EXPECT_EQ(RampAt(ramp, false, p) == 0, stripe) << p;
  }
}

TEST(GLColorMap, OneStopAndOnePositionRamps) {
  ColorStop one[1] = {Point(5, 0x336699)};
  GLColorMap map;
  map.SetStops(1, one, 0, nullptr);
  EXPECT_EQ(Lookup(map, -100), 0x336699u);
  EXPECT_EQ(Lookup(map, 1e9), 0x336699u);
  PackedDib ramp = map.CreateRampBitmap(16, 1);
  EXPECT_EQ(RampAt(ramp, false, 15), 0x336699u);

  ColorStop two[2] = {Point(0, 0x0000FF), Point(100, 0xFF0000)};
  GLColorMap single;
  single.SetStops(2, two, 0, nullptr);
  PackedDib pixel = single.CreateRampBitmap(1, 1);
  EXPECT_EQ(RampAt(pixel, false, 0), 0x0000FFu);  // the colour of the minimum
  EXPECT_TRUE(single.CreateRampBitmap(0, 5).empty());
}

TEST(GLColorMap, TablesStayBounded) {
  std::vector<ColorStop> many;
  for (int i = 0; i < 300; ++i) many.push_back(Range(i * 10.0, i * 10.0 + 5, 0x00FF00));
  GLColorMap map;
  map.SetStops(static_cast<int>(many.size()), many.data(), 50, nullptr);
  EXPECT_EQ(map.GetStopCount(), GLColorMap::kMaxStops);
  EXPECT_EQ(map.GetBandCount(), GLColorMap::kMaxBands);
  ColorStop extra = Point(-1, 0);
  EXPECT_EQ(map.AddStop(&extra), 0);  // full: refused, not written past the table
  ColorStop same = Range(0, 5, 0xFF);
  EXPECT_EQ(map.AddStop(&same), 1);  // replacing a held stop still works
  // 256 ranges expand to more than the table holds; the expansion stops at its end.
  EXPECT_EQ(Lookup(map, 1000), 0x00FF00u);
  EXPECT_FALSE(map.CreateRampBitmap(64, 1).empty());
}

TEST(GLColorMap, SortsOverlappingRangesAndBadValuesConsistently) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ColorStop stops[6] = {Range(5, 50, 1), Point(10, 2), Range(0, 100, 3), Point(nan, 4), Range(5, 8, 5), Point(-1, 6)};
  GLColorMap map;
  map.SetStops(6, stops, 0, nullptr);
  const uint32_t order[6] = {6, 3, 5, 1, 2, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(map.GetStop(i).colour, order[i]) << i;
  unsigned char r = 9, g = 9, b = 9;
  map.LookupColour(nan, &r, &g, &b);
  EXPECT_EQ(r, 6);  // no number: the first colour
}

TEST(GLColorMap, RangeOfAnUnsortedStopArray) {
  double lo = 1, hi = 1;
  EXPECT_EQ(ColorStopsRange(0, nullptr, &lo, &hi), 0);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  ColorStop one[1] = {Range(5, 9, 0)};
  EXPECT_EQ(ColorStopsRange(1, one, &lo, &hi), 1);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 9);
  ColorStop mixed[3] = {Point(7, 0), Range(-2, 3, 0), Point(12, 0)};
  ColorStopsRange(3, mixed, &lo, &hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 12);
}

TEST(ColorHsv, ConvertsBothWays) {
  double h, s, v;
  RgbToHsv(0, 1, 0, &h, &s, &v);
  EXPECT_DOUBLE_EQ(h, 1.0 / 3);
  RgbToHsv(0.5, 0.5, 0.5, &h, &s, &v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  double r, g, b;
  HsvToRgb(5.0 / 6, 1, 1, &r, &g, &b);
  EXPECT_DOUBLE_EQ(r, 1);
  EXPECT_NEAR(g, 0, 1e-12);
  EXPECT_DOUBLE_EQ(b, 1);
}
