// Arc label positions: half-length points, stored label points, the painter's segment
// table; and unions built from the items' attribute keys.
#include <cmath>
#include <cstring>
#include <numbers>

#include "VltLayerTestUtil.h"
#include "model/db/VltFieldType.h"

using namespace layer_test;

namespace {

constexpr double kPi = std::numbers::pi;

// Record r of the kind's table gets the texts of row r - 1 in fields 0.. and the number in
// the last field "v".
void FillTable(VltLayer& layer, int32_t kind, const std::vector<std::vector<const char16_t*>>& rows,
               const std::vector<double>& values) {
  VltDb* db = layer.GetDb(kind);
  ASSERT_NE(db, nullptr);
  for (size_t k = 0; k < rows[0].size(); ++k) db->AddFieldNamed(kVltTypeString, u"k", 0, 20);
  db->AddFieldNamed(kVltTypeReal, u"v", 0, 0);
  ASSERT_EQ(db->SetRecordCount(int32_t(rows.size())), 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t k = 0; k < rows[r].size(); ++k) db->SetValueText(int32_t(k), int32_t(r + 1), rows[r][k], 0);
    db->SetDouble(int32_t(rows[r].size()), int32_t(r + 1), values[r]);
  }
}

std::vector<int32_t> Members(VltLayer& layer, int32_t kind, int32_t u) {
  const VltUnion* un = layer.GetUnion(kind, u);
  return un ? std::vector<int32_t>(un->Members, un->Members + un->MemberCount) : std::vector<int32_t>();
}

KwIntArray Ints(std::initializer_list<int32_t> v) {
  KwIntArray a;
  for (int32_t x : v) a.Add(x);
  return a;
}

}  // namespace

TEST_F(LayerTest, HalfLengthPointLiesOnTheSegmentThatHoldsIt) {
  VltLayer layer;
  const int32_t a = AddArc(layer, {{0, 0, 0}, {2, 0, 0}, {2, 4, 8}});
  _FPOINT p;
  int32_t segment = -1;
  double angle = 9;
  ASSERT_EQ(layer.ArcMidPoint(a, &p, &segment, &angle, 2), 1);
  EXPECT_DOUBLE_EQ(p.x, 2);
  EXPECT_DOUBLE_EQ(p.y, 1);
  EXPECT_DOUBLE_EQ(p.z, 2);
  EXPECT_EQ(segment, 1);
  EXPECT_DOUBLE_EQ(angle, kPi / 2);
  // A leftward segment: 1 gives [0, 2pi), 2 gives [-pi, pi], others fold the line.
  const int32_t back = AddArc(layer, {{4, 1}, {0, 0}});
  for (auto [type, expected] :
       {std::pair{1, kPi + std::atan(0.25)}, {2, -kPi + std::atan(0.25)}, {0, std::atan(0.25)}}) {
    ASSERT_EQ(layer.ArcMidPoint(back, nullptr, nullptr, &angle, type), 1);
    EXPECT_NEAR(angle, expected, 1e-12) << type;
  }
  // Two equal points: the first point, segment 0, and failure.
  const int32_t dot = AddArc(layer, {{7, 7}, {7, 7}});
  segment = 5;
  EXPECT_EQ(layer.ArcMidPoint(dot, &p, &segment, &angle, 1), 0);
  EXPECT_DOUBLE_EQ(p.x, 7);
  EXPECT_EQ(segment, 0);
  KillArc(layer, a);
  EXPECT_EQ(layer.GetArcLabelPos(a, &p, &segment, &angle, 1), 0);
}

TEST_F(LayerTest, StoredLabelPointKeepsItsPlaceAndTakesTheNearestSegmentsAngle) {
  VltLayer layer;
  const int32_t a = AddArc(layer, {{0, 0}, {2, 0}, {2, 4}});
  _FPOINT p;
  int32_t segment = -1;
  double angle = 9;
  ASSERT_EQ(layer.GetArcLabelPos(a, &p, &segment, &angle, 1), 1);  // no label point: half length
  EXPECT_DOUBLE_EQ(p.y, 1);
  EXPECT_EQ(segment, 1);

  layer.Arcs().Items[a].Label = _FPOINT(1.5, 0.2, 1);
  p = _FPOINT(0, 0, 42);
  ASSERT_EQ(layer.GetArcLabelPos(a, &p, &segment, &angle, 1), 1);
  EXPECT_DOUBLE_EQ(p.x, 1.5);
  EXPECT_DOUBLE_EQ(p.y, 0.2);
  EXPECT_DOUBLE_EQ(p.z, 42);  // z is not written
  EXPECT_EQ(segment, 0);
  EXPECT_DOUBLE_EQ(angle, 0);
  EXPECT_EQ(layer.ArcLabelSegment(layer.Arcs().Items[a]), 1);

  // A label point beside no segment: segment -1, the angle untouched.
  layer.Arcs().Items[a].Label = _FPOINT(-3, -3, 1);
  angle = 9;
  ASSERT_EQ(layer.GetArcLabelPos(a, &p, &segment, &angle, 1), 1);
  EXPECT_EQ(segment, -1);
  EXPECT_DOUBLE_EQ(angle, 9);
  // Snapping such a point clears the label state.
  EXPECT_EQ(layer.GetArcCP(a, _FPOINT(-3, -3, 0)), 0);
  EXPECT_EQ(layer.Arcs().Items[a].Label.z, 0);
}

TEST_F(LayerTest, LabelAngleFollowsThePaintersSegmentTable) {
  VltLayer layer;
  const int32_t a = AddArc(layer, {{0, 0}, {2, 0}, {2, 4}});
  AddArc(layer, {{5, 5}, {6, 5}});
  double angle = 9;
  std::vector<int32_t> table = {2, 1, 0};  // per arc: arc 1 uses segment 1
  layer.LabelSegTable = table.data();
  layer.LabelSegTableSize = int32_t(table.size());
  ASSERT_EQ(layer.GetArcLabelAngle(a, &angle, 1), 1);
  EXPECT_DOUBLE_EQ(angle, kPi / 2);
  table = {2 + 999, 0};  // one segment for every arc
  layer.LabelSegTable = table.data();
  ASSERT_EQ(layer.GetArcLabelAngle(a, &angle, 1), 1);
  EXPECT_DOUBLE_EQ(angle, 0);
  table = {2 + 999, 7};  // a segment the arc does not have: the angle stays
  angle = 9;
  ASSERT_EQ(layer.GetArcLabelAngle(a, &angle, 1), 1);
  EXPECT_DOUBLE_EQ(angle, 9);
  // Fixed angles: two int32 values, then one double per arc.
  table.assign(2 + 2 * 2, 0);
  table[0] = 2 + 1999;
  const double fixed[2] = {0.7, 1.3};
  std::memcpy(&table[2], fixed, sizeof fixed);
  layer.LabelSegTable = table.data();
  layer.LabelSegTableSize = int32_t(table.size());
  ASSERT_EQ(layer.GetArcLabelAngle(2, &angle, 1), 1);
  EXPECT_DOUBLE_EQ(angle, 1.3);
  // Without a table: half length, or the stored point's segment.
  layer.LabelSegTable = nullptr;
  ASSERT_EQ(layer.GetArcLabelAngle(a, &angle, 2), 1);
  EXPECT_DOUBLE_EQ(angle, kPi / 2);
  layer.Arcs().Items[a].Label = _FPOINT(1, 0.1, 1);
  ASSERT_EQ(layer.GetArcLabelAngle(a, &angle, 2), 1);
  EXPECT_DOUBLE_EQ(angle, 0);
}

TEST_F(LayerTest, UnionsByKeysSeparateValuesAndReplaceTheOldUnions) {
  VltLayer layer;
  for (int i = 0; i < 5; ++i) AddPnt(layer, {double(i), 0});
  FillTable(layer, kVltKindPnt, {{u"A", u"BC"}, {u"AB", u"C"}, {u"A", u"BC"}, {u"AB", u"C"}, {u"X", u"Y"}},
            {1, 2, 3, 4, 5});
  const int32_t old[] = {5};
  layer.AddUnion(kVltKindPnt, kVltLive, 1, old);
  ASSERT_EQ(layer.BuildUnionsByKeys(kVltKindPnt, Ints({0, 1}), true, KwIntArray(), 0, -1, nullptr), 1);
  EXPECT_EQ(layer.Unions(kVltKindPnt)->Count, 2);
  EXPECT_EQ(Members(layer, kVltKindPnt, 1), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(Members(layer, kVltKindPnt, 2), (std::vector<int32_t>{2, 4}));
  // Single records become unions of their own when not skipped.
  ASSERT_EQ(layer.BuildUnionsByKeys(kVltKindPnt, Ints({0, 1}), false, KwIntArray(), 0, -1, nullptr), 1);
  EXPECT_EQ(layer.Unions(kVltKindPnt)->Count, 3);
  EXPECT_EQ(Members(layer, kVltKindPnt, 3), (std::vector<int32_t>{5}));
  // Nothing to do: no keys, or a kind without a table.
  EXPECT_EQ(layer.BuildUnionsByKeys(kVltKindPnt, KwIntArray(), true, KwIntArray(), 0, -1, nullptr), 0);
  EXPECT_EQ(layer.BuildUnionsByKeys(9, Ints({0}), true, KwIntArray(), 0, -1, nullptr), 0);
}

TEST_F(LayerTest, UnionsByKeysShareOutValues) {
  VltLayer layer;
  for (int i = 0; i < 4; ++i) AddPnt(layer, {double(i), 0});
  FillTable(layer, kVltKindPnt, {{u"a"}, {u"a"}, {u"a"}, {u"a"}}, {100, 100, 100, 100});
  VltDb* points = layer.GetDb(kVltKindPnt);
  ASSERT_EQ(layer.BuildUnionsByKeys(kVltKindPnt, Ints({0}), true, Ints({1}), 0, -1, nullptr), 1);
  for (int32_t r = 1; r <= 4; ++r) EXPECT_DOUBLE_EQ(points->GetDouble(1, r), 25) << r;
  // Weights from a field (any mode but 0 and 1): 1, 1, 1, 5 of the sum 8.
  points->AddFieldNamed(kVltTypeReal, u"w", 0, 0);
  for (int32_t r = 1; r <= 4; ++r) points->SetDouble(2, r, r == 4 ? 5 : 1);
  ASSERT_EQ(layer.BuildUnionsByKeys(kVltKindPnt, Ints({0}), true, Ints({1}), 2, 2, nullptr), 1);
  EXPECT_DOUBLE_EQ(points->GetDouble(1, 1), 25.0 / 8);
  EXPECT_DOUBLE_EQ(points->GetDouble(1, 4), 25.0 * 5 / 8);

  // Mode 1 weighs arcs by their lengths 1 and 3.
  VltLayer lines;
  AddArc(lines, {{0, 0}, {1, 0}});
  AddArc(lines, {{1, 0}, {4, 0}});
  AddArc(lines, {{9, 9}, {9, 10}});
  FillTable(lines, kVltKindArc, {{u"r"}, {u"r"}, {u"r"}}, {100, 100, 0});
  VltDb* arcs = lines.GetDb(kVltKindArc);
  arcs->SetDouble(1, 3, 0);
  // Split by connection: arcs 1 and 2 touch, arc 3 stands alone and is skipped.
  ASSERT_EQ(lines.BuildUnionsByKeys(kVltKindArc | 0x100, Ints({0}), true, Ints({1}), 1, -1, nullptr), 1);
  ASSERT_EQ(lines.Unions(kVltKindArc)->Count, 1);
  EXPECT_EQ(Members(lines, kVltKindArc, 1).size(), 2u);
  EXPECT_DOUBLE_EQ(arcs->GetDouble(1, 1), 25);
  EXPECT_DOUBLE_EQ(arcs->GetDouble(1, 2), 75);
}
