#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "foundation/KwSystemInfo.h"
#include "tests/foundation/ProfileFixture.h"

TEST(KwSystemInfo, PropertyTextMatchesKeysOnlyAtLineStarts) {
  KwString value;
  EXPECT_EQ(KwPropTextFind(u"b=", u"ab=1\r\nb=2", value), 1);
  EXPECT_EQ(value, u"2");
  KwString text = u"ab=1\r\nb=2";
  EXPECT_EQ(KwPropTextRemove(u"b=", text), 1);
  EXPECT_EQ(text, u"ab=1\r\n") << "ab=1 is not touched";
  EXPECT_EQ(KwPropTextRemove(u"b=", text), 0);
  text = u"x=1\r\n\r\ny=2\ny=3\nz=";
  EXPECT_EQ(KwPropTextRemove(u"x=", text), 1);
  EXPECT_EQ(text, u"y=2\ny=3\nz=") << "the line ends after the value go too";
  KwPropTextSet(u"y=", u"9", text);
  EXPECT_EQ(text, u"z=\r\ny=9\r\n") << "every y= goes, and the new line starts on its own";
  KwPropTextSet(u"y=", nullptr, text);
  EXPECT_EQ(text, u"z=\r\n");
}

TEST(KwSystemInfo, PropertyTextSettersAndGetters) {
  KwString text;
  KwPropTextSetInt(u"x=", 5, text);
  EXPECT_EQ(text, u"x=5\r\n");
  KwPropTextSetInt(u"x=", 6, text);
  KwPropTextSetDouble(u"d=", 0.1, text);
  KwPropTextSet(u"e=", u"", text);
  EXPECT_EQ(text, u"x=6\r\nd=0.1\r\ne=\r\n");
  EXPECT_EQ(KwPropTextGetInt(u"x=", text.c_str(), -1), 6);
  EXPECT_EQ(KwPropTextGetInt(u"e=", text.c_str(), -1), -1) << "an empty value gives the default";
  KwString out;
  EXPECT_EQ(KwPropTextGet(out, u"q=", text.c_str(), nullptr), u"");
  EXPECT_EQ(KwPropTextGet(out, u"d=", text.c_str(), u"z"), u"0.1");
  KwString value;
  EXPECT_EQ(KwPropTextFind(u"v=", (u"v=" + KwString(5000, u'a')).c_str(), value), 1);
  EXPECT_EQ(value.size(), 4095u);
}

TEST(KwSystemInfo, TimeSpans) {
  EXPECT_EQ(KwSecondsOfDay(1.5), 129600);
  EXPECT_EQ(KwSecondsOfDay(-0.000005), 0);
  EXPECT_EQ(KwSecondsOfDay(-1.0), -86400);
  const DATE start = 45000.25;
  EXPECT_EQ(KwTimeToQuarterHour(start + 899.0 / 86400, start), 0);
  EXPECT_EQ(KwTimeToQuarterHour(start + 900.0 / 86400, start), 1);
  EXPECT_EQ(KwTimeToQuarterHour(start - 1800.0 / 86400, start), -2);
}

TEST(KwSystemInfo, BuffersAndBase64) {
  KwBuffer buffer;
  EXPECT_EQ(buffer.Alloc(0, 1), nullptr);
  EXPECT_EQ(buffer.size, 0u);
  auto* p = static_cast<uint8_t*>(buffer.AllocArray(4, 2));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(buffer.size, 8u);
  EXPECT_EQ(p[7], 0);
  p = static_cast<uint8_t*>(buffer.Realloc(16, 1));
  EXPECT_EQ(p[15], 0);
  buffer.Reset();
  EXPECT_EQ(buffer.data, nullptr);
  std::string b64;
  EXPECT_EQ(KwBase64Encode("ab", 2, b64), 4u);
  EXPECT_EQ(b64, "YWI=");
}

TEST(KwSystemInfo, UniqueIdsDifferWithinAndAcrossProcesses) {
  std::set<uint64_t> seen;
  for (int i = 0; i < 10000; ++i) EXPECT_TRUE(seen.insert(KwMakeUniqueId()).second);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    const uint64_t id = KwMakeUniqueId();
    _exit(write(fds[1], &id, sizeof id) == sizeof id ? 0 : 1);
  }
  uint64_t childId = 0;
  ASSERT_EQ(read(fds[0], &childId, sizeof childId), static_cast<ssize_t>(sizeof childId));
  waitpid(child, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(seen.count(childId), 0u) << "a forked child continues the counter, not a copy";
}

TEST(KwSystemInfo, ProcessesAndMachineFacts) {
  KwString self;
  KwGetProcessPath(self, static_cast<int32_t>(getpid()));
  EXPECT_NE(self.find(u"foundation_tests"), KwString::npos);
  EXPECT_GE(KwIsProcessRunning(u"FOUNDATION_TESTS"), 1);
  EXPECT_EQ(KwIsProcessRunning(u""), 0);
  EXPECT_TRUE(KwGetProcessPath(self, -5).empty());
  EXPECT_EQ(IsWindows10OrLater(), 1);
  EXPECT_EQ(KwIsWindowsServer(), 0);
  KwMemoryStatus memory;
  EXPECT_EQ(memory.Result(), 1);
  EXPECT_GT(memory.m_workingSet, 0u);
  EXPECT_GT(memory.GetAvailVirtual(), 0u);
  EXPECT_EQ(KwGetSystemFacts().collected, 0) << "nothing before start-up";
}

TEST_F(ProfileTest, SystemFactsAreCollectedOnce) {
  KwInitSystemInfo();
  const KwSystemFacts& facts = KwGetSystemFacts();
  EXPECT_EQ(facts.collected, 1);
  EXPECT_EQ(facts.win10OrLater, 1);
  EXPECT_EQ(facts.win11, 0);
  EXPECT_EQ(facts.processorCount, KwGetProcessorCount());
  EXPECT_GE(facts.processorCount, 1);
}

TEST_F(ProfileTest, DateTextsUseJapaneseFormsUnlessTheSettingsSayOtherwise) {
  UseSettings();
  SYSTEMTIME st{};
  st.wYear = 2024;
  st.wMonth = 3;
  st.wDay = 5;
  st.wHour = 14;
  st.wMinute = 7;
  st.wSecond = 9;
  DATE date = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(st, date));
  KwString text;
  EXPECT_EQ(KwGetLongDateText(text, date), u"2024年3月5日");
  EXPECT_EQ(KwGetTimeText(text, date), u"14:07:09");
  KwWriteProfileString(u"DATEFORMAT", u"FMT", u"yy/MM/dd (ddd) dddd 'it''s' tt h");
  EXPECT_EQ(KwGetLongDateText(text, date), u"24/03/05 (火) 火曜日 it's 午後 2");
  EXPECT_TRUE(KwGetLongDateText(text, 1e9).empty());
}

TEST_F(ProfileTest, DocumentTypesAreRegisteredForTheUserOnly) {
  KwString error;
  EXPECT_EQ(KwRegisterFileType(u"TrHound2.Document", u".trh", 0, u"/bin/sh", 0, error), 1);
  EXPECT_TRUE(error.empty());
  const std::string mime = trh_test::ReadFileBytes(m_dir / ".local/share/mime/packages/TrHound2.Document.xml");
  EXPECT_NE(mime.find("<mime-type type=\"application/x-trhound2.document\">"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.trh\"/>"), std::string::npos);
  const std::string desktop = trh_test::ReadFileBytes(m_dir / ".local/share/applications/TrHound2.Document.desktop");
  EXPECT_NE(desktop.find("Exec=\"/bin/sh\" %f\n"), std::string::npos);
  EXPECT_NE(desktop.find("MimeType=application/x-trhound2.document;\n"), std::string::npos);
  EXPECT_EQ(KwRegisterFileType(u"T", u"*.x", 0, u"/bin/sh", 0, error), 0);
  EXPECT_EQ(error, u"registration database update failed for key 'T'");
  EXPECT_EQ(KwUnregisterFileType(u"TrHound2.Document", u".trh"), 1);
  EXPECT_FALSE(std::filesystem::exists(m_dir / ".local/share/applications/TrHound2.Document.desktop"));
}
