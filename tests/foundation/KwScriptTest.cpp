#include <gtest/gtest.h>

#include "foundation/KwScrambler.h"
#include "foundation/KwScript.h"
#include "tests/foundation/ProfileFixture.h"

namespace {

KwString PathOf(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

}  // namespace

TEST_F(ProfileTest, ScrambledUtf8ScriptsRoundTrip) {
  const KwString path = PathOf(File("calc.vbs"));
  const KwString code = u"x = \"日本\"\r\nMsgBox x";
  ASSERT_NE(KwWriteScriptFile(path.c_str(), code.c_str(), kKwScriptScramble | kKwScriptUtf8), 0);
  const std::string bytes = trh_test::ReadFileBytes(File("calc.vbs"));
  EXPECT_EQ(bytes.substr(0, 18), "VT-Veltras/Vbsript");
  std::string body = bytes.substr(18);
  KwUnscrambleBytes(body.data(), body.size(), kKwScriptKeyDefault);
  EXPECT_EQ(body.substr(0, 3), "\xEF\xBB\xBF");
  KwString text;
  int32_t scrambled = -1;
  EXPECT_EQ(KwReadScriptFile(path.c_str(), text, &scrambled), 1);
  EXPECT_EQ(text, code);
  EXPECT_EQ(scrambled, 1);
  EXPECT_FALSE(std::filesystem::exists(File("calc-.vbs")));
}

TEST_F(ProfileTest, PlainScriptsUseTheMultibyteCodePageOrTheirMark) {
  const KwString path = PathOf(File("s.vbs"));
  ASSERT_NE(KwWriteScriptFile(path.c_str(), u"日本", 0), 0);
  EXPECT_EQ(trh_test::ReadFileBytes(File("s.vbs")), "\x93\xfa\x96\x7b");
  KwString text;
  int32_t scrambled = -1;
  EXPECT_EQ(KwReadScriptFile(path.c_str(), text, &scrambled), 1);
  EXPECT_EQ(text, u"日本");
  EXPECT_EQ(scrambled, 0);
  trh_test::WriteFileBytes(File("u16.vbs"), std::string("\xFF\xFE" "a\0b\0", 6));
  EXPECT_EQ(KwReadScriptFile(PathOf(File("u16.vbs")).c_str(), text, nullptr), 1);
  EXPECT_EQ(text, u"ab");
  trh_test::WriteFileBytes(File("u8.vbs"), "x=\xE6\x97\xA5\r\nMsgBox x\r\n");
  EXPECT_EQ(KwReadScriptFile(PathOf(File("u8.vbs")).c_str(), text, nullptr), 1);
  EXPECT_EQ(text, u"x=日\r\nMsgBox x\r\n") << "UTF-8 without its mark is recognised";
}

TEST_F(ProfileTest, TheKindHeaderAloneDecidesScrambling) {
  trh_test::WriteFileBytes(File("h.vbs"), "VT-Veltras/Vbsript");
  KwString text;
  int32_t scrambled = -1;
  EXPECT_EQ(KwReadScriptFile(PathOf(File("h.vbs")).c_str(), text, &scrambled), 1);
  EXPECT_EQ(text, u"VT-Veltras/Vbsript") << "exactly the header is plain text";
  EXPECT_EQ(scrambled, 0);
  trh_test::WriteFileBytes(File("h.vbs"), "VT-Veltras/VbsriptMsgBox 1");
  EXPECT_EQ(KwReadScriptFile(PathOf(File("h.vbs")).c_str(), text, &scrambled), 1);
  EXPECT_EQ(scrambled, 1);
  EXPECT_NE(text, u"MsgBox 1");
}

TEST_F(ProfileTest, ScriptsComeFromLocalFilesOnly) {
  KwString text = u"old";
  EXPECT_EQ(KwReadScriptFile(u"http://127.0.0.1:9/calc.vbs", text, nullptr), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(KwReadScriptFile(u"ftp://127.0.0.1/calc.vbs", text, nullptr), 0);
  EXPECT_EQ(KwReadScriptFile(PathOf(File("missing.vbs")).c_str(), text, nullptr), 0);
  trh_test::WriteFileBytes(File("empty.vbs"), "");
  EXPECT_EQ(KwReadScriptFile(PathOf(File("empty.vbs")).c_str(), text, nullptr), 0);
}

TEST_F(ProfileTest, AFailedScriptWriteLeavesTheTargetAlone) {
  trh_test::WriteFileBytes(File("calc.vbs"), "old");
  const KwString path = PathOf(File("calc.vbs"));
  // The disk fills up half-way through the new text.
  EXPECT_TRUE(trh_test::InChildWithFileSizeLimit(100, [&] {
    return KwWriteScriptFile(path.c_str(), KwString(500, u'a').c_str(), 0) == 0;
  }));
  EXPECT_EQ(trh_test::ReadFileBytes(File("calc.vbs")), "old");
  for (const auto& e : std::filesystem::directory_iterator(File("calc.vbs").parent_path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("calc.vbs.")) << "left behind: " << e.path();
  KwScript script;
  EXPECT_EQ(script.m_timeOut, -1);
  EXPECT_EQ(script.SetCode(u"a"), 1);
  EXPECT_EQ(script.SetCode(nullptr), 0);
  EXPECT_TRUE(script.m_code.empty());
  EXPECT_TRUE(script.GetResult().empty());
}
