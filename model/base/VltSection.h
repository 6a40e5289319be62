#pragma once
// The section layer of the container frame that every binary model file is laid out in.
// An object's header holds a directory of entries; each entry says where one section of
// the object lies (offset from the base position, the position at which the object's
// frame begins), how many bytes it takes and how many elements it holds. The helpers
// below write a section at the file's current position and fill its entry, or read a
// section that an entry describes. Nothing depends on the frame starting at byte 0, so
// the same code serves disk files and memory files (duplication, embedded bodies).
//
// Two entry forms exist: the current 24-byte `_FILEPTR` and the compact 16-byte
// `_FILEPTR_S` (older information blocks, and the small directories of object headers and
// settings records). A section may be scrambled with a fixed section key; every writer
// uses the current key, readers of the older form use the older key.
//
// All integers are little-endian; texts are UTF-16LE with an int32 count of code units in
// front and no terminator. Writers let CFileException pass to the whole-file writer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/VltBlockData.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "platform/KwString.h"

// Bit 0 of a helper's flags: scramble (when writing) or unscramble (when reading).
inline constexpr uint32_t kVltSectionScrambled = 1;

// The section keys. They are part of the file format: changing one makes every file
// written with it unreadable.
inline constexpr std::string_view kVltSectionKey = "WVX3075H2QD";    // every writer, current readers
inline constexpr std::string_view kVltSectionKeyV6 = "QRZ4816K7mt";  // readers of the older form

// Longest bare text a reader accepts, in UTF-16 code units; writers refuse longer ones.
inline constexpr int32_t kVltMaxStringUnits = 0x4000000;

// Directory entry, current form (24 bytes): count, reserved, size, offset.
struct _FILEPTR {
  static constexpr size_t kSize = 24;

  int32_t count = 0;  // elements; UTF-16 units for a text; 1 for an object section
  int32_t reserved = 0;
  int64_t size = 0;    // bytes of the section
  int64_t offset = 0;  // from the base position

  void Clear() { *this = _FILEPTR{}; }
  // An entry whose count or size is 0 describes an absent section.
  bool IsPresent() const { return count != 0 && size != 0; }
  bool operator==(const _FILEPTR&) const = default;

  void Write(KwBinaryWriter& out) const;
  bool Read(KwBinaryReader& in);
};

// Directory entry, compact form (16 bytes): size, count, offset.
struct _FILEPTR_S {
  static constexpr size_t kSize = 16;

  int32_t size = 0;
  int32_t count = 0;
  int64_t offset = 0;

  void Clear() { *this = _FILEPTR_S{}; }
  bool IsPresent() const { return count != 0 && size != 0; }
  // The same entry in the current form (size widened with its sign).
  _FILEPTR ToFilePtr() const;
  bool operator==(const _FILEPTR_S&) const = default;

  void Write(KwBinaryWriter& out) const;
  bool Read(KwBinaryReader& in);
};

// A record that stores itself as an object section: every settings-block record.
using VltSectionRecord = VltBlockData;

// ---- bare texts ------------------------------------------------------------------------

// Writes an int32 count and, when it is above 0, the text's code units (scrambled when
// asked). Returns the count. A text longer than kVltMaxStringUnits would not read back:
// it is refused with the last error set and a CFileException, and nothing is written.
int32_t WriteString(CFile& file, KwStringView text, uint32_t flags);
// Reads a bare text at the file's position into `out` (emptied first). Returns the count,
// or 0 when the count is below 1, above kVltMaxStringUnits, larger than what is left in
// the file, or the units cannot all be read; `out` is then empty.
int32_t ReadString(CFile& file, KwString& out, uint32_t flags);
int32_t ReadStringV6(CFile& file, KwString& out, uint32_t flags);

// ---- fixed-size sections ---------------------------------------------------------------

// Writes elementSize x count bytes of `data` at the file's position and fills the entry.
// Null data, a size or count <= 0, or a product beyond 32 bits zero the entry and write
// nothing (result 0); otherwise the result is 1. The caller's data is never scrambled in
// place.
int WriteSection(CFile& file, _FILEPTR& entry, const void* data, int32_t elementSize, int32_t count, int64_t base,
                 uint32_t flags);
int WriteSectionV6(CFile& file, _FILEPTR_S& entry, const void* data, int32_t elementSize, int32_t count, int64_t base,
                   uint32_t flags);
// Reads the section into `buffer` (elementSize x count bytes). An entry whose count or
// size differs from the expected ones leaves the buffer untouched (result 0); a short
// read zero-fills the whole buffer (result 0). 1 on success.
int ReadSection(CFile& file, const _FILEPTR& entry, void* buffer, int32_t elementSize, int32_t count, int64_t base,
                uint32_t flags);
int ReadSectionV6Key7(CFile& file, const _FILEPTR_S& entry, void* buffer, int32_t elementSize, int32_t count,
                      int64_t base, uint32_t flags);
int ReadSectionV6(CFile& file, const _FILEPTR_S& entry, void* buffer, int32_t elementSize, int32_t count, int64_t base,
                  uint32_t flags);

// ---- text sections ---------------------------------------------------------------------

// An empty text zeroes the entry and writes nothing (result 0); otherwise the text is
// written with WriteString and the entry filled (result 1).
int WriteSectionString(CFile& file, _FILEPTR& entry, KwStringView text, int64_t base, uint32_t flags);
int WriteSectionStringV6(CFile& file, _FILEPTR_S& entry, KwStringView text, int64_t base, uint32_t flags);
// 1 when the entry is present and a non-empty text was read; otherwise `out` is empty
// and the result 0.
int ReadSectionString(CFile& file, const _FILEPTR& entry, KwString& out, int64_t base, uint32_t flags);
int ReadSectionStringV6Key7(CFile& file, const _FILEPTR_S& entry, KwString& out, int64_t base, uint32_t flags);
int ReadSectionStringV6(CFile& file, const _FILEPTR_S& entry, KwString& out, int64_t base, uint32_t flags);

// ---- object sections -------------------------------------------------------------------

// Lets the record write itself at the file's position (through a scrambled memory copy
// when asked) and fills the entry with count 1. A null record zeroes the entry (result 0).
int WriteSectionObject(CFile& file, _FILEPTR& entry, VltSectionRecord* record, int64_t base, uint32_t flags);
int WriteSectionObjectV6(CFile& file, _FILEPTR_S& entry, VltSectionRecord* record, int64_t base, uint32_t flags);
// Lets the record read itself from the section. 0 for a null record, an absent entry, a
// section that runs past the end of the file, or a failed record read.
int ReadSectionObject(CFile& file, const _FILEPTR& entry, VltSectionRecord* record, int64_t base, uint32_t flags);
int ReadSectionObjectV6Key7(CFile& file, const _FILEPTR_S& entry, VltSectionRecord* record, int64_t base,
                            uint32_t flags);
int ReadSectionObjectV6(CFile& file, const _FILEPTR_S& entry, VltSectionRecord* record, int64_t base, uint32_t flags);

// ---- small helpers shared by the frame's readers ---------------------------------------

// Bytes from the file's position to its end (0 when the position is past the end).
uint64_t VltBytesLeft(const CFile& file);
// Reads exactly `count` bytes; false on a short read.
bool VltReadExact(CFile& file, void* buffer, size_t count);
// Writes a little-endian buffer built with KwBinaryWriter.
void VltWriteBuffer(CFile& file, const KwBinaryWriter& out);
