#include "xml/KwXmlValue.h"

#include <gtest/gtest.h>

#include "xml/KwXmlParser.h"

TEST(KwXmlValue, Colors) {
  EXPECT_EQ(ParseColorText(u"#FF0000"), 0x000000FFu);
  EXPECT_EQ(ParseColorText(u"#80FF0000"), 0x800000FFu);
  EXPECT_EQ(ParseColorText(u"0 0 255"), 0x00FF0000u);
  EXPECT_EQ(ParseColorText(u"255,0,0,128"), 0x800000FFu);
  EXPECT_EQ(ParseColorText(u"256,1"), 0x00000100u);
  EXPECT_EQ(ParseArgbText(u"#FF0000"), 0xFF0000FFu);
  EXPECT_EQ(ParseArgbText(u"128,255,0,0"), 0x800000FFu);
  EXPECT_EQ(ParseArgbText(u"128,255,7"), 0x800007FFu);
}

TEST(KwXmlValue, PointsAndLists) {
  _FPOINT p;
  EXPECT_EQ(ParsePoint3Text(u"1.5, 2.5", p), 1);
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, 2.5);
  EXPECT_EQ(p.z, 0);
  EXPECT_EQ(ParsePoint3Text(u"1.5", p), 0);
  KwLPointArray l;
  EXPECT_EQ(ParseLPoint3ListText(u"1 2 3 4 5 6 7", l), 2);
  EXPECT_EQ(l[1].z, 6);
  KwIntArray ints;
  EXPECT_EQ(ParseIntListText(u" ,\t\r\n", ints), 0);
  EXPECT_EQ(ParseIntListText(u"1,,2\r\n3", ints), 3);
  int32_t three[3];
  EXPECT_EQ(Parse3IntsText(u"7 8", three), 1);
  EXPECT_EQ(three[2], 0);
  double two[2];
  EXPECT_EQ(Parse2DoublesText(u"1 2 3", two), 0);
  KwStringArray s;
  EXPECT_EQ(ParseStringListText(u"a, \"b c,d\" e", s), 3);
  EXPECT_EQ(s[1], u"b c,d");
}

TEST(KwXmlValue, XmlUnescapeDecodesInOnePass) {
  struct Case {
    const char16_t* in;
    KwString out;
  } cases[] = {
      {u"&amp;lt;", u"&lt;"},
      {u"&#x41;&#65;", u"AA"},
      {u"&foo;", u"&foo;"},
      {u"&#x1F600;", u"\U0001F600"},
      {u"&#xD800;&#0;&#x110000;", u"&#xD800;&#0;&#x110000;"},
      {u"a&", u"a&"},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlUnescape(c.in), c.out) << KwUtf16ToUtf8(c.in);
}

TEST(KwXmlValue, ElementAndAttributeGetters) {
  std::string doc =
      "<d n='12abc' h='ff' h64='x-1A' i=5><m>\nab\r\ncd\\]\\]</m><c>a\nb</c>"
      "<Font Height='9.00' Name='X&amp;Y' Color='1,2,3'/></d>";
  KwXmlParser p;
  ASSERT_TRUE(p.ParseBuffer(reinterpret_cast<uint8_t*>(doc.data()), doc.size()));
  const COXParserElement* d = p.Root()->FindElement(u"d");
  EXPECT_EQ(KwXmlGetAttrInt(d->FindAttribute(u"n")), 12);
  EXPECT_EQ(KwXmlGetAttrHex(d->FindAttribute(u"h")), 255u);
  EXPECT_EQ(KwXmlGetAttrHex64(d->FindAttribute(u"h64")), -26);
  EXPECT_EQ(KwXmlGetAttrPtr(d->FindAttribute(u"i")), u"5");
  EXPECT_EQ(KwXmlGetAttrDouble(d->FindAttribute(u"i")), 5.0);
  KwString multi;
  EXPECT_EQ(KwXmlGetTextMultiline(d->FindElement(u"m"), multi), 1);
  EXPECT_EQ(multi, u"ab\r\ncd]]");
  EXPECT_EQ(KwXmlGetTextCrLf(d->FindElement(u"c")), u"a\r\nb");
  EXPECT_EQ(KwXmlGetTextMultiline(d->FindElement(u"Font"), multi), 0);
  LOGFONTW font;
  COLORREF color = 0xFFFFFFFF;
  EXPECT_EQ(KwXmlGetFont(d->FindElement(u"Font"), font, color), 1);
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.FaceName(), u"X&Y");
  EXPECT_EQ(color, RGB(1, 2, 3));
}

TEST(KwXmlValue, FontSizesWithNoPixelCountKeepTheDefault) {
  struct Case {
    const char* attributes;
    int32_t height;
    int32_t width;
  } cases[] = {
      {"Height='-15' Width='6'", -20, 8},
      {"Height='1e30' Width='1e30'", -12, 0},
      {"Height='1e999' Width='-1e999'", -12, 0},
      {"Height='1700000000'", -12, 0},  // fits as points, not as pixels
  };
  for (const Case& c : cases) {
    std::string doc = std::string("<Font ") + c.attributes + "/>";
    KwXmlParser p;
    ASSERT_TRUE(p.ParseBuffer(reinterpret_cast<uint8_t*>(doc.data()), doc.size()));
    LOGFONTW font;
    COLORREF color = 0;
    EXPECT_EQ(KwXmlGetFont(p.Root()->FindElement(u"Font"), font, color), 1);
    EXPECT_EQ(font.lfHeight, c.height) << c.attributes;
    EXPECT_EQ(font.lfWidth, c.width) << c.attributes;
  }
}
