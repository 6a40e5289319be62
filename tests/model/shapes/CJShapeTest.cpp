// The older drawing-shape set: its elements and their byte buffers, and its KML body.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "model/ModelXmlTestUtil.h"
#include "model/VltLayerTestUtil.h"
#include "model/project/VltMgr.h"
#include "model/shapes/CJShape.h"
#include "model/shapes/TRShapeTestUtil.h"
#include "platform/CFile.h"
#include "support/TestSupport.h"

using namespace shapes_test;

namespace {

class CJShapeTest : public ShapesTest {
 protected:
  trh_test::TempDir dir;

  std::string Body(const CJShape& set) {
    CMemFile file;
    EXPECT_EQ(set.WriteKmlDocument(file), 1);
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
  }
  // The body read into a new set (through the project's way: the stored bytes).
  std::unique_ptr<CJShape> Read(const std::string& body) {
    auto set = std::make_unique<CJShape>();
    std::string bytes = body;
    CMemFile file(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
    EXPECT_TRUE(set->ReadBody(file, nullptr, nullptr));
    return set;
  }
  bool Load(CJShape& set, const std::string& text) {
    const auto path = dir / "in.kml";
    trh_test::WriteFileBytes(path, text);
    return set.LoadFile(KwUtf8ToUtf16(path.string()), nullptr, nullptr);
  }
};

std::unique_ptr<CJShape::CJLine> Line(double width, uint32_t color, std::vector<_FPOINT> points = {{1, 2}, {3, 4}}) {
  auto line = std::make_unique<CJShape::CJLine>();
  line->width = width;
  line->color = color;
  line->points = std::move(points);
  return line;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string WithoutIds(const std::string& text) { return std::regex_replace(text, std::regex("_[0-9]+([\"<])"), "_$1"); }

std::string Doc(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>" + body +
         "</Document></kml>";
}

}  // namespace

TEST_F(CJShapeTest, AnswersIndicesAndClosesRings) {
  CJShape first, second;
  EXPECT_EQ(first.GetName(), KwFormat(u"CJShape-%d", int32_t(first.GetId())));
  EXPECT_EQ(second.GetId(), first.GetId() + 1);
  EXPECT_EQ(first.GetId(), 1u);  // the first set of a run

  CJShape set;
  set.AddElement(Line(1, 0));
  auto hidden = Line(1, 0);
  hidden->visible = 0;
  set.AddElement(std::move(hidden));
  auto two = Line(1, 0);
  two->visible = 2;
  set.AddElement(std::move(two));
  EXPECT_EQ(set.GetElement(0), nullptr);
  EXPECT_EQ(set.GetElement(4), nullptr);
  EXPECT_NE(set.GetElement(3), nullptr);
  EXPECT_EQ(set.GetVisibleElement(2), nullptr);
  EXPECT_EQ(set.GetVisibleElement(3), nullptr);
  EXPECT_NE(set.GetVisibleElement(1), nullptr);
  EXPECT_EQ(set.CountVisibleElements(), 1);
  EXPECT_TRUE(set.IsModified());

  struct Case {
    std::vector<_FPOINT> ring;
    size_t size;
  } cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 4},
      {{{0, 0, 1}, {1, 0}, {1, 1}, {0, 0, 2}}, 4},  // differs only in z: closed already
      {{{0, 0}, {1, 0}, {1, 1}}, 4},
      {{}, 0},
  };
  for (const auto& c : cases) {
    auto polygon = std::make_unique<CJShape::CJPolygon>();
    polygon->ring = c.ring;
    const int32_t n = set.AddElement(std::move(polygon));
    EXPECT_EQ(static_cast<CJShape::CJPolygon*>(set.GetElement(n))->ring.size(), c.size);
  }
  const int32_t n = set.AddElement(std::make_unique<CJShape::CJCircle>());
  EXPECT_TRUE(static_cast<CJShape::CJCircle*>(set.GetElement(n))->ring.empty());
}

TEST_F(CJShapeTest, ElementsMoveMeasureAndKeepTheirBytes) {
  CJShape::CJCircle circle;
  circle.center = {139.7, 35.6, 5};
  circle.radius = 1000;
  circle.Offset(0.01, 0.02);
  EXPECT_EQ(circle.center.z, 0);
  EXPECT_DOUBLE_EQ(circle.center.x, 139.71);
  ASSERT_EQ(circle.ring.size(), 181u);
  EXPECT_EQ(circle.ring.front().x, circle.ring.back().x);
  EXPECT_EQ(circle.ring.front().y, circle.ring.back().y);
  EXPECT_NEAR(circle.ring.front().x, 139.71, 1e-9);  // due north
  EXPECT_NEAR(circle.ring.front().y, 35.62 + 1000 / 111000.0, 1e-4);

  CJShape::CJPoint point;
  point.position = {139, 35, 7};
  _FRECT rect{-1, -1, -1, -1};
  EXPECT_EQ(point.GetBounds(rect), 1);
  EXPECT_EQ(rect.minx, 139);
  EXPECT_EQ(rect.maxx, 139);
  EXPECT_EQ(rect.miny, 35);
  EXPECT_EQ(rect.maxy, 35);
  CJShape::CJLine empty;
  EXPECT_EQ(empty.GetBounds(rect), 0);
  EXPECT_EQ(rect.minx, 139);
  EXPECT_EQ(circle.GetBounds(rect), 181);

  circle.fillStyle = 4;
  circle.attrs = u"属性";
  std::vector<uint8_t> bytes;
  ASSERT_GT(circle.SaveToBuffer(bytes), 0);
  CJShape::CJCircle back;
  back.fillStyle = 6;
  EXPECT_EQ(back.LoadFromBuffer(bytes), int32_t(bytes.size()));
  EXPECT_EQ(back.attrs, u"属性");
  EXPECT_EQ(back.ring.size(), 181u);
  EXPECT_EQ(back.fillStyle, 6);  // no part of the record
  bytes.resize(bytes.size() - 1);
  EXPECT_EQ(back.LoadFromBuffer(bytes), 0);
  CJShape::CJElm bare;
  EXPECT_EQ(bare.LoadFromBuffer(bytes), 0);
}

TEST_F(CJShapeTest, AnIconThatFailedIsNotOpenedAgain) {
  CJShape set;
  const auto path = dir / "late.bmp";
  const KwString name = KwUtf8ToUtf16(path.string());
  EXPECT_EQ(set.GetIconDib(name), nullptr);
  // A small BMP appears afterwards: the set keeps its first answer.
  std::string bmp(58, '\0');
  bmp[0] = 'B', bmp[1] = 'M', bmp[2] = 58, bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1,
  bmp[28] = 24;
  trh_test::WriteFileBytes(path, bmp);
  EXPECT_FALSE(CJShape::LoadIconDib(name).empty());
  EXPECT_EQ(set.GetIconDib(name), nullptr);
  CJShape other;
  EXPECT_NE(other.GetIconDib(name), nullptr);
}

TEST_F(CJShapeTest, WritesSharedStylesAndTheDocumentForm) {
  CJShape set;
  set.SetMemo(u"メモ");
  set.AddElement(Line(2.5, 0xFF0000FF));
  set.AddElement(Line(2.5, 0xFF0000FF));
  set.AddElement(Line(1, 0xFF0000FF));
  set.AddElement(Line(2.5, 0xFF0000FF));
  set.AddElement(Line(1, 0xFF0000FF, {}));  // no points
  auto icon = std::make_unique<CJShape::CJPoint>();
  icon->icon = u"http://x/i.png";
  icon->position = {139, 35, 12.34};
  set.AddElement(std::move(icon));
  auto flat = std::make_unique<CJShape::CJPoint>();
  flat->icon = u"http://x/i.png";
  flat->position = {139, 35, 0};
  set.AddElement(std::move(flat));
  auto text = std::make_unique<CJShape::CJText>();
  text->name = u"文字";
  set.AddElement(std::move(text));
  auto polygon = std::make_unique<CJShape::CJPolygon>();  // polygons and circles share styles
  polygon->width = 1;
  polygon->ring = {{0, 0}, {1, 0}, {1, 1}};
  set.AddElement(std::move(polygon));
  auto circle = std::make_unique<CJShape::CJCircle>();
  circle->SetCircle({139, 35}, 100);
  set.AddElement(std::move(circle));

  const std::string body = Body(set);
  EXPECT_EQ(body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"", 0),
            0u);
  EXPECT_EQ(Count(body, "<LineStyle>"), 3u);  // two line styles, one polygon style
  std::smatch m;
  ASSERT_TRUE(std::regex_search(body, m, std::regex("<Style id=\"(LINE1_[0-9]+)\">")));
  const std::string line1 = m[1];
  EXPECT_EQ(Count(body, "<styleUrl>#" + line1 + "</styleUrl>"), 3u);
  EXPECT_EQ(Count(body, "<Data name=\"" + line1 + "\">"), 1u);
  EXPECT_NE(body.find("<width>2.5</width>"), std::string::npos);
  EXPECT_NE(body.find("<scale>1</scale>"), std::string::npos);
  EXPECT_NE(body.find("&quot;size&quot;:&quot;20,static&quot;"), std::string::npos);
  EXPECT_NE(body.find("&quot;size&quot;:&quot;23,static&quot;"), std::string::npos);
  EXPECT_NE(body.find("<coordinates>139.0000000000,35.0000000000,12.3</coordinates>"), std::string::npos);
  EXPECT_NE(body.find("<coordinates>139.0000000000,35.0000000000</coordinates>"), std::string::npos);
  EXPECT_NE(body.find("<coordinates/>"), std::string::npos);
  EXPECT_NE(body.find("\r\n<description>メモ</description>"), std::string::npos);
  EXPECT_EQ(Count(body, "<Placemark>"), 10u);
  EXPECT_EQ(Count(body, "<PolyStyle>"), 1u);

  const std::string emptyBody = Body(CJShape());
  EXPECT_NE(emptyBody.find("</Document>\r\n"), std::string::npos);
  EXPECT_NE(emptyBody.find("<ExtendedData/>\r\n<Folder>\r\n<name>CJShape-"), std::string::npos);
  EXPECT_NE(emptyBody.find("<visibility>1</visibility>\r\n<description/>\r\n</Folder>"), std::string::npos);

  // Read back: the line without points makes nothing.
  auto back = Read(body);
  EXPECT_EQ(back->GetElementCount(), 9);
  EXPECT_EQ(back->GetMemo(), u"メモ");
  EXPECT_FALSE(back->IsModified());
}

TEST_F(CJShapeTest, ReadsBackEveryKindAndWritesTheSameText) {
  CJShape set;
  set.SetName(u"旧図形");
  set.SetStatus(1);
  auto point = std::make_unique<CJShape::CJPoint>();
  point->icon = u"icons/a.png";
  point->scale = 1.25;
  point->position = {139.123456789012, 35.5, 12.34};
  point->name = u"点 <&>";
  point->description = u"説明";
  point->attrs = u"k=v";
  point->cflag = 3;
  set.AddElement(std::move(point));
  auto text = std::make_unique<CJShape::CJText>();
  text->name = u"文字";
  text->color = 0xFF112233;
  text->bkColor = 0x80445566;
  text->size = 1.5;
  text->tflag = 1;
  text->position = {139.5, 35.25};
  text->visible = 0;
  set.AddElement(std::move(text));
  auto line = Line(3.25, 0xFF00FF00, {{139, 35, 9}, {139.1, 35.1}});
  line->lineStyle = 2;
  set.AddElement(std::move(line));
  auto polygon = std::make_unique<CJShape::CJPolygon>();
  polygon->ring = {{139, 35}, {139.1, 35}, {139.1, 35.1}};
  polygon->fillStyle = 3;
  polygon->width = 2;
  polygon->cflag2 = 9;
  set.AddElement(std::move(polygon));
  auto circle = std::make_unique<CJShape::CJCircle>();
  circle->SetCircle({139.7, 35.6}, 500.5);
  circle->fillColor = 0x40FF0000;
  set.AddElement(std::move(circle));

  const std::string body = Body(set);
  const auto file = dir / "body.kml";
  trh_test::WriteFileBytes(file, body);
  EXPECT_TRUE(model_xml_test::XmlLintAccepts(file));
  auto back = Read(body);
  ASSERT_EQ(back->GetElementCount(), 5);
  EXPECT_EQ(back->GetName(), u"旧図形");
  auto* p = dynamic_cast<CJShape::CJPoint*>(back->GetElement(1));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->icon, u"icons/a.png");
  EXPECT_EQ(p->scale, 1.25);
  EXPECT_NEAR(p->position.x, 139.123456789, 1e-10);
  EXPECT_NEAR(p->position.z, 12.3, 1e-12);
  EXPECT_EQ(p->name, u"点 <&>");
  EXPECT_EQ(p->description, u"説明");
  EXPECT_EQ(p->attrs, u"k=v");
  EXPECT_EQ(p->cflag, 3);
  auto* t = dynamic_cast<CJShape::CJText*>(back->GetElement(2));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->color, 0xFF112233u);
  EXPECT_EQ(t->bkColor, 0x80445566u);
  EXPECT_EQ(t->size, 1.5);
  EXPECT_EQ(t->tflag, 1);
  EXPECT_EQ(t->visible, 0);
  auto* l = dynamic_cast<CJShape::CJLine*>(back->GetElement(3));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->width, 3.25);
  EXPECT_EQ(l->lineStyle, 2);
  EXPECT_EQ(l->points[0].z, 0);
  auto* g = dynamic_cast<CJShape::CJPolygon*>(back->GetElement(4));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->fillStyle, 3);
  EXPECT_EQ(g->width, 2);
  EXPECT_EQ(g->cflag2, 9);
  EXPECT_EQ(g->ring.size(), 4u);
  auto* c = dynamic_cast<CJShape::CJCircle*>(back->GetElement(5));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->radius, 500.5);
  EXPECT_DOUBLE_EQ(c->center.y, 35.6);
  EXPECT_EQ(c->ring.size(), 181u);
  EXPECT_EQ(c->fillColor, 0x40FF0000u);
  EXPECT_EQ(WithoutIds(Body(*back)), WithoutIds(body));

  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
  const std::string out = (dir / "ogr.txt").string();
  ASSERT_EQ(std::system(("ogrinfo -ro -al '" + file.string() + "' > '" + out + "' 2>&1").c_str()), 0);
  const std::string listing = trh_test::ReadFileBytes(out);
  EXPECT_EQ(Count(listing, "OGRFeature("), 5u) << listing;
}

TEST_F(CJShapeTest, StyleTablesDecideTheKind) {
  const std::string styles =
      "<Style id=\"I\"><IconStyle><scale>2</scale><Icon><href>h.png</href></Icon></IconStyle></Style>"
      "<Style id=\"P\"><LineStyle><color>ff0000ff</color><width>4</width></LineStyle><PolyStyle><color>80ff0000</color>"
      "<fill>0</fill></PolyStyle></Style>";
  const std::string data5 =
      "<ExtendedData><Data name=\"type\"><value>5</value></Data><Data name=\"fillstyle\"><value>7</value></Data>"
      "<Data name=\"fillstyle\"><value>2</value></Data></ExtendedData>";
  CJShape set;
  ASSERT_TRUE(Load(set, Doc(styles +
                            "<Placemark><styleUrl>#I</styleUrl><Point><coordinates>1,2</coordinates></Point></Placemark>"
                            "<ExtendedData><Data name=\"x\"><value>y</value></Data></ExtendedData>"
                            "<Folder><name><![CDATA[cdata]]></name><visibility>abc</visibility>"
                            "<description>d</description>"
                            "<Placemark><name><![CDATA[skip]]></name><styleUrl>#I</styleUrl><ExtendedData><Data "
                            "name=\"type\"><value>3</value></Data></ExtendedData><LineString><coordinates>1,2 3,4"
                            "</coordinates></LineString></Placemark>"
                            "<Placemark><styleUrl>#P</styleUrl>" + data5 +
                            "<Polygon><outerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2</coordinates></LinearRing>"
                            "</outerBoundaryIs></Polygon></Placemark>"
                            "<Placemark><styleUrl>#none</styleUrl><Point><coordinates>1,2</coordinates></Point>"
                            "</Placemark><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>"
                            "<Placemark/><Style/>"
                            "</Folder>")));
  ASSERT_EQ(set.GetElementCount(), 2);
  auto* p = dynamic_cast<CJShape::CJPoint*>(set.GetElement(1));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, u"");  // a CDATA name is not taken
  EXPECT_EQ(p->icon, u"h.png");
  EXPECT_EQ(p->scale, 2);
  auto* g = dynamic_cast<CJShape::CJPolygon*>(set.GetElement(2));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->fillStyle, 7);  // the first Data of a name wins
  EXPECT_EQ(g->width, 4);
  EXPECT_EQ(g->fillColor, 0x80FF0000u);
  EXPECT_EQ(set.GetStatus(), 0);  // visibility "abc"
  EXPECT_EQ(set.GetName(), KwFormat(u"CJShape-%d", int32_t(set.GetId())));
  EXPECT_EQ(set.IconStyles().size(), 1u);
  EXPECT_EQ(set.PolyStyles().count(u"P"), 1u);
  EXPECT_EQ(set.LineStyles().count(u"P"), 1u);

  // A second read doubles the elements and the memo.
  ASSERT_TRUE(Load(set, Doc(styles + "<Folder><description>d</description><Placemark><styleUrl>#I</styleUrl>"
                                     "<Point><coordinates>1,2</coordinates></Point></Placemark></Folder>")));
  EXPECT_EQ(set.GetElementCount(), 3);
  EXPECT_EQ(set.GetMemo(), u"d\r\nd");
  EXPECT_FALSE(set.IsModified());
  EXPECT_FALSE(set.LoadFile(KwUtf8ToUtf16((dir / "missing.kml").string()), nullptr, nullptr));
}

TEST_F(CJShapeTest, AProjectKeepsItsOlderSets) {
  auto project = std::make_unique<VltMgr>(1);
  auto* layer = new VltLayer();
  layer_test::AddPnt(*layer, {139.5, 35.5, 0});
  project->AddLayer(layer);
  auto set = std::make_unique<CJShape>();
  set->AddElement(Line(2, 0xFF0000FF));
  auto text = std::make_unique<CJShape::CJText>();
  text->name = u"文字";
  set->AddElement(std::move(text));
  project->Held().cjShapes.push_back(std::move(set));
  CMemFile file;
  int32_t error = 0;
  ASSERT_TRUE(project->WriteBody(file, &error, nullptr)) << error;
  std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());

  auto again = std::make_unique<VltMgr>(1);
  CMemFile in(bytes.data(), bytes.size(), 0);
  ASSERT_TRUE(again->ReadBody(in, &error, nullptr)) << error;
  ASSERT_EQ(again->Held().cjShapes.size(), 1u);
  auto* read = dynamic_cast<CJShape*>(again->Held().cjShapes[0].get());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->GetElementCount(), 2);
  EXPECT_EQ(read->GetElement(2)->name, u"文字");
  EXPECT_EQ(read->GetElement(2)->type, CJShape::kText);
}
