#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>

#include "platform/KwFormatMessage.h"

namespace {

constexpr uint32_t kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

KwString Text(uint32_t code, uint32_t language) {
  char16_t* buffer = nullptr;
  FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, language, reinterpret_cast<char16_t*>(&buffer),
                 0, nullptr);
  KwString text = buffer ? KwString(buffer) : KwString();
  LocalFree(buffer);
  return text;
}

bool MachineHasJapanese() {
  locale_t l = newlocale(LC_ALL_MASK, "ja_JP.UTF-8", static_cast<locale_t>(0));
  if (l == static_cast<locale_t>(0)) return false;
  freelocale(l);
  return true;
}

}  // namespace

TEST(FormatMessageW, SystemTextsEndInCrLfAndAreTranslatedWhereTheMachineCan) {
  EXPECT_EQ(Text(ENOENT, kKwLangEnglishUs), u"No such file or directory\r\n");
  const KwString japanese = Text(ENOENT, kKwLangJapanese);
  if (MachineHasJapanese())
    EXPECT_EQ(japanese, u"そのようなファイルやディレクトリはありません\r\n");
  else
    EXPECT_EQ(japanese, u"No such file or directory\r\n");  // the untranslated text, never nothing
}

TEST(FormatMessageW, UnknownCodesLanguagesAndRequestsGiveNothing) {
  struct Case {
    uint32_t flags, code, language;
  } cases[] = {
      {kSystem, 987654, kKwLangEnglishUs},             // a code the system does not know
      {kSystem, ENOENT, 0x0407},                       // a language that is not offered
      {FORMAT_MESSAGE_IGNORE_INSERTS, ENOENT, 0},      // only the system table is offered
  };
  for (const Case& c : cases) {
    char16_t buffer[64] = u"untouched";
    EXPECT_EQ(FormatMessageW(c.flags, nullptr, c.code, c.language, buffer, 64, nullptr), 0u) << c.code;
  }
  EXPECT_EQ(Text(987654, 0), u"");
}

TEST(FormatMessageW, CallerBufferMustHoldTheTextAndItsTerminator) {
  const uint32_t length = static_cast<uint32_t>(KwString(u"No such file or directory\r\n").size());
  std::vector<char16_t> buffer(length + 1, u'#');
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, ENOENT, kKwLangEnglishUs, buffer.data(), length, nullptr), 0u);
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, ENOENT, kKwLangEnglishUs, buffer.data(), length + 1, nullptr), length);
  EXPECT_EQ(KwString(buffer.data()), u"No such file or directory\r\n");
}
