// The project XML form: a written project reads back with the same layer and table trees,
// current layer, script and title, the document is well formed, and the writer options
// leave out their sections.
#include <gtest/gtest.h>

#include "ModelXmlTestUtil.h"
#include "VltLayerTestUtil.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "net/NetConnectParams.h"
#include "platform/KwFormat.h"

using namespace layer_test;
using namespace model_xml_test;

namespace {

class ProjectXmlTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    VltModelStartup(runtime);
    VltProjectStartup(runtime);
    path = KwUtf8ToUtf16((dir / "Project.vltex").string());
  }
  static VltLayer* NewLayer(const char16_t* name) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    AddPnt(*layer, {1, 2});
    return layer;
  }
  // One layer in the root, two in a subfolder titled Roads; one table in the root and one
  // in a subfolder titled Owners.
  std::unique_ptr<VltMgr> MakeProject() {
    auto project = std::make_unique<VltMgr>(1);
    project->AddLayer(NewLayer(u"Base"));
    VltFolder<VltLayer>* roads = project->GetLayerRoot()->FindFolderById(project->GetLayerRoot()->AddFolder(nullptr));
    roads->SetTitle(u"Roads");
    roads->AddItem(NewLayer(u"National"));
    roads->AddItem(NewLayer(u"Prefectural"));
    project->SetCurrentLayer(2, true);
    auto* table = new VltDb();
    table->SetName(u"Table A");
    project->GetDbFolder()->AddItem(table);
    VltFolder<VltDb>* owners = project->GetDbFolder()->FindFolderById(project->GetDbFolder()->AddFolder(nullptr));
    owners->SetTitle(u"Owners");
    auto* second = new VltDb();
    second->SetName(u"Table B");
    owners->AddItem(second);
    return project;
  }
  std::string Text() const { return trh_test::ReadFileBytes(dir / "Project.vltex"); }

  KwString path;
};

std::vector<KwString> Names(const std::vector<VltLayer*>& layers) {
  std::vector<KwString> names;
  for (VltLayer* layer : layers) names.push_back(layer->GetName());
  return names;
}

}  // namespace

TEST_F(ProjectXmlTest, WrittenProjectReadsBackWithItsTreesAndCurrentLayer) {
  std::unique_ptr<VltMgr> project = MakeProject();
  project->VltBase::SetName(u"Map & <Roads>\x01");
  project->SetMemo(u"line one\r\nline two");
  int32_t error = 0;
  ASSERT_TRUE(project->SaveXmlFile(path, &error, nullptr, 0)) << error;
  EXPECT_TRUE(XmlLintAccepts(dir / "Project.vltex"));
  const std::string text = Text();
  EXPECT_NE(text.find("<VltLayers CurLayerPos=\"2\">"), std::string::npos);
  EXPECT_NE(text.find("Map &amp; &lt;Roads&gt;</Title>"), std::string::npos);
  EXPECT_NE(text.find("<RootLayerFolder"), std::string::npos);
  EXPECT_NE(text.find("<VltDispModes>"), std::string::npos);

  VltMgr read(1);
  ASSERT_TRUE(read.ReadXmlFilePath(path, &error, nullptr, nullptr));
  EXPECT_EQ(read.GetName(), u"Map & <Roads>");  // the control character is not written
  EXPECT_EQ(read.GetMemo(), u"line one\r\nline two");
  const std::vector<KwString> expected = {u"Base", u"National", u"Prefectural"};
  EXPECT_EQ(Names(read.CollectLayers()), expected);
  VltFolder<VltLayer>* root = read.GetLayerRoot();
  EXPECT_EQ(root->GetOwnItemCount(), 1);
  ASSERT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(root->GetChild(0)->GetTitle(), u"Roads");
  EXPECT_EQ(root->GetChild(0)->GetOwnItemCount(), 2);
  EXPECT_EQ(read.GetCurrentLayerIndex(), 2);
  EXPECT_EQ(read.GetCurrentLayer()->Pnts().Count, 1);
  VltFolder<VltDb>* dbs = read.GetDbFolder();
  ASSERT_EQ(dbs->GetOwnItemCount(), 1);
  EXPECT_EQ(dbs->GetOwnItems()[0]->GetName(), u"Table A");
  ASSERT_EQ(dbs->GetChildCount(), 1);
  EXPECT_EQ(dbs->GetChild(0)->GetTitle(), u"Owners");
  ASSERT_EQ(dbs->GetChild(0)->GetOwnItemCount(), 1);
  EXPECT_EQ(dbs->GetChild(0)->GetOwnItems()[0]->GetName(), u"Table B");
  EXPECT_FALSE(read.IsModified());
  EXPECT_FALSE(root->IsModifiedTree(kVltFolderWholeTree));
  for (VltLayer* layer : read.CollectLayers()) EXPECT_FALSE(layer->IsModified()) << KwUtf16ToUtf8(layer->GetName());
}

TEST_F(ProjectXmlTest, EmptyProjectWritesOnlyItsFixedSections) {
  VltMgr project(1);
  ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0));
  EXPECT_TRUE(XmlLintAccepts(dir / "Project.vltex"));
  const std::string text = Text();
  EXPECT_NE(text.find("<VltLayers CurLayerPos=\"-1\">"), std::string::npos);
  for (const char* absent : {"<VltPictures>", "<VltPrintInfos>", "<ProjectScript>", "<AreaMap>", "<BkProjects>"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  EXPECT_EQ(text.find("<VltProject>"), text.find("<VltProject"));
  EXPECT_EQ(text.find("<VltEx "), text.rfind("<VltEx "));  // one version line per document

  // 0x200 leaves out the display modes, 0x100 the rendering parameters.
  ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0x200));
  EXPECT_EQ(Text().find("<VltDispModes>"), std::string::npos);
  EXPECT_NE(Text().find("<VltRenderParams>"), std::string::npos);
  ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0x100));
  EXPECT_NE(Text().find("<VltDispModes>"), std::string::npos);
  EXPECT_EQ(Text().find("<VltRenderParams>"), std::string::npos);
}

TEST_F(ProjectXmlTest, ScriptsReadBackInBothEncodings) {
  for (const int32_t encode : {0, 1}) {
    VltMgr project(1);
    const KwString script = u"if (a[b[0]]) {\r\n  x = \"\u5730\u56f3\";\r\n}";
    project.SetScriptText(script.c_str(), encode);
    ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0));
    EXPECT_TRUE(XmlLintAccepts(dir / "Project.vltex")) << encode;
    VltMgr read(1);
    ASSERT_TRUE(read.ReadXmlFilePath(path, nullptr, nullptr, nullptr));
    EXPECT_EQ(read.GetScriptText(), script) << encode;
    EXPECT_EQ(read.GetScriptFlags(), encode);
  }
  // A deployment's own scrambling key changes the written text and reads it back.
  VltMgr project(1);
  const KwString script = u"x = 1;";
  project.SetScriptText(script.c_str(), 1);
  ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0));
  const std::string underDefault = Text();
  KwWriteProfileString(u"ProjectXml", u"ScriptKey", u"OtherKey");
  ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0));
  EXPECT_NE(Text(), underDefault);
  VltMgr read(1);
  ASSERT_TRUE(read.ReadXmlFilePath(path, nullptr, nullptr, nullptr));
  EXPECT_EQ(read.GetScriptText(), script);
  KwWriteProfileString(u"ProjectXml", u"ScriptKey", u"");
}

TEST_F(ProjectXmlTest, DisplayModesComeBackAndTheFirstBecomesCurrent) {
  VltMgr project(1);
  project.GetDispMode()->VltBase::SetName(u"Current");
  auto* other = new VltDispMode();
  other->VltBase::SetName(u"Night");
  project.GetDispModeFolder()->AddItem(other);
  ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0));
  VltMgr read(1);
  ASSERT_TRUE(read.ReadXmlFilePath(path, nullptr, nullptr, nullptr));
  EXPECT_EQ(read.GetDispMode()->GetName(), u"Current");
  ASSERT_EQ(read.GetDispModeFolder()->GetItemCount(kVltFolderWholeTree), 1);
  EXPECT_EQ(read.GetDispModeFolder()->GetItemAt(0)->GetName(), u"Night");
}

TEST_F(ProjectXmlTest, LayersTheFolderShapeDoesNotClaimStayInTheRoot) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VltProject><Title>P</Title>"
      "<VltLayers CurLayerPos=\"9\"><VltLayer><Title>A</Title></VltLayer><VltLayer><Title>B</Title></VltLayer>"
      "</VltLayers><RootLayerFolder Title=\"P\" Items=\"1\" Childs=\"0\"><LayerItem Index=\"0\">A</LayerItem>"
      "</RootLayerFolder>"
      "<Unknown><VltDb><Title>T</Title></VltDb></Unknown></VltProject>\n";
  trh_test::WriteFileBytes(dir / "Project.vltex", doc);
  VltMgr read(1);
  ASSERT_TRUE(read.ReadXmlFilePath(path, nullptr, nullptr, nullptr));
  const std::vector<KwString> expected = {u"A", u"B"};
  EXPECT_EQ(Names(read.CollectLayers()), expected);
  EXPECT_EQ(read.GetCurrentLayerIndex(), 0);  // 9 names no layer: the repaired current one stays
  EXPECT_EQ(read.GetDbFolder()->GetItemCount(kVltFolderWholeTree), 1);  // taken inside an unknown element
}

TEST_F(ProjectXmlTest, AreaMapsNestAtMostFiveDeepAndReadBack) {
  VltMgr project(1);
  VltMgr* at = &project;
  for (int i = 0; i < 7; ++i) {
    auto* area = new VltMgr(0);
    area->VltBase::SetName(KwFormat(u"Area %d", i).c_str());
    at->SetAreaMap(area);
    at = area;
  }
  ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0));
  EXPECT_TRUE(XmlLintAccepts(dir / "Project.vltex"));
  const std::string text = Text();
  size_t count = 0;
  for (size_t p = text.find("<AreaMap>"); p != std::string::npos; p = text.find("<AreaMap>", p + 1)) ++count;
  EXPECT_EQ(count, 5u);
  VltMgr read(1);
  ASSERT_TRUE(read.ReadXmlFilePath(path, nullptr, nullptr, nullptr));
  int depth = 0;
  for (VltMgr* p = read.GetAreaMap(); p; p = p->GetAreaMap()) {
    EXPECT_EQ(p->GetName(), KwFormat(u"Area %d", depth));
    ++depth;
  }
  EXPECT_EQ(depth, 5);
}

TEST_F(ProjectXmlTest, TablesOfAnAreaMapGoWithTheProject) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VltProject><Title>P</Title>"
      "<AreaMap><VltProject><VltDbs><VltDb><Title>T</Title></VltDb></VltDbs></VltProject></AreaMap>"
      "</VltProject>\n";
  trh_test::WriteFileBytes(dir / "Project.vltex", doc);
  uint32_t id = 0;
  {
    VltMgr read(1);
    ASSERT_TRUE(read.ReadXmlFilePath(path, nullptr, nullptr, nullptr));
    ASSERT_NE(read.GetAreaMap(), nullptr);
    ASSERT_EQ(read.GetAreaMap()->GetDbFolder()->GetItemCount(kVltFolderWholeTree), 1);
    id = read.GetAreaMap()->GetDbFolder()->GetItemAt(0)->GetId();
    ASSERT_NE(VltDb::FromId(id), nullptr);
  }
  EXPECT_EQ(VltDb::FromId(id), nullptr);  // deleted with its area map, not left behind
}

TEST_F(ProjectXmlTest, SavingWarnsAboutWhatTheFormCannotCarry) {
  VltMgr project(1);
  ASSERT_TRUE(project.SaveFileAs(path, nullptr, 0, nullptr, nullptr));
  EXPECT_TRUE(project.GetSaveWarnings().empty());

  project.SetPassword(u"secret", 1);
  auto* bk = new VltMgr(0);
  bk->SetPathName(u"/data/bk.vlt");
  project.AddBkProject(bk);
  // Held parts read from a binary file that this build keeps only as bodies.
  project.Held().indexMap = std::make_unique<VltKeptObject>(u"VltImage");
  const KwString upper = KwUtf8ToUtf16((dir / "Project.VLTEX").string());
  ASSERT_TRUE(project.SaveFileAs(upper, nullptr, 0, nullptr, nullptr));
  EXPECT_TRUE(XmlLintAccepts(dir / "Project.VLTEX"));
  ASSERT_EQ(project.GetSaveWarnings().size(), 2u);
  const KwString& losses = project.GetSaveWarnings()[1];
  EXPECT_NE(losses.find(u"背景プロジェクト"), KwString::npos);
  EXPECT_NE(losses.find(u"索引図"), KwString::npos);
  EXPECT_EQ(project.GetPassword(), u"secret");
  EXPECT_NE(trh_test::ReadFileBytes(dir / "Project.VLTEX").find("<FilePath>/data/bk.vlt</FilePath>"),
            std::string::npos);
}

TEST_F(ProjectXmlTest, SavedPrintSettingsAndKeptPartsReadBackAndAreWrittenAgain) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VltProject><Title>P</Title>"
      "<IndexMap><VltImage><Title>Index</Title></VltImage></IndexMap>"
      "<VltPrintInfos><VltPrintInfo><Paper Size=\"9\"/></VltPrintInfo></VltPrintInfos></VltProject>\n";
  trh_test::WriteFileBytes(dir / "Project.vltex", doc);
  VltMgr read(1);
  ASSERT_TRUE(read.ReadXmlFilePath(path, nullptr, nullptr, nullptr));
  EXPECT_EQ(read.GetPrintInfoFolder()->GetItemCount(kVltFolderWholeTree), 1);
  ASSERT_TRUE(read.Held().indexMap);
  EXPECT_TRUE(read.ListXmlLosses().empty());
  const KwString again = KwUtf8ToUtf16((dir / "Again.vltex").string());
  ASSERT_TRUE(read.SaveXmlFile(again, nullptr, nullptr, 0));
  const std::string text = trh_test::ReadFileBytes(dir / "Again.vltex");
  EXPECT_NE(text.find("<Paper Size=\"9\""), std::string::npos);
  const size_t wrapper = text.find("<IndexMap>");
  ASSERT_NE(wrapper, std::string::npos);
  EXPECT_EQ(text.find("<IndexMap>", wrapper + 1), std::string::npos);  // wrapped once
  EXPECT_GT(text.find("<VltImage>"), wrapper);
  EXPECT_NE(text.find("Index", text.find("<VltImage>")), std::string::npos);
  EXPECT_TRUE(XmlLintAccepts(dir / "Again.vltex"));
}

TEST_F(ProjectXmlTest, ANetworkBackgroundProjectIsWrittenWithoutAPasswordWhileAKeyIsMissing) {
  VltMgr project(1);
  auto* bk = new VltMgr(0);
  NetConnectParams* net = bk->GetNetParams(true);
  net->m_serverUrl = u"https://maps.example.jp/project";
  net->m_mode = 1;
  net->m_user = u"user";
  net->m_password = u"secret";
  net->m_refPath = u"/p/bk.vlt";
  project.AddBkProject(bk);
  for (const char16_t* key : {u"", u"K1"}) {
    KwWriteProfileString(u"ProjectXml", u"BkConnectKey", key);
    ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0));
    const std::string text = Text();
    EXPECT_NE(text.find("<HttpConnect Url=\"https://maps.example.jp/project\""), std::string::npos);
    EXPECT_NE(text.find("Password=\"\" HttpOrgPath=\"/p/bk.vlt\""), std::string::npos);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_TRUE(XmlLintAccepts(dir / "Project.vltex"));
  }
  KwWriteProfileString(u"ProjectXml", u"BkPasswordKey", u"K2");
  ASSERT_TRUE(project.SaveXmlFile(path, nullptr, nullptr, 0));
  EXPECT_EQ(Text().find("Password=\"\""), std::string::npos);  // both keys set: the password is encoded
}
