// Quick-shape sets inside projects: the project readers make real sets once the class is
// connected, an added element is undone and redone through the project's histories, the
// set records the current layer's system, and without the connection the set's body
// passes through a project unchanged.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/CFile.h"
#include "platform/Runtime.h"
#include "render/view/VltQShape.h"
#include "render/view/VltQShapeStartup.h"
#include "support/TestSupport.h"

namespace {

QShapeV Line(std::initializer_list<_FPOINT> pts) {
  QShapeV v;
  v.Type = 1;
  v.Color = 0x123456;
  for (const _FPOINT& p : pts) v.points.Add(p);
  return v;
}

std::vector<uint8_t> WriteProject(VltMgr& p) {
  CMemFile file;
  int32_t error = 0;
  EXPECT_TRUE(p.WriteBody(file, &error, nullptr)) << error;
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

std::unique_ptr<VltMgr> ReadProject(std::vector<uint8_t> bytes) {
  auto p = std::make_unique<VltMgr>(1);
  CMemFile file(bytes.data(), bytes.size(), 0);
  int32_t error = 0;
  EXPECT_TRUE(p->ReadBody(file, &error, nullptr)) << error;
  return p;
}

VltQShape* SetOf(VltMgr& p) { return dynamic_cast<VltQShape*>(p.GetQShape()); }

class QShapeProjectBase : public ::testing::Test {
 protected:
  void Start(bool connect) {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    if (connect) VltQShapeStartup(runtime);
    const KwString ini = KwUtf8ToUtf16((dir / "App.ini").string());
    KwSetProfilePath(ini.c_str());
  }
  KwString PathOf(const char* name) const { return KwUtf8ToUtf16((dir / name).string()); }

  Runtime runtime;
  trh_test::TempDir dir;
};

class QShapeProject : public QShapeProjectBase {
 protected:
  void SetUp() override { Start(true); }

  // A project whose current layer is in plane rectangular system 9 (JGD2000), holding a
  // line and a text.
  std::unique_ptr<VltMgr> Sample() {
    auto p = std::make_unique<VltMgr>(1);
    auto* layer = new VltLayer();
    CoordInfoData d = layer->Data();
    d.Type = CoordInfoData::kTypePlane;
    d.JGD = CoordInfoData::kDatumJgd2000;
    d.RectKei = 9;
    layer->SetCoordParam(d);
    p->AddLayer(layer);
    p->SetCurrentLayer(1, true);
    // Attaching the set again records the layer that is current now.
    SetOf(*p)->SetOwner(p.get());
    EXPECT_EQ(SetOf(*p)->AddVector(Line({{1.5, 2.25}, {3, 4}, {-5, 6}})), 1);
    QShapeT text;
    text.Type = 91;
    text.Text = u"測点 A";
    text.memo = {3, u"メモ"};
    EXPECT_EQ(SetOf(*p)->AddText(text), 1);
    return p;
  }

  static void ExpectSameShapes(VltMgr& read, VltMgr& original) {
    VltQShape* set = SetOf(read);
    ASSERT_TRUE(set) << "the reader made a kept body";
    EXPECT_EQ(set->GetOwnerId(), read.GetId());
    EXPECT_FALSE(set->IsModified());
    EXPECT_EQ(set->Type, 1);
    EXPECT_EQ(set->Std, 1);
    EXPECT_EQ(set->Kei, 9);
    ASSERT_EQ(set->GetCount(), 2);
    const auto* line = dynamic_cast<const QShapeV*>(set->GetElement(1));
    const auto* wanted = static_cast<const QShapeV*>(SetOf(original)->GetElement(1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->uID, wanted->uID);
    EXPECT_EQ(line->Color, 0x123456u);
    ASSERT_EQ(line->points.GetSize(), 3);
    EXPECT_EQ(line->points[0].x, 1.5);
    EXPECT_EQ(line->points[2].y, 6.0);
    const auto* text = dynamic_cast<const QShapeT*>(set->GetElement(2));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, u"測点 A");
    EXPECT_EQ(text->memo.kind, 3);
    EXPECT_EQ(text->memo.text, u"メモ");
  }
};

TEST_F(QShapeProject, ANewProjectOwnsARealSetThatRecordsTheCurrentLayerSystem) {
  VltMgr empty(1);
  ASSERT_TRUE(SetOf(empty));
  EXPECT_EQ(SetOf(empty)->GetOwnerId(), empty.GetId());
  EXPECT_EQ(SetOf(empty)->Type, 0) << "no current layer, nothing recorded";
  auto p = Sample();
  EXPECT_EQ(SetOf(*p)->Type, 1);
  EXPECT_EQ(SetOf(*p)->Kei, 9);
  EXPECT_EQ(SetOf(*p)->Std, 1);
}

TEST_F(QShapeProject, BinaryProjectReadsTheSetBackAsARealSet) {
  auto p = Sample();
  const std::vector<uint8_t> first = WriteProject(*p);
  auto read = ReadProject(first);
  ExpectSameShapes(*read, *p);
  EXPECT_FALSE(read->IsModified());
  // Written again, the set gives the same section (only the body's time comment may move).
  auto again = ReadProject(WriteProject(*read));
  ExpectSameShapes(*again, *p);
}

TEST_F(QShapeProject, ALinkedSetIsSavedToItsOwnFileAndReadFromIt) {
  auto p = Sample();
  const KwString shapes = PathOf("Shapes.xml"), project = PathOf("Linked.vlt");
  SetOf(*p)->SetPathName(shapes);
  int32_t error = 0;
  ASSERT_TRUE(p->SaveFile(project, &error, nullptr)) << error;
  EXPECT_NE(trh_test::ReadFileBytes(dir / "Shapes.xml").find("<VltQShape>"), std::string::npos);
  VltMgr opened(1);
  ASSERT_TRUE(opened.LoadFile(project, &error, nullptr)) << error;
  ExpectSameShapes(opened, *p);
  EXPECT_EQ(SetOf(opened)->GetPathName(), shapes);

  // A linked file that is gone keeps the link and leaves the file alone on the next save.
  std::filesystem::remove(dir / "Shapes.xml");
  VltMgr missing(1);
  ASSERT_TRUE(missing.LoadFile(project, &error, nullptr)) << error;
  ASSERT_TRUE(dynamic_cast<VltKeptObject*>(missing.GetQShape()));
  EXPECT_EQ(missing.GetQShape()->GetPathName(), shapes);
  ASSERT_TRUE(missing.SaveFile(project, &error, nullptr)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "Shapes.xml"));
  VltMgr again(1);
  ASSERT_TRUE(again.LoadFile(project, &error, nullptr)) << error;
  EXPECT_EQ(again.GetQShape()->GetPathName(), shapes);
}

TEST_F(QShapeProject, XmlProjectReadsTheSetBackAndLeavesAnEmptySetOut) {
  auto p = Sample();
  const KwString path = PathOf("Shapes.vltex");
  int32_t error = 0;
  ASSERT_TRUE(p->SaveXmlFile(path, &error, nullptr, 0)) << error;
  EXPECT_NE(trh_test::ReadFileBytes(dir / "Shapes.vltex").find("<VltQShape>"), std::string::npos);
  VltMgr read(1);
  ASSERT_TRUE(read.ReadXmlFilePath(path, &error, nullptr, nullptr)) << error;
  ExpectSameShapes(read, *p);

  VltMgr empty(1);
  ASSERT_TRUE(empty.SaveXmlFile(path, &error, nullptr, 0)) << error;
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "Shapes.vltex").find("<VltQShape>"), std::string::npos);
}

TEST_F(QShapeProject, AnAddedElementIsUndoneAndRedone) {
  auto p = Sample();
  VltQShape* set = SetOf(*p);
  ASSERT_EQ(p->UndoBeginStep(u"図形の追加", nullptr), 1);
  ASSERT_EQ(set->AddVector(Line({{10, 10}, {20, 20}})), 1);
  const uint64_t id = set->GetElement(3)->uID;

  std::vector<_UNDOHDR> headers;
  ASSERT_EQ(p->Undo(&headers, nullptr), 1);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].kind, kUndoQShapeElmAdded);
  EXPECT_EQ(set->GetCount(), 2);
  EXPECT_EQ(set->GetElement(3), nullptr);
  ASSERT_EQ(p->GetRedoSteps().size(), 1u);

  headers.clear();
  ASSERT_EQ(p->Redo(&headers, nullptr), 1);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].kind, kUndoQShapeElm);
  ASSERT_EQ(set->GetCount(), 3);
  const auto* back = dynamic_cast<const QShapeV*>(set->GetElement(3));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->uID, id);
  ASSERT_EQ(back->points.GetSize(), 2);
  EXPECT_EQ(back->points[1].x, 20.0);
  // The redo wrote the reverse again: undo removes it once more.
  ASSERT_EQ(p->Undo(nullptr, nullptr), 1);
  EXPECT_EQ(set->GetCount(), 2);
  EXPECT_EQ(set->GetElement(1)->uID, static_cast<const QShapeV*>(SetOf(*p)->GetElement(1))->uID);
}

TEST_F(QShapeProject, OnlyTheProjectsOwnSetRecordsUndoSteps) {
  auto p = Sample();
  ASSERT_EQ(p->UndoBeginStep(u"図形の追加", nullptr), 1);
  VltQShape loose;
  loose.SetOwner(p.get());
  ASSERT_EQ(loose.AddVector(Line({{0, 0}, {1, 1}})), 1);
  EXPECT_EQ(p->Undo(nullptr, nullptr), 0) << "the step holds no record";
  EXPECT_EQ(SetOf(*p)->GetCount(), 2);
}

class QShapeUnconnected : public QShapeProjectBase {
 protected:
  void SetUp() override { Start(false); }
};

TEST_F(QShapeUnconnected, TheSetsBodyPassesThroughUnchanged) {
  VltMgr fresh(1);
  EXPECT_EQ(fresh.GetQShape(), nullptr);
  fresh.AddLayer(new VltLayer());  // a project file without layers does not read back
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VltQShape>\r\n\t<Title>QSHAPE</Title>\r\n"
      "\t<QShapeS Type=\"11\" uID=\"1A\" uTm=\"2B\" Pos=\"1 2\" Color=\"0,0,255\" Fix=\"1\" Hide=\"0\" "
      "Mark=\"0\" Open=\"0\" Size=\"5.00\" />\r\n</VltQShape>\r\n";
  const std::vector<uint8_t> body(text.begin(), text.end());
  auto kept = std::make_unique<VltKeptObject>(u"VltQShape");
  CMemFile in(const_cast<uint8_t*>(body.data()), body.size(), 0);
  kept->ExpectBodySize(int64_t(body.size()));
  ASSERT_TRUE(kept->ReadBody(in, nullptr, nullptr));
  fresh.Held().quickShapes = std::move(kept);

  auto read = ReadProject(WriteProject(fresh));
  auto* again = dynamic_cast<VltKeptObject*>(read->GetQShape());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetBody(), body);
}

}  // namespace
