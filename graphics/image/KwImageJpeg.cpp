// JPEG through libjpeg (the turbo build, which converts to BGR itself). libjpeg reports
// errors by longjmp, so the functions that call it keep every object with a destructor in
// their callers' frames.
#include <cstddef>
#include <cstdio>
// libjpeg's header needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

#include "foundation/KwProgress.h"
#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"

namespace kwimage {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
void ErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
void OutputMessage(j_common_ptr) {}

constexpr size_t kBufferSize = 1 << 16;

struct Source {
  jpeg_source_mgr pub;
  KwImageStream* stream;
  std::vector<JOCTET>* buffer;
};
void InitSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  size_t n = src->stream->Read(src->buffer->data(), kBufferSize);
  if (n == 0) {  // a truncated file ends as libjpeg's own readers end it: with an EOI marker
    (*src->buffer)[0] = 0xFF;
    (*src->buffer)[1] = JPEG_EOI;
    n = 2;
    WARNMS(cinfo, JWRN_JPEG_EOF);
  }
  src->pub.next_input_byte = src->buffer->data();
  src->pub.bytes_in_buffer = n;
  return TRUE;
}
void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  while (count > 0) {
    if (static_cast<size_t>(count) <= src->pub.bytes_in_buffer) {
      src->pub.next_input_byte += count;
      src->pub.bytes_in_buffer -= static_cast<size_t>(count);
      return;
    }
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    FillInput(cinfo);
  }
}
void TermSource(j_decompress_ptr) {}

struct Dest {
  jpeg_destination_mgr pub;
  KwImageStream* stream;
  std::vector<JOCTET>* buffer;
};
void InitDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Dest*>(cinfo->dest);
  d->pub.next_output_byte = d->buffer->data();
  d->pub.free_in_buffer = kBufferSize;
}
boolean EmptyOutput(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Dest*>(cinfo->dest);
  if (!d->stream->Write(d->buffer->data(), kBufferSize)) ERREXIT(cinfo, JERR_FILE_WRITE);
  InitDest(cinfo);
  return TRUE;
}
void TermDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Dest*>(cinfo->dest);
  const size_t n = kBufferSize - d->pub.free_in_buffer;
  if (n && !d->stream->Write(d->buffer->data(), n)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

struct JpegDecodeState {
  volatile int status = kWicErrInit;
  std::vector<uint8_t> scratch;
  std::vector<uint8_t> table;
};

double Dpi(int unit, unsigned density) { return unit == 1 ? density : unit == 2 ? density * 2.54 : 0; }

// The row reports of a coding call: the step mask for the row count first, then the rows r
// with (r & mask) == 1. True when the progress object asked to stop.
struct RowProgress {
  KwProgress* progress;
  uint32_t mask = 0;
  RowProgress(KwProgress* p, unsigned rows) : progress(p) {
    if (progress) mask = progress->GetStepMask(rows, 0);
  }
  bool Row(unsigned row, unsigned rows) const {
    return progress && (row & mask) == 1 && progress->SetPos(row, rows) != 0;
  }
};

void DecodeSteps(jpeg_decompress_struct& cinfo, ErrorManager& err, KwImageFrame& out, JpegDecodeState& st,
                 KwProgress* progress) {
  if (setjmp(err.jump)) return;
  jpeg_read_header(&cinfo, TRUE);
  st.status = kWicErrSize;
  if (cinfo.image_width == 0 || cinfo.image_height == 0) return;
  int bits = 24;
  bool cmyk = false;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo.out_color_space = JCS_GRAYSCALE;
      bits = 8;
      st.table = GreyTable(8);
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      bits = 32;
      cmyk = true;
      break;
    default:
      cinfo.out_color_space = JCS_EXT_BGR;
  }
  st.status = kWicErrNoMemory;
  // Bounded before libjpeg allocates its own buffers for the frame.
  if (!AllocFrame(out, cinfo.image_width, cinfo.image_height, bits, st.table.data(),
                  static_cast<uint32_t>(st.table.size() / 4)))
    return;
  st.status = kWicErrCopy;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height) return;
  const RowProgress rows(progress, cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    if (rows.Row(cinfo.output_scanline, cinfo.output_height)) {
      st.status = kWicErrCancelled;
      return;
    }
    JSAMPROW row = TopRow(out, static_cast<int>(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (cmyk) {
      // Adobe's files store inverted inks; ink times black gives the colour.
      const bool inverted = cinfo.saw_Adobe_marker;
      for (unsigned x = 0; x < cinfo.output_width; ++x) {
        uint8_t* p = row + 4 * x;
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        p[0] = static_cast<uint8_t>((y * k + 127) / 255);
        p[1] = static_cast<uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<uint8_t>((c * k + 127) / 255);
        p[3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  const double dx = Dpi(cinfo.density_unit, cinfo.X_density), dy = Dpi(cinfo.density_unit, cinfo.Y_density);
  if (dx > 0 && dy > 0) out.dpiX = dx, out.dpiY = dy;
  st.status = kWicOk;
}

int EncodeSteps(jpeg_compress_struct& cinfo, ErrorManager& err, const EncodeInput& in) {
  volatile int status = kWicErrFrameCount;
  if (setjmp(err.jump)) return status;
  cinfo.image_width = static_cast<JDIMENSION>(in.header.biWidth);
  cinfo.image_height = static_cast<JDIMENSION>(in.header.biHeight);
  cinfo.input_components = in.header.biBitCount / 8;
  cinfo.in_color_space = in.header.biBitCount == 32   ? JCS_EXT_BGRX
                         : in.header.biBitCount == 8 ? JCS_GRAYSCALE
                                                     : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(static_cast<int>(std::lround(in.quality * 100)), 1, 100), TRUE);
  if (in.jpegMode >= 0) {
    if ((in.jpegMode & 2) && cinfo.num_components > 1) {
      cinfo.comp_info[0].h_samp_factor = 1;
      cinfo.comp_info[0].v_samp_factor = 1;
    }
    if (in.jpegMode & 1) jpeg_simple_progression(&cinfo);
  }
  const double dx = in.DpiX(), dy = in.DpiY();
  if (dx > 0 && dy > 0 && dx < 65536 && dy < 65536) {
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(std::lround(dx));
    cinfo.Y_density = static_cast<UINT16>(std::lround(dy));
  }
  jpeg_start_compress(&cinfo, TRUE);
  status = kWicErrFrame;
  const RowProgress rows(in.progress, cinfo.image_height);
  while (cinfo.next_scanline < cinfo.image_height) {
    rows.Row(cinfo.next_scanline, cinfo.image_height);
    JSAMPROW row = const_cast<JSAMPROW>(in.TopRow(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  status = kWicErrSize;
  jpeg_finish_compress(&cinfo);
  return kWicOk;
}

}  // namespace

int DecodeJpeg(KwImageStream& in, KwImageFrame& out, KwProgress* progress) {
  uint8_t sig[3];
  if (in.Read(sig, 3) != 3 || sig[0] != 0xFF || sig[1] != 0xD8 || sig[2] != 0xFF)
    return Fail(kWicErrInit, "not a JPEG image");
  in.Seek(in.Tell() - 3);
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  jpeg_create_decompress(&cinfo);
  // libjpeg's own working memory is bounded too (progressive files keep every coefficient).
  cinfo.mem->max_memory_to_use = 1024L << 20;
  std::vector<JOCTET> buffer(kBufferSize);
  Source src{};
  src.pub.init_source = InitSource;
  src.pub.fill_input_buffer = FillInput;
  src.pub.skip_input_data = SkipInput;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = TermSource;
  src.stream = &in;
  src.buffer = &buffer;
  cinfo.src = &src.pub;
  JpegDecodeState st;
  DecodeSteps(cinfo, err, out, st, progress);
  jpeg_destroy_decompress(&cinfo);
  if (st.status != kWicOk) {
    out.dib.clear();
    if (st.status == kWicErrCancelled)
      Fail(st.status, "the JPEG decode was cancelled");
    else if (st.status != kWicErrNoMemory)
      Fail(st.status, "the JPEG image is broken or of an unsupported kind");
    return st.status;
  }
  return kWicOk;
}

int EncodeJpeg(const EncodeInput& in, KwImageStream& out) {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  jpeg_create_compress(&cinfo);
  std::vector<JOCTET> buffer(kBufferSize);
  Dest dest{};
  dest.pub.init_destination = InitDest;
  dest.pub.empty_output_buffer = EmptyOutput;
  dest.pub.term_destination = TermDest;
  dest.stream = &out;
  dest.buffer = &buffer;
  cinfo.dest = &dest.pub;
  const int status = EncodeSteps(cinfo, err, in);
  jpeg_destroy_compress(&cinfo);
  return status;
}

}  // namespace kwimage
