// HEIF (".heic") through libheif: the primary picture decoded to 24-bit BGR (or 32-bit with
// its alpha), and 24- or 32-bit pictures encoded with HEVC.
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"

namespace kwimage {
namespace {

struct HeifContext {
  heif_context* ctx = heif_context_alloc();
  ~HeifContext() {
    if (ctx) heif_context_free(ctx);
  }
};

heif_error WriteToStream(heif_context*, const void* data, size_t size, void* user) {
  const bool ok = static_cast<KwImageStream*>(user)->Write(data, size);
  return heif_error{ok ? heif_error_Ok : heif_error_Encoding_error, heif_suberror_Unspecified, ok ? "" : "write failed"};
}

}  // namespace

int DecodeHeif(KwImageStream& in, KwImageFrame& out) {
  std::vector<uint8_t> bytes;
  if (!in.ReadRest(bytes, uint64_t(1) << 31) || bytes.size() < 12 || std::memcmp(&bytes[4], "ftyp", 4) != 0)
    return Fail(kWicErrInit, "not a HEIF image");
  HeifContext c;
  if (!c.ctx) return kWicErrCreate;
  if (heif_context_read_from_memory_without_copy(c.ctx, bytes.data(), bytes.size(), nullptr).code != heif_error_Ok)
    return Fail(kWicErrInit, "not a HEIF image");
  heif_image_handle* handle = nullptr;
  if (heif_context_get_primary_image_handle(c.ctx, &handle).code != heif_error_Ok)
    return Fail(kWicErrFrameCount, "the HEIF image has no picture");
  std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> owned(handle, heif_image_handle_release);
  const int w = heif_image_handle_get_width(handle), h = heif_image_handle_get_height(handle);
  const bool alpha = heif_image_handle_has_alpha_channel(handle);
  if (w <= 0 || h <= 0) return Fail(kWicErrSize, "the HEIF image has no size");
  if (uint64_t(w) * uint64_t(h) > KwImagePixelLimit()) return kWicErrNoMemory;
  heif_image* image = nullptr;
  if (heif_decode_image(handle, &image, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
          .code != heif_error_Ok)
    return Fail(kWicErrFrame, "the HEIF image is broken");
  std::unique_ptr<heif_image, void (*)(const heif_image*)> decoded(image, heif_image_release);
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  if (!plane) return Fail(kWicErrCopy, "the HEIF image is broken");
  const int bpp = alpha ? 4 : 3;
  if (!AllocFrame(out, w, h, bpp * 8)) return kWicErrNoMemory;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = TopRow(out, y);
    std::memcpy(row, plane + size_t(y) * size_t(stride), size_t(w) * size_t(bpp));
    SwapRedBlue(row, w, bpp);
  }
  return kWicOk;
}

int EncodeHeif(const EncodeInput& in, KwImageStream& out) {
  HeifContext c;
  if (!c.ctx) return kWicErrCreate;
  heif_encoder* encoder = nullptr;
  if (heif_context_get_encoder_for_format(c.ctx, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
    Fail(kWicErrCreate, "no HEVC encoder for HEIF images is available");
    return kWicErrCreate;
  }
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> ownedEncoder(encoder, heif_encoder_release);
  heif_encoder_set_lossy_quality(encoder, int(in.quality * 100 + 0.5f));
  const int w = in.header.biWidth, h = in.header.biHeight, bpp = in.header.biBitCount / 8;
  heif_image* image = nullptr;
  if (heif_image_create(w, h, heif_colorspace_RGB, bpp == 4 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                        &image)
          .code != heif_error_Ok)
    return kWicErrNoMemory;
  std::unique_ptr<heif_image, void (*)(const heif_image*)> owned(image, heif_image_release);
  if (heif_image_add_plane(image, heif_channel_interleaved, w, h, 8).code != heif_error_Ok) return kWicErrNoMemory;
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = plane + size_t(y) * size_t(stride);
    std::memcpy(row, in.TopRow(y), size_t(w) * size_t(bpp));
    SwapRedBlue(row, w, bpp);
  }
  if (heif_context_encode_image(c.ctx, image, encoder, nullptr, nullptr).code != heif_error_Ok)
    return Fail(kWicErrFrame, "the HEIF image could not be encoded");
  heif_writer writer{1, WriteToStream};
  if (heif_context_write(c.ctx, &writer, &out).code != heif_error_Ok) return kWicErrSize;
  return kWicOk;
}

}  // namespace kwimage
