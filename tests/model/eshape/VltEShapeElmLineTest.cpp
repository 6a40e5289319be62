#include <gtest/gtest.h>

#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShapeElmLine.h"

using namespace eshape_test;

namespace {

// The bytes of an element whose point count field says `count`.
std::vector<uint8_t> WithPointCount(const VltEShapeElmLine& line, int32_t count) {
  std::vector<uint8_t> bytes = Bytes(line);
  const size_t at = VltEShapeElm::kHeaderSize + LinePack::kSize;
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(count) >> (8 * i));
  return bytes;
}

}  // namespace

TEST(VltEShapeElmLine, ExtentSpansThePoints) {
  VltEShapeElmLine line = Line({{0, 0, 9}, {10, 5, -9}, {-2, 3}});
  _FRECT r;
  EXPECT_EQ(line.GetExtent(nullptr), 2);
  EXPECT_EQ(line.GetExtent(&r), 2);
  ExpectRect(r, -2, 0, 10, 5);

  VltEShapeElmLine one = Line({{1, 1}});
  EXPECT_EQ(one.Recalc(), 0);
  EXPECT_EQ(one.GetExtent(&r), 0);
  VltEShapeElmLine absent = Line({{0, 0}, {1, 1}});
  absent.Type = 0;
  EXPECT_EQ(absent.GetExtent(nullptr), 0);
}

TEST(VltEShapeElmLine, XmlNeedsTwoPoints) {
  int ok = -1;
  ReadXml<VltEShapeElmLine>("<Polyline><points>1,2,0</points></Polyline>", &VltEShapeElmLine::ReadPolylineXml, &ok);
  EXPECT_EQ(ok, 0);
  auto two = ReadXml<VltEShapeElmLine>("<Polyline><points>1,2,0 1,2,0</points></Polyline>",
                                       &VltEShapeElmLine::ReadPolylineXml, &ok);
  EXPECT_EQ(ok, 1);
  _FRECT r;
  EXPECT_EQ(two->Recalc(), 1);
  EXPECT_EQ(two->GetExtent(&r), 2);
  ExpectRect(r, 1, 2, 1, 2);
}

TEST(VltEShapeElmLine, BinaryFormKeepsEveryPointEvenBeyondOneHundredThousand) {
  VltEShapeElmLine line;
  for (int i = 0; i < 100001; ++i) line.points.Add({double(i), -double(i), 0.5});
  line.line.col = 0x80402010;
  auto back = RoundTrip(line);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->points.GetSize(), 100001);
  EXPECT_EQ(back->points[100000].y, -100000);
  EXPECT_EQ(back->line, line.line);
  _FRECT r;
  back->GetExtent(&r);
  ExpectRect(r, 0, -100000, 100000, 0);
}

TEST(VltEShapeElmLine, PointCountsThatDoNotFitFailTheRead) {
  VltEShapeElmLine line = Line({{0, 0}, {1, 1}, {2, 2}});
  for (int32_t count : {0, -1, 4, 1 << 30}) {
    SCOPED_TRACE(count);
    VltEShapeElmLine back;
    back.points.Add({7, 7});
    EXPECT_EQ(ReadInto(back, WithPointCount(line, count)), 0);
    EXPECT_EQ(back.points.GetSize(), 0);
  }
  VltEShapeElmLine back;
  EXPECT_EQ(ReadInto(back, WithPointCount(line, 2)), 1);  // fewer than there are: the rest is left
  EXPECT_EQ(back.points.GetSize(), 2);
}

TEST(VltEShapeElmLine, ArrowTypeStaysInThePolylineClass) {
  VltEShapeElmLine arrow = Line({{0, 0}, {1, 1}});
  arrow.Type = kEShapePolylineArrow;
  auto binary = RoundTrip(arrow);
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->Type, 13);
  EXPECT_TRUE(binary->IsPolylineAlt());

  int ok = 0;
  auto xml = ReadXml<VltEShapeElmLine>(Xml(arrow), &VltEShapeElmLine::ReadPolylineXml, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(xml->Type, 13);
}

TEST(VltEShapeElmLine, XmlTypeOfAnotherClassIsNotTaken) {
  // A type test must never name a class the element is not of; type 0 (absent) stays.
  struct Case {
    const char* type;
    int32_t line, area;
  } cases[] = {{"1", 1, 12}, {"13", 13, 12}, {"12", 1, 12}, {"7", 1, 12}, {"0", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string body = std::string(" Type=\"") + c.type + "\"><points>0,0,0 1,1,0</points>";
    EXPECT_EQ(ReadXml<VltEShapeElmLine>("<Polyline" + body + "</Polyline>", &VltEShapeElmLine::ReadPolylineXml)->Type,
              c.line);
    EXPECT_EQ(ReadXml<VltEShapeElmArea>("<Polygon" + body + "</Polygon>", &VltEShapeElmArea::ReadPolygonXml)->Type,
              c.area);
  }
}

TEST(VltEShapeElmArea, PolygonCarriesItsFillThroughBothForms) {
  VltEShapeElmArea area;
  area.points.Add({0, 0});
  area.points.Add({4, 0});
  area.points.Add({4, 3});
  area.fill.type = 5;
  area.fill.col = MakeArgb(10, 20, 30, 40);
  area.fill.col2 = MakeArgb(1, 2, 3, 4);
  area.line.width = 1.5f;

  const std::vector<uint8_t> bytes = Bytes(area);
  EXPECT_EQ(bytes.size(), VltEShapeElm::kHeaderSize + LinePack::kSize + FillPack::kSize + 4 + 3 * 24);
  auto binary = RoundTrip(area);
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->fill, area.fill);
  EXPECT_EQ(binary->points.GetSize(), 3);

  const std::string xml = Xml(area);
  EXPECT_NE(xml.find("<fillpack type=\"5\" col=\"10,20,30,40\" col2=\"1,2,3,4\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("</Polygon>"), std::string::npos);
  int ok = 0;
  auto back = ReadXml<VltEShapeElmArea>(xml, &VltEShapeElmArea::ReadPolygonXml, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(back->Type, 12);
  EXPECT_EQ(back->fill, area.fill);
  EXPECT_EQ(back->line, area.line);
  EXPECT_EQ(back->points[2].y, 3);
}
