// Whatever the readers accept is written back whole, in every form: layers with references
// to items the reader dropped, layers whose items were deleted (gaps in the numbering),
// grids too coarse for the data, and the limits that keep small files from taking all
// memory.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VltLayerTestUtil.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwProfile.h"
#include "model/base/VltLinkedFiles.h"
#include "model/base/VltModelStartup.h"
#include "model/base/VltXmlWrite.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"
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
using trh_roundtrip::ReadXmlText;
using trh_roundtrip::XmlText;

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

VltDb& NamesTable(VltLayer& layer, int32_t kind) {
  VltDb* db = layer.GetDb(kind);
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->Name = u"名称";
  db->AddField(std::move(field));
  db->SetRecordCount(layer.GetItemCount(kind, true));
  return *db;
}

// A layer as users make them: points, a line, a polygon with a hole, a union, and tables
// with Japanese text.
std::unique_ptr<VltLayer> SampleLayer(const char16_t* name) {
  auto layer = std::make_unique<VltLayer>();
  VltLayer& l = *layer;
  l.SetName(name);
  for (int32_t i = 0; i < 4; ++i) AddPnt(l, {139.5 + i * 0.25, 35.25, 0});
  const int32_t outer = AddSquareArc(l, 139.0, 35.0, 1.0);
  const int32_t inner = AddSquareArc(l, 139.25, 35.25, 0.5);
  AddArc(l, {{140.5, 35.0, 0}, {140.75, 35.5, 0}, {141.0, 35.25, 0}});
  const int32_t island = AddPol(l, {outer});
  const int32_t hole = AddPol(l, {inner}, island);
  l.Arcs().Items[outer].RA = island;
  l.Arcs().Items[inner].RA = hole;
  l.Arcs().Items[inner].LA = island;
  l.Pols().Items[island].Label = {139.5, 35.5, 1};
  const int32_t members[2] = {1, 2};
  l.AddUnion(kVltKindPnt, kVltLive, 2, members);
  VltDb& names = NamesTable(l, kVltKindPnt);
  const char16_t* texts[4] = {u"東京駅", u"富士山 <3776m>", u"道路&鉄道", u"\"引用\""};
  for (int32_t i = 1; i <= 4; ++i) names.SetValueText(0, i, texts[i - 1], 0);
  VltDb& kinds = NamesTable(l, kVltKindArc);
  kinds.SetValueText(0, 3, u"国道１号", 0);
  VltDb& areas = NamesTable(l, kVltKindPol);
  areas.SetValueText(0, island, u"島", 0);
  areas.SetValueText(0, hole, u"池", 0);
  return layer;
}

std::unique_ptr<VltDb> SampleTable() {
  auto db = std::make_unique<VltDb>();
  db->SetName(u"台帳");
  const std::pair<const char16_t*, int32_t> fields[] = {
      {u"名称", kVltTypeString}, {u"人口", kVltTypeInteger}, {u"面積", kVltTypeReal}};
  for (const auto& [fieldName, type] : fields) {
    auto field = std::make_unique<VltDbField>(type);
    field->Name = fieldName;
    db->AddField(std::move(field));
  }
  db->SetRecordCount(3);
  const char16_t* rows[3][3] = {
      {u"札幌市", u"1973395", u"1121.26"}, {u"那覇市", u"317625", u"41.42"}, {u"（空）", u"", u""}};
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t f = 0; f < 3; ++f) db->SetValueText(f, r + 1, rows[r][f], 0);
  return db;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seeds for the round-trip fuzz targets, when TRH_WRITE_FUZZ_SEEDS names the corpus folder.
void WriteSeed(const char* target, const std::string& name, const std::vector<uint8_t>& bytes) {
  const char* root = std::getenv("TRH_WRITE_FUZZ_SEEDS");
  if (!root) return;
  const std::filesystem::path folder = std::filesystem::path(root) / target;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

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
         root.PCH =
             static_cast<int32_t*>(l.ReallocBlock(root.PCH, size_t(root.PCHCount) * 4, size_t(root.PCHCount + 1) * 4));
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
    if (gap == 1) {
      WriteSeed("FuzzRoundTripLayer", "gaps.nav", Nav(layer));
      WriteSeed("FuzzRoundTripLayer", "gaps.navex", Bytes(XmlText(layer)));
    }
    VltLayer back;
    ASSERT_TRUE(ReadXmlText(back, XmlText(layer))) << gap;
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
  AddArc(layer, {{20, 0, 0}, {20.3, 0.1, 0}});                       // the whole arc collapses
  const VltLayer::XmlGridLosses losses = layer.CountXmlGridLosses();
  EXPECT_EQ(losses.vertices, 3);
  EXPECT_EQ(losses.arcs, 1);
  EXPECT_EQ(losses.nodes, 1);
  const std::filesystem::path xml = dir.path() / "細密.navex";
  int32_t error = 0;
  ASSERT_TRUE(layer.SaveFileAs(KwUtf8ToUtf16(xml.string()), nullptr, 0, &error, nullptr)) << error;
  ASSERT_EQ(layer.GetSaveWarnings().size(), 1u);
  EXPECT_NE(layer.GetSaveWarnings()[0].find(u"アーク 1 本"), KwString::npos);
  // A project saved in its XML form says the same of its layers.
  {
    auto copy = layer.Dup(1 | 0x8000);
    VltMgr project(1);
    project.AddLayer(copy.release());
    ASSERT_TRUE(project.SaveFileAs(KwUtf8ToUtf16((dir.path() / "p.vltex").string()), nullptr, 0, &error, nullptr));
    bool said = false;
    for (const KwString& warning : project.GetSaveWarnings()) said = said || warning.find(u"アーク 1 本") != KwString::npos;
    EXPECT_TRUE(said);
  }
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
  ASSERT_TRUE(ReadXmlText(back, XmlText(layer)));
  EXPECT_EQ(back.Arcs().Items[1].Label.x, layer.Arcs().Items[a].Label.x);
  EXPECT_EQ(back.Pols().Items[1].Label.y, layer.Pols().Items[1].Label.y);
}

// Links are read only from the project's folder (symbolic links resolved) or with the
// user's approval; the file's list of moved paths is followed before that check, never for
// the project's own path; a placeholder is never written over the file it names; and one
// file linked many times is read once.
TEST_F(RoundTripTest, LinksAreReadOnlyFromWhereTheProjectMayReadAndPlaceholdersAreNeverWritten) {
  namespace fs = std::filesystem;
  const fs::path folder = dir.path() / "proj", outside = dir.path() / "out";
  fs::create_directories(folder);
  fs::create_directories(outside);
  int32_t error = 0;
  auto save = [&](VltBase& object, const fs::path& path) {
    ASSERT_TRUE(object.SaveFileAs(KwUtf8ToUtf16(path.string()), nullptr, 0, &error, nullptr)) << path << " " << error;
  };
  save(*SampleLayer(u"外"), outside / "a.nav");
  save(*SampleLayer(u"外2"), outside / "c.nav");
  save(*SampleLayer(u"内"), folder / "in.nav");
  save(*SampleTable(), outside / "t.raz");
  fs::create_symlink(outside / "a.nav", folder / "link.nav");
  const std::vector<uint8_t> outsideLayer = FileBytes(outside / "a.nav"), otherLayer = FileBytes(outside / "c.nav"),
                             outsideTable = FileBytes(outside / "t.raz");
  const KwString projectPath = KwUtf8ToUtf16((folder / "p.vlt").string());
  {
    VltMgr project(1);
    project.SetLinkedLayerOption(1);  // hidden layers are read when shown
    project.AddLayer(SampleLayer(u"本体").release());
    for (const char* link : {"in.nav", "link.nav", "../out/c.nav", "../out/c.nav"}) {
      auto* layer = new VltLayer();
      layer->SetPathName(KwUtf8ToUtf16((folder / link).string()));
      layer->SetStatus(std::string(link) == "in.nav" ? 0 : 1);
      project.AddLayer(layer);
    }
    auto* table = new VltDb();
    table->SetPathName(KwUtf8ToUtf16((outside / "t.raz").string()));
    project.GetDbFolder()->AddItem(table);
    // The file's list of moved paths sends the hidden inside layer, and the project
    // itself, out of the folder.
    project.PathAliases() = {KwUtf8ToUtf16((folder / "in.nav").string()), KwUtf8ToUtf16((outside / "a.nav").string()),
                             projectPath, KwUtf8ToUtf16((outside / "victim.vlt").string())};
    ASSERT_TRUE(project.SaveFile(projectPath, &error, nullptr)) << error;
  }
  VltMgr opened(1);
  ASSERT_TRUE(opened.LoadFile(projectPath, &error, nullptr)) << error;
  EXPECT_EQ(opened.GetPathName(), projectPath);
  ASSERT_EQ(opened.GetLayerCount(), 5);
  ASSERT_EQ(opened.GetDbCount(), 1);
  for (int32_t i = 1; i < 5; ++i) {
    VltLayer* layer = opened.GetLayer(i);
    // Nothing from outside: not read now, and not when shown.
    EXPECT_EQ(layer->CountPnts(), 0) << i;
    EXPECT_FALSE(layer->GetLinkMode() == VltBase::kLinkNotLoaded && layer->LoadLinked(0, nullptr)) << i;
    EXPECT_EQ(layer->CountPnts(), 0) << i;
    EXPECT_FALSE(layer->GetPathName().empty()) << i;
    layer->SetModified(1);
  }
  VltDb* table = opened.GetDbBy(0, true);
  EXPECT_FALSE(table->GetPathName().empty());
  table->SetModified(1);
  ASSERT_TRUE(opened.SaveFile(opened.GetPathName(), &error, nullptr)) << error;
  for (VltLayer* layer : opened.CollectLayers())
    if (!layer->GetPathName().empty()) {
      EXPECT_FALSE(layer->SaveFile(layer->GetPathName(), &error, nullptr));
    }
  EXPECT_FALSE(table->SaveFile(table->GetPathName(), &error, nullptr));
  EXPECT_EQ(FileBytes(outside / "a.nav"), outsideLayer);
  EXPECT_EQ(FileBytes(outside / "c.nav"), otherLayer);
  EXPECT_EQ(FileBytes(outside / "t.raz"), outsideTable);
  EXPECT_FALSE(fs::exists(outside / "victim.vlt"));

  // With the user's approval the links are read, the same file once for all its links.
  VltSetLinkApproval([](const KwString&, const KwString&) { return true; });
  VltMgr approved(1);
  const bool read = approved.LoadFile(projectPath, &error, nullptr);
  VltSetLinkApproval(nullptr);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(approved.GetLayer(2)->GetName(), u"外");
  EXPECT_EQ(approved.GetLayer(3)->GetName(), u"外2");
  EXPECT_EQ(approved.GetLayer(3)->CountPnts(), 4);
  EXPECT_EQ(LayerContent(*approved.GetLayer(3)), LayerContent(*approved.GetLayer(4)));
  EXPECT_EQ(approved.GetDbBy(0, true)->GetRecordCount(), 3);
}

// One table file linked many times is read once: the further links are copies of it, so
// the work grows with the links, never with links times file reads. The file system says
// how often the file was opened.
TEST_F(RoundTripTest, ATableLinkedManyTimesIsReadOnce) {
  const std::filesystem::path tablePath = dir.path() / "台帳.raz";
  const KwString table = KwUtf8ToUtf16(tablePath.string());
  int32_t error = 0;
  ASSERT_TRUE(SampleTable()->SaveFile(table, &error, nullptr)) << error;
  const KwString projectPath = KwUtf8ToUtf16((dir.path() / "p.vlt").string());
  constexpr int32_t kLinks = 500;
  {
    VltMgr project(1);
    project.AddLayer(SampleLayer(u"本体").release());
    VltDb first;
    ASSERT_TRUE(first.LoadFile(table, &error, nullptr)) << error;
    for (int32_t i = 0; i < kLinks; ++i) {
      std::unique_ptr<VltDb> link = VltDb::Dup(&first, 1);
      link->SetPathName(table);
      link->SetModified(0);
      project.GetDbFolder()->AddItem(link.release());
    }
    ASSERT_TRUE(project.SaveFile(projectPath, &error, nullptr)) << error;
  }
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  ASSERT_GE(::inotify_add_watch(watcher, tablePath.c_str(), IN_OPEN), 0);
  VltMgr back(1);
  ASSERT_TRUE(back.LoadFile(projectPath, &error, nullptr)) << error;
  int32_t opens = 0;
  alignas(struct inotify_event) char events[64 * 1024];
  for (ssize_t n; (n = ::read(watcher, events, sizeof events)) > 0;)
    for (ssize_t at = 0; at < n; at += ssize_t(sizeof(struct inotify_event)) + reinterpret_cast<inotify_event*>(events + at)->len)
      ++opens;
  ::close(watcher);
  EXPECT_EQ(opens, 1);
  ASSERT_EQ(back.GetDbCount(), kLinks);
  const std::string content = trh_roundtrip::TableContent(*SampleTable());
  for (int32_t i : {0, 1, kLinks - 1}) {
    VltDb* db = back.GetDbBy(i, true);
    EXPECT_EQ(db->GetPathName(), table) << i;
    EXPECT_EQ(trh_roundtrip::TableContent(*db), content) << i;
  }
}

// A project keeps its list of moved files across saves: a layer stored under an old path
// and found through the list is found again after the project is saved and reopened.
TEST_F(RoundTripTest, ReSavingAProjectKeepsItsReadFileList) {
  int32_t error = 0;
  const KwString layerPath = KwUtf8ToUtf16((dir.path() / "道路.nav").string());
  ASSERT_TRUE(SampleLayer(u"道路")->SaveFile(layerPath, &error, nullptr)) << error;
  const KwString projectPath = KwUtf8ToUtf16((dir.path() / "p.vlt").string());
  const std::vector<KwString> list = {u"C:\\地図\\道路.nav", layerPath, u"D:\\old.nav", u"/srv/new.nav"};
  {
    VltMgr project(1);
    project.AddLayer(SampleLayer(u"本体").release());
    auto* linked = new VltLayer();
    ASSERT_TRUE(linked->LoadFile(layerPath, &error, nullptr)) << error;
    project.AddLayer(linked);
    project.PathAliases() = list;
    ASSERT_TRUE(project.SaveFile(projectPath, &error, nullptr)) << error;
  }
  VltLayer saved;
  ASSERT_TRUE(saved.LoadFile(layerPath, &error, nullptr)) << error;
  const std::string layer = LayerContent(saved);
  for (int round = 0; round < 2; ++round) {
    VltMgr back(1);
    ASSERT_TRUE(back.LoadFile(projectPath, &error, nullptr)) << round << " " << error;
    EXPECT_EQ(back.ReadFileList(), list) << round;
    ASSERT_EQ(back.GetLayerCount(), 2) << round;
    EXPECT_EQ(back.GetLayer(1)->GetPathName(), layerPath) << round;
    EXPECT_EQ(LayerContent(*back.GetLayer(1)), layer) << round;
    back.SetModified(1);
    ASSERT_TRUE(back.SaveFile(projectPath, &error, nullptr)) << round << " " << error;
  }
}

// The project's XML form keeps its keys, its folder titles as they are, and its links as
// links.
TEST_F(RoundTripTest, TheProjectXmlFormKeepsKeysTitlesAndLinks) {
  int32_t error = 0;
  const KwString layerPath = KwUtf8ToUtf16((dir.path() / "道路.nav").string());
  ASSERT_TRUE(SampleLayer(u"道路")->SaveFile(layerPath, &error, nullptr)) << error;
  VltMgr project(1);
  project.SetKey(u"作成者", u"測量課");
  project.GetLayerRoot()->SetTitle(u"道路&鉄道 <1>");
  project.AddLayer(SampleLayer(u"河川").release());
  auto* linked = new VltLayer();
  ASSERT_TRUE(linked->LoadFile(layerPath, &error, nullptr)) << error;
  project.AddLayer(linked);
  const KwString xml = KwUtf8ToUtf16((dir.path() / "計画.vltex").string());
  trh_roundtrip::ContentOptions xmlForm;
  xmlForm.grid = true;
  xmlForm.times = false;
  const std::string before = trh_roundtrip::ProjectContent(project, xmlForm);
  ASSERT_TRUE(project.SaveFile(xml, &error, nullptr)) << error;
  for (int round = 0; round < 2; ++round) {
    VltMgr back(1);
    ASSERT_TRUE(back.LoadFile(xml, &error, nullptr)) << error;
    EXPECT_EQ(back.GetLayerRoot()->GetTitle(), u"道路&鉄道 <1>") << round;
    EXPECT_EQ(back.GetLayer(1)->GetPathName(), layerPath) << round;
    EXPECT_EQ(trh_roundtrip::ProjectContent(back, xmlForm), before) << round;
    ASSERT_TRUE(back.SaveFile(xml, &error, nullptr)) << error;
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define TRH_ADDRESS_LIMIT_WORKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRH_ADDRESS_LIMIT_WORKS 0
#endif
#endif
#ifndef TRH_ADDRESS_LIMIT_WORKS
#define TRH_ADDRESS_LIMIT_WORKS 1
#endif

// Runs `read` in a child process whose address space may grow by `extraMiB` only: any
// allocation beyond that is refused, so a clean exit shows the peak stayed below it.
int ReadWithinAddressSpace(size_t extraMiB, const std::function<bool()>& read) {
  const pid_t child = ::fork();
  if (child == 0) {
    size_t pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(extraMiB) << 20);
    const struct rlimit cap = {limit, limit};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(3);
    ::_exit(read() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Declared counts size nothing before the bytes bear them out: a table document of a few
// hundred bytes declaring 2^31 - 1 records, and a layer naming item 2^31 - 1, read within
// 64 MiB of address space (the limit refuses any larger allocation).
TEST_F(RoundTripTest, SmallFilesDeclaringHugeCountsReadWithinSixtyFourMegabytes) {
  if (!TRH_ADDRESS_LIMIT_WORKS) GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
  const std::string table =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VltDb><Title>huge</Title><FieldDefs/>"
      "<Records Num=\"2147483647\"></Records></VltDb>\n";
  const std::string layer =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VltLayer><Pnts><Pnt ID=\"2147483647\" P=\"1,2,0\"/></Pnts>"
      "<Arcs><Arc ID=\"2147483000\" N1=\"2147483647\"><AP>0,0,0, 5,5,0</AP></Arc></Arcs>"
      "<PntDb><VltDb><FieldDefs><FieldDef Name=\"a\" Type=\"String\"/></FieldDefs>"
      "<Records Num=\"2147483647\"><Rec><Fd ID=\"1\">x</Fd></Rec></Records></VltDb></PntDb></VltLayer>\n";
  ASSERT_LT(table.size(), 1024u);
  ASSERT_LT(layer.size(), 1024u);
  EXPECT_EQ(ReadWithinAddressSpace(64,
                                   [&] {
                                     VltDb db;
                                     KwClearLastError();
                                     ReadXmlText(db, table);
                                     return db.GetRecordCount() == 0 && KwGetLastError().code == kKwErrTooLarge;
                                   }),
            0);
  EXPECT_EQ(ReadWithinAddressSpace(64,
                                   [&] {
                                     VltLayer l;
                                     ReadXmlText(l, layer);
                                     return l.CountPnts() == 1 && l.Pnts().Count == 1 &&
                                            l.GetDb(kVltKindPnt)->GetRecordCount() == 1;
                                   }),
            0);
}

// A small layer document of many fields and many items would grow every field to every
// item: the records the file does not hold are added only within "TableFillMaxMB".
TEST_F(RoundTripTest, RecordsAFileDoesNotHoldAreAddedWithinALimit) {
  KwWriteProfileInt(kKwLimitsSection, kKwLimitTableFillKey, 1);
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VltLayer><Pnts>";
  for (int i = 1; i <= 3000; ++i) doc += "<Pnt P=\"1,1,0\"/>";
  doc += "</Pnts><PntDb><VltDb><FieldDefs>";
  for (int i = 0; i < 300; ++i) doc += "<FieldDef Type=\"Real\"/>";
  doc += "</FieldDefs></VltDb></PntDb></VltLayer>\n";
  VltLayer l;
  KwClearLastError();
  ASSERT_TRUE(ReadXmlText(l, doc));
  EXPECT_EQ(l.CountPnts(), 3000);
  EXPECT_EQ(l.GetDb(kVltKindPnt)->GetFieldCount(), 300);
  EXPECT_EQ(l.GetDb(kVltKindPnt)->GetRecordCount(), 0);
  EXPECT_EQ(KwGetLastError().code, kKwErrTooLarge);
  // The default limit lets such a layer have its records.
  KwWriteProfileInt(kKwLimitsSection, kKwLimitTableFillKey, 0);
  VltLayer again;
  ASSERT_TRUE(ReadXmlText(again, doc));
  EXPECT_EQ(again.GetDb(kVltKindPnt)->GetRecordCount(), 3000);
}

// A table's font height comes back from the XML form as it went, whatever the height.
TEST_F(RoundTripTest, TableFontHeightsSurviveTheXmlForm) {
  for (int32_t height = 1; height <= 200; ++height) {
    VltDb db;
    LOGFONTW font = db.GetFont();
    font.lfHeight = -height;
    db.SetFont(font);
    VltDb back;
    ASSERT_TRUE(ReadXmlText(back, XmlText(db)));
    EXPECT_EQ(back.GetFont().lfHeight, -height);
  }
}

// Texts come back from the XML form as they went: blanks at either end, texts of blanks
// only, carriage returns and line ends, in the table's name, a field's name and heading,
// record values and the special rows.
TEST_F(RoundTripTest, TextsKeepTheirBlanksAndLineEndsThroughTheXmlForm) {
  const KwString texts[] = {u"  前後  ", u"   ", u" ", u"\t", u"\tb\r\nc\n", u"\r", u"行1\r\n行2", u"\n", u" a\n "};
  for (const KwString& text : texts) {
    SCOPED_TRACE(trh_roundtrip::Utf8(text));
    VltDb db;
    db.SetName(text.c_str());
    auto field = std::make_unique<VltDbField>(kVltTypeString);
    field->Name = text;
    field->Head = text;
    db.AddField(std::move(field));
    db.SetRecordCount(2);
    db.SetValueText(0, 1, text.c_str(), 0);
    db.SetValueText(0, -1, text.c_str(), 0);
    const std::string before = trh_roundtrip::TableContent(db);
    VltDb back;
    ASSERT_TRUE(ReadXmlText(back, XmlText(db)));
    const std::string after = trh_roundtrip::TableContent(back);
    EXPECT_TRUE(after == before) << trh_roundtrip::FirstDifference(before, after);
    KwString scratch;
    back.GetValueText(0, -1, scratch, 1000, false);
    EXPECT_EQ(scratch, text);
  }
}

// Columns that keep null flags: a value read into a record (as the XML reader does, into a
// cleared record) is a value, shown as it was, and an empty one stays null.
// The XML form writes values as the field shows them; a real the shown text does not give
// back exactly (cleaned digits, large magnitudes) keeps its value and does not drift.
TEST_F(RoundTripTest, RealValuesComeBackExactlyThroughTheXmlForm) {
  const double values[] = {7.2299201489530997e+156, 1.5066550202530902e+21, 123456.78901234567, 0.1, -2.5e-300, 3};
  VltDb db;
  auto field = std::make_unique<VltDbField>(kVltTypeReal);
  field->Name = u"面積";
  db.AddField(std::move(field));
  db.SetRecordCount(int32_t(std::size(values)));
  for (size_t i = 0; i < std::size(values); ++i) db.SetDouble(0, int32_t(i + 1), values[i]);
  VltDb once;
  ASSERT_TRUE(ReadXmlText(once, XmlText(db)));
  VltDb twice;
  ASSERT_TRUE(ReadXmlText(twice, XmlText(once)));
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(once.GetDouble(0, int32_t(i + 1)), values[i]);
    EXPECT_EQ(twice.GetDouble(0, int32_t(i + 1)), values[i]);
  }
  EXPECT_EQ(trh_roundtrip::TableContent(twice), trh_roundtrip::TableContent(db));
}

TEST_F(RoundTripTest, ValuesOfColumnsWithNullFlagsSurviveTheXmlForm) {
  const std::pair<int32_t, const char16_t*> cases[] = {{kVltTypeString, u"東京 駅"},
                                                       {kVltTypeInteger, u"-12"},
                                                       {kVltTypeReal, u"3.5"},
                                                       {kVltTypeString, u"x"}};
  VltDb db;
  for (const auto& [type, value] : cases) {
    auto field = std::make_unique<VltDbField>(type);
    field->Name = KwFormat(u"欄%d", db.GetFieldCount());
    field->StoreFlags = 1;
    db.AddField(std::move(field));
  }
  db.SetRecordCount(2);
  for (int32_t f = 0; f < db.GetFieldCount(); ++f) {
    db.ClearRecord(2);
    db.SetValueText(f, 1, cases[f].second, 0);
  }
  db.SetValueText(3, 1, u"", 0);  // emptied again: null
  const std::string before = trh_roundtrip::TableContent(db);
  VltDb back;
  ASSERT_TRUE(ReadXmlText(back, XmlText(db)));
  const std::string after = trh_roundtrip::TableContent(back);
  EXPECT_TRUE(after == before) << trh_roundtrip::FirstDifference(before, after);
  for (int32_t f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    KwString text;
    back.GetValueText(f, 1, text, 100, false);
    EXPECT_EQ(text.empty(), f == 3);
    EXPECT_EQ(back.GetField(f)->GetRecordFlag(1), f == 3 ? 1 : 0);
    EXPECT_EQ(back.GetField(f)->GetRecordFlag(2), 1);
  }
}

// Every setting a field holds comes back from the XML form, those the form's first lines
// have no attribute for included; a file without them reads every such setting at its
// default.
TEST_F(RoundTripTest, FieldSettingsSurviveTheXmlForm) {
  VltDb db;
  for (const int32_t type : {kVltTypeString, kVltTypeInteger, kVltTypeReal, kVltTypeDateTime}) {
    auto f = std::make_unique<VltDbField>(type);
    f->Name = KwFormat(u"欄%d", type);
    f->ZeroNul = f->AutoNumber = f->ShowEmpty = f->Html = f->CmykMode = f->ShowLinkKey = 1;
    f->Private = f->BlankMode = f->MarkWhite = f->Lock = f->StoreFlags = 1;
    f->ImeMode = 2;
    f->ExtraByte = 3;
    f->ModeEx = 5;
    f->CharSize = 24;
    f->CalcTrigger = 2;
    f->BlankChar = u'－';
    f->ExtraInt1 = 7;
    f->ExtraInt2 = -8;
    f->Flags = 0x41;
    f->Align = type == kVltTypeReal ? 7 : 2;
    f->Hide = {1, 0, 1, 0, 1, 1, 0, 1};
    f->AccessLevels = {1, 2, 3, 4};
    f->BackColorSet = 1;
    f->BackColor = 0x123456;
    f->DateTimeType = 0x2A;
    f->TrueText = u"はい";
    f->FalseText = u"";
    f->FreeText = u"自由 <記述>";
    f->OptionText = u"選択肢";
    f->Enum = {{1, u"一"}, {-2, u" 二 "}};
    f->LinkKeys[1] = {1, u"コード", u"番号", 0, 0};
    db.AddField(std::move(f));
  }
  const std::string before = trh_roundtrip::TableContent(db);
  const std::string xml = XmlText(db);
  VltDb back;
  ASSERT_TRUE(ReadXmlText(back, xml));
  const std::string after = trh_roundtrip::TableContent(back);
  EXPECT_TRUE(after == before) << trh_roundtrip::FirstDifference(before, after);

  // Without the fifth line of attributes (an older file) the settings are the defaults.
  std::string older = xml;
  for (size_t at; (at = older.find(" Lock=\"")) != std::string::npos;)
    older.erase(at, older.find('>', at) - at);
  VltDb old;
  ASSERT_TRUE(ReadXmlText(old, older));
  ASSERT_EQ(old.GetFieldCount(), 4);
  EXPECT_EQ(old.GetField(1)->ZeroNul, 0);
  EXPECT_EQ(old.GetField(1)->AutoNumber, 0);
  EXPECT_EQ(old.GetField(1)->TrueText, u"On");
  EXPECT_EQ(old.GetField(1)->Enum.size(), 2u);
}

// Layers, tables and projects the program writes reopen whole in every form they have.
TEST_F(RoundTripTest, WhatTheProgramSavesReopensWholeInEveryForm) {
  trh_roundtrip::ContentOptions xmlForm;
  xmlForm.grid = true;
  xmlForm.times = false;  // items never stamped are stamped when read
  std::unique_ptr<VltLayer> layer = SampleLayer(u"道路");
  const std::string layerContent = LayerContent(*layer);
  int32_t error = 0;
  for (const char* name : {"道路.nav", "道路.navzz", "道路.NAVEX"}) {
    const KwString path = KwUtf8ToUtf16((dir.path() / name).string());
    ASSERT_TRUE(layer->SaveFileAs(path, nullptr, 0, &error, nullptr)) << name << " " << error;
    EXPECT_TRUE(layer->GetSaveWarnings().empty()) << name;
    VltLayer back;
    ASSERT_TRUE(back.LoadFile(path, &error, nullptr)) << name << " " << error;
    const bool xml = std::string(name).ends_with("NAVEX");
    const std::string got = LayerContent(back, xml ? xmlForm : trh_roundtrip::ContentOptions{}),
                      want = LayerContent(*layer, xml ? xmlForm : trh_roundtrip::ContentOptions{});
    EXPECT_TRUE(got == want) << name << " " << trh_roundtrip::FirstDifference(want, got);
  }
  WriteSeed("FuzzRoundTripLayer", "layer.nav", Nav(*layer));
  WriteSeed("FuzzRoundTripLayer", "layer.navex", Bytes(XmlText(*layer)));
  WriteSeed("FuzzLayerNav", "roundtrip.nav", Nav(*layer));
  (void)layerContent;

  std::unique_ptr<VltDb> table = SampleTable();
  const std::string tableContent = trh_roundtrip::TableContent(*table);
  for (const char* name : {"台帳.raz", "台帳.ndvex"}) {
    const KwString path = KwUtf8ToUtf16((dir.path() / name).string());
    ASSERT_TRUE(table->SaveFileAs(path, nullptr, 0, &error, nullptr)) << name << " " << error;
    VltDb back;
    ASSERT_TRUE(back.LoadFile(path, &error, nullptr)) << name << " " << error;
    EXPECT_EQ(trh_roundtrip::TableContent(back), tableContent) << name;
    WriteSeed("FuzzRoundTripTable", std::string(name).ends_with("raz") ? "table.raz" : "table.ndvex",
              FileBytes(dir.path() / name));
  }

  // A project holding one layer and linking another and the table, beside it.
  VltMgr project(1);
  project.SetName(u"計画");
  project.SetRelativePaths(1);
  project.SetKey(u"作成者", u"測量課");
  project.AddLayer(SampleLayer(u"河川").release());
  auto* linked = new VltLayer();
  ASSERT_TRUE(linked->LoadFile(KwUtf8ToUtf16((dir.path() / "道路.nav").string()), &error, nullptr)) << error;
  project.AddLayer(linked);
  auto* linkedTable = new VltDb();
  ASSERT_TRUE(linkedTable->LoadFile(KwUtf8ToUtf16((dir.path() / "台帳.raz").string()), &error, nullptr)) << error;
  project.GetDbFolder()->AddItem(linkedTable);
  for (const char* name : {"計画.vlt", "計画.vltex"}) {
    const KwString path = KwUtf8ToUtf16((dir.path() / name).string());
    ASSERT_TRUE(project.SaveFileAs(path, nullptr, 0, &error, nullptr)) << name << " " << error;
    VltMgr back(1);
    ASSERT_TRUE(back.LoadFile(path, &error, nullptr)) << name << " " << error;
    const bool xml = std::string(name).ends_with("vltex");
    for (VltLayer* l : back.CollectLayers())
      if (l->GetLinkMode() == VltBase::kLinkNotLoaded) l->LoadLinked(0, nullptr);
    const std::string got = trh_roundtrip::ProjectContent(back, xml ? xmlForm : trh_roundtrip::ContentOptions{}),
                      want = trh_roundtrip::ProjectContent(project, xml ? xmlForm : trh_roundtrip::ContentOptions{});
    EXPECT_TRUE(got == want) << name << " " << trh_roundtrip::FirstDifference(want, got);
    WriteSeed("FuzzRoundTripProject", xml ? "project.vltex" : "project.vlt", FileBytes(dir.path() / name));
  }
}

}  // namespace
