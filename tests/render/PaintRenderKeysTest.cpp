// Render keys from attribute cells, picking among styles of one code by scale, render
// counts and the default pens and brushes.
#include <gtest/gtest.h>

#include <cstring>

#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

class KeyPaint : public VltPaint {
 public:
  void SetDefaults(const RenderParams* p) { m_defaultParams = p; }
  void SetDrawLayer(VltLayer* l) { m_drawLayer = l; }
};

class RenderKeysTest : public PaintTest {
 protected:
  // One record with the value text in a field of the given type.
  int32_t KeyOf(int32_t type, const char16_t* text, int32_t floor, int32_t* ok = nullptr) {
    VltDb db;
    db.AddField(std::make_unique<VltDbField>(type));
    if (floor) db.SetKeyInt(u"RenderKeyFloor", floor);
    db.AddRecords(1, -1);
    if (text) db.SetValueText(0, 1, text, 0);
    int32_t key = -777;
    const int32_t r = paint.GetRenderKeyValue(&db, 0, 1, key);
    if (ok) *ok = r;
    return key;
  }
  KeyPaint paint;
  gfx::RecordingDC dc;
};

TEST_F(RenderKeysTest, ValuesBecomeKeysByStorageClass) {
  struct Case {
    int32_t type;
    const char16_t* text;
    int32_t floor, key;
  } cases[] = {
      {kVltTypeReal, u"12.5", 0, 13},  {kVltTypeReal, u"12.5", 1, 12},  {kVltTypeReal, u"-12.5", 0, -13},
      {kVltTypeNumeric, u"7.6", 0, 8}, {kVltTypeNumeric, u"7.6", 1, 7}, {kVltTypeString, u"42abc", 0, 42},
      {kVltTypeString, u"abc", 0, 0},  {kVltTypeInteger, u"-5", 0, -5}, {kVltTypeReal, u"1e300", 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    int32_t ok = 0;
    EXPECT_EQ(KeyOf(c.type, c.text, c.floor, &ok), c.key) << KwUtf16ToUtf8(c.text) << " floor " << c.floor;
    EXPECT_EQ(ok, 1);
  }
}

TEST_F(RenderKeysTest, MissingTableOrFieldGivesNoKey) {
  int32_t key = 0;
  EXPECT_EQ(paint.GetRenderKeyValue(nullptr, 0, 0, key), 0);
  EXPECT_EQ(paint.GetRenderKeyValue(&*std::make_unique<VltDb>(), 3, 0, key), 0);
}

// Three patterns of code 5: the table's last (1:1..1:5000), a middle one (1:5000..1:50000),
// the first (1:100000 and smaller scales).
TEST_F(RenderKeysTest, SeveralPatternsOfOneCodeArePickedByScale) {
  RenderParams params;
  PntPat pats[3];
  const float ranges[3][2] = {{100000, 0}, {5000, 50000}, {1, 5000}};  // Max, Min denominators
  for (int i = 0; i < 3; ++i) {
    pats[i].Range0 = pats[i].Range1 = 5;
    pats[i].Scale.Ctrl = 1;
    pats[i].Scale.MaxDenomi = ranges[i][0];
    pats[i].Scale.MinDenomi = ranges[i][1];
    pats[i].Factor = float(i + 1);
  }
  params.AddPntPats(pats, 3, 0);
  VltDb db;
  db.AddField(std::make_unique<VltDbField>(kVltTypeInteger));
  db.AddRecords(2, -1);
  db.SetInt(0, 1, 5);
  db.SetInt(0, 2, 6);
  paint.SetScaleRangeControl(1);
  struct Case {
    double scale;
    float width;
  } cases[] = {{10000, 2}, {200000, 1}, {2000, 3}, {70000, 3}};  // 70000 fits none: the list's first
  for (const Case& c : cases) {
    SetUpView(paint, &dc, 0, 96, c.scale);
    paint.SetScaleRangeControl(1);
    const PntPat* p = paint.FindItemPntPat(&db, 0, 1, &params);
    ASSERT_NE(p, nullptr) << c.scale;
    EXPECT_EQ(p->Factor, c.width) << c.scale;
  }
  EXPECT_EQ(paint.FindItemPntPat(&db, 0, 2, &params), nullptr);
  EXPECT_EQ(paint.FindItemPntPat(&db, 0, 0, nullptr), nullptr);
}

TEST_F(RenderKeysTest, AreaRenderCountTakesTheCountAndValueFields) {
  auto params = std::make_unique<RenderParams>();
  PolBrush brushes[2];
  brushes[0].Range0 = 1, brushes[0].Range1 = 10;
  brushes[1].Range0 = 3, brushes[1].Range1 = 3;
  params->AddPolBrushes(brushes, 2, 0);
  ASSERT_NE(RenderParams::FromId(params->GetId()), nullptr);
  VltLayer& layer = project.Add(u"L");
  VltDb* db = layer.GetDb(3);
  db->AddField(std::make_unique<VltDbField>(kVltTypeInteger));
  db->AddField(std::make_unique<VltDbField>(kVltTypeReal));
  db->AddRecords(1, -1);
  db->SetInt(0, 1, 4);
  db->SetDouble(1, 1, 2.5);
  paint.SetDrawLayer(&layer);
  EXPECT_EQ(paint.AddRenderCount(3, 1, params->GetId(), 3, 1, 0), 1);  // no count fields yet
  db->SetKeyInt(u"@RenderCountField", 1);
  db->SetKeyInt(u"@RenderCountFieldV", 2);
  EXPECT_EQ(paint.AddRenderCount(3, 1, params->GetId(), 3, 1, 0), 1);
  EXPECT_EQ(paint.AddRenderCount(3, 1, params->GetId(), 7, 1, 0), 1);
  EXPECT_EQ(paint.AddRenderCount(2, 1, params->GetId(), 3, 1, 0), 1);  // nodes add nothing
  EXPECT_EQ(params->PolBrushes[1].UsageCount, 5);
  EXPECT_DOUBLE_EQ(params->PolBrushes[1].UsageValue, 2.5);
  EXPECT_EQ(params->PolBrushes[0].UsageCount, 4);
  EXPECT_EQ(paint.AddRenderCount(3, 1, 0x7FFFFFF, 3, 1, 0), 0);
}

TEST_F(RenderKeysTest, DefaultPenAndBrushSelection) {
  SetUpView(paint, &dc, 0, 96);
  RenderParams params;
  ArcPen pen;
  pen.Range0 = pen.Range1 = 400;
  pen.Color = 0x0000FF;
  params.AddArcPens(&pen, 1, 0);
  PolBrush brush;
  brush.Range0 = brush.Range1 = 202;
  brush.Color = 0x00FF00;
  params.AddPolBrushes(&brush, 1, 0);
  paint.SetDefaults(&params);

  EXPECT_FALSE(paint.SelectArcPen(401).has_value());
  EXPECT_TRUE(dc.GetPen() == gfx::Stock::BlackPen());
  const auto made = paint.SelectArcPen(400);
  ASSERT_TRUE(made.has_value());
  EXPECT_TRUE(dc.GetPen() == *made);

  EXPECT_FALSE(paint.SelectPolBrush(203, 0).has_value());
  EXPECT_TRUE(dc.GetBrush() == gfx::Stock::NullBrush());
  EXPECT_TRUE(paint.SelectPolBrush(202, 0).has_value());
  EXPECT_EQ(paint.GetDefaultPolBrush(202)->Color, COLORREF(0x00FF00));
  paint.SetDefaults(nullptr);
  EXPECT_EQ(paint.GetDefaultPolBrush(202), nullptr);
}

}  // namespace

namespace {

TEST_F(RenderKeysTest, ItemScaleFlags) {
  VltDb db;
  db.AddField(std::make_unique<VltDbField>(kVltTypeScaleCtrl));
  db.AddRecords(2, -1);
  uint8_t cell[12] = {};
  const int32_t ctrl = 1;
  const float minD = 50000, maxD = 5000;  // shown from 1:5000 to 1:50000
  std::memcpy(cell, &ctrl, 4);
  std::memcpy(cell + 4, &minD, 4);
  std::memcpy(cell + 8, &maxD, 4);
  ASSERT_EQ(db.SetValue(0, 1, cell, 0, 12), 1);
  AttrFieldSlots sel;
  std::fill(std::begin(sel.v), std::end(sel.v), -1);
  sel.v[AttrFieldSlots::kNoteCount] = 0;
  sel.v[AttrFieldSlots::kScaleControl] = 0;
  SetUpView(paint, &dc, 0, 96, 10000);
  paint.SetScaleRangeControl(1);
  EXPECT_EQ(paint.GetItemScaleFlags(&db, sel, 1, 0, 0), 3);
  SetUpView(paint, &dc, 0, 96, 100000);
  paint.SetScaleRangeControl(1);
  EXPECT_EQ(paint.GetItemScaleFlags(&db, sel, 1, 0, 0), 1);
  EXPECT_EQ(paint.GetItemScaleFlags(&db, sel, 2, 0, 0), 0);  // no control in the cell
  sel.v[AttrFieldSlots::kScaleControl] = -1;
  EXPECT_EQ(paint.GetItemScaleFlags(&db, sel, 1, 1, 0), 4);
  EXPECT_EQ(paint.GetItemScaleFlags(&db, sel, 1, 0, 0), 0);
}

}  // namespace
