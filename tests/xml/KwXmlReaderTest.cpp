#include "xml/KwXmlReader.h"

#include <gtest/gtest.h>
#include <libxml/xmlreader.h>

#include "foundation/KwCodePage.h"
#include "support/TestSupport.h"

namespace {

// One line per node: type, qualified name and value.
std::string Describe(int type, const char* name, const char* value) {
  return std::to_string(type) + " " + (name ? name : "") + " [" + (value ? value : "") + "]\n";
}

// The node sequence libxml2's own pull reader gives for a UTF-8 document.
std::string StandardSequence(const std::string& utf8) {
  xmlTextReaderPtr r = xmlReaderForMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr, XML_PARSE_NONET);
  std::string out;
  while (xmlTextReaderRead(r) == 1) {
    int type = xmlTextReaderNodeType(r);
    if (type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) type = 13;
    out += Describe(type, reinterpret_cast<const char*>(xmlTextReaderConstName(r)),
                    reinterpret_cast<const char*>(xmlTextReaderConstValue(r)));
  }
  xmlFreeTextReader(r);
  return out;
}

// Exposes ReadNode to the sequence comparison.
class SequenceReader : public KwXmlReader {
 public:
  using KwXmlReader::ReadNode;
};

std::string OurSequence(const std::filesystem::path& file, bool* sawDeclaration) {
  SequenceReader reader;
  EXPECT_EQ(reader.Create(), 1);
  EXPECT_EQ(reader.Open(KwUtf8ToUtf16(file.string())), 1);
  std::string out;
  *sawDeclaration = false;
  while (reader.ReadNode() == kXmlReaderOk) {
    if (reader.GetNodeType() == kXmlNodeXmlDeclaration) {
      *sawDeclaration = out.empty();
      continue;
    }
    out += Describe(reader.GetNodeType(), reader.GetQualifiedNameUtf8(), reader.GetValueUtf8());
  }
  EXPECT_EQ(reader.GetLastStatus(), kXmlReaderEndOfDocument);
  EXPECT_EQ(reader.GetStreamPosition(), reader.GetStreamSize());
  return out;
}

class Counting : public KwXmlReader {
 public:
  using KwXmlReader::ReadNode;
  int elements = 0;
  int stopAt = -1;
  std::string ids;
  int32_t OnElement() override {
    ++elements;
    KwString id;
    if (GetAttribute(nullptr, id)) ids += KwUtf16ToUtf8(id) + ",";
    return elements == stopAt ? -1 : 0;
  }
};

KwString Write(const trh_test::TempDir& dir, const std::string& name, const std::string& bytes) {
  trh_test::WriteFileBytes(dir / name, bytes);
  return KwUtf8ToUtf16((dir / name).string());
}

}  // namespace

TEST(KwXmlReader, DetectsCodePages) {
  struct Case {
    std::string bytes;
    int32_t cp;
  } cases[] = {
      {"\xEF\xBB\xBF<a/>", 65001},
      {std::string("<\0?\0x\0m\0l\0", 10), 1200},
      {"\xFF\xFE<", 1200},
      {"\xFE\xFF\0<", 1201},
      {"<?xml version='1.0' encoding='Shift_JIS'?>", 932},
      {"<?xml version='1.0' encoding=\"shift-jis\"?>", 932},
      {"<?xml version='1.0' encoding='EUC-JP'?>", 20932},
      {"<?xml version='1.0' encoding = \"UTF-8\"?>", 0},
      {"<a/>", 0},
  };
  for (auto& c : cases)
    EXPECT_EQ(KwXmlReader::DetectXmlCodePage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.cp)
        << c.bytes;
}

TEST(KwXmlReader, NodeSequenceMatchesStandardPullParserInEveryEncoding) {
  trh_test::TempDir dir;
  KwString body = u"<gml:FeatureCollection xmlns:gml='http://www.opengis.net/gml'>\n";
  for (int i = 0; i < 2000; ++i)
    body += u"  <gml:member gml:id='m" + KwAsciiToString(std::to_string(i)) +
            u"'><name>丸①ｶﾅ東京</name><!-- c --><pos>35.1 139.2</pos><![CDATA[<x>]]><?pi d?></gml:member>\n";
  body += u"</gml:FeatureCollection>\n";
  std::string standard = StandardSequence("<?xml version=\"1.0\"?>" + KwUtf16ToUtf8(body));
  ASSERT_FALSE(standard.empty());

  std::string sjis;
  KwEncodeCodePage(kCp932, body, sjis, false);
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  // EUC-JP bytes of the same text, made through libxml2's iconv (no NEC row there, so
  // the EUC sample drops "①").
  KwString eucBody = body;
  for (size_t p; (p = eucBody.find(u'①')) != KwString::npos;) eucBody.erase(p, 1);
  std::string eucUtf8 = KwUtf16ToUtf8(eucBody);
  std::string euc;
  {
    xmlCharEncodingHandlerPtr h = xmlFindCharEncodingHandler("EUC-JP");
    ASSERT_NE(h, nullptr);
    xmlBufferPtr in = xmlBufferCreate();
    xmlBufferPtr out = xmlBufferCreate();
    xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(eucUtf8.data()), static_cast<int>(eucUtf8.size()));
    xmlCharEncOutFunc(h, out, in);
    euc.assign(reinterpret_cast<const char*>(xmlBufferContent(out)), static_cast<size_t>(xmlBufferLength(out)));
    xmlBufferFree(in);
    xmlBufferFree(out);
    xmlCharEncCloseFunc(h);
  }
  std::string eucStandard = StandardSequence("<?xml version=\"1.0\"?>" + eucUtf8);

  struct Case {
    const char* name;
    std::string bytes;
    const std::string* expected;
  } cases[] = {
      {"utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + KwUtf16ToUtf8(body), &standard},
      {"utf8bom.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + KwUtf16ToUtf8(body), &standard},
      {"utf16.xml", utf16, &standard},
      {"sjis.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + sjis, &standard},
      {"euc.xml", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>" + euc, &eucStandard},
  };
  for (auto& c : cases) {
    trh_test::WriteFileBytes(dir / c.name, c.bytes);
    bool declaration = false;
    EXPECT_EQ(OurSequence(dir / c.name, &declaration), *c.expected) << c.name;
    EXPECT_TRUE(declaration) << c.name;
  }
}

TEST(KwXmlReader, RefusesDocumentTypesAndUndeclaredPrefixes) {
  trh_test::TempDir dir;
  {
    KwXmlReader r;
    r.Create();
    ASSERT_EQ(r.Open(Write(dir, "dtd.xml",
                           "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>&x;</a>")),
              1);
    EXPECT_EQ(r.Parse(), 0);
    EXPECT_EQ(r.GetLastStatus(), kXmlReaderDtdProhibited);
    EXPECT_FALSE(r.GetErrorText().empty());
  }
  {
    KwXmlReader r;
    r.Create();
    ASSERT_EQ(r.Open(Write(dir, "ns.xml", "<a><g:b/></a>")), 1);
    EXPECT_EQ(r.Parse(), 0);
    EXPECT_EQ(r.GetErrorText(), u"未宣言のプレフィックス　エラー");
  }
  {
    KwXmlReader r;
    r.Create();
    ASSERT_EQ(r.Open(Write(dir, "bad.xml", "<a><b></a>")), 1);
    EXPECT_EQ(r.Parse(), 0);
    EXPECT_FALSE(r.GetErrorText().empty());
  }
  KwXmlReader missing;
  missing.Create();
  EXPECT_EQ(missing.Open(KwUtf8ToUtf16((dir / "none.xml").string())), 0);
}

TEST(KwXmlReader, HandlersHelpersAndStop) {
  trh_test::TempDir dir;
  KwString path = Write(dir, "h.xml", "<r><e idref='1' n='5'>12</e><e idref='2'>2.5</e><e idref='3'/><f>t</f></r>");
  Counting all;
  all.Create();
  ASSERT_EQ(all.Open(path), 1);
  EXPECT_EQ(all.Parse(), 1);
  EXPECT_EQ(all.elements, 5);
  EXPECT_EQ(all.ids, "1,2,3,");

  Counting stop;
  stop.stopAt = 1;
  stop.Create();
  stop.Open(path);
  EXPECT_EQ(stop.Parse(), -1);
  EXPECT_EQ(stop.elements, 1);

  KwXmlReader pull;
  pull.Create();
  pull.Open(path);
  ASSERT_EQ(pull.ReadToElement(u"e", 1), 1);
  EXPECT_EQ(pull.ReadToElement(u"e", 1), 1);  // already there: no read
  KwString n;
  EXPECT_EQ(pull.GetAttribute(u"n", n), 1);
  EXPECT_EQ(n, u"5");
  int32_t i = 0;
  EXPECT_EQ(pull.ReadInt(i), 1);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(pull.ReadToNextElement(), 2);
  EXPECT_EQ(pull.ReadToNextElement(), 1);
  double d = 0;
  EXPECT_EQ(pull.ReadDouble(d), 1);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(pull.ReadToElement(u"f", 0), 1);
  KwString t;
  EXPECT_EQ(pull.ReadText(t), 1);
  EXPECT_EQ(t, u"t");
  EXPECT_EQ(pull.ReadToEndOf(u"r", 0), 1);
  EXPECT_EQ(pull.ReadToNextElement(), -1);
}

TEST(KwXmlReader, EmptyElementEndsAndWholeElementText) {
  trh_test::TempDir dir;
  KwString path = Write(dir, "e.xml",
                        "<r><a k='v'/><t>x<![CDATA[<y>]]><i>z</i>\n<![CDATA[]]]]><![CDATA[>]]></t><u/><w>after</w></r>");
  KwXmlReader r;
  r.Create();
  ASSERT_EQ(r.Open(path), 1);
  r.SetEmptyElementEnds(true);
  EXPECT_EQ(r.ReadToNextElement(), 1);  // r
  EXPECT_EQ(r.ReadToNextElement(), 1);  // a, empty
  EXPECT_TRUE(r.IsEmptyElement());
  KwString k;
  EXPECT_EQ(r.GetAttribute(u"k", k), 1);
  ASSERT_EQ(r.ReadToNextElement(), 2);  // its end, named after it even after an attribute read
  EXPECT_EQ(r.GetLocalName(), u"a");
  ASSERT_EQ(r.ReadToNextElement(), 1);
  KwString text;
  EXPECT_EQ(r.ReadElementText(text), 1);  // nested text and split CDATA, up to </t>
  EXPECT_EQ(text, u"x<y>z]]>");
  ASSERT_EQ(r.ReadToNextElement(), 1);  // u, empty: its text is "" and nothing after it is taken
  EXPECT_EQ(r.ReadElementText(text), 1);
  EXPECT_EQ(text, u"");
  ASSERT_EQ(r.ReadToNextElement(), 1);
  EXPECT_EQ(r.GetLocalName(), u"w");
  EXPECT_EQ(r.ReadElementText(text, false), 1);
  EXPECT_EQ(text, u"after");
  EXPECT_EQ(r.ReadToNextElement(), 2);  // </r>
}
