// PNG through libpng. libpng reports errors by longjmp, so the functions that call it keep
// every object with a destructor in their callers' frames.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <vector>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"

namespace kwimage {
namespace {

void ReadData(png_structp png, png_bytep data, size_t size) {
  auto* s = static_cast<KwImageStream*>(png_get_io_ptr(png));
  if (s->Read(data, size) != size) png_error(png, "truncated");
}
void WriteData(png_structp png, png_bytep data, size_t size) {
  auto* s = static_cast<KwImageStream*>(png_get_io_ptr(png));
  if (!s->Write(data, size)) png_error(png, "write failed");
}
void Flush(png_structp) {}
void Quiet(png_structp, png_const_charp) {}
// Errors end the decode silently (libpng's default handler would print them first).
[[noreturn]] void Stop(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The transparency word of a picture whose tRNS chunk names one fully transparent colour:
// the first table entry of alpha 0, or the one grey level or colour (16-bit samples by
// their high byte, as the rows are read).
uint32_t TransparentColour(png_structp png, png_infop info, int colorType, int depth) {
  png_bytep alpha = nullptr;
  int count = 0;
  png_color_16p colour = nullptr;
  if (!png_get_tRNS(png, info, &alpha, &count, &colour)) return 0;
  const auto sample = [depth](png_uint_16 v) { return uint32_t(depth == 16 ? v >> 8 : v) & 0xFF; };
  switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
      for (int i = 0; alpha && i < count; ++i)
        if (alpha[i] == 0) return 0x80000000u | uint32_t(i);
      return 0;
    case PNG_COLOR_TYPE_GRAY:
      return colour ? 0x80000000u | sample(colour->gray) : 0;
    case PNG_COLOR_TYPE_RGB:
      return colour ? 0x80000000u | sample(colour->blue) << 16 | sample(colour->green) << 8 | sample(colour->red) : 0;
    default:
      return 0;
  }
}

struct PngDecodeState {
  int status = kWicErrInit;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> table;
};

// Steps that may longjmp; `st.status` says how far it got.
void DecodeSteps(png_structp png, png_infop info, KwImageFrame& out, PngDecodeState& st) {
  if (setjmp(png_jmpbuf(png))) return;
  png_read_info(png, info);
  st.status = kWicErrSize;
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  if (!png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr)) return;
  st.status = kWicErrFormatRefused;
  int bits = 0;
  std::vector<uint8_t>& table = st.table;
  if (depth == 16) png_set_strip_16(png);
  switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE: {
      png_colorp palette = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &palette, &count);
      table.assign(4 * count, 0);
      for (int i = 0; i < count; ++i) {
        table[4 * i] = palette[i].blue;
        table[4 * i + 1] = palette[i].green;
        table[4 * i + 2] = palette[i].red;
      }
      bits = depth;
      break;
    }
    case PNG_COLOR_TYPE_GRAY:
      bits = depth == 16 ? 8 : depth;
      table = GreyTable(bits);
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_gray_to_rgb(png);
      png_set_bgr(png);
      bits = 32;
      break;
    case PNG_COLOR_TYPE_RGB:
      png_set_bgr(png);
      bits = 24;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_bgr(png);
      bits = 32;
      break;
    default:
      return;
  }
  out.transparency = TransparentColour(png, info, colorType, depth);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  st.status = kWicErrNoMemory;
  if (!AllocFrame(out, width, height, bits, table.data(), static_cast<uint32_t>(table.size() / 4))) return;
  st.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) st.rows[y] = TopRow(out, static_cast<int>(y));
  st.status = kWicErrCopy;
  png_read_image(png, st.rows.data());
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX && resY) {
    out.dpiX = resX * 0.0254;
    out.dpiY = resY * 0.0254;
  }
  st.status = kWicOk;
}

struct PngEncodeState {
  std::vector<uint8_t> row;
};

int EncodeSteps(png_structp png, png_infop info, const EncodeInput& in, PngEncodeState&) {
  volatile int status = kWicErrFrameCount;
  if (setjmp(png_jmpbuf(png))) return status;
  const int bpp = in.header.biBitCount / 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(in.header.biWidth), static_cast<png_uint_32>(in.header.biHeight), 8,
               bpp == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (in.header.biXPelsPerMeter > 0 && in.header.biYPelsPerMeter > 0)
    png_set_pHYs(png, info, static_cast<png_uint_32>(in.header.biXPelsPerMeter),
                 static_cast<png_uint_32>(in.header.biYPelsPerMeter), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_set_bgr(png);
  status = kWicErrFrame;
  for (int y = 0; y < in.header.biHeight; ++y) png_write_row(png, const_cast<png_bytep>(in.TopRow(y)));
  png_write_end(png, info);
  return kWicOk;
}

}  // namespace

int DecodePng(KwImageStream& in, KwImageFrame& out) {
  png_byte sig[8];
  if (in.Read(sig, 8) != 8 || png_sig_cmp(sig, 0, 8)) return Fail(kWicErrInit, "not a PNG image");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Stop, Quiet);
  if (!png) return kWicErrCreate;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return kWicErrCreate;
  }
  const uint64_t limit = KwImagePixelLimit();
  png_set_user_limits(png, static_cast<png_uint_32>(std::min<uint64_t>(limit, PNG_USER_WIDTH_MAX)),
                      static_cast<png_uint_32>(std::min<uint64_t>(limit, PNG_USER_HEIGHT_MAX)));
  png_set_chunk_malloc_max(png, 8u << 20);
  png_set_read_fn(png, &in, ReadData);
  png_set_sig_bytes(png, 8);
  PngDecodeState st;
  DecodeSteps(png, info, out, st);
  png_destroy_read_struct(&png, &info, nullptr);
  if (st.status != kWicOk) {
    out.dib.clear();
    if (st.status != kWicErrNoMemory) Fail(st.status, "the PNG image is broken or of an unsupported kind");
  }
  return st.status;
}

int EncodePng(const EncodeInput& in, KwImageStream& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Stop, Quiet);
  if (!png) return kWicErrCreate;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return kWicErrCreate;
  }
  png_set_write_fn(png, &out, WriteData, Flush);
  PngEncodeState st;
  const int status = EncodeSteps(png, info, in, st);
  png_destroy_write_struct(&png, &info);
  return status;
}

}  // namespace kwimage
