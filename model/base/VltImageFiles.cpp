#include "model/base/VltImageFiles.h"

#include "graphics/image/KwWIC.h"
#include "platform/KwLastError.h"

namespace {

// An indexed DIB (1, 4 or 8 bits) as a 24-bit one, for encoders that take true colour.
PackedDib ExpandIndexed(const PackedDib& dib) {
  if (!ViewDib(&dib)) return {};
  const BITMAPINFOHEADER h = DibHeader(dib);
  const int bits = h.biBitCount;
  const uint8_t* table = dib.data() + 40;
  std::span<const uint8_t> rows = DibBits(&dib);
  // The colour table is what lies between the header and the rows.
  const uint32_t colors = static_cast<uint32_t>((rows.data() - table) / 4);
  const int width = h.biWidth;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  PackedDib out = NewDib(&h, width, height, 24, nullptr, 0, 0);
  if (out.empty()) return {};
  const uint32_t stride = DibRowBytes(static_cast<uint32_t>(width) * static_cast<uint32_t>(bits));
  for (int y = 0; y < height; ++y) {
    // Output rows are bottom-up; a top-down source is turned over on the way.
    const int srcRow = h.biHeight < 0 ? height - 1 - y : y;
    const uint8_t* src = rows.data() + static_cast<size_t>(srcRow) * stride;
    uint8_t* dst = DibRow(out, y);
    for (int x = 0; x < width; ++x) {
      uint32_t index = 0;
      if (bits == 8)
        index = src[x];
      else if (bits == 4)
        index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
      else
        index = (src[x >> 3] >> (7 - (x & 7))) & 1;
      const uint8_t* q = index < colors ? table + index * 4 : nullptr;
      dst[x * 3 + 0] = q ? q[0] : 0;
      dst[x * 3 + 1] = q ? q[1] : 0;
      dst[x * 3 + 2] = q ? q[2] : 0;
    }
  }
  return out;
}

class BuiltInCodec : public VltImageFileCodec {
 public:
  PackedDib Load(const KwString& path) override {
    KwWIC wic;
    return wic.LoadFile(path);
  }
  bool Save(const PackedDib& dib, const KwString& path, int32_t) override {
    if (dib.size() < 40) {
      KwSetLastError(kKwErrBadArgument, u"no picture to write");
      return false;
    }
    KwWIC wic;
    const BITMAPINFOHEADER h = DibHeader(dib);
    if (h.biBitCount <= 8) {
      PackedDib wide = ExpandIndexed(dib);
      if (wide.empty()) {
        KwSetLastError(kKwErrBadFormat, u"the picture cannot be converted for writing");
        return false;
      }
      return wic.SaveDib(&wide, path, 0.9);
    }
    return wic.SaveDib(&dib, path, 0.9);
  }
};

VltImageFileCodec* g_codec = nullptr;

}  // namespace

VltImageFileCodec& VltGetImageFileCodec() {
  static BuiltInCodec builtIn;
  return g_codec ? *g_codec : builtIn;
}

VltImageFileCodec* VltSetImageFileCodec(VltImageFileCodec* codec) {
  VltImageFileCodec* previous = g_codec;
  g_codec = codec;
  return previous;
}
