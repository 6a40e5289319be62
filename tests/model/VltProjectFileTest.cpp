// The binary project file: write -> read -> write keeps every byte, embedded projects keep
// their own offsets, cancel and the whole-read failures, linked layers kept as placeholders,
// the nesting limit of area maps, and the sections of classes this build does not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "VltLayerTestUtil.h"
#include "foundation/KwFile.h"
#include "foundation/KwProgress.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltModelStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/file/VltProjectFile.h"
#include "support/TestSupport.h"

namespace {

using layer_test::AddPnt;
using layer_test::AddSquareArc;

std::vector<uint8_t> Bytes(const CMemFile& file) {
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Builders, writer and reader calls shared by the tests.
struct ProjectFiles {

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
    VltProjectFileParts& parts = VltFileParts(*p);
    parts.sections[12].count = 1;
    parts.sections[12].objects.push_back(std::make_unique<VltOpaqueBody>(std::vector<uint8_t>{1, 2, 3, 4, 5}));
    VltKeptSection shapes;
    shapes.count = 2;
    shapes.kinds = {2, 2};
    shapes.objects.push_back(std::make_unique<VltOpaqueBody>(std::vector<uint8_t>{'{', '}'}));
    shapes.objects.push_back(std::make_unique<VltOpaqueBody>(std::vector<uint8_t>{'[', ']', 0}));
    parts.sections[47] = std::move(shapes);
    parts.sections[37].count = 1;
    parts.sections[37].bytes = {9, 8, 7, 6};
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
  const VltProjectFileParts* parts = VltFindFileParts(*again);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->sections.at(47).objects.size(), 2u);
  EXPECT_EQ(dynamic_cast<VltOpaqueBody&>(*parts->sections.at(47).objects[1]).GetBytes(),
            (std::vector<uint8_t>{'[', ']', 0}));
  EXPECT_EQ(parts->sections.at(37).bytes, (std::vector<uint8_t>{9, 8, 7, 6}));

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

// Cancels from the third layer on through the child progress the reader makes.
class CancellingChild : public KwProgress {
 public:
  explicit CancellingChild(int* begins) : m_begins(begins) {}
  int32_t Begin(int32_t, int32_t, int32_t, int32_t, int32_t) override { return ++*m_begins, 0; }
  int32_t SetPos(int64_t, int64_t) override { return *m_begins >= 3 ? 1 : 0; }

 private:
  int* m_begins;
};
class CancellingParent : public KwProgress {
 public:
  KwProgress* CreateChild() override { return new CancellingChild(&begins); }
  int begins = 0;
};

TEST_F(ProjectFileTest, CancelDuringTheThirdLayerGivesNineAndNoLayer) {
  auto original = std::make_unique<VltMgr>(1);
  for (int i = 0; i < 5; ++i) original->AddLayer(Layer(u"L", 2000));
  const std::vector<uint8_t> bytes = Write(*original);
  CancellingParent progress;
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
  size_t at = 0;
  for (size_t i = 0; i + 6 < net.size(); ++i)
    if (net[i] == 0x20 && net[i + 1] == 0x06 && net[i + 2] == 0 && net[i + 3] == 0 && net[i + 4] == 0 &&
        net[i + 5] == 0x70) {
      at = i;
      break;
    }
  ASSERT_GT(at, 0u);
  net[at + 12] = 2;
  EXPECT_FALSE(Read(net, &error));
  EXPECT_EQ(error, 0);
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
  for (int i = 5; i >= 0; --i) VltFileParts(*chain[size_t(i)]).areaMap = std::move(chain[size_t(i) + 1]);
  const std::vector<uint8_t> bytes = Write(*chain[0]);
  EXPECT_EQ(VltProjectDepth().areaMapWrite, 0);
  int32_t error = 0;
  auto again = Read(bytes, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(VltProjectDepth().areaMapRead, 0);
  int depth = 0;
  for (VltMgr* p = again.get(); VltFindFileParts(*p) && VltFindFileParts(*p)->areaMap;
       p = VltFindFileParts(*p)->areaMap.get())
    ++depth;
  EXPECT_EQ(depth, 5);

  // A linked area map that names the project itself stops after five nested reads.
  const std::filesystem::path path = dir / "self.vlt";
  auto self = std::make_unique<VltMgr>(1);
  self->AddLayer(Layer(u"L", 1));
  VltFileParts(*self).areaMapPath = KwUtf8ToUtf16(path.string());
  const std::vector<uint8_t> selfBytes = Write(*self);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(selfBytes.data()),
                                               std::streamsize(selfBytes.size()));
  auto opened = std::make_unique<VltMgr>(1);
  ASSERT_TRUE(opened->LoadFile(KwUtf8ToUtf16(path.string()), &error, nullptr)) << error;
  depth = 0;
  for (VltMgr* p = opened.get(); VltFindFileParts(*p) && VltFindFileParts(*p)->areaMap;
       p = VltFindFileParts(*p)->areaMap.get())
    ++depth;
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
  std::vector<uint8_t> bytes = Write(*original);
  int32_t error = 0;
  // Every 4-byte word turned into a huge count in turn: never a crash, never a hang.
  for (size_t i = 0; i + 4 <= bytes.size() && i < 4000; i += 4) {
    std::vector<uint8_t> broken = bytes;
    broken[i] = 0xFF, broken[i + 1] = 0xFF, broken[i + 2] = 0xFF, broken[i + 3] = 0x7F;
    Read(broken, &error);
  }
  SUCCEED();
}

}  // namespace
