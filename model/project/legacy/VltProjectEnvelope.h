#pragma once
// The encrypted envelope some project files come in: a 180-byte front, the enciphered body
// (an ordinary project file of an older form) and, in the signed variant, the sign records.
#include <array>
#include <cstdint>
#include <string>

#include "model/base/VltSection.h"

struct VltCryptFront {
  static constexpr int32_t kSize = 180;
  static constexpr int32_t kMarker = 5555;
  static constexpr size_t kEntryCount = 8;

  int32_t size = 0;
  int32_t marker = 0;
  std::array<uint8_t, 20> digest{};
  std::array<_FILEPTR_S, kEntryCount> entries{};

  void Init() { *this = VltCryptFront{}; }
  // Parses the 180 bytes; false unless they carry the size and the marker.
  bool Parse(const uint8_t* bytes);
  // The signed variant is told by its sign-record entry.
  bool IsSigned() const { return entries[1].offset != 0 && entries[1].count == 1 && entries[1].size > 0; }
};

// The body is deciphered in pieces of this size; in the signed variant every piece is its
// own cipher message.
inline constexpr uint32_t kVltCryptChunk = 4194304;

// The text whose enciphered form proves the password of a signed envelope. It is shared
// with whatever writes such files, so a deployment may set it ("ProjectCheckText" in section
// "SystemEnvMgr"); the default is ours.
inline constexpr char kVltProjectCheckTextDefault[] = "TrHoundProj";
std::string VltProjectCheckText();

// Error codes of the envelope reader.
inline constexpr int32_t kVltEnvelopeBadFront = 1001;
inline constexpr int32_t kVltEnvelopeWrongPassword = 1005;
inline constexpr int32_t kVltEnvelopeBadDigest = 1015;
inline constexpr int32_t kVltEnvelopeTempWrite = 105;
inline constexpr int32_t kVltEnvelopeCancelled = 9;
