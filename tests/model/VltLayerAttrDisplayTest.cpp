// The attribute text of layer items, the roles of their fields and the style lookups.
#include "VltLayerTestUtil.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/layer/VltLayerPick.h"
#include "model/layer/VltLayerRenderHooks.h"

using namespace layer_test;

namespace {
// Adds a field and answers its index.
int32_t AddF(VltDb& db, int32_t type, const char16_t* name, int32_t size = 0) {
  EXPECT_TRUE(db.AddFieldNamed(type, name, 0, size));
  return db.GetFieldCount() - 1;
}

struct PointTable {
  explicit PointTable(VltLayer& l) : layer(l), db(*l.GetDb(kVltKindPnt)) {
    const _FPOINT at{1, 2, 0};
    id = layer.AddPnt(kVltLive, &at, 0);
    while (id < 12) {
      layer.DeletePnt(id);
      id = layer.AddPnt(kVltLive, &at, 0);
    }
  }
  int32_t Text(const char16_t* name, const char16_t* value) {
    const int32_t f = AddF(db, kVltTypeString, name, 200);
    db.SetValueText(f, id, value, 0);
    return f;
  }
  VltLayer& layer;
  VltDb& db;
  int32_t id = 0;
};
}  // namespace

TEST_F(LayerTest, ListModeJoinsPartsWithTheSeparatorOrALineFeed) {
  VltLayer layer;
  PointTable t(layer);
  const int32_t fields[] = {t.Text(u"Name", u"abc"), -1};
  KwString out;
  EXPECT_EQ(layer.HtmlAttrTable(t.id, {}, true, false, false, nullptr, nullptr, &t.db, fields, nullptr, u", ", 0, out),
            1);
  EXPECT_EQ(out, u"12, abc");
  t.db.SetValueText(fields[0], t.id, u"a\\nb", 0);
  layer.HtmlAttrTable(t.id, {}, false, false, false, nullptr, nullptr, &t.db, fields, nullptr, nullptr, 0, out);
  EXPECT_EQ(out, u"a\nb");
}

TEST_F(LayerTest, HtmlTableTakesPictureLimitWidthAndBackgroundFromTheSeparator) {
  VltLayer layer;
  PointTable t(layer);
  const int32_t fields[] = {t.Text(u"Name", u"abc"), -1};
  KwString out;
  int32_t flags = -1;
  layer.HtmlAttrTable(t.id, {}, true, false, false, nullptr, nullptr, &t.db, fields, &flags,
                      u"@HtmlTable2@Width=100@BG=ffeedd", 0, out);
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(out,
            u"<table border=\"1\" cellpadding=\"3\" width=\"100mm\" bgcolor=\"#ffeedd\">\r\n"
            u"<tr><td>ID</td><td>12</td></tr>\r\n"
            u"<tr><td>Name</td><td>abc</td></tr>\r\n"
            u"</table>");
  layer.HtmlAttrTable(t.id, {}, false, false, false, nullptr, nullptr, &t.db, fields, nullptr, u"@HtmlTable", 0, out);
  EXPECT_EQ(out,
            u"<table border=\"1\" cellpadding=\"3\" width=\"60mm\">\r\n<tr><td>Name</td><td>abc</td></tr>\r\n</table>");
}

TEST_F(LayerTest, ValuesAndNamesAreEscapedUnlessTheFieldHoldsHtml) {
  VltLayer layer;
  PointTable t(layer);
  const int32_t fields[] = {t.Text(u"<b>Name</b>", u"<script>alert('x')</script>"), t.Text(u"Rich", u"<i>ok</i>"), -1};
  t.db.GetField(fields[1])->Html = 1;
  KwString out;
  int32_t flags = 0;
  layer.HtmlAttrTable(t.id, {}, false, false, false, nullptr, nullptr, &t.db, fields, &flags, u"@HtmlTable1", 0, out);
  EXPECT_EQ(flags, 3);
  EXPECT_EQ(out.find(u"<script>"), KwString::npos);
  EXPECT_NE(out.find(u"<td>&lt;b&gt;Name&lt;/b&gt;</td><td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</td>"),
            KwString::npos);
  EXPECT_NE(out.find(u"<td>Rich</td><td><i>ok</i></td>"), KwString::npos);
}

TEST_F(LayerTest, OnlyWebAndFileAddressesBecomeLinksAndTheirTargetsAreEscaped) {
  int32_t counter = 0;
  EXPECT_EQ(
      FormatHtmlCell(u"http://example.org/a?b=1&c=\"2\"", 48, counter, 1),
      u"<a href=\"http://example.org/a?b=1&amp;c=&quot;2&quot;\">http://example.org/a?b=1&amp;c=&quot;2&quot;</a>");
  EXPECT_EQ(counter, 0);  // a web link does not use up the picture limit
  // "http" without a scheme the link accepts stays text.
  EXPECT_EQ(FormatHtmlCell(u"httpjavascript:alert(1)", 48, counter, 1), u"httpjavascript:alert(1)");
  EXPECT_EQ(FormatHtmlCell(u"javascript:alert(1)", 48, counter, 1), u"javascript:alert(1)");
}

TEST_F(LayerTest, APictureFileGetsAnImageUntilTheLimitThenItsShortenedPath) {
  const std::string path = (dir / "photo.JPG").string();
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fclose(f);
  const KwString wide = KwUtf8ToUtf16(path);
  int32_t counter = 0;
  EXPECT_EQ(FormatHtmlCell(u"\"" + wide + u"\"", 80, counter, 1),
            u"<a href=\"" + HtmlEscape(wide) + u"\"><img src=\"" + HtmlEscape(wide) + u"\" size=\"80mm\" ></img></a>");
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(FormatHtmlCell(wide, 80, counter, 1), HtmlEscape(CompactPath(wide, 48)));
  EXPECT_LE(CompactPath(u"/a/very/long/folder/name/that/goes/on/and/on/photo.jpg", 29).size(), 28u);
}

TEST_F(LayerTest, SelectAttrFieldsKeepsTheLaterColourAndTheFirstEightCircles) {
  VltLayer layer;
  VltDb& db = *layer.GetDb(kVltKindPnt);
  const int32_t text = AddF(db, kVltTypeString, u"T", 16);
  AddF(db, kVltTypeColor, u"C1", 0);
  const int32_t c2 = AddF(db, kVltTypeColor, u"C2", 0);
  std::vector<int32_t> circles;
  for (int i = 0; i < 9; ++i) circles.push_back(AddF(db, 17, u"R", 0));
  const int32_t secret = AddF(db, kVltTypeString, u"S", 16);
  db.GetField(secret)->Private = 1;
  std::vector<uint8_t> choice(size_t(db.GetFieldCount()), 1);
  AttrFieldSlots slots;
  int32_t list[8];
  EXPECT_EQ(layer.SelectAttrFields(kVltKindPnt, slots, list, 8, 0, choice.data(), 0, -1), 2);
  EXPECT_EQ(list[0], text);
  EXPECT_EQ(list[1], secret);
  EXPECT_EQ(list[2], -1);
  EXPECT_EQ(slots.v[AttrFieldSlots::kColour], c2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slots.v[AttrFieldSlots::kCircleFirst + i], circles[size_t(i)]);
  EXPECT_EQ(layer.SelectAttrFields(kVltKindPnt, slots, list, 8, 0, choice.data(), 1, -1), 1);  // private left out
}

TEST_F(LayerTest, CoordinatesWithoutAProjectPutTheNorthingFirst) {
  VltLayer layer;
  layer.SetCoordType(1);
  KwString out;
  EXPECT_EQ(layer.FormatCoord(out, {100.5, 200.25, 0}, 0, 2, 0, false), u"200.25 100.50");
  EXPECT_EQ(layer.FormatCoord(out, {100.5, 200.25, 0}, 0, 2, 0, true), u"200.25 100.5");
  EXPECT_EQ(layer.FormatZ(out, 12.5, 1, false), u"12.500(m)");
}

// ---- style lookups through the render hooks ----

namespace {
class FakeRender : public VltLayerRenderHooks {
 public:
  const RenderParams* FindRenderParams(uint32_t projectId, const KwString& name) override {
    return projectId == 0 && name == u"Roads" ? reinterpret_cast<const RenderParams*>(this) : nullptr;
  }
  int32_t FindArcPens(const RenderParams&, int32_t code, ScaleDispControl* out, int32_t) override {
    if (code != 5) return 0;
    out[0] = {1, 50000, 1000};  // shown from 1:1000 to 1:50000
    return 1;
  }
  int32_t FindPntPats(const RenderParams&, int32_t, ScaleDispControl*, int32_t) override { return 0; }
  int32_t GetLengthDecimals(uint32_t) override { return 2; }
  KwString FormatArea(uint32_t, double, int32_t) override { return {}; }
  KwString FormatLength(uint32_t, double, int32_t) override { return {}; }
  KwString FormatCoord(uint32_t, const _FPOINT&, int32_t, int32_t, int32_t, bool) override { return {}; }
  KwString FormatHeight(uint32_t, double, int32_t) override { return {}; }
};
}  // namespace

TEST_F(LayerTest, RenderKeyFieldsPreferTheIntegerKeyAndStylesFilterPicksByScale) {
  FakeRender render;
  VltLayerServicesFind()->render = &render;
  VltLayer layer;
  VltDb& db = *layer.GetDb(kVltKindArc);
  const int32_t real = AddF(db, kVltTypeReal, u"B", 0);
  const int32_t key = AddF(db, kVltTypeInteger, u"A", 0);
  db.GetField(real)->RenderKey = 1;
  db.GetField(key)->RenderKey = 1;
  int32_t keys[4];
  EXPECT_EQ(layer.GetRenderKeyFields(kVltKindArc, keys), 1);
  EXPECT_EQ(keys[0], key);
  EXPECT_EQ(layer.GetRenderParams(kVltKindArc), nullptr);  // no set named yet
  layer.SetRenderName(kVltKindArc, u"Roads");
  ASSERT_NE(layer.GetRenderParams(kVltKindArc), nullptr);

  const _FPOINT pts[] = {{-5, 0, 0}, {5, 0, 0}};
  const int32_t arc = layer.AddArc(pts, 2, 0);
  db.SetInt(key, arc, 5);
  std::vector<_ITEMIDEx> hits;
  EXPECT_EQ(layer.PickItems({0, 0.1}, 0x3, {1, 1, 0}, hits, false, false, false, 0, false, 100000), 0);
  EXPECT_EQ(layer.PickItems({0, 0.1}, 0x3, {1, 1, 0}, hits, false, false, false, 0, false, 25000), 2);
  EXPECT_EQ(layer.PickItems({0, 0.1}, 0x3, {1, 1, 0}, hits, false, false, false, 0, false, 0), 2);
  db.SetInt(key, arc, 9);  // no pen covers the code: shown
  EXPECT_EQ(layer.PickItems({0, 0.1}, 0x3, {1, 1, 0}, hits, false, false, false, 0, false, 100000), 2);
  VltLayerServicesFind()->render = nullptr;
}
