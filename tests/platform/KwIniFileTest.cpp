#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/KwIniFile.h"
#include "support/TestSupport.h"

namespace {

std::string Utf16File(const std::u16string& text) {
  std::string out("\xFF\xFE");
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

}  // namespace

TEST(KwIniFile, ReadsTheFirstMatchIgnoringAsciiCase) {
  KwIniDocument doc;
  doc.Parse(Utf16File(u"\r\n; comment\r\n[Main]\r\nKey=first\r\nkey=second\r\n  Spaced  =  \"quoted value\"  \r\n"
                      u"[main]\r\nOther=x\r\n[日本]\r\n名前=値\r\n"));
  EXPECT_EQ(doc.encoding, KwIniDocument::Encoding::Utf16Le);
  EXPECT_EQ(doc.Get(u"MAIN", u"KEY"), u"first");
  EXPECT_EQ(doc.Get(u"main", u"spaced"), u"quoted value");
  EXPECT_FALSE(doc.Get(u"main", u"Other")) << "only the first matching section is searched";
  EXPECT_EQ(doc.Get(u"日本", u"名前"), u"値");
  EXPECT_FALSE(doc.Get(u"main", u"; comment"));
}

TEST(KwIniFile, EditsKeepEveryOtherLine) {
  KwIniDocument doc;
  doc.Parse(Utf16File(u"\r\n;c\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n"));
  doc.Set(u"a", u"X", u"10");
  doc.Set(u"A", u"new", u"n");
  doc.Set(u"C", u"k", u"v");
  EXPECT_TRUE(doc.RemoveKey(u"B", u"Y"));
  EXPECT_FALSE(doc.RemoveKey(u"B", u"y"));
  const std::vector<KwString> expected = {u"",  u";c",  u"[A]", u"x=10", u"new=n", u"",   u"[B]",
                                          u"[a]", u"z=3", u"[C]", u"k=v"};
  EXPECT_EQ(doc.lines, expected);
  EXPECT_TRUE(doc.RemoveSection(u"A"));
  EXPECT_EQ(doc.Sections(), (std::vector<KwString>{u"B", u"C"})) << "every section of the name goes";
  EXPECT_EQ(doc.Serialize(), Utf16File(u"\r\n;c\r\n[B]\r\n[C]\r\nk=v\r\n"));
}

TEST(KwIniFile, FilesKeepTheirEncoding) {
  KwIniDocument utf8;
  utf8.Parse("\xEF\xBB\xBF[S]\nk=\xE5\x80\xA4\n");
  EXPECT_EQ(utf8.encoding, KwIniDocument::Encoding::Utf8Bom);
  EXPECT_EQ(utf8.Get(u"S", u"k"), u"値");
  EXPECT_EQ(utf8.Serialize(), "\xEF\xBB\xBF[S]\r\nk=\xE5\x80\xA4\r\n");
  KwIniDocument legacy;
  legacy.Parse("[S]\rk=v");
  EXPECT_EQ(legacy.encoding, KwIniDocument::Encoding::Legacy);
  EXPECT_EQ(legacy.Get(u"S", u"k"), u"v");
  EXPECT_EQ(legacy.Serialize(), "[S]\r\nk=v\r\n");
}

TEST(KwIniFile, WritesReplaceTheFileWholeAndKeepItsMode) {
  trh_test::TempDir dir;
  const KwString path = KwUtf8ToUtf16((dir / "a.ini").string());
  EXPECT_EQ(KwIniWriteString(path, u"S", u"k", u"v"), 1);
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "a.ini"), Utf16File(u"[S]\r\nk=v\r\n"));
  chmod((dir / "a.ini").c_str(), 0640);
  EXPECT_EQ(KwIniWriteString(path, u"S", u"k2", u"w"), 1);
  struct stat st{};
  ASSERT_EQ(stat((dir / "a.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no sibling left behind";

  KwString out;
  EXPECT_EQ(KwIniGetString(path, u"s", u"K2", u"d", out, 8192), 1u);
  EXPECT_EQ(out, u"w");
  EXPECT_EQ(KwIniGetString(path, u"s", u"none", u"default", out, 4), 3u) << "cut to the buffer";
  EXPECT_EQ(out, u"def");

  EXPECT_EQ(KwIniWriteString(path, u"S", u"k", nullptr), 1);
  EXPECT_EQ(KwIniWriteString(path, u"S", nullptr, nullptr), 1);
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "a.ini"), Utf16File(u""));
  EXPECT_EQ(KwIniWriteString(KwUtf8ToUtf16((dir / "missing" / "a.ini").string()), u"S", u"k", u"v"), 0);
}

TEST(KwIniFile, RefusesTextThatWouldBreakTheLines) {
  trh_test::TempDir dir;
  const KwString path = KwUtf8ToUtf16((dir / "a.ini").string());
  ASSERT_EQ(KwIniWriteString(path, u"S", u"k", u"v"), 1);
  const std::string before = trh_test::ReadFileBytes(dir / "a.ini");
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {{u"S", u"k", u"v\r\n[Evil]\r\nx=1"}, {u"S]x", u"k", u"v"}, {u"S", u"a=b", u"v"},
               {u"S", u"[T]", u"v"},               {u"S", u";c", u"v"}, {u"S", u"  ", u"v"},
               {u"S\n", u"k", u"v"},               {nullptr, u"k", u"v"}};
  for (const auto& c : cases) EXPECT_EQ(KwIniWriteString(path, c.section, c.key, c.value), 0);
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "a.ini"), before);
}

TEST(KwIniFile, ReadsSeeEveryChangeOfTheFile) {
  trh_test::TempDir dir;
  const auto path = dir / "settings.ini";
  const KwString widePath = KwUtf8ToUtf16(path.string());
  auto read = [&] {
    KwString out;
    KwIniGetString(widePath, u"S", u"k", u"none", out, 64);
    return out;
  };
  EXPECT_EQ(read(), u"none");
  trh_test::WriteFileBytes(path, "[S]\nk=1\n");
  EXPECT_EQ(read(), u"1");
  // Rewritten in place by another program at the same size, then through our own writer.
  trh_test::WriteFileBytes(path, "[S]\nk=2\n");
  EXPECT_EQ(read(), u"2");
  ASSERT_EQ(KwIniWriteString(widePath, u"S", u"k", u"3", 0644), 1);
  EXPECT_EQ(read(), u"3");
  std::filesystem::remove(path);
  EXPECT_EQ(read(), u"none");
}
