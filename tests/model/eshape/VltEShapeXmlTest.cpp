#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "foundation/KwProgress.h"
#include "model/ModelXmlTestUtil.h"
#include "model/base/VltFileError.h"
#include "model/base/VltKeptObject.h"
#include "model/eshape/EShapeLayerTestUtil.h"
#include "model/eshape/VltEShapeCircles.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapeSpline.h"
#include "model/eshape/VltEShapeText.h"
#include "model/layer/VltLayer.h"
#include "support/TestSupport.h"

using namespace eshape_test;

namespace {

class VltEShapeXmlTest : public EShapeLayerTest {
 protected:
  KwString Path(const std::string& name) const { return KwUtf8ToUtf16((dir / name).string()); }
  // Saves the project (with a plane layer, which a project file needs and which the
  // free-drawing layer takes its coordinate system from) and opens it again.
  std::unique_ptr<VltMgr> SaveAndOpen() {
    if (project->GetLayerCount() == 0) {
      auto* layer = new VltLayer();
      layer->SetName(u"L");
      layer->SetCoordType(CoordInfoData::kTypePlane);
      project->AddLayer(layer);
      if (VltEShape* drawing = project->GetEShape()) drawing->AdoptOwnerCoordinates();
    }
    int32_t error = 0;
    EXPECT_TRUE(project->SaveFileAs(Path("p.vlt"), nullptr, 0, &error, nullptr)) << error;
    auto opened = std::make_unique<VltMgr>(0);
    EXPECT_TRUE(opened->LoadFile(Path("p.vlt"), &error, nullptr)) << error;
    return opened;
  }
  trh_test::TempDir dir;
};

// A progress object that answers every report with a cancel.
class CancellingProgress : public KwProgress {
 public:
  int32_t SetPos(int64_t, int64_t) override {
    ++reports;
    return 1;
  }
  int32_t IsCancelled() override { return reports > 0; }
  int reports = 0;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The element tags of a body in document order, below the root.
std::vector<std::string> ElementTags(const std::string& text) {
  std::vector<std::string> tags;
  for (const std::string& line : Lines(text))
    for (const char* tag : {"<Polyline ", "<Polygon ", "<Group ", "<Point ", "<Text ", "<Spline ", "<CirCR ", "<CirP3 ",
                            "<ArcP3 ", "<FanP3 ", "<Ellipse ", "<EllipseArc "})
      if (line.rfind(std::string("\t") + tag, 0) == 0) tags.push_back(std::string(tag + 1, std::strlen(tag) - 2));
  return tags;
}

// A layer holding one element of every kind, with keys, a second sub-layer and a group.
void FillEveryKind(VltEShape& layer) {
  layer.SetName(u"作図 & <1>");
  layer.SetKey(u"Owner", u"survey");
  EShapeLayer* roads = layer.AddLayerNamed(1, u"roads");
  roads->status = 0;
  roads->keys = {{u"k", u"v", 0}};
  auto line = LineThrough({{0, 0, 0}, {10, 5, 1}});
  line->Type = kEShapePolylineArrow;
  line->Layer = 1;
  line->SetKey(u"name", u"a\"b", 0);
  layer.AddElm(std::move(line));
  auto area = std::make_unique<VltEShapeElmArea>(true);
  for (_FPOINT p : {_FPOINT{0, 0, 0}, _FPOINT{4, 0, 0}, _FPOINT{4, 4, 0}, _FPOINT{0, 0, 0}}) area->points.Add(p);
  layer.AddElm(std::move(area));
  auto spline = std::make_unique<VltEShapeSpline>(true);
  for (int i = 0; i < 5; ++i) spline->points.Add({double(i), double(i * i), 0});
  layer.AddElm(std::move(spline));
  auto cirCR = std::make_unique<VltEShapeCirCR>(true);
  cirCR->rim = {3, 4, 0};
  layer.AddElm(std::move(cirCR));
  auto p3 = [](auto elm) {
    elm->pts[0] = {0, 0, 0};
    elm->pts[1] = {1, 1, 0};
    elm->pts[2] = {2, 0, 0};
    return elm;
  };
  layer.AddElm(p3(std::make_unique<VltEShapeCirP3>(true)));
  layer.AddElm(p3(std::make_unique<VltEShapeArcP3>(true)));
  layer.AddElm(p3(std::make_unique<VltEShapeFan>(true)));
  auto ellipse = std::make_unique<VltEShapeEllipse>(true);
  ellipse->pts[1] = {5, 0, 0};
  ellipse->pts[2] = {0, 2, 0};
  ellipse->pts[3] = {5, 0, 0};
  layer.AddElm(std::move(ellipse));
  auto arc = std::make_unique<VltEShapeEllipseArc>(true);
  arc->pts[1] = {5, 0, 0};
  arc->pts[2] = {0, 2, 0};
  arc->pts[3] = {5, 0, 0};
  arc->pts[4] = {-5, 0, 0};
  arc->pts[5] = {0, 2, 0};
  layer.AddElm(std::move(arc));
  auto text = std::make_unique<VltEShapeText>(true);
  text->pos = {1.5, 2.5, 0};
  text->text = u"標高 <100m>";
  text->angle[1] = 30;
  layer.AddElm(std::move(text));
  layer.AddElm(PointAt(7, 8));
  auto group = GroupOf(layer, {1, 11});
  const int32_t groupId = layer.AddElm(std::move(group));
  layer.GetElm(1)->Par = groupId;
}

}  // namespace

TEST_F(VltEShapeXmlTest, AnEmptyLayerWritesTitleDescriptorDefaultSubLayerAndKeys) {
  VltEShape layer;
  layer.SetModified(1);
  bool ok = false;
  const std::vector<std::string> lines = Lines(BodyText(layer, nullptr, &ok));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(layer.IsModified());
  const std::string title = "\t<Title>EShape-" + std::to_string(layer.GetId()) + "</Title>";
  const std::vector<std::string> starts = {"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                                           "<VltEShape>",
                                           title,
                                           "\t<CoordInfo>",
                                           "\t</CoordInfo>",
                                           "\t<EShapeLayer id=\"0\" title=\"default\" refscale=\"1000\" status=\"1\">",
                                           "\t\t<linepack type=\"0\" ",
                                           "\t\t<fillpack type=\"0\" ",
                                           "\t\t<textpack ",
                                           "\t\t<pointpack ",
                                           "\t</EShapeLayer>",
                                           "\t<VltKeyList>",
                                           "\t</VltKeyList>",
                                           "</VltEShape>",
                                           "<!-- Generated on "};
  size_t at = 0;
  for (const std::string& start : starts) {
    while (at < lines.size() && lines[at].rfind(start, 0) != 0) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << start;
  }
}

TEST_F(VltEShapeXmlTest, EveryKindReadsBackAndWritesTheSameText) {
  VltEShape& layer = Drawing();
  FillEveryKind(layer);
  const std::string first = BodyText(layer);
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(first));
  auto back = ReadBodyText(first);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->IsModified());
  EXPECT_EQ(back->GetName(), u"作図 & <1>");
  EXPECT_EQ(back->GetKey(u"Owner"), u"survey");
  ASSERT_EQ(back->GetElmCount(), 12);
  const int32_t types[] = {13, 12, 11, 2, 3, 6, 4, 7, 8, 9, 10, 1001};
  for (int32_t id = 1; id <= 12; ++id) {
    ASSERT_TRUE(back->GetElm(id)) << id;
    EXPECT_EQ(back->GetElm(id)->Type, types[id - 1]) << id;
    EXPECT_EQ(back->GetElm(id)->uID, layer.GetElm(id)->uID) << id;
    EXPECT_EQ(typeid(*back->GetElm(id)), typeid(*layer.GetElm(id))) << id;
  }
  EXPECT_EQ(dynamic_cast<VltEShapeGroup&>(*back->GetElm(12)).members.Vector(), (std::vector<int32_t>{1, 11}));
  ASSERT_EQ(back->GetLayerCount(), 2);
  EXPECT_FALSE(back->GetLayer(1)->IsVisible());
  const std::string second = BodyText(*back);
  EXPECT_EQ(WithoutGeneratedOn(second), WithoutGeneratedOn(first));
}

TEST_F(VltEShapeXmlTest, GroupsAreWrittenAfterTheOtherElementsAndRenumbered) {
  VltEShape& layer = Drawing();
  layer.AddElm(LineThrough({{0, 0, 0}, {1, 0, 0}}));
  layer.AddElm(GroupOf(layer, {1, 3}));
  auto area = std::make_unique<VltEShapeElmArea>(true);
  area->points.Add({0, 0, 0});
  area->points.Add({0, 1, 0});
  layer.AddElm(std::move(area));
  const std::string text = BodyText(layer);
  EXPECT_EQ(ElementTags(text), (std::vector<std::string>{"Polyline", "Polygon", "Group"}));
  auto back = ReadBodyText(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetElmCount(), 3);
  EXPECT_TRUE(back->GetElm(1)->IsPolyline());
  EXPECT_TRUE(back->GetElm(2)->IsPolygon());
  ASSERT_TRUE(back->GetElm(3)->IsGroup());
  EXPECT_EQ(dynamic_cast<VltEShapeGroup&>(*back->GetElm(3)).members.Vector(), (std::vector<int32_t>{1, 2}));
}

TEST_F(VltEShapeXmlTest, DeletedAndAbsentElementsAreLeftOutAndTheRestRenumbered) {
  VltEShape& layer = Drawing();
  layer.AddElm(PointAt(1, 0));
  layer.AddElm(PointAt(2, 0));
  layer.AddElm(PointAt(3, 0));
  auto absent = PointAt(4, 0);
  absent->Type = 0;
  layer.AddElm(std::move(absent));
  layer.DeleteElm(2);
  auto back = ReadBodyText(BodyText(layer));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetElmCount(), 2);
  EXPECT_EQ(dynamic_cast<VltEShapePoint&>(*back->GetElm(1)).pos.x, 1);
  EXPECT_EQ(dynamic_cast<VltEShapePoint&>(*back->GetElm(2)).pos.x, 3);
}

TEST_F(VltEShapeXmlTest, ReadingDropsWhatItsReadersRejectAndGoesOn) {
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<VLTESHAPE><TITLE>Mine</TITLE>"
      "<Group Type=\"1001\"><member>AA</member></Group>"                   // before its member: finds none
      "<Polyline Type=\"1\" uID=\"AA\"><points>0,0,0</points></Polyline>"  // one point
      "<Point Type=\"10\" uID=\"AA\"><pos>1, 2</pos></Point>"
      "<Unknown><Point Type=\"10\"/></Unknown>"
      "<Group uID=\"BB\"><member>AA</member></Group>"  // no Type: absent
      "<Group Type=\"1001\"><member>AA, CC</member></Group>"
      "<eshapelayer title=\"roads\" status=\"0\"/><Elm Type=\"1\"/>"
      "</VLTESHAPE>";
  auto layer = ReadBodyText(body);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetName(), u"Mine");
  EXPECT_FALSE(layer->IsModified());
  ASSERT_EQ(layer->GetElmCount(), 4);  // the point, the unknown's point, two groups
  EXPECT_TRUE(layer->GetElm(1)->IsPoint());
  EXPECT_EQ(layer->GetElm(3), nullptr);
  ASSERT_TRUE(layer->GetElm(4)->IsGroup());
  EXPECT_EQ(dynamic_cast<VltEShapeGroup&>(*layer->GetElm(4)).members.Vector(), (std::vector<int32_t>{1}));
  ASSERT_EQ(layer->GetLayerCount(), 2);
  EXPECT_EQ(layer->GetLayer(1)->title, u"roads");
}

TEST_F(VltEShapeXmlTest, ATextWithoutTheLayersRootIsNoBody) {
  for (const char* text : {"BBBBBBBB", "<?xml version=\"1.0\"?><Other><Point Type=\"10\"/></Other>",
                           "<?xml version=\"1.0\"?><VltEShape><Point Type=\"10\"/>"})
    EXPECT_FALSE(ReadBodyText(text)) << text;
  std::string other = "<?xml version=\"1.0\"?><Other/>";
  KwMemFile file(reinterpret_cast<uint8_t*>(other.data()), other.size(), 0, false);
  int32_t error = 0;
  VltEShape layer;
  EXPECT_FALSE(layer.ReadBody(file, &error, nullptr));
  EXPECT_EQ(error, kVltErrOtherKind);
}

TEST_F(VltEShapeXmlTest, ACancelledWriteFailsAndLeavesTheLayerModified) {
  VltEShape& layer = Drawing();
  for (int i = 0; i < 3; ++i) layer.AddElm(PointAt(i, 0));
  layer.AddElm(GroupOf(layer, {1, 2}));
  layer.SetModified(1);
  CancellingProgress progress;
  bool ok = true;
  const std::string text = BodyText(layer, &progress, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(layer.IsModified());
  EXPECT_EQ(progress.reports, 1);
  // The document stays whole; the group is written without the members left out.
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(text));
  EXPECT_EQ(ElementTags(text), std::vector<std::string>{"Group"});
  KwProgress quiet;
  EXPECT_EQ(ElementTags(BodyText(layer, &quiet, &ok)), (std::vector<std::string>{"Point", "Point", "Point", "Group"}));
  EXPECT_TRUE(ok);
}

TEST_F(VltEShapeXmlTest, AProjectKeepsItsLayerThroughSaveAndOpen) {
  FillEveryKind(Drawing());
  auto openedProject = SaveAndOpen();
  EXPECT_FALSE(Drawing().IsModified());
  VltMgr& opened = *openedProject;
  ASSERT_TRUE(opened.GetEShape());
  EXPECT_NE(opened.GetEShape(), project->GetEShape());
  EXPECT_EQ(opened.GetEShape()->GetOwnerId(), opened.GetId());
  EXPECT_FALSE(opened.IsModified());
  // The group now belongs to the opened project's layer.
  EXPECT_EQ(dynamic_cast<VltEShapeGroup&>(*opened.GetEShape()->GetElm(12)).layerId,
            int32_t(opened.GetEShape()->GetId()));
  EXPECT_EQ(WithoutGeneratedOn(BodyText(*opened.GetEShape())), WithoutGeneratedOn(BodyText(Drawing())));

  // A layer with content is something the XML form loses; an empty one is not.
  const auto loses = [](const VltMgr& p) {
    const std::vector<KwString> losses = p.ListXmlLosses();
    return std::find(losses.begin(), losses.end(), u"背景地図・作図・点群などXML形式にない内容") != losses.end();
  };
  EXPECT_TRUE(loses(opened));
  EXPECT_FALSE(loses(VltMgr(0)));
}

TEST_F(VltEShapeXmlTest, ACancelledSaveFailsAndLeavesTheFileAsItWas) {
  for (int i = 0; i < 3; ++i) Drawing().AddElm(PointAt(i, 0));
  SaveAndOpen();
  const KwString path = Path("p.vlt");
  int32_t error = 0;
  const std::string before = trh_test::ReadFileBytes(dir / "p.vlt");
  Drawing().AddElm(PointAt(9, 9));
  Drawing().SetModified(1);
  CancellingProgress progress;
  EXPECT_FALSE(project->SaveFile(path, &error, &progress));
  EXPECT_EQ(error, kVltErrCancelled);
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "p.vlt"), before);
  EXPECT_TRUE(project->IsModified());
}

TEST_F(VltEShapeXmlTest, AnUnreadableStoredBodyIsKeptAsItCame) {
  const std::string garbage = "no layer body";
  auto kept = std::make_unique<VltKeptObject>(u"VltEShape");
  std::vector<uint8_t> bytes(garbage.begin(), garbage.end());
  KwMemFile body(bytes.data(), bytes.size(), 0, false);
  kept->ExpectBodySize(int64_t(bytes.size()));
  ASSERT_TRUE(kept->ReadBody(body, nullptr, nullptr));
  project->Held().freeDrawing = std::move(kept);
  auto opened = SaveAndOpen();
  EXPECT_EQ(opened->GetEShape(), nullptr);
  auto* again = dynamic_cast<VltKeptObject*>(opened->Held().freeDrawing.get());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetBody(), bytes);
}

TEST_F(VltEShapeXmlTest, UndoingEachChangeThroughTheProjectGivesBackTheBody) {
  VltEShape& layer = Drawing();
  const int32_t id = int32_t(layer.GetId());
  for (int i = 1; i <= 3; ++i) layer.AddElm(PointAt(i, 0));
  layer.AddElm(GroupOf(layer, {1, 3}));
  const auto body = [&] { return WithoutGeneratedOn(BodyText(layer)); };
  const auto undoRedo = [&](const std::string& before, const std::string& after) {
    ASSERT_GT(project->Undo(nullptr, nullptr), 0);
    EXPECT_EQ(body(), before);
    ASSERT_GT(project->Redo(nullptr, nullptr), 0);
    EXPECT_EQ(body(), after);
    ASSERT_GT(project->Undo(nullptr, nullptr), 0);
    EXPECT_EQ(body(), before);
  };

  // Adding an element.
  std::string before = body();
  ASSERT_EQ(project->UndoBeginStep(u"Add", nullptr), 1);
  const int32_t added = layer.AddElm(PointAt(4, 4));
  ASSERT_EQ(project->UndoAddedEShapeElm(id, added), 1);
  undoRedo(before, body());
  EXPECT_EQ(layer.GetElm(added), nullptr);

  // Changing an element's geometry, and its header and keys.
  before = body();
  ASSERT_EQ(project->UndoBeginStep(u"Change", nullptr), 1);
  ASSERT_EQ(project->UndoSaveEShapeElm(id, 2), 1);
  ASSERT_EQ(project->UndoSaveEShapeHead(id, 2), 1);
  auto& point = dynamic_cast<VltEShapePoint&>(*layer.GetElm(2));
  point.pos = {20, 20, 0};
  point.style.symbol = 5;
  point.SetKey(u"note", u"moved");
  point.Layer = 1;
  const std::string changed = body();
  undoRedo(before, changed);

  // Deleting an element.
  before = body();
  ASSERT_EQ(project->UndoBeginStep(u"Delete", nullptr), 1);
  ASSERT_EQ(project->UndoSaveEShapeElm(id, 1), 1);
  layer.DeleteElm(1);
  const std::string deleted = body();
  undoRedo(before, deleted);
  ASSERT_TRUE(layer.GetElm(1));

  // Moving an element in the drawing order (the move records itself).
  before = body();
  ASSERT_EQ(project->UndoBeginStep(u"Move", nullptr), 1);
  ASSERT_EQ(layer.MoveElm(1, 3), 1);
  const std::string moved = body();
  EXPECT_NE(moved, before);
  undoRedo(before, moved);

  // Nothing is recorded for elements that are not there.
  EXPECT_EQ(project->UndoSaveEShapeHead(id, 99), 0);
  EXPECT_EQ(project->UndoSaveEShapeElm(id, 99), 0);
  EXPECT_EQ(project->UndoAddedEShapeElm(id, 99), 0);
  EXPECT_EQ(project->UndoSaveEShapeElm(id + 1000, 1), 0);
}
