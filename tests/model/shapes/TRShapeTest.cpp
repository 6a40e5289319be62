// Drawing-shape sets: element list operations, byte buffers, undo and redo, circle rings.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/shapes/TRShapeTestUtil.h"
#include "support/TestSupport.h"

using namespace shapes_test;

TEST_F(ShapesTest, AnEmptySetAnswersNothing) {
  TRShape set;
  EXPECT_EQ(TRShape::FromId(set.GetId()), &set);
  EXPECT_EQ(set.GetName(), KwFormat(u"TRShape-%d", int32_t(set.GetId())));
  EXPECT_EQ(set.GetElement(1), nullptr);
  EXPECT_EQ(set.GetAlpha(), -1);
  EXPECT_EQ(set.DeselectAll(), 0);
  _FRECT rect{7, 8, 9, 10};
  EXPECT_EQ(set.GetVisibleBounds(rect), 0);
  EXPECT_EQ(rect.minx, 7);
  EXPECT_EQ(rect.maxy, 10);
  EXPECT_EQ(TRShape::HasVisibleElement(nullptr), 0);
}

TEST_F(ShapesTest, AddingAPolygonClosesItsRingButInsertingDoesNot) {
  TRShape set;
  auto open = std::make_unique<TRShape::TRPolygon>();
  open->points = {{0, 0}, {1, 0}, {1, 1}};
  ASSERT_EQ(set.AddElement(std::move(open)), 1);
  auto* stored = dynamic_cast<TRShape::TRPolygon*>(set.GetElement(1));
  ASSERT_EQ(stored->points.size(), 4u);
  EXPECT_EQ(stored->points[3].x, 0);
  EXPECT_EQ(stored->points[3].y, 0);

  auto closed = std::make_unique<TRShape::TRPolygon>();
  closed->points = {{0, 0, 1}, {1, 0}, {0, 0, 5}};  // z differs: still closed
  set.AddElement(std::move(closed));
  EXPECT_EQ(dynamic_cast<TRShape::TRPolygon*>(set.GetElement(2))->points.size(), 3u);

  std::unique_ptr<Elm> inserted = std::make_unique<TRShape::TRPolygon>();
  dynamic_cast<TRShape::TRPolygon&>(*inserted).points = {{0, 0}, {2, 0}, {2, 2}};
  EXPECT_EQ(set.InsertElement(2, inserted), 3);
  EXPECT_EQ(dynamic_cast<TRShape::TRPolygon*>(set.GetElement(2))->points.size(), 3u);
}

TEST_F(ShapesTest, SetElementAppendsBeyondTheCountAndRefusesIndexZero) {
  TRShape set;
  set.AddElement(Point(1, 1));
  set.ClearModified();
  std::unique_ptr<Elm> far = Point(2, 2);
  EXPECT_EQ(set.SetElement(set.GetElementCount() + 5, far), 2);
  EXPECT_TRUE(set.IsModified());
  std::unique_ptr<Elm> kept = Point(3, 3);
  EXPECT_EQ(set.SetElement(0, kept), 0);
  EXPECT_NE(kept, nullptr);  // the caller keeps it
  EXPECT_EQ(set.GetElementCount(), 2);
  std::unique_ptr<Elm> taken;
  EXPECT_EQ(set.RemoveElement(3, 1), 0);
  EXPECT_EQ(set.RemoveElement(1, 0, &taken), 1);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->visible, 0);
}

TEST_F(ShapesTest, RemoveAllOfHiddenElementsKeepsThemButMarksTheSet) {
  TRShape set;
  set.AddElement(Point(1, 1));
  set.GetElement(1)->SetVisible(0);
  set.ClearModified();
  set.RemoveAll();
  EXPECT_EQ(set.GetElementCount(), 1);
  EXPECT_TRUE(set.IsModified());
  set.GetElement(1)->SetVisible(1);
  set.RemoveAll();
  EXPECT_EQ(set.GetElementCount(), 0);
}

TEST_F(ShapesTest, VisibleBoundsSkipHiddenElementsAndOffsetMovesEveryVertex) {
  TRShape set;
  set.AddElement(Point(1, 2));
  set.AddElement(Point(50, 50));
  set.AddElement(Line({{-3, 4}, {5, 6}}));
  set.GetElement(2)->SetVisible(0);
  _FRECT rect;
  EXPECT_EQ(set.GetVisibleBounds(rect), 2);
  EXPECT_EQ(rect.minx, -3);
  EXPECT_EQ(rect.miny, 2);
  EXPECT_EQ(rect.maxx, 5);
  EXPECT_EQ(rect.maxy, 6);
  EXPECT_EQ(set.GetElementBounds(2, rect), 0);

  TRShape::TRCircle circle;
  circle.center = {139, 35};
  circle.Offset(1, 2);
  EXPECT_EQ(circle.center.x, 140);
  EXPECT_EQ(circle.center.y, 37);
  TRShape::TRMLine mline;
  mline.parts = {{{0, 0}, {1, 1}}, {{2, 2}}};
  mline.Offset(1, 2);
  EXPECT_EQ(mline.parts[0][1].y, 3);
  EXPECT_EQ(mline.parts[1][0].x, 3);
  _FRECT mrect;
  EXPECT_EQ(mline.GetBounds(mrect), 3);
  EXPECT_EQ(mrect.maxx, 3);
}

TEST_F(ShapesTest, SetAlphaReachesEveryColourTopByte) {
  TRShape set;
  auto mline = std::make_unique<TRShape::TRMLine>();
  EXPECT_EQ(mline->colorB, 0x00FFFFFFu);
  set.AddElement(std::move(mline));
  set.AddElement(Point(0, 0));
  set.SetAlpha(0x80);
  auto* stored = dynamic_cast<TRShape::TRMLine*>(set.GetElement(1));
  EXPECT_EQ(stored->colorB, 0x80FFFFFFu);
  EXPECT_EQ(stored->colorF, 0x800000FFu);
  auto* point = dynamic_cast<TRShape::TRPoint*>(set.GetElement(2));
  EXPECT_EQ(point->alpha, 0x80);
  EXPECT_EQ(point->textColor, 0x80AA0000u);
  EXPECT_EQ(set.GetAlpha(), 0x80);
}

TEST(ShapesDefaultsTest, ACircleMarkerTakesTheLoadedRadiusOnlyAfterTheFirstSet) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltModelStartup(runtime);
  VltProjectStartup(runtime);
  EXPECT_EQ(TRShape::TRCircleMarker().radius, 100.0);
  TRShape set;
  EXPECT_EQ(TRShape::TRCircleMarker().radius, 1000.0);
  EXPECT_EQ(TRShape::TRCircle().radius, 1000.0);
}

TEST_F(ShapesTest, EveryClassRoundTripsItsByteBuffer) {
  auto point = Point(139.5, 35.25, u"東京タワー");
  point->position.z = 12;
  point->html = u"<b>地点</b>";
  point->iconUrl = u"https://example.org/080.png";
  point->description = u"説明";
  point->properties = {{u"種別", u"赤"}, {u"k", u""}};
  point->iconScale = 1.5;
  point->alpha = 17;
  point->textColor = 0x12345678;
  point->textScale = 0.25;
  point->selected = 1;
  point->flags = 1;
  auto line = Line({{1, 2, 3}, {4, 5, 6}}, u"l");
  line->width = 2.5;
  line->color = 0x01020304;
  auto mline = std::make_unique<TRShape::TRMLine>();
  mline->parts = {{{1, 1}}, {}, {{2, 2}, {3, 3}}};
  mline->widthB = 7;
  mline->colorB = 0xAABBCCDD;
  auto polygon = std::make_unique<TRShape::TRPolygon>();
  polygon->points = {{0, 0}, {1, 0}, {0, 0}};
  polygon->origin = 1;
  polygon->fillColor = 0x11223344;
  auto circle = std::make_unique<TRShape::TRCircle>();
  circle->center = {139, 35, 2};
  circle->radius = 250;
  auto marker = std::make_unique<TRShape::TRCircleMarker>();
  marker->radius = 12;
  marker->visible = 0;
  std::vector<std::unique_ptr<Elm>> all;
  all.push_back(std::move(point));
  all.push_back(std::move(line));
  all.push_back(std::move(mline));
  all.push_back(std::move(polygon));
  all.push_back(std::move(circle));
  all.push_back(std::move(marker));
  for (const auto& elm : all) {
    SCOPED_TRACE(elm->type);
    const std::vector<uint8_t> buffer = Buffer(*elm);
    std::unique_ptr<Elm> back = Elm::CreateFromBuffer(buffer);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(typeid(*back), typeid(*elm));
    EXPECT_EQ(Buffer(*back), buffer);
    EXPECT_EQ(back->LoadFromBuffer(buffer), int32_t(buffer.size()));
    // Cut short: no element, never a read past the end.
    for (size_t cut : {size_t(3), size_t(20), buffer.size() - 1}) {
      std::vector<uint8_t> shorter(buffer.begin(), buffer.begin() + ptrdiff_t(cut));
      EXPECT_EQ(Elm::CreateFromBuffer(shorter), nullptr);
    }
  }
  auto back = Elm::CreateFromBuffer(Buffer(*all[0]));
  EXPECT_EQ(back->name, u"東京タワー");
  EXPECT_EQ(dynamic_cast<TRShape::TRPoint&>(*back).html, u"<b>地点</b>");
  EXPECT_EQ(back->properties, all[0]->properties);
  EXPECT_EQ(dynamic_cast<TRShape::TRPolygon&>(*all[3]->Clone()).origin, 0);
  std::vector<uint8_t> two = Buffer(*all[1]);
  two[0] = 2;
  EXPECT_EQ(Elm::CreateFromBuffer(two), nullptr);
}

// ---- undo and redo ----

TEST_F(ShapesTest, UndoOfAnAdditionLeavesARedoStepWithItsCopy) {
  TRShape set;
  set.AddElement(Point(1, 0));
  set.AddElement(Point(2, 0));
  EXPECT_EQ(TRShapeUndo::BeginStep(u"A"), 1);
  set.AddElement(Point(3, 0, u"three"));
  TRShape::RecordUndoAdd(set, 3);
  EXPECT_EQ(TRShapeUndo::Undo(), 1);
  EXPECT_EQ(set.GetElementCount(), 2);
  KwString label;
  EXPECT_EQ(TRShapeUndo::GetRedoLabel(&label), 1);
  EXPECT_EQ(label, u"A");
  EXPECT_EQ(TRShapeUndo::GetRedoLabel(nullptr), 1);
  EXPECT_EQ(TRShapeUndo::Redo(), 1);
  ASSERT_EQ(set.GetElementCount(), 3);
  EXPECT_EQ(set.GetElement(3)->name, u"three");
  EXPECT_EQ(set.GetElement(3)->visible, 1);  // copied before it left the set
}

TEST_F(ShapesTest, ChangesAreUndoneNewestFirstAndRedoneOldestFirst) {
  TRShape set;
  for (int i = 1; i <= 5; ++i) set.AddElement(Point(i, 0));
  TRShapeUndo::BeginStep(u"move");
  TRShape::RecordUndoModify(set, 2);
  set.GetElement(2)->Offset(10, 0);
  TRShape::RecordUndoModify(set, 5);
  set.GetElement(5)->Offset(10, 0);
  const auto after = Snapshot(set);
  EXPECT_EQ(TRShapeUndo::Undo(), 2);
  EXPECT_EQ(dynamic_cast<TRShape::TRPoint*>(set.GetElement(2))->position.x, 2);
  EXPECT_EQ(dynamic_cast<TRShape::TRPoint*>(set.GetElement(5))->position.x, 5);
  const auto& redo = TRShapeUndo::RedoStack()->Actions();
  ASSERT_EQ(redo.size(), 2u);
  EXPECT_EQ(redo[0].index, 5);
  EXPECT_EQ(redo[1].index, 2);
  EXPECT_EQ(TRShapeUndo::Redo(), 2);
  EXPECT_EQ(Snapshot(set), after);
}

TEST_F(ShapesTest, UndoOfARemovalPutsTheElementBack) {
  TRShape set;
  set.AddElement(Point(1, 0, u"A"));
  set.AddElement(Point(2, 0, u"B"));
  TRShapeUndo::BeginStep(nullptr);
  TRShape::RecordUndoRemove(set, 1);
  set.RemoveElement(1, 1);
  EXPECT_EQ(TRShapeUndo::Undo(), 1);
  ASSERT_EQ(set.GetElementCount(), 2);
  EXPECT_EQ(set.GetElement(1)->name, u"A");
  ASSERT_EQ(TRShapeUndo::RedoStack()->Actions().size(), 1u);
  EXPECT_EQ(TRShapeUndo::RedoStack()->Actions()[0].op, TRShapeUndo::kAdd);
  EXPECT_EQ(TRShapeUndo::RedoStack()->Actions()[0].index, 1);
}

TEST_F(ShapesTest, StepsOfDestroyedSetsCountButChangeNothingAndRemoveAllClearsTheStacks) {
  TRShape keep;  // keeps the stacks alive
  auto gone = std::make_unique<TRShape>();
  gone->AddElement(Point(1, 0));
  TRShapeUndo::BeginStep(u"x");
  TRShape::RecordUndoModify(*gone, 1);
  TRShape::RecordUndoAdd(*gone, 1);
  // A copy of a missing element records nothing.
  EXPECT_EQ(TRShape::RecordUndoRemove(*gone, 9), 2);
  gone.reset();
  EXPECT_EQ(TRShapeUndo::Undo(), 2);
  EXPECT_EQ(TRShapeUndo::GetRedoLabel(nullptr), 1);
  EXPECT_TRUE(TRShapeUndo::RedoStack()->Actions().empty());

  keep.AddElement(Point(1, 0));
  TRShapeUndo::BeginStep(u"y");
  TRShape::RecordUndoAdd(keep, 1);
  keep.RemoveAll();
  EXPECT_EQ(TRShapeUndo::Undo(), 0);
  EXPECT_EQ(TRShapeUndo::Redo(), 0);
}

TEST_F(ShapesTest, AThousandRandomEditsUndoToTheStartAndRedoToTheEnd) {
  TRShape a, b;
  TRShape* sets[2] = {&a, &b};
  std::mt19937 rng(79);
  for (TRShape* set : sets)
    for (int i = 0; i < 3; ++i) set->AddElement(Point(i, i));
  std::vector<std::vector<std::vector<uint8_t>>> states;
  auto snap = [&] {
    std::vector<std::vector<uint8_t>> s = Snapshot(a);
    s.push_back({});
    for (auto& e : Snapshot(b)) s.push_back(e);
    return s;
  };
  states.push_back(snap());
  int steps = 0;
  for (int edit = 0; edit < 1000; ++edit) {
    TRShape& set = *sets[rng() % 2];
    const int count = set.GetElementCount();
    TRShapeUndo::BeginStep(KwFormat(u"edit %d", edit).c_str());
    ++steps;
    switch (rng() % 3) {
      case 0: {
        std::unique_ptr<Elm> elm;
        if (rng() % 2)
          elm = Point(double(rng() % 100), edit);
        else
          elm = Line({{double(edit), 1}, {2, double(rng() % 50)}});
        const int at = int(rng() % (count + 1)) + 1;
        set.InsertElement(at, elm);
        TRShape::RecordUndoAdd(set, at);
        break;
      }
      case 1:
        if (count > 0) {
          const int at = int(rng() % count) + 1;
          TRShape::RecordUndoRemove(set, at);
          set.RemoveElement(at, 1);
        }
        break;
      default:
        if (count > 0) {
          const int at = int(rng() % count) + 1;
          TRShape::RecordUndoModify(set, at);
          set.GetElement(at)->Offset(1, -1);
          set.GetElement(at)->name = KwFormat(u"changed %d", edit);
        }
        break;
    }
    states.push_back(snap());
  }
  for (int i = steps; i > 0; --i) {
    TRShapeUndo::Undo();
    ASSERT_EQ(snap(), states[size_t(i - 1)]) << "undo to " << i - 1;
  }
  EXPECT_EQ(TRShapeUndo::GetUndoLabel(nullptr), 0);
  for (int i = 1; i <= steps; ++i) {
    TRShapeUndo::Redo();
    ASSERT_EQ(snap(), states[size_t(i)]) << "redo to " << i;
  }
}

// ---- circles ----

TEST(ShapesCircleTest, PlaneRingOfFourVertices) {
  TRPointList ring{{99, 99, 7}};
  MakeCirclePoints({10, 20}, 2, ring, 4, 1);
  const double want[5][2] = {{12, 20}, {10, 22}, {8, 20}, {10, 18}, {12, 20}};
  ASSERT_EQ(ring.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(ring[size_t(i)].x, want[i][0], 1e-12);
    EXPECT_NEAR(ring[size_t(i)].y, want[i][1], 1e-12);
  }
  EXPECT_EQ(ring[0].z, 7);  // z of the kept entry is not written
  EXPECT_EQ(ring[4].z, 7);
}

TEST(ShapesCircleTest, GeodesicRingsLieAtTheRadiusOfTheReferenceGeodesics) {
  // pyproj.Geod(ellps="GRS80").fwd(139.7, 35.6, azimuth, 1000) for the four main bearings.
  // Between them the ring's bearings are those of the sphere the destination starts from,
  // so only the distance is compared there (every vertex, against pyproj's inv below).
  const double want[][3] = {{0, 139.700000000000, 35.609012931969},
                            {90, 139.711035480819, 35.599999494734},
                            {180, 139.700000000000, 35.590987054523},
                            {270, 139.688964519181, 35.599999494734}};
  TRPointList ring;
  MakeCirclePoints({139.7, 35.6}, 1000, ring, 360, 0);
  ASSERT_EQ(ring.size(), 361u);
  const double mm = 0.001 / 111000;
  for (const auto& w : want) {
    const _FPOINT& p = ring[size_t(w[0])];
    EXPECT_NEAR(p.x, w[1], mm) << w[0];
    EXPECT_NEAR(p.y, w[2], mm) << w[0];
  }
  TRPointList through;
  MakeCirclePointsThrough({139.7, 35.6}, {139.711035480819, 35.599999494734}, through, 360, 0);
  EXPECT_NEAR(through[180].y, want[2][2], mm);
  if (!trh_test::HaveSystemPythonModule("pyproj")) GTEST_SKIP() << "pyproj is not installed";
  std::string input;
  for (const _FPOINT& p : ring) input += KwUtf16ToUtf8(KwFormat(u"%.12f %.12f\n", p.x, p.y));
  const auto worst = trh_test::RunSystemPython(
      "import sys\nfrom pyproj import Geod\ng = Geod(ellps='GRS80')\nworst = 0\n"
      "for line in open(sys.argv[1]):\n  x, y = map(float, line.split())\n"
      "  worst = max(worst, abs(g.inv(139.7, 35.6, x, y)[2] - 1000))\nprint(worst)\n",
      input);
  ASSERT_TRUE(worst.has_value());
  EXPECT_LT(std::stod(*worst), 0.001);
}

TEST(ShapesCircleTest, ExtentAndPolygonsOfCircles) {
  TRShape::TRCircle circle;
  circle.center = {139.0, 35.0};
  circle.radius = 1000;
  _FRECT rect;
  ASSERT_EQ(circle.GetBounds(rect), 1);
  // pyproj's UTM zone 54 on GRS80: 1000 m less on both axes, back to degrees.
  EXPECT_NEAR(139.0 - rect.minx, 0.010731443703, 1e-8);
  EXPECT_NEAR(35.0 - rect.miny, 0.009192879760, 1e-8);
  EXPECT_NEAR(rect.maxx - 139.0, 0.010731443703, 1e-8);

  circle.name = u"c";
  auto polygon = circle.ToPolygon();
  EXPECT_EQ(polygon->origin, 1);
  EXPECT_EQ(polygon->name, u"c");
  ASSERT_EQ(polygon->points.size(), 181u);
  EXPECT_EQ(polygon->points.front().x, polygon->points.back().x);
  TRShape::TRCircleMarker marker;
  marker.center = {139.0, 35.0};
  EXPECT_EQ(marker.ToPolygon()->origin, 2);
  EXPECT_EQ(marker.ToPolygon()->points.size(), 181u);
}
