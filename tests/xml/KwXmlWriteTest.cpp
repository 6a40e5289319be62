#include "xml/KwXmlWrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "foundation/KwFile.h"
#include "platform/CFile.h"
#include "support/TestSupport.h"
#include "xml/KwXmlParser.h"
#include "xml/XmlTestSupport.h"

namespace {

std::string Bytes(const CMemFile& f) { return std::string(reinterpret_cast<const char*>(f.GetBuffer()), f.GetLength()); }

// xmllint's complaints about a file; empty when it accepts it.
std::string XmllintErrors(const std::filesystem::path& file) {
  std::string out = file.string() + ".lint";
  std::string cmd = "xmllint --noout --nonet '" + file.string() + "' 2>'" + out + "'";
  int rc = std::system(cmd.c_str());
  std::string errors = trh_test::ReadFileBytes(out);
  return rc == 0 && errors.empty() ? std::string() : errors + "(exit " + std::to_string(rc) + ")";
}

}  // namespace

TEST(KwXmlWrite, DeclarationAndElementStyleLayout) {
  CMemFile f;
  KwXmlWrite w;
  w.SetFile(&f);
  w.SetIndentChar(u' ');
  w.WriteDeclaration();
  w.BeginElement(u"A");
  w.AddAttr(u"x", u"%d", 1);
  w.BeginElement(u"B");
  w.SetText(u"%s", u"1<2");
  EXPECT_EQ(w.EndElement(), 1);
  EXPECT_EQ(w.EndElement(), 0);
  EXPECT_EQ(w.EndElement(), 0);  // nothing open
  EXPECT_EQ(Bytes(f), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<A x=\"1\">\r\n <B>1&lt;2</B>\r\n</A>\r\n");
}

TEST(KwXmlWrite, EmptyFormsTextBeforeChildrenAndDepthCap) {
  CMemFile f;
  KwXmlWrite w;
  w.SetFile(&f);
  w.BeginElement(u"A");
  w.EndElement();
  w.BeginElement(u"A");
  w.EndElement(true);
  w.SetLongEmptyElements(true);
  w.BeginElement(u"A");
  w.SetText(u"t");
  w.BeginElement(u"C");
  w.EndElement();
  w.EndElement();
  w.WriteLine(300, u"x");
  w.WriteVltExVersion(0);
  w.WriteVltExVersion(0);
  EXPECT_EQ(Bytes(f), "<A/>\r\n<A></A>\r\n<A>t\r\n\t<C></C>\r\n</A>\r\n" + std::string(255, '\t') +
                          "x\r\n<VltEx Version=\"1.01\" />\r\n");
}

TEST(KwXmlWrite, LinesOfListsAndFonts) {
  CMemFile f;
  KwXmlWrite w;
  w.SetFile(&f);
  int32_t values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  w.WriteIntList(0, values, 12);
  LOGFONTW font;
  font.lfHeight = -12;
  font.lfWeight = 700;
  font.SetFaceName(u"A&B");
  w.WriteFont(0, font, RGB(1, 2, 3));
  w.WriteFont(0, font, 0x80000000u);
  EXPECT_EQ(Bytes(f),
            "    1,     2,     3,     4,     5,     6,     7,     8,     9,    10, \r\n"
            "   11,    12\r\n"
            "<Font Name=\"A&amp;B\" Height=\"9.00\" Width=\"0.00\" Escapement=\"0\" Orientation=\"0\" Weight=\"700\" "
            "Italic=\"0\" Underline=\"0\" Color=\"1,2,3\"/>\r\n"
            "<Font Name=\"A&amp;B\" Height=\"9.00\" Width=\"0.00\" Escapement=\"0\" Orientation=\"0\" Weight=\"700\" "
            "Italic=\"0\" Underline=\"0\" />\r\n");
}

TEST(XmlEscape, EscapesMarkupAndDropsWhatXmlCannotCarry) {
  struct Case {
    KwString in, text, attr;
  } cases[] = {
      {u"a&b<c>'\"", u"a&amp;b&lt;c&gt;&apos;&quot;", u"a&amp;b&lt;c&gt;&apos;&quot;"},
      {u"\x01x\xFFFF\xFFFEy\\", u"xy\\", u"xy\\"},
      {u"t\tl\nr\r", u"t\tl\nr\r", u"t&#9;l&#10;r&#13;"},
      {u"\U0001F600", u"\U0001F600", u"\U0001F600"},
      // A lone surrogate is dropped and never swallows the character after it.
      {KwString(1, char16_t(0xD800)) + u"<", u"&lt;", u"&lt;"},
      {u"end" + KwString(1, char16_t(0xDBFF)), u"end", u"end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlEscape(c.in), c.text);
    EXPECT_EQ(XmlEscapeAttr(c.in), c.attr);
  }
}

TEST(KwXmlWrite, ValueFormats) {
  struct Case {
    double x;
    const char16_t* text;
  } doubles[] = {{0, u"0"},          {1, u"1"},
                 {0.25, u"0.25"},    {123456.5, u"123456.5"},
                 {0.05, u"5.00000000000000e-02"}, {2e13, u"2.00000000000000e+13"},
                 {1e13, u"10000000000000"},       {0.1, u"0.1"},
                 {-3.75, u"-3.75"}};
  for (const auto& c : doubles) EXPECT_EQ(FormatXmlDouble(c.x), c.text) << c.x;
  EXPECT_EQ(FormatXmlFloat(0.5f), u"0.5");
  EXPECT_EQ(FormatColorText(0x000000FF), u"255,0,0");
  EXPECT_EQ(FormatColorText(0x800000FF), u"255,0,0,128");
  EXPECT_EQ(FormatArgbText(0x800000FF), u"128,255,0,0");
  EXPECT_EQ(FormatRectText({1, 2.5, 3, 4}), u"1,2.5,3,4");
  EXPECT_EQ(Format5DoublesText(Double5(1, 2, 3, 4)), u"1,2,3,4,0");
}

// Every value form, written in each encoding, passes xmllint and reads back the same.
TEST(KwXmlWrite, WrittenValuesPassXmllintAndReadBack) {
  trh_test::TempDir dir;
  const uint32_t colors[] = {0x000000FF, 0x800000FF, 0x00FFFFFF, 0x12345678};
  const double numbers[] = {0, 1, -1.5, 0.05, 123456.789, 1e-7, 6.02214076e23, 35.6812362};
  std::vector<uint8_t> blob(3000);
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 7);
  const KwString tricky = u"a<b>&\"c'\td\ne\r\nf ①\U0001F600 丸";
  const KwString multiline = u"line1\r\n]]> and ]] inside\r\nline3";
  const _FPOINT points[] = {{1, 2}, {3.5, -4.25}, {139.7, 35.68}};
  LOGFONTW font;
  font.lfHeight = -16;
  font.lfWidth = 8;
  font.lfWeight = 400;
  font.lfItalic = 1;
  font.SetFaceName(u"游ゴシック");

  for (int encoding : {1, 2, 3}) {
    auto path = dir / ("values" + std::to_string(encoding) + ".xml");
    {
      auto file = KwCreateFile(KwUtf8ToUtf16(path.string()));
      ASSERT_TRUE(file);
      if (encoding == 3) file->Write("\xFF\xFE", 2);
      KwXmlWrite w;
      w.SetFile(file.get());
      w.SetEncoding(encoding);
      w.WriteDeclaration();
      w.BeginElement(u"Values");
      w.AddAttr(u"tricky", u"%s", tricky);
      w.SetText(u"%s", tricky);
      for (uint32_t c : colors) {
        w.BeginElement(u"Color");
        w.AddAttr(u"c", u"%s", FormatColorText(c));
        w.AddAttr(u"argb", u"%s", FormatArgbText(c));
        w.EndElement();
      }
      for (double x : numbers) w.WriteElement(u"Num", u"%s", FormatXmlDouble(x));
      w.WriteElement(u"Rect", u"%s", FormatRectText({-1.25, 2, 3e5, 4.125}));
      w.WriteElement(u"Five", u"%s", Format5DoublesText(Double5(1, 2, 3, 4, 5.5)));
      w.BeginElement(u"Multi");
      w.SetCData(multiline);
      w.EndElement();
      w.BeginElement(u"Points");
      w.EndElement();
      w.PrintLine(1, u"<Pts>");
      w.WritePointList(2, points, 3);
      w.PrintLine(1, u"</Pts>");
      w.PrintLine(1, u"<Bin>");
      w.WriteBinary(blob.data(), blob.size(), true, u"key", 64);
      w.PrintLine(1, u"</Bin>");
      w.WriteFont(1, font, RGB(10, 20, 30));
      w.EndElement();
      w.WriteGeneratedBy(u"TrHound2--test", true);
      file->Close();
    }
    if (encoding == 1) {
      // Our Shift_JIS is code page 932 (NEC and IBM rows included, "①" among them); iconv's
      // SHIFT_JIS lacks those rows, so xmllint reads a copy declared as CP932.
      std::string bytes = trh_test::ReadFileBytes(path);
      bytes.replace(bytes.find("Shift_JIS"), 9, "CP932");
      trh_test::WriteFileBytes(dir / "values1-cp932.xml", bytes);
      ASSERT_EQ(XmllintErrors(dir / "values1-cp932.xml"), "");
    } else {
      ASSERT_EQ(XmllintErrors(path), "") << encoding;
    }

    KwXmlParser p;
    ASSERT_TRUE(p.ParseFile(KwUtf8ToUtf16(path.string()))) << encoding;
    const COXParserElement* values = p.Root()->FindElement(u"Values");
    ASSERT_NE(values, nullptr);
    // Attribute values keep CR, LF and TAB exactly; text reads back with its line ends as
    // LF, followed by the line break and indentation before the first child.
    EXPECT_EQ(KwXmlGetAttr(values->FindAttribute(u"tricky")), tricky) << encoding;
    EXPECT_EQ(KwXmlGetText(values), u"a<b>&\"c'\td\ne\nf ①\U0001F600 丸\n\t") << encoding;
    size_t ci = 0, ni = 0;
    for (size_t i = 0; i < values->NumObjects(); ++i) {
      if (values->GetObject(i)->GetType() != kOxElement) continue;
      auto* e = static_cast<const COXParserElement*>(values->GetObject(i));
      if (e->GetName() == u"Color") {
        EXPECT_EQ(KwXmlGetAttrColor(e->FindAttribute(u"c")), colors[ci]);
        EXPECT_EQ(KwXmlGetAttrArgb(e->FindAttribute(u"argb")), colors[ci]);
        ++ci;
      } else if (e->GetName() == u"Num") {
        EXPECT_NEAR(KwXmlGetTextDouble(e), numbers[ni], std::fabs(numbers[ni]) * 1e-14) << encoding;
        ++ni;
      }
    }
    EXPECT_EQ(ci, 4u);
    EXPECT_EQ(ni, std::size(numbers));
    _FRECT r = KwXmlGetTextRect(values->FindElement(u"Rect"));
    EXPECT_EQ(r.minx, -1.25);
    EXPECT_EQ(r.maxx, 3e5);
    EXPECT_EQ(r.maxy, 4.125);
    Double5 five = Parse5DoublesText(KwXmlGetText(values->FindElement(u"Five")));
    EXPECT_EQ(five, Double5(1, 2, 3, 4, 5.5));
    KwString multi;
    ASSERT_TRUE(KwXmlGetTextMultiline(values->FindElement(u"Multi"), multi));
    EXPECT_EQ(multi, multiline);
    KwFPointArray pts;
    EXPECT_EQ(KwXmlGetTextFPoint2List(values->FindElement(u"Pts"), pts), 3);
    EXPECT_EQ(pts[1].x, 3.5);
    EXPECT_EQ(pts[2].y, 35.68);
    const COXParserElement* bin = values->FindElement(u"Bin");
    ASSERT_NE(bin, nullptr);
    ASSERT_GT(bin->NumObjects(), 0u);
    EXPECT_EQ(KwXmlGetTextBinary(bin->GetObject(0), 1, u"key"), blob) << encoding;
    LOGFONTW back;
    COLORREF color = 0;
    KwXmlGetFont(values->FindElement(u"Font"), back, color);
    EXPECT_EQ(back.lfHeight, -16);
    EXPECT_EQ(back.lfWidth, 8);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.FaceName(), u"游ゴシック");
    EXPECT_EQ(color, RGB(10, 20, 30));
  }
}

TEST(KwXmlWrite, ShiftJisOutputWritesMissingCharactersAsReferences) {
  CMemFile f;
  KwXmlWrite w;
  w.SetFile(&f);
  w.SetEncoding(1);
  w.WriteText(u"丸?\U00020BB7é");
  EXPECT_EQ(Bytes(f), "\x8A\xDB?&#134071;&#233;");
}

TEST(KwXmlWrite, ImagesFolderBesideTheFileIsCreated) {
  trh_test::TempDir dir;
  KwXmlWrite w;
  EXPECT_EQ(w.GetImagesFolder(), u"");
  w.SetFilePath(KwUtf8ToUtf16((dir / "map.xml").string()));
  EXPECT_EQ(w.GetImagesFolder(), KwUtf8ToUtf16((dir / "map.Images").string() + "/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "map.Images"));
}
