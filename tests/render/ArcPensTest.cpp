// Pen selection for one item: status pens, the default pen, and the coded pens with their
// catch-all, scale and overlay-order rules and the per-item attribute values.
#include "tests/render/ArcTestSupport.h"

using namespace arc_test;

namespace {

class ArcPensTest : public ArcTest {
 protected:
  void SetUp() override {
    ArcTest::SetUp();
    AddCodeField();
    db->AddFieldNamed(kVltTypeAlpha, u"opacity", 0, 8);
    db->GetField(1)->RenderSubKey = 1;
    db->AddRecords(1, -1);
    Start();
  }
  // The colours of the pens chosen for an item with `code` and status `flags`.
  std::vector<COLORREF> PensFor(int32_t code, uint32_t flags = 0, int32_t background = 0, int32_t noMark = 0,
                                const double* opacity = nullptr) {
    db->SetInt(0, 1, code);
    if (opacity) db->SetDouble(1, 1, *opacity);
    LayerPaintFields c(&params, db, &dflt, background, 0, noMark, 0);
    std::vector<uint8_t> keyFlags;
    paint.GetRenderKeyFlags(layer, 1, keyFlags);
    c.FindFields(keyFlags);
    VltItemHead item;
    item.State = 1;
    item.Flags = flags;
    c.itemId = 1;
    c.item = &item;
    const int32_t n = paint.GetItemPens(out, c, 0);
    std::vector<COLORREF> colours;
    for (int32_t i = 0; i < n; ++i) colours.push_back(out[i].Color);
    return colours;
  }
  ArcPen dflt = MakePen(100, 100, 0xD0D0D0);
  ArcPen out[100];
};

TEST_F(ArcPensTest, CatchAllIsDroppedAndOnlyTheFirstBasePenStays) {
  const ArcPen pens[] = {MakePen(INT32_MIN, INT32_MAX, 0xCA), MakePen(0, 10, 0x010), MakePen(5, 5, 0x055)};
  params.AddArcPens(pens, 3, 0);
  EXPECT_EQ(PensFor(5), (std::vector<COLORREF>{0x055}));
  // Only the catch-all holds 20: it is kept.
  EXPECT_EQ(PensFor(20), (std::vector<COLORREF>{0xCA}));
  // The chosen pen forgets its caption and code range.
  PensFor(5);
  EXPECT_EQ(out[0].Range0, 0);
  EXPECT_EQ(out[0].Range1, 0);
}

TEST_F(ArcPensTest, OverlayOrdersGiveSeveralPensInOrder) {
  const ArcPen pens[] = {MakePen(7, 7, 0x2, 0, 2), MakePen(7, 7, 0x0, 0, 0), MakePen(7, 7, 0x1, 0, 1)};
  params.AddArcPens(pens, 3, 0);
  EXPECT_EQ(PensFor(7), (std::vector<COLORREF>{0x0, 0x1, 0x2}));
}

TEST_F(ArcPensTest, PenOutsideTheScaleGivesWayToOneInside) {
  ArcPen near = MakePen(7, 7, 0xA), far = MakePen(7, 7, 0xB);
  near.Scale = ScaleDispControl{1, 5000, 1};  // up to 1:5000
  far.Scale = ScaleDispControl{1, 0, 10000};  // from 1:10000
  const ArcPen pens[] = {near, far};
  params.AddArcPens(pens, 2, 0);
  paint.SetScaleRangeControl(1);
  EXPECT_EQ(PensFor(7), (std::vector<COLORREF>{0xA}));  // at 1:2500
}

TEST_F(ArcPensTest, OpacityBecomesAlphaAndZeroHidesThePen) {
  const ArcPen pen = MakePen(3, 3, 0x33);
  params.AddArcPens(&pen, 1, 0);
  const double half = 50, none = 0;
  PensFor(3, 0, 0, 0, &half);
  EXPECT_EQ(out[0].Alpha, 128);
  EXPECT_EQ(out[0].Alpha2, 128);
  EXPECT_EQ(out[0].Style & 0xF, 0u);
  PensFor(3, 0, 0, 0, &none);
  EXPECT_EQ(out[0].Style & 0xF, 5u);
}

TEST_F(ArcPensTest, StatusPensAndNoMark) {
  const ArcPen pens[] = {MakePen(3, 3, 0x33), MakePen(3, 3, 0x34, 0, 1)};
  params.AddArcPens(pens, 2, 0);
  struct Case {
    uint32_t flags;
    int32_t background, noMark;
    std::vector<COLORREF> colours;
  } cases[] = {
      {0x1, 0, 0, {0x000101}},              // selected on the current layer
      {0x1, 1, 0, {0x000103}},              // selected on a background layer
      {0x1, 0, 1, {0x33, 0x34}},            // NoMark keeps the coded pens
      {0x20000, 0, 1, {0x000101}},          // marked ignores NoMark
      {0x4, 0, 0, {0x000102}},              // status pen on the current layer only
      {0x4, 1, 0, {0x33, 0x34}},            //
      {0x10000000, 0, 0, {0xEEEEEE}},       // blank: the first pen alone, in the background colour
      {0x10000001, 0, 0, {0xEEEEEE}},       // blank and selected: the selection pen, blanked
  };
  for (const Case& c : cases)
    EXPECT_EQ(PensFor(3, c.flags, c.background, c.noMark), c.colours)
        << std::hex << c.flags << " bg " << c.background << " nomark " << c.noMark;
}

TEST_F(ArcPensTest, BlankSelectedItemWithNoMarkTakesTheSelectionWidth) {
  const ArcPen pen = MakePen(3, 3, 0x33, 0.2f);
  params.AddArcPens(&pen, 1, 0);
  EXPECT_EQ(PensFor(3, 0x10000001, 0, 1), (std::vector<COLORREF>{0xEEEEEE}));
  EXPECT_FLOAT_EQ(out[0].Width, 0.7f);
}

TEST_F(ArcPensTest, NoCodeOrNoMatchGivesTheDefaultPen) {
  EXPECT_EQ(PensFor(99), (std::vector<COLORREF>{0xD0D0D0}));
  // A selected item with NoMark on the current layer: the selection pen replaces the default.
  EXPECT_EQ(PensFor(99, 0x1, 0, 1), (std::vector<COLORREF>{0x000101}));
}

}  // namespace
