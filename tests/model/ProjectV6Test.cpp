// Project files of the version-6 form, built byte by byte from their layouts: the
// protected header, layers in folders past a missing file, generations of linked layers,
// the fallback to the older forms, nested area maps, connections and background entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VltLayerTestUtil.h"
#include "foundation/KwFile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwStartup.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/project/VltNetConsent.h"
#include "net/NetConnectParams.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "tests/model/ModelTestUtil.h"
#include "tests/model/OldProjectFixture.h"
#include "tests/model/ProjectTestFixture.h"
#include "tests/model/V6ProjectFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using trh_v6::LayerSpec;
using trh_v6::Project;

// An object's body as its writer lays it out.
std::vector<uint8_t> BodyBytes(VltBase& object) {
  CMemFile mem;
  EXPECT_TRUE(object.WriteBody(mem, nullptr, nullptr));
  return model_test::Bytes(mem);
}

// A rendering-parameter set's body; the set is gone before the read.
std::vector<uint8_t> ParamsBody(const char16_t* name) {
  RenderParams set;
  set.SetName(name);
  return BodyBytes(set);
}

class ProjectV6Test : public model_test::ProjectTest {
 protected:
  KwString P(const std::string& name) const { return KwUtf8ToUtf16((dir / name).string()); }
  void LayerFile(const std::string& file, const std::string& name) {
    VltLayer layer;
    layer.SetName(KwUtf8ToUtf16(name).c_str());
    ASSERT_TRUE(layer.SaveFileAs(P(file), nullptr, 0, nullptr, nullptr));
  }
  void Save(const Project& v6, const std::string& name) {
    trh_test::WriteFileBytes(dir / name, std::string(v6.img.b.begin(), v6.img.b.end()));
  }
  // Reads the file through the older-form entry (or the front reader).
  int32_t Read(const Project& v6, int32_t* error, bool front = false, VltMgr* into = nullptr) {
    Save(v6, "six.vlt");
    KwFile file;
    EXPECT_TRUE(file.Open(P("six.vlt"), CFile::modeRead));
    VltMgr& target = into ? *into : *project;
    return front ? target.ReadProjectFront(file, error, nullptr) : target.ReadProjectOld(file, error, nullptr);
  }
  // A project with one linked layer (enough to be a project at all).
  Project Minimal(const std::u16string& password = u"") {
    Project v6(password);
    trh_v6::AddLayers(v6, {{u"A.nav"}}, 0);
    v6.Seal();
    return v6;
  }
  std::vector<uint8_t> EmbeddedLayerBody(const char16_t* name) {
    VltLayer layer;
    layer.SetName(name);
    return BodyBytes(layer);
  }

  trh_test::TempDir dir;
};

}  // namespace

TEST_F(ProjectV6Test, AWholeProjectReadsWithItsFoldersPastAMissingLayer) {
  LayerFile("A.nav", "A");
  LayerFile("C.nav", "C");
  Project v6;
  v6.Field(8, 2);  // lock mode
  v6.TextEntry(0, u"Town");
  trh_v6::AddLayers(v6, {LayerSpec(u"A.nav", 5), {u"missing.nav"}, {u"C.nav"}, LayerSpec(EmbeddedLayerBody(u"E"))}, 2);
  // Tree: root holds one layer; "Sub" holds the missing one and C; "Inner" holds E.
  const size_t tree = v6.img.End();
  v6.Folder(u"root", 1, 1);
  v6.Folder(u"Sub", 1, 2);
  v6.Folder(u"Inner", 0, 1);
  v6.Entry(2, int32_t(v6.img.End() - tree), 1, tree);
  v6.TextEntry(14, u"memo text");
  const size_t files = v6.img.Text(u"old.nav");
  v6.img.Text(u"new.nav");
  v6.Entry(20, 0, 1, files);
  // Connection, first form: texts after the first are obfuscated in the file.
  const size_t conn = v6.img.Text(u"http://127.0.0.1:9/svc");
  v6.img.Text(u"user", true);
  v6.img.Text(u"secret", true);
  v6.img.Text(u"proj/p.vlt", true);
  v6.Entry(31, 0, 1, conn);
  v6.Seal();

  int32_t error = -1;
  ASSERT_EQ(Read(v6, &error), 1) << error;
  EXPECT_EQ(error, 0);
  EXPECT_EQ(project->GetName(), u"Town");
  EXPECT_EQ(project->GetFormatVersion(), 600);
  EXPECT_EQ(project->GetLockModeValue(), 2);
  EXPECT_FALSE(project->IsModified());
  VltFolder<VltLayer>& root = *project->GetLayerRoot();
  EXPECT_EQ(root.GetTitle(), u"Town");
  ASSERT_EQ(root.GetOwnItemCount(), 1);
  EXPECT_EQ(root.GetItemAt(0)->GetName(), u"A");
  EXPECT_EQ(root.GetItemAt(0)->GetStatus(), 5);
  ASSERT_EQ(root.GetChildCount(), 1);
  VltFolder<VltLayer>& sub = *root.GetChild(0);
  EXPECT_EQ(sub.GetTitle(), u"Sub");
  ASSERT_EQ(sub.GetOwnItemCount(), 1);
  EXPECT_EQ(sub.GetItemAt(0)->GetName(), u"C");
  ASSERT_EQ(sub.GetChildCount(), 1);
  ASSERT_EQ(sub.GetChild(0)->GetOwnItemCount(), 1);
  EXPECT_EQ(sub.GetChild(0)->GetItemAt(0)->GetName(), u"E");
  EXPECT_EQ(project->GetCurrentLayer()->GetName(), u"E");  // flat index 2 of A, C, E

  const auto& states = project->GetFileStates();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].kind, 1);
  EXPECT_EQ(states[0].found, 1);
  EXPECT_EQ(states[1].found, 0);
  EXPECT_NE(states[1].error, 0);
  EXPECT_EQ(states[1].storedPath, u"missing.nav");
  EXPECT_TRUE(states[1].resolvedPath.ends_with(u"missing.nav"));
  EXPECT_EQ(states[2].found, 1);

  EXPECT_EQ(project->GetMemo(), u"memo text");
  EXPECT_EQ(project->ReadFileList(), (std::vector<KwString>{u"old.nav", u"new.nav"}));
  NetConnectParams* net = project->GetNetParams(false);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->m_serverUrl, u"http://127.0.0.1:9/svc");
  EXPECT_EQ(net->m_user, u"user");
  EXPECT_EQ(net->m_password, u"secret");
  EXPECT_EQ(net->m_refPath, u"proj/p.vlt");
  EXPECT_EQ(net->m_flags, 2);
}

TEST_F(ProjectV6Test, AProtectedHeaderOpensOnlyWithTheSamePasswordAndAnIntactCopy) {
  LayerFile("A.nav", "A");
  struct Case {
    const char16_t* stored;
    const char16_t* held;
    bool breakCopy;
    int32_t result;
    int32_t error;
  };
  const Case cases[] = {
      {u"Key", u"Key", false, 1, 0},   {u"Key", u"key", false, 0, 1005}, {u"Key", u"", false, 0, 1005},
      {u"Key", u"Key", true, 0, 1005}, {u"", u"whatever", false, 1, 0},
  };
  for (const Case& c : cases) {
    Project v6 = Minimal(c.stored);
    if (c.breakCopy) v6.img.b[v6.header + Project::kHeaderSize + 100] ^= 0x40;
    for (bool front : {false, true}) {
      auto target = std::make_unique<VltMgr>(0);
      target->SetPassword(c.held, 0);
      int32_t error = -1;
      EXPECT_EQ(Read(v6, &error, front, target.get()), c.result) << KwUtf16ToUtf8(c.held) << front;
      EXPECT_EQ(error, c.error) << KwUtf16ToUtf8(c.held);
      EXPECT_EQ(target->GetLayerCount(), c.result);
      // A refusal names no password, neither the file's nor the one tried.
      if (!c.result) {
        EXPECT_EQ(KwGetLastError().message.find(u"ey"), KwString::npos);
      }
    }
  }
}

TEST_F(ProjectV6Test, LinkedLayersAreTakenFromTheProjectsGeneration) {
  Project v6;
  trh_v6::AddLayers(v6, {{u"a.nav"}}, 0);
  Save(v6, "p$2.vlt");
  struct Case {
    std::vector<std::string> files;
    const char16_t* expected;
  };
  const Case cases[] = {
      {{"a$2.nav", "a$3.nav", "a.nav"}, u"a$2.nav"},
      {{"a$3.nav", "a.nav"}, u"a$3.nav"},
      {{"a.nav"}, u"a.nav"},
  };
  for (const Case& c : cases) {
    for (const char* old : {"a.nav", "a$2.nav", "a$3.nav"}) std::filesystem::remove(dir / old);
    for (const std::string& f : c.files) LayerFile(f, f);
    auto p = std::make_unique<VltMgr>(0);
    int32_t error = -1;
    ASSERT_TRUE(p->LoadFile(P("p$2.vlt"), &error, nullptr)) << error;
    ASSERT_EQ(p->GetFileStates().size(), 1u);
    EXPECT_EQ(p->GetFileStates()[0].storedPath, c.expected);
    EXPECT_EQ(p->GetFileStates()[0].resolvedPath, P(KwUtf16ToUtf8(c.expected)));
    EXPECT_EQ(p->GetLayerBy(0)->GetName(), KwString(c.expected));
  }
}

TEST_F(ProjectV6Test, OlderInfoBlocksGoToTheVersion5Reader) {
  // Format 1535 is no version-6 block: the older readers decide, and their code stands.
  Project low(u"", 0, 1535);
  trh_v6::AddLayers(low, {{u"A.nav"}}, 0);
  int32_t error = -1;
  EXPECT_EQ(Read(low, &error), 0);
  EXPECT_NE(error, 0);
  EXPECT_NE(error, 1005);
  EXPECT_EQ(project->GetLayerCount(), 0);

  // A version-5 file through the same entry reads, and the error is then 0.
  LayerFile("A.nav", "A");
  LayerFile("C.nav", "C");
  trh_test::V5 v5;
  trh_test::AddLinkedLayers(v5, {"A.nav", "C.nav"});
  trh_test::WriteFileBytes(dir / "five.vlt", std::string(v5.img.b.begin(), v5.img.b.end()));
  KwFile file;
  ASSERT_TRUE(file.Open(P("five.vlt"), CFile::modeRead));
  auto p = std::make_unique<VltMgr>(0);
  error = -1;
  EXPECT_EQ(p->ReadProjectOld(file, &error, nullptr), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(p->GetLayerCount(), 2);
  EXPECT_EQ(p->GetFormatVersion(), 500);
}

TEST_F(ProjectV6Test, AProjectWithoutLayersFailsWith1010) {
  Project v6;
  v6.TextEntry(0, u"Empty");
  int32_t error = -1;
  EXPECT_EQ(Read(v6, &error), 0);
  EXPECT_EQ(error, 1010);
  // Without the layer bit the same file reads.
  Save(v6, "empty.vlt");
  KwFile file;
  ASSERT_TRUE(file.Open(P("empty.vlt"), CFile::modeRead));
  auto p = std::make_unique<VltMgr>(0);
  EXPECT_EQ(p->ReadProjectV6(file, &error, nullptr, int32_t(0xFFFFFFFE)), 1);
  EXPECT_EQ(p->GetName(), u"Empty");
}

TEST_F(ProjectV6Test, LinkedAreaMapsNestFiveLevelsDeep) {
  // lvl0 links lvl1, ... lvl5 links lvl6: five linked levels load, the fifth's link not.
  LayerFile("A.nav", "A");
  for (int level = 0; level <= 6; ++level) {
    Project v6;
    v6.TextEntry(0, u"L" + KwUtf8ToUtf16(std::to_string(level)));
    trh_v6::AddLayers(v6, {{u"A.nav"}}, 0);
    const std::u16string next = u"lvl" + KwUtf8ToUtf16(std::to_string(level + 1)) + u".vlt";
    const size_t block = v6.img.Block({{4, int32_t(next.size())}});
    v6.img.Text(next);
    v6.Entry(25, int32_t(v6.img.End() - block), 1, block);
    Save(v6, "lvl" + std::to_string(level) + ".vlt");
  }
  int32_t error = -1;
  ASSERT_TRUE(project->LoadFile(P("lvl0.vlt"), &error, nullptr)) << error;
  int depth = 0;
  for (VltMgr* p = project->GetAreaMap(); p; p = p->GetAreaMap()) {
    ++depth;
    EXPECT_EQ(p->GetName(), u"L" + KwUtf8ToUtf16(std::to_string(depth)));
  }
  EXPECT_EQ(depth, 5);
}

TEST_F(ProjectV6Test, RenderParameterItemsOfUnknownKindAreDropped) {
  LayerFile("A.nav", "A");
  Project v6 = Minimal();
  const std::vector<uint8_t> body = ParamsBody(u"Set");
  const size_t table = v6.Items(2);
  const size_t at = v6.img.End();
  v6.img.Raw(body);
  v6.SetItem(table, 0, 1, at);
  v6.SetItem(table, 1, 3, at);
  v6.Entry(3, int32_t(v6.img.End() - table), 2, table);
  int32_t error = -1;
  ASSERT_EQ(Read(v6, &error), 1) << error;
  ASSERT_EQ(project->GetRenderParamsCount(), 1);
  EXPECT_EQ(project->GetRenderParams(0)->GetName(), u"Set");
}

namespace {

// One background-project entry: head, five entries, texts, display-mode items and bodies.
size_t BkEntry(Project& v6, int32_t kind, const std::vector<std::u16string>& texts,
               const std::vector<std::vector<uint8_t>>& modes, bool scale) {
  const size_t e = v6.img.Block({{4, 7}, {8, int32_t(modes.size())}, {16, kind}});
  v6.img.Grow(e + 64 + 80);
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t at = v6.img.Text(texts[i], kind == 1 && i > 0);
    v6.img.I32(e + 64 + 16 * i, int32_t(4 + 2 * texts[i].size()));
    v6.img.I32(e + 64 + 16 * i + 4, int32_t(texts[i].size()));
    v6.img.I64(e + 64 + 16 * i + 8, int64_t(at - e));
  }
  const size_t table = v6.img.End();
  v6.img.Grow(table + 16 * modes.size());
  for (size_t i = 0; i < modes.size(); ++i) {
    const size_t at = v6.img.End();
    v6.img.Raw(modes[i]);
    v6.img.I64(table + 16 * i + 8, int64_t(at - e));
  }
  if (scale) {
    const size_t at = v6.img.End();
    v6.img.I32(at, 1);
    v6.img.I32(at + 4, 0x447A0000);  // 1000.0f
    v6.img.I32(at + 8, 0x461C4000);  // 10000.0f
    v6.img.I32(e + 20, int32_t(at - e));
  }
  return e;
}

std::vector<uint8_t> ModeBody(const char16_t* name) {
  VltDispMode mode;
  mode.SetName(name);
  return BodyBytes(mode);
}

}  // namespace

TEST_F(ProjectV6Test, BackgroundEntriesReadLinkedFilesAndAskBeforeAnyFetch) {
  LayerFile("A.nav", "A");
  {
    // A background project whose own background projects are never read.
    Project base;
    base.TextEntry(0, u"Base");
    trh_v6::AddLayers(base, {{u"A.nav"}}, 0);
    const size_t table = base.Items(1);
    base.SetItem(table, 0, 0, BkEntry(base, 0, {u"A.nav"}, {}, false));
    base.Entry(29, int32_t(base.img.End() - table), 1, table);
    Save(base, "base.vlt");
  }
  {
    Project empty;
    empty.TextEntry(0, u"NoLayers");
    Save(empty, "nolayers.vlt");
  }
  // The server entry is agreed to but nothing answers there.
  std::vector<KwString> asked;
  runtime.Add(std::make_unique<VltNetConsent>(VltNetConsent{[&](const KwString& server, const KwString&) {
    asked.push_back(server);
    return true;
  }}));
  Project v6 = Minimal();
  const size_t table = v6.Items(5);
  v6.SetItem(table, 0, 0, BkEntry(v6, 0, {u"base.vlt"}, {ModeBody(u"M0"), ModeBody(u"M1")}, true));
  v6.SetItem(table, 1, 0, BkEntry(v6, 0, {u"gone.vlt"}, {}, false));
  v6.SetItem(table, 2, 0, BkEntry(v6, 1, {u"http://127.0.0.1:9/svc", u"u", u"pw", u"p.vlt"}, {}, false));
  // First mode's body is broken: the second is still added and nothing is copied.
  std::vector<uint8_t> broken(40, 0x5A);
  v6.SetItem(table, 3, 0, BkEntry(v6, 0, {u"gone2.vlt"}, {broken, ModeBody(u"N1")}, false));
  // A background project whose file has no layers is kept with what it read.
  v6.SetItem(table, 4, 0, BkEntry(v6, 0, {u"nolayers.vlt"}, {}, false));
  v6.Entry(29, int32_t(v6.img.End() - table), 5, table);
  int32_t error = -1;
  ASSERT_EQ(Read(v6, &error), 1) << error;

  VltFolder<VltMgr>& folder = *project->GetBackgroundFolder();
  ASSERT_EQ(folder.GetItemCount(kVltFolderWholeTree), 4);
  EXPECT_EQ(folder.GetItemAt(3)->GetName(), u"NoLayers");
  VltMgr* base = folder.GetItemAt(0);
  EXPECT_EQ(base->GetName(), u"Base");
  EXPECT_EQ(base->GetLayerCount(), 1);
  EXPECT_EQ(base->GetStatus(), 7);
  EXPECT_EQ(base->GetBackgroundFolder()->GetItemCount(kVltFolderWholeTree), 0);
  EXPECT_EQ(base->GetDispMode()->GetName(), u"M0");
  ASSERT_EQ(base->GetDispModeCount(), 1);
  EXPECT_EQ(base->GetDispModeAt(0)->GetName(), u"M1");
  EXPECT_EQ(base->GetScaleDispControl().Ctrl, 1);
  EXPECT_FLOAT_EQ(base->GetScaleDispControl().MaxDenomi, 10000.0f);
  EXPECT_FALSE(base->IsModified());

  VltMgr* gone = folder.GetItemAt(1);
  EXPECT_EQ(gone->GetLayerCount(), 0);
  EXPECT_TRUE(gone->GetPathName().ends_with(u"gone.vlt"));

  VltMgr* gone2 = folder.GetItemAt(2);
  ASSERT_EQ(gone2->GetDispModeCount(), 1);
  EXPECT_EQ(gone2->GetDispModeAt(0)->GetName(), u"N1");
  EXPECT_NE(gone2->GetDispMode()->GetName(), u"N1");

  // The server entry asked before fetching and, with no answer, left nothing.
  EXPECT_EQ(asked, (std::vector<KwString>{u"http://127.0.0.1:9/svc"}));
}

TEST_F(ProjectV6Test, CountsBeyondTheFileAreBoundedAndNothingIsLost) {
  LayerFile("A.nav", "A");
  Project v6;
  // A list head claiming two billion layers with two items really there, and a folder
  // tree that places only the first: the second goes to the root folder.
  const size_t head = v6.img.Block({{4, 0}, {8, 0x7FFFFFFF}});
  const size_t table = v6.Items(2);
  for (size_t i = 0; i < 2; ++i) {
    const size_t at = v6.img.Block({{12, 5}});
    v6.img.Text(u"A.nav");
    v6.SetItem(table, i, 0, at);
  }
  v6.Entry(1, 0, 1, head);
  const size_t tree = v6.img.End();
  v6.Folder(u"root", 0, 1);
  v6.Entry(2, 0, 1, tree);
  const size_t files = v6.img.End();
  v6.img.I32(files, 4);
  v6.Entry(20, 0, 0x7FFFFFFF, files);
  v6.Entry(29, 0, 0x7FFFFFFF, files);
  int32_t error = -1;
  ASSERT_EQ(Read(v6, &error), 1) << error;
  EXPECT_EQ(project->GetLayerRoot()->GetOwnItemCount(), 2);
  EXPECT_LE(project->ReadFileList().size(), 2u);
  EXPECT_EQ(project->GetBkProjectCount(), 0);
}

TEST_F(ProjectV6Test, InANetworkProjectLinkedPathsGoToTheServerUnresolved) {
  std::vector<std::pair<KwString, KwString>> asked;
  runtime.Add(std::make_unique<VltNetConsent>(VltNetConsent{[&](const KwString& server, const KwString& path) {
    asked.emplace_back(server, path);
    return false;
  }}));
  NetConnectParams& net = *project->GetNetParams(true);
  net.m_serverUrl = u"http://127.0.0.1:9/files/";
  Project v6;
  trh_v6::AddLayers(v6, {LayerSpec(EmbeddedLayerBody(u"E")), {u"sub/linked.nav"}}, 0);
  const size_t table = v6.Items(1);
  v6.SetItem(table, 0, 0, BkEntry(v6, 0, {u"sub/bk.vlt"}, {}, false));
  v6.Entry(29, int32_t(v6.img.End() - table), 1, table);
  int32_t error = -1;
  ASSERT_EQ(Read(v6, &error), 1) << error;
  EXPECT_EQ(project->GetLayerCount(), 1);
  ASSERT_EQ(project->GetFileStates().size(), 1u);
  EXPECT_EQ(project->GetFileStates()[0].resolvedPath, u"sub/linked.nav");
  EXPECT_EQ(project->GetFileStates()[0].found, 0);
  // Refused fetches leave no background project.
  EXPECT_EQ(project->GetBkProjectCount(), 0);
  const std::vector<std::pair<KwString, KwString>> expected = {{u"http://127.0.0.1:9/files/", u"sub/linked.nav"},
                                                               {u"http://127.0.0.1:9/files/", u"sub/bk.vlt"}};
  EXPECT_EQ(asked, expected);
}

TEST_F(ProjectV6Test, PicturesAndPrintSettingsWithoutTheirClassesAreKeptAsBodies) {
  LayerFile("A.nav", "A");
  Project v6 = Minimal();
  const std::vector<uint8_t> body = {1, 2, 3, 4, 5, 6, 7, 8};
  const size_t embedded = v6.img.End();
  v6.img.Raw(body);
  const size_t pictures = v6.Items(3);
  v6.SetItem(pictures, 0, 2, embedded);  // kind 2 is an embedded picture too
  v6.img.I32(pictures, int32_t(body.size()));
  v6.SetItem(pictures, 1, 0, embedded);  // a size past the file: left out
  v6.img.I32(pictures + 16, 0x7FFFFFF0);
  v6.SetItem(pictures, 2, 0, embedded);  // a second kept picture is a picture of its own
  v6.img.I32(pictures + 32, int32_t(body.size()));
  v6.Entry(16, 48, 3, pictures);
  const size_t prints = v6.Items(2);
  for (size_t i = 0; i < 2; ++i) {
    v6.SetItem(prints, i, 0, embedded);
    v6.img.I32(prints + 16 * i, int32_t(body.size()));
  }
  v6.Entry(22, 32, 2, prints);
  const size_t tree = v6.img.End();
  v6.Folder(u"root", 1, 0);
  v6.Folder(u"Sheets", 0, 1);
  v6.Entry(23, 0, 1, tree);
  int32_t error = -1;
  ASSERT_EQ(Read(v6, &error), 1) << error;
  ASSERT_EQ(project->GetPictureCount(), 2);
  auto* kept = dynamic_cast<VltKeptObject*>(project->GetPictureBy(0, true));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetBody(), body);
  // The first print setting is the project's own; the next goes to its folder.
  VltFolder<VltPrintInfoItem>& sheets = *project->GetPrintInfoFolder();
  EXPECT_EQ(sheets.GetOwnItemCount(), 0);
  ASSERT_EQ(sheets.GetChildCount(), 1);
  EXPECT_EQ(sheets.GetChild(0)->GetTitle(), u"Sheets");
  EXPECT_EQ(sheets.GetChild(0)->GetOwnItemCount(), 1);
}

namespace {
using model_test::StopAtThird;
}  // namespace

TEST_F(ProjectV6Test, AStopDuringTheThirdLayerEndsTheReadWith9) {
  std::vector<LayerSpec> layers;
  for (int n = 0; n < 5; ++n) {
    VltLayer layer;
    layer.SetName(u"L");
    for (int i = 0; i < 2000; ++i) layer_test::AddPnt(layer, {140.0 + i * 0.01, 35.0, 0});
    layers.emplace_back(BodyBytes(layer));
  }
  Project v6;
  trh_v6::AddLayers(v6, layers, 0);
  Save(v6, "six.vlt");
  KwFile file;
  ASSERT_TRUE(file.Open(P("six.vlt"), CFile::modeRead));
  StopAtThird progress;
  int32_t error = 0;
  EXPECT_EQ(project->ReadProjectV6(file, &error, &progress, -1), 0);
  EXPECT_EQ(error, 9);
  EXPECT_EQ(progress.begins, 3);
  EXPECT_EQ(project->GetLayerCount(), 2);  // what was read so far stays
}

TEST_F(ProjectV6Test, EnvironmentPaletteWindowsTinScaleAndTheSecondConnectionFormRead) {
  LayerFile("A.nav", "A");
  Project v6 = Minimal();
  VltSysEnv env;
  env.ApertureSize = 7.5;
  const std::vector<uint8_t> block = env.WriteBlockBytes();
  const size_t envAt = v6.img.End();
  v6.img.Raw(block);
  v6.Entry(7, int32_t(block.size()), 1, envAt);
  const std::vector<uint8_t> palette = ParamsBody(u"Window");
  const size_t windows = v6.Items(1);
  const size_t at = v6.img.End();
  v6.img.Raw(palette);
  v6.SetItem(windows, 0, 0, at);
  v6.Entry(19, 16, 1, windows);
  const size_t second = v6.img.Text(u"server-name");
  v6.img.Text(u"server-text", true);
  v6.img.Text(u"dir/p.vlt", true);
  v6.img.Text(u"42");
  v6.Entry(32, 0, 1, second);
  // A TIN block: its scale control is the project's default for TIN surfaces.
  const size_t tin = v6.img.Block({{4, 0}});
  v6.img.I32(tin + 64, 1);
  v6.img.I32(tin + 68, 0x447A0000);  // 1000.0f
  v6.img.I32(tin + 72, 0);
  v6.Entry(17, int32_t(v6.img.End() - tin), 1, tin);
  int32_t error = -1;
  ASSERT_EQ(Read(v6, &error), 1) << error;
  EXPECT_DOUBLE_EQ(project->GetSysEnv()->ApertureSize, 7.5);
  ASSERT_EQ(project->PaletteWindows().size(), 1u);
  EXPECT_EQ(project->PaletteWindows()[0]->GetName(), u"Window");
  NetConnectParams* net = project->GetNetParams(false);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->m_serverName, u"server-name");
  EXPECT_EQ(net->m_serverText, u"server-text");
  EXPECT_EQ(net->m_refPath, u"dir/p.vlt");
  EXPECT_EQ(net->m_serverNumber, 42);
  EXPECT_EQ(project->DefaultTinScale().Ctrl, 1);
  EXPECT_FLOAT_EQ(project->DefaultTinScale().MinDenomi, 1000.0f);
}

TEST_F(ProjectV6Test, AnEmbeddedQuickShapeSectionIsReadAndKeptWithoutItsClass) {
  LayerFile("A.nav", "A");
  Project v6 = Minimal();
  const std::string xml = "<VltQShape><Title>Q</Title></VltQShape>";
  const size_t block = v6.img.Block({{8, int32_t(xml.size())}});
  v6.img.Raw(std::vector<uint8_t>(xml.begin(), xml.end()));
  v6.Entry(28, int32_t(v6.img.End() - block), 1, block);
  int32_t error = -1;
  ASSERT_EQ(Read(v6, &error), 1) << error;
  auto* kept = dynamic_cast<VltKeptObject*>(project->GetQShape());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetBody(), std::vector<uint8_t>(xml.begin(), xml.end()));
  EXPECT_EQ(kept->GetOwnerId(), project->GetId());
}

TEST_F(ProjectV6Test, ALinkedScriptIsReadBesideTheProjectAndElsewhereOnlyWithApproval) {
  LayerFile("A.nav", "A");
  trh_test::TempDir elsewhere;
  trh_test::WriteFileBytes(dir / "macro.txt", "beside()");
  trh_test::WriteFileBytes(elsewhere / "macro.txt", "outside()");
  for (const bool beside : {true, false}) {
    const KwString scriptPath = beside ? P("macro.txt") : KwUtf8ToUtf16((elsewhere / "macro.txt").string());
    Project v6 = Minimal();
    const size_t at = v6.img.End();
    v6.img.Grow(at + kVltScriptHeaderSize);
    v6.img.I32(at, kVltScriptHeaderSize);
    v6.img.I32(at + 16, 1);  // linked: the path follows
    v6.img.Text(std::u16string(scriptPath));
    v6.Entry(24, int32_t(v6.img.End() - at), 1, at);
    project = std::make_unique<VltMgr>(0);
    project->SetCurrentFilePath(P("six.vlt"));
    int32_t error = -1;
    ASSERT_EQ(Read(v6, &error), 1) << error;
    EXPECT_EQ(project->GetScriptText(), beside ? u"beside()" : u"") << beside;
    EXPECT_EQ(project->GetScriptFilePath(), scriptPath);
  }
}
