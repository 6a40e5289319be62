// Undo and redo of point edits through the document, the history popups and the edit-layer
// menu.
#include "app/doc/DocEditCommands.h"

#include "app/doc/DocTrackServices.h"
#include "app/tools/VltTrackZoom.h"
#include "model/base/DispModeBlock.h"
#include "model/base/LayerDisp.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"
#include "tests/app/view/ViewTestSupport.h"
#include "ui/base/KwCommandRouter.h"

using namespace view_test;

namespace {

class DocEditCommandsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    AddDocumentCommands(table, *doc);
  }
  VltLayer* AddPointLayer(const KwString& name, int points, int editable = 1) {
    auto* layer = new VltLayer();
    layer->SetName(name.c_str());
    CoordInfoData system;
    doc->GetMgr()->GetCurrentLayer()->GetData(system);
    layer->SetCoordParam(system);
    for (int i = 0; i < points; ++i) {
      const _FPOINT p(100.0 * i, 50.0, 0);
      layer->AddPnt(1, &p, -1);
    }
    if (editable) layer->SetKeyInt(u"@Editable", editable);
    doc->GetMgr()->AddLayer(layer);
    return layer;
  }
  // Moves a point inside a step of its own, as the point tool does.
  void MovePoint(VltLayer& layer, int32_t id, const _FPOINT& to, const char16_t* title) {
    ASSERT_EQ(DocBeginUndoStep(*doc, title), 1);
    ASSERT_EQ(layer.MovePnt(id, &to), 1);
  }
  KwCmdUI Update(uint32_t id) {
    KwCmdUI ui;
    ui.id = id;
    table.Update(ui);
    return ui;
  }
  KwCommandTable table;
};

TEST_F(DocEditCommandsTest, UndoAndRedoRestorePointsExactly) {
  VltLayer* layer = AddPointLayer(u"Points", 2);
  const _FPOINT start = layer->GetPnt(1)->Pos;
  const _FPOINT a(0.1 + 1e-12, 1.0 / 3.0, 7), b(-123456.789, 98765.4321, 0);
  MovePoint(*layer, 1, a, u"ポイント移動");
  MovePoint(*layer, 1, b, u"ポイント移動");

  ASSERT_TRUE(DocCommandAvailable(42201));
  doc->OnCommandRange(42201);  // one step
  EXPECT_EQ(layer->GetPnt(1)->Pos.x, a.x);
  EXPECT_EQ(layer->GetPnt(1)->Pos.y, a.y);
  EXPECT_EQ(layer->GetPnt(1)->Pos.z, a.z);
  EXPECT_EQ(DocUndo(*doc, 5), 1);  // stops at the first step that cannot be applied
  EXPECT_EQ(layer->GetPnt(1)->Pos.x, start.x);
  EXPECT_EQ(layer->GetPnt(1)->Pos.y, start.y);
  EXPECT_EQ(DocUndo(*doc, 0), 0);
  KwCmdUI undoUi;
  undoUi.id = 42201;
  doc->OnCommandRangeUI(undoUi);
  EXPECT_FALSE(undoUi.enabled);

  doc->OnCommandRange(42202);
  EXPECT_EQ(layer->GetPnt(1)->Pos.x, a.x);
  // History entry 36350 + 0 is the next redo: one more step.
  table.Execute(kRedoHistoryFirstId);
  EXPECT_EQ(layer->GetPnt(1)->Pos.x, b.x);
  EXPECT_EQ(layer->GetPnt(1)->Pos.y, b.y);
  // Undo history entry 2 brings back the state before the older step.
  table.Execute(kUndoHistoryFirstId + 1);
  EXPECT_EQ(layer->GetPnt(1)->Pos.x, start.x);

  // Without a project, or with undo switched off, nothing is offered.
  doc->GetMgr()->EnableUndo(false);
  EXPECT_FALSE(DocGetUndoTitle(*doc, nullptr));
  EXPECT_EQ(DocGetRedoSteps(*doc), nullptr);
  KwCmdUI ui;
  ui.id = 42202;
  doc->OnCommandRangeUI(ui);
  EXPECT_FALSE(ui.enabled);
}

TEST_F(DocEditCommandsTest, HistoryMenuListsNewestFiftyInTwoColumns) {
  std::vector<UndoInfo> steps(60);
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].title = KwFormat(u"step %d\tdetail", int32_t(i));
    steps[i].time = 86400 * 1000 + 13 * 3600 + 5 * 60 + int64_t(i);
  }
  const std::vector<DocMenuItem> items = BuildHistoryMenu(steps, kUndoHistoryFirstId);
  ASSERT_EQ(items.size(), 50u);
  EXPECT_EQ(items[0].id, kUndoHistoryFirstId);
  EXPECT_EQ(items[0].text, u"1: step 59 (13:05:59)");
  EXPECT_EQ(items[49].id, kUndoHistoryFirstId + 49);
  EXPECT_EQ(items[49].text, u"50: step 10 (13:05:10)");
  for (size_t j = 0; j < items.size(); ++j) EXPECT_EQ(items[j].columnBreak, j == 25) << j;
  EXPECT_TRUE(BuildHistoryMenu({}, kRedoHistoryFirstId).empty());

  // The live history through the command table: entries enabled only where a step is.
  VltLayer* layer = AddPointLayer(u"Points", 1);
  MovePoint(*layer, 1, _FPOINT(1, 2, 0), u"ポイント移動");
  EXPECT_TRUE(Update(kUndoHistoryFirstId).enabled);
  EXPECT_FALSE(Update(kUndoHistoryFirstId + 1).enabled);
  EXPECT_FALSE(Update(kRedoHistoryFirstId).enabled);
  KwString title;
  ASSERT_TRUE(DocGetUndoTitle(*doc, &title));
  EXPECT_EQ(title, u"ポイント移動");
}

TEST_F(DocEditCommandsTest, EditLayerMenuListsEditableLayersAndSwitches) {
  // No editable layer: only "編集OFF" and the separator, the command disabled.
  AddPointLayer(u"Plain", 3, 0);
  std::vector<DocMenuItem> items = BuildEditLayerMenu(*doc);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, kEditOffId);
  EXPECT_EQ(items[0].text, u"編集OFF");
  EXPECT_TRUE(items[0].checked);
  EXPECT_EQ(items[1].id, 0u);
  EXPECT_FALSE(Update(kEditLayerMenuId).enabled);

  VltLayer* a = AddPointLayer(u"A", 2);
  AddPointLayer(u"NoPoints", 0);  // editable but without live points: not listed
  VltLayer* b = AddPointLayer(u"B", 1);
  EXPECT_TRUE(Update(kEditLayerMenuId).enabled);
  items = BuildEditLayerMenu(*doc);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2].id, kEditLayerFirstId);
  EXPECT_EQ(items[2].text, u"A");
  EXPECT_EQ(items[3].id, kEditLayerFirstId + 1);
  EXPECT_EQ(items[3].text, u"B");

  table.Execute(kEditLayerFirstId + 1);
  EXPECT_EQ(doc->m_nEditLayerId, int32_t(b->GetId()));
  EXPECT_EQ(Update(kEditLayerFirstId + 1).check, 1);
  EXPECT_EQ(Update(kEditLayerFirstId).check, 0);
  EXPECT_EQ(Update(kEditOffId).check, 0);
  items = BuildEditLayerMenu(*doc);
  EXPECT_FALSE(items[0].checked);
  EXPECT_TRUE(items[3].checked);

  table.Execute(kEditLayerFirstId + 40);  // not in the menu: stays
  EXPECT_EQ(doc->m_nEditLayerId, int32_t(b->GetId()));
  table.Execute(kEditOffId);
  EXPECT_EQ(doc->m_nEditLayerId, 0);
  EXPECT_TRUE(BuildEditLayerMenu(*doc)[0].checked);
  (void)a;
}

TEST_F(DocEditCommandsTest, NinetyNineLayersGiveTheCappedMenu) {
  for (int i = 0; i < 99; ++i) AddPointLayer(KwFormat(u"L%d", i), 1);
  int32_t listed = 0;
  const std::vector<DocMenuItem> items = BuildEditLayerMenu(*doc, &listed);
  EXPECT_EQ(listed, 99);
  ASSERT_EQ(items.size(), 2u + 98u);
  // Only the first item carries the id of "編集OFF"; no id leaves the range.
  for (size_t i = 2; i < items.size(); ++i) {
    EXPECT_GE(items[i].id, kEditLayerFirstId);
    EXPECT_LE(items[i].id, kEditLayerLastId);
  }
  EXPECT_EQ(items[98].id, kEditLayerLastId - 1);
  EXPECT_EQ(items[98].text, u"L96");
  EXPECT_EQ(items[99].id, kEditLayerLastId);
  EXPECT_TRUE(items[99].disabled);
  EXPECT_EQ(items[99].text, u"（ほか 2 レイヤー）");
  // The count item chooses nothing.
  table.Execute(kEditLayerLastId);
  EXPECT_EQ(doc->m_nEditLayerId, 0);
}

TEST_F(DocEditCommandsTest, EditPointMakesTheLayerCurrentOnce) {
  VltLayer* layer = AddPointLayer(u"Points", 1);
  VltDispMode* mode = doc->GetMgr()->GetDispMode();
  const int fore = DispModeBlockAt::Foreground + DispFlagAt::Pnt;
  mode->Block()[fore] = 0;
  DocOnEditPoint(*doc, int32_t(layer->GetId()), false, false, false);
  EXPECT_TRUE(doc->GetMgr()->IsCurrentLayer(int32_t(layer->GetId()), false));
  EXPECT_EQ(mode->Block()[fore], 1);
  EXPECT_EQ(layer->GetLayerDisp(4, 0)->LDShape[0], 1);
  // Already current: nothing changes, not even the display switches.
  mode->Block()[fore] = 0;
  DocOnEditPoint(*doc, int32_t(layer->GetId()), false, false, false);
  EXPECT_EQ(mode->Block()[fore], 0);
}

TEST_F(DocEditCommandsTest, SaveViewImageNeedsLayersAndAView) {
  VltTrackRegisterClasses(*m_runtime);
  auto previous = VltSetTrackServices(*m_runtime, std::make_unique<DocTrackServices>(*doc));
  doc->RemoveView(view.get());
  AddSampleData();
  EXPECT_EQ(DocOnSaveViewImage(*doc), -2);
  doc->AddView(view.get());
  ShowView();
  EXPECT_EQ(DocOnSaveViewImage(*doc), 1);
  auto* zoom = dynamic_cast<VltTrackZoom*>(VltTrack::GetActive());
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->mode, 10);
  KwTrack::EndAll();
  KwTrack::DeleteRetired();
  VltSetTrackServices(*m_runtime, std::move(previous));
}

}  // namespace
