#include "foundation/KwTextFile.h"

#include <gtest/gtest.h>

#include "foundation/KwCodePage.h"
#include "foundation/KwFile.h"
#include "foundation/KwUrlFile.h"
#include "support/TestSupport.h"

namespace {

std::unique_ptr<CFile> MemoryWith(std::string_view bytes) {
  auto file = std::make_unique<KwMemFile>(true);
  file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file->SeekToBegin();
  return file;
}

std::vector<std::string> LinesA(std::string_view bytes, int quote = 1, int crLfOnly = 0, int capacity = 256) {
  KwTextFile text(MemoryWith(bytes));
  text.SetQuoteMode(quote);
  text.SetCrLfOnly(crLfOnly);
  std::vector<std::string> lines;
  std::vector<char> buf(static_cast<size_t>(capacity));
  while (text.ReadLineA(buf.data(), capacity)) lines.emplace_back(buf.data());
  return lines;
}

std::vector<KwString> Lines(std::string_view bytes, int utf8Auto = 0) {
  KwTextFile text(MemoryWith(bytes));
  text.SetUtf8Auto(utf8Auto);
  std::vector<KwString> lines;
  KwString line;
  while (text.ReadLine(line)) lines.push_back(line);
  return lines;
}

std::string Utf16(KwStringView text, bool bigEndian) {
  std::string bytes;
  for (char16_t c : text) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(KwTextFile, MultiByteLinesFollowQuotesEscapesAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    int quote, crLfOnly;
    Strings lines;
  } cases[] = {
      {"quoted line feed", "1,\"a\nb\",2\n3\n", 1, 0, {"1,\"a\nb\",2", "3"}},
      {"quote mode off", "1,\"a\nb\",2\n", 0, 0, {"1,\"a", "b\",2"}},
      {"escaped quote keeps quotes open", "\"a\\\"b\nc\"\nd\n", 1, 0, {"\"a\\\"b\nc\"", "d"}},
      {"CR LF only keeps lone LF", "a\nb\r\nc", 0, 1, {"a\nb", "c"}},
      {"CR before LF dropped", "a\r\n\r\nb\r\n", 1, 0, {"a", "", "b"}},
      {"Shift_JIS 0x5C trail is no escape", "\"\x95\x5C\"\nx\n", 1, 0, {"\"\x95\x5C\"", "x"}},
      {"end-of-file mark alone", "\x1A", 1, 0, {}},
      {"mark after lines", "a\n\x1A", 1, 0, {"a"}},
      {"last line without end", "a\nb", 1, 0, {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesA(c.bytes, c.quote, c.crLfOnly), c.lines) << c.name;
}

TEST(KwTextFile, LongLinesAreCutWithoutSplittingDoubleByteCharacters) {
  EXPECT_EQ(LinesA("abcdefg\n", 1, 0, 5), (Strings{"abc", "def", "g"}));
  // "a" + two double-byte characters with capacity 5: the second one goes to the next line.
  EXPECT_EQ(LinesA("a\x82\xA0\x82\xA2\n", 1, 0, 5), (Strings{"a\x82\xA0", "\x82\xA2"}));
  char buf[1];
  KwTextFile text(MemoryWith("x\n"));
  EXPECT_EQ(text.ReadLineA(buf, 1), 0);
}

TEST(KwTextFile, ATwoByteBufferNeverOverflowsOnADoubleByteCharacter) {
  // Room for one byte and the terminator: the character comes a byte at a time, nothing lost.
  EXPECT_EQ(LinesA("\x82\xA0\n", 1, 0, 2), (Strings{"\x82", "\xA0", ""}));
  KwTextFile text(MemoryWith("\x82\xA0\x82\xA2\n"));
  KwString line;
  int lines = 0;
  while (text.ReadLine(line, 2)) {
    EXPECT_LE(line.size(), 1u);
    ++lines;
  }
  EXPECT_GE(lines, 4);
}

TEST(KwTextFile, MarksChooseTheEncodingAndBothByteOrdersReadAlike) {
  const KwString body = u"地図,1\r\nline 2\r\n";
  const std::vector<KwString> expected = {u"地図,1", u"line 2"};
  EXPECT_EQ(Lines("\xFF\xFE" + Utf16(body, false)), expected);
  EXPECT_EQ(Lines("\xFE\xFF" + Utf16(body, true)), expected);
  EXPECT_EQ(Lines("\xEF\xBB\xBF" + KwUtf16ToUtf8(body)), expected);
  EXPECT_EQ(Lines(KwStringToSjis(body)), expected);

  KwTextFile text(MemoryWith("\xEF\xBB\xBF" "abc"));
  EXPECT_EQ(text.GetEncoding(), KwTextFile::kUtf8);
  KwTextFile plain(MemoryWith("\xEF\xBB"));
  EXPECT_EQ(plain.GetEncoding(), KwTextFile::kMultiByte);
  EXPECT_EQ(plain.GetPosition(), 0u);
}

TEST(KwTextFile, Utf8IsRecognisedPerLine) {
  // U+3042 in UTF-8 cannot be read as Shift_JIS (its last byte is a lone lead byte).
  EXPECT_EQ(Lines("\xE3\x81\x82\n"), std::vector<KwString>{u"あ"});
  // Valid in both: Shift_JIS unless UTF-8 auto asks for UTF-8.
  const std::string both = "\xE6\x97\xA5\xE6\x9C\xAC\n";  // 日本 in UTF-8
  EXPECT_NE(Lines(both, 0), std::vector<KwString>{u"日本"});
  EXPECT_EQ(Lines(both, 1), std::vector<KwString>{u"日本"});
}

TEST(KwTextFile, WritesUtf8OrMultiByteThroughTheBuffer) {
  trh_test::TempDir dir;
  const KwString path = KwUtf8ToUtf16((dir / "out.txt").string());
  {
    KwTextFile text(KwCreateFile(path));
    EXPECT_EQ(text.WriteString(nullptr), 0);
    EXPECT_EQ(text.WriteString(u""), 1);
    text.Printf(u"%s=%d\r\n", u"値", 5);
    text.PrintfA("%s\r\n", "ascii");
  }
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "out.txt"), "\x92\x6C=5\r\nascii\r\n");
  {
    KwTextFile text(KwCreateFile(path));
    text.SetEncoding(KwTextFile::kUtf8);
    const std::string big(KwTextFile::kBufferSize + 10, 'x');
    text.WriteStringA(big.c_str());
    text.WriteString(u"値");
    EXPECT_EQ(text.GetPosition(), big.size() + 3);
    std::unique_ptr<CFile> file = text.Close();
    file->Close();
  }
  const std::string saved = trh_test::ReadFileBytes(dir / "out.txt");
  EXPECT_EQ(saved.size(), KwTextFile::kBufferSize + 13u);
  EXPECT_EQ(saved.substr(saved.size() - 3), "\xE5\x80\xA4");
}

TEST(KwTextFile, DetectsEncodingsFromBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t encoding;
  } cases[] = {
      {"short", "abcdef", 0},
      {"ascii", "abcdefgh", 0},
      {"utf16le", Utf16(u"abcd", false), 1},
      {"utf16be", Utf16(u"abcd", true), -1},
      {"utf8 japanese", KwUtf16ToUtf8(u"地図です"), 2},
      {"shift_jis hiragana", KwStringToSjis(u"あいうえお"), 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KwDetectTextEncoding(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<int64_t>(c.bytes.size())),
              c.encoding)
        << c.name;
}

TEST(KwTextFile, ConvertsWholeFilesByMarkDeclarationOrBytes) {
  trh_test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    int32_t kind;
    KwString text;
  } cases[] = {
      {"xml utf-8 single quotes", "<?xml version='1.0' encoding='utf-8'?><a>\xE6\x97\xA5</a>", kKwTextKindUtf8,
       u"<?xml version='1.0' encoding='utf-8'?><a>日</a>"},
      {"xml shift_jis", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x93\xFA</a>", kKwTextKindMultiByte,
       u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>日</a>"},
      {"html meta", "<html><meta charset=\"utf-8\">\xE6\x97\xA5\xE6\x9C\xAC", kKwTextKindUtf8, u"<html><meta charset=\"utf-8\">日本"},
      {"utf-8 mark", "\xEF\xBB\xBFok", kKwTextKindUtf8Bom, u"ok"},
      {"utf-16be mark", "\xFE\xFF" + Utf16(u"big", true), kKwTextKindUtf16, u"big"},
      {"utf-16le without mark", Utf16(u"first char", false), kKwTextKindUtf16, u"first char"},
      {"utf-16le mark kept", "\xFF\xFE" + Utf16(u"le", false), kKwTextKindUtf16, u"\uFEFFle"},
  };
  for (const Case& c : cases) {
    const auto path = dir / "in.txt";
    trh_test::WriteFileBytes(path, c.bytes);
    int32_t kind = -1;
    std::unique_ptr<CFile> converted = KwConvertToUnicode(KwOpenFile(KwUtf8ToUtf16(path.string())), &kind);
    ASSERT_TRUE(converted) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    KwString text;
    EXPECT_GT(KwReadTextFile(KwUtf8ToUtf16(path.string()), text), 0) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
  KwString text = u"x";
  EXPECT_EQ(KwReadTextFile(KwUtf8ToUtf16((dir / "none.txt").string()), text), 0);
  EXPECT_EQ(text, u"");
}

TEST(KwTextFile, ValueLinesPassOverOneBlankLine) {
  KwTextFile text(MemoryWith("1.5\r\n\r\n2\r\n\r\n\r\n3\r\n"));
  KwString line;
  ASSERT_TRUE(text.ReadValueLine(line, 1000));
  EXPECT_EQ(line, u"1.5");
  ASSERT_TRUE(text.ReadValueLine(line, 1000));
  EXPECT_EQ(line, u"2");
  ASSERT_TRUE(text.ReadValueLine(line, 1000));  // two blank lines: only one is passed over
  EXPECT_EQ(line, u"");
  ASSERT_TRUE(text.ReadValueLine(line, 1000));
  EXPECT_EQ(line, u"3");
  EXPECT_FALSE(text.ReadValueLine(line, 1000));
}
