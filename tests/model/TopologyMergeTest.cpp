// Pouring one layer into another: renumbered items, records by field name or position,
// layer titles, polygon nesting kept or rebuilt, and a destination that stays consistent
// whatever the moment of a cancel.
#include <gtest/gtest.h>

#include "TopologyTestUtil.h"
#include "foundation/KwProgress.h"
#include "model/layer/ArcCheckStats.h"
#include "foundation/KwFile.h"

namespace {

using topology_test::Arc;
using topology_test::CancelAt;
using topology_test::TopologyFault;

class MergeTest : public topology_test::TopologyTest {};

void Network(VltLayer& layer, std::initializer_list<std::vector<_FPOINT>> arcs) {
  for (const auto& points : arcs) Arc(layer, points);
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
}

std::vector<_FPOINT> Square(double x0, double y0, double size) {
  return {{x0, y0, 0}, {x0, y0 + size, 0}, {x0 + size, y0 + size, 0}, {x0 + size, y0, 0}, {x0, y0, 0}};
}

KwString Text(VltLayer& layer, int32_t kind, int32_t field, int32_t record) {
  KwString out;
  layer.GetDb(kind)->GetValueText(field, record, out, 1000, false);
  return out;
}

// A square with a square hole and a loose line; arcs carry "Name" (text) and "Code".
void HoleAndLine(VltLayer& layer) {
  Network(layer, {Square(0, 0, 10), Square(4, 4, 2), {{20, 0, 0}, {30, 0, 0}}});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  VltDb& arcs = *layer.GetDb(kVltKindArc);
  arcs.AddFieldNamed(kVltTypeString, u"Name", 0, 16);
  arcs.AddFieldNamed(kVltTypeString, u"Code", 0, 16);
  for (int32_t a = 1; a <= layer.Arcs().Count; ++a) {
    arcs.SetValueText(0, a, (u"arc" + KwString(1, char16_t(u'0' + a))).c_str(), 0);
    arcs.SetValueText(1, a, KwString(1, char16_t(u'0' + a)).c_str(), 0);
  }
}

TEST_F(MergeTest, IntoAnEmptyLayerGivesDenseIdsAndRecordsByName) {
  VltLayer source;
  // A deleted arc before the others leaves a hole in the source's ids.
  Arc(source, {{50, 50, 0}, {60, 60, 0}});
  HoleAndLine(source);
  source.Arcs().Items[1].State = 0;
  // The line's end node is gone: the check before the merge rebuilds it.
  const int32_t lineEnd = source.Arcs().Items[source.Arcs().Count].N2;
  source.Nodes().Items[lineEnd].State = 0;

  VltLayer target;
  target.GetDb(kVltKindArc)->AddFieldNamed(kVltTypeString, u"Code", 0, 16);
  ASSERT_EQ(target.Merge(&source, 0xFFF, nullptr), 1);

  ASSERT_EQ(target.Arcs().Count, 3);
  for (int32_t a = 1; a <= 3; ++a) {
    EXPECT_TRUE(target.Arcs().Items[a].IsLive());
    // Records follow the names: "Code" stays first, "Name" is added after it.
    EXPECT_EQ(Text(target, kVltKindArc, 0, a), KwString(1, char16_t(u'0' + a + 1)));
    EXPECT_EQ(Text(target, kVltKindArc, 1, a), u"arc" + KwString(1, char16_t(u'0' + a + 1)));
  }
  EXPECT_EQ(target.GetDb(kVltKindArc)->GetFieldCount(), 2);
  EXPECT_EQ(TopologyFault(target), "");
  // Polygons: the outer square with its hole, nested again.
  ASSERT_EQ(target.CountPols(), 2);
  int32_t inner = 0, outer = 0;
  for (int32_t p = 1; p <= 2; ++p) (target.Pols().Items[p].PAR ? inner : outer) = p;
  ASSERT_TRUE(inner && outer);
  EXPECT_EQ(target.Pols().Items[inner].PAR, outer);
  ASSERT_EQ(target.Pols().Items[outer].PCHCount, 1);
  EXPECT_EQ(target.Pols().Items[0].PCHCount, 1);
  for (int32_t a = 1; a <= 3; ++a) {
    const VltArc& arc = target.Arcs().Items[a];
    EXPECT_TRUE(arc.RA >= 0 && arc.RA <= 2 && arc.LA >= 0 && arc.LA <= 2);
  }
  // Merging again appends a second copy beside the first.
  ASSERT_EQ(target.Merge(&source, 0xFFF, nullptr), 1);
  EXPECT_EQ(target.CountArcs(), 6);
  EXPECT_EQ(TopologyFault(target), "");
}

TEST_F(MergeTest, FieldsOfOneNameAndAnotherTypeMatchUnlessTypesMustAgree) {
  const struct {
    int32_t options2;
    int32_t fields;           // arc fields of the target afterwards
    const char16_t* integer;  // the target's integer "Code" cell of the appended arc 1
  } cases[] = {{0, 2, u"2"}, {2, 3, u"0"}};
  for (const auto& c : cases) {
    VltLayer source;
    HoleAndLine(source);
    VltLayer target;
    target.GetDb(kVltKindArc)->AddFieldNamed(kVltTypeInteger, u"Code", 0, 0);
    ASSERT_EQ(target.MergeLayer(&source, 0x1 | 0x10 | 0x100, c.options2, nullptr), 1);
    VltDb& db = *target.GetDb(kVltKindArc);
    EXPECT_EQ(db.GetFieldCount(), c.fields) << c.options2;
    EXPECT_EQ(Text(target, kVltKindArc, 0, 2), c.integer) << c.options2;
    if (c.options2 & 2) {
      // The text "Code" is appended as a field of its own.
      EXPECT_EQ(db.GetField(2)->Name, u"Code");
      EXPECT_EQ(db.GetField(2)->Type, kVltTypeString);
      EXPECT_EQ(Text(target, kVltKindArc, 2, 2), u"2");
    }
  }
}

TEST_F(MergeTest, LayerTitleFillsOldRecordsWithTheTargetAndNewOnesWithTheSource) {
  VltLayer source;
  source.SetName(u"from");
  HoleAndLine(source);
  for (bool existing : {false, true}) {
    VltLayer target;
    target.SetName(u"into");
    Network(target, {{{100, 0, 0}, {110, 0, 0}}});
    VltDb& db = *target.GetDb(kVltKindArc);
    if (existing) {
      db.AddFieldNamed(kVltTypeString, u"@LayerTitle", 0, 16);
      db.SetValueText(0, 1, u"kept", 0);
    }
    ASSERT_EQ(target.Merge(&source, 0x400000FF, nullptr), 1);
    const int32_t title = db.FindField(u"@LayerTitle");
    ASSERT_EQ(title, 0);
    int32_t titles = 0;
    for (int32_t f = 0; f < db.GetFieldCount(); ++f) titles += db.GetField(f)->Name == u"@LayerTitle";
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(Text(target, kVltKindArc, title, 1), existing ? u"kept" : u"into");
    EXPECT_EQ(Text(target, kVltKindArc, title, 2), u"from");
  }
}

TEST_F(MergeTest, KeptNestingRenumbersParentsAndHangsTopPolygonsOnTheRoot) {
  VltLayer source;
  HoleAndLine(source);
  VltLayer target;
  Network(target, {Square(100, 0, 5)});
  ASSERT_EQ(target.MakePolLabels(false, nullptr, 1, nullptr), 1);
  ASSERT_EQ(target.Pols().Count, 1);
  ASSERT_EQ(target.MergeLayer(&source, 0xFFF, 1, nullptr), 1);
  ASSERT_EQ(target.Pols().Count, 3);
  const VltPol& root = target.Pols().Items[0];
  ASSERT_EQ(root.PCHCount, 2);
  EXPECT_EQ(root.PCH[0], 1);
  int32_t outer = root.PCH[1];
  int32_t inner = outer == 2 ? 3 : 2;
  EXPECT_EQ(target.Pols().Items[outer].PAR, 0);
  EXPECT_EQ(target.Pols().Items[inner].PAR, outer);
  ASSERT_EQ(target.Pols().Items[outer].PCHCount, 1);
  EXPECT_EQ(target.Pols().Items[outer].PCH[0], inner);
}

TEST_F(MergeTest, OptionMinusOneCopiesByPositionWithFlagsAndStamps) {
  VltLayer source;
  source.SetName(u"from");
  HoleAndLine(source);
  source.Arcs().Items[2].Flags = 0x40;
  source.Arcs().Items[2].TM = 12345;
  VltLayer target;
  ASSERT_EQ(target.Merge(&source, -1, nullptr), 1);
  EXPECT_EQ(target.Arcs().Items[2].Flags, 0x40u);
  EXPECT_EQ(target.Arcs().Items[2].TM, 12345u);
  VltDb& db = *target.GetDb(kVltKindArc);
  // The missing fields are added first and "@LayerTitle" after them; by position the
  // source's fields land on the target's first fields and the title stays empty.
  ASSERT_EQ(db.GetFieldCount(), 3);
  EXPECT_EQ(db.GetField(2)->Name, u"@LayerTitle");
  EXPECT_EQ(Text(target, kVltKindArc, 0, 2), u"arc2");
  EXPECT_EQ(Text(target, kVltKindArc, 1, 2), u"2");
  EXPECT_EQ(Text(target, kVltKindArc, 2, 2), u"");
}

TEST_F(MergeTest, ACancelAtAnyReportLeavesAConsistentLayer) {
  VltLayer source;
  // Enough arcs and points for several reports in each loop.
  for (int32_t i = 0; i < 600; ++i) Arc(source, {{double(i), 0, 0}, {double(i), 1, 0}});
  Network(source, {Square(-20, -20, 5), Square(-19, -19, 1)});
  ASSERT_EQ(source.MakePolLabels(false, nullptr, 1, nullptr), 1);
  for (int32_t i = 0; i < 1100; ++i) {
    const _FPOINT at{double(i), 5, 0};
    source.AddPnt(kVltLive, &at, -1000);
  }
  bool completed = false;
  for (int n = 1; n < 200 && !completed; ++n) {
    VltLayer target;
    Network(target, {Square(100, 0, 5)});
    ASSERT_EQ(target.MakePolLabels(false, nullptr, 1, nullptr), 1);
    CancelAt progress(n);
    const int result = target.Merge(&source, 0xFFF, &progress);
    completed = !progress.Fired();
    EXPECT_EQ(result, completed ? 1 : 0) << n;
    EXPECT_EQ(TopologyFault(target), "") << n;
    ArcCheckStats stats;
    target.CheckArcs(1, &stats, nullptr);
    EXPECT_EQ(TopologyFault(target), "") << n;
    for (int32_t p = 0; p <= target.Pols().Count; ++p) {
      const VltPol& pol = target.Pols().Items[p];
      for (int32_t k = 0; k < pol.PBACount; ++k) EXPECT_NE(pol.PBA[k], 0) << n;
      for (int32_t k = 0; k < pol.PCHCount; ++k) EXPECT_TRUE(target.GetPol(pol.PCH[k])) << n;
    }
  }
  EXPECT_TRUE(completed);
}

}  // namespace

namespace {

void PlaneFrame(VltLayer& layer, const _FPOINT& lo, const _FPOINT& hi) {
  CoordInfoData d = layer.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.RectKei = 9;
  d.RectCorners[0] = lo;
  d.RectCorners[2] = hi;
  layer.CoordInfo::SetCoordParam(d);
}

void Cells(VltLayer& layer, std::initializer_list<std::pair<int32_t, int32_t>> cells) {
  for (const auto& [c, r] : cells) {
    const VltMeshCell cell{c, r};
    layer.AddMeshCell(&cell);
  }
}

std::vector<std::pair<int32_t, int32_t>> CellsOf(VltLayer& layer) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 1; i <= layer.MeshCells().Count; ++i)
    out.emplace_back(layer.MeshCells().Items[i].Column, layer.MeshCells().Items[i].Row);
  return out;
}

TEST_F(MergeTest, MeshCellsKeepTheirSizeOverTheWidenedFrameAndShareCells) {
  VltLayer source;
  PlaneFrame(source, {0, 0}, {100, 100});
  source.SetMeshGrid(10, 10);
  Cells(source, {{3, 4}, {0, 0}, {1, 1}});

  // Without a grid: the source's 10 x 10 cells over the target's widened frame.
  VltLayer bare;
  PlaneFrame(bare, {-50, 0}, {50, 50});
  ASSERT_EQ(bare.Merge(&source, 0x1000, nullptr), 1);
  EXPECT_EQ(bare.GetMeshColumns(), 15);
  EXPECT_EQ(bare.GetMeshRows(), 10);
  EXPECT_EQ(CellsOf(bare), (std::vector<std::pair<int32_t, int32_t>>{{5, 0}, {6, 1}, {8, 4}}));

  // A coarser grid of its own: cells (0, 0) and (1, 1) of the source fall on one 20-unit
  // cell, which already exists, and leave one cell there.
  VltLayer coarse;
  PlaneFrame(coarse, {0, 0}, {100, 100});
  coarse.SetMeshGrid(5, 5);
  Cells(coarse, {{0, 0}});
  ASSERT_EQ(coarse.Merge(&source, 0x1000, nullptr), 1);
  EXPECT_EQ(coarse.GetMeshColumns(), 5);
  EXPECT_EQ(CellsOf(coarse), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 2}}));
}

}  // namespace

namespace {

TEST_F(MergeTest, ArcCurvesSurviveSaveAndLoadWithAndWithoutStamps) {
  for (int32_t stamps : {0, 0x20000000}) {
    VltLayer source;
    Network(source, {{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 0}, {6, 6, 0}}});
    // An old stamp on the arc: the curve made with it must stay valid after the merge.
    source.Arcs().Items[2].TM = 1000;
    KwArray<_FPOINT> circle;
    circle.Add({5, 5, 0});
    circle.Add({6, 6, 0});
    ASSERT_EQ(source.GetArcCurves().Put(2, circle, 10, 1000), 1);
    VltLayer target;
    Network(target, {{{20, 0, 0}, {21, 0, 0}}});
    ASSERT_EQ(target.Merge(&source, 0x1 | stamps, nullptr), 1);
    ASSERT_NE(target.GetArcCurves().Find(3), nullptr) << stamps;

    KwMemFile file;
    int32_t error = 0;
    ASSERT_EQ(target.WriteNav(file, &error, nullptr, 255), 1) << error;
    file.SeekToBegin();
    VltLayer loaded;
    ASSERT_EQ(loaded.ReadNav(file, &error, nullptr, -1), 1) << error;
    loaded.GetArcCurves().Prune();
    const ArcCurve* curve = loaded.GetArcCurves().Find(3);
    ASSERT_NE(curve, nullptr) << stamps;
    EXPECT_EQ(curve->Points.GetSize(), 2);
    EXPECT_EQ(loaded.GetArcCurves().Find(1), nullptr);
  }
}

}  // namespace

#include "ModelXmlTestUtil.h"
#include "model/base/VltXmlWrite.h"

namespace {

std::string LayerXml(VltLayer& layer) {
  return model_xml_test::WriteDoc([&](VltXmlWrite& w) { layer.WriteXmlElement(w, 1, nullptr); });
}

TEST_F(MergeTest, AMergedCopyOfADenseLayerWritesTheSameXml) {
  VltLayer source;
  source.SetName(u"same");
  HoleAndLine(source);
  const _FPOINT at{3, 7, 1};
  source.AddPnt(kVltLive, &at, -1000);
  source.GetDb(kVltKindPnt)->AddFieldNamed(kVltTypeInteger, u"N", 0, 0);
  source.GetDb(kVltKindPnt)->SetValueText(0, 1, u"42", 0);
  VltLayer target;
  target.SetName(u"same");
  CoordInfoData d;
  source.GetData(d);
  target.CoordInfo::SetCoordParam(d);
  ASSERT_EQ(target.Merge(&source, 0x30000FFF, nullptr), 1);
  const std::string written = LayerXml(source);
  EXPECT_NE(written.find("42"), std::string::npos);
  EXPECT_EQ(LayerXml(target), written);
}

}  // namespace
