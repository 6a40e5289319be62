// The map's attribute tooltip text: the column layout, name highlighting without field
// names, picture and web links (with the picture limit and "href" values left as text),
// blank items, the drawing element text, the scale window, and the drawing hit test.
#include <gtest/gtest.h>

#include <memory>

#include "app/view/AttrTipHtml.h"
#include "app/view/ViewAttrTip.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/shapes/TRShape.h"
#include "tests/app/tools/ToolTestSupport.h"

namespace {

// A table of `rows` records with the named string fields, all shown in tooltips.
std::unique_ptr<VltDb> Table(std::initializer_list<const char16_t*> names, int32_t rows) {
  auto db = std::make_unique<VltDb>();
  for (const char16_t* n : names) {
    db->AddFieldNamed(kVltTypeString, n, 0, 64);
    db->GetField(db->GetFieldCount() - 1)->Qdisp = 1;
  }
  db->SetRecordCount(rows);
  return db;
}

size_t Count(const KwString& text, KwStringView what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != KwString::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(AttrTipText, GridLayouts) {
  const struct {
    int32_t n, columns, rows;
  } cases[] = {{1, 1, 1}, {3, 1, 3}, {4, 2, 2}, {5, 2, 3}, {7, 3, 3}, {9, 3, 3}};
  for (const auto& c : cases) {
    int32_t columns = 0, rows = 0;
    AttrTipGrid(c.n, columns, rows);
    EXPECT_EQ(columns, c.columns) << c.n;
    EXPECT_EQ(rows, c.rows) << c.n;
  }
  auto db = Table({u"名前"}, 5);
  std::vector<AttrTipItem> items;
  for (int32_t i = 1; i <= 5; ++i) {
    db->SetValueText(0, i, (u"項目" + KwString(1, char16_t(u'0' + i))).c_str(), 0);
    items.push_back({db.get(), i});
  }
  const KwString text = BuildAttrTipTable(items, {});
  EXPECT_EQ(Count(text, u"<td><table"), 2u);  // two columns
  EXPECT_LT(text.find(u"項目3"), text.find(u"項目4"));
}

TEST(AttrTipText, NameHighlightWithoutFieldNames) {
  auto db = Table({u"name", u"Name", u"種別"}, 1);
  db->SetValueText(0, 1, u"駅", 0);
  db->SetValueText(1, 1, u"二つ目", 0);
  db->SetValueText(2, 1, u"<鉄道>", 0);
  AttrTipOptions options;
  options.noFieldNames = true;
  const KwString text = BuildAttrTipTable({{db.get(), 1}}, options);
  EXPECT_EQ(Count(text, u"<font color=\"#000080\"><b>"), 1u);
  EXPECT_NE(text.find(u"<b>駅</b>"), KwString::npos);
  EXPECT_EQ(text.find(u"種別"), KwString::npos);  // no name cells
  EXPECT_NE(text.find(u"&lt;鉄道&gt;"), KwString::npos);  // values are text, not markup
}

TEST(AttrTipText, PicturesAndLinks) {
  auto db = Table({u"写真", u"写真2", u"URL", u"注記", u"web写真"}, 1);
  db->SetValueText(0, 1, u"/data/a.jpg", 0);
  db->SetValueText(1, 1, u"/data/b.JPG", 0);
  db->SetValueText(2, 1, u"https://maps.example/x", 0);
  db->SetValueText(3, 1, u"<a href=\"y.jpg\">y</a>", 0);
  db->SetValueText(4, 1, u"http://maps.example/z.png", 0);
  AttrTipOptions options;
  options.fileExists = [](const KwString& p) { return p == u"/data/a.jpg" || p == u"/data/b.JPG"; };
  const KwString text = BuildAttrTipTable({{db.get(), 1}}, options);
  EXPECT_EQ(Count(text, u"<img src="), 1u);  // one picture per tooltip
  EXPECT_NE(text.find(u"size=\"300px\""), KwString::npos);
  EXPECT_NE(text.find(u"<a href=\"/data/b.JPG\">"), KwString::npos);  // the second as a link
  EXPECT_NE(text.find(u"<a href=\"https://maps.example/x\">"), KwString::npos);
  EXPECT_EQ(text.find(u"<a href=\"y.jpg\">"), KwString::npos);  // "href" values stay text
  EXPECT_NE(text.find(u"<a href=\"http://maps.example/z.png\">"), KwString::npos);  // a web picture: a link
  EXPECT_EQ(text.find(u"src=\"http"), KwString::npos);
  // A picture that is not there is plain text.
  options.fileExists = [](const KwString&) { return false; };
  EXPECT_EQ(Count(BuildAttrTipTable({{db.get(), 1}}, options), u"<img"), 0u);
}

TEST(AttrTipText, BlankItemsAndDrawingElements) {
  auto db = Table({u"a"}, 1);
  db->SetValueText(0, 1, u"   ", 0);
  EXPECT_TRUE(BuildAttrTipTable({{db.get(), 1}}, {}).empty());

  TRShape::TRPoint p;
  p.name = u"abc";
  EXPECT_TRUE(DrawingElementTipText(p) == u"abc       </br>");
  p.name.clear();
  p.properties = {{u"k", u"v"}};
  EXPECT_NE(DrawingElementTipText(p).find(u"<tr><td>k</td><td>v</td></tr>"), KwString::npos);
  p.properties.clear();
  EXPECT_TRUE(DrawingElementTipText(p).empty());
  EXPECT_TRUE(CompactMiddle(u"0123456789abcdefghijklmnopqrstuvwxyz", 31).size() == 31);
}

TEST(AttrTipText, ScaleWindow) {
  VltDb keys;
  keys.SetKeyInt(u"AttrTipMinScaleDenomi", 25000);
  EXPECT_TRUE(AttrTipOutsideScale(&keys, 50000));
  EXPECT_FALSE(AttrTipOutsideScale(&keys, 10000));
  EXPECT_FALSE(AttrTipOutsideScale(nullptr, 50000));
}

TEST(AttrTipText, DrawingHitTest) {
  TRShape set;
  TRShape::TRPoint far;
  far.position = {10, 10, 0};
  set.AddPoint(far);
  TRShape::TRPoint near;
  near.position = {0.5, 0, 0};
  set.AddPoint(near);
  TRShape::TRLine line;
  line.points = {{-5, 0.2, 0}, {5, 0.2, 0}};
  set.AddLine(line);
  std::vector<DrawingHit> hits;
  double best = 1e10;
  HitTestShapeElements({0, 0, 0}, 1, 1, set, 0, hits, best, nullptr, nullptr);
  // The line passes nearer than the point: it alone is kept.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].element, 3);
  EXPECT_NEAR(best, 0.2, 1e-9);
}

// Drawing elements keep degrees: on a view in plane coordinates (metres) the hover converts
// them through the project's current layer.
class AttrTipPlaneView : public tool_test::ToolTest {};

TEST_F(AttrTipPlaneView, DrawingHitTestConvertsTheElements) {
  auto degrees = [&](double x, double y) {
    _FPOINT ll;
    EXPECT_TRUE(layer->NativeToLonLat(_FPOINT(x, y), ll));
    return ll;
  };
  TRShape set;
  TRShape::TRPoint point;
  point.position = degrees(100, 100);
  set.AddPoint(point);
  TRShape::TRPolygon polygon;
  polygon.points = {degrees(200, 0), degrees(300, 0), degrees(300, 100), degrees(200, 100)};
  set.AddPolygon(polygon);
  TRShape::TRCircle circle;
  circle.center = degrees(500, 0);
  circle.radius = 50;  // metres
  set.AddCircle(circle);
  const struct {
    _FPOINT at;
    int32_t element;  // 0: nothing
  } cases[] = {
      {{101, 99, 0}, 1},
      {{250, 102, 0}, 2},  // near an edge
      {{250, 50, 0}, 2},   // inside
      {{500, 40, 0}, 3},   // inside the ground circle
      {{400, 50, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x);
    std::vector<DrawingHit> hits;
    double best = 1e10;
    HitTestShapeElements(c.at, 5, 5, set, 0, hits, best, nullptr, nullptr, project.get());
    if (c.element == 0) {
      EXPECT_TRUE(hits.empty());
    } else {
      ASSERT_EQ(hits.size(), 1u);
      EXPECT_EQ(hits[0].element, c.element);
    }
  }
}

}  // namespace
