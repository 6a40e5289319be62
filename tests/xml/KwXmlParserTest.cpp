#include "xml/KwXmlParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwProgress.h"
#include "support/TestSupport.h"
#include "xml/XmlStreamCompare.h"
#include "xml/XmlTestSupport.h"

using xml_test::LibxmlDump;
using xml_test::MemFileText;
using xml_test::OurDump;

namespace {

int ParseBytes(KwXmlParser& p, std::string bytes) {
  return p.ParseBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
}

std::string Utf16(const KwString& s, bool bigEndian, bool bom) {
  std::string out;
  if (bom) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// Records every hook call as text.
class RecordingParser : public KwXmlParserEx {
 public:
  std::string calls;
  KwString skip;
  KwString drop;
  int OnBeginElement(COXParserElement* e, int depth) override {
    calls += "B" + xml_test::U8(e->GetName()) + std::to_string(depth) + " ";
    return e->GetName() == skip;
  }
  int OnElement(COXParserElement* c, int depth) override {
    calls += "C" + xml_test::U8(c->GetName()) + std::to_string(depth) + (IsInElement(u"list", 1) ? "+" : "") + " ";
    return c->GetName() == drop;
  }
  void OnEndElement(COXParserElement* e, int depth) override {
    calls += "E" + xml_test::U8(e->GetName()) + std::to_string(depth) + " ";
  }
};

const COXParserElement* DocElement(KwXmlParser& p) {
  for (size_t i = 0; i < p.Root()->NumObjects(); ++i)
    if (p.Root()->GetObject(i)->GetType() == kOxElement)
      return static_cast<const COXParserElement*>(p.Root()->GetObject(i));
  return nullptr;
}

}  // namespace

TEST(KwXmlParser, HooksSeeDepthsAndSkipModeDropsWholeContent) {
  RecordingParser p;
  p.skip = u"skip";
  ASSERT_TRUE(ParseBytes(p, "<doc><skip><inner><x/></inner>text</skip><list><r/></list></doc>"));
  EXPECT_EQ(p.calls,
            "B[Root]0 Bdoc1 Bskip2 Eskip2 Cskip2 Blist2 Cr3+ Elist2 Clist2 Edoc1 Cdoc1 E[Root]0 ");
  const COXParserElement* doc = DocElement(p);
  ASSERT_NE(doc, nullptr);
  const COXParserElement* skipped = doc->FindElement(u"skip");
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(skipped->NumObjects(), 0u);
}

TEST(KwXmlParser, OnElementDroppingRecordsLeavesDocumentEmpty) {
  RecordingParser p;
  p.drop = u"r";
  ASSERT_TRUE(ParseBytes(p, "<list><r a='1'/><r><c/></r><r/></list>"));
  const COXParserElement* list = DocElement(p);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->NumObjects(), 0u);
}

TEST(KwXmlParser, ErrorsGoToTheLogWithLineAndColumn) {
  struct Case {
    const char* doc;
    int result;
    const char16_t* line;
  } cases[] = {
      {"<a>\n  <b></c>\n</a>", 0,
       u"XMLParser: Error (107) at line 2, col 9: Expecting end tag 'b'. Found end tag 'c' instead.\r\n"},
      {"<a/></z>", 1, u"XMLParser: Warning (201) at line 1, col 9: Unexpected end tag 'z'.\r\n"},
      {"<a><b>", 0,
       u"XMLParser: Error (107) at line 1, col 7: Missing end tag 'b'.\r\n"
       u"XMLParser: Error (107) at line 1, col 7: Missing end tag 'a'.\r\n"},
      {"<a x=abc/>", 0, u"XMLParser: Error (109) at line 1, col 9: Bad integer value 'abc'.\r\n"},
      {"<a>&nope;</a>", 1, u"XMLParser: Error (108) at line 1, col 10: Bad character entity '&nope;' encountered.\r\n"},
  };
  for (const auto& c : cases) {
    CMemFile log;
    KwXmlParser p;
    p.SetLogFile(&log);
    EXPECT_EQ(ParseBytes(p, c.doc), c.result) << c.doc;
    EXPECT_EQ(xml_test::U8(MemFileText(log)).substr(0, xml_test::U8(c.line).size()), xml_test::U8(c.line)) << c.doc;
  }
}

TEST(KwXmlParser, AttributesStayRawAndUnquotedNumbersBecomeIntegers) {
  KwXmlParser p;
  ASSERT_TRUE(ParseBytes(p, "<a n=42 m=-7 t=\"x &amp; y\" nl='one\r\ntwo\rthree'/>"));
  const COXParserElement* a = DocElement(p);
  ASSERT_EQ(a->NumAttributes(), 4u);
  EXPECT_EQ(a->GetAttribute(0)->GetKind(), COXAttribute::kInteger);
  EXPECT_EQ(a->GetAttribute(0)->GetInt(), 42);
  EXPECT_EQ(a->GetAttribute(1)->GetInt(), -7);
  EXPECT_EQ(a->GetAttribute(2)->GetText(), u"x &amp; y");
  // Line breaks are kept (as LF), not turned into spaces.
  EXPECT_EQ(a->GetAttribute(3)->GetText(), u"one\ntwo\nthree");
}

TEST(KwXmlParser, EntitiesExpandWithinLimitsAndNeverFromOutside) {
  {
    KwXmlParser p;
    ASSERT_TRUE(ParseBytes(p,
                           "<!DOCTYPE d [<!ENTITY co \"Acme &amp; Co\"><!ENTITY full \"&co; Ltd\">]>"
                           "<d>&full; &#x1F600;&#65;</d>"));
    EXPECT_EQ(KwXmlGetText(DocElement(p)), u"Acme & Co Ltd \U0001F600A");
  }
  {
    // External entities are never loaded: the reference stays as written.
    CMemFile log;
    KwXmlParser p;
    p.SetLogFile(&log);
    ASSERT_TRUE(ParseBytes(p, "<!DOCTYPE d [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><d>&ext;</d>"));
    EXPECT_EQ(KwXmlGetText(DocElement(p)), u"&ext;");
    EXPECT_NE(MemFileText(log).find(u"(108)"), KwString::npos);
  }
  {
    // A surrogate code point is no character.
    KwXmlParser p;
    ASSERT_TRUE(ParseBytes(p, "<d>&#xD800;</d>"));
    EXPECT_EQ(KwXmlGetText(DocElement(p)), u"&#xD800;");
  }
}

TEST(KwXmlParser, BillionLaughsIsCappedQuickly) {
  std::string doc = "<!DOCTYPE l [<!ENTITY l0 \"hahahahahahahahahaha\">";
  for (int i = 1; i <= 12; ++i)
    doc += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string s;
      for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
      return s;
    }() + "\">";
  doc += "]><l>&l12;&l12;&l12;</l>";
  CMemFile log;
  KwXmlParser p;
  p.SetLogFile(&log);
  ParseBytes(p, doc);
  EXPECT_LE(KwXmlGetText(DocElement(p)).size(), COXParser::kMaxEntityExpansion + 64);
  EXPECT_NE(MemFileText(log).find(u"limit"), KwString::npos);
}

TEST(KwXmlParser, EntitiesExpandingToNothingStillSpendTheBudget) {
  // Ten references per level, as deep as expansion may go, every leaf empty: no
  // character is ever produced, yet each reference is work that the budget has to stop.
  std::string doc = "<!DOCTYPE l [<!ENTITY e0 \"\">";
  for (int i = 1; i < COXParser::kMaxEntityDepth - 1; ++i) {
    doc += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) doc += "&e" + std::to_string(i - 1) + ";";
    doc += "\">";
  }
  doc += "]><l>&e6;&e6;&e6;x</l>";
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "empty-fan.xml", doc);
  for (bool streamed : {false, true}) {
    CMemFile log;
    KwXmlParserEx p;
    p.SetLogFile(&log);
    if (streamed)
      p.ParseFileStream(KwUtf8ToUtf16((dir / "empty-fan.xml").string()));
    else
      ParseBytes(p, doc);
    EXPECT_NE(MemFileText(log).find(u"limit"), KwString::npos) << streamed;
    // The reference the budget ran out at stays as written; nothing else was added.
    EXPECT_EQ(KwXmlGetText(DocElement(p)), u"&e0;x") << streamed;
  }
}

TEST(KwXmlParser, CancelEndsTheTokenStream) {
  class Cancel : public KwProgress {
   public:
    int32_t GetCancelFlag() override { return 1; }
  } cancel;
  std::string doc = "<d>";
  for (int i = 0; i < 5000; ++i) doc += "<r/>";
  doc += "</d>";
  KwXmlParser p;
  p.SetProgress(&cancel);
  EXPECT_EQ(ParseBytes(p, doc), 0);
}

TEST(KwXmlParser, DetectsEncodings) {
  struct Case {
    std::string bytes;
    int kind;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", kXmlEncodingUtf8},
      {"<?xml version='1.0' encoding='shift_jis'?><a/>", kXmlEncodingShiftJis},
      {"<?xml version='1.0' encoding='Shift-JIS'?><a/>", kXmlEncodingShiftJis},
      {"<?xml version='1.0' encoding='EUC-JP'?><a/>", kXmlEncodingEucJp},
      {"<?xml version='1.0' encoding = 'UTF-8'?><a/>", kXmlEncodingUnknown},
      {"<a/>", kXmlEncodingUnknown},
      {Utf16(u"<?xml version='1.0'?><a/>", false, false), kXmlEncodingUtf16},
      {Utf16(u"<a/>", true, true), kXmlEncodingUtf16},
  };
  for (auto& c : cases)
    EXPECT_EQ(DetectXmlEncoding(reinterpret_cast<uint8_t*>(c.bytes.data()), c.bytes.size()), c.kind) << c.bytes;
}

namespace {

// The same document in every encoding the parser reads, long enough that the streaming
// decoder meets characters cut at its chunk boundaries.
struct EncodedDoc {
  const char* name;
  std::string bytes;
};

KwString SampleText() {
  KwString body;
  for (int i = 0; i < 3000; ++i)
    body += u"<r id=\"" + KwAsciiToString(std::to_string(i)) + u"\" name=\"丸①ｶﾅ\">東京都 &amp; 大阪\r\n</r>";
  return u"<doc>" + body + u"<last>終わり</last></doc>";
}

std::vector<EncodedDoc> EncodedDocs() {
  KwString text = SampleText();
  std::string sjis;
  KwEncodeCodePage(kCp932, text, sjis, false);
  // EUC-JP from Shift_JIS for the test (JIS X 0208 rows and half-width katakana).
  std::string euc;
  for (size_t i = 0; i < sjis.size(); ++i) {
    uint8_t a = static_cast<uint8_t>(sjis[i]);
    if (a >= 0xA1 && a <= 0xDF) {
      euc += '\x8E';
      euc += static_cast<char>(a);
    } else if ((a >= 0x81 && a <= 0x9F) || (a >= 0xE0 && a <= 0xFC)) {
      uint8_t b = static_cast<uint8_t>(sjis[++i]);
      int row = (a <= 0x9F ? a - 0x70 : a - 0xB0) * 2;
      int cell;
      if (b >= 0x9F) cell = b - 0x7E;
      else {
        --row;
        cell = b - (b >= 0x80 ? 0x20 : 0x1F);
      }
      euc += static_cast<char>(row | 0x80);
      euc += static_cast<char>(cell | 0x80);
    } else {
      euc += static_cast<char>(a);
    }
  }
  return {
      {"utf8-nodecl", KwUtf16ToUtf8(text)},
      {"utf8-bom", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + KwUtf16ToUtf8(text)},
      {"utf16le", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text, false, true)},
      {"utf16be", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text, true, true)},
      {"sjis", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + sjis},
      {"eucjp", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>" + euc},
  };
}

}  // namespace

TEST(KwXmlParser, ReadsEveryEncodingInMemoryAndStreamed) {
  trh_test::TempDir dir;
  std::string expected = LibxmlDump("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + KwUtf16ToUtf8(SampleText()));
  ASSERT_FALSE(expected.empty());
  for (auto& doc : EncodedDocs()) {
    KwXmlParser memory;
    std::string copy = doc.bytes;
    ASSERT_TRUE(memory.ParseBuffer(reinterpret_cast<uint8_t*>(copy.data()), copy.size())) << doc.name;
    EXPECT_EQ(OurDump(memory.Root()), expected) << doc.name;

    auto path = dir / (std::string(doc.name) + ".xml");
    trh_test::WriteFileBytes(path, doc.bytes);
    KwXmlParserEx stream;
    ASSERT_TRUE(stream.ParseFileStream(KwUtf8ToUtf16(path.string()))) << doc.name;
    EXPECT_EQ(OurDump(stream.Root()), expected) << doc.name;
  }
}

TEST(KwXmlParser, TreeMatchesLibxmlOnWellFormedSamples) {
  const char* samples[] = {
      "<a><b x='1' y=\"&lt;2&gt;\">t&amp;u</b><![CDATA[<raw>]]><c/>tail</a>",
      "<?xml version='1.0'?><!-- c --><r xmlns:g='urn:g'><g:p g:k='v'>1 2 3</g:p><?pi data?></r>",
      "<r>\n  <s>  padded  </s>\n  <t>&#x41;&#66;&quot;&apos;</t>\n</r>",
      "<!DOCTYPE r [<!ENTITY e 'ent'>]><r a='&e;'>&e;&e;</r>",
  };
  for (const char* s : samples) {
    KwXmlParser p;
    ASSERT_TRUE(ParseBytes(p, s)) << s;
    std::string ours = OurDump(p.Root());
    if (std::string(s).find("a='&e;'") != std::string::npos) {
      // Attribute values stay raw here: only the five predefined entities decode on read.
      EXPECT_EQ(ours, "<r a=[&e;]>{entent}</>");
      continue;
    }
    EXPECT_EQ(ours, LibxmlDump(s)) << s;
  }
}

TEST(KwXmlParser, StreamTurnsCrLfIntoLf) {
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "crlf.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>one\r\ntwo\rthree</a>");
  KwXmlParserEx p;
  ASSERT_TRUE(p.ParseFileStream(KwUtf8ToUtf16((dir / "crlf.xml").string())));
  EXPECT_EQ(KwXmlGetText(DocElement(p)), u"one\ntwo\nthree");
}

// Blanks between tags are layout and dropped; blanks or a CR written as references are
// content and kept, so that a value of blanks or with CR LF line ends reads back whole.
TEST(KwXmlParser, BlanksAndCarriageReturnsFromReferencesAreKept) {
  KwXmlParser p;
  ASSERT_TRUE(ParseBytes(p, "<r>\n  <a>  </a>\n  <b>&#32;&#9;</b><c>x&#13;\ny</c><d>&#10;</d></r>"));
  const COXParserElement* r = DocElement(p);
  std::vector<KwString> texts;
  for (size_t i = 0; i < r->NumObjects(); ++i)
    if (r->GetObject(i)->GetType() == kOxElement)
      texts.push_back(KwXmlGetText(static_cast<const COXParserElement*>(r->GetObject(i))));
  EXPECT_EQ(texts, (std::vector<KwString>{u"", u" \t", u"x\r\ny", u"\n"}));
  EXPECT_EQ(r->NumObjects(), 4u);  // the layout blanks between the elements left no text
}

TEST(KwXmlParser, DeepNestingFailsCleanly) {
  std::string doc;
  for (int i = 0; i < 100000; ++i) doc += "<a>";
  KwXmlParser p;
  EXPECT_EQ(ParseBytes(p, doc), 0);
}

// Both streaming readers agree with libxml2 node by node on a GML-like file whose
// records, long coordinate texts, multibyte names and texts, entity references, CDATA,
// comments and CR LF line ends fall across the readers' block boundaries.
TEST(KwXmlParser, StreamingReadersAgreeWithLibxml2NodeByNode) {
  trh_test::TempDir dir;
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ksj:Dataset xmlns:ksj=\"urn:k\" xmlns:gml=\"urn:g\" "
      "xmlns:xlink=\"urn:x\">\r\n";
  for (int i = 0; i < 3000; ++i) {
    doc += "  <gml:Curve gml:id=\"cv" + std::to_string(i) + "\" note='a &amp; b &lt; c'>\r\n    <gml:posList>";
    const int count = i % 997 == 5 ? 9000 : 5 + i % 17;  // now and then one text longer than a block
    for (int k = 0; k < count; ++k) doc += std::to_string(35 + i * 1e-4 + k * 1e-6) + " 139.5 ";
    doc += "</gml:posList>\r\n  </gml:Curve>\n  <ksj:河川 gml:id=\"rv" + std::to_string(i) + "\">\n    <ksj:名称>多摩川" +
           std::to_string(i % 50) + " &amp; 支流</ksj:名称><!-- 注 -->\n    <ksj:code><![CDATA[<8303>]]></ksj:code>\n" +
           "    <ksj:location xlink:href=\"#cv" + std::to_string(i) + "\"/>\n  </ksj:河川>\n";
  }
  doc += "</ksj:Dataset>\n";
  const std::string path = (dir / "stream.gml").string();
  trh_test::WriteFileBytes(path, doc);

  xml_test::StreamComparison pull, events;
  xml_test::ComparePullReader(path, pull);
  EXPECT_EQ(pull.firstDifference, "");
  EXPECT_GT(pull.nodes, 30000);
  xml_test::CompareEventParser(path, events);
  EXPECT_EQ(events.firstDifference, "");
  EXPECT_EQ(events.records, 6000);
}
