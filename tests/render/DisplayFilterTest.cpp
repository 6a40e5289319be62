// The display filter's tables: loading rows, replacing and hiding values.
#include <gtest/gtest.h>

#include <cstring>

#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "render/paint/DisplayFilter.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

TextSizeBytes SizeRecord(double heightMm, double widthMm = 0, int32_t flags = 0) {
  TextSizeBytes b{};
  const int32_t kind = 40;
  std::memcpy(b.data(), &kind, 4);
  std::memcpy(b.data() + 4, &flags, 4);
  std::memcpy(b.data() + 16, &heightMm, 8);
  std::memcpy(b.data() + 24, &widthMm, 8);
  return b;
}

FontRecordBytes FontRecord(const char16_t* face, uint32_t edge, int32_t weight = 400) {
  FontRecordBytes b{};
  const int32_t kind = 108;
  std::memcpy(b.data(), &kind, 4);
  std::memcpy(b.data() + 4, &edge, 4);
  std::memcpy(b.data() + 32, &weight, 4);
  for (size_t i = 0; face[i]; ++i) std::memcpy(b.data() + 44 + 2 * i, &face[i], 2);
  return b;
}

class DisplayFilterTest : public PaintTest {
 protected:
  // A filter table of int rows: flags, colour, replacement, style, replacement, and two
  // real width fields.
  void Row(int32_t flags, int32_t c1, int32_t c2, int32_t s1 = 0, int32_t s2 = 0, double w1 = 0, double w2 = 0) {
    if (db.GetFieldCount() == 0) {
      for (int i = 0; i < 5; ++i) db.AddField(std::make_unique<VltDbField>(kVltTypeInteger));
      for (int i = 0; i < 2; ++i) db.AddField(std::make_unique<VltDbField>(kVltTypeReal));
    }
    db.AddRecords(1, -1);
    const int32_t r = db.GetCount(0);
    const int32_t ints[5] = {flags, c1, c2, s1, s2};
    for (int i = 0; i < 5; ++i) db.SetInt(i, r, ints[i]);
    db.SetDouble(5, r, w1);
    db.SetDouble(6, r, w2);
  }
  VltDb db;
};

TEST_F(DisplayFilterTest, ColoursReplaceOrHideAndTheFirstRowCounts) {
  Row(1, 0x0000FF, 0x00FF00);
  Row(3, 0x0000FF, 0xFF0000);  // names red again: the first row wins
  Row(2, 0x123456, 0);
  Row(3, 0x111111, 0x7F222222);
  DisplayFilter f;
  f.Load(db);
  struct Case {
    COLORREF in;
    int32_t hidden;
    COLORREF out;
  } cases[] = {{0x0000FF, 0, 0x00FF00}, {0x123456, 1, 0x123456}, {0x111111, 0, 0x222222}, {0x999999, 0, 0x999999}};
  for (const Case& c : cases) {
    COLORREF v = c.in;
    EXPECT_EQ(f.FilterColor(v), c.hidden) << std::hex << c.in;
    EXPECT_EQ(v, c.out) << std::hex << c.in;
  }
  db.SetKeyInt(u"Mode", 1);
  DisplayFilter strict;
  strict.Load(db);
  EXPECT_EQ(strict.GetMode(), 1);
  COLORREF other = 0x999999;
  EXPECT_EQ(strict.FilterColor(other), 1);  // mode 1 hides every colour no row names
  DisplayFilter noRows;
  noRows.SetMode(1);
  EXPECT_EQ(noRows.FilterColor(other), 0);  // without colour rows nothing is hidden
}

TEST_F(DisplayFilterTest, LineWidthsStylesAndPatterns) {
  Row(8, 0, 0, 0, 0, 0.5, -1);
  Row(8, 0, 0, 0, 0, 0.3, 0.3);  // equal values are not stored
  Row(8, 0, 0, 0, 0, 0.25, 0.1);
  Row(4, 0, 0, 2, 5);
  Row(4, 0, 0, 3, -1);
  DisplayFilter f;
  f.Load(db);
  float w = 0.5f;
  EXPECT_EQ(f.FilterLineWidth(w), 1);
  w = 0.25f;
  EXPECT_EQ(f.FilterLineWidth(w), 0);
  EXPECT_FLOAT_EQ(w, 0.1f);
  w = 0.3f;
  EXPECT_EQ(f.FilterLineWidth(w), 0);
  EXPECT_FLOAT_EQ(w, 0.3f);
  uint32_t style = 0xABCD0012;
  EXPECT_EQ(f.FilterLineStyle(style), 0);
  EXPECT_EQ(style, 0xABCD0015u);  // only the low four bits change
  style = 0x13;
  EXPECT_EQ(f.FilterLineStyle(style), 1);
  f.AddFillPattern(4, -1);
  f.AddFillPattern(5, 0x107);
  uint8_t p = 5;
  EXPECT_EQ(f.FilterFillStyle(p), 0);
  EXPECT_EQ(p, 7);
  p = 4;
  EXPECT_EQ(f.FilterFillStyle(p), 1);
}

TEST_F(DisplayFilterTest, TextSizesMatchExactly) {
  DisplayFilter f;
  f.AddTextSize(SizeRecord(3.0, 1.5), SizeRecord(4.0, 2.0));
  TextSizeBytes out{};
  const TextSizeBytes same = SizeRecord(3.0, 1.5), near = SizeRecord(3.0, 1.5 + 1e-6),
                      flagged = SizeRecord(3.0, 1.5, 1);
  EXPECT_EQ(f.FilterTextSize(&same, out), 1);
  EXPECT_EQ(out, SizeRecord(4.0, 2.0));
  EXPECT_EQ(f.FilterTextSize(&near, out), 0);
  EXPECT_EQ(out, near);  // the input is copied through
  EXPECT_EQ(f.FilterTextSize(&flagged, out), 0);
  const TextSizeBytes higher = SizeRecord(3.0 + 1e-9, 1.5);  // same table slot, not the same height
  EXPECT_EQ(f.FilterTextSize(&higher, out), 0);
  EXPECT_EQ(f.FilterTextSize(nullptr, out), 0);
}

TEST_F(DisplayFilterTest, FontsMatchOnFaceAndTheEdgeRule) {
  EXPECT_TRUE(IsSameColorSpec(0x00000012, 0x00000034));  // no edge: colours do not matter
  EXPECT_FALSE(IsSameColorSpec(0x01000000, 0x02000000));
  EXPECT_FALSE(IsSameColorSpec(int32_t(0x80000000), 0));
  EXPECT_TRUE(IsSameColorSpec(int32_t(0x90000001), int32_t(0x90000002)));  // automatic colour
  EXPECT_FALSE(IsSameColorSpec(int32_t(0x80000001), int32_t(0x80000002)));
  EXPECT_FALSE(IsSameColorSpec(int32_t(0x90000001), int32_t(0x80000001)));

  DisplayFilter f;
  FontRecordBytes out{};
  const FontRecordBytes gothic = FontRecord(u"Gothic", 0x80FF0000), mincho = FontRecord(u"Mincho", 0);
  EXPECT_EQ(f.FilterFont(&gothic, out), 0);  // empty table
  f.AddFont(gothic, mincho);
  EXPECT_EQ(f.FilterFont(&gothic, out), 1);
  EXPECT_EQ(out, mincho);
  const FontRecordBytes otherEdge = FontRecord(u"Gothic", 0x8000FF00), bold = FontRecord(u"Gothic", 0x80FF0000, 700);
  out = {};
  EXPECT_EQ(f.FilterFont(&otherEdge, out), 0);
  EXPECT_EQ(f.FilterFont(&bold, out), 0);
  EXPECT_EQ(out, FontRecordBytes{});  // not written
}

}  // namespace

namespace {

TEST_F(DisplayFilterTest, PaintAsksItsFilter) {
  VltPaint paint;
  COLORREF c = 0x0000FF;
  EXPECT_EQ(paint.FilterColor(c), 0);  // no filter: everything passes
  auto f = std::make_shared<DisplayFilter>();
  f->AddColor(2, 0x0000FF, 0);
  f->SetMode(1);
  paint.SetDisplayFilter(f);
  EXPECT_EQ(paint.GetColorFilterMode(), 1);
  EXPECT_EQ(paint.FilterColor(c), 1);
  TextSizeBytes in = SizeRecord(2.0), out{};
  EXPECT_EQ(paint.FilterTextSize(&in, out), 0);
  EXPECT_EQ(out, in);
}

}  // namespace
