#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwTextCodec.h"
#include "platform/KwBinary.h"
#include "tests/foundation/ProfileFixture.h"

namespace {

std::string Utf16File(const std::u16string& text) { return "\xFF\xFE" + KwTextCodec::Utf16LeBytes(text); }

}  // namespace

TEST_F(ProfileTest, NoneStoresNothingInAnyLetterCase) {
  for (const char16_t* none : {u"@None", u"@NONE", u"@none"}) {
    EXPECT_EQ(KwGetProfileInt(u"S", u"k", 7, none), 7);
    EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 1, none), 1);
    EXPECT_EQ(KwWriteProfileText(u"S", u"k", u"t", 1, none), 1);
  }
  KwSetProfilePath(u"@none");
  EXPECT_EQ(KwWriteProfileString(u"S", u"k", u"v", nullptr), 1);
  EXPECT_EQ(KwGetProfileDouble(u"S", u"k", 1.5), 1.5);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "config")) << "no file anywhere";
}

TEST_F(ProfileTest, ReadsBeforeThePathIsSetGiveDefaultsAndAWriteSetsIt) {
  EXPECT_EQ(KwGetProfileInt(u"S", u"k", 5), 5);
  EXPECT_TRUE(KwGetProfilePath(0).empty()) << "a read sets nothing";
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 9), 1);
  const KwString path = KwGetProfilePath(0);
  EXPECT_EQ(path, KwUtf8ToUtf16((m_dir / "config/TrHound2/foundation_tests.ini").string()));
  EXPECT_EQ(KwGetProfileInt(u"S", u"k", 5), 9);
}

TEST_F(ProfileTest, AnAbsentFileIsCreatedEmptyInUtf16) {
  UseSettings();
  EXPECT_EQ(trh_test::ReadFileBytes(File("App.ini")), std::string("\xFF\xFE\x0D\x00\x0A\x00", 6));
  EXPECT_EQ(KwWriteProfileInt(u"Sec", u"Key", -3), 1);
  EXPECT_EQ(trh_test::ReadFileBytes(File("App.ini")), Utf16File(u"\r\n[Sec]\r\nKey=-3\r\n"));
}

TEST_F(ProfileTest, LegacyFilesAreConvertedOnlyWhenAsked) {
  // Shift_JIS "[Profile] UTF16=1 / [S] k=日本" and a UTF-8 twin.
  const std::string sjis = "[Profile]\r\nUTF16=1\r\n[S]\r\nk=\x93\xfa\x96\x7b\r\n";
  trh_test::WriteFileBytes(File("Sjis.ini"), sjis);
  UseSettings("Sjis.ini");
  EXPECT_EQ(trh_test::ReadFileBytes(File("Sjis.ini.bak")), sjis);
  EXPECT_EQ(trh_test::ReadFileBytes(File("Sjis.ini")), Utf16File(u"\r\n[Profile]\r\nUTF16=1\r\n[S]\r\nk=日本\r\n"));

  const std::string plain = "[S]\r\nk=\x93\xfa\x96\x7b\r\n";
  trh_test::WriteFileBytes(File("Plain.ini"), plain);
  UseSettings("Plain.ini");
  EXPECT_EQ(trh_test::ReadFileBytes(File("Plain.ini")), plain);
  EXPECT_FALSE(std::filesystem::exists(File("Plain.ini.bak")));
  KwString value;
  EXPECT_EQ(KwGetProfileString(value, u"S", u"k", nullptr), u"日本") << "read through code page 932";
}

TEST_F(ProfileTest, IntegersReadAsTheRuntimeLibraryDoes) {
  const KwString path = UseSettings();
  struct Case {
    const char16_t* text;
    int32_t expected;
  } cases[] = {{u"12abc", 12}, {u"abc", 0}, {u"", 77}, {u"  -5", -5}, {u"+8", 8}, {u"99999999999", INT32_MAX}};
  for (const auto& c : cases) {
    KwWriteProfileString(u"S", u"k", c.text);
    EXPECT_EQ(KwGetProfileInt(u"S", u"k", 77), c.expected) << KwUtf16ToUtf8(c.text);
  }
  KwWriteProfileString(u"S", u"k", u"-9223372036854775807x");
  EXPECT_EQ(KwGetProfileInt64(u"S", u"k", 0), -9223372036854775807LL);
  KwWriteProfileString(u"S", u"k", u"ff");
  EXPECT_EQ(KwGetProfileHex(u"S", u"k", 0), 255u);
  KwWriteProfileString(u"S", u"k", u"-10");
  EXPECT_EQ(KwGetProfileHex(u"S", u"k", 0), 0xFFFFFFF0u);
  EXPECT_EQ(KwGetProfileInt(u"S", u"absent", 4), 4);
  EXPECT_EQ(KwGetProfileInt(u"Absent", u"k", 4), 4);
}

TEST_F(ProfileTest, DoublesKeepTheirExactBytes) {
  const KwString path = UseSettings();
  KwWriteProfileDouble(u"S", u"half", 0.5);
  EXPECT_EQ(Raw(path, u"S", u"half"), u"0.5(AAAAAAAAAAAAOADP)");
  KwWriteProfileDouble(u"S", u"tenth", 0.1);
  EXPECT_EQ(Raw(path, u"S", u"tenth"), u"0.1(JKJJJJJJJJJJLJDP)");
  EXPECT_EQ(KwGetProfileDouble(u"S", u"tenth", 0), 0.1);
  const double third = 1.0 / 3.0;
  KwWriteProfileDouble(u"S", u"third", third);
  EXPECT_EQ(KwGetProfileDouble(u"S", u"third", 0), third);
  struct Case {
    const char16_t* text;
    double expected;
  } cases[] = {{u"3.5", 3.5}, {u"3.5(XY)", 3.5}, {u"2(AAAA)", 2}, {u"(", 9}, {u"1e3", 1000}};
  for (const auto& c : cases) {
    KwWriteProfileString(u"S", u"d", c.text);
    EXPECT_EQ(KwGetProfileDouble(u"S", u"d", 9), c.expected) << KwUtf16ToUtf8(c.text);
  }
}

TEST_F(ProfileTest, ColoursReadInEveryForm) {
  UseSettings();
  struct Case {
    const char16_t* text;
    COLORREF expected;
  } cases[] = {{u"RGB(255,0,0)", 0x000000FF},     {u"rgb(255, 0, 0)", 0x000000FF}, {u"ARGB(128,255,0,0)", 0x800000FF},
               {u"CMYK(0,100,100,0)", 0x000000FF}, {u"CMY(0,0,0)", 0x00FFFFFF},     {u"#FF8000", 0x000080FF},
               {u"#ff8000", 0x000080FF},           {u"#AABBCC", 0x00CCBBAA},        {u"255", 255},
               {u"-1", 0xFFFFFFFF},                {u"RGB(1,2)", 1},                {u"ARGB(1,2,3)", 0x01000302},
               {u"RGB(256,257,-1)", 0x00FF0100}};
  for (const auto& c : cases) {
    KwWriteProfileString(u"S", u"c", c.text);
    EXPECT_EQ(KwGetProfileColor(u"S", u"c", 0x123456), c.expected) << KwUtf16ToUtf8(c.text);
  }
  KwWriteProfileString(u"S", u"c", u"");
  EXPECT_EQ(KwGetProfileColor(u"S", u"c", 0x123456), 0x123456u);
}

TEST_F(ProfileTest, ColoursAreWrittenWithoutTheirTopByte) {
  const KwString path = UseSettings();
  KwWriteProfileColor(u"S", u"none", 0xFFFFFFFF);
  EXPECT_EQ(Raw(path, u"S", u"none"), u"-1");
  KwWriteProfileColor(u"S", u"c", 0x80102030);
  EXPECT_EQ(Raw(path, u"S", u"c"), u"RGB(48,32,16)");
  EXPECT_EQ(KwCmykToRgb(0, 0, 0, 100), 0u);
  EXPECT_EQ(KwCmykToRgb(50, 0, 0, 0), RGB(128, 255, 255));
}

TEST_F(ProfileTest, TextsComeBackUnchangedScrambledOrNot) {
  const KwString path = UseSettings();
  const KwString text = u" leading space\r\nback\\slash\ttab 日本";
  for (int scrambled : {0, 1}) {
    EXPECT_EQ(KwWriteProfileText(u"S", u"t", text.c_str(), scrambled), 1);
    KwString out;
    EXPECT_EQ(KwGetProfileText(out, u"S", u"t", scrambled, u"def"), text) << scrambled;
    const KwString raw = Raw(path, u"S", u"t");
    if (scrambled) {
      EXPECT_EQ(raw.find_first_not_of(u"ABCDEFGHIJKLMNOP"), KwString::npos);
    } else {
      EXPECT_EQ(raw, u"\\tleading\\tspace\\r\\nback\\\\slash\ttab\\t日本");
    }
    EXPECT_EQ(KwWriteProfileText(u"S", u"t", u"", scrambled), 1);
    EXPECT_EQ(KwGetProfileText(out, u"S", u"t", scrambled, u"def"), u"def");
  }
  KwWriteProfileText(u"S", u"t", nullptr, 0);
  EXPECT_EQ(Raw(path, u"S", u"t"), u"<absent>");
}

TEST_F(ProfileTest, ScrambledTextsUseTheStoreKey) {
  const KwString path = UseSettings();
  KwWriteProfileText(u"S", u"t", u"ab", 1);
  std::vector<uint8_t> bytes = {'a', 0, 'b', 0};
  KwScrambleBytes(bytes.data(), bytes.size(), kKwProfileTextKeyDefault);
  KwString expected;
  for (uint8_t b : bytes) {
    expected.push_back(static_cast<char16_t>(u'A' + (b >> 4)));
    expected.push_back(static_cast<char16_t>(u'A' + (b & 15)));
  }
  EXPECT_EQ(Raw(path, u"S", u"t"), expected);
  KwWriteProfileString(u"Profile", u"TextKey", u"other");
  EXPECT_EQ(KwProfileTextKey(), "other");
  KwString out;
  EXPECT_NE(KwGetProfileText(out, u"S", u"t", 1, nullptr), u"ab");
}

TEST_F(ProfileTest, LongTextsAreCutAt8191Characters) {
  UseSettings();
  const KwString longText(9000, u'x');
  KwWriteProfileText(u"S", u"t", longText.c_str(), 0);
  KwString out;
  EXPECT_EQ(KwGetProfileText(out, u"S", u"t", 0, nullptr).size(), 8190u) << "escaping stops before position 8190";
  const KwString spaces(5000, u' ');
  KwWriteProfileText(u"S", u"t", spaces.c_str(), 1);
  EXPECT_EQ(KwGetProfileText(out, u"S", u"t", 1, nullptr), KwString(4095, u' '));
  KwWriteProfileString(u"S", u"raw", longText.c_str());
  EXPECT_EQ(KwGetProfileString(out, u"S", u"raw", nullptr).size(), 8191u);
}

TEST_F(ProfileTest, ByteBlocksAndFontsNeedTheirExactSize) {
  UseSettings();
  const uint8_t bytes[] = {1, 2, 3, 4};
  KwWriteProfileBinary(u"S", u"b", bytes, 4);
  uint8_t buffer[4] = {9, 9, 9, 9};
  EXPECT_EQ(KwGetProfileBinary(u"S", u"b", buffer, 3), 0);
  EXPECT_EQ(buffer[0], 9) << "a block that does not fit leaves the buffer alone";
  EXPECT_EQ(KwGetProfileBinary(u"S", u"b", buffer, 4), 4);
  EXPECT_EQ(std::memcmp(buffer, bytes, 4), 0);

  LOGFONTW font;
  font.lfHeight = -12;
  font.SetFaceName(u"Noto Sans CJK JP");
  KwBinaryWriter w;
  font.Write(w);
  ASSERT_EQ(w.Buffer().size(), 92u);
  LOGFONTW def;
  def.lfHeight = 99;
  LOGFONTW out;
  KwWriteProfileBinary(u"S", u"f", w.Buffer().data(), 92);
  KwGetProfileFont(out, u"S", u"f", def);
  EXPECT_EQ(out, font);
  for (int size : {91, 93}) {
    std::vector<uint8_t> block(w.Buffer());
    block.resize(static_cast<size_t>(size));
    KwWriteProfileBinary(u"S", u"f", block.data(), size);
    KwGetProfileFont(out, u"S", u"f", def);
    EXPECT_EQ(out, def) << size;
  }
}

TEST_F(ProfileTest, RegistryStoreIsASeparatePerUserFile) {
  KwSetProfilePath(u"@Reg");
  EXPECT_TRUE(!std::filesystem::exists(m_dir / "config/TrHound2") ||
              std::filesystem::is_empty(m_dir / "config/TrHound2"))
      << "setting @Reg creates no file";
  EXPECT_EQ(KwWriteProfileInt(u"S", u"k", 42), 1);
  EXPECT_EQ(KwGetProfileInt(u"S", u"k", 0), 42);
  EXPECT_EQ(KwGetProfileInt(u"S", u"k", 0, u"@REG"), 42);
  EXPECT_TRUE(std::filesystem::exists(m_dir / "config/TrHound2/Registry.ini"));
  KwString text;
  EXPECT_EQ(KwGetProfileString(text, u"S", u"k", nullptr, u"@Reg"), u"42");
}

TEST_F(ProfileTest, SiblingPathsAndTheSectionAccessor) {
  const KwString path = UseSettings("App.ini");
  KwString sibling;
  EXPECT_EQ(KwGetProfileSiblingPath(sibling, nullptr, nullptr), path);
  EXPECT_EQ(KwGetProfileSiblingPath(sibling, u"Tool", nullptr), KwUtf8ToUtf16((m_dir / "Tool.ini").string()));
  EXPECT_EQ(KwGetProfileSiblingPath(sibling, nullptr, u".wks"), KwUtf8ToUtf16((m_dir / "App.wks").string()));

  KwProfile profile(u"Dialogs", u"LastFolder");
  profile.WriteString(u"/data", nullptr);
  EXPECT_EQ(profile.GetString(nullptr, u"x"), u"/data");
  EXPECT_EQ(profile.GetString(u"Other", u"x"), u"x");
  KwProfile empty(nullptr, u"k");
  empty.WriteString(u"v", nullptr);
  EXPECT_EQ(empty.GetString(nullptr, u"d"), u"d");
}

TEST_F(ProfileTest, AWriteWithoutAKeyRemovesTheSection) {
  const KwString path = UseSettings();
  KwWriteProfileInt(u"Draw", u"a", 1);
  KwWriteProfileInt(u"Draw", u"b", 2);
  KwWriteProfileInt(u"Keep", u"c", 3);
  EXPECT_EQ(KwWriteProfileInt(u"Draw", nullptr, 0), 1);
  EXPECT_EQ(KwGetProfileInt(u"Draw", u"a", -1), -1);
  EXPECT_EQ(KwGetProfileInt(u"Keep", u"c", -1), 3);
}
