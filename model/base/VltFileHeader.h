#pragma once
// The 496-byte header that opens model files of the oldest generation. The system reads
// such files and never writes them. Bytes 0..15 are always plain; a password-protected
// header has bytes 16..495 scrambled with the header key. The fields the frame does not
// interpret stay as raw bytes for the readers of the individual objects.
//
// Layout: 0 header size (496), 4 legacy kind, 8 checksum of bytes 16..495 as stored,
// 12 reserved, 16 identity text (16 bytes, NUL-terminated), 32 format version byte,
// 240 password (64 bytes, 8-bit, NUL-terminated), 304 writer stamp, the rest opaque.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "model/base/FileStamp.h"
#include "platform/CFile.h"

class VltFileHeader {
 public:
  static constexpr size_t kSize = 496;
  static constexpr size_t kIdentityOffset = 16;
  static constexpr size_t kIdentitySize = 16;
  static constexpr size_t kVersionOffset = 32;
  static constexpr size_t kPasswordOffset = 240;
  static constexpr size_t kPasswordSize = 64;
  static constexpr size_t kStampOffset = 304;
  // Key of the scrambled part of a protected header; a format constant.
  static constexpr std::string_view kHeaderKey = "Tol5vr";
  static constexpr std::string_view kIdentityVer5 = "VT-Veltras Ver5";
  static constexpr std::string_view kIdentityVer4 = "VT-Veltras Ver4";

  // Kinds of the oldest generation.
  enum LegacyKind : uint32_t {
    kLegacyProject = 0,
    kLegacyLayer = 1,
    kLegacyDatabase = 2,
    kLegacyImage = 3,
    kLegacyHMeshMgr = 5,
    kLegacyRenderParams = 10,
    kLegacyWideLineSlots = 11,
    kLegacyDispMode = 13,
  };

  std::array<uint8_t, kSize> bytes{};

  // Reads kSize bytes at the file's position; false (header unchanged) on a short read.
  bool ReadFrom(CFile& file);
  bool FromBytes(std::span<const uint8_t> data);

  uint32_t GetHeaderSize() const { return U32At(0); }
  uint32_t GetKind() const { return U32At(4); }
  uint32_t GetStoredChecksum() const { return U32At(8); }
  // The NUL-terminated texts, bounded by their fields.
  std::string_view GetIdentity() const { return TextAt(kIdentityOffset, kIdentitySize); }
  std::string_view GetPasswordText() const { return TextAt(kPasswordOffset, kPasswordSize); }
  uint8_t GetVersion() const { return bytes[kVersionOffset]; }
  FileStamp GetStamp() const;

  // 1 when the header is acceptable, else 0 with 1001 (size or checksum wrong) or 1005
  // (password missing or wrong). `password` is the caller's 8-bit password, or null when
  // it has none to offer. A protected header accepted with its password is left
  // unscrambled; a refused one is left as it was.
  int Check(int32_t* error, const char* password);
  // The header's writer stamp against `stamp` (FileStamp::Compare).
  int CompareStamp(const FileStamp& stamp) const { return GetStamp().Compare(stamp); }

  // The header checksum: for the byte at index i, v = the byte, then i times
  // v = (v << 1) | bit 7 of v (32-bit, bits above 7 kept); the sum of v x (i + 1).
  static uint32_t Checksum(const uint8_t* data, size_t length);

 private:
  uint32_t U32At(size_t offset) const {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
  }
  std::string_view TextAt(size_t offset, size_t size) const;
};
