#pragma once
// The writer's stamp of a model file: four version bytes and a number. The project writer
// stores its own stamp in the information block so that a reader can switch on rules for
// files written before a given version; other writers leave it zero.
#include <cstddef>
#include <cstdint>

#include "platform/KwBinary.h"

struct FileStamp {
  static constexpr size_t kSize = 8;

  uint8_t b0 = 0;
  uint8_t b1 = 0;
  uint8_t b2 = 0;
  uint8_t b3 = 0;
  uint32_t n = 0;

  // Lexicographic order of b0, b1, b2, b3, then n, all unsigned: -1, 0 or 1.
  static int Compare(const FileStamp& a, const FileStamp& b) {
    const uint32_t left[5] = {a.b0, a.b1, a.b2, a.b3, a.n};
    const uint32_t right[5] = {b.b0, b.b1, b.b2, b.b3, b.n};
    for (int i = 0; i < 5; ++i) {
      if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    }
    return 0;
  }
  int Compare(const FileStamp& other) const { return Compare(*this, other); }
  bool IsZero() const { return b0 == 0 && b1 == 0 && b2 == 0 && b3 == 0 && n == 0; }
  bool operator==(const FileStamp&) const = default;

  // Exactly kSize bytes, little-endian.
  void Write(KwBinaryWriter& out) const {
    out.WriteU8(b0);
    out.WriteU8(b1);
    out.WriteU8(b2);
    out.WriteU8(b3);
    out.WriteU32(n);
  }
  // False (stamp unchanged) when fewer than kSize bytes are left.
  bool Read(KwBinaryReader& in) {
    if (in.Remaining() < kSize) return false;
    b0 = in.U8();
    b1 = in.U8();
    b2 = in.U8();
    b3 = in.U8();
    n = in.U32();
    return in.ok();
  }
};
