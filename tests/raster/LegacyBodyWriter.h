#pragma once
// Image bodies of the three older forms, built byte by byte from their layouts (tests and
// fuzz seeds only: the program never writes them).
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/KwCompress.h"
#include "model/base/VltFileHeader.h"
#include "tests/model/ByteImage.h"
#include "tests/model/V6ProjectFixture.h"

namespace legacy_body {

using Bytes = model_test::ByteImage;

// A 64-byte older control point: in use, coordinate type 1, integer image position,
// map position and weight.
inline std::vector<uint8_t> LegacyPoint(int32_t px, int32_t py, double mx, double my, double weight = 1) {
  Bytes b;
  b.U8(0, 1);
  b.U8(1, 1);
  b.I32(12, px);
  b.I32(16, py);
  b.F64(24, mx);
  b.F64(32, my);
  b.F64(48, weight);
  b.Grow(64);
  return b.b;
}

// A 76-byte current control point.
inline std::vector<uint8_t> CurrentPoint(double px, double py, double mx, double my) {
  Bytes b;
  b.U8(0, 1);
  b.U8(1, 1);
  b.F64(12, px);
  b.F64(20, py);
  b.F64(36, mx);
  b.F64(44, my);
  b.F64(60, 1);
  b.Grow(76);
  return b.b;
}

inline std::vector<uint8_t> Zlib(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out(size_t(KwCompressBound(plain.size())));
  out.resize(size_t(KwCompress(out.data(), plain.data(), plain.size(), nullptr)));
  return out;
}

// The 496-byte container header of an image (legacy kind 3) with its version byte.
inline void ContainerHeader(Bytes& img, size_t at, int version) {
  std::array<uint8_t, VltFileHeader::kSize> h{};
  h[0] = 0xF0;
  h[1] = 0x01;
  h[4] = VltFileHeader::kLegacyImage;
  const std::string_view identity = version >= 5 ? VltFileHeader::kIdentityVer5 : VltFileHeader::kIdentityVer4;
  std::memcpy(h.data() + 16, identity.data(), identity.size());
  h[32] = uint8_t(version);
  const uint32_t sum = VltFileHeader::Checksum(h.data() + 16, 480);
  for (int i = 0; i < 4; ++i) h[8 + size_t(i)] = uint8_t(sum >> (8 * i));
  img.Grow(at + h.size());
  std::memcpy(img.b.data() + at, h.data(), h.size());
}

// The members every older header carries, at the offsets of its form.
struct Members {
  std::vector<uint8_t> dib;  // the packed DIB (its first 40 bytes are the header's)
  uint32_t keyColour = 0x00FF00;
  int32_t keyUsed = 1;
  int32_t resolution = 150;
  int32_t tiffCompress = 2;
  int32_t storage = 0;
  int32_t jpegMode = 2;
  int32_t jpegQ = 77;
  uint8_t flag = 9;
};

// A V6 body: the older information block, the 1416-byte header and the sections, each
// placed by the caller through Add (offsets from the start of the block).
struct V6 {
  Bytes img;
  size_t header = 0;
  explicit V6(const Members& m, uint32_t format = 1538) {
    img.Append(trh_v6::InfoBlock(u"", format, 4));
    header = img.End();
    img.I32(header, 1416);
    img.Grow(header + 1416);
    if (m.dib.size() >= 40) std::memcpy(img.b.data() + header + 4, m.dib.data(), 40);
    img.I32(header + 44, int32_t(m.dib.size()));
    img.I32(header + 52, int32_t(m.keyColour));
    img.I32(header + 56, m.keyUsed);
    img.I32(header + 60, m.resolution);
    img.I32(header + 64, m.tiffCompress);
    img.I32(header + 68, m.storage);
    img.I32(header + 72, m.jpegMode);
    img.I32(header + 76, m.jpegQ);
    img.U8(header + 80, m.flag);
    img.F64(header + 1288, 0.5);
    img.I32(header + 1296, 12);
  }
  void Entry(int i, int32_t size, int32_t count, int64_t offset) {
    const size_t at = header + 776 + 16 * size_t(i);
    img.I32(at, size);
    img.I32(at + 4, count);
    img.I64(at + 8, offset);
  }
  // Appends bytes as section i and fills its entry.
  size_t Add(int i, const std::vector<uint8_t>& bytes, int32_t count) {
    const size_t at = img.Append(bytes);
    Entry(i, int32_t(bytes.size()), count, int64_t(at));
    return at;
  }
  void Stored(int32_t size) { img.I32(header + 48, size); }
  void Name(const std::u16string& text) { Entry(0, int32_t(4 + 2 * text.size()), int32_t(text.size()), int64_t(TextAt(text))); }
  size_t TextAt(const std::u16string& text) {
    trh_v6::Image t;
    t.Text(text);
    return img.Append(t.b);
  }
};

// A V2 body: container header (version above 4), the 888-byte header, 8-byte entries.
struct V2 {
  Bytes img;
  size_t base = 0;
  size_t header = 0;
  V2(const Members& m, int version = 5, size_t lead = 0) : base(lead) {
    img.Grow(lead);
    ContainerHeader(img, lead, version);
    header = lead + 496;
    img.I32(header, 888);
    img.Grow(header + 888);
    if (m.dib.size() >= 40) std::memcpy(img.b.data() + header + 4, m.dib.data(), 40);
    img.I32(header + 44, int32_t(m.dib.size()));
    img.I32(header + 52, int32_t(m.keyColour));
    img.I32(header + 56, m.keyUsed);
    img.I32(header + 60, m.resolution);
    img.I32(header + 64, m.tiffCompress);
    img.I32(header + 68, m.storage);
    img.I32(header + 72, m.jpegMode);
    img.I32(header + 76, m.jpegQ);
    img.U8(header + 80, m.flag);
  }
  void Entry(int i, int32_t size, size_t absolute) {
    img.I32(header + 504 + 8 * size_t(i), size);
    img.I32(header + 508 + 8 * size_t(i), int32_t(absolute - base));
  }
  size_t Add(int i, const std::vector<uint8_t>& bytes, int32_t size) {
    const size_t at = img.Append(bytes);
    Entry(i, size, at);
    return at;
  }
  void Stored(int32_t size) { img.I32(header + 48, size); }
};

// A V1 body: container header, the 684-byte header, positions absolute in the file; the
// pixels follow the header.
struct V1 {
  Bytes img;
  size_t header = 0;
  V1(const Members& m, int version = 4, size_t lead = 0) {
    img.Grow(lead);
    ContainerHeader(img, lead, version);
    header = lead + 496;
    img.I32(header, 684);
    img.Grow(header + 684);
    if (m.dib.size() >= 40) std::memcpy(img.b.data() + header + 4, m.dib.data(), 40);
    img.I32(header + 44, int32_t(m.dib.size()));
    img.I32(header + 52, int32_t(m.keyColour));
    img.I32(header + 56, m.keyUsed);
    img.I32(header + 60, m.resolution);
    img.I32(header + 64, m.tiffCompress);
    img.U8(header + 68, m.flag);
  }
  // The pixels behind the header: raw, or a zlib stream when `packed`.
  void Pixels(const std::vector<uint8_t>& dib, bool packed) {
    if (packed) {
      const std::vector<uint8_t> z = Zlib(dib);
      img.I32(header + 48, int32_t(z.size()));
      img.Append(z);
    } else {
      img.Append(dib);
    }
  }
  // A block at the end of the file; its length and position go to the two header fields.
  void Block(size_t lengthField, const std::vector<uint8_t>& bytes, int32_t length = -1) {
    const size_t at = img.Append(bytes);
    img.I32(header + lengthField, length < 0 ? int32_t(bytes.size()) : length);
    img.I32(header + lengthField + 4, int32_t(at));
  }
};

}  // namespace legacy_body
