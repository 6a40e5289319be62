// Undo and redo of a project: steps and their trimming, replay of item records in both
// directions, polygon parent links, table records, the quick-shape records that go through
// the link to the library above the model, and the free-drawing layer's moves.
#include <gtest/gtest.h>

#include "VltLayerTestUtil.h"
#include "model/eshape/VltEShape.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"

using namespace layer_test;

namespace {

class UndoTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    VltModelStartup(runtime);
    VltProjectStartup(runtime);
  }
  // A project holding one layer; made after any setting a test writes.
  void MakeProject() {
    project = std::make_unique<VltMgr>(0);
    layer = new VltLayer();
    layer->SetName(u"Roads");
    project->AddLayer(layer);
    lid = int32_t(layer->GetId());
  }
  std::unique_ptr<VltMgr> project;
  VltLayer* layer = nullptr;
  int32_t lid = 0;
};

_FPOINT PosOf(VltLayer& layer, int32_t pnt) { return layer.Pnts().Items[pnt].Pos; }

// A quick-shape set as the library above the model keeps it: elements are byte strings.
class FakeShapes : public VltUndoShapeLink {
 public:
  bool GetQShapeElement(VltMgr&, int32_t index, int32_t& type, std::vector<uint8_t>& bytes) override {
    if (index < 1 || index > int32_t(elements.size())) return false;
    type = 1;
    bytes = elements[size_t(index - 1)];
    return true;
  }
  bool InsertQShapeElement(VltMgr&, int32_t index, const uint8_t* bytes, size_t size) override {
    index = std::clamp(index, 1, int32_t(elements.size()) + 1);
    elements.insert(elements.begin() + (index - 1), std::vector<uint8_t>(bytes, bytes + size));
    return true;
  }
  bool RemoveQShapeElement(VltMgr&, int32_t index) override {
    if (index < 1 || index > int32_t(elements.size())) return false;
    elements.erase(elements.begin() + (index - 1));
    return true;
  }

  std::vector<std::vector<uint8_t>> elements;
};

}  // namespace

TEST_F(UndoTest, UndoAndRedoOfEditsAreSymmetricAndKeepTheStep) {
  MakeProject();
  const _ROTRECT view{10, 20, 300, 200, 0.5};
  ASSERT_EQ(project->UndoBeginStep(u"Add", &view), 1);
  const int32_t arc = layer->AddArc(std::vector<_FPOINT>{{0, 0}, {5, 0}, {5, 5}}.data(), 3, 0);
  ASSERT_GT(arc, 0);
  const int32_t pnt = AddPnt(*layer, {1, 1});
  ASSERT_EQ(project->UndoBeginStep(u"Move", nullptr), 1);
  const _FPOINT to{7, 8};
  ASSERT_EQ(layer->MovePnt(pnt, &to), 1);
  layer->ClearModified();

  // Undo of the move.
  UndoInfo undone;
  std::vector<_UNDOHDR> headers;
  EXPECT_EQ(project->Undo(&headers, &undone), 1);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].kind, kUndoPnt);
  EXPECT_EQ(PosOf(*layer, pnt).x, 1);
  EXPECT_TRUE(layer->IsModified());
  KwString title;
  ASSERT_TRUE(project->GetRedoTitle(&title));
  EXPECT_EQ(title, u"Move");
  ASSERT_TRUE(project->GetUndoTitle(&title));
  EXPECT_EQ(title, u"Add");

  // Redo: the step comes back with the same title, view and time.
  UndoInfo redone;
  EXPECT_EQ(project->Redo(nullptr, &redone), 1);
  EXPECT_EQ(PosOf(*layer, pnt).x, 7);
  EXPECT_EQ(redone.title, undone.title);
  EXPECT_EQ(redone.time, undone.time);
  EXPECT_FALSE(project->GetRedoTitle(nullptr));
  ASSERT_TRUE(project->GetUndoTitle(&title));
  EXPECT_EQ(title, u"Move");
  EXPECT_EQ(project->Undo(nullptr, nullptr), 1);

  // Undo of the added arc deletes it with its nodes; redo brings all back.
  ASSERT_TRUE(layer->GetArc(arc));
  KwArray<_FPOINT> control;
  for (const _FPOINT& p : {_FPOINT(0, 0), _FPOINT(2, 1), _FPOINT(5, 5)}) control.Add(p);
  ASSERT_EQ(layer->GetArcCurves().Put(arc, control, 11, 0), 1);  // the curve goes with the arc
  EXPECT_GE(project->Undo(&headers, &undone), 3);
  EXPECT_EQ(undone.view.cx, 10);
  EXPECT_EQ(undone.view.angle, 0.5);
  EXPECT_FALSE(layer->GetArc(arc));
  EXPECT_EQ(layer->GetArcCurves().Find(arc), nullptr);
  EXPECT_FALSE(layer->GetNode(1));
  EXPECT_GE(project->Redo(nullptr, nullptr), 3);
  ASSERT_TRUE(layer->GetArc(arc));
  EXPECT_EQ(layer->Arcs().Items[arc].PointCount, 3);
  EXPECT_EQ(layer->Arcs().Items[arc].Points[2].y, 5);
  ASSERT_TRUE(layer->GetNode(1));
  EXPECT_EQ(layer->Nodes().Items[1].ArcCount, 1);
  // The layer is freed at the end: each restored list must be its own block (ASan checks).
}

TEST_F(UndoTest, ArcStatesKeepTheirPointsAndCurves) {
  MakeProject();
  const int32_t arc = AddArc(*layer, {{0, 0}, {2, 0}, {2, 2}});
  KwArray<_FPOINT> control;
  control.Add(_FPOINT(0, 0));
  control.Add(_FPOINT(1, 1));
  control.Add(_FPOINT(2, 2));
  ASSERT_EQ(layer->GetArcCurves().Put(arc, control, 11, 100), 1);
  ASSERT_EQ(project->UndoBeginStep(u"Edit", nullptr), 1);
  ASSERT_EQ(project->UndoSaveArc(lid, arc), 1);
  EXPECT_EQ(project->UndoSaveArc(lid, 0), 0);  // arc ids start at 1
  ASSERT_EQ(layer->DeleteArc(arc), 1);
  EXPECT_FALSE(layer->GetArc(arc));
  layer->GetArcCurves().Remove(arc);
  EXPECT_GE(project->Undo(nullptr, nullptr), 1);
  ASSERT_TRUE(layer->GetArc(arc));
  EXPECT_EQ(layer->Arcs().Items[arc].PointCount, 3);
  ASSERT_NE(layer->GetArcCurves().Find(arc), nullptr);
  EXPECT_EQ(layer->GetArcCurves().Find(arc)->Points.GetSize(), 3);
}

TEST_F(UndoTest, StepsAreTrimmedByCountAndBySize) {
  Setting(u"UndoVecNum", 3);
  Setting(u"UndoVecSize", 1);
  MakeProject();
  const int32_t pnt = AddPnt(*layer, {0, 0});
  VltUndoMgr& undo = project->GetUndoMgr();
  undo.SavePnt(lid, pnt);  // before any step: reached by no replay
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(project->UndoBeginStep(u"Step", nullptr), 1);
    ASSERT_EQ(project->UndoSavePnt(lid, pnt), 1);
    EXPECT_LE(undo.GetSteps().size(), 3u);
  }
  EXPECT_EQ(undo.GetSteps().size(), 3u);
  EXPECT_EQ(undo.GetSteps()[0].start, 0);  // the records outside any step went with the first trim

  // One step above the byte limit: the next step starts from an empty history.
  std::vector<_FPOINT> many(50000, _FPOINT(1, 1));
  many.back() = _FPOINT(2, 2);
  const int32_t big = layer->AddArc(many.data(), int32_t(many.size()), 0);
  project->ResetUndo();
  ASSERT_EQ(project->UndoBeginStep(u"Big", nullptr), 1);
  ASSERT_EQ(project->UndoSaveArc(lid, big), 1);
  EXPECT_GT(undo.GetUsedBytes(), undo.GetByteLimit());
  ASSERT_EQ(project->UndoBeginStep(u"After", nullptr), 1);
  EXPECT_EQ(undo.GetSteps().size(), 1u);
  EXPECT_EQ(undo.GetUsedBytes(), 0);
}

TEST_F(UndoTest, SettingsAreClampedAndTheByteLimitIsSixtyFourBit) {
  struct Case {
    int32_t mib, steps;
    int64_t limit;
    int32_t stepLimit;
  };
  const Case cases[] = {{16, 50, 16 * VltUndoMgr::kMiB, 50},
                        {-5, 0, VltUndoMgr::kMiB, 1},
                        {4096, 7, 4096 * VltUndoMgr::kMiB, 7},
                        {2000000, 2000000000, int64_t(VltUndoMgr::kMaxSizeMiB) * VltUndoMgr::kMiB, 100000}};
  for (const Case& c : cases) {
    Setting(u"UndoVecSize", c.mib);
    Setting(u"UndoVecNum", c.steps);
    VltUndoMgr history(nullptr);
    EXPECT_EQ(history.GetByteLimit(), c.limit) << c.mib;
    EXPECT_EQ(history.GetStepLimit(), c.stepLimit) << c.steps;
  }
}

TEST_F(UndoTest, EmptyStepsAndVanishedLayersOpenNoRedoStep) {
  MakeProject();
  ASSERT_EQ(project->UndoBeginStep(u"Nothing", nullptr), 1);
  EXPECT_EQ(project->Undo(nullptr, nullptr), 0);
  EXPECT_FALSE(project->GetUndoTitle(nullptr));
  EXPECT_FALSE(project->GetRedoTitle(nullptr));

  const int32_t pnt = AddPnt(*layer, {0, 0});
  ASSERT_EQ(project->UndoBeginStep(u"Gone", nullptr), 1);
  ASSERT_EQ(project->UndoSavePnt(lid, pnt), 1);
  project->RemoveLayer(lid, false, true);
  EXPECT_EQ(project->Undo(nullptr, nullptr), 0);
  EXPECT_FALSE(project->GetUndoTitle(nullptr));
  EXPECT_FALSE(project->GetRedoTitle(nullptr));
}

TEST_F(UndoTest, SwitchingAndResettingFollowTheProjectRules) {
  MakeProject();
  const int32_t pnt = AddPnt(*layer, {0, 0});
  ASSERT_EQ(project->UndoBeginStep(u"A", nullptr), 1);
  project->UndoSavePnt(lid, pnt);
  ASSERT_EQ(project->Undo(nullptr, nullptr), 1);
  ASSERT_TRUE(project->GetRedoTitle(nullptr));

  EXPECT_TRUE(project->EnableUndo(true));  // same state: histories kept
  EXPECT_TRUE(project->GetRedoTitle(nullptr));
  EXPECT_TRUE(project->EnableUndo(false));  // other state: both emptied
  EXPECT_FALSE(project->GetRedoTitle(nullptr));
  EXPECT_EQ(project->UndoBeginStep(u"Off", nullptr), 0);
  EXPECT_EQ(project->UndoSavePnt(lid, pnt), 0);
  project->ResetUndo();
  EXPECT_FALSE(project->GetUndoMgr().IsOn());
  EXPECT_FALSE(project->EnableUndo(true));

  // A new step empties the redo history; undo without redo leaves it alone.
  ASSERT_EQ(project->UndoBeginStep(u"B", nullptr), 1);
  project->UndoSavePnt(lid, pnt);
  ASSERT_EQ(project->Undo(nullptr, nullptr), 1);
  ASSERT_EQ(project->UndoBeginStep(u"C", nullptr), 1);
  EXPECT_FALSE(project->GetRedoTitle(nullptr));
  project->UndoSavePnt(lid, pnt);
  ASSERT_EQ(project->Undo(nullptr, nullptr), 1);
  ASSERT_EQ(project->UndoBeginStep(u"D", nullptr), 1);
  project->UndoSavePnt(lid, pnt);
  const size_t redoSteps = project->GetRedoSteps().size();
  EXPECT_EQ(project->UndoNoRedo(nullptr, nullptr), 1);
  EXPECT_EQ(project->GetRedoSteps().size(), redoSteps);

  // Sorting a layer's table drops both histories through the layer hook.
  ASSERT_EQ(project->UndoBeginStep(u"E", nullptr), 1);
  layer->ClearProjectUndo();
  EXPECT_FALSE(project->GetUndoTitle(nullptr));
  EXPECT_TRUE(project->GetUndoMgr().IsOn());
}

TEST_F(UndoTest, RestoredPolygonIsLinkedToItsParentOnce) {
  MakeProject();
  const int32_t outer = AddSquareArc(*layer, 0, 0, 10);
  const int32_t inner = AddSquareArc(*layer, 2, 2, 2);
  const int32_t parent = AddPol(*layer, {outer});
  const int32_t child = AddPol(*layer, {inner}, parent);
  ASSERT_EQ(project->UndoBeginStep(u"Delete", nullptr), 1);
  ASSERT_EQ(project->UndoSavePol(lid, child), 1);
  ASSERT_EQ(project->UndoSavePol(lid, child), 1);  // the same state twice: linked once all the same
  // Delete the child and drop it from the parent's list.
  VltPol& c = layer->Pols().Items[child];
  layer->FreeBlock(c.PBA);
  c.PBA = nullptr;
  c.PBACount = 0;
  c.State = 0;
  VltPol& p = layer->Pols().Items[parent];
  p.PCHCount = 0;

  EXPECT_EQ(project->Undo(nullptr, nullptr), 2);
  ASSERT_TRUE(layer->GetPol(child));
  EXPECT_EQ(c.PBACount, 1);
  EXPECT_EQ(c.PBA[0], inner);
  ASSERT_EQ(p.PCHCount, 1);
  EXPECT_EQ(p.PCH[0], child);

  // The root's child list is kept and restored as well.
  ASSERT_EQ(project->UndoBeginStep(u"Root", nullptr), 1);
  ASSERT_EQ(project->UndoSavePol(lid, 0), 1);
  VltPol& root = layer->Pols().Items[0];
  const int32_t rootChildren = root.PCHCount;
  root.PCHCount = 0;
  EXPECT_EQ(project->Undo(nullptr, nullptr), 1);
  EXPECT_EQ(layer->Pols().Items[0].PCHCount, rootChildren);
}

TEST_F(UndoTest, TableRecordsComeBackOnlyForTheirOwnRecord) {
  MakeProject();
  auto* db = new VltDb();
  db->AddFieldNamed(0, u"Name", 0, 16);
  db->AddRecords(2, -1);
  db->SetValueText(0, 1, u"before", 0);
  project->GetDbFolder()->AddItem(db);
  const int32_t dbId = int32_t(db->GetId());
  ASSERT_EQ(project->UndoBeginStep(u"Edit", nullptr), 1);
  ASSERT_EQ(project->UndoSaveDbRecord(dbId, 0, 1, nullptr), 1);
  db->SetValueText(0, 1, u"after", 0);
  EXPECT_EQ(project->Undo(nullptr, nullptr), 1);
  KwString text;
  db->GetValueText(0, 1, text, 100, false);
  EXPECT_EQ(text, u"before");
  EXPECT_EQ(project->Redo(nullptr, nullptr), 1);
  db->GetValueText(0, 1, text, 100, false);
  EXPECT_EQ(text, u"after");
  // A record without data stores nothing.
  EXPECT_EQ(project->UndoSaveDbRecord(dbId, 0, 0, nullptr), 0);
  // This project's table folder does not own its tables.
  EXPECT_TRUE(project->GetDbFolder()->RemoveItemById(db->GetId(), true));
}

TEST_F(UndoTest, QuickShapeRecordsGoThroughTheShapeLink) {
  MakeProject();
  FakeShapes shapes;
  VltUndoSetShapeLink(&shapes);
  shapes.elements = {{1, 2, 3}};
  // An element added, then undone and redone.
  ASSERT_EQ(project->UndoBeginStep(u"Add", nullptr), 1);
  shapes.elements.push_back({4, 5});
  ASSERT_EQ(project->UndoAddedQShapeElm(2), 1);
  EXPECT_EQ(project->Undo(nullptr, nullptr), 1);
  EXPECT_EQ(shapes.elements.size(), 1u);
  EXPECT_EQ(project->Redo(nullptr, nullptr), 1);
  ASSERT_EQ(shapes.elements.size(), 2u);
  EXPECT_EQ(shapes.elements[1], (std::vector<uint8_t>{4, 5}));

  // A record of an absent element restores nothing and leaves no redo step.
  ASSERT_EQ(project->UndoBeginStep(u"Absent", nullptr), 1);
  ASSERT_TRUE(project->GetUndoMgr().SaveQShapeElm(9));
  EXPECT_EQ(project->Undo(nullptr, nullptr), 0);
  EXPECT_FALSE(project->GetRedoTitle(nullptr));
  VltUndoSetShapeLink(nullptr);
}

TEST_F(UndoTest, RedoOfAFreeDrawingMoveRecordsItsReverseOnce) {
  MakeProject();
  VltEShape* drawing = project->GetEShape();
  ASSERT_NE(drawing, nullptr);
  for (int i = 1; i <= 4; ++i) {
    auto elm = std::make_unique<VltEShapePoint>(true);
    elm->pos = {double(i), 0, 0};
    ASSERT_EQ(drawing->AddElm(std::move(elm)), i);
  }
  auto order = [&] {
    std::vector<int32_t> xs;
    for (int32_t id = 1; id <= drawing->GetElmCount(); ++id)
      xs.push_back(int32_t(dynamic_cast<VltEShapePoint*>(drawing->GetElm(id))->pos.x));
    return xs;
  };
  ASSERT_EQ(project->UndoBeginStep(u"Move", nullptr), 1);
  ASSERT_EQ(drawing->MoveElm(1, 3), 1);
  EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1, 4}));
  EXPECT_EQ(project->Undo(nullptr, nullptr), 1);
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(project->Redo(nullptr, nullptr), 1);
  EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1, 4}));
  std::vector<_UNDOHDR> headers;
  EXPECT_EQ(project->Undo(&headers, nullptr), 1);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].kind, kUndoEShapeMove);
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 4}));
}
