// WebP through libwebp. The format has no streaming reader in libwebp's simple interface,
// so the file is read whole (it is compressed; the bitmap is larger anyway).
#include <webp/decode.h>
#include <webp/encode.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"

namespace kwimage {

int DecodeWebp(KwImageStream& in, KwImageFrame& out) {
  uint8_t sig[12];
  if (in.Read(sig, 12) != 12 || std::memcmp(sig, "RIFF", 4) != 0 || std::memcmp(sig + 8, "WEBP", 4) != 0)
    return Fail(kWicErrInit, "not a WebP image");
  in.Seek(in.Tell() - 12);
  std::vector<uint8_t> bytes;
  if (!in.ReadRest(bytes, 0xFFFFFFFFull)) return Fail(kWicErrInit, "the WebP image cannot be read");
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
    return Fail(kWicErrInit, "the WebP image is broken");
  if (features.width <= 0 || features.height <= 0) return Fail(kWicErrSize, "the WebP image is broken");
  const int bits = features.has_alpha ? 32 : 24;
  if (!AllocFrame(out, features.width, features.height, bits)) return kWicErrNoMemory;
  // libwebp writes top-down rows; starting at the picture's top row (the DIB's last) with a
  // negative stride is not allowed, so the rows are decoded in place and turned afterwards.
  const BITMAPINFOHEADER h = DibHeader(out.dib);
  const int stride = static_cast<int>(DibRowBytes(static_cast<uint32_t>(h.biWidth) * bits));
  uint8_t* rows = out.dib.data() + 40;
  const size_t size = static_cast<size_t>(stride) * features.height;
  const uint8_t* ok = bits == 32 ? WebPDecodeBGRAInto(bytes.data(), bytes.size(), rows, size, stride)
                                 : WebPDecodeBGRInto(bytes.data(), bytes.size(), rows, size, stride);
  if (!ok) {
    out.dib.clear();
    return Fail(kWicErrCopy, "the WebP image is broken");
  }
  std::vector<uint8_t> scratch(static_cast<size_t>(stride));
  for (int i = 0, j = features.height - 1; i < j; ++i, --j) {
    std::memcpy(scratch.data(), rows + static_cast<size_t>(i) * stride, stride);
    std::memcpy(rows + static_cast<size_t>(i) * stride, rows + static_cast<size_t>(j) * stride, stride);
    std::memcpy(rows + static_cast<size_t>(j) * stride, scratch.data(), stride);
  }
  return kWicOk;
}

int EncodeWebp(const EncodeInput& in, KwImageStream& out) {
  const int w = in.header.biWidth, h = in.header.biHeight;
  if (w > WEBP_MAX_DIMENSION || h > WEBP_MAX_DIMENSION) return kWicErrFrameCount;
  const int bpp = in.header.biBitCount / 8;
  // The picture's top row is the DIB's last: hand libwebp a copy in top-down order.
  std::vector<uint8_t> top(static_cast<size_t>(w) * bpp * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&top[static_cast<size_t>(y) * w * bpp], in.TopRow(y), static_cast<size_t>(w) * bpp);
  uint8_t* encoded = nullptr;
  const float q = in.quality * 100.0f;
  const size_t size = bpp == 4 ? WebPEncodeBGRA(top.data(), w, h, w * bpp, q, &encoded)
                               : WebPEncodeBGR(top.data(), w, h, w * bpp, q, &encoded);
  if (!size) {
    WebPFree(encoded);
    return kWicErrFrame;
  }
  const bool ok = out.Write(encoded, size);
  WebPFree(encoded);
  return ok ? kWicOk : kWicErrSize;
}

}  // namespace kwimage
