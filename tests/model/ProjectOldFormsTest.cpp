// Project files of the version-5 and version-4 forms, built byte by byte from their
// layouts: headers and passwords, layers in folders (with a missing file among them), the
// environment block, attached data, the script, area-map nesting and background projects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwStartup.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/project/VltNetConsent.h"
#include "model/project/legacy/VltProjectV5.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "tests/model/OldProjectFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using trh_test::AddLinkedLayers;
using trh_test::Bytes;
using trh_test::ContainerHeader;
using trh_test::V5;

class ProjectOldFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    project = std::make_unique<VltMgr>(0);
  }
  KwString P(const std::string& name) const { return KwUtf8ToUtf16((dir / name).string()); }
  // A current-form layer file of one name in the test folder.
  void LayerFile(const std::string& name) {
    VltLayer layer;
    layer.SetName(KwUtf8ToUtf16(name).c_str());
    ASSERT_TRUE(layer.SaveFileAs(P(name + ".nav"), nullptr, 0, nullptr, nullptr));
  }
  // Writes the bytes as a project file and reads it with the version-5 entry.
  int32_t ReadV5(const std::vector<uint8_t>& bytes, int32_t* error, VltMgr* into = nullptr,
                 const std::string& name = "old.vlt") {
    trh_test::WriteFileBytes(dir / name, std::string(bytes.begin(), bytes.end()));
    KwFile file;
    EXPECT_TRUE(file.Open(P(name), CFile::modeRead));
    return (into ? into : project.get())->ReadProjectV5(file, error, nullptr);
  }
  void AddLayers(V5& v5) { AddLinkedLayers(v5, {"A.nav", "missing.nav", "C.nav"}); }

  Runtime runtime;
  trh_test::TempDir dir;
  std::unique_ptr<VltMgr> project;
};

}  // namespace

TEST_F(ProjectOldFormsTest, Version5LayersKeepTheirFoldersPastAMissingFile) {
  LayerFile("A");
  LayerFile("C");
  V5 v5;
  const size_t name = v5.img.End();
  v5.img.Text(name, "Town");
  v5.Entry(0, 5, name);
  AddLayers(v5);
  int32_t error = -1;
  ASSERT_EQ(ReadV5(v5.img.b, &error), 1) << error;
  EXPECT_EQ(error, 0);
  EXPECT_EQ(project->GetName(), u"Town");
  VltFolder<VltLayer>& root = *project->GetLayerRoot();
  ASSERT_EQ(root.GetOwnItemCount(), 1);
  EXPECT_EQ(root.GetItemAt(0)->GetName(), u"A");
  ASSERT_EQ(root.GetChildCount(), 1);
  // The missing file's place in "Sub" stays taken: "C" is still in it.
  EXPECT_EQ(root.GetFolderAt(0)->GetTitle(), u"Sub");
  ASSERT_EQ(root.GetFolderAt(0)->GetOwnItemCount(), 1);
  EXPECT_EQ(root.GetFolderAt(0)->GetItemAt(0)->GetName(), u"C");
  const auto& states = project->GetFileStates();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].found, 1);
  EXPECT_EQ(states[1].found, 0);
  EXPECT_EQ(states[1].kind, 2);
  EXPECT_EQ(states[1].storedPath, u"missing.nav");
  EXPECT_EQ(states[2].found, 1);
  EXPECT_EQ(project->GetCurrentLayer()->GetName(), u"C");
  EXPECT_EQ(project->GetFormatVersion(), 500);
  EXPECT_FALSE(project->IsModified());
}

TEST_F(ProjectOldFormsTest, Version5SectionsEnvironmentAttachedDataAndScript) {
  LayerFile("A");
  LayerFile("C");
  V5 v5;
  AddLayers(v5);
  // The environment block.
  const size_t env = v5.img.End();
  v5.img.Grow(env + VltSysEnv::kOldBlockSize);
  v5.img.I32(env + 8, 1);
  v5.img.F64(env + 16, 2.5);
  v5.img.Text(env + 248, "(km)");
  v5.img.F64(env + 112, 3.0);  // VertexMetric, the first double of the mark block
  v5.img.b[env + 464] = 1;
  v5.Entry(7, VltSysEnv::kOldBlockSize, env);
  // Attached data: ids 2 (stored as 258) and 7, and one of size 0 that is skipped.
  const size_t attached = v5.img.End();
  v5.img.Grow(attached + 3 * 32);
  v5.img.I32(attached, 2);
  v5.img.I32(attached + 4, 96);
  v5.img.I32(attached + 8, 3);
  v5.img.I32(attached + 32, 7);
  v5.img.I32(attached + 36, 99);
  v5.img.I32(attached + 40, 2);
  v5.img.I32(attached + 64, 9);
  v5.img.Text(attached + 96, "abcde");
  v5.Entry(26, 3, attached);
  // The script: plain text, events 1 and 8.
  const size_t script = v5.img.End();
  v5.img.I32(script, 528);
  v5.img.I32(script + 4, 6);
  v5.img.I32(script + 16, (1 << 1) | (1 << 8) | (1 << 5));
  v5.img.Text(script + 528, "Sub()");
  v5.Entry(24, 528, script);
  int32_t error = -1;
  ASSERT_EQ(ReadV5(v5.img.b, &error), 1) << error;
  const VltSysEnv& e = *project->GetSysEnv();
  EXPECT_EQ(e.CrossHair1, 1);
  EXPECT_EQ(e.MinTextSize, 2.5);
  EXPECT_EQ(e.LengthUnitText, u"(km)");
  EXPECT_EQ(e.MarkSizes[0], 3.0);
  EXPECT_EQ(e.MinTextFix, 1);
  EXPECT_EQ(e.AreaUnitText, u"");  // the block's field is empty: carried as it stands
  ASSERT_NE(project->GetAttachedFile(258), nullptr);
  EXPECT_EQ(project->GetAttachedFile(258)->GetLength(), 3u);
  EXPECT_EQ(project->GetAttachedFile(2), nullptr);
  EXPECT_EQ(project->GetAttachedFile(9), nullptr);
  EXPECT_EQ(project->GetScriptValue(1), 1);
  EXPECT_EQ(project->GetScriptValue(8), 1);
  EXPECT_EQ(project->GetScriptValue(5), 0);  // not an event id
  EXPECT_EQ(project->GetScriptText().substr(0, 5), u"Sub()");
}

TEST_F(ProjectOldFormsTest, AScrambledScriptIsNotTakenButItsEventsAre) {
  KwMemFile in, out;
  const std::string scrambled = "VT-Veltras/Vbsript and more";
  in.Write(scrambled.data(), uint32_t(scrambled.size()));
  in.Seek(0, CFile::begin);
  int32_t flags = -1;
  EXPECT_EQ(CopyPlainScriptData(in, out, &flags), 0);
  EXPECT_EQ(flags, 0);
  KwMemFile in2;
  in2.Write("VT-Veltras/Vbsript", 18);  // the header alone is no scrambled script
  in2.Seek(0, CFile::begin);
  EXPECT_EQ(CopyPlainScriptData(in2, out, nullptr), 1);
  EXPECT_EQ(out.GetLength(), 18u);
}

TEST_F(ProjectOldFormsTest, Version5HeaderAndPasswordCases) {
  LayerFile("A");
  LayerFile("C");
  struct Case {
    const char* name;
    std::string owner;
    const char16_t* password;
    bool damageCopy;
    int headerSize;
    int32_t result;
    int32_t error;
  } cases[] = {
      {"protected, right password", "key1", u"key1", false, kVltV5HeaderSize, 1, 0},
      {"protected, no password", "key1", u"", false, kVltV5HeaderSize, 0, 1005},
      {"protected, wrong password", "key1", u"key2", false, kVltV5HeaderSize, 0, 1005},
      {"password copy off by one byte", "key1", u"key1", true, kVltV5HeaderSize, 0, 1001},
      {"project header of the wrong size", "", u"", false, 2000, 0, 102},
  };
  for (const Case& c : cases) {
    V5 v5(0, c.owner, c.headerSize);
    AddLayers(v5);
    v5.Seal();
    if (c.damageCopy) v5.img.b[v5.header + kVltV5HeaderSize + 40] ^= 1;
    VltMgr target(0);
    target.SetPassword(c.password, 0);
    int32_t error = -1;
    EXPECT_EQ(ReadV5(v5.img.b, &error, &target), c.result) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    if (c.result) EXPECT_EQ(target.GetPassword(), KwUtf8ToUtf16(c.owner)) << c.name;
    // A refusal names no password, neither the file's nor the one tried.
    if (!c.result) {
      EXPECT_EQ(KwGetLastError().message.find(u"key"), KwString::npos) << c.name;
    }
  }
}

TEST_F(ProjectOldFormsTest, LayersAskedForButNoneThereIs1010UnlessTheMaskLeavesThemOut) {
  V5 v5;
  trh_test::WriteFileBytes(dir / "empty.vlt", std::string(v5.img.b.begin(), v5.img.b.end()));
  for (const int32_t mask : {-1, ~1}) {
    VltMgr target(0);
    KwFile file;
    ASSERT_TRUE(file.Open(P("empty.vlt"), CFile::modeRead));
    int32_t error = -1;
    EXPECT_EQ(target.ReadProjectV5Body(file, &error, nullptr, mask), mask == -1 ? 0 : 1);
    EXPECT_EQ(error, mask == -1 ? 1010 : 0);
  }
}

TEST_F(ProjectOldFormsTest, EmbeddedAreaMapProjectsStopAtDepthFive) {
  LayerFile("A");
  LayerFile("C");
  // Seven projects, each embedding the next after its area-map record.
  std::vector<uint8_t> inner;
  for (int level = 7; level >= 1; --level) {
    V5 v5;
    AddLayers(v5);
    const size_t record = v5.img.End();
    v5.img.I32(record, 528);
    v5.img.Grow(record + 528);
    if (!inner.empty()) {
      v5.Entry(25, 528, record);
      v5.img.b.insert(v5.img.b.end(), inner.begin(), inner.end());
    }
    inner = v5.img.b;
  }
  int32_t error = -1;
  ASSERT_EQ(ReadV5(inner, &error), 1) << error;
  int depth = 0;
  for (VltMgr* p = project->GetAreaMap(); p; p = p->GetAreaMap()) ++depth;
  EXPECT_EQ(depth, kVltAreaMapMaxDepth);
}

TEST_F(ProjectOldFormsTest, BackgroundProjectsByPathAreReadOrKeptEmptyAndAddressesAreNotFetched) {
  LayerFile("A");
  LayerFile("C");
  {
    V5 background;
    AddLayers(background);
    const size_t name = background.img.End();
    background.img.Text(name, "Base");
    background.Entry(0, 4, name);
    trh_test::WriteFileBytes(dir / "base.vlt", std::string(background.img.b.begin(), background.img.b.end()));
  }
  int fetches = 0;
  runtime.Add(std::make_unique<VltNetConsent>(VltNetConsent{[&](const KwString&, const KwString&) {
    ++fetches;
    return false;
  }}));
  V5 v5;
  AddLayers(v5);
  // A broken entry among them yields nothing and the next one still reads.
  const std::vector<std::string> paths = {"base.vlt", "", "gone.vlt", "http://127.0.0.1:9/x.vlt"};
  const size_t list = v5.List(std::vector<size_t>(paths.size()));
  for (size_t i = 0; i < paths.size(); ++i) {
    const size_t at = v5.img.End();
    v5.img.I32(at, paths[i].empty() ? 63 : 64);
    v5.img.I32(at + 4, int32_t(paths[i].size()));
    v5.img.I32(at + 12, 3);
    v5.img.Text(at + 64, paths[i]);
    v5.img.Grow(at + 64 + paths[i].size());
    v5.img.I32(list + kVltV5ListSize + 4 * i, int32_t(at - list));
  }
  v5.Entry(28, kVltV5ListSize, list);
  int32_t error = -1;
  ASSERT_EQ(ReadV5(v5.img.b, &error), 1) << error;
  VltFolder<VltMgr>& folder = *project->GetBackgroundFolder();
  ASSERT_EQ(folder.GetItemCount(kVltFolderWholeTree), 3);
  VltMgr* base = folder.GetItemAt(0);
  EXPECT_EQ(base->GetName(), u"Base");
  EXPECT_EQ(base->GetLayerCount(), 2);
  EXPECT_EQ(base->GetStatus(), 3);
  EXPECT_EQ(base->GetBackgroundFolder()->GetItemCount(kVltFolderWholeTree), 0);
  EXPECT_EQ(folder.GetItemAt(1)->GetLayerCount(), 0);
  EXPECT_TRUE(folder.GetItemAt(1)->GetPathName().ends_with(u"gone.vlt"));
  EXPECT_EQ(folder.GetItemAt(2)->GetLayerCount(), 0);
  EXPECT_EQ(fetches, 0);
}

namespace {

// A version-4 project: three linked layers ("A", a missing file, "C") behind the header,
// the name, and the layer folders in the current form's records when asked.
std::vector<uint8_t> V4File(bool folders, bool brokenFolders,
                            const std::vector<std::string>& paths = {"A.nav", "missing.nav", "C.nav"}) {
  Bytes img;
  ContainerHeader(img, 0, 4);
  const size_t header = 496;
  img.I32(header, kVltV4HeaderSize);
  img.I32(header + 8, int32_t(paths.size()));
  img.I32(header + 12, 1);
  img.Grow(header + kVltV4HeaderSize);
  for (const std::string& path : paths) {
    const size_t at = img.End();
    img.I32(at, 496);
    img.Text(at + 8, path);
    img.Grow(at + 496);
  }
  const size_t name = img.End();
  img.Text(name, "Old town");
  img.I32(header + 524, 8);
  img.I32(header + 528, int32_t(name));
  if (folders) {
    const size_t tree = img.End();
    auto folder = [&](const std::u16string& title, int32_t subfolders, int32_t items) {
      const size_t at = img.End();
      img.I32(at, brokenFolders ? 60 : 64);
      img.I32(at + 4, subfolders);
      img.I32(at + 8, items);
      img.I32(at + 12, int32_t(title.size()));
      img.Grow(at + 64 + 2 * title.size());
      for (size_t i = 0; i < title.size(); ++i) {
        img.b[at + 64 + 2 * i] = uint8_t(title[i]);
        img.b[at + 65 + 2 * i] = uint8_t(title[i] >> 8);
      }
    };
    folder(u"root", 1, 1);
    folder(u"Sub", 0, 2);
    img.I32(header + 524 + 30 * 8, int32_t(img.End() - tree));
    img.I32(header + 528 + 30 * 8, int32_t(tree));
  }
  return img.b;
}

}  // namespace

TEST_F(ProjectOldFormsTest, Version4FilesComeThroughTheVersion5Entry) {
  LayerFile("A");
  LayerFile("C");
  int32_t error = -1;
  ASSERT_EQ(ReadV5(V4File(true, false), &error), 1) << error;
  EXPECT_EQ(error, 0);
  EXPECT_EQ(project->GetName(), u"Old town");
  EXPECT_EQ(project->GetFormatVersion(), 400);
  VltFolder<VltLayer>& root = *project->GetLayerRoot();
  ASSERT_EQ(root.GetOwnItemCount(), 1);
  ASSERT_EQ(root.GetChildCount(), 1);
  EXPECT_EQ(root.GetFolderAt(0)->GetTitle(), u"Sub");
  ASSERT_EQ(root.GetFolderAt(0)->GetOwnItemCount(), 1);
  EXPECT_EQ(root.GetFolderAt(0)->GetItemAt(0)->GetName(), u"C");
  EXPECT_EQ(project->GetCurrentLayer()->GetName(), u"C");
  EXPECT_EQ(project->GetFileStates().size(), 3u);

  VltMgr flat(0);
  ASSERT_EQ(ReadV5(V4File(false, false), &error, &flat), 1) << error;
  EXPECT_EQ(flat.GetLayerRoot()->GetOwnItemCount(), 2);

  VltMgr broken(0);
  EXPECT_EQ(ReadV5(V4File(true, true), &error, &broken), 0);
  EXPECT_EQ(error, 1003);
}

TEST_F(ProjectOldFormsTest, Version4TableCountBeyondTheRecordsThereStopsAtTheEnd) {
  // Counts its reads: a claimed count must not make the reader try that many records.
  struct CountingFile : CMemFile {
    using CMemFile::CMemFile;
    uint32_t Read(void* buffer, uint32_t count) override {
      ++reads;
      return CMemFile::Read(buffer, count);
    }
    int64_t reads = 0;
  };
  std::vector<uint8_t> bytes = V4File(false, false);
  const size_t list = bytes.size();
  bytes.resize(list + 136, 0);
  const auto put = [&](size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
  put(list + 4, 1000000);  // tables claimed; no record follows
  put(496 + 524 + 5 * 8, 136);
  put(496 + 528 + 5 * 8, int32_t(list));
  CountingFile file(bytes.data(), bytes.size());
  int32_t error = 0;
  project->ReadProjectV5(file, &error, nullptr);
  EXPECT_LT(file.reads, 1000);
  EXPECT_EQ(project->GetDbFolder()->GetItemCount(kVltFolderWholeTree), 0);
}

TEST_F(ProjectOldFormsTest, LinkedFilesOutsideTheProjectFolderAreReadOnlyWithApproval) {
  LayerFile("A");
  trh_test::TempDir elsewhere;
  const std::string far = (elsewhere / "far.nav").string();
  VltLayer layer;
  layer.SetName(u"Far");
  ASSERT_TRUE(layer.SaveFileAs(KwUtf8ToUtf16(far), nullptr, 0, nullptr, nullptr));
  V5 v5;
  AddLinkedLayers(v5, {"A.nav", far});
  for (const bool approve : {false, true}) {
    const VltLinkApproval before =
        VltSetLinkApproval(approve ? +[](const KwString&, const KwString&) { return true; } : nullptr);
    for (const auto& bytes : {v5.img.b, V4File(false, false, {"A.nav", far})}) {
      VltMgr target(0);
      int32_t error = -1;
      ASSERT_EQ(ReadV5(bytes, &error, &target), 1) << error;
      EXPECT_EQ(target.GetLayerCount(), approve ? 2 : 1);
      ASSERT_EQ(target.GetFileStates().size(), 2u);
      EXPECT_EQ(target.GetFileStates()[1].found, approve ? 1 : 0);
    }
    VltSetLinkApproval(before);
  }
}

TEST_F(ProjectOldFormsTest, QuickShapesAreKeptEmbeddedOrByTheirPath) {
  LayerFile("A");
  const std::string xml = "<VltQShape><Title>Q</Title></VltQShape>";
  for (const bool linked : {false, true}) {
    V5 v5;
    AddLinkedLayers(v5, {"A.nav"});
    const size_t record = v5.img.End();
    v5.img.I32(record, kVltV5LinkRecordSize);
    v5.img.I32(record + 4, linked ? 9 : 0);
    v5.img.I32(record + 8, linked ? 0 : int32_t(xml.size()));
    v5.img.Text(record + kVltV5LinkRecordSize, linked ? "shapes.q" : xml);
    v5.Entry(27, int32_t(v5.img.End() - record), record);
    VltMgr target(0);
    int32_t error = -1;
    ASSERT_EQ(ReadV5(v5.img.b, &error, &target), 1) << error;
    auto* kept = dynamic_cast<VltKeptObject*>(target.GetQShape());
    ASSERT_NE(kept, nullptr) << linked;
    if (linked) {
      EXPECT_EQ(kept->GetPathName(), u"shapes.q");
    } else {
      EXPECT_EQ(kept->GetBody(), std::vector<uint8_t>(xml.begin(), xml.end()));
    }
    EXPECT_FALSE(target.IsModified());
  }
}
