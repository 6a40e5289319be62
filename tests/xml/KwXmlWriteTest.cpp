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

bool XmllintAvailable() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// xmllint's complaints about a file; empty when it accepts it.
std::string XmllintErrors(const std::filesystem::path& file) {
  std::string out = file.string() + ".lint";
  std::string cmd = "xmllint --noout --nonet '" + file.string() + "' 2>'" + out + "'";
  int rc = std::system(cmd.c_str());
  std::string errors = trh_test::ReadFileBytes(out);
  return rc == 0 && errors.empty() ? std::string() : errors + "(exit " + std::to_string(rc) + ")";
}

// xmllint's complaints about a written file. Our Shift_JIS is code page 932 (NEC and IBM
// rows included, "①" among them); iconv's SHIFT_JIS lacks those rows, so xmllint reads a
// copy declared as CP932.
std::string LintWritten(const std::filesystem::path& file, int encoding) {
  if (encoding != 1) return XmllintErrors(file);
  std::string bytes = trh_test::ReadFileBytes(file);
  bytes.replace(bytes.find("Shift_JIS"), 9, "CP932");
  auto copy = file;
  copy.replace_extension(".cp932.xml");
  trh_test::WriteFileBytes(copy, bytes);
  return XmllintErrors(copy);
}

// Writes a document in one encoding (UTF-16 after its byte-order mark): the declaration,
// then what `body` writes.
template <class Body>
void WriteXmlFile(const std::filesystem::path& path, int encoding, Body&& body) {
  auto file = KwCreateFile(KwUtf8ToUtf16(path.string()));
  ASSERT_TRUE(file);
  if (encoding == 3) file->Write("\xFF\xFE", 2);
  KwXmlWrite w;
  w.SetFile(file.get());
  w.SetEncoding(encoding);
  w.WriteDeclaration();
  body(w);
  file->Close();
}

KwString CrLf(KwStringView text) {
  KwString out;
  for (char16_t c : text) {
    if (c == u'\n') out.push_back(u'\r');
    out.push_back(c);
  }
  return out;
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
      {u"t\tl\nr\r", u"t\tl\nr&#13;", u"t&#9;l&#10;r&#13;"},
      // Blanks only: references, which readers keep (raw blanks between tags are layout).
      {u" \t\r\n", u"&#32;&#9;&#13;&#10;", u" &#9;&#13;&#10;"},
      {u" \x01 ", u"&#32;&#32;", u"  "},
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
                 {-3.75, u"-3.75"},  {HUGE_VAL, u"inf"},
                 {-HUGE_VAL, u"-inf"}, {std::nan(""), u"nan"}};
  for (const auto& c : doubles) EXPECT_EQ(FormatXmlDouble(c.x), c.text) << c.x;
  EXPECT_EQ(FormatXmlFloat(0.5f), u"0.5");
  EXPECT_EQ(FormatXmlFloat(-HUGE_VALF), u"-inf");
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
    WriteXmlFile(path, encoding, [&](KwXmlWrite& w) {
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
    });
    if (XmllintAvailable()) {
      ASSERT_EQ(LintWritten(path, encoding), "") << encoding;
    }

    KwXmlParser p;
    ASSERT_TRUE(p.ParseFile(KwUtf8ToUtf16(path.string()))) << encoding;
    const COXParserElement* values = p.Root()->FindElement(u"Values");
    ASSERT_NE(values, nullptr);
    // Attribute values and texts keep CR, LF and TAB exactly; the text is followed by the
    // line break and indentation before the first child.
    EXPECT_EQ(KwXmlGetAttr(values->FindAttribute(u"tricky")), tricky) << encoding;
    EXPECT_EQ(KwXmlGetText(values), u"a<b>&\"c'\td\ne\r\nf ①\U0001F600 丸\n\t") << encoding;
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

// Hostile text through every writer path (attribute, element text, SetCData, WriteCData,
// comment) in each encoding: the file is well-formed and every path reads back what was
// written, less what XML cannot carry (controls, NUL, U+FFFE/U+FFFF, lone surrogates),
// the ideographic variation selectors Shift_JIS output drops, and in a comment "--".
// Comments cannot hold references, so there a character Shift_JIS lacks stays as the
// reference's text.
TEST(KwXmlWrite, HostileTextThroughEveryPathIsWellFormedAndReadsBack) {
  const KwString hiSurrogate(1, char16_t(0xD800)), loSurrogate(1, char16_t(0xDC00));
  struct Row {
    const char* name;
    KwString text, kept, comment;
    KwString sjisKept = {}, sjisComment = {};  // empty: as in UTF-8
  } rows[] = {
      {"controls", u"a\u0001b\u0008c\u000B\u000C\u001B\u001Fd\u007F", u"abcd\x7F", u"abcd\x7F"},
      {"NUL", KwString(u"before\0after", 12), u"beforeafter", u"beforeafter"},
      {"only forbidden", KwString(u"\x01\0\xFFFF", 3), u"", u""},
      {"non-characters", u"x\xFFFEy\xFFFFz", u"xyz", u"xyz"},
      {"lone surrogates", u"a" + hiSurrogate + u"b" + loSurrogate + loSurrogate + u"c" + hiSurrogate + u"\U0001F600" +
                              hiSurrogate,
       u"abc\U0001F600", u"abc\U0001F600", {}, u"abc&#128512;"},
      {"section end", u"]]>x]]]>>]]", u"]]>x]]]>>]]", u"]]>x]]]>>]]"},
      {"section end behind dropped characters", KwString(u"]]\0>]]\xFFFE>", 8), u"]]>]]>", u"]]>]]>"},
      {"hyphens", KwString(u"a--b---c-\0-", 11), u"a--b---c--", u"a-b-c"},
      {"markup", u"<a href=\"x\" b='y'>&amp;&#65;&</a>", u"<a href=\"x\" b='y'>&amp;&#65;&</a>",
       u"<a href=\"x\" b='y'>&amp;&#65;&</a>"},
      {"outside the code page", u"é€©ß]]é>", u"é€©ß]]é>", u"é€©ß]]é>", {}, u"&#233;&#8364;&#169;&#223;]]&#233;>"},
      {"CJK", u"日本語の地図 ①㈱髙 ｶﾅ", u"日本語の地図 ①㈱髙 ｶﾅ", u"日本語の地図 ①㈱髙 ｶﾅ"},
      {"emoji", u"😀👍🏽🇯🇵", u"😀👍🏽🇯🇵", u"😀👍🏽🇯🇵", {}, u"&#128512;&#128077;&#127997;&#127471;&#127477;"},
      {"variation selector", u"葛\U000E0100城", u"葛\U000E0100城", u"葛\U000E0100城", u"葛城", u"葛城"},
      {"tab and line feed", u"a\tb\nc", u"a\tb\nc", u"a\tb\nc"},
  };

  trh_test::TempDir dir;
  const bool lint = XmllintAvailable();
  if (!lint) std::printf("xmllint not found: only our own parser checks the hostile files\n");
  for (int encoding : {1, 2, 3}) {
    auto path = dir / ("hostile" + std::to_string(encoding) + ".xml");
    WriteXmlFile(path, encoding, [&](KwXmlWrite& w) {
      w.BeginElement(u"Doc");
      for (const Row& row : rows) {
        w.BeginElement(u"Row");
        w.BeginElement(u"Case");
        w.AddAttr(u"a", u"%s", row.text);
        w.SetText(u"%s", row.text);
        w.EndElement();
        w.BeginElement(u"C");
        w.SetCData(row.text);
        w.EndElement();
        w.PrintLine(2, u"<W>");
        w.WriteCData(2, row.text);
        w.PrintLine(2, u"</W>");
        w.WriteGeneratedBy(row.text, false);
        w.EndElement();
      }
      w.EndElement();
    });
    if (lint) {
      EXPECT_EQ(LintWritten(path, encoding), "") << "encoding " << encoding;
    }

    KwXmlParser p;
    ASSERT_TRUE(p.ParseFile(KwUtf8ToUtf16(path.string()))) << encoding;
    const COXParserElement* doc = p.Root()->FindElement(u"Doc");
    ASSERT_NE(doc, nullptr);
    size_t r = 0;
    for (size_t i = 0; i < doc->NumObjects(); ++i) {
      if (doc->GetObject(i)->GetType() != kOxElement) continue;
      ASSERT_LT(r, std::size(rows));
      const Row& row = rows[r++];
      const KwString& kept = encoding == 1 && !row.sjisKept.empty() ? row.sjisKept : row.kept;
      const KwString& comment = encoding == 1 && !row.sjisComment.empty() ? row.sjisComment : row.comment;
      auto* e = static_cast<const COXParserElement*>(doc->GetObject(i));
      const std::string where = std::string(row.name) + " in encoding " + std::to_string(encoding);
      const COXParserElement* c = e->FindElement(u"Case");
      ASSERT_NE(c, nullptr) << where;
      EXPECT_EQ(KwXmlGetAttr(c->FindAttribute(u"a")), kept) << where;
      EXPECT_EQ(KwXmlGetText(c), kept) << where;
      EXPECT_EQ(KwXmlGetText(e->FindElement(u"C")), kept) << where;
      KwString multi;
      KwXmlGetTextMultiline(e->FindElement(u"C"), multi);
      EXPECT_EQ(multi, CrLf(kept)) << where;
      multi.clear();
      EXPECT_TRUE(KwXmlGetTextMultiline(e->FindElement(u"W"), multi)) << where;
      EXPECT_EQ(multi, CrLf(kept)) << where;
      KwString said;
      for (size_t j = 0; j < e->NumObjects(); ++j)
        if (e->GetObject(j)->GetType() == kOxComment) said = e->GetObject(j)->GetText();
      const KwString head = u" Generated by ";
      ASSERT_EQ(said.compare(0, head.size(), head), 0) << where;
      EXPECT_EQ(said.substr(head.size(), said.rfind(u" Version") - head.size()), comment) << where;
    }
    EXPECT_EQ(r, std::size(rows));
  }
}

TEST(KwXmlWrite, SectionFormsOnDisk) {
  struct Case {
    int encoding;
    const char16_t* text;
    const char* bytes;
  } cases[] = {
      {2, u"a]]>b", "<C><![CDATA[a]]]]><![CDATA[>b]]></C>\r\n"},
      {2, u"]]", "<C><![CDATA[]]]]></C>\r\n"},
      {1, u"丸é]]>", "<C><![CDATA[\x8A\xDB]]>&#233;<![CDATA[]]]]><![CDATA[>]]></C>\r\n"},
  };
  for (const auto& c : cases) {
    CMemFile f;
    KwXmlWrite w;
    w.SetFile(&f);
    w.SetEncoding(c.encoding);
    w.BeginElement(u"C");
    w.SetCData(c.text);
    w.EndElement();
    EXPECT_EQ(Bytes(f), c.bytes);
  }
  CMemFile f;
  KwXmlWrite w;
  w.SetFile(&f);
  w.WriteCData(0, u"x\r\ny");
  w.WriteCData(0, u"");
  EXPECT_EQ(Bytes(f), "\t <![CDATA[\r\nx\r\ny]]>\r\n");
}

// The reader drops the closing line that earlier files put before "]]>"; texts that
// really end in a line break (with or without blanks) still come back whole.
TEST(KwXmlWrite, SectionTextsEndingInLineBreaksReadBackWhole) {
  const KwString texts[] = {u"a\r\n", u"a\r\n\t ", u"a\r\n\r\n", u"a  ", u"a\r\nb"};
  for (const KwString& text : texts) {
    CMemFile f;
    KwXmlWrite w;
    w.SetFile(&f);
    w.PrintLine(0, u"<d><m>");
    w.WriteCData(1, text);
    w.PrintLine(0, u"</m></d>");
    std::string doc = Bytes(f);
    KwXmlParser p;
    ASSERT_TRUE(p.ParseBuffer(reinterpret_cast<uint8_t*>(doc.data()), doc.size())) << doc;
    KwString multi;
    ASSERT_TRUE(KwXmlGetTextMultiline(p.Root()->FindElement(u"d")->FindElement(u"m"), multi));
    EXPECT_EQ(multi, text) << doc;
  }
  std::string old = "<d><m> <![CDATA[\r\na\r\n\t\t ]]></m></d>";
  KwXmlParser p;
  ASSERT_TRUE(p.ParseBuffer(reinterpret_cast<uint8_t*>(old.data()), old.size()));
  KwString multi;
  ASSERT_TRUE(KwXmlGetTextMultiline(p.Root()->FindElement(u"d")->FindElement(u"m"), multi));
  EXPECT_EQ(multi, u"a");
}

// Files written before kept "]]" in a section as "\]\]"; the multi-line reader still
// reads them, and the sections they wrote are still one text.
TEST(KwXmlWrite, SectionsOfEarlierFilesStillRead) {
  std::string doc = "<d><m> <![CDATA[\r\na\\]\\]b\r\nc]]></m></d>";
  KwXmlParser p;
  ASSERT_TRUE(p.ParseBuffer(reinterpret_cast<uint8_t*>(doc.data()), doc.size()));
  KwString multi;
  ASSERT_TRUE(KwXmlGetTextMultiline(p.Root()->FindElement(u"d")->FindElement(u"m"), multi));
  EXPECT_EQ(multi, u"a]]b\r\nc");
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
