// Opening, saving and duplicating projects: the extension table, passwords per form, the
// unreadable .cmb form, the read file list, template and embedding duplication.
#include <gtest/gtest.h>

#include "VltLayerTestUtil.h"
#include "foundation/KwTempFile.h"
#include "model/base/VltFileError.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwLastError.h"

using namespace layer_test;

namespace {

class ProjectIoTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    VltModelStartup(runtime);
    VltProjectStartup(runtime);
  }
  KwString Path(const std::string& name) const { return KwUtf8ToUtf16((dir / name).string()); }
  static VltLayer* NewLayer(const char16_t* name, int points) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    for (int i = 0; i < points; ++i) AddPnt(*layer, {double(i), 1});
    return layer;
  }
  static std::vector<KwString> LayerNames(const VltMgr& project) {
    std::vector<KwString> names;
    for (VltLayer* layer : project.CollectLayers()) names.push_back(layer->GetName());
    return names;
  }
};

}  // namespace

TEST_F(ProjectIoTest, TheExtensionChoosesTheForm) {
  const struct {
    const char16_t* path;
    VltMgrFileForm form;
  } cases[] = {{u"/a/p.vltex", VltMgrFileForm::kXml},      {u"/a/p.VLTEX", VltMgrFileForm::kXml},
               {u"/a/p.pseax", VltMgrFileForm::kXml},      {u"/a/p.FgdEx", VltMgrFileForm::kXml},
               {u"/a/p.vlts", VltMgrFileForm::kSigned},    {u"/a/p.cmb", VltMgrFileForm::kCmb},
               {u"/a/p.vltl", VltMgrFileForm::kNetLinked}, {u"/a/p.vlt", VltMgrFileForm::kBinary},
               {u"/a/p.dat", VltMgrFileForm::kBinary},     {u"/a.vltex/p", VltMgrFileForm::kBinary}};
  for (const auto& c : cases) EXPECT_EQ(VltMgr::FileFormOf(c.path), c.form) << KwUtf16ToUtf8(c.path);
}

TEST_F(ProjectIoTest, PasswordsGoOnlyIntoTheSignedForm) {
  VltMgr project(1);
  project.AddLayer(NewLayer(u"Roads", 2));
  project.SetPassword(u"secret", 1);

  // The plain form: no password in the file, the project keeps its own, and a warning.
  int32_t error = 0;
  ASSERT_TRUE(project.SaveFileAs(Path("p.vlt"), nullptr, 0, &error, nullptr)) << error;
  EXPECT_EQ(project.GetPassword(), u"secret");
  ASSERT_EQ(project.GetSaveWarnings().size(), 1u);
  VltMgr plain(1);
  ASSERT_TRUE(plain.LoadFile(Path("p.vlt"), &error, nullptr)) << error;
  EXPECT_TRUE(plain.GetPassword().empty());
  EXPECT_EQ(LayerNames(plain), std::vector<KwString>{u"Roads"});

  // The signed form keeps it and needs it to open.
  ASSERT_TRUE(project.SaveFileAs(Path("p.vlts"), nullptr, 0, &error, nullptr)) << error;
  EXPECT_TRUE(project.GetSaveWarnings().empty());
  EXPECT_NE(trh_test::ReadFileBytes(dir / "p.vlts"), trh_test::ReadFileBytes(dir / "p.vlt"));
  VltMgr signedCopy(1);
  signedCopy.SetPassword(u"secret", 1);
  ASSERT_TRUE(signedCopy.LoadFile(Path("p.vlts"), &error, nullptr)) << error;
  EXPECT_EQ(LayerNames(signedCopy), std::vector<KwString>{u"Roads"});

  // The XML form, chosen in any case of the extension.
  ASSERT_TRUE(project.SaveFileAs(Path("p.VLTEX"), nullptr, 0, &error, nullptr)) << error;
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "p.VLTEX").rfind("<?xml", 0), 0u);
  EXPECT_EQ(project.GetPassword(), u"secret");
  EXPECT_FALSE(project.GetSaveWarnings().empty());
  VltMgr xml(1);
  ASSERT_TRUE(xml.LoadFile(Path("p.VLTEX"), &error, nullptr));
  EXPECT_EQ(LayerNames(xml), std::vector<KwString>{u"Roads"});
}

TEST_F(ProjectIoTest, ACmbFileIsNotReadAndLeavesNoPath) {
  VltMgr project(1);
  project.SetPathName(Path("old.vlt"));
  int32_t error = 0;
  KwClearLastError();
  EXPECT_FALSE(project.LoadFile(Path("map.cmb"), &error, nullptr));
  EXPECT_EQ(error, kVltErrUnsupported);  // a failure never answers "no error"
  EXPECT_TRUE(project.GetPathName().empty());
  EXPECT_EQ(KwGetLastError().code, kKwErrNotAvailable);
}

TEST_F(ProjectIoTest, TheReadFileListRewritesPathsPairByPair) {
  VltMgr project(1);
  project.SetPathName(u"/data/p.vlt");
  auto* layer = NewLayer(u"L", 1);
  layer->SetPathName(u"/DATA/a.nav");
  project.AddLayer(layer);
  auto* other = NewLayer(u"M", 1);
  other->SetPathName(u"/data/x.nav");
  project.AddLayer(other);
  project.ReadFileList() = {u"/data/a.nav", u"/data/b.nav", u"/data/b.nav", u"/data/c.nav"};
  project.ApplyReadFileList();
  EXPECT_EQ(layer->GetPathName(), u"/data/c.nav");
  EXPECT_EQ(other->GetPathName(), u"/data/x.nav");

  // Never to where the project may not read, and never for the project's own path.
  layer->SetPathName(u"/data/a.nav");
  project.ReadFileList() = {u"/data/a.nav", u"/elsewhere/a.nav", u"/data/p.vlt", u"/elsewhere/p.vlt"};
  project.ApplyReadFileList();
  EXPECT_EQ(layer->GetPathName(), u"/data/a.nav");
  EXPECT_EQ(project.GetPathName(), u"/data/p.vlt");

  // An odd last element is ignored: only the first pair applies.
  layer->SetPathName(u"/data/a.nav");
  project.ReadFileList() = {u"/data/a.nav", u"/data/b.nav", u"/data/b.nav"};
  project.ApplyReadFileList();
  EXPECT_EQ(layer->GetPathName(), u"/data/b.nav");
}

TEST_F(ProjectIoTest, TemplateDuplicationCopiesTheFolderShapes) {
  VltMgr source(1);
  VltFolder<VltLayer>* sub = source.GetLayerRoot()->FindFolderById(source.GetLayerRoot()->AddFolder(nullptr));
  sub->SetTitle(u"Roads");
  sub->AddItem(NewLayer(u"National", 2));
  sub->AddItem(NewLayer(u"Prefectural", 3));
  auto* table = new VltDb();
  table->SetName(u"Owners");
  VltFolder<VltDb>* tables = source.GetDbFolder()->FindFolderById(source.GetDbFolder()->AddFolder(nullptr));
  tables->SetTitle(u"Registers");
  tables->AddItem(table);

  std::unique_ptr<VltMgr> copy(source.DupTemplate(0x30));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsModified());
  VltFolder<VltLayer>* root = copy->GetLayerRoot();
  EXPECT_EQ(root->GetTitle(), source.GetLayerRoot()->GetTitle());
  EXPECT_EQ(root->GetOwnItemCount(), 0);
  ASSERT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(root->GetChild(0)->GetTitle(), u"Roads");
  const std::vector<KwString> names = {u"National", u"Prefectural"};
  EXPECT_EQ(LayerNames(*copy), names);
  for (VltLayer* layer : copy->CollectLayers()) {
    EXPECT_EQ(source.GetLayerById(layer->GetId()), nullptr);  // copies, not the originals
    EXPECT_EQ(layer->GetOwner(), copy.get());
  }
  EXPECT_EQ(copy->CollectLayers()[1]->Pnts().Count, 3);
  VltFolder<VltDb>* dbs = copy->GetDbFolder();
  ASSERT_EQ(dbs->GetChildCount(), 1);
  EXPECT_EQ(dbs->GetChild(0)->GetTitle(), u"Registers");
  ASSERT_EQ(dbs->GetChild(0)->GetOwnItemCount(), 1);
  EXPECT_EQ(dbs->GetChild(0)->GetOwnItems()[0]->GetName(), u"Owners");
  EXPECT_NE(dbs->GetChild(0)->GetOwnItems()[0], table);

  // New projects come from the system project through the same duplication.
  VltMgr::SetSystemProject(&source);
  std::unique_ptr<VltMgr> made(VltMgr::CreateProject());
  EXPECT_EQ(LayerNames(*made), names);
  VltMgr::SetSystemProject(nullptr);
}

TEST_F(ProjectIoTest, EmbeddingDuplicationStoresLinkedLayersInTheCopy) {
  VltMgr source(1);
  source.SetPathName(Path("p.vlt"));
  VltLayer* linked = NewLayer(u"Linked", 4);
  ASSERT_TRUE(linked->SaveFileAs(Path("linked.nav"), nullptr, 0, nullptr, nullptr));
  ASSERT_EQ(linked->GetPathName(), Path("linked.nav"));
  source.AddLayer(linked);

  std::unique_ptr<VltMgr> embedded(source.DupEx(1, -1));
  ASSERT_TRUE(embedded);
  ASSERT_EQ(embedded->GetLayerCount(), 1);
  EXPECT_TRUE(embedded->GetLayer(0)->GetPathName().empty());
  EXPECT_EQ(embedded->GetLayer(0)->Pnts().Count, 4);
  EXPECT_EQ(linked->GetPathName(), Path("linked.nav"));  // the source keeps its link

  // Without embedding a relative link becomes absolute in the copy.
  linked->SetPathName(u"linked.nav");
  std::unique_ptr<VltMgr> linkedCopy(source.DupEx(0, -1));
  ASSERT_TRUE(linkedCopy);
  ASSERT_EQ(linkedCopy->GetLayerCount(), 1);
  EXPECT_EQ(linkedCopy->GetLayer(0)->GetPathName(), Path("linked.nav"));
  EXPECT_EQ(linked->GetPathName(), u"linked.nav");

  // A link whose data was not read yet is read for the copy; one whose file is gone stays
  // a link rather than becoming an empty embedded layer.
  VltMgr lazy(1);
  for (const char* file : {"linked.nav", "missing.nav"}) {
    auto* unread = new VltLayer();
    unread->SetPathName(Path(file));
    unread->SetLinkMode(VltBase::kLinkNotLoaded);
    lazy.AddLayer(unread);
  }
  std::unique_ptr<VltMgr> filled(lazy.DupEx(1, -1));
  ASSERT_TRUE(filled);
  ASSERT_EQ(filled->GetLayerCount(), 2);
  EXPECT_TRUE(filled->GetLayer(0)->GetPathName().empty());
  EXPECT_EQ(filled->GetLayer(0)->Pnts().Count, 4);
  EXPECT_EQ(filled->GetLayer(1)->GetPathName(), Path("missing.nav"));
  EXPECT_EQ(lazy.GetLayer(0)->GetPathName(), Path("linked.nav"));
}

TEST_F(ProjectIoTest, DuplicationFallsBackToMemoryWithoutATemporaryFolder) {
  VltMgr source(1);
  source.AddLayer(NewLayer(u"Roads", 1));
  KwSetTempFolderForTesting(Path("missing/deeper"));
  std::unique_ptr<VltMgr> copy(source.Dup(-1, 0));
  KwSetTempFolderForTesting(KwString());
  ASSERT_TRUE(copy);
  EXPECT_EQ(LayerNames(*copy), std::vector<KwString>{u"Roads"});
}
