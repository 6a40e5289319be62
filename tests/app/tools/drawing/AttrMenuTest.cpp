// The attribute dialog's logic: loading an item of the edit layer into the working
// elements and rows, writing it back with undo steps, and the circle settings record.
#include <gtest/gtest.h>

#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "tests/app/tools/drawing/DrawingToolTestSupport.h"

using namespace tool_test;

namespace {

class AttrMenuTest : public DrawingToolTest {
 protected:
  TrackTarget Target(uint8_t kind, int32_t id, uint16_t subKind = 0) {
    TrackTarget t;
    t.kind = kind;
    t.itemId = id;
    t.subKind = subKind;
    t.layerId = int32_t(layer->GetId());
    return t;
  }
};

TEST_F(AttrMenuTest, PointIconsOfTheProgramsOwnSymbolsComeFromTheAgencysSymbolAddress) {
  VltDb* db = layer->GetDb(4);
  db->AddFieldNamed(kVltTypeInteger, u"code", 0, 0);
  db->GetField(db->FindField(u"code"))->RenderKey = 1;
  const _FPOINT at(10, 20);
  const int32_t id = layer->AddPnt(1, &at, 0);
  db->SetInt(db->FindField(u"code"), id, 7);
  struct Case {
    const char16_t* params;
    const char16_t* url;
  } cases[] = {{u"TrHound2", u"http://maps.gsi.go.jp/portal/sys/v4/symbols/sym7.png"},
               {u"SnapTracer", u"http://maps.gsi.go.jp/portal/sys/v4/symbols/sym7.png"},
               {u"Mine", u"sym7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(KwUtf16ToUtf8(c.params));
    auto* params = new RenderParams();
    params->SetName(c.params);
    PntPat pat;
    pat.Range0 = pat.Range1 = 7;
    pat.SetCaption(u"sym7");
    params->AddPntPats(&pat, 1, 0);
    project->AddRenderParams(params);
    layer->SetRenderName(4, c.params);
    CAttrTrackMenuDlg dialog;
    ASSERT_EQ(dialog.LoadTarget(Target(4, id)), 1);
    EXPECT_EQ(dialog.point.iconUrl, c.url);
    EXPECT_DOUBLE_EQ(dialog.point.position.y, 20);
  }
}

TEST_F(AttrMenuTest, CirclePointsLoadTheirElementAndHiddenFieldsStayHidden) {
  const int32_t marker = AddCirclePoint(_FPOINT(5, 6), 12, true, 0x000000FF, 0x4000FF00);
  const _FPOINT one(1, 1);
  const int32_t plain = layer->AddPnt(1, &one, 0);
  VltDb* db = layer->GetDb(4);
  for (const char16_t* name : {u"name", u"_x", u"@y"}) db->AddFieldNamed(kVltTypeString, name, 0, 0);
  db->AddFieldNamed(kVltTypeTextAlign, u"align", 0, 0);
  db->SetInt(db->FindField(u"align"), marker, 0);

  CAttrTrackMenuDlg dialog;
  dialog.LoadTarget(Target(4, marker, 2));
  EXPECT_DOUBLE_EQ(dialog.marker.radius, 12);
  EXPECT_DOUBLE_EQ(dialog.marker.center.x, 5);
  EXPECT_EQ(dialog.marker.lineColor, 0xFF0000FFu) << "an alpha of 0 reads as opaque";
  EXPECT_EQ(dialog.marker.fillColor, 0x4000FF00u);
  std::vector<KwString> names, values;
  for (const AttrMenuRow& row : dialog.rows) {
    names.push_back(row.name);
    values.push_back(row.value);
  }
  EXPECT_EQ(names, (std::vector<KwString>{u"@Circle", u"name", u"align"}));
  EXPECT_EQ(values[0], u"サークルマーカー型");
  EXPECT_EQ(values[2], u"右下") << "the stored top-left shows as its reflection";

  // Written back unchanged, the alignment stays 0; the point is an edit step.
  dialog.editExisting = 1;
  dialog.shapeKind = 6;
  dialog.CreateAndShow();
  ASSERT_EQ(dialog.ApplyToLayer(), 1);
  EXPECT_EQ(db->GetInt(db->FindField(u"align"), marker), 0);
  EXPECT_EQ(LastUndoTitle(), u"点(サークルマーカー)編集");

  CAttrTrackMenuDlg other;
  other.LoadTarget(Target(4, plain));
  EXPECT_EQ(other.rows[0].value, u"無効");
}

TEST_F(AttrMenuTest, AddEditAndDeleteAreUndoStepsAndNewRingsAreClosed) {
  CAttrTrackMenuDlg dialog;
  dialog.CreateAndShow();
  dialog.LoadTarget(Target(3, 0, 4));
  dialog.polygon.points = {_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 10)};
  ASSERT_EQ(dialog.ApplyToLayer(), 1);
  EXPECT_EQ(LastUndoTitle(), u"面追加");
  const int32_t pol = dialog.target.resultItemId;
  const VltArc* arc = layer->GetArc(std::abs(layer->GetPol(pol)->PBA[0]));
  ASSERT_EQ(arc->PointCount, 4);
  EXPECT_EQ(arc->Points[3].x, 0);
  EXPECT_EQ(arc->Points[3].y, 0);

  CAttrTrackMenuDlg edit;
  edit.editExisting = 1;
  edit.shapeKind = 4;
  edit.LoadTarget(Target(3, pol));
  EXPECT_EQ(edit.polygon.fillColor, 0x80FF0000u) << "no brush";
  EXPECT_EQ(edit.polygon.lineColor, 0xFF000000u) << "no pen";
  EXPECT_DOUBLE_EQ(edit.polygon.width, 0.1);
  edit.polygon.points[1] = _FPOINT(20, 0);
  ASSERT_EQ(edit.ApplyToLayer(), 1);
  EXPECT_EQ(LastUndoTitle(), u"面編集");
  std::vector<_FPOINT> ring;
  layer->GetPolRing(pol, ring, false);
  EXPECT_TRUE(std::any_of(ring.begin(), ring.end(), [](const _FPOINT& p) { return p.x == 20; }));

  ASSERT_GT(edit.DeleteFromLayer(), 0);
  EXPECT_EQ(LastUndoTitle(), u"面削除");
  EXPECT_FALSE(layer->GetPol(pol));
  const size_t steps = UndoCount();
  EXPECT_EQ(project->GetUndoSteps()[steps - 3].title, u"面追加");
}

TEST_F(AttrMenuTest, ALineWithoutAPenTakesTheDefaultPenOfCode100) {
  RenderParams* defaults = VltMgr::GetDefaultRenderParams(project.get());
  ASSERT_TRUE(defaults);
  ArcPen pen;
  pen.Range0 = pen.Range1 = 100;
  pen.Color = 0x123456;
  pen.Width = 0.7f;
  pen.Alpha = 0;
  if (!defaults->GetArcPen(100, 1, nullptr)) defaults->AddArcPens(&pen, 1, 1);
  const ArcPen* used = defaults->GetArcPen(100, 1, nullptr);
  ASSERT_TRUE(used);
  const TRPointList points = {_FPOINT(0, 0), _FPOINT(5, 5), _FPOINT(9, 0)};
  const int32_t arc = layer->AddArc(points.data(), 3, 0);
  CAttrTrackMenuDlg dialog;
  dialog.LoadTarget(Target(1, arc));
  EXPECT_EQ(dialog.line.color, ((used->Color & 0xFFFFFF) | uint32_t(255 - used->Alpha) << 24));
  EXPECT_DOUBLE_EQ(dialog.line.width, used->Width);
  EXPECT_EQ(dialog.line.points.size(), 3u);
  dialog.editExisting = 1;
  dialog.shapeKind = 3;
  dialog.line.points.push_back(_FPOINT(12, 3));
  ASSERT_EQ(dialog.ApplyToLayer(), 1);
  EXPECT_EQ(LastUndoTitle(), u"線編集");
  EXPECT_EQ(layer->GetArc(arc)->PointCount, 4) << "the arc grows to the element's points";
  ASSERT_GT(dialog.DeleteFromLayer(), 0);
  EXPECT_EQ(LastUndoTitle(), u"線削除");
}

TEST_F(AttrMenuTest, CircleSettingsGoIntoTheRecordAndTheElement) {
  const int32_t id = AddCirclePoint(_FPOINT(5, 6), 30, false);
  CAttrTrackMenuDlg dialog;
  dialog.LoadTarget(Target(4, id, 1));
  CircleRecord seen;
  GetDrawingToolHooks().runCircleDialog = [&](CircleRecord& record) {
    seen = record;
    record.SetLine(0x123456, float(3 / 96.0 * 25.4), uint8_t(TransparencyStepToAlpha(10)));
    return true;
  };
  dialog.OnCircleSettings();
  GetDrawingToolHooks().runCircleDialog = nullptr;
  EXPECT_DOUBLE_EQ(seen.Radius(), 30) << "the dialog sees the circle being edited";
  EXPECT_NEAR(dialog.circle.width, 3, 1e-5);
  EXPECT_EQ(dialog.circle.lineColor, 0x01123456u) << "a fully transparent choice keeps alpha 1";
  VltDb* db = layer->GetDb(4);
  _DBFIELD_DATA ref;
  ASSERT_TRUE(db->GetValueRef(db->FindField(u"@Circle"), id, ref, 10));
  CircleRecord stored;
  ASSERT_TRUE(stored.Assign(ref.ValuePtr, CircleRecord::kSize));
  EXPECT_EQ(stored.LineColor(), 0x123456u);
}

TEST(CircleDialogValues, TransparencyStepsAndWidthEntries) {
  EXPECT_EQ(AlphaToTransparencyStep(255), 0);  // "透過なし"
  EXPECT_EQ(AlphaToTransparencyStep(0), 10);
  EXPECT_EQ(TransparencyStepToAlpha(10), 1);
  EXPECT_EQ(TransparencyStepToAlpha(0), 255);
  EXPECT_EQ(TransparencyStepToAlpha(AlphaToTransparencyStep(128)), 127);
  struct Case {
    double mm;
    int32_t entry;
  } cases[] = {{0.2, 0}, {0.8, 1}, {1.1, 2}, {2.2, 2}, {2.4, 3}, {3.8, 4}, {6.0, 4}, {6.1, 5}};
  for (const Case& c : cases) EXPECT_EQ(PenWidthToComboIndex(c.mm), c.entry) << c.mm;
  EXPECT_NEAR(ComboIndexToPenWidth(PenWidthToComboIndex(0.8)) / 96.0 * 25.4, 3 / 96.0 * 25.4, 1e-12);
}

}  // namespace
