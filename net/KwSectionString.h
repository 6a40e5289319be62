#pragma once
// Text sections of the model's block files: an int32 character count, then the UTF-16
// text, scrambled with the current section key when flag bit 0 is set, described by a
// 16-byte directory entry (int32 bytes written, int32 characters, int64 offset from the
// block's start). The network connection block uses them; the model's container code
// reuses the same pair.
#include <cstdint>

#include "platform/KwString.h"

class CFile;

// The key every writer and the current readers scramble sections with. A format
// constant: files written with it must stay readable.
inline constexpr char kKwSectionKey[] = "WVX3075H2QD";
// Largest character count a reader accepts.
inline constexpr int32_t kKwSectionStringMaxCount = 0x4000000;
inline constexpr int32_t kKwSectionScrambled = 1;

struct KwSectionEntry {
  static constexpr size_t kSize = 16;
  int32_t size = 0;
  int32_t count = 0;
  int64_t offset = 0;
  void Write(uint8_t* at) const;
  void Read(const uint8_t* at);
};

// Writes a non-empty text at the file's position and fills the entry; an empty text
// gives an all-zero entry and writes nothing. Throws CFileException as the file does.
void WriteSectionStringV6(CFile& file, KwSectionEntry& entry, KwStringView text, uint64_t blockStart, int32_t flags);
// Reads the entry's text; false (and an empty text) when the entry is empty or the text
// cannot be read.
bool ReadSectionStringV6Key7(CFile& file, const KwSectionEntry& entry, KwString& text, uint64_t blockStart,
                             int32_t flags);
