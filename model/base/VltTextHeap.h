#pragma once
// A growable byte heap in which many small values live side by side and are referred to
// by 32-bit handles instead of pointers: the texts of a database text column, string pools,
// and (in the cell layout) the variable-length binary cells of a database. Handle 0 means
// no value. A handle stays valid until the heap is reset or destroyed; the buffer may move
// when it grows, so keep handles, not pointers, across additions.
//
// Text layout: bytes 0..3 are zero; each text is UTF-16LE with a terminating 0 unit at the
// byte offset that is its handle (even, at least 4). The image is a stored format.
// Cell layout: bytes 0..15 belong to no cell; each cell starts at a multiple of 16 with a
// 32-bit length L, then L bytes, padded to RoundUp16(L + 4); its handle is offset / 16.
//
// Sections (all little-endian, a 64-byte head then the values in the order of a handle list
// the caller gives; neither records its own length):
//  text section: head size 64, form (1 = UTF-16; other = 8-bit texts of an older form),
//    count N, enciphered flag, SHA-1 of the password (20 bytes), zeros; then N texts, each
//    a 16-bit unit count and the units. Enciphered texts pass, in order, through one
//    KwScrambler keyed with the password; the counts are plain.
//  cell section: head size 64, 0, count N, zeros; then N cells, each a 32-bit length and
//    the bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CFile.h"
#include "platform/KwString.h"

// Texts are kept as UTF-16LE in place and read as char16_t, so the host must be
// little-endian (the file image is the heap image).
static_assert(std::endian::native == std::endian::little, "VltTextHeap keeps UTF-16LE in place");

class VltTextHeap {
 public:
  enum Layout { kTextLayout = 0, kCellLayout = 1 };
  static constexpr uint32_t kSectionHeadSize = 64;
  static constexpr uint32_t kFormUtf16 = 1;
  // Longest text a text section can hold (its count is 16 bits).
  static constexpr size_t kMaxSectionText = 0xFFFF;

  explicit VltTextHeap(Layout layout = kTextLayout);
  // A heap in the cell layout.
  static VltTextHeap VltCellHeap() { return VltTextHeap(kCellLayout); }
  ~VltTextHeap();
  VltTextHeap(VltTextHeap&& other) noexcept;
  VltTextHeap& operator=(VltTextHeap&& other) noexcept;
  VltTextHeap(const VltTextHeap&) = delete;
  VltTextHeap& operator=(const VltTextHeap&) = delete;

  Layout GetLayout() const { return m_layout; }
  uint64_t GetUsed() const { return m_used; }
  uint64_t GetCapacity() const { return m_capacity; }

  // Frees the buffer and restores the new state: text layout capacity 16, used 4, stream
  // count 0; cell layout capacity 256, used 16, stream state kept.
  void Reset();
  void ResetCells();
  // Make room for n more bytes (always keeping one byte spare); 1, or 0 with the heap
  // unchanged when no memory can be had.
  int Reserve(uint64_t n);
  int ReserveCells(uint64_t n);
  // Sets used when it does not exceed the capacity (to load a raw heap image).
  void SetUsed(uint64_t used);
  // The bytes at a byte offset, null when the offset is not below used.
  uint8_t* At(uint64_t offset);
  const uint8_t* At(uint64_t offset) const;

  // ---- texts ----
  // Appends a text with its terminator; its handle, or 0 for a null text or no memory.
  uint32_t AddText(const char16_t* text);
  uint32_t AddText(KwStringView text);
  // 0 for a null text, else AddText; the previous handle is not used.
  uint32_t AddTextOpt(uint32_t previous, const char16_t* text);
  // The text under a handle (up to its terminator, never past used); empty for 0 or a
  // handle outside the heap.
  KwStringView GetText(uint32_t handle) const;

  // ---- cells ----
  // The data of a cell and its length; null and 0 for index 0, an index past used, a
  // cell of length 0 or one that would run past used.
  const uint8_t* GetCell(uint32_t index, uint32_t* length = nullptr) const;
  // Appends a cell; its index, or 0 for null data, length 0 or no memory.
  uint32_t AddCell(const void* data, uint32_t length);
  // Overwrites the cell in place when it holds at least `length` bytes (same index);
  // otherwise appends a new cell. 0 for null data or length 0.
  uint32_t SetCell(uint32_t index, const void* data, uint32_t length);

  static uint64_t RoundUp16(uint64_t n) { return (n + 15) & ~uint64_t(15); }
  static uint64_t OffsetToCell(uint64_t offset) { return offset / 16; }
  static uint64_t CellToOffset(uint64_t index) { return index * 16; }

  // ---- sections ----
  // Writes the text section for `count` handles; `password` (8-bit, null or empty for
  // none) enciphers the texts. A text longer than kMaxSectionText cannot be stored: the
  // call then writes nothing, sets the last error and returns 0. 1 on success; write
  // failures throw CFileException.
  int WriteTexts(CFile& file, const uint32_t* handles, int32_t count, const char* password);
  // Reads a text section into fresh handles (all `count` set, 0 for missing or empty
  // texts). Returns N from the head, 0 when the head is short or wrong, or -1 when the
  // section is enciphered and the password is missing or wrong (texts then read empty).
  // The file ends right after the last text read.
  int32_t ReadTexts(CFile& file, uint32_t* handles, int32_t count, const char* password);
  // The cell section; every cell of length > 0 is written whole.
  int WriteCells(CFile& file, const uint32_t* handles, int32_t count);
  // Reads a cell section into fresh indices; returns N, or 0 when the head is short or
  // wrong. A cell longer than what is left in the file ends the read.
  int32_t ReadCells(CFile& file, uint32_t* handles, int32_t count);

  // Reads value `index` (0-based) of a section that stays on disk and returns its handle
  // (0 when there is none). The first call after a reset must find the file at the
  // section head. Positions of values already passed are kept, so going back costs one
  // seek. Enciphered text sections cannot be streamed (no password): 0.
  uint32_t ReadTextsStream(CFile& file, int32_t index);
  uint32_t ReadCellsStream(CFile& file, int32_t index);

 private:
  void Init(Layout layout);
  void FreeBuffer();
  // Tries the growth sizes in turn.
  int Grow(const uint64_t* sizes, size_t count);
  bool Owns(const void* p) const;
  uint32_t StreamValue(CFile& file, int32_t index, bool cells);

  Layout m_layout = kTextLayout;
  uint8_t* m_data = nullptr;
  uint64_t m_used = 0;
  uint64_t m_capacity = 0;
  // Streaming state: positions of the length fields already seen, count of the section
  // (0 until its head is read), the head's form and enciphered flag, the last result.
  std::vector<int64_t> m_streamPositions;
  int32_t m_streamCount = 0;
  uint32_t m_streamForm = kFormUtf16;
  uint32_t m_streamEnciphered = 0;
  uint32_t m_streamResult = 0;
};
