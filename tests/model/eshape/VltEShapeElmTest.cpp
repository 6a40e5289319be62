#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "model/ByteImage.h"
#include "model/base/LayerDisp.h"
#include "model/base/VltBase.h"
#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShapeCircles.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapeElmLine.h"
#include "model/eshape/VltEShapeSpline.h"

using namespace eshape_test;

namespace {

std::vector<uint8_t> PackBytes(const auto& pack) {
  KwBinaryWriter w;
  pack.Write(w);
  return w.Buffer();
}

std::vector<uint8_t> Le(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t v : words)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A 40-byte element header of that type announcing `keys` keys, followed by `tail`.
std::vector<uint8_t> Header(int32_t type, int32_t keys, const std::vector<uint8_t>& tail = {}) {
  model_test::ByteImage img;
  img.I64(0, 0x1234);
  img.I64(8, 0x5678);
  img.I32(16, type);
  img.I32(20, 1);
  img.I32(28, keys);
  img.I32(36, 0);
  img.Append(tail);
  return img.b;
}

}  // namespace

TEST(VltEShapeElm, FreshElementHasAnIdentityAndNothingElse) {
  const int64_t before = VltNowSeconds();
  VltEShapeElmLine line(true);
  const int64_t after = VltNowSeconds();
  EXPECT_NE(line.uID, 0u);
  EXPECT_GE(line.uTm, before);
  EXPECT_LE(line.uTm, after);
  EXPECT_EQ(line.Type, kEShapePolyline);
  EXPECT_EQ(line.Flags, 1);
  EXPECT_EQ(line.Par, 0);
  EXPECT_EQ(line.Layer, 0);
  EXPECT_TRUE(line.keys.empty());
  EXPECT_NE(VltEShapeElmLine(true).uID, line.uID);

  // Elements made by the readers get their identity from what they read.
  EXPECT_EQ(VltEShapeElmLine().uID, 0u);
  EXPECT_EQ(VltEShapeElmLine().uTm, 0);
  EXPECT_EQ(VltEShapeElmLine(false, true).Type, kEShapePolylineArrow);
}

TEST(VltEShapeElm, SetKeyReplacesRemovesAndComparesExactly) {
  VltEShapeElm e;
  EXPECT_EQ(e.SetKey(u"", u"x"), 0);
  EXPECT_EQ(e.SetKey(u"A", u"1", 0), 1);
  EXPECT_EQ(e.SetKey(u"A", u"2", 5), 1);
  ASSERT_EQ(e.keys.size(), 1u);
  EXPECT_EQ(e.keys[0], (_EShapePair{u"A", u"2", 5}));

  EXPECT_EQ(e.SetKey(u"a", std::nullopt), 1);  // another name: nothing to remove
  EXPECT_EQ(e.keys.size(), 1u);
  EXPECT_EQ(e.SetKey(u"B", std::nullopt), 1);  // absent and no value: nothing added
  EXPECT_EQ(e.keys.size(), 1u);
  e.SetKey(u"B", u"");
  e.SetKey(u"A", std::nullopt);
  ASSERT_EQ(e.keys.size(), 1u);
  EXPECT_EQ(e.keys[0].name, u"B");
  EXPECT_EQ(e.keys[0].value, u"");
}

TEST(VltEShapeElm, CloneKeepsAndCloneNewRenewsTheIdentity) {
  VltEShapeElmArea area;
  area.uID = 77;
  area.uTm = 1000;
  area.Par = 4;
  area.SetKey(u"k", u"v", 3);
  area.fill.col = 0x11223344;
  area.points.Add({1, 2, 3});
  auto same = area.Clone();
  auto fresh = area.CloneNew();
  auto* a = dynamic_cast<VltEShapeElmArea*>(same.get());
  auto* b = dynamic_cast<VltEShapeElmArea*>(fresh.get());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->uID, 77u);
  EXPECT_EQ(a->uTm, 1000);
  EXPECT_NE(b->uID, 77u);
  EXPECT_GE(b->uTm, VltNowSeconds() - 5);
  for (auto* c : {a, b}) {
    EXPECT_EQ(c->Par, 4);
    EXPECT_EQ(c->keys, area.keys);
    EXPECT_EQ(c->fill.col, 0x11223344u);
    EXPECT_EQ(c->points.GetSize(), 1);
  }
}

TEST(VltEShapeElm, BinaryFormKeepsHeaderAndKeysButNotKeyFlagsOrPar) {
  VltEShapeElmLine line(false, true);
  line.uID = 0x0102030405060708ull;
  line.uTm = 0x64000000;
  line.Flags = 7;
  line.Par = 9;
  line.Layer = -2;
  line.SetKey(u"name", u"値", 5);
  line.SetKey(u"empty", u"");
  line.points.Add({0, 0});
  line.points.Add({1, 1});

  const std::vector<uint8_t> bytes = Bytes(line);
  // The header as laid out: reserved words are zero, the key count sits at 28.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 40), Le({13, 7, 0, 2, 0xFFFFFFFE, 0}));

  VltEShapeElmLine back;
  back.Par = 5;
  ASSERT_EQ(ReadInto(back, bytes), 1);
  EXPECT_EQ(back.uID, line.uID);
  EXPECT_EQ(back.uTm, line.uTm);
  EXPECT_EQ(back.Type, 13);
  EXPECT_EQ(back.Flags, 7);
  EXPECT_EQ(back.Layer, -2);
  EXPECT_EQ(back.Par, 5);
  ASSERT_EQ(back.keys.size(), 2u);
  EXPECT_EQ(back.keys[0], (_EShapePair{u"name", u"値", 0}));
  EXPECT_EQ(back.keys[1], (_EShapePair{u"empty", u"", 0}));
}

TEST(VltEShapeElm, LargeKeyListsSurviveTheBinaryForm) {
  VltEShapeElmLine line;
  for (int i = 0; i < 300; ++i) line.SetKey(KwFormat(u"k%d", i), KwFormat(u"%d", i));
  line.SetKey(u"long", KwString(10000, u'x'));
  line.points.Add({0, 0});
  line.points.Add({1, 1});
  auto back = RoundTrip(line);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->keys.size(), 301u);
  EXPECT_EQ(back->keys[299].value, u"299");
  EXPECT_EQ(back->keys[300].value.size(), 10000u);
  EXPECT_EQ(back->points.GetSize(), 2);
}

TEST(VltEShapeElm, KeyCountsThatDoNotFitFailTheRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"300 keys with no bytes behind them", Header(1, 300)},
      {"a negative key count", Header(1, -1)},
      {"a name longer than the record", Header(1, 1, Le({5000, 0}))},
      {"a negative name length", Header(1, 1, Le({uint32_t(-1), 0}))},
      {"a value cut short", Header(1, 1, {0, 0, 0, 0, 3, 0, 0, 0, 'x', 0})},
      {"a short header", std::vector<uint8_t>(39, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VltEShapeElm e;
    e.SetKey(u"old", u"1");
    EXPECT_EQ(ReadInto(e, c.bytes), 0);
    if (c.bytes.size() >= 40) {
      EXPECT_TRUE(e.keys.empty());
    }
  }
  // A count that fits reads.
  std::vector<uint8_t> fits = Header(0, 1, {1, 0, 0, 0, 'a', 0, 1, 0, 0, 0, 'b', 0});
  VltEShapeElm e;
  EXPECT_EQ(ReadInto(e, fits), 1);
  ASSERT_EQ(e.keys.size(), 1u);
  EXPECT_EQ(e.keys[0].name, u"a");
  EXPECT_EQ(e.keys[0].value, u"b");
  EXPECT_EQ(e.uID, 0x1234u);
}

TEST(VltEShapeElm, XmlHeadWritesIdentityInHexAndKeysEscaped) {
  VltEShapeElmLine line;
  line.uID = 0x1A2B;
  line.uTm = 0x64000000;
  line.Layer = -1;
  line.SetKey(u"a<b", u"x&\"y\"", 2);
  const std::string xml = Xml(line);
  EXPECT_NE(xml.find("<Polyline Type=\"1\" uID=\"1A2B\" uTm=\"64000000\" Flags=\"1\" Par=\"0\" "
                     "Layer=\"4294967295\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<Keys Name=\"a&lt;b\" flags=\"2\">x&amp;&quot;y&quot;</Keys>"), std::string::npos) << xml;

  VltEShapeElm base;
  EXPECT_NE(Xml(base).find("</Elm>"), std::string::npos);
}

TEST(VltEShapeElm, XmlReadsNamesInAnyCase) {
  VltEShapeElmLine line(false, true);
  line.uID = 0xABCDEF0123ull;
  line.uTm = 0x5F000000;
  line.Flags = 3;
  line.Par = 6;
  line.Layer = -1;
  line.SetKey(u"Name", u"a & b", 4);
  line.line.width = 0.25f;
  line.line.col = MakeArgb(128, 1, 2, 3);
  line.line.arrowS = 1;
  line.line.fix = 1;
  line.points.Add({1.5, -2.25, 3});
  line.points.Add({4, 5, 6});
  const std::string written = Xml(line);

  // Tags and attribute names upper-cased (values keep their case).
  std::string upper = written;
  for (const char* from :
       {"Polyline", "Type=",   "uID=",    "uTm=",   "Flags=",   "Par=",     "Layer=", "Keys", "Name=",  "flags=",
        "linepack", "arrowS=", "arrowE=", "width=", "arrowSS=", "arrowES=", "col=",   "fix=", "points", "type="}) {
    std::string to = from;
    for (char& ch : to) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    for (size_t at = 0; (at = upper.find(from, at)) != std::string::npos; at += to.size())
      upper.replace(at, to.size(), to);
  }
  ASSERT_NE(upper.find("<POLYLINE TYPE="), std::string::npos);

  for (const std::string& text : {written, upper}) {
    int ok = 0;
    auto back = ReadXml<VltEShapeElmLine>(text, &VltEShapeElmLine::ReadPolylineXml, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(back->Type, 13);
    EXPECT_EQ(back->uID, line.uID);
    EXPECT_EQ(back->uTm, line.uTm);
    EXPECT_EQ(back->Flags, 3);
    EXPECT_EQ(back->Par, 6);
    EXPECT_EQ(back->Layer, -1);
    EXPECT_EQ(back->keys, line.keys);
    EXPECT_EQ(back->line, line.line);
    ASSERT_EQ(back->points.GetSize(), 2);
    EXPECT_EQ(back->points[0].y, -2.25);
    EXPECT_EQ(back->points[1].z, 6);
  }
}

TEST(VltEShapeElm, XmlPointsTakeWholeTriplesAndAbsentAttributesKeepValues) {
  int ok = 0;
  auto line = ReadXml<VltEShapeElmLine>(
      "<Polyline><linepack width=\"2\" arrowSS=\"1e300\"/><points>1, 2,3 4,5 6\r\n\t7</points><points>8 9 "
      "10</points></Polyline>",
      &VltEShapeElmLine::ReadPolylineXml, &ok);
  EXPECT_EQ(ok, 1);
  ASSERT_EQ(line->points.GetSize(), 3);  // two from the first child, one appended from the second
  EXPECT_EQ(line->points[1].x, 4);
  EXPECT_EQ(line->points[1].z, 6);
  EXPECT_EQ(line->points[2].z, 10);
  EXPECT_EQ(line->line.width, 2.0f);
  EXPECT_EQ(line->line.arrowSS, INFINITY);  // beyond the float range
  LinePack defaults;
  EXPECT_EQ(line->line.col, defaults.col);
  EXPECT_EQ(line->line.arrowS, defaults.arrowS);
  EXPECT_EQ(line->Flags, 1);
}

TEST(VltEShapeElm, FactoryMakesTheClassOfEachType) {
  struct Case {
    int32_t type;
    bool (*is)(const VltEShapeElm*);
  } cases[] = {
      {1, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeElmLine*>(e) != nullptr; }},
      {13, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeElmLine*>(e) != nullptr; }},
      {12, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeElmArea*>(e) != nullptr; }},
      {11, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeSpline*>(e) != nullptr; }},
      {2, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeCirCR*>(e) != nullptr; }},
      {3,
       [](const VltEShapeElm* e) {
         return dynamic_cast<const VltEShapeCirP3*>(e) && !dynamic_cast<const VltEShapeFan*>(e);
       }},
      {6, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeArcP3*>(e) != nullptr; }},
      {4, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeFan*>(e) != nullptr; }},
      {7, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeEllipse*>(e) != nullptr; }},
      {8, [](const VltEShapeElm* e) { return dynamic_cast<const VltEShapeEllipseArc*>(e) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto made = VltEShapeNewElm(c.type);
    ASSERT_TRUE(made);
    EXPECT_TRUE(c.is(made.get()));
    EXPECT_EQ(made->Type, c.type);
    EXPECT_EQ(made->uID, 0u);
    auto back = FromBytes(Bytes(*made));
    ASSERT_TRUE(back);
    EXPECT_TRUE(c.is(back.get()));
    EXPECT_EQ(back->Type, c.type);
  }
  for (int32_t type : {0, 5, 101, 102, -1, 9999}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(VltEShapeNewElm(type));
    EXPECT_FALSE(FromBytes(Header(type, 0)));
  }
}

TEST(VltEShapeElm, FactoryReturnsAnElementWhoseBodyFailed) {
  // Headers whose bodies are missing: the element comes back with its header and defaults.
  for (int32_t type : {12, 11, 2, 4, 7, 8}) {
    SCOPED_TRACE(type);
    auto e = FromBytes(Header(type, 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Type, type);
    EXPECT_EQ(e->uID, 0x1234u);
    EXPECT_EQ(ReadInto(*e, Header(type, 0)), 0);
  }
  auto area = FromBytes(Header(12, 0));
  EXPECT_EQ(dynamic_cast<VltEShapeElmArea&>(*area).points.GetSize(), 0);
  auto ellipse = FromBytes(Header(7, 0, std::vector<uint8_t>(LinePack::kSize, 0)));
  EXPECT_EQ(dynamic_cast<VltEShapeEllipse&>(*ellipse).line, LinePack());  // a short body is not taken
}

TEST(VltEShapeElm, StyleRecordsHaveTheirByteLayouts) {
  LinePack line;
  EXPECT_EQ(PackBytes(line),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 2,    0,    1, 0, 0xCD, 0xCC, 0xCC, 0x3D, 0, 0,
                                  0xA0, 0x40, 0,    0,    0xA0, 0x40, 0, 0, 0,    0xFF, 0,    0,    0, 0}));
  line = {7, 0x102, 0x304, 1.0f, 2.0f, 3.0f, 0x0A0B0C0D, 9};
  std::vector<uint8_t> expect = Le({7, 0x03040102, FloatBits(1), FloatBits(2), FloatBits(3), 0x0A0B0C0D, 9});
  EXPECT_EQ(PackBytes(line), expect);

  FillPack fill;
  EXPECT_EQ(PackBytes(fill), Le({0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF}));

  PointPack point;
  point.type = 3;
  point.symbol = 4;
  point.fix = 1;
  EXPECT_EQ(PackBytes(point), Le({FloatBits(2.5f), 0, 3, 4, 0xFFFF0000, 0x0101}));

  TextPack text;
  text.size[1] = 1;
  text.shadow = 1;
  const std::vector<uint8_t> t = PackBytes(text);
  ASSERT_EQ(t.size(), TextPack::kSize);
  EXPECT_EQ(std::vector<uint8_t>(t.begin(), t.begin() + 28),
            Le({FloatBits(2.5f), FloatBits(1), 0, 0x01000000, 1, 0xFF000000, 0xFFFFFFFF}));
  KwBinaryWriter fontBytes;
  VltStockGuiLogFont().Write(fontBytes);
  EXPECT_EQ(std::vector<uint8_t>(t.begin() + 28, t.end()), fontBytes.Buffer());

  // Each reads back what it wrote; a short record changes nothing.
  LinePack l2;
  KwBinaryReader r(expect);
  EXPECT_TRUE(l2.Read(r));
  EXPECT_EQ(l2, line);
  TextPack t2;
  t2.col = 1;
  KwBinaryReader rt(t);
  EXPECT_TRUE(t2.Read(rt));
  EXPECT_EQ(t2, text);
  PointPack p2;
  const std::vector<uint8_t> shortPoint(23, 1);
  KwBinaryReader rp(shortPoint);
  EXPECT_FALSE(p2.Read(rp));
  EXPECT_EQ(p2, PointPack());
}
