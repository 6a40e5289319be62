#include "raster/kit/KitJ2k.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "raster/kit/KitImage.h"

namespace {

struct MemoryOut {
  std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

OPJ_SIZE_T WriteFn(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* m = static_cast<MemoryOut*>(user);
  if (m->pos + n > m->bytes->size()) m->bytes->resize(m->pos + n);
  std::memcpy(m->bytes->data() + m->pos, buffer, n);
  m->pos += n;
  return n;
}
OPJ_OFF_T SkipFn(OPJ_OFF_T n, void* user) {
  auto* m = static_cast<MemoryOut*>(user);
  if (OPJ_OFF_T(m->pos) + n < 0) return -1;
  m->pos = size_t(OPJ_OFF_T(m->pos) + n);
  if (m->pos > m->bytes->size()) m->bytes->resize(m->pos);
  return n;
}
OPJ_BOOL SeekFn(OPJ_OFF_T at, void* user) {
  auto* m = static_cast<MemoryOut*>(user);
  if (at < 0) return OPJ_FALSE;
  m->pos = size_t(at);
  if (m->pos > m->bytes->size()) m->bytes->resize(m->pos);
  return OPJ_TRUE;
}
void Quiet(const char*, void*) {}

}  // namespace

int32_t KitWriteJ2k(const PackedDib& dib, int32_t ratio, bool jp2, std::vector<uint8_t>& out) {
  auto view = ViewDib(&dib);
  if (!view || view->BitCount() != 24 || view->header.biHeight <= 0) return kKitErrUnsupported;
  const int w = view->Width(), h = view->Height();
  opj_image_cmptparm_t parts[3];
  std::memset(parts, 0, sizeof parts);
  for (auto& p : parts) {
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(w), p.h = OPJ_UINT32(h);
    p.prec = 8;
  }
  std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(opj_image_create(3, parts, OPJ_CLRSPC_SRGB),
                                                             opj_image_destroy);
  if (!image) return kKitErrNoMemory;
  image->x1 = OPJ_UINT32(w), image->y1 = OPJ_UINT32(h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = view->StoredRow(h - 1 - y);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) image->comps[c].data[size_t(y) * size_t(w) + size_t(x)] = row[3 * x + 2 - c];
  }
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = ratio >= 1 ? float(ratio) : 0.0f;  // 0: lossless
  params.cp_disto_alloc = 1;
  params.irreversible = ratio > 1 ? 1 : 0;
  params.tcp_mct = 1;
  params.numresolution = std::max(1, std::min(6, int(std::min(w, h) > 64 ? 6 : 1)));
  std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K),
                                                             opj_destroy_codec);
  if (!codec) return kKitErrNoMemory;
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  if (!opj_setup_encoder(codec.get(), &params, image.get())) return kKitErrWrite;
  out.clear();
  MemoryOut memory{&out};
  std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(opj_stream_create(1 << 16, OPJ_FALSE),
                                                                opj_stream_destroy);
  if (!stream) return kKitErrNoMemory;
  opj_stream_set_user_data(stream.get(), &memory, nullptr);
  opj_stream_set_write_function(stream.get(), WriteFn);
  opj_stream_set_skip_function(stream.get(), SkipFn);
  opj_stream_set_seek_function(stream.get(), SeekFn);
  const bool ok = opj_start_compress(codec.get(), image.get(), stream.get()) &&
                  opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
  return ok ? kKitOk : kKitErrWrite;
}
