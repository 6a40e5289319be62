#pragma once
// The two named blobs in which an attribute table remembers its last classification:
// "COLORCD" (colour by code: key field, transparency, line width, colour words) and
// "SymbolCD" (icons by code: key field, size check and size, icon ids). Both are
// little-endian: a fixed header whose first word is its own size, then 32-bit words.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr char16_t kColorCodeBlobName[] = u"COLORCD";
inline constexpr char16_t kSymbolCodeBlobName[] = u"SymbolCD";
// More words than this are not a classification a user made: the blob is ignored.
inline constexpr uint32_t kMaxBlobWords = 4096;

struct ColorCodeBlob {
  static constexpr uint32_t kHeaderSize = 128;
  int32_t keyField = 0;
  int32_t transparencyIndex = 0;
  int32_t lineWidthIndex = 0;
  std::vector<int32_t> colors;  // bits 0-23 a COLORREF, bit 31 hidden

  std::vector<uint8_t> Write() const;
  // Null when the header is not 128, the key field is not below fieldCount, there are no
  // colours, or the count is more than the bytes hold or above kMaxBlobWords.
  static std::optional<ColorCodeBlob> Read(std::span<const uint8_t> bytes, int32_t fieldCount);
};

struct SymbolCodeBlob {
  static constexpr uint32_t kHeaderSize = 136;
  int32_t keyField = 0;
  int32_t sizeCheck = 0;
  double iconSize = 0;
  std::vector<int32_t> ids;

  std::vector<uint8_t> Write() const;
  static std::optional<SymbolCodeBlob> Read(std::span<const uint8_t> bytes, int32_t fieldCount);
};
