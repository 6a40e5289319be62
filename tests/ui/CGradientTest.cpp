#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/KwClassRegistry.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "tests/ui/UiTestSession.h"
#include "ui/colour/CGradient.h"

namespace {

// The archive of a gradient with the given fields and pegs (colour, position).
std::vector<uint8_t> ArchiveOf(uint32_t bg, uint32_t start, uint32_t end, int32_t useBg, int32_t quant,
                               int32_t method, std::vector<std::pair<uint32_t, float>> pegs, int32_t count = -2) {
  KwBinaryWriter w;
  w.WriteU32(bg);
  w.WriteU32(start);
  w.WriteU32(end);
  w.WriteI32(useBg);
  w.WriteI32(quant);
  w.WriteI32(method);
  w.WriteI32(count == -2 ? static_cast<int32_t>(pegs.size()) : count);
  for (const auto& [c, p] : pegs) {
    w.WriteU32(c);
    w.WriteF32(p);
  }
  return w.TakeBuffer();
}

bool Load(CGradient& g, const std::vector<uint8_t>& bytes) {
  KwBinaryReader r(bytes);
  KwArchive ar(r);
  return g.Serialize(ar);
}

std::vector<uint8_t> Store(CGradient& g) {
  KwBinaryWriter w;
  KwArchive ar(w);
  EXPECT_TRUE(g.Serialize(ar));
  return w.TakeBuffer();
}

// A gradient from 0 (c1) to 1 (c2) by one method.
CGradient Ramp(int method, COLORREF c1, COLORREF c2) {
  CGradient g;
  EXPECT_TRUE(Load(g, ArchiveOf(0, c1, c2, 0, -1, method, {})));
  return g;
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= 1 && std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
         std::abs(GetBValue(a) - GetBValue(b)) <= 1;
}

}  // namespace

TEST(CGradient, ANewGradientRunsFromBlackToWhiteByCosine) {
  const CGradient g;
  EXPECT_EQ(g.GetInterpolationMethod(), 4);
  EXPECT_EQ(g.GetQuantization(), -1);
  EXPECT_EQ(g.ColorAt(0), 0x000000u);
  EXPECT_EQ(g.ColorAt(1), 0xFFFFFFu);
  EXPECT_EQ(g.ColorAt(0.5f), 0x7F7F7Fu);
  EXPECT_EQ(g.ColorAt(-0.1f), 0u);
  EXPECT_EQ(g.ColorAt(1.5f), 0u);
  EXPECT_EQ(g.ColorAt(std::nanf("")), 0u);
}

TEST(CGradient, PegsStayInPositionOrderAndKeepTheirIds) {
  CGradient g;
  EXPECT_EQ(g.AddPeg(0xFF, 0.5f, 7), 0);
  const uint32_t firstId = g.GetPeg(0).id;
  EXPECT_EQ(g.AddPeg(0xFF00, 0.5f, 0), 1);  // the same position: after the existing peg
  EXPECT_EQ(g.AddPeg(0xFF0000, 0.2f, 0), 0);
  EXPECT_EQ(g.AddPeg(0x123456, 1.5f, 0), 3);
  EXPECT_EQ(g.GetPeg(3).position, 1.0f);
  EXPECT_EQ(g.AddPeg(0x654321, -3, 0), 0);
  EXPECT_EQ(g.GetPeg(0).position, 0.0f);
  // Moving a peg re-sorts and answers its new place; flag and id travel with it.
  EXPECT_EQ(g.GetPeg(2).id, firstId);
  EXPECT_EQ(g.SetPeg(2, 0xFF, 0.9f, 7), 3);
  EXPECT_EQ(g.GetPeg(3).id, firstId);
  EXPECT_EQ(g.GetPeg(3).flag, 7);
  EXPECT_EQ(g.IndexOfId(firstId), 3);
  EXPECT_EQ(g.IndexOfId(0xFFFFFFFF), -1);
  // The fixed pegs: colour and flag only; the background colour only.
  EXPECT_EQ(g.SetPeg(-3, 0x111111, 0.7f, 2), -1);
  EXPECT_EQ(g.GetPeg(-3).position, 0.0f);
  EXPECT_EQ(g.GetPeg(-3).flag, 2);
  EXPECT_EQ(g.SetPeg(-2, 0x222222, 0.1f, 3), -1);
  EXPECT_EQ(g.GetPeg(-2).position, 1.0f);
  EXPECT_EQ(g.SetPeg(-4, 0x333333, 0.5f, 4), -1);
  EXPECT_EQ(g.GetPeg(-4).colour, 0x333333u);
  EXPECT_EQ(g.GetPeg(-4).flag, 0);
  EXPECT_EQ(g.GetPeg(-1).colour, 0x333333u);  // other negative indexes: the background
  // Indexes outside the array are programming errors and change nothing.
  const int count = g.GetPegCount();
  EXPECT_THROW(g.GetPeg(count), CInvalidArgException);
  EXPECT_THROW(g.SetPeg(count, 0, 0, 0), CInvalidArgException);
  EXPECT_THROW(g.SetPeg(-1, 0, 0, 0), CInvalidArgException);
  EXPECT_THROW(g.SetPeg(-5, 0, 0, 0), CInvalidArgException);
  EXPECT_THROW(g.RemovePeg(count), CInvalidArgException);
  EXPECT_THROW(g.RemovePeg(-3), CInvalidArgException);
  EXPECT_EQ(g.GetPegCount(), count);
  g.RemovePeg(0);
  EXPECT_EQ(g.GetPegCount(), count - 1);
}

TEST(CGradient, ColoursBetweenPegsAndTheBackground) {
  CGradient g = Ramp(0, 0x000000, 0xFFFFFF);
  g.AddPeg(0x0000FF, 0.0f, 0);
  g.AddPeg(0x00FF00, 0.5f, 0);
  // Method 0 from the start to a peg at 0 (a segment of no length) answers the start colour.
  EXPECT_EQ(g.ColorAt(0), 0x000000u);
  EXPECT_EQ(g.ColorAt(0.25f), RGB(127, 127, 0));
  EXPECT_EQ(g.ColorAt(0.5f), 0x00FF00u);
  EXPECT_EQ(g.ColorAt(0.75f), RGB(127, 255, 127));
  g.SetPeg(-4, 0x445566, 0, 0);
  g.SetUseBackground(1);
  EXPECT_EQ(g.ColorAt(0), 0x445566u);  // even with a peg at 0
  EXPECT_NE(g.ColorAt(0.000001f), 0x445566u);
  EXPECT_EQ(g.SegmentAt(0.25f), 0);
  EXPECT_EQ(g.SegmentAt(0.75f), -1);
}

TEST(CGradient, TheTenMethods) {
  struct Case {
    int method;
    COLORREF c1, c2;
    float p;
    COLORREF want;
  } cases[] = {
      {0, 0x000000, 0xFF0000, 0.25f, 0x3F0000}, {0, 0x000000, 0xFF0000, 0.5f, 0x7F0000},
      {0, 0x000000, 0x0000FF, 0.25f, 0x00003F}, {1, 0x102030, 0x405060, 0.9f, 0x102030},
      {2, 0x102031, 0x405060, 0.9f, 0x283848},  {3, 0x102030, 0x405060, 0.1f, 0x405060},
      {4, 0x000000, 0xFFFFFF, 0.5f, 0x7F7F7F},  {9, 0x000000, 0x0000FF, 0.25f, 0x0000BF},
      {9, 0x000000, 0x0000FF, 0.0f, 0x0000FF},  {9, 0x000000, 0x0000FF, 1.0f, 0x000000},
      // From red (hue 0) to blue (2/3) halfway: up through green, down through magenta;
      // the shorter way is down, the longer one up.
      {5, 0x0000FF, 0xFF0000, 0.5f, 0x00FF00},  {6, 0x0000FF, 0xFF0000, 0.5f, 0xFF00FF},
      {7, 0x0000FF, 0xFF0000, 0.5f, 0xFF00FF},  {8, 0x0000FF, 0xFF0000, 0.5f, 0x00FF00},
      // Red to cyan is exactly half a turn: both 7 and 8 rise (through yellow-green).
      {7, 0x0000FF, 0xFFFF00, 0.5f, 0x00FF80},  {8, 0x0000FF, 0xFFFF00, 0.5f, 0x00FF80},
  };
  for (const Case& c : cases) {
    const CGradient g = Ramp(c.method, c.c1, c.c2);
    EXPECT_TRUE(Near(g.ColorAt(c.p), c.want))
        << "method " << c.method << " at " << c.p << ": " << std::hex << g.ColorAt(c.p) << " not " << c.want;
  }
  EXPECT_EQ(CGradient::InterpolatorOf(10), nullptr);
  EXPECT_EQ(CGradient::InterpolatorOf(-1), nullptr);
}

// Methods 4 to 8 divide by the segment's length: a segment of no length answers its start.
TEST(CGradient, ASegmentOfNoLengthAnswersItsStartColour) {
  for (int method = 0; method < 10; ++method) {
    CGradient g;
    ASSERT_TRUE(Load(g, ArchiveOf(0, 0x102030, 0xFFFFFF, 0, -1, method, {{0x00FF00, 0.0f}})));
    EXPECT_EQ(g.ColorAt(0), method == 3 ? 0x00FF00u : method == 2 ? 0x088F18u : 0x102030u) << method;
  }
}

TEST(CGradient, QuantisationTakesTheMiddleOfEachBand) {
  CGradient banded, plain;
  ASSERT_TRUE(Load(banded, ArchiveOf(0, 0, 0xFFFFFF, 0, 4, 0, {})));
  ASSERT_TRUE(Load(plain, ArchiveOf(0, 0, 0xFFFFFF, 0, -1, 0, {})));
  EXPECT_EQ(banded.ColorAt(0.3f), plain.ColorAt(0.375f));
  EXPECT_EQ(banded.ColorAt(0.0f), plain.ColorAt(0.125f));
  EXPECT_EQ(banded.ColorAt(1.0f), plain.ColorAt(0.875f));  // 1 is in the last band
  // No bands at all (0 or below) is no quantisation.
  CGradient zero;
  ASSERT_TRUE(Load(zero, ArchiveOf(0, 0, 0xFFFFFF, 0, 0, 0, {})));
  EXPECT_EQ(zero.ColorAt(0.3f), plain.ColorAt(0.3f));
}

TEST(CGradient, HslAgreesWithColorsys) {
  if (!trh_test::HaveSystemPythonModule("colorsys")) GTEST_SKIP() << "no python3";
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<COLORREF> colours = {0, 0xFFFFFF, 0x808080, 0x0000FF, 0x00FFFF, 0xFF00FF, 0x102030};
  for (int i = 0; i < 300; ++i) colours.push_back(RGB(byte(rng), byte(rng), byte(rng)));
  std::ostringstream input;
  for (COLORREF c : colours) input << int(GetRValue(c)) << ' ' << int(GetGValue(c)) << ' ' << int(GetBValue(c)) << '\n';
  const std::optional<std::string> output = trh_test::RunSystemPython(
                           "import colorsys, sys\n"
                           "for line in open(sys.argv[1]):\n"
                           "    h, l, s = colorsys.rgb_to_hls(*[int(t) / 255.0 for t in line.split()])\n"
                           "    r, g, b = colorsys.hls_to_rgb(h, l, s)\n"
                           "    print(h, s, l, r, g, b)\n",
      input.str());
  ASSERT_TRUE(output);
  std::istringstream in(*output);
  for (COLORREF c : colours) {
    double h, s, l, r, g, b;
    ASSERT_TRUE(in >> h >> s >> l >> r >> g >> b);
    float mh = 0, ms = 0, ml = 0;
    GradientRgbToHsl(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, &mh, &ms, &ml);
    mh -= std::floor(mh);
    EXPECT_NEAR(mh, h, 2e-6) << std::hex << c;
    EXPECT_NEAR(ms, s, 2e-6) << std::hex << c;
    EXPECT_NEAR(ml, l, 2e-6) << std::hex << c;
    float mr, mg, mb;
    GradientHslToRgb(mh, ms, ml, &mr, &mg, &mb);
    EXPECT_NEAR(mr, r, 2e-6) << std::hex << c;
    EXPECT_NEAR(mg, g, 2e-6) << std::hex << c;
    EXPECT_NEAR(mb, b, 2e-6) << std::hex << c;
  }
}

// The archive form, byte by byte.
TEST(CGradient, ArchiveLayoutIsPinned) {
  CGradient g;
  g.SetPeg(-4, 0x010203, 0, 0);
  g.SetPeg(-3, 0x0A0B0C, 0, 5);
  g.SetUseBackground(1);
  g.AddPeg(0x112233, 0.25f, 9);
  const std::vector<uint8_t> bytes = Store(g);
  const std::vector<uint8_t> want = {
      0x03, 0x02, 0x01, 0x00,  // background
      0x0C, 0x0B, 0x0A, 0x00,  // start
      0xFF, 0xFF, 0xFF, 0x00,  // end
      0x01, 0x00, 0x00, 0x00,  // use-background
      0xFF, 0xFF, 0xFF, 0xFF,  // quantisation -1
      0x04, 0x00, 0x00, 0x00,  // method 4
      0x01, 0x00, 0x00, 0x00,  // one peg
      0x33, 0x22, 0x11, 0x00,  // its colour
      0x00, 0x00, 0x80, 0x3E,  // 0.25f
  };
  EXPECT_EQ(bytes, want);
}

TEST(CGradient, ReadsBackWhatItWrote) {
  CGradient g;
  ASSERT_TRUE(Load(g, ArchiveOf(0x445566, 0x102030, 0xF0E0D0, 1, 7, 8, {{0xFF, 0.2f}, {0xFF00, 0.6f}})));
  g.AddPeg(0xABCDEF, 0.4f, 3);
  const std::vector<uint8_t> first = Store(g);
  CGradient back;
  ASSERT_TRUE(Load(back, first));
  EXPECT_EQ(Store(back), first);
  ASSERT_EQ(back.GetPegCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.GetPeg(i).colour, g.GetPeg(i).colour);
    EXPECT_EQ(back.GetPeg(i).position, g.GetPeg(i).position);
    EXPECT_EQ(back.GetPeg(i).flag, 0);              // flags are not stored
    EXPECT_NE(back.GetPeg(i).id, g.GetPeg(i).id);  // pegs read are new pegs
  }
  EXPECT_EQ(back.GetQuantization(), 7);
  EXPECT_EQ(back.GetInterpolationMethod(), 8);
  EXPECT_EQ(back.GetUseBackground(), 1);
  EXPECT_EQ(back.GetPeg(-4).colour, 0x445566u);
  for (float p : {0.0f, 0.1f, 0.33f, 0.5f, 0.9f, 1.0f}) EXPECT_EQ(back.ColorAt(p), g.ColorAt(p)) << p;
}

TEST(CGradient, DamagedArchivesAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = ArchiveOf(0, 0x10, 0x20, 0, -1, 0, {{0xFF, 0.5f}});
  std::vector<uint8_t> cut = good;
  cut.pop_back();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"method 12", ArchiveOf(0, 0, 0, 0, -1, 12, {})},
      {"method -1", ArchiveOf(0, 0, 0, 0, -1, -1, {})},
      {"count -1", ArchiveOf(0, 0, 0, 0, -1, 0, {}, -1)},
      {"count 10^9", ArchiveOf(0, 0, 0, 0, -1, 0, {{1, 0.5f}}, 1000000000)},
      {"count past the pegs", ArchiveOf(0, 0, 0, 0, -1, 0, {{1, 0.5f}}, 2)},
      {"last peg cut short", cut},
      {"fields cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    CGradient g;
    g.AddPeg(0x777777, 0.3f, 1);
    const std::vector<uint8_t> before = Store(g);
    KwClearLastError();
    EXPECT_FALSE(Load(g, c.bytes)) << c.what;
    EXPECT_EQ(KwGetLastError().code, kKwErrBadFormat) << c.what;
    EXPECT_EQ(Store(g), before) << c.what;
  }
  // Stored positions outside 0..1 (or no number) are kept to the range and sorted.
  CGradient g;
  ASSERT_TRUE(Load(g, ArchiveOf(0, 0, 0xFFFFFF, 0, -1, 0, {{1, 7.0f}, {2, std::nanf("")}, {3, 0.5f}})));
  EXPECT_EQ(g.GetPeg(0).position, 0.0f);
  EXPECT_EQ(g.GetPeg(1).position, 0.5f);
  EXPECT_EQ(g.GetPeg(2).position, 1.0f);
}

TEST(CGradient, BothClassesAreRegisteredAtStartUp) {
  auto* classes = ui_test::UiSession::Get().runtime().Find<KwClassRegistry>();
  ASSERT_NE(classes, nullptr);
  for (const char16_t* name : {u"CGradient", u"CPeg"}) {
    const KwRuntimeClass* info = classes->Find(name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->schema, 0u);
    EXPECT_NE(classes->Create(name, 0), nullptr);
    EXPECT_EQ(classes->Create(name, 1), nullptr);
  }
  EXPECT_NE(dynamic_cast<CGradient*>(classes->Create(u"CGradient", 0).get()), nullptr);
}
