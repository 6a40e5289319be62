#include <gtest/gtest.h>

#include "model/eshape/EShapeLayerTestUtil.h"
#include "model/eshape/VltEShapeCircles.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapeSpline.h"
#include "model/eshape/VltEShapeText.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"

using namespace eshape_test;

namespace {

class VltEShapeTest : public EShapeLayerTest {
 protected:
  // Points 1..n whose x is their first id.
  void AddPoints(VltEShape& layer, int n) {
    for (int i = 1; i <= n; ++i) ASSERT_EQ(layer.AddElm(PointAt(i, 0)), i);
  }
  // The first ids of the elements in drawing order (0 for an empty slot).
  static std::vector<int> Order(const VltEShape& layer) {
    std::vector<int> order;
    for (int32_t id = 1; id <= layer.GetElmCount(); ++id) {
      const auto* point = dynamic_cast<const VltEShapePoint*>(layer.GetElm(id));
      order.push_back(point ? int(point->pos.x) : 0);
    }
    return order;
  }
};

}  // namespace

TEST_F(VltEShapeTest, ANewLayerHasTheDefaultSubLayerAndNoElement) {
  VltEShape layer;
  EXPECT_EQ(VltEShape::FromId(layer.GetId()), &layer);
  EXPECT_EQ(layer.GetName(), u"EShape-" + KwUtf8ToUtf16(std::to_string(layer.GetId())));
  EXPECT_EQ(layer.GetElmCount(), 0);
  EXPECT_EQ(layer.GetCapacity(), 0);
  ASSERT_EQ(layer.GetLayerCount(), 1);
  EXPECT_EQ(layer.GetLayer(0)->id, 0u);
  EXPECT_EQ(layer.GetLayer(0)->title, u"default");
  EXPECT_EQ(layer.FindLayer(0), layer.GetLayer(0));
  EXPECT_EQ(layer.GetLayer(1), nullptr);
  EXPECT_EQ(layer.GetLayer(-1), nullptr);
  EXPECT_FALSE(layer.IsModified());
  EXPECT_TRUE(layer.IsCoordType(CoordInfoData::kTypePlane));
  EXPECT_EQ(layer.GetJGD(), 1);
  EXPECT_FALSE(layer.HasContent());
  // The project's own layer was made with it and is not a change.
  EXPECT_TRUE(project->GetEShape());
  EXPECT_FALSE(project->IsModified());
}

TEST_F(VltEShapeTest, DeletedIdsStayTakenAndSlotsReachToTheCapacity) {
  VltEShape& layer = Drawing();
  AddPoints(layer, 5);
  EXPECT_FALSE(layer.IsModified());  // adding leaves the flag alone
  EXPECT_EQ(layer.GetCapacity(), 257);
  EXPECT_EQ(layer.DeleteElm(3), 1);
  EXPECT_TRUE(layer.IsModified());
  EXPECT_EQ(layer.GetElmCount(), 5);
  EXPECT_EQ(layer.GetElm(3), nullptr);
  EXPECT_EQ(layer.AddElm(PointAt(6, 0)), 6);
  EXPECT_EQ(layer.DeleteElm(0), 0);
  EXPECT_EQ(layer.DeleteElm(7), 0);
  std::unique_ptr<VltEShapeElm> taken;
  EXPECT_EQ(layer.DeleteElm(6, &taken), 1);
  ASSERT_TRUE(taken);
  EXPECT_TRUE(taken->IsPoint());

  EXPECT_NE(layer.GetElmSlot(256), nullptr);
  EXPECT_EQ(layer.GetElm(256), nullptr);
  EXPECT_EQ(layer.GetElmSlot(257), nullptr);
  EXPECT_EQ(layer.GetElmSlot(0), nullptr);
  // An element of type 0 takes an id but counts as absent.
  auto absent = PointAt(9, 9, 0x99);
  absent->Type = 0;
  EXPECT_EQ(layer.AddElm(std::move(absent)), 7);
  EXPECT_EQ(layer.GetElm(7), nullptr);
  EXPECT_EQ(layer.FindElmByUid(0x99), 7);
  EXPECT_EQ(layer.GetElmExtent(7, nullptr), 0);
  EXPECT_EQ(layer.AddElm(nullptr), 0);
}

TEST_F(VltEShapeTest, MovesShiftTheElementsBetweenAndRenumberMembersAndParents) {
  VltEShape& layer = Drawing();
  AddPoints(layer, 4);
  auto group = GroupOf(layer, {2, 4});
  ASSERT_EQ(layer.AddElm(std::move(group)), 5);
  layer.GetElm(1)->Par = 3;
  layer.ClearModified();
  ASSERT_EQ(layer.MoveElm(2, 4), 1);
  EXPECT_EQ(Order(layer), (std::vector<int>{1, 3, 4, 2, 0}));
  EXPECT_EQ(dynamic_cast<VltEShapeGroup*>(layer.GetElm(5))->members.Vector(), (std::vector<int32_t>{4, 3}));
  EXPECT_EQ(layer.GetElm(1)->Par, 2);
  EXPECT_TRUE(layer.IsModified());
}

TEST_F(VltEShapeTest, MoveTargetsOutsideTheTableGoToItsEnds) {
  const struct {
    int from, to;
    int moved;
    std::vector<int> order;
  } cases[] = {
      {4, 0, 1, {4, 1, 2, 3, 5}},  {2, -1, 1, {1, 3, 4, 5, 2}}, {2, 99, 1, {1, 3, 4, 5, 2}}, {3, 3, 0, {1, 2, 3, 4, 5}},
      {5, 99, 0, {1, 2, 3, 4, 5}}, {0, 2, 0, {1, 2, 3, 4, 5}},  {6, 1, 0, {1, 2, 3, 4, 5}},  {5, 2, 1, {1, 5, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    VltEShape layer;
    AddPoints(layer, 5);
    EXPECT_EQ(layer.MoveElm(c.from, c.to), c.moved) << c.from << "->" << c.to;
    EXPECT_EQ(Order(layer), c.order) << c.from << "->" << c.to;
    EXPECT_EQ(layer.IsModified(), c.moved == 1);
    EXPECT_EQ(layer.RecordMoveUndo(c.from, c.to), 0);  // no project around it
  }
}

TEST_F(VltEShapeTest, SubLayersMergeByExactTitle) {
  VltEShape layer;
  EShapeLayer read;
  read.title = u"Default";
  read.id = 40;
  read.status = 0;
  read.keys = {{u"a", u"1", 0}};
  EShapeLayer* added = layer.MergeLayerSettings(read);
  ASSERT_EQ(layer.GetLayerCount(), 2);
  EXPECT_EQ(added, layer.GetLayer(1));
  EXPECT_EQ(added->id, 1u);  // the file's id is not used
  EXPECT_FALSE(added->IsVisible());
  EXPECT_EQ(added->keys, read.keys);
  read.title = u"default";
  read.refScale = 5000;
  EXPECT_EQ(layer.MergeLayerSettings(read), layer.GetLayer(0));
  EXPECT_EQ(layer.GetLayer(0)->refScale, 5000);
  EXPECT_EQ(layer.GetLayer(0)->id, 0u);
  EXPECT_EQ(layer.AddLayerNamed(9, nullptr), nullptr);
  EXPECT_TRUE(layer.HasContent());
}

TEST_F(VltEShapeTest, ADegreeOwnerConvertsTheKindsThePainterDraws) {
  // A plane layer of zone 9 (origin 139 50' E, 36 N) attached to a project whose current
  // layer is in degrees.
  auto* degrees = new VltLayer();
  degrees->SetCoordType(CoordInfoData::kTypeDegrees);
  degrees->SetJGD(1);
  project->AddLayer(degrees);
  ASSERT_EQ(project->GetCurrentLayer(), degrees);

  VltEShape layer;
  layer.SetRectKei(9);
  layer.AddElm(LineThrough({{0, 0, 0}, {1000, 0, 0}}));
  auto area = std::make_unique<VltEShapeElmArea>(true);
  area->points.Add({0, 0, 0});
  area->points.Add({0, 1000, 0});
  layer.AddElm(std::move(area));
  auto ellipse = std::make_unique<VltEShapeEllipse>(true);
  ellipse->pts[0] = {0, 0, 0};
  ellipse->pts[1] = {1000, 0, 0};
  ellipse->pts[2] = {0, 500, 0};
  ellipse->pts[3] = {1000, 0, 0};
  layer.AddElm(std::move(ellipse));
  auto text = std::make_unique<VltEShapeText>(true);
  text->text = u"t";
  layer.AddElm(std::move(text));
  layer.AddElm(PointAt(0, 0));
  auto circle = std::make_unique<VltEShapeCirCR>(true);
  circle->centre = {0, 0, 0};
  circle->rim = {10, 0, 0};
  layer.AddElm(std::move(circle));
  auto group = GroupOf(layer, {1, 7});
  group->layerId = 0;
  layer.AddElm(std::move(group));

  layer.SetOwner(project.get());
  EXPECT_TRUE(layer.IsDegree());
  const double lon = 139 + 50.0 / 60;
  auto expectLonLat = [&](const _FPOINT& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
  };
  const auto& line = dynamic_cast<VltEShapeElmLine&>(*layer.GetElm(1));
  expectLonLat(line.points[0], lon, 36);
  EXPECT_GT(line.points[1].x, lon + 0.01);
  _FRECT box;
  ASSERT_EQ(layer.GetElmExtent(1, &box), 2);  // recomputed in degrees
  EXPECT_NEAR(box.minx, lon, 1e-6);
  expectLonLat(dynamic_cast<VltEShapeElmArea&>(*layer.GetElm(2)).points[0], lon, 36);
  expectLonLat(dynamic_cast<VltEShapeEllipse&>(*layer.GetElm(3)).pts[0], lon, 36);
  expectLonLat(dynamic_cast<VltEShapeText&>(*layer.GetElm(4)).pos, lon, 36);
  expectLonLat(dynamic_cast<VltEShapePoint&>(*layer.GetElm(5)).pos, lon, 36);
  EXPECT_EQ(dynamic_cast<VltEShapeCirCR&>(*layer.GetElm(6)).rim.x, 10);  // kept as stored
  // The group lost itself as a member and belongs to this layer now.
  const auto& repaired = dynamic_cast<VltEShapeGroup&>(*layer.GetElm(7));
  EXPECT_EQ(repaired.members.Vector(), (std::vector<int32_t>{1}));
  EXPECT_EQ(repaired.layerId, int32_t(layer.GetId()));
}

TEST_F(VltEShapeTest, RenderParamsAreFoundByTheLayersNameThenByEShape) {
  VltEShape& layer = Drawing();
  EXPECT_EQ(layer.GetRenderParams(), nullptr);
  auto* general = new RenderParams();
  general->SetName(u"EShape");
  project->AddRenderParams(general);
  EXPECT_EQ(layer.GetRenderParams(), general);
  auto* own = new RenderParams();
  own->SetName(layer.GetName().c_str());
  project->AddRenderParams(own);
  EXPECT_EQ(layer.GetRenderParams(), own);

  // Without its own, the layer looks in the system project.
  VltMgr system(0);
  auto* systemParams = new RenderParams();
  systemParams->SetName(u"EShape");
  system.AddRenderParams(systemParams);
  VltMgr::SetSystemProject(&system);
  VltEShape loose;
  EXPECT_EQ(loose.GetRenderParams(), systemParams);
  VltMgr::SetSystemProject(nullptr);
}
