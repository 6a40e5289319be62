#include "platform/KwFormatMessage.h"

#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Locales are made once per name and kept for the life of the process: a locale object is
// what strerror_l reads its translations through.
// The locales made so far; freed when the process ends.
struct MadeLocales {
  std::mutex mutex;
  std::map<std::string, locale_t> byName;
  ~MadeLocales() {
    for (auto& [name, loc] : byName)
      if (loc != static_cast<locale_t>(0)) freelocale(loc);
  }
};

locale_t LocaleNamed(const std::string& name) {
  static MadeLocales made;
  std::lock_guard lock(made.mutex);
  auto it = made.byName.find(name);
  if (it != made.byName.end()) return it->second;
  locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  made.byName.emplace(name, loc);
  return loc;
}

std::string LocaleFor(uint32_t languageId) {
  switch (languageId) {
    case kKwLangNeutral:
      return KwUiLocaleName();
    case kKwLangJapanese:
      return "ja_JP.UTF-8";
    case kKwLangEnglishUs:
      return "C";
    default:
      return {};
  }
}

}  // namespace

std::string KwUiLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "C";
}

uint32_t FormatMessageW(uint32_t flags, const void*, uint32_t messageId, uint32_t languageId, char16_t* buffer,
                        uint32_t size, void*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) return 0;
  const bool allocate = flags & FORMAT_MESSAGE_ALLOCATE_BUFFER;
  if (allocate) *reinterpret_cast<char16_t**>(buffer) = nullptr;
  // strerrordesc_np knows which codes the C library has a text for; strerror_l would
  // invent "Unknown error N" for the others.
  const int code = static_cast<int>(messageId);
  if (code < 0 || !strerrordesc_np(code)) return 0;
  const std::string localeName = LocaleFor(languageId);
  if (localeName.empty()) return 0;
  locale_t loc = LocaleNamed(localeName);
  // A locale the machine lacks falls back to the untranslated text.
  const char* text = loc != static_cast<locale_t>(0) ? strerror_l(code, loc) : strerrordesc_np(code);
  const KwString message = KwUtf8ToUtf16(text) + u"\r\n";
  const uint32_t length = static_cast<uint32_t>(message.size());
  char16_t* out = buffer;
  if (allocate) {
    out = static_cast<char16_t*>(std::malloc((message.size() + 1) * sizeof(char16_t)));
    if (!out) return 0;
    *reinterpret_cast<char16_t**>(buffer) = out;
  } else if (size < length + 1) {
    return 0;
  }
  std::memcpy(out, message.data(), message.size() * sizeof(char16_t));
  out[length] = u'\0';
  return length;
}

void* LocalFree(void* memory) {
  std::free(memory);
  return nullptr;
}
