#include <gtest/gtest.h>

#include "foundation/KwFile.h"
#include "foundation/KwTextCodec.h"
#include "model/ModelTestUtil.h"
#include "model/base/VltKeyList.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlWrite.h"

using namespace model_test;

namespace {

VltKeyPairArray Pairs(std::initializer_list<VltKeyPair> pairs) { return VltKeyPairArray(pairs); }

}  // namespace

TEST(VltKeyList, SettingKeysKeepsThemUniqueAndInOrder) {
  VltKeyPairArray list = Pairs({{u"A", u"1"}, {u"B", u"2"}, {u"C", u"3"}});
  EXPECT_FALSE(SetKeyInList(u"", u"x", list));
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_TRUE(SetKeyInList(u"B", nullptr, list));
  EXPECT_EQ(list.Vector(), Pairs({{u"A", u"1"}, {u"C", u"3"}}).Vector());
  EXPECT_TRUE(SetKeyInList(u"A", u"9", list));
  EXPECT_TRUE(SetKeyInList(u"D", u"4", list));
  EXPECT_TRUE(SetKeyInList(u"E", nullptr, list));
  EXPECT_EQ(list.Vector(), Pairs({{u"A", u"9"}, {u"C", u"3"}, {u"D", u"4"}}).Vector());
  EXPECT_TRUE(SetKeyInList(u"", nullptr, list));
  EXPECT_TRUE(list.IsEmpty());
  list.Add({u"A", u"1"});
  EXPECT_TRUE(SetKeyInList(nullptr, nullptr, list));
  EXPECT_TRUE(list.IsEmpty());

  VltKeyList keys;
  keys.SetKey(u"Mode", u"2");
  EXPECT_EQ(keys.GetKey(u"mode", u"d"), u"d");  // keys are case-sensitive
  EXPECT_EQ(keys.GetKey(u"Mode", u"d"), u"2");
  EXPECT_EQ(keys.GetKey(u"", u"d"), u"");
  EXPECT_EQ(keys.GetKey(u"None"), u"");
  EXPECT_EQ(KeyNameStrip(u"Name="), u"Name");
  EXPECT_EQ(KeyNameStrip(u"Name"), u"Name");
  EXPECT_EQ(KeyNameStrip(nullptr), u"");
}

TEST(VltKeyList, TypedValuesReadBackAsWritten) {
  VltKeyList keys;
  keys.SetKeyDouble(u"k", 0.1);
  EXPECT_EQ(keys.GetKey(u"k"), u"0.1(JKJJJJJJJJJJLJDP)");
  EXPECT_EQ(keys.GetKeyDouble(u"k", 0), 0.1);
  keys.SetKeyDouble(u"k", 1.5);
  EXPECT_EQ(keys.GetKey(u"k"), u"1.5(AAAAAAAAAAAAPIDP)");
  keys.SetKeyInt(u"i", -12);
  EXPECT_EQ(keys.GetKey(u"i"), u"-12");
  EXPECT_EQ(keys.GetKeyInt(u"i", 5), -12);
  keys.SetKeyColor(u"c", 0x8000FF);
  EXPECT_EQ(keys.GetKey(u"c"), u"RGB(255,0,128)");

  struct DoubleCase {
    const char16_t* stored;
    double expected;
  } doubles[] = {{u"2.5(ABC)", 2.5}, {u"abc", 0}, {u"()", -1}, {u"7", 7}, {u"9(AAAAAAAAAAAAPIDP)", 1.5}};
  for (const DoubleCase& c : doubles) {
    keys.SetKey(u"d", c.stored);
    EXPECT_EQ(keys.GetKeyDouble(u"d", -1), c.expected) << KwUtf16ToUtf8(c.stored);
  }
  EXPECT_EQ(keys.GetKeyDouble(u"absent", -3), -3);

  struct ColorCase {
    const char16_t* stored;
    uint32_t expected;
  } colors[] = {{u"RGB(255,0,128)", 0x8000FF},
                {u"255,0,128", 0x8000FF},
                {u"RGB(1,2)", 0x000201},
                {u"RGB(7)", 0xDEF},
                {u"RGB(300,0,0)", 0x00002C}};
  for (const ColorCase& c : colors) {
    keys.SetKey(u"c", c.stored);
    EXPECT_EQ(keys.GetKeyColor(u"c", 0xDEF), c.expected) << KwUtf16ToUtf8(c.stored);
  }

  keys.SetKey(u"n", u"abc");
  EXPECT_EQ(keys.GetKeyInt(u"n", 5), 0);
  keys.SetKey(u"n", u"");
  EXPECT_EQ(keys.GetKeyInt(u"n", 5), 5);
}

TEST(VltKeyList, EncipheredValuesAndMemoLines) {
  VltKeyList keys;
  EXPECT_EQ(keys.GetKeyDecrypted(u"pw", u"def"), u"def");
  keys.SetKey(u"pw", u"@ @");
  EXPECT_EQ(keys.GetKeyDecrypted(u"pw", u"def"), u"def");
  EXPECT_EQ(keys.GetKeyDecrypted(u"pw", nullptr), u"");
  KwString stored;
  KwEncodeKeyed(stored, u"接続パスワード", "@ZorvDen::HolmWiskaTrunvel@");
  keys.SetKey(u"pw", stored.c_str());
  EXPECT_EQ(keys.GetKeyDecrypted(u"pw", u"def"), u"接続パスワード");

  KwString memo = u"Other=1\r\nName=Old\r\n";
  keys.SetKeySpec(u"Name=", u"Town", memo);
  EXPECT_EQ(keys.GetKey(u"Name"), u"Town");
  EXPECT_EQ(memo, u"Other=1\r\nName=Town\r\n");
  keys.SetKeySpec(u"Name=", nullptr, memo);
  EXPECT_EQ(keys.GetKey(u"Name", u"gone"), u"gone");
  EXPECT_EQ(memo, u"Other=1\r\n");
}

TEST(VltKeyList, XmlFormRoundTripsMultiLineValuesWithCrLf) {
  VltKeyList keys;
  keys.SetKey(u"@Render", u"a<b & \"c\"");
  keys.SetKey(u"Lines", u"one\r\ntwo\nthree");
  KwMemFile file;
  KwXmlWrite writer;
  writer.SetFile(&file);
  EXPECT_EQ(keys.WriteKeyListXml(writer, 1), 1);
  const std::vector<uint8_t> b = Bytes(file);
  const std::string text(b.begin(), b.end());
  EXPECT_NE(text.find("\t<VltKeyList>"), std::string::npos);
  EXPECT_NE(text.find("<VltKeyListKey Key=\"@Render\">a&lt;b &amp; &quot;c&quot;</VltKeyListKey>"), std::string::npos);
  EXPECT_NE(text.find("CDATA"), std::string::npos);

  KwXmlParser parser;
  ASSERT_NE(parser.ParseString(KwUtf8ToUtf16(text)), 0);
  VltKeyList back;
  EXPECT_EQ(back.ReadKeyListXml(parser.Root()), 1);
  EXPECT_EQ(back.GetKey(u"@Render"), u"a<b & \"c\"");
  EXPECT_EQ(back.GetKey(u"Lines"), u"one\r\ntwo\r\nthree");

  VltKeyList empty;
  KwMemFile emptyFile;
  KwXmlWrite emptyWriter;
  emptyWriter.SetFile(&emptyFile);
  empty.WriteKeyListXml(emptyWriter, 0);
  const std::vector<uint8_t> e = Bytes(emptyFile);
  EXPECT_NE(std::string(e.begin(), e.end()).find("</VltKeyList>"), std::string::npos);
}

TEST(VltKeyList, XmlAttributesWinOverTextAndKeylessEntriesAreSkipped) {
  KwXmlParser parser;
  ASSERT_NE(parser.ParseString(u"<vltkeylist><VltKeyListKey Key=\"A\" Value=\"1\">2</VltKeyListKey>"
                               u"<VltKeyListKey>3</VltKeyListKey><Other Key=\"B\">4</Other>"
                               u"<VLTKEYLISTKEY Key=\"A\">5</VLTKEYLISTKEY></vltkeylist>"),
            0);
  VltKeyList keys;
  EXPECT_EQ(keys.ReadKeyListXml(parser.Root()), 1);
  ASSERT_EQ(keys.GetCount(), 2);
  EXPECT_EQ(keys.GetPairs()[0], (VltKeyPair{u"A", u"1"}));
  EXPECT_EQ(keys.GetPairs()[1], (VltKeyPair{u"A", u"5"}));  // appended without a search
  EXPECT_EQ(keys.GetKey(u"A"), u"1");                       // the first one wins
  EXPECT_EQ(keys.ReadKeyListXml(nullptr), 0);
}

TEST(VltKeyList, ContainerSectionRoundTripsAtABasePosition) {
  VltKeyList keys;
  keys.SetKey(u"@Editable", u"1");
  keys.SetKey(u"Empty", u"");
  keys.SetKey(u"名前", u"町");
  KwMemFile file;
  file.Write("0123456789", 10);
  _FILEPTR entry;
  ASSERT_TRUE(keys.WriteKeyPairsSection(file, entry, 6));
  EXPECT_EQ(entry.count, 3);
  EXPECT_EQ(entry.offset, 4);
  const int64_t textBytes = (4 + 18) + (4 + 2) + (4 + 10) + 0 + (4 + 4) + (4 + 2);
  EXPECT_EQ(entry.size, 3 * 48 + textBytes);
  const std::vector<uint8_t> b = Bytes(file);
  // First row: the key "@Editable" (9 units) right after the table.
  EXPECT_EQ(U32At(b, 10), 9u);
  EXPECT_EQ(U64At(b, 10 + 8), 22u);
  EXPECT_EQ(U64At(b, 10 + 16), 4u + 144u);
  // The empty value leaves its entry zero.
  for (size_t i = 10 + 48 + 24; i < 10 + 96; ++i) EXPECT_EQ(b[i], 0) << i;

  VltKeyList back;
  back.SetKey(u"stale", u"x");
  back.SetKey(u"stale2", u"y");
  back.SetKey(u"stale3", u"z");
  back.SetKey(u"stale4", u"w");
  ASSERT_TRUE(back.ReadKeyPairsSection(file, entry, 6));
  EXPECT_EQ(back.GetPairs().Vector(), keys.GetPairs().Vector());

  VltKeyList none;
  _FILEPTR emptyEntry;
  emptyEntry.count = 7;
  EXPECT_FALSE(none.WriteKeyPairsSection(file, emptyEntry, 0));
  EXPECT_EQ(emptyEntry.count, 0);
  EXPECT_FALSE(back.ReadKeyPairsSection(file, emptyEntry, 0));
  EXPECT_EQ(back.GetCount(), 3);

  _FILEPTR huge = entry;
  huge.count = 0x7FFFFFFF;  // a table the file cannot hold: refused before allocating
  EXPECT_FALSE(back.ReadKeyPairsSection(file, huge, 6));
  EXPECT_EQ(back.GetCount(), 3);
}

TEST(VltKeyList, OlderContainerSectionReads) {
  KwMemFile file;
  KwBinaryWriter zeros;
  zeros.WriteZeros(32);
  VltWriteBuffer(file, zeros);
  _FILEPTR_S rows[2];
  WriteSectionStringV6(file, rows[0], u"Key", 0, 0);
  WriteSectionStringV6(file, rows[1], u"Value", 0, 0);
  KwBinaryWriter table;
  rows[0].Write(table);
  rows[1].Write(table);
  file.Seek(0, CFile::begin);
  VltWriteBuffer(file, table);
  _FILEPTR_S entry;
  entry.count = 1;
  entry.size = int32_t(file.GetLength());
  VltKeyList keys;
  ASSERT_TRUE(keys.ReadKeyPairsSectionV6(file, entry, 0));
  EXPECT_EQ(keys.GetKey(u"Key"), u"Value");
}
