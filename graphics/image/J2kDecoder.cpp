// JPEG 2000 (".jp2" files and raw codestreams) through openjpeg, as the second decoder's
// JPEG 2000 entries: size information, and reads of a region at a power-of-two factor.
// Reductions use openjpeg's resolution levels, enlargements repeat pixels.
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/image/ExtRaster.h"
#include "graphics/image/KwImageCodecs.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"

namespace {

void Quiet(const char*, void*) {}

// A codec with its stream, header read. Frees everything on destruction.
struct J2kFile {
  opj_stream_t* stream = nullptr;
  opj_codec_t* codec = nullptr;
  opj_image_t* image = nullptr;

  ~J2kFile() {
    if (image) opj_image_destroy(image);
    if (codec) opj_destroy_codec(codec);
    if (stream) opj_stream_destroy(stream);
  }

  bool Open(const char* path) {
    FILE* f = path && *path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
      KwSetLastError(kKwErrBadArgument, "the JPEG 2000 file cannot be opened");
      return false;
    }
    unsigned char magic[12] = {};
    const size_t n = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    static constexpr unsigned char kJp2[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
    OPJ_CODEC_FORMAT format;
    if (n == 12 && std::memcmp(magic, kJp2, 12) == 0)
      format = OPJ_CODEC_JP2;
    else if (n >= 4 && magic[0] == 0xFF && magic[1] == 0x4F && magic[2] == 0xFF && magic[3] == 0x51)
      format = OPJ_CODEC_J2K;
    else
      return Bad();
    stream = opj_stream_create_default_file_stream(path, OPJ_TRUE);
    codec = opj_create_decompress(format);
    if (!stream || !codec) return Bad();
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec, &params) || !opj_read_header(stream, codec, &image) || !image) return Bad();
    if (image->numcomps == 0 || image->x1 <= image->x0 || image->y1 <= image->y0 || image->x1 - image->x0 > INT32_MAX ||
        image->y1 - image->y0 > INT32_MAX)
      return Bad();
    return true;
  }
  static bool Bad() {
    KwSetLastError(kKwErrBadFormat, "the JPEG 2000 image is broken or of an unsupported kind");
    return false;
  }
  int Width() const { return static_cast<int>(image->x1 - image->x0); }
  int Height() const { return static_cast<int>(image->y1 - image->y0); }
  int BytesPerPixel() const { return image->numcomps >= 4 ? 4 : image->numcomps >= 3 ? 3 : 1; }
};

uint8_t To8(const opj_image_comp_t& c, int v) {
  if (c.sgnd) v += 1 << (c.prec - 1);
  if (c.prec > 8)
    v >>= c.prec - 8;
  else if (c.prec < 8 && c.prec > 0)
    v = v * 255 / ((1 << c.prec) - 1);
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

int J2kReadInfo(const char* path, ExtRaster2Size* size, ExtRaster2Geo* geo) {
  J2kFile j;
  if (!j.Open(path)) return 0;
  if (size) *size = {j.Width(), j.Height(), j.BytesPerPixel()};
  // No georeference is read from the file; the caller's world file or control points apply.
  if (geo) geo->fill(0);
  return 1;
}

int J2kRead(const char* path, PackedDib* dib, int left, int top, double scale, ExtRasterProgressFn progress) {
  if (!dib || dib->size() < 40 || !(scale > 0)) return 0;
  BITMAPINFOHEADER h;
  KwBinaryReader r(std::span<const uint8_t>(dib->data(), 40));
  h.Read(r);
  const int outW = h.biWidth, outH = h.biHeight, bpp = h.biBitCount / 8;
  if (outW <= 0 || outH <= 0 || (bpp != 1 && bpp != 3 && bpp != 4)) return 0;
  const size_t table = h.biBitCount <= 8 ? 4u << h.biBitCount : 0;
  const uint32_t stride = DibRowBytes(static_cast<uint32_t>(outW) * h.biBitCount);
  if (dib->size() < 40 + table + static_cast<size_t>(stride) * outH) return 0;
  if (progress && progress(0)) return 0;

  J2kFile j;
  if (!j.Open(path)) return 0;
  const int imgW = j.Width(), imgH = j.Height();
  // The image area the output covers, clipped to the image.
  const int x0 = std::clamp(left, 0, imgW), y0 = std::clamp(top, 0, imgH);
  const int x1 = static_cast<int>(std::min<double>(imgW, std::ceil(left + outW / scale)));
  const int y1 = static_cast<int>(std::min<double>(imgH, std::ceil(top + outH / scale)));
  if (x1 <= x0 || y1 <= y0) return 0;
  int reduce = scale < 1 ? static_cast<int>(std::lround(std::log2(1 / scale))) : 0;
  reduce = std::max(0, reduce);
  // openjpeg keeps a factor it refuses (more levels than the image has) and decodes with it
  // regardless, reading outside its resolution tables; so the last call made must be one it
  // accepted, down to factor 0 (full resolution) for an image without reduced levels.
  while (!opj_set_decoded_resolution_factor(j.codec, static_cast<OPJ_UINT32>(reduce))) {
    if (reduce == 0) return J2kFile::Bad(), 0;
    --reduce;
  }
  const uint64_t areaPixels = static_cast<uint64_t>(x1 - x0) * (y1 - y0) >> (2 * reduce);
  if (areaPixels > KwImagePixelLimit()) {
    KwSetLastError(kKwErrTooLarge, "the JPEG 2000 region is larger than the image size limit");
    return 0;
  }
  if (!opj_set_decode_area(j.codec, j.image, static_cast<OPJ_INT32>(j.image->x0 + x0),
                           static_cast<OPJ_INT32>(j.image->y0 + y0), static_cast<OPJ_INT32>(j.image->x0 + x1),
                           static_cast<OPJ_INT32>(j.image->y0 + y1)) ||
      !opj_decode(j.codec, j.stream, j.image) || !opj_end_decompress(j.codec, j.stream))
    return J2kFile::Bad(), 0;

  const opj_image_t& img = *j.image;
  const int comps = std::min<int>(static_cast<int>(img.numcomps), 4);
  for (int c = 0; c < comps; ++c)
    if (!img.comps[c].data || img.comps[c].w == 0 || img.comps[c].h == 0 || img.comps[c].prec == 0 ||
        img.comps[c].prec > 31)
      return J2kFile::Bad(), 0;
  const bool ycc = img.color_space == OPJ_CLRSPC_SYCC && comps >= 3;
  // Output pixel -> image pixel -> the component's own grid (reduced and subsampled).
  auto sample = [&](int c, int ix, int iy) {
    const opj_image_comp_t& k = img.comps[c];
    const int64_t cx = std::clamp<int64_t>(((ix - x0) >> reduce) / std::max<OPJ_UINT32>(k.dx, 1), 0, k.w - 1);
    const int64_t cy = std::clamp<int64_t>(((iy - y0) >> reduce) / std::max<OPJ_UINT32>(k.dy, 1), 0, k.h - 1);
    return k.data[cy * k.w + cx];
  };
  uint8_t* rows = dib->data() + 40 + table;
  for (int oy = 0; oy < outH; ++oy) {
    const int iy = std::min(y1 - 1, static_cast<int>(top + oy / scale));
    uint8_t* row = rows + static_cast<size_t>(stride) * (outH - 1 - oy);
    for (int ox = 0; ox < outW; ++ox) {
      const int ix = std::min(x1 - 1, static_cast<int>(left + ox / scale));
      uint8_t* p = row + static_cast<size_t>(ox) * bpp;
      if (bpp == 1) {
        p[0] = To8(img.comps[0], sample(0, ix, iy));
        continue;
      }
      uint8_t rgb[3];
      if (ycc) {
        const double y = To8(img.comps[0], sample(0, ix, iy));
        const double cb = To8(img.comps[1], sample(1, ix, iy)) - 128.0;
        const double cr = To8(img.comps[2], sample(2, ix, iy)) - 128.0;
        rgb[0] = static_cast<uint8_t>(std::clamp(std::lround(y + 1.402 * cr), 0L, 255L));
        rgb[1] = static_cast<uint8_t>(std::clamp(std::lround(y - 0.344136 * cb - 0.714136 * cr), 0L, 255L));
        rgb[2] = static_cast<uint8_t>(std::clamp(std::lround(y + 1.772 * cb), 0L, 255L));
      } else {
        for (int c = 0; c < 3; ++c)
          rgb[c] = To8(img.comps[std::min(c, comps - 1)], sample(std::min(c, comps - 1), ix, iy));
      }
      p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
      if (bpp == 4) p[3] = comps >= 4 ? To8(img.comps[3], sample(3, ix, iy)) : 255;
    }
  }
  if (progress) progress(100);
  return 1;
}
