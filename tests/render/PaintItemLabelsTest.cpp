// The labels of one item through the paint: the main label, extra label fields and notes,
// the element display flags, text boxes, the display filter of a project and render
// counts in the project's units, through the recording context.
#include <gtest/gtest.h>

#include <cstring>

#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/db/VltNoteDef.h"
#include "model/layer/LayerElmDispFlags.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/gfx/FontResolver.h"
#include "platform/gfx/RecordingDC.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/DisplayFilter.h"
#include "tests/render/LabelTestSupport.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

class LabelPaint : public VltPaint {
 public:
  void SetDrawLayer(VltLayer* l) { m_drawLayer = l; }
};

template <size_t N>
void Put(std::array<uint8_t, N>& r, size_t at, const auto& v) {
  std::memcpy(r.data() + at, &v, sizeof v);
}

// A font record (kind 108) at `at` of a record: the face, the height in pixels at 96 dpi
// and the hidden byte.
template <size_t N>
void PutFont(std::array<uint8_t, N>& r, size_t at, const char16_t* face, int32_t height, uint8_t hidden = 0) {
  Put(r, at, int32_t(108));
  r[at + 8] = hidden;
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.SetFaceName(face);
  KwBinaryWriter w;
  lf.Write(w);
  std::memcpy(r.data() + at + 16, w.Buffer().data(), LOGFONTW::kSize);
}

std::array<uint8_t, 316> ExtraLabel(int32_t source, const char16_t* face, COLORREF colour, double angle,
                                    uint8_t hidden = 0) {
  std::array<uint8_t, 316> r{};
  Put(r, 0, int32_t(316));
  Put(r, 8, source);
  PutFont(r, 16, face, 12, hidden);
  Put(r, 124, int32_t(colour));
  Put(r, 284, angle);
  return r;
}

class ItemLabelsTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    SetUpView(paint, &dc, 0, 96);
    paint.TextPainter().measurer = &fake;
    std::fill(std::begin(table.v), std::end(table.v), -1);
    table.v[AttrFieldSlots::kNoteCount] = 0;
    table.v[AttrFieldSlots::kNoteBCount] = 0;
  }
  // A layer whose item table of the kind holds the text "ab" in field 0 of record 1; for
  // arcs, arc 1 runs from (500, 500) to (400, 400), towards the lower left (225 degrees).
  VltDb& MakeLayer(int32_t kind) {
    layer = &project.Add(u"L");
    paint.SetDrawLayer(layer);
    if (kind == 1) {
      const _FPOINT line[2] = {{500, 500, 0}, {400, 400, 0}};
      EXPECT_EQ(layer->AddArc(line, 2, 0), 1);
    }
    VltDb& db = *layer->GetDb(kind);
    db.AddField(std::make_unique<VltDbField>(kVltTypeString));
    db.AddRecords(1, -1);
    db.SetValueText(0, 1, u"ab", 0);
    return db;
  }
  int32_t AddField(VltDb& db, int32_t type) {
    db.AddField(std::make_unique<VltDbField>(type));
    return db.GetFieldCount() - 1;
  }
  VltPaint::ItemLabelArgs Args(VltDb& db) {
    VltPaint::ItemLabelArgs a;
    a.itemId = 1;
    a.db = &db;
    a.valueFields = values;
    a.table = &table;
    a.font.lfHeight = 12;
    a.font.SetFaceName(u"Gothic");
    a.sizeFix = 1;
    a.deviceAnchor = 1;
    a.anchor[0] = 100;
    a.anchor[1] = 50;
    return a;
  }
  std::vector<gfx::RecordedCall> Texts() { return TextCalls(dc); }
  gfx::FakeTextMeasurer fake;
  gfx::RecordingDC dc{nullptr, 96, &fake};
  LabelPaint paint;
  VltLayer* layer = nullptr;
  AttrFieldSlots table;
  int32_t values[2] = {0, -1};
};

TEST_F(ItemLabelsTest, MainLabelAtADeviceAnchorIsCentred) {
  VltDb& db = MakeLayer(4);
  auto a = Args(db);
  ASSERT_EQ(paint.DrawItemLabels(a), 1);
  const auto centred = Texts();
  ASSERT_FALSE(centred.empty()) << dc.Dump();
  dc.Clear();
  // The same label from a world anchor at the same device point takes the default
  // alignment (left and top): it starts further right.
  a.deviceAnchor = 0;
  a.anchor[0] = 100;
  a.anchor[1] = 950;
  ASSERT_EQ(paint.DrawItemLabels(a), 1);
  const auto left = Texts();
  ASSERT_FALSE(left.empty());
  // "ab" is 12 x 12 pixels with the fake measurer.
  EXPECT_EQ(centred.front().args.rfind("94,44 ", 0), 0u) << centred.front().Line();
  EXPECT_EQ(left.front().args.rfind("100,50 ", 0), 0u) << left.front().Line();
  // An alignment field with 15 draws nothing; an empty text draws nothing.
  table.v[AttrFieldSlots::kAlign] = AddField(db, kVltTypeTextAlign);
  db.SetInt(table.v[AttrFieldSlots::kAlign], 1, 15);
  EXPECT_EQ(paint.DrawItemLabels(a), 0);
  table.v[AttrFieldSlots::kAlign] = -1;
  db.SetValueText(0, 1, u"", 0);
  EXPECT_EQ(paint.DrawItemLabels(a), 0);
}

TEST_F(ItemLabelsTest, HiddenExtraLabelIsSkippedAndBlankFlagWhitensOnlyTheMainLabel) {
  VltDb& db = MakeLayer(4);
  const int32_t hidden = AddField(db, kVltTypeTextAttrib), shown = AddField(db, kVltTypeTextAttrib);
  auto h = ExtraLabel(0, u"Mincho", 0x0000FF, 0, 1);
  auto s = ExtraLabel(0, u"Mincho", 0x00FF00, 0);
  ASSERT_EQ(db.SetValue(hidden, 1, h.data(), 0, 316), 1);
  ASSERT_EQ(db.SetValue(shown, 1, s.data(), 0, 316), 1);
  table.v[AttrFieldSlots::kNoteCount] = 2;
  table.v[AttrFieldSlots::kNoteFirst] = hidden;
  table.v[AttrFieldSlots::kNoteFirst + 1] = shown;
  auto a = Args(db);
  a.blankFlag = 1;
  EXPECT_EQ(paint.DrawItemLabels(a), 1);
  std::vector<std::pair<KwString, COLORREF>> drawn;
  for (const auto& c : Texts()) drawn.push_back({c.snapshot.font.Log().FaceName(), c.snapshot.textColor});
  ASSERT_EQ(drawn.size(), 2u) << dc.Dump();
  EXPECT_EQ(drawn[0], std::make_pair(KwString(u"Gothic"), COLORREF(0xFFFFFF)));  // main label: white
  EXPECT_EQ(drawn[1], std::make_pair(KwString(u"Mincho"), COLORREF(0x00FF00)));  // extra: its own colour
  dc.Clear();
  a.drawExtra = 0;
  EXPECT_EQ(paint.DrawItemLabels(a), 1);
  EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(ItemLabelsTest, ArcDirectionAnglesOnlyOnArcs) {
  for (const int32_t kind : {1, 4}) {
    VltDb& db = MakeLayer(kind);
    const int32_t extra = AddField(db, kVltTypeTextAttrib);
    auto r = ExtraLabel(0, u"Mincho", 0, -9998);
    ASSERT_EQ(db.SetValue(extra, 1, r.data(), 0, 316), 1);
    table.v[AttrFieldSlots::kNoteCount] = 1;
    table.v[AttrFieldSlots::kNoteFirst] = extra;
    dc.Clear();
    EXPECT_EQ(paint.DrawItemLabels(Args(db)), 1);
    int32_t escapement = 0;
    for (const auto& c : Texts())
      if (c.snapshot.font.Log().FaceName() == u"Mincho") escapement = c.snapshot.font.Log().lfEscapement;
    EXPECT_EQ(escapement, kind == 1 ? 2250 : -99980) << "kind " << kind << "\n" << dc.Dump();
  }
}

TEST_F(ItemLabelsTest, NotesTakeTheirDefinitionAndTurnWhiteWithBlankFlag) {
  VltDb& db = MakeLayer(4);
  const int32_t text = AddField(db, kVltTypeString);
  db.SetValueText(text, 1, u"note", 0);
  const int32_t note = AddField(db, kVltTypeTextAttribB);
  VltNoteDef def;
  def.SlotName[VltNoteDef::kSlotText] = db.GetField(text)->Name;
  def.SlotIndex[VltNoteDef::kSlotText] = text;
  def.SlotIndex[VltNoteDef::kSlotTextColor] = VltNoteDef::kFixedValue;
  def.TextColor = 0x00FF00;
  def.SlotIndex[VltNoteDef::kSlotTextAlign] = VltNoteDef::kFixedValue;
  def.TextAlign = 15;  // fixed "no label"
  db.GetField(note)->SetNoteDef(&def);
  ASSERT_TRUE(db.GetField(note)->GetNoteDef() && db.GetField(note)->GetNoteDef()->IsBound());
  table.v[AttrFieldSlots::kNoteBCount] = 1;
  table.v[AttrFieldSlots::kNoteBFirst] = note;
  auto a = Args(db);
  EXPECT_EQ(paint.DrawItemLabels(a), 1);
  EXPECT_EQ(Texts().size(), 1u);  // the note's fixed alignment 15 hides it
  db.GetField(note)->GetNoteDef()->TextAlign = 0;
  dc.Clear();
  EXPECT_EQ(paint.DrawItemLabels(a), 1);
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u) << dc.Dump();
  EXPECT_EQ(texts[1].snapshot.textColor, 0x00FF00u);
  a.blankFlag = 1;
  dc.Clear();
  EXPECT_EQ(paint.DrawItemLabels(a), 1);
  texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].snapshot.textColor, 0xFFFFFFu);
}

TEST_F(ItemLabelsTest, TableKeysGiveMainLabelsWithoutFontRecordAnEdge) {
  VltDb& db = MakeLayer(4);
  auto a = Args(db);
  ASSERT_EQ(paint.DrawItemLabels(a), 1);
  EXPECT_EQ(Texts().size(), 1u);
  db.SetKeyInt(u"@TextEdge", 1);
  db.SetKey(u"@TextEdgeColor", u"ff");
  dc.Clear();
  ASSERT_EQ(paint.DrawItemLabels(a), 1);
  const auto texts = Texts();
  ASSERT_GT(texts.size(), 1u) << dc.Dump();
  EXPECT_EQ(texts.front().snapshot.textColor, 0x0000FFu);  // the edge copies first, in red
  EXPECT_EQ(texts.back().snapshot.textColor, 0u);
}

TEST_F(ItemLabelsTest, ElementDisplayFlagsFilterItemsAndLabels) {
  VltDb& db = MakeLayer(4);
  const int32_t code = AddField(db, kVltTypeInteger);
  db.AddRecords(1, -1);
  db.SetInt(code, 1, 7);
  db.SetInt(code, 2, 9);
  LayerElmDispFlags f;
  EXPECT_TRUE(paint.IsItemShown(nullptr, &db, 1));
  EXPECT_TRUE(paint.IsItemShown(&f, &db, 1));  // no filter field
  f.codeField = code;
  f.ranges = {{5, 8, 1}, {7, 7, 0}};  // the first range holding the code counts
  EXPECT_TRUE(paint.IsItemShown(&f, &db, 1));
  EXPECT_FALSE(paint.IsItemShown(&f, &db, 2));  // default value 0
  EXPECT_FALSE(paint.IsItemShown(&f, &db, 0));
  f.numeric = 0;  // text rule
  f.text = u"7";
  EXPECT_FALSE(paint.IsItemShown(&f, &db, 1));  // matches: the match flag (0)
  EXPECT_TRUE(paint.IsItemShown(&f, &db, 2));   // differs: shown
  f.defaultValue = 1;
  EXPECT_TRUE(paint.IsItemShown(&f, &db, 1));

  EXPECT_EQ(paint.IsLabelEnabled(&f, &db, 1, nullptr), 1);  // no font field
  f.fontField = code;
  _ELMFONT font;
  font.Set(7, 7, 1);
  std::array<uint8_t, 108> record{};
  PutFont(record, 0, u"Mincho", 12);
  font.SetFontRecord(record);
  font.SetColor(0x0000FF);
  f.fonts.push_back(font);
  _ELMFONT out;
  EXPECT_EQ(paint.IsLabelEnabled(&f, &db, 1, &out), 1);
  EXPECT_EQ(out.Color(), 0x0000FFu);
  EXPECT_EQ(paint.IsLabelEnabled(&f, &db, 2, nullptr), 0);  // no element font
  EXPECT_EQ(paint.IsLabelEnabled(&f, &db, 0, nullptr), 0);

  // The main label takes the element font and colour; an item without one gets no label.
  paint.SetElmDispFlags(&f);
  auto a = Args(db);
  EXPECT_EQ(paint.DrawItemLabels(a), 1);
  const auto texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().snapshot.font.Log().FaceName(), u"Mincho");
  EXPECT_EQ(texts.front().snapshot.textColor, 0x0000FFu);
  a.itemId = 2;
  EXPECT_EQ(paint.DrawItemLabels(a), 0);
  paint.SetElmDispFlags(nullptr);
}

TEST_F(ItemLabelsTest, TextBoxesFrameTheLabelUnlessTheirStyleRefusesTheScale) {
  VltDb& db = MakeLayer(4);
  const int32_t boxField = AddField(db, kVltTypeTextBox);
  std::array<uint8_t, 104> box{};
  Put(box, 0, int32_t(104));
  Put(box, 4, int32_t(1));         // a plain rectangle
  Put(box, 12, int32_t(0x0000FF));  // outline colour
  Put(box, 16, 0.3f);
  Put(box, 20, int32_t(-1));  // no fill
  ASSERT_EQ(db.SetValue(boxField, 1, box.data(), 0, 104), 1);
  table.v[AttrFieldSlots::kTextBox] = boxField;
  auto a = Args(db);
  EXPECT_EQ(paint.DrawItemLabels(a), 1);
  std::string frames;
  for (const auto& c : dc.Calls())
    if (c.name == "Polygon" || c.name == "Rectangle" || c.name == "Polyline" || c.name == "LineTo") frames += c.Line() + "\n";
  EXPECT_FALSE(frames.empty()) << dc.Dump();

  // A TexBox style of the code whose scale range refuses the view hides the label.
  RenderParams params;
  TextBox style;
  style.Range0 = style.Range1 = 1;
  style.Scale.Ctrl = 1;
  style.Scale.MinDenomi = 10;
  style.Scale.MaxDenomi = 1;
  params.AddTextBoxes(&style, 1, 0);
  a.params = &params;
  paint.SetScaleRangeControl(1);
  dc.Clear();
  EXPECT_EQ(paint.DrawItemLabels(a), 0);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ItemLabelsTest, ProjectDisplayFilterIsLoadedAtSetUp) {
  VltDb filter;
  for (int i = 0; i < 3; ++i) filter.AddField(std::make_unique<VltDbField>(kVltTypeInteger));
  filter.AddRecords(1, -1);
  filter.SetInt(0, 1, 2);  // hide
  filter.SetInt(1, 1, 0x0000FF);
  project.dbs.push_back({u"@ColorFilter@", &filter});
  SetUpView(paint, &dc, 0, 96);
  COLORREF red = 0x0000FF, green = 0x00FF00;
  EXPECT_EQ(paint.FilterColor(red), 1);
  EXPECT_EQ(paint.FilterColor(green), 0);
  project.dbs.clear();
  SetUpView(paint, &dc, 0, 96);  // a project without the table: everything passes
  EXPECT_EQ(paint.FilterColor(red), 0);
}

TEST_F(ItemLabelsTest, RenderCountValuesInTheProjectsUnits) {
  auto params = std::make_unique<RenderParams>();
  PolBrush brush;
  brush.Range0 = brush.Range1 = 3;
  params->AddPolBrushes(&brush, 1, 0);
  ArcPen pen;
  pen.Range0 = pen.Range1 = 3;
  params->AddArcPens(&pen, 1, 0);
  VltDb& pols = MakeLayer(3);
  VltDb& arcs = *layer->GetDb(1);
  for (VltDb* db : {&pols, &arcs}) {
    const int32_t v = AddField(*db, kVltTypeReal);
    if (db->GetRecordCount() < 1) db->AddRecords(1, -1);
    db->SetDouble(v, 1, 12345.0);
    db->SetKeyInt(u"@RenderCountFieldV", v + 1);
    db->SetKeyInt(u"@RenderCountMode", 1);
  }
  project.formatArea = [](double v) { return KwFormat(u"%.2f ha", v / 10000); };
  project.formatLength = [](double v) { return KwFormat(u"%.1f km", v / 1000); };
  EXPECT_EQ(paint.AddRenderCount(3, 1, params->GetId(), 3, 1, 0), 1);
  EXPECT_EQ(paint.AddRenderCount(1, 1, params->GetId(), 3, 1, 0), 1);
  EXPECT_DOUBLE_EQ(params->PolBrushes[0].UsageValue, 1.23);
  EXPECT_DOUBLE_EQ(params->ArcPens[0].UsageValue, 12.3);
  pols.SetKeyInt(u"@RenderCountMode", 0);
  EXPECT_EQ(paint.AddRenderCount(3, 1, params->GetId(), 3, 1, 0), 1);
  EXPECT_DOUBLE_EQ(params->PolBrushes[0].UsageValue, 1.23 + 12345);
}

}  // namespace

namespace {

TEST_F(ItemLabelsTest, FittedLabelsReadNeitherHiddenBytesNorAlignmentFifteen) {
  VltDb& db = MakeLayer(3);
  const int32_t extra = AddField(db, kVltTypeTextAttrib);
  auto h = ExtraLabel(0, u"Mincho", 0x0000FF, 0, 1);
  ASSERT_EQ(db.SetValue(extra, 1, h.data(), 0, 316), 1);
  table.v[AttrFieldSlots::kNoteCount] = 1;
  table.v[AttrFieldSlots::kNoteFirst] = extra;
  table.v[AttrFieldSlots::kAlign] = AddField(db, kVltTypeTextAlign);
  db.SetInt(table.v[AttrFieldSlots::kAlign], 1, 15);
  auto a = Args(db);
  EXPECT_EQ(paint.DrawItemLabels(a), 0);
  EXPECT_TRUE(Texts().empty()) << dc.Dump();
  a.fitted = 1;
  EXPECT_EQ(paint.DrawItemLabels(a), 1);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u) << dc.Dump();
  EXPECT_EQ(texts[0].args.rfind("94,44 ", 0), 0u) << "centred: " << texts[0].Line();
  EXPECT_EQ(texts[1].snapshot.font.Log().FaceName(), KwString(u"Mincho"));
}

}  // namespace
