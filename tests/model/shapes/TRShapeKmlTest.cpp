// KML coordinates, and the KML export and import of drawing-shape sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "model/ModelXmlTestUtil.h"
#include "model/shapes/KmlCoordinates.h"
#include "model/shapes/TRShapeTestUtil.h"
#include "support/TestSupport.h"

using namespace shapes_test;

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string ExportText(TRShape& set, const trh_test::TempDir& dir, const char* name = "out.kml") {
  const auto path = dir / name;
  EXPECT_EQ(set.ExportKml(KwUtf8ToUtf16(path.string())), 1);
  return trh_test::ReadFileBytes(path);
}

std::unique_ptr<TRShape> Import(const trh_test::TempDir& dir, const std::string& text) {
  const auto path = dir / "in.kml";
  trh_test::WriteFileBytes(path, text);
  auto set = std::make_unique<TRShape>();
  EXPECT_EQ(set->ImportKml(KwUtf8ToUtf16(path.string())), 1);
  return set;
}

std::string Doc(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>" + body +
         "</Document></kml>\n";
}

constexpr char kPolygonStyle[] =
    "<Style id=\"P\"><LineStyle><color>ff0000ff</color><width>3</width></LineStyle>"
    "<PolyStyle><color>4400ff00</color></PolyStyle></Style>";
constexpr char kIconStyle[] =
    "<Style id=\"I\"><IconStyle><scale>1.5</scale><Icon><href>http://x/i.png</href></Icon></IconStyle>"
    "<LabelStyle><color>ff112233</color><scale>2</scale></LabelStyle></Style>"
    "<Style id=\"E\"></Style>";

std::string Ring(int points) {
  std::string text;
  for (int i = 0; i < points; ++i) text += std::to_string(139 + i * 0.001) + "," + std::to_string(35 + (i % 2) * 0.01) + " ";
  return text;
}

}  // namespace

TEST(KmlCoordinatesTest, ParsesTuplesAsTheReadersNeed) {
  struct Case {
    const char16_t* text;
    std::vector<_FPOINT> points;
  } cases[] = {
      {u"139.5,35.25 \r\n 140,36,12.5", {{139.5, 35.25, 0}, {140, 36, 12.5}}},
      {u"139.5", {}},
      {u"139.5,,35.25", {{139.5, 35.25, 0}}},
      {u"", {}},
      {u"  1,2,3,4   x,y ", {{1, 2, 3}, {0, 0, 0}}},
  };
  for (const auto& c : cases) {
    std::vector<_FPOINT> points = {{9, 9, 9}};
    EXPECT_EQ(KmlParseCoordinates(c.text, points), int32_t(c.points.size() + 1)) << KwUtf16ToUtf8(c.text);
    ASSERT_EQ(points.size(), c.points.size() + 1);
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(points[i + 1].x, c.points[i].x);
      EXPECT_EQ(points[i + 1].z, c.points[i].z);
    }
  }
  // A tab does not separate tuples: "2\t3" is one part and reads as 2.
  std::vector<_FPOINT> tab;
  KmlParseCoordinates(u"1,2\t3,4", tab);
  ASSERT_EQ(tab.size(), 1u);
  EXPECT_EQ(tab[0].y, 2);
  EXPECT_EQ(tab[0].z, 4);
}

class TRShapeKmlTest : public ShapesTest {
 protected:
  trh_test::TempDir dir;
};

TEST_F(TRShapeKmlTest, ExportsVisibleCirclesAsPolygonsAndLeavesTheSetAlone) {
  TRShape set;
  auto circle = std::make_unique<TRShape::TRCircle>();
  circle->center = {139.7, 35.6};
  set.AddElement(std::move(circle));
  auto hidden = Line({{139, 35}, {140, 36}});
  hidden->visible = 0;
  set.AddElement(std::move(hidden));
  set.AddElement(std::make_unique<TRShape::TRCircleMarker>());
  const std::string text = ExportText(set, dir);
  EXPECT_EQ(Count(text, "<Folder>"), 1u);
  EXPECT_NE(text.find("<name>CIRCLE3</name>"), std::string::npos);
  EXPECT_EQ(Count(text, "<Style "), 1u);
  EXPECT_NE(text.find("<Style id=\"POLYGON1\">"), std::string::npos);
  EXPECT_NE(text.find("<styleUrl>#POLYGON1</styleUrl>"), std::string::npos);
  EXPECT_EQ(set.GetElementCount(), 3);
  EXPECT_TRUE(model_xml_test::XmlLintAccepts(dir / "out.kml"));
}

TEST_F(TRShapeKmlTest, NumbersStylesByKeyAndWritesTheDocumentForm) {
  TRShape set;
  set.SetName(u"図面");
  set.AddElement(Line({{139.123456789012, 35}, {140, 36}}, u"L1"));
  set.AddElement(Line({{139, 35}, {140, 36}}, u"L2"));
  auto narrow = Line({{139, 35}, {140, 36}}, u"L3");
  narrow->width = 3.0;
  set.AddElement(std::move(narrow));
  auto mline = std::make_unique<TRShape::TRMLine>();
  mline->parts = {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};
  mline->widthB = 9;
  set.AddElement(std::move(mline));
  set.AddElement(Point(139, 35, u""));  // a text marker: no icon
  auto polygon = std::make_unique<TRShape::TRPolygon>();
  polygon->points = {{139.5, 35.5}, {139.6, 35.5}, {139.6, 35.6}, {139.5, 35.5}};
  set.AddElement(std::move(polygon));

  const std::string text = ExportText(set, dir);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"", 0), 0u);
  EXPECT_NE(text.find("<name>図面</name>"), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("<name>L3</name>[^]*?<styleUrl>#STRING(\\d)<")));
  EXPECT_EQ(m[1], "1");
  ASSERT_TRUE(std::regex_search(text, m, std::regex("<name>L1</name>[^]*?<styleUrl>#STRING(\\d)<")));
  EXPECT_EQ(m[1], "2");
  ASSERT_TRUE(std::regex_search(text, m, std::regex("<name>L2</name>[^]*?<styleUrl>#STRING(\\d)<")));
  EXPECT_EQ(m[1], "2");
  ASSERT_TRUE(std::regex_search(text, m, std::regex("<name>STRING3</name>[^]*?<styleUrl>#STRING(\\d)<")));
  EXPECT_EQ(m[1], "3");
  EXPECT_EQ(text.find("SYMBOL"), std::string::npos);
  EXPECT_EQ(text.find("colorB"), std::string::npos);  // colorB 0x00FFFFFF cannot be seen
  EXPECT_NE(text.find("<coordinates>139.123456789012,35.000000000000 140.000000000000,36.000000000000</coordinates>"),
            std::string::npos);
  EXPECT_NE(text.find("<coordinates>139.5000000000,35.5000000000 139.6000000000,35.5000000000"), std::string::npos);
  EXPECT_NE(text.find("<description><![CDATA[]]></description>"), std::string::npos);
  EXPECT_NE(text.find("<name></name>"), std::string::npos);  // empty elements in the long form
  EXPECT_EQ(text.find("/>"), std::string::npos);
  EXPECT_NE(text.find("</Document>\r\n</kml>\r\n"), std::string::npos);
}

TEST_F(TRShapeKmlTest, ExportReadsBackAndThroughGdal) {
  TRShape set;
  auto point = Point(139.75, 35.5, u"駅 <&>");
  point->iconUrl = u"https://example.com/i.png";
  point->html = u"<b>html</b>";
  point->properties = {{u"a", u"1"}, {u"b", u"2"}};
  point->textColor = 0xFF123456;
  set.AddElement(std::move(point));
  auto line = Line({{139, 35}, {139.5, 35.25}, {140, 35.5}}, u"line");
  line->color = 0xFF00FF00;
  line->description = u"text with ]]> inside";
  set.AddElement(std::move(line));
  auto mline = std::make_unique<TRShape::TRMLine>();
  mline->name = u"ml";
  mline->parts = {{{139.1, 35.1}, {139.2, 35.2}}, {{139.3, 35.3}, {139.4, 35.4}, {139.5, 35.5}}};
  mline->colorB = 0xFF0000FF;
  mline->widthB = 8;
  set.AddElement(std::move(mline));
  auto circle = std::make_unique<TRShape::TRCircle>();
  circle->center = {139.7, 35.6};
  circle->fillColor = 0x40FF0000;
  set.AddElement(std::move(circle));
  const std::string text = ExportText(set, dir);
  const auto file = dir / "out.kml";
  EXPECT_TRUE(model_xml_test::XmlLintAccepts(file));

  auto back = std::make_unique<TRShape>();
  ASSERT_EQ(back->ImportKml(KwUtf8ToUtf16(file.string())), 1);
  EXPECT_FALSE(back->IsModified());
  ASSERT_EQ(back->GetElementCount(), 4);
  auto* p = dynamic_cast<TRShape::TRPoint*>(back->GetElement(1));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, u"駅 <&>");
  EXPECT_EQ(p->iconUrl, u"https://example.com/i.png");
  EXPECT_EQ(p->textColor, 0xFF123456u);
  EXPECT_DOUBLE_EQ(p->position.x, 139.75);
  // The html and the property table come back as one description that is not a table.
  EXPECT_EQ(p->description, u"<b>html</b><table><tr><td style=\"color:#0000FF;padding-right:1em;\">a</td><td>1</td></tr>"
                            u"<tr><td style=\"color:#0000FF;padding-right:1em;\">b</td><td>2</td></tr></table>");
  auto* l = dynamic_cast<TRShape::TRLine*>(back->GetElement(2));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->description, u"text with ]]> inside");
  EXPECT_EQ(l->color, 0xFF00FF00u);
  ASSERT_EQ(l->points.size(), 3u);
  EXPECT_DOUBLE_EQ(l->points[1].y, 35.25);
  auto* ml = dynamic_cast<TRShape::TRMLine*>(back->GetElement(3));
  ASSERT_TRUE(ml);
  ASSERT_EQ(ml->parts.size(), 2u);
  EXPECT_EQ(ml->parts[1].size(), 3u);
  EXPECT_EQ(ml->colorB, 0xFF0000FFu);
  EXPECT_EQ(ml->widthB, 8);
  auto* g = dynamic_cast<TRShape::TRPolygon*>(back->GetElement(4));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->origin, 1);
  EXPECT_EQ(g->points.size(), 181u);
  EXPECT_EQ(g->fillColor, 0x40FF0000u);

  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
  for (const char* driver : {"KML", "LIBKML"}) {
    const std::string out = (dir / "ogr.txt").string();
    const char* other = std::string(driver) == "KML" ? "LIBKML" : "KML";
    const std::string command = std::string("ogrinfo --config GDAL_SKIP ") + other + " -ro -al '" + file.string() +
                                "' > '" + out + "' 2>&1";
    const int rc = std::system(command.c_str());
    const std::string listing = trh_test::ReadFileBytes(out);
    ASSERT_EQ(rc, 0) << driver << listing;
    EXPECT_EQ(Count(listing, "OGRFeature("), 4u) << driver << listing;
    // One driver adds a zero altitude, the other does not.
    EXPECT_TRUE(std::regex_search(listing, std::regex("POINT (Z )?\\(139\\.75 35\\.5( 0)?\\)"))) << driver << listing;
    EXPECT_TRUE(std::regex_search(
        listing, std::regex("LINESTRING (Z )?\\(139 35( 0)?,139\\.5 35\\.25( 0)?,140(\\.0)? 35\\.5( 0)?\\)")))
        << driver << listing;
    EXPECT_NE(listing.find("MULTILINESTRING"), std::string::npos) << driver << listing;
    EXPECT_NE(listing.find("POLYGON"), std::string::npos) << driver << listing;
  }
}

TEST_F(TRShapeKmlTest, ImportTakesThePolygonOriginFromTheFolderName) {
  struct Case {
    const char* folder;
    int32_t origin;
  } cases[] = {{"CIRCLEMARKER7", 2}, {"CIRCLE7", 1}, {"POLY7", 0}};
  for (const auto& c : cases) {
    auto set = Import(dir, Doc(std::string(kPolygonStyle) + "<Folder><name>" + c.folder +
                               "</name><Placemark><styleUrl>#P</styleUrl><Polygon><outerBoundaryIs><LinearRing>"
                               "<coordinates>" + Ring(181) + "</coordinates></LinearRing></outerBoundaryIs>"
                               "</Polygon></Placemark></Folder>"));
    ASSERT_EQ(set->GetElementCount(), 1) << c.folder;
    auto* g = dynamic_cast<TRShape::TRPolygon*>(set->GetElement(1));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->origin, c.origin) << c.folder;
    EXPECT_EQ(g->lineColor, 0xFF0000FFu);
    EXPECT_EQ(g->fillColor, 0x4400FF00u);
    EXPECT_EQ(g->width, 3);
    EXPECT_EQ(g->points.size(), 182u);  // closed on adding
  }
}

TEST_F(TRShapeKmlTest, ImportReadsPlacemarksInAnyCaseAndSkipsUnusableOnes) {
  auto set = Import(
      dir, Doc(std::string(kIconStyle) +
               // no such style: nothing
               "<Placemark><name>lost</name><styleUrl>#nope</styleUrl><Point><coordinates>1,2</coordinates></Point>"
               "</Placemark>"
               // no name, no icon: a text marker whose html is the description
               "<placemark><styleUrl>#E</styleUrl><description>just text</description>"
               "<point><COORDINATES>139,35</COORDINATES></point></placemark>"
               // a one-row table becomes a property
               "<Placemark><name>t</name><styleUrl>#I</styleUrl><description><![CDATA[<table><tr><td>a</td><td>1</td>"
               "</tr></table>]]></description><Point><coordinates>139.5,35.5,10</coordinates></Point></Placemark>"
               // text before the table: kept as it is
               "<Placemark><name>u</name><styleUrl>#I</styleUrl><description><![CDATA[<p>x</p><table><tr><td>a</td><td>1</td>"
               "</tr></table>]]></description><Point><coordinates>139.5,35.5</coordinates></Point></Placemark>"
               // empty elements do not swallow what follows
               "<Placemark/><Folder/><Placemark><name/><styleUrl>#E</styleUrl><LineString><coordinates/>"
               "<coordinates>1,2 3,4</coordinates></LineString></Placemark>"));
  ASSERT_EQ(set->GetElementCount(), 4);
  auto* marker = dynamic_cast<TRShape::TRPoint*>(set->GetElement(1));
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->html, u"just text");
  EXPECT_EQ(marker->description, u"");
  auto* icon = dynamic_cast<TRShape::TRPoint*>(set->GetElement(2));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->iconUrl, u"http://x/i.png");
  EXPECT_EQ(icon->iconScale, 1.5);
  EXPECT_EQ(icon->textColor, 0xFF112233u);
  EXPECT_EQ(icon->textScale, 2);
  EXPECT_EQ(icon->description, u"");
  EXPECT_EQ(icon->properties, (TRPropertyList{{u"a", u"1"}}));
  EXPECT_EQ(icon->position.z, 10);
  auto* kept = dynamic_cast<TRShape::TRPoint*>(set->GetElement(3));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->description, u"<p>x</p><table><tr><td>a</td><td>1</td></tr></table>");
  EXPECT_TRUE(kept->properties.empty());
  auto* line = dynamic_cast<TRShape::TRLine*>(set->GetElement(4));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->points.size(), 2u);
  EXPECT_EQ(line->width, 5);  // the style's defaults
}

TEST_F(TRShapeKmlTest, ImportFailsOnlyWithoutAFileAndKeepsWhatCameBeforeAnError) {
  TRShape set;
  EXPECT_EQ(set.ImportKml(KwUtf8ToUtf16((dir / "missing.kml").string())), 0);
  std::string placemarks;
  for (int i = 0; i < 500; ++i)
    placemarks += "<Placemark><styleUrl>#P</styleUrl><LineString><coordinates>1,2 3,4</coordinates></LineString>"
                  "</Placemark>\n";
  auto broken = Import(dir, "<kml><Document>" + std::string(kPolygonStyle) + placemarks + "<Placemark><oops></kml>");
  EXPECT_GT(broken->GetElementCount(), 400);
  EXPECT_LT(broken->GetElementCount(), 501);
}

TEST_F(TRShapeKmlTest, ExportFailsWhenTheFileCannotBeCreated) {
  TRShape set;
  EXPECT_EQ(set.ExportKml(KwUtf8ToUtf16((dir / "no" / "such" / "folder.kml").string())), 0);
}
