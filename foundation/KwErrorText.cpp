#include "foundation/KwErrorText.h"

#include <cerrno>

#include "platform/KwFormatMessage.h"

KwString& KwGetErrorText(KwString& out, uint32_t code) {
  if (code == 0) code = static_cast<uint32_t>(errno);
  out.clear();
  char16_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                 code, kKwLangNeutral, reinterpret_cast<char16_t*>(&text), 0, nullptr);
  if (text) out = text;
  LocalFree(text);
  return out;
}
