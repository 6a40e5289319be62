#pragma once
// The system's message text for an error code, as the message table of the original
// platform gives it: FormatMessageW with the system table only (insert arguments, message
// sources other than the system and the message-id lookups of modules are not offered).
// The system table here is the C library's error texts, in the user-interface language
// (the user's LC_ALL, LC_MESSAGES or LANG, where the C library has that translation),
// each ending in CR LF as the system's texts do.
//
//   KwString text;
//   char16_t* buffer = nullptr;
//   FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
//                  nullptr, code, 0, reinterpret_cast<char16_t*>(&buffer), 0, nullptr);
//   if (buffer) text = buffer;
//   LocalFree(buffer);
#include <cstdint>

#include "platform/KwString.h"

inline constexpr uint32_t FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr uint32_t FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr uint32_t FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Language ids: 0 is the user-interface language; Japanese and English (United States) name
// the locales "ja_JP.UTF-8" and "C". Any other id answers nothing.
inline constexpr uint32_t kKwLangNeutral = 0;
inline constexpr uint32_t kKwLangJapanese = 0x0411;
inline constexpr uint32_t kKwLangEnglishUs = 0x0409;

// Writes the text of `messageId` into `buffer` (at most `size` characters with the
// terminator) or, with FORMAT_MESSAGE_ALLOCATE_BUFFER, into a new buffer whose address it
// stores through `buffer` (which then points to a char16_t*; free it with LocalFree).
// Answers the number of characters written without the terminator; 0 when the code is
// unknown, the language is not offered, FROM_SYSTEM is missing or the buffer is too small.
uint32_t FormatMessageW(uint32_t flags, const void* source, uint32_t messageId, uint32_t languageId,
                        char16_t* buffer, uint32_t size, void* arguments);
// Frees a buffer FormatMessageW allocated; null is allowed. Answers null.
void* LocalFree(void* memory);

// The locale name of the user-interface language ("C" when the environment names none).
std::string KwUiLocaleName();
