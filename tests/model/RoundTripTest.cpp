// Whatever the readers accept is written back whole, in every form: layers with references
// to items the reader dropped, layers whose items were deleted (gaps in the numbering),
// grids too coarse for the data, and the limits that keep small files from taking all
// memory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "VltLayerTestUtil.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "model/base/VltModelStartup.h"
#include "model/base/VltXmlWrite.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwLastError.h"
#include "support/RoundTripContent.h"

namespace {

using layer_test::AddArc;
using layer_test::AddNode;
using layer_test::AddPnt;
using layer_test::AddPol;
using layer_test::AddSquareArc;
using layer_test::CopyList;
using trh_roundtrip::LayerContent;

std::vector<uint8_t> Nav(VltLayer& layer) {
  KwMemFile file;
  int32_t error = 0;
  EXPECT_EQ(layer.WriteNav(file, &error, nullptr, 255), 1) << error;
  std::vector<uint8_t> out(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!out.empty()) file.Read(out.data(), static_cast<uint32_t>(out.size()));
  return out;
}

int ReadNav(VltLayer& layer, const std::vector<uint8_t>& bytes, int32_t* error) {
  KwMemFile file;
  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file.SeekToBegin();
  return layer.ReadNav(file, error, nullptr, -1);
}

std::string Xml(VltLayer& layer) {
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetEncoding(2);
  writer.SetFile(&out);
  writer.WriteDeclaration();
  layer.WriteXmlElement(writer, 0, nullptr);
  std::string text(size_t(out.GetLength()), '\0');
  out.SeekToBegin();
  out.Read(text.data(), static_cast<uint32_t>(text.size()));
  return text;
}

bool ReadXml(VltBase& object, const std::string& text) {
  KwMemFile file;
  file.Write(text.data(), static_cast<uint32_t>(text.size()));
  file.SeekToBegin();
  return object.ReadXmlFileStream(file, static_cast<int64_t>(text.size()), nullptr, nullptr);
}

VltDb& NamesTable(VltLayer& layer, int32_t kind) {
  VltDb* db = layer.GetDb(kind);
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->Name = u"名称";
  db->AddField(std::move(field));
  db->SetRecordCount(layer.GetItemCount(kind, true));
  return *db;
}

class RoundTripTest : public layer_test::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    VltModelStartup(runtime);
  }
};

// Layers the binary reader takes although some of their references name items it drops:
// the reader drops those references (and says how many), so the layer in memory is one
// that its own file brings back.
TEST_F(RoundTripTest, ReferencesToItemsTheReaderDropsAreDroppedSoTheSavedLayerReopensWhole) {
  struct Case {
    const char* name;
    void (*spoil)(VltLayer&);
  };
  const Case cases[] = {
      {"a node names an arc without points at the end",
       [](VltLayer& l) {
         const int32_t a = AddArc(l, {{10, 0, 0}, {20, 0, 0}});
         layer_test::FreeLists(l, l.Arcs().Items[a]);  // live but pointless: dropped on reading
       }},
      {"an arc names a polygon without boundary arcs",
       [](VltLayer& l) {
         const int32_t empty = AddPol(l, {});
         l.Arcs().Items[1].LA = empty;
       }},
      {"a polygon names a deleted child and another's child",
       [](VltLayer& l) {
         const int32_t inner = AddSquareArc(l, 0.2, 0.2, 0.2);
         const int32_t child = AddPol(l, {inner}, 1);
         const int32_t gone = AddPol(l, {inner}, 1);
         layer_test::FreeLists(l, l.Pols().Items[gone]);
         l.Pols().Items[gone].State = 0;
         VltPol& root = l.Pols().Items[0];
         root.PCH = static_cast<int32_t*>(l.ReallocBlock(root.PCH, size_t(root.PCHCount) * 4, size_t(root.PCHCount + 1) * 4));
         root.PCH[root.PCHCount++] = child;  // named by its parent and by the root
       }},
      {"a union names a deleted point",
       [](VltLayer& l) {
         AddPnt(l, {5, 5, 0});
         const int32_t gone = AddPnt(l, {6, 6, 0});
         const int32_t members[2] = {1, gone};
         l.AddUnion(kVltKindPnt, kVltLive, 2, members);
         l.Pnts().Items[gone].State = 0;
       }},
  };
  for (const Case& c : cases) {
    VltLayer original;
    const int32_t square = AddSquareArc(original, 0, 0, 1);
    AddPol(original, {square});
    original.Arcs().Items[square].RA = 1;
    c.spoil(original);
    int32_t error = 0;
    VltLayer first;
    ASSERT_EQ(ReadNav(first, Nav(original), &error), 1) << c.name << " " << error;
    EXPECT_GT(first.GetDroppedRefCount(), 0) << c.name;
    VltLayer second;
    ASSERT_EQ(ReadNav(second, Nav(first), &error), 1) << c.name << " " << error;
    EXPECT_EQ(second.GetDroppedRefCount(), 0) << c.name;
    EXPECT_EQ(LayerContent(second), LayerContent(first)) << c.name;
  }
}

// A project holding only such a layer saves and reopens with its layer.
TEST_F(RoundTripTest, AProjectWithSuchALayerReopensWithEveryLayer) {
  auto* layer = new VltLayer();
  layer->SetName(u"道路");
  AddSquareArc(*layer, 0, 0, 1);
  const int32_t a = AddArc(*layer, {{10, 0, 0}, {20, 0, 0}});
  layer_test::FreeLists(*layer, layer->Arcs().Items[a]);
  VltMgr project(1);
  project.AddLayer(layer);
  for (int round = 0; round < 2; ++round) {
    CMemFile file;
    int32_t error = 0;
    ASSERT_TRUE(project.WriteBody(file, &error, nullptr)) << error;
    file.SeekToBegin();
    VltMgr opened(1);
    ASSERT_TRUE(opened.ReadBody(file, &error, nullptr)) << round << " " << error;
    ASSERT_EQ(opened.GetLayerCount(), 1) << round;
    EXPECT_EQ(opened.GetLayer(0)->CountArcs(), 1) << round;
  }
}

// Items deleted before a save leave gaps in the numbering; the XML form keeps every item
// and its record whatever the gaps, a far id costing no memory for the gap.
TEST_F(RoundTripTest, TheXmlFormKeepsEveryItemWhateverTheNumbering) {
  for (const int32_t gap : {1, 100000}) {
    VltLayer layer;
    layer.SetName(u"削除後");
    for (int32_t i = 0; i < 5; ++i) AddPnt(layer, {double(i), 1, 0});
    AddArc(layer, {{0, 0, 0}, {0, 5, 0}});
    AddArc(layer, {{0, 5, 0}, {5, 5, 0}});
    AddArc(layer, {{5, 5, 0}, {5, 0, 0}});
    if (gap > 1) {
      // Far ids: the last point and the last arc move up by `gap`.
      ASSERT_EQ(layer.ReservePnts(gap), 1);
      layer.Pnts().Items[5 + gap] = layer.Pnts().Items[5];
      layer.Pnts().Items[5] = VltPnt();
      layer.Pnts().Count = 5 + gap;
    }
    VltDb& names = NamesTable(layer, kVltKindPnt);
    for (int32_t id = 1; id <= layer.Pnts().Count; ++id)
      if (layer.Pnts().Items[id].IsLive()) names.SetValueText(0, id, (u"地点" + KwFormat(u"%d", id)).c_str(), 0);
    // Item 1 of each kind deleted.
    layer.Pnts().Items[1].State = 0;
    layer_test::KillArc(layer, 1);
    layer_test::KillNode(layer, 1);
    for (int32_t n = 1; n <= layer.Nodes().Count; ++n) {
      VltNode& node = layer.Nodes().Items[n];
      int32_t k = 0;
      for (int32_t j = 0; j < node.ArcCount; ++j)
        if (std::abs(node.Arcs[j]) != 1) node.Arcs[k++] = node.Arcs[j];
      node.ArcCount = k;
    }
    VltLayer back;
    ASSERT_TRUE(ReadXml(back, Xml(layer))) << gap;
    trh_roundtrip::ContentOptions grid;
    grid.grid = true;
    grid.times = false;  // items never stamped are stamped when read
    EXPECT_EQ(back.CountPnts(), 4) << gap;
    EXPECT_EQ(back.CountArcs(), 2) << gap;
    EXPECT_EQ(LayerContent(back, grid), LayerContent(layer, grid)) << gap;
    EXPECT_LT(back.Pnts().Capacity, 1000) << gap;
  }
}

// Saving in the XML form puts positions on the layer's grid: what that merges and drops
// is counted and said before the save, and the binary form keeps it all.
TEST_F(RoundTripTest, AnXmlSaveSaysWhatTheGridMergesAndTheBinaryFormKeepsIt) {
  VltLayer layer;
  layer.SetName(u"細密");
  layer.Data().Type = CoordInfoData::kTypePlane;
  layer.Data().RectResolution[0] = 1;  // a grid of whole units
  layer.Recalc();
  AddArc(layer, {{0, 0, 0}, {0.2, 0, 0}, {0.4, 0, 0}, {10, 0, 0}});  // two vertices merge
  AddArc(layer, {{20, 0, 0}, {20.3, 0.1, 0}});                      // the whole arc collapses
  const VltLayer::XmlGridLosses losses = layer.CountXmlGridLosses();
  EXPECT_EQ(losses.vertices, 3);
  EXPECT_EQ(losses.arcs, 1);
  EXPECT_EQ(losses.nodes, 1);
  const std::filesystem::path xml = dir.path() / "細密.navex";
  int32_t error = 0;
  ASSERT_TRUE(layer.SaveFileAs(KwUtf8ToUtf16(xml.string()), nullptr, 0, &error, nullptr)) << error;
  ASSERT_EQ(layer.GetSaveWarnings().size(), 1u);
  EXPECT_NE(layer.GetSaveWarnings()[0].find(u"アーク 1 本"), KwString::npos);
  const std::filesystem::path nav = dir.path() / "細密.nav";
  ASSERT_TRUE(layer.SaveFileAs(KwUtf8ToUtf16(nav.string()), nullptr, 0, &error, nullptr)) << error;
  EXPECT_TRUE(layer.GetSaveWarnings().empty());
  VltLayer back;
  ASSERT_TRUE(back.LoadFile(KwUtf8ToUtf16(nav.string()), &error, nullptr)) << error;
  EXPECT_EQ(LayerContent(back), LayerContent(layer));
}

// Label points whose third value is 0 come back from the XML form as they went.
TEST_F(RoundTripTest, LabelPointsWithZeroHeightSurviveTheXmlForm) {
  VltLayer layer;
  const int32_t a = AddSquareArc(layer, 0, 0, 10);
  AddPol(layer, {a});
  layer.Arcs().Items[a].RA = 1;
  layer.Arcs().Items[a].Label = {3, 4, 0};
  layer.Pols().Items[1].Label = {5, 6, 0};
  VltLayer back;
  ASSERT_TRUE(ReadXml(back, Xml(layer)));
  EXPECT_EQ(back.Arcs().Items[1].Label.x, layer.Arcs().Items[a].Label.x);
  EXPECT_EQ(back.Pols().Items[1].Label.y, layer.Pols().Items[1].Label.y);
}

}  // namespace
