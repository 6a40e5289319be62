#pragma once
// ITU-T T.6 (Group 4 facsimile) coding of 1-bit images, straight into and out of a file:
// bare coded rows, or a small self-describing form (the DIB header and palette followed
// by the coded rows). Rows hold 1 bit per pixel, most significant bit first, padded to
// 4 bytes; a 1 bit is white (the colour every coded row starts with), a 0 bit black.
#include <cstddef>
#include <cstdint>
#include <vector>

class CFile;
class KwProgress;

// Results of the core functions.
inline constexpr int32_t kKwBiLevelDone = 1;
inline constexpr int32_t kKwBiLevelStopped = 0;     // cancelled, no rows, or no lists
inline constexpr int32_t kKwBiLevelNoBuffer = -1;
// The coded data ended (end-of-block, zero bits or the end of the file) before the last
// row, or held a code that is none of the tables'.
inline constexpr int32_t kKwBiLevelDataEnded = -4;
// Results of KwBiLevelDecodeFile's header checks.
inline constexpr int32_t kKwBiLevelShortHeader = -1;
inline constexpr int32_t kKwBiLevelBadHeader = -2;
inline constexpr int32_t kKwBiLevelNoMemory = -3;

// Encoding flag: code the rows from the last one in memory to the first.
inline constexpr uint32_t kKwBiLevelBottomUp = 1;

// The state of one coding or decoding call over a file.
struct KwBiLevelCodec {
  explicit KwBiLevelCodec(CFile* f) : file(f) {}
  CFile* file;
  uint32_t bits = 0;   // bit accumulator
  int bitCount = 0;    // valid bits in it
  std::vector<uint8_t> buffer;
  size_t pos = 0;      // read or write position in the buffer
  size_t fill = 0;     // bytes in the buffer (reading)
  size_t threshold = 0;
  bool fileEnded = false;
  int32_t width = 0;
  int32_t height = 0;
};

// Bytes per row of a 1-bit image.
inline size_t KwBiLevelStride(int64_t width) { return static_cast<size_t>((width + 31) / 32) * 4; }

int32_t KwBiLevelEncode(KwBiLevelCodec& state, const uint8_t* rows, int32_t width, int32_t height, uint32_t flags,
                        KwProgress* progress);
int32_t KwBiLevelDecode(KwBiLevelCodec& state, uint8_t* rows, int32_t width, int32_t height, KwProgress* progress);
// On a packed DIB (header, biClrUsed palette entries, bottom-up rows) of `size` bytes;
// 0 unless biBitCount is 1 and the rows fit in it.
int32_t KwBiLevelEncodeDib(KwBiLevelCodec& state, const uint8_t* dib, size_t size, uint32_t flags,
                           KwProgress* progress);
int32_t KwBiLevelDecodeDib(KwBiLevelCodec& state, uint8_t* dib, size_t size, KwProgress* progress);

// File forms: the advance of the file position (0 unless the core result is 1); the
// core result goes to `result` when given.
uint64_t KwBiLevelEncodeDibToFile(const uint8_t* dib, size_t size, CFile* file, uint32_t flags, int32_t* result);
uint64_t KwBiLevelEncodeToFile(const uint8_t* dib, size_t size, CFile* file, KwProgress* progress, int32_t* result);
uint64_t KwBiLevelEncodeBitsToFile(const uint8_t* rows, int32_t width, int32_t height, CFile* file,
                                   KwProgress* progress, int32_t* result);
// Reads header, palette and coded rows into a new DIB from malloc (the caller frees it),
// handed over only on success; returns its size.
uint64_t KwBiLevelDecodeFile(CFile* file, uint8_t** dib, KwProgress* progress, int32_t* result);
// Returns stride * height.
uint64_t KwBiLevelDecodeFileToBits(CFile* file, uint8_t* rows, int32_t width, int32_t height, KwProgress* progress,
                                   int32_t* result);
