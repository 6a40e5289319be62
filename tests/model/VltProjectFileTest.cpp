// The binary project file: write -> read -> write keeps every byte, embedded projects keep
// their own offsets, cancel and the whole-read failures, linked layers kept as placeholders,
// the nesting limit of area maps, and the sections of classes this build does not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "VltLayerTestUtil.h"
#include "foundation/KwFile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwScript.h"
#include "model/base/GLLinkBase.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltKeptObject.h"
#include "model/eshape/VltEShape.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/project/file/VltProjectFile.h"
#include "model/shapes/TRShape.h"
#include "support/TestSupport.h"
#include "xml/KwXmlWrite.h"
#include "tests/model/ProjectTestFixture.h"

namespace {

using layer_test::AddPnt;
using layer_test::AddSquareArc;

// Where the project headers stand behind their info blocks (size 1568, version 0x7000):
// the outer project's first, then those of the projects embedded in it.
std::vector<size_t> HeadersAt(const std::vector<uint8_t>& b) {
  std::vector<size_t> found;
  for (size_t i = 0; i + 8 < b.size(); ++i)
    if (b[i] == 0x20 && b[i + 1] == 0x06 && b[i + 2] == 0 && b[i + 3] == 0 && b[i + 4] == 0 && b[i + 5] == 0x70)
      found.push_back(i);
  return found;
}

size_t HeaderAt(const std::vector<uint8_t>& b) {
  const std::vector<size_t> found = HeadersAt(b);
  return found.empty() ? 0 : found.front();
}

std::vector<uint8_t> Bytes(const CMemFile& file) {
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// The time comments of the bodies a project stores, pinned while the holder lives, so that
// writes made a minute apart still compare byte for byte.
struct PinnedCommentClock {
  PinnedCommentClock() {
    KwXmlSetCommentClock([]() -> int64_t { return 1700000000; });
  }
  ~PinnedCommentClock() { KwXmlSetCommentClock(nullptr); }
};

// Builders, writer and reader calls shared by the tests.
struct ProjectFiles {
  template <class T>
  static T* KeptItem(std::vector<uint8_t> bytes) {
    auto* item = new T();
    CMemFile file(bytes.data(), bytes.size(), 0);
    item->ExpectBodySize(int64_t(bytes.size()));
    item->ReadBody(file, nullptr, nullptr);
    return item;
  }
  static std::unique_ptr<VltBase> Kept(const char16_t* name, std::vector<uint8_t> bytes) {
    auto kept = std::make_unique<VltKeptObject>(name);
    CMemFile file(bytes.data(), bytes.size(), 0);
    kept->ExpectBodySize(int64_t(bytes.size()));
    kept->ReadBody(file, nullptr, nullptr);
    return kept;
  }

  static VltLayer* Layer(const char16_t* name, int items) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    for (int i = 0; i < items; ++i) AddPnt(*layer, {140.0 + i * 0.01, 35.0, 0});
    AddSquareArc(*layer, 139.0, 35.0, 0.5);
    return layer;
  }

  // A project with something in every section the project models, and a few kept ones.
  static std::unique_ptr<VltMgr> Sample() {
    auto p = std::make_unique<VltMgr>(1);
    p->SetName(u"サンプル");
    // The reader titles every root folder after the project, as a saved project has them.
    p->GetLayerRoot()->SetTitle(u"サンプル");
    p->GetRenderParamsFolder()->SetTitle(u"サンプル");
    p->GetDbFolder()->SetTitle(u"サンプル");
    p->GetBackgroundFolder()->SetTitle(u"サンプル");
    p->AddLayer(Layer(u"道路", 3));
    auto* sub = new VltFolder<VltLayer>();
    sub->SetTitle(u"下位");
    p->GetLayerRoot()->AddFolder(sub);
    sub->AddItem(Layer(u"建物", 2));
    p->AddLayer(Layer(u"河川", 1));
    p->SetCurrentLayer(1, true);
    auto* db = new VltDb();
    db->SetName(u"台帳");
    p->GetDbFolder()->AddItem(db);
    auto* set = new RenderParams();
    set->SetName(u"配色");
    p->AddRenderParams(set);
    auto* mode = new VltDispMode();
    mode->SetName(u"表示1");
    p->GetDispModeFolder()->AddItem(mode);
    p->SetMemo(u"メモ");
    p->SetKey(u"Key", u"Value");
    p->SetNamedText(u"Text", u"本文");
    p->Held().wideAreaImages = Kept(u"VltWai", {1, 2, 3, 4, 5});
    // Drawing-shape sets are read back as sets, an empty one too.
    auto drawing = std::make_unique<TRShape>();
    auto line = std::make_unique<TRShape::TRLine>();
    line->points = {{139.5, 35.25}, {139.75, 35.5}};
    line->name = u"道";
    drawing->AddElement(std::move(line));
    p->Held().shapes.push_back(std::move(drawing));
    p->Held().shapes.push_back(std::make_unique<TRShape>());
    auto* savedBy = new GLLinkBase();
    savedBy->Refresh();
    p->SetSavedBy(savedBy);
    p->GetSysEnv()->ApertureSize = 7.5;
    p->Held().quickShapes = Kept(u"VltQShape", {8, 9});
    // The free-drawing layer the project made, holding one element.
    auto point = std::make_unique<VltEShapePoint>(true);
    point->pos = {3, 4, 0};
    p->GetEShape()->AddElm(std::move(point));
    p->GetEShape()->AdoptOwnerCoordinates();  // aligned with the current layer, as a read one is
    // Objects of later subsystems in their folder trees: kept bodies and a linked one.
    VltHMeshItem* mesh = KeptItem<VltHMeshItem>({1, 1, 1});
    mesh->SetScaleDispControl({1, 1000.0f, 50000.0f});
    p->AddHMeshMgr(mesh);
    VltHMeshItem* linkedMesh = new VltHMeshItem();
    linkedMesh->SetPathName(u"/data/mesh.hmg");
    p->AddHMeshMgr(linkedMesh);
    p->AddTin(KeptItem<VltTinItem>({2, 2}));
    p->AddPicture(KeptItem<VltPictureItem>({3, 3, 3, 3}));
    p->GetPrintInfoFolder()->AddItem(KeptItem<VltPrintInfoItem>({4}));
    // A section of a class this build has no place for stays with the file's parts.
    VltKeptSection overlays;
    overlays.count = 2;
    overlays.kinds = {0, 1};
    overlays.objects.emplace_back();
    overlays.objects.push_back(Kept(u"", {7, 7, 7}));
    VltFileParts(*p).sections[46] = std::move(overlays);
    return p;
  }

  static std::vector<uint8_t> Write(VltMgr& p, size_t lead = 0) {
    CMemFile file;
    std::vector<uint8_t> pad(lead, 0xAB);
    if (lead) file.Write(pad.data(), uint32_t(lead));
    int32_t error = 0;
    EXPECT_TRUE(p.WriteBody(file, &error, nullptr)) << error;
    return Bytes(file);
  }

  static std::unique_ptr<VltMgr> Read(std::vector<uint8_t> bytes, int32_t* error, size_t at = 0,
                                      KwProgress* progress = nullptr) {
    auto p = std::make_unique<VltMgr>(1);
    CMemFile file(bytes.data(), bytes.size(), 0);
    file.Seek(int64_t(at), CFile::begin);
    if (!p->ReadBody(file, error, progress)) return nullptr;
    return p;
  }
};

class ProjectFileTest : public ::testing::Test, public ProjectFiles {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    const KwString ini = KwUtf8ToUtf16((dir / "App.ini").string());
    KwSetProfilePath(ini.c_str());
  }

  Runtime runtime;
  trh_test::TempDir dir;
};

TEST_F(ProjectFileTest, WriteReadWriteGivesTheSameBytes) {
  const PinnedCommentClock pinned;
  auto original = Sample();
  const std::vector<uint8_t> first = Write(*original);
  ASSERT_EQ(int32_t(first[0]) | first[1] << 8, int32_t(VltInfoBlock::kHeadSize));
  int32_t error = -1;
  auto again = Read(first, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(error, 0);
  EXPECT_EQ(again->GetName(), u"サンプル");
  EXPECT_EQ(again->GetLayerCount(), 3);
  EXPECT_EQ(again->GetLayerRoot()->GetChild(0)->GetTitle(), u"下位");
  EXPECT_EQ(again->GetLayerRoot()->GetChild(0)->GetItemAt(0)->GetName(), u"建物");
  EXPECT_EQ(again->GetCurrentLayer()->GetName(), u"河川");
  EXPECT_EQ(again->GetDbFolder()->GetItemAt(0)->GetName(), u"台帳");
  EXPECT_EQ(again->GetRenderParamsFolder()->GetItemCount(kVltFolderWholeTree), 1);
  EXPECT_EQ(again->GetDispModeFolder()->GetItemAt(0)->GetName(), u"表示1");
  EXPECT_EQ(again->GetMemo(), u"メモ");
  EXPECT_EQ(again->GetKey(u"Key"), u"Value");
  EXPECT_FALSE(again->IsModified());
  ASSERT_EQ(again->Held().shapes.size(), 2u);
  auto* drawing = dynamic_cast<TRShape*>(again->Held().shapes[0].get());
  ASSERT_TRUE(drawing);
  ASSERT_EQ(drawing->GetElementCount(), 1);
  EXPECT_EQ(drawing->GetElement(1)->name, u"道");
  auto* empty = dynamic_cast<TRShape*>(again->Held().shapes[1].get());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetElementCount(), 0);
  ASSERT_TRUE(again->Held().wideAreaImages);
  ASSERT_TRUE(again->GetSavedBy());
  EXPECT_EQ(again->GetSavedBy()->SaveTime, original->GetSavedBy()->SaveTime);
  EXPECT_EQ(again->GetSysEnv()->ApertureSize, 7.5);
  ASSERT_TRUE(again->Held().quickShapes && again->Held().freeDrawing);
  EXPECT_EQ(dynamic_cast<VltKeptObject&>(*again->Held().quickShapes).GetBody(), (std::vector<uint8_t>{8, 9}));
  ASSERT_TRUE(again->GetEShape());
  ASSERT_TRUE(again->GetEShape()->GetElm(1));
  EXPECT_EQ(again->GetEShape()->GetElm(1)->uID, original->GetEShape()->GetElm(1)->uID);
  ASSERT_EQ(again->GetHMeshMgrCount(), 2);
  EXPECT_EQ(again->GetHMeshMgrAt(0)->GetScaleDispControl(), (ScaleDispControl{1, 1000.0f, 50000.0f}));
  EXPECT_EQ(again->GetHMeshMgrAt(0)->GetBody(), (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(again->GetHMeshMgrAt(1)->GetPathName(), u"/data/mesh.hmg");
  EXPECT_EQ(again->GetTinCount(), 1);
  EXPECT_EQ(again->GetPictureCount(), 1);
  EXPECT_EQ(again->GetPrintInfoFolder()->GetItemCount(kVltFolderWholeTree), 1);
  const VltProjectFileParts* parts = VltFindFileParts(*again);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->sections.at(46).objects.size(), 2u);
  EXPECT_FALSE(parts->sections.at(46).objects[0]);

  // Layer bodies carry run-time ids, so the bytes match from a fresh process only.
  EXPECT_EQ(Write(*again).size(), first.size());
}

// Each step in a process state of its own, as saving and opening in separate sessions.
template <class F>
std::vector<uint8_t> InFreshRuntime(F&& step) {
  Runtime fresh;
  KwFoundationStartup(fresh);
  VltModelStartup(fresh);
  return step();
}

TEST(ProjectFileRoundTrip, WriteReadWriteGivesIdenticalBytes) {
  using F = ProjectFiles;
  const PinnedCommentClock pinned;
  const std::vector<uint8_t> saved = InFreshRuntime([] { return F::Write(*F::Sample()); });
  const std::vector<uint8_t> first = InFreshRuntime([&] {
    int32_t error = 0;
    auto p = F::Read(saved, &error);
    EXPECT_TRUE(p) << error;
    return p ? F::Write(*p) : std::vector<uint8_t>{};
  });
  const std::vector<uint8_t> second = InFreshRuntime([&] {
    int32_t error = 0;
    auto p = F::Read(first, &error);
    EXPECT_TRUE(p) << error;
    return p ? F::Write(*p) : std::vector<uint8_t>{};
  });
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
}

TEST_F(ProjectFileTest, AProjectEmbeddedAtOffset5000Reads) {
  const PinnedCommentClock pinned;
  auto original = Sample();
  const std::vector<uint8_t> plain = Write(*original);
  const std::vector<uint8_t> embedded = Write(*original, 5000);
  // Offsets are relative to the project start: the bytes after the lead are the same.
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), embedded.begin() + 5000));
  int32_t error = -1;
  auto again = Read(embedded, &error, 5000);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->GetLayerCount(), 3);

  // A failed recognition leaves the file where the project was to start.
  std::vector<uint8_t> junk(6000, 0x11);
  auto p = std::make_unique<VltMgr>(1);
  CMemFile file(junk.data(), junk.size(), 0);
  file.Seek(5000, CFile::begin);
  EXPECT_FALSE(p->ReadBody(file, &error, nullptr));
  EXPECT_EQ(file.GetPosition(), 5000u);
}

TEST_F(ProjectFileTest, CancelDuringTheThirdLayerGivesNineAndNoLayer) {
  auto original = std::make_unique<VltMgr>(1);
  for (int i = 0; i < 5; ++i) original->AddLayer(Layer(u"L", 2000));
  const std::vector<uint8_t> bytes = Write(*original);
  model_test::StopAtThird progress;
  int32_t error = 0;
  auto p = std::make_unique<VltMgr>(1);
  CMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
  EXPECT_FALSE(p->ReadBody(file, &error, &progress));
  EXPECT_EQ(error, 9);
  EXPECT_EQ(p->GetLayerCount(), 0);
  EXPECT_EQ(progress.begins, 3);
}

TEST_F(ProjectFileTest, NoLayersGives1010AndTheNetworkFlagIsNeverFollowed) {
  auto empty = std::make_unique<VltMgr>(1);
  const std::vector<uint8_t> bytes = Write(*empty);
  int32_t error = 0;
  EXPECT_FALSE(Read(bytes, &error));
  EXPECT_EQ(error, 1010);

  // Without the layer bit the same file reads.
  auto p = std::make_unique<VltMgr>(1);
  CMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
  EXPECT_EQ(p->_Read(file, &error, nullptr, kVltMaskAll & ~kVltBitLayers), 1);

  // The network-project flag sits at offset 12 of the header behind the info block.
  auto full = Sample();
  std::vector<uint8_t> net = Write(*full);
  const size_t at = HeaderAt(net);
  ASSERT_GT(at, 0u);
  net[at + 12] = 2;
  EXPECT_FALSE(Read(net, &error));
  EXPECT_EQ(error, kVltErrBroken);  // a failure never answers "no error"
  net[at + 12] = 1;
  EXPECT_FALSE(Read(net, &error));
  EXPECT_EQ(error, 100);
}

TEST_F(ProjectFileTest, AMissingLinkedLayerStaysAsAPlaceholderWithItsPath) {
  auto original = std::make_unique<VltMgr>(1);
  original->AddLayer(Layer(u"本体", 1));
  auto* linked = new VltLayer();
  const KwString missing = KwUtf8ToUtf16((dir / "gone.nav").string());
  linked->SetPathName(missing);
  original->AddLayer(linked);
  const std::vector<uint8_t> first = Write(*original);
  int32_t error = 0;
  auto again = Read(first, &error);
  ASSERT_TRUE(again) << error;
  ASSERT_EQ(again->GetLayerCount(), 2);
  EXPECT_EQ(again->GetLayer(1)->GetPathName(), missing);
  ASSERT_EQ(again->GetFileStates().size(), 1u);
  EXPECT_EQ(again->GetFileStates()[0].kind, 2);
  EXPECT_EQ(again->GetFileStates()[0].found, 0);
  // Saved again, the link is the same.
  auto third = Read(Write(*again), &error);
  ASSERT_TRUE(third) << error;
  EXPECT_EQ(third->GetLayer(1)->GetPathName(), missing);
}

TEST_F(ProjectFileTest, LinkedFilesOutsideTheProjectFolderWaitForApproval) {
  const KwString project = KwUtf8ToUtf16((dir / "a" / "p.vlt").string());
  EXPECT_TRUE(VltMayReadLinked(project, KwUtf8ToUtf16((dir / "a" / "sub" / "l.nav").string())));
  EXPECT_FALSE(VltMayReadLinked(project, KwUtf8ToUtf16((dir / "b" / "l.nav").string())));
  EXPECT_FALSE(VltMayReadLinked(project, u"http://example.com/l.nav"));
  EXPECT_FALSE(VltMayReadLinked(project, u"\\\\server\\share\\l.nav"));
  VltSetLinkApproval([](const KwString&, const KwString&) { return true; });
  EXPECT_TRUE(VltMayReadLinked(project, KwUtf8ToUtf16((dir / "b" / "l.nav").string())));
  EXPECT_FALSE(VltMayReadLinked(project, u"https://example.com/l.nav"));
  VltSetLinkApproval(nullptr);
}

TEST_F(ProjectFileTest, AreaMapsNestAtMostFiveDeep) {
  // Seven projects, each the area map of the one before: five carry one, the sixth none.
  std::vector<std::unique_ptr<VltMgr>> chain;
  for (int i = 0; i < 7; ++i) {
    chain.push_back(std::make_unique<VltMgr>(1));
    chain.back()->AddLayer(Layer(u"L", 1));
  }
  for (int i = 5; i >= 0; --i) chain[size_t(i)]->SetAreaMap(chain[size_t(i) + 1].release());
  const std::vector<uint8_t> bytes = Write(*chain[0]);
  EXPECT_EQ(VltProjectDepth().areaMapWrite, 0);
  int32_t error = 0;
  auto again = Read(bytes, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(VltProjectDepth().areaMapRead, 0);
  int depth = 0;
  for (VltMgr* p = again->GetAreaMap(); p; p = p->GetAreaMap()) ++depth;
  EXPECT_EQ(depth, 5);

  // A linked area map that names the project itself stops after five nested reads.
  const std::filesystem::path path = dir / "self.vlt";
  auto self = std::make_unique<VltMgr>(1);
  self->AddLayer(Layer(u"L", 1));
  auto* link = new VltMgr(1);
  link->SetPathName(KwUtf8ToUtf16(path.string()));
  self->SetAreaMap(link);
  const std::vector<uint8_t> selfBytes = Write(*self);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(selfBytes.data()), std::streamsize(selfBytes.size()));
  auto opened = std::make_unique<VltMgr>(1);
  ASSERT_TRUE(opened->LoadFile(KwUtf8ToUtf16(path.string()), &error, nullptr)) << error;
  depth = 0;
  for (VltMgr* p = opened->GetAreaMap(); p; p = p->GetAreaMap()) ++depth;
  EXPECT_EQ(depth, 5);
  EXPECT_EQ(VltProjectDepth().areaMapRead, 0);
}

TEST_F(ProjectFileTest, BackgroundProjectsKeepTheirDisplayModesAndMissingFiles) {
  auto original = Sample();
  auto* embedded = new VltMgr(1);
  embedded->SetName(u"背景");
  embedded->AddLayer(Layer(u"B", 1));
  original->GetBackgroundFolder()->AddItem(embedded);
  auto* linked = new VltMgr(1);
  linked->SetPathName(KwUtf8ToUtf16((dir / "missing.vlt").string()));
  original->GetBackgroundFolder()->AddItem(linked);
  const std::vector<uint8_t> first = Write(*original);
  int32_t error = 0;
  auto again = Read(first, &error);
  ASSERT_TRUE(again) << error;
  ASSERT_EQ(again->GetBackgroundFolder()->GetItemCount(kVltFolderWholeTree), 2);
  EXPECT_EQ(again->GetBackgroundFolder()->GetItemAt(0)->GetLayerCount(), 1);
  VltMgr* kept = again->GetBackgroundFolder()->GetItemAt(1);
  EXPECT_TRUE(kept->IsReadOnly());
  EXPECT_EQ(kept->GetPathName(), KwUtf8ToUtf16((dir / "missing.vlt").string()));
}

TEST_F(ProjectFileTest, CountsBeyondTheSectionAreRefused) {
  auto original = Sample();
  const std::vector<uint8_t> bytes = Write(*original);
  const size_t at = HeaderAt(bytes);
  ASSERT_GT(at, 0u);
  VltProjectHeader header;
  ASSERT_TRUE(header.Parse(&bytes[at], bytes.size() - at));
  auto huge = [](std::vector<uint8_t>& b, size_t i) { vlt_le::Put32(&b[i], 0x7FFFFFFFu); };
  // A section count the section cannot hold: the section's table is refused and said so
  // (the layers' refusal leaves a project without layers, which fails as such).
  struct Case {
    int entry;
    int32_t fails;  // the read's code, 0 when the project opens without the section
  } cases[] = {
      {kVltEntryLayers, kVltErrNoLayers}, {kVltEntryDbs, 0}, {kVltEntryRenderParams, 0}, {kVltEntryDispModes, 0}};
  for (const Case& c : cases) {
    ASSERT_GT(header.dir[size_t(c.entry)].count, 0) << c.entry;
    std::vector<uint8_t> broken = bytes;
    huge(broken, c.entry == kVltEntryLayers ? size_t(header.dir[size_t(c.entry)].offset) + 8
                                            : at + size_t(kVltProjectDirOffset) + size_t(c.entry) * _FILEPTR::kSize);
    int32_t error = -1;
    KwClearLastError();
    auto read = Read(broken, &error);
    EXPECT_EQ(read == nullptr, c.fails != 0) << c.entry;
    EXPECT_EQ(error, c.fails) << c.entry;
    if (!read) {
      EXPECT_EQ(KwGetLastError().status, c.fails) << c.entry;
    } else {
      EXPECT_NE(KwGetLastError().message.find(u"more than it holds"), KwString::npos) << c.entry;
      ASSERT_FALSE(read->GetFileStates().empty()) << c.entry;
      EXPECT_EQ(read->GetFileStates().back().kind, 1000 + c.entry);
      EXPECT_EQ(read->GetFileStates().back().error, kVltErrBroken);
    }
  }
  // Any word made huge: a read that fails says why, and one that opens holds no more
  // layers or tables than were written.
  for (size_t i = 0; i + 4 <= bytes.size() && i < 4000; i += 4) {
    std::vector<uint8_t> broken = bytes;
    huge(broken, i);
    int32_t error = 0;
    auto read = Read(broken, &error);
    if (!read) {
      EXPECT_NE(error, kVltErrNone) << i;
    } else {
      EXPECT_LE(read->GetLayerCount(), original->GetLayerCount()) << i;
      EXPECT_LE(read->GetDbFolder()->GetItemCount(kVltFolderWholeTree),
                original->GetDbFolder()->GetItemCount(kVltFolderWholeTree))
          << i;
    }
  }
}

}  // namespace

namespace {

TEST_F(ProjectFileTest, FolderTreesDeeperThanTheLimitAreCutOffAndNothingIsLost) {
  auto original = std::make_unique<VltMgr>(1);
  VltFolder<VltLayer>* folder = original->GetLayerRoot();
  for (int i = 0; i < 300; ++i) {
    auto* child = new VltFolder<VltLayer>();
    folder->AddFolder(child);
    folder = child;
  }
  // The layer sits in the deepest folder: it comes back in the root, never lost.
  folder->AddItem(Layer(u"深い", 1));
  int32_t error = 0;
  auto again = Read(Write(*original), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->GetLayerCount(), 1);
  EXPECT_LE(again->GetLayerRoot()->GetFolderCount(kVltFolderWholeTree), 256);
}

}  // namespace

namespace {

TEST_F(ProjectFileTest, AHalfReadLayerIsReportedAndLeftOut) {
  auto original = std::make_unique<VltMgr>(1);
  original->AddLayer(Layer(u"良", 1));
  original->AddLayer(Layer(u"壊", 1));
  std::vector<uint8_t> bytes = Write(*original);
  const size_t at = HeaderAt(bytes);
  ASSERT_GT(at, 0u);
  VltProjectHeader header;
  ASSERT_TRUE(header.Parse(&bytes[at], bytes.size() - at));
  // The second item of the layer table: its body begins 64 bytes after its block.
  const size_t itemAt = size_t(header.dir[1].offset) + 64 + _FILEPTR::kSize;
  const int64_t itemOffset = int64_t(vlt_le::Get64(&bytes[itemAt + 16]));
  const size_t body = size_t(itemOffset) + 64;
  for (size_t i = body + 200; i < body + 2000 && i < bytes.size(); ++i) bytes[i] = 0xEE;
  int32_t error = 0;
  auto again = Read(bytes, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->GetLayerCount(), 1);
  EXPECT_EQ(again->GetLayer(0)->GetName(), u"良");
  ASSERT_EQ(again->GetFileStates().size(), 1u);
  EXPECT_EQ(again->GetFileStates()[0].kind, 2);
  EXPECT_EQ(again->GetFileStates()[0].found, 0);
  EXPECT_NE(again->GetFileStates()[0].error, 0);
}

}  // namespace

namespace {

TEST_F(ProjectFileTest, LinkedLayersBesideTheProjectLoadFullyOrOnDemand) {
  std::filesystem::create_directories(dir / "sub");
  const KwString layerPath = KwUtf8ToUtf16((dir / "sub" / "a.nav").string());
  const KwString projectPath = KwUtf8ToUtf16((dir / "p.vlt").string());
  {
    std::unique_ptr<VltLayer> file(Layer(u"外部", 5));
    int32_t error = 0;
    ASSERT_TRUE(file->SaveFile(layerPath, &error, nullptr)) << error;
  }
  for (int onDemand = 0; onDemand < 2; ++onDemand) {
    auto original = std::make_unique<VltMgr>(1);
    original->SetRelativePaths(1);
    original->SetLinkedLayerOption(onDemand);
    auto* linked = new VltLayer();
    linked->SetPathName(layerPath);
    linked->SetStatus(0);
    original->AddLayer(linked);
    int32_t error = 0;
    ASSERT_TRUE(original->SaveFile(projectPath, &error, nullptr)) << error;

    auto opened = std::make_unique<VltMgr>(1);
    ASSERT_TRUE(opened->LoadFile(projectPath, &error, nullptr)) << error;
    ASSERT_EQ(opened->GetLayerCount(), 1);
    ASSERT_EQ(opened->GetFileStates().size(), 1u);
    const VltFileStatus& state = opened->GetFileStates()[0];
    EXPECT_EQ(state.found, 1) << state.error;
    EXPECT_EQ(state.resolvedPath, layerPath);
    // Stored relative to the project file.
    EXPECT_EQ(state.storedPath.find(u"a.nav") + 5, state.storedPath.size());
    EXPECT_NE(state.storedPath, layerPath);
    VltLayer* layer = opened->GetLayer(0);
    if (onDemand) {
      EXPECT_EQ(layer->GetLinkMode(), VltBase::kLinkNotLoaded);
    } else {
      EXPECT_EQ(layer->Pnts().Count, 5);
    }
  }
}

}  // namespace

namespace {

TEST_F(ProjectFileTest, SavingAsVltlWritesTheNetworkFormOnlyWithConnectionParameters) {
  for (int withParams = 0; withParams < 2; ++withParams) {
    auto p = Sample();
    if (withParams) p->GetNetParams(true);
    const KwString path = KwUtf8ToUtf16((dir / "n.vltl").string());
    int32_t error = 0;
    ASSERT_TRUE(p->SaveFile(path, &error, nullptr)) << error;
    std::ifstream in(dir / "n.vltl", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = HeaderAt(bytes);
    ASSERT_GT(at, 0u);
    EXPECT_EQ(bytes[at + 12], withParams ? 1 : 0);
    VltProjectHeader header;
    ASSERT_TRUE(header.Parse(&bytes[at], bytes.size() - at));
    EXPECT_EQ(header.dir[1].count > 0, !withParams);  // the network form has no layers
  }
}

}  // namespace

namespace {

TEST_F(ProjectFileTest, AnAliasListClaimingMorePairsThanItsBytesReadsWhatIsThere) {
  auto original = Sample();
  original->PathAliases() = {u"C:\\data\\a.nav", u"/home/u/a.nav"};
  std::vector<uint8_t> bytes = Write(*original);
  const size_t at = HeaderAt(bytes);
  ASSERT_GT(at, 0u);
  const size_t entry = at + kVltProjectDirOffset + 20 * _FILEPTR::kSize;
  vlt_le::Put32(&bytes[entry], 0x7FFFFFFF);
  vlt_le::Put64(&bytes[entry + 8], uint64_t(1) << 40);
  int32_t error = 0;
  auto again = Read(bytes, &error);
  ASSERT_TRUE(again) << error;
  ASSERT_GE(again->ReadFileList().size(), 2u);
  EXPECT_EQ(again->ReadFileList()[0], u"C:\\data\\a.nav");
  EXPECT_EQ(again->ReadFileList()[1], u"/home/u/a.nav");
  EXPECT_LT(again->ReadFileList().size(), bytes.size() / 4);
}

}  // namespace

namespace {

TEST_F(ProjectFileTest, TheSavedByRecordIsWrittenAndReadUnderOneMaskBit) {
  auto original = Sample();
  const uint32_t savedByBit = 1u << 24;
  // Written and read under its own bit, whatever the neighbouring bits say.
  for (const uint32_t mask : {kVltMaskAll, kVltMaskAll & ~(1u << 25), kVltMaskAll & ~savedByBit}) {
    CMemFile out;
    int32_t error = 0;
    ASSERT_TRUE(original->_Write(out, &error, nullptr, mask)) << error;
    std::vector<uint8_t> bytes = Bytes(out);
    auto p = std::make_unique<VltMgr>(1);
    CMemFile in(bytes.data(), bytes.size(), 0);
    ASSERT_TRUE(p->_Read(in, &error, nullptr, mask)) << error;
    EXPECT_EQ(p->GetSavedBy() != nullptr, (mask & savedByBit) != 0) << std::hex << mask;
  }
}

TEST_F(ProjectFileTest, ABrokenEmbeddedBackgroundProjectIsReportedAndLeftOut) {
  auto original = Sample();
  auto* full = new VltMgr(1);
  full->AddLayer(Layer(u"B", 1));
  original->GetBackgroundFolder()->AddItem(full);
  // A background project without layers is read in full and kept as it was saved.
  auto* empty = new VltMgr(1);
  empty->SetName(u"空");
  original->GetBackgroundFolder()->AddItem(empty);
  std::vector<uint8_t> bytes = Write(*original);
  int32_t error = 0;
  auto again = Read(bytes, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->GetBackgroundFolder()->GetItemCount(kVltFolderWholeTree), 2);
  EXPECT_TRUE(again->GetFileStates().empty());

  const std::vector<size_t> headers = HeadersAt(bytes);
  ASSERT_EQ(headers.size(), 3u);
  bytes[headers[1]] = 0;  // the first background project's header no longer reads
  again = Read(bytes, &error);
  ASSERT_TRUE(again) << error;
  ASSERT_EQ(again->GetBackgroundFolder()->GetItemCount(kVltFolderWholeTree), 1);
  EXPECT_EQ(again->GetBackgroundFolder()->GetItemAt(0)->GetName(), u"空");
  ASSERT_EQ(again->GetFileStates().size(), 1u);
  EXPECT_EQ(again->GetFileStates()[0].kind, 1);
  EXPECT_EQ(again->GetFileStates()[0].found, 0);
  EXPECT_NE(again->GetFileStates()[0].error, 0);
}

}  // namespace

namespace {

TEST_F(ProjectFileTest, ALinkedScriptOutsideTheProjectFolderIsNeitherReadNorOverwritten) {
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "out");
  const KwString projectPath = KwUtf8ToUtf16((dir / "a" / "p.vlt").string());
  const KwString scriptPath = KwUtf8ToUtf16((dir / "out" / "macro.txt").string());
  {
    auto original = std::make_unique<VltMgr>(1);
    original->AddLayer(Layer(u"L", 1));
    original->SetScriptText(u"secret()", 0);
    original->SetScriptFile(scriptPath, 1);
    int32_t error = 0;
    ASSERT_TRUE(original->SaveFile(projectPath, &error, nullptr)) << error;
  }
  auto scriptOnDisk = [&] {
    KwString text;
    EXPECT_TRUE(KwReadScriptFile(scriptPath.c_str(), text, nullptr));
    return text;
  };
  ASSERT_EQ(scriptOnDisk(), u"secret()");

  // Opened and saved again: the link stays, the outside file is neither read nor written.
  for (int pass = 0; pass < 2; ++pass) {
    auto opened = std::make_unique<VltMgr>(1);
    int32_t error = 0;
    ASSERT_TRUE(opened->LoadFile(projectPath, &error, nullptr)) << error;
    EXPECT_TRUE(opened->GetScriptText().empty());
    EXPECT_EQ(opened->GetScriptFilePath(), scriptPath);
    ASSERT_FALSE(opened->GetFileStates().empty());
    EXPECT_EQ(opened->GetFileStates().back().kind, 21);
    EXPECT_EQ(opened->GetFileStates().back().found, 0);
    ASSERT_TRUE(opened->SaveFile(projectPath, &error, nullptr)) << error;
    EXPECT_EQ(scriptOnDisk(), u"secret()");
  }

  // With the user's approval the file is read.
  VltSetLinkApproval([](const KwString&, const KwString&) { return true; });
  auto approved = std::make_unique<VltMgr>(1);
  int32_t error = 0;
  EXPECT_TRUE(approved->LoadFile(projectPath, &error, nullptr)) << error;
  VltSetLinkApproval(nullptr);
  EXPECT_EQ(approved->GetScriptText(), u"secret()");
}

}  // namespace
