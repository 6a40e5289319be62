// BMP and ICO read and BMP written by our own code. Uncompressed rows are checked against
// the bytes really in the file before anything is allocated; RLE data is decoded into a
// bitmap bounded by the pixel limit.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"
#include "platform/KwBinary.h"

namespace kwimage {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// A colour channel of a bit-field pixel scaled to 8 bits.
struct Field {
  uint32_t mask = 0;
  int shift = 0, width = 0;
  explicit Field(uint32_t m = 0) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    width = std::popcount(m);
  }
  uint8_t Get(uint32_t v) const {
    if (!mask) return 0;
    const uint32_t raw = (v & mask) >> shift;
    const uint32_t maxv = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return static_cast<uint8_t>((static_cast<uint64_t>(raw) * 255 + maxv / 2) / maxv);
  }
};

int DecodeRle(KwImageStream& in, KwImageFrame& out, int width, int height, bool four) {
  int x = 0, y = 0;  // y counts from the bottom, as the file stores rows
  auto put = [&](int index) {
    if (x < width && y < height) {
      uint8_t* row = TopRow(out, height - 1 - y);
      if (four) {
        uint8_t& b = row[x / 2];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 0x0F)) : static_cast<uint8_t>((b & 0x0F) | index << 4);
      } else {
        row[x] = static_cast<uint8_t>(index);
      }
    }
    ++x;
  };
  uint8_t pair[2];
  while (y < height) {
    if (in.Read(pair, 2) != 2) return kWicErrCopy;
    if (pair[0]) {
      for (int i = 0; i < pair[0]; ++i) put(four ? (i & 1 ? pair[1] & 0x0F : pair[1] >> 4) : pair[1]);
    } else if (pair[1] == 0) {
      x = 0, ++y;
    } else if (pair[1] == 1) {
      break;
    } else if (pair[1] == 2) {
      uint8_t d[2];
      if (in.Read(d, 2) != 2) return kWicErrCopy;
      x += d[0], y += d[1];
    } else {
      const int count = pair[1];
      const int bytes = four ? (count + 1) / 2 : count;
      uint8_t data[256];
      if (in.Read(data, static_cast<size_t>(bytes + (bytes & 1))) != static_cast<size_t>(bytes + (bytes & 1)))
        return kWicErrCopy;
      for (int i = 0; i < count; ++i) put(four ? (i & 1 ? data[i / 2] & 0x0F : data[i / 2] >> 4) : data[i]);
    }
  }
  return kWicOk;
}

// The DIB at the stream's position (a BITMAPINFOHEADER or core header, its masks and table,
// then the rows at `bitsOffset`, or right after the table when it is 0). Icons store twice
// the image's height (picture and mask): `icon` halves it.
int DecodeDib(KwImageStream& in, KwImageFrame& out, uint64_t bitsOffset, bool icon) {
  const uint64_t start = in.Tell();
  uint8_t head[124] = {};
  if (in.Read(head, 4) != 4) return kWicErrInit;
  const uint32_t headSize = U32(head);
  if (headSize != 12 && (headSize < 40 || headSize > 124)) return kWicErrInit;
  if (in.Read(head + 4, headSize - 4) != headSize - 4) return kWicErrInit;
  int64_t width, height;
  uint32_t bits, compression = kBiRgb, colorsUsed = 0;
  if (headSize == 12) {
    width = U16(head + 4), height = static_cast<int16_t>(U16(head + 6)), bits = U16(head + 10);
  } else {
    width = static_cast<int32_t>(U32(head + 4)), height = static_cast<int32_t>(U32(head + 8));
    bits = U16(head + 14), compression = U32(head + 16), colorsUsed = U32(head + 32);
  }
  if (icon) height /= 2;
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) return kWicErrSize;
  uint32_t masks[4] = {};
  if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
    if (bits != 16 && bits != 32) return kWicErrFormatRefused;
    if (headSize >= 52) {
      for (int i = 0; i < 4; ++i) masks[i] = U32(head + 40 + 4 * i);
      if (headSize < 56) masks[3] = 0;
    } else {
      const int n = compression == kBiAlphaBitfields ? 4 : 3;
      uint8_t m[16];
      if (in.Read(m, 4 * n) != static_cast<size_t>(4 * n)) return kWicErrInit;
      for (int i = 0; i < n; ++i) masks[i] = U32(m + 4 * i);
    }
  } else if (bits == 16 && compression == kBiRgb) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  if (rle ? (compression == kBiRle8 ? bits != 8 : bits != 4) || topDown : compression != kBiRgb && !masks[0])
    return kWicErrFormatRefused;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return kWicErrFormatRefused;

  // Colour table: the file's entries, padded to the full index range so no pixel points past it.
  std::vector<uint8_t> table;
  if (bits <= 8) {
    const uint32_t full = 1u << bits;
    const uint32_t count = colorsUsed && colorsUsed < full ? colorsUsed : full;
    const int entry = headSize == 12 ? 3 : 4;
    std::vector<uint8_t> raw(static_cast<size_t>(count) * entry);
    if (in.Read(raw.data(), raw.size()) != raw.size()) return kWicErrInit;
    table.assign(4 * full, 0);
    for (uint32_t i = 0; i < count; ++i) std::memcpy(&table[4 * i], &raw[i * entry], 3);
  }
  const int outBits = masks[0] ? (masks[3] ? 32 : 24) : static_cast<int>(bits);
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t dataAt = bitsOffset ? start + bitsOffset : in.Tell();
  if (!rle && (dataAt > in.Size() || (in.Size() - dataAt) / stride < static_cast<uint64_t>(height)))
    return Fail(kWicErrCopy, "the bitmap file is shorter than its pixel rows");
  if (!AllocFrame(out, width, height, outBits, table.data(), static_cast<uint32_t>(table.size() / 4)))
    return kWicErrNoMemory;
  if (!in.Seek(dataAt)) return kWicErrCopy;
  if (rle) return DecodeRle(in, out, static_cast<int>(width), static_cast<int>(height), compression == kBiRle4);
  std::vector<uint8_t> line(static_cast<size_t>(stride));
  const Field fields[4] = {Field(masks[0]), Field(masks[1]), Field(masks[2]), Field(masks[3])};
  for (int64_t r = 0; r < height; ++r) {
    // Stored rows run bottom-up unless the height was negative.
    uint8_t* dst = TopRow(out, static_cast<int>(topDown ? r : height - 1 - r));
    if (!masks[0]) {
      if (in.Read(dst, static_cast<size_t>(stride)) != stride) return kWicErrCopy;
      continue;
    }
    if (in.Read(line.data(), line.size()) != line.size()) return kWicErrCopy;
    const int step = outBits / 8;
    for (int64_t x = 0; x < width; ++x) {
      const uint32_t v = bits == 16 ? U16(&line[2 * x]) : U32(&line[4 * x]);
      uint8_t* p = dst + step * x;
      p[0] = fields[2].Get(v), p[1] = fields[1].Get(v), p[2] = fields[0].Get(v);
      if (step == 4) p[3] = fields[3].Get(v);
    }
  }
  return kWicOk;
}

int Finish(int status, KwImageFrame& out, const char* what) {
  if (status != kWicOk) {
    out.dib.clear();
    if (status != kWicErrNoMemory) Fail(status, what);
  }
  return status;
}

}  // namespace

int DecodeBmp(KwImageStream& in, KwImageFrame& out) {
  uint8_t file[14];
  if (in.Read(file, 14) != 14 || file[0] != 'B' || file[1] != 'M') return Fail(kWicErrInit, "not a bitmap image");
  const uint32_t offBits = U32(file + 10);
  // The rows start where the file header says (some writers leave a gap after the table).
  return Finish(DecodeDib(in, out, offBits > 14 ? offBits - 14 : 0, false), out, "the bitmap image is broken");
}

int DecodeIco(KwImageStream& in, KwImageFrame& out) {
  uint8_t head[6], entry[16];
  if (in.Read(head, 6) != 6 || U16(head) != 0 || U16(head + 2) != 1 || U16(head + 4) == 0)
    return Fail(kWicErrInit, "not an icon");
  if (in.Read(entry, 16) != 16) return Fail(kWicErrFrameCount, "the icon has no image");
  const uint32_t size = U32(entry + 8), offset = U32(entry + 12);
  if (offset > in.Size() || size > in.Size() - offset || size < 8) return Fail(kWicErrFrame, "the icon is broken");
  std::vector<uint8_t> bytes(size);
  if (!in.Seek(offset) || in.Read(bytes.data(), size) != size) return Fail(kWicErrFrame, "the icon is broken");
  KwMemoryStream sub(bytes);
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(bytes.data(), kPng, 8) == 0) return DecodePng(sub, out);
  return Finish(DecodeDib(sub, out, 0, true), out, "the icon is broken");
}

int EncodeBmp(const EncodeInput& in, KwImageStream& out) {
  const uint64_t image = static_cast<uint64_t>(in.stride) * in.header.biHeight;
  if (image > 0xFFFFFFFFull - 54) return kWicErrFrameCount;
  KwBinaryWriter w;
  w.WriteBytes("BM", 2);
  w.WriteU32(static_cast<uint32_t>(54 + image));
  w.WriteU32(0);
  w.WriteU32(54);
  BITMAPINFOHEADER h = in.header;
  h.biClrUsed = h.biClrImportant = 0;
  h.biSizeImage = static_cast<uint32_t>(image);
  h.Write(w);
  if (!out.Write(w.Buffer().data(), w.Buffer().size())) return kWicErrFrame;
  // Bottom-up rows, exactly as the DIB holds them.
  if (!out.Write(in.pixels.data(), static_cast<size_t>(image))) return kWicErrFrame;
  return kWicOk;
}

}  // namespace kwimage
