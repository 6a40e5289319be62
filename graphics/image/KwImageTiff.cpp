// TIFF through libtiff. Plain stripped images of 8- and 16-bit samples (RGB, grey, palette)
// are read row by row into the bitmap's own form; everything else libtiff can turn into
// RGBA (tiles, YCbCr, CMYK, planar files, odd sample sizes) goes through its RGBA reader in
// bands, so no second whole-image buffer is held.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/image/GeoTiffTags.h"
#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"

namespace kwimage {
namespace {

tsize_t ReadProc(thandle_t h, tdata_t buf, tsize_t size) {
  return static_cast<tsize_t>(static_cast<KwImageStream*>(h)->Read(buf, static_cast<size_t>(size)));
}
tsize_t WriteProc(thandle_t h, tdata_t buf, tsize_t size) {
  return static_cast<KwImageStream*>(h)->Write(buf, static_cast<size_t>(size)) ? size : -1;
}
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<KwImageStream*>(h);
  uint64_t base = whence == SEEK_CUR ? s->Tell() : whence == SEEK_END ? s->Size() : 0;
  const uint64_t pos = base + off;
  return s->Seek(pos) ? pos : static_cast<toff_t>(-1);
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<KwImageStream*>(h)->Size(); }
int MapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapProc(thandle_t, tdata_t, toff_t) {}
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TIFF* OpenTiffStream(KwImageStream& s, const char* mode) {
  RegisterGeoTiffTagTypes();
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, QuietHandler, nullptr);
  // One strip or tile buffer never needs more than the largest bitmap we accept.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts,
                                      static_cast<tmsize_t>(std::min<uint64_t>(KwImagePixelLimit() * 8, 1ull << 31)));
  TIFF* tif = TIFFClientOpenExt("image", mode, &s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, opts);
  TIFFOpenOptionsFree(opts);
  return tif;
}

namespace {

struct Layout {
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG,
           format = SAMPLEFORMAT_UINT, extra = 0;
};

// The bitmap bit count of a file read row by row, or 0 when it needs the RGBA reader.
int DirectBits(TIFF* tif, const Layout& l) {
  if (TIFFIsTiled(tif) || l.planar != PLANARCONFIG_CONTIG || l.format != SAMPLEFORMAT_UINT) return 0;
  const bool wide = l.bits == 8 || l.bits == 16;
  switch (l.photometric) {
    case PHOTOMETRIC_RGB:
      if (!wide) return 0;
      return l.spp == 3 ? 24 : l.spp == 4 && l.extra == 1 ? 32 : 0;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
      if (l.spp == 1) return l.bits == 16 ? 8 : l.bits <= 8 && (l.bits & (l.bits - 1)) == 0 ? l.bits : 0;
      return l.spp == 2 && l.extra == 1 && wide && l.photometric == PHOTOMETRIC_MINISBLACK ? 32 : 0;
    case PHOTOMETRIC_PALETTE:
      return l.spp == 1 && (l.bits == 1 || l.bits == 2 || l.bits == 4 || l.bits == 8) ? l.bits : 0;
    default:
      return 0;
  }
}

// Scanline samples of 8 or 16 bits to the bitmap row.
void ConvertRow(const uint8_t* in, uint8_t* out, const Layout& l, int bits) {
  const uint32_t w = l.width;
  const int step = l.bits / 8;
  // Host-order 16-bit samples: the high byte is the sample's top eight bits.
  auto sample = [&](size_t i) -> uint8_t {
    if (step == 1) return in[i];
    uint16_t v;
    std::memcpy(&v, in + 2 * i, 2);
    return static_cast<uint8_t>(v >> 8);
  };
  if (bits == 24) {
    for (uint32_t x = 0; x < w; ++x) {
      out[3 * x] = sample(3 * x + 2), out[3 * x + 1] = sample(3 * x + 1), out[3 * x + 2] = sample(3 * x);
    }
  } else if (bits == 32 && l.spp == 4) {
    for (uint32_t x = 0; x < w; ++x) {
      out[4 * x] = sample(4 * x + 2), out[4 * x + 1] = sample(4 * x + 1), out[4 * x + 2] = sample(4 * x);
      out[4 * x + 3] = sample(4 * x + 3);
    }
  } else if (bits == 32) {  // grey and alpha
    for (uint32_t x = 0; x < w; ++x) {
      out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = sample(2 * x);
      out[4 * x + 3] = sample(2 * x + 1);
    }
  } else if (l.bits == 16) {
    for (uint32_t x = 0; x < w; ++x) out[x] = sample(x);
  } else {
    std::memcpy(out, in, (static_cast<size_t>(w) * bits + 7) / 8);
  }
}

struct TiffState {
  std::vector<uint8_t> table;
  std::vector<uint8_t> line;
  std::vector<uint32_t> band;
};

int ReadDirect(TIFF* tif, const Layout& l, int bits, KwImageFrame& out, TiffState& st) {
  if (l.photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) return kWicErrFormatRefused;
    const int n = 1 << l.bits;
    st.table.assign(4 * n, 0);
    for (int i = 0; i < n; ++i) {
      st.table[4 * i] = static_cast<uint8_t>(b[i] >> 8);
      st.table[4 * i + 1] = static_cast<uint8_t>(g[i] >> 8);
      st.table[4 * i + 2] = static_cast<uint8_t>(r[i] >> 8);
    }
  } else if (bits <= 8) {
    st.table = GreyTable(bits, l.photometric == PHOTOMETRIC_MINISWHITE);
  }
  if (!AllocFrame(out, l.width, l.height, bits, st.table.data(), static_cast<uint32_t>(st.table.size() / 4)))
    return kWicErrNoMemory;
  const uint64_t need = (static_cast<uint64_t>(l.width) * l.bits * l.spp + 7) / 8;
  const tmsize_t size = TIFFScanlineSize(tif);
  if (size <= 0 || static_cast<uint64_t>(size) < need) return kWicErrCopy;
  st.line.assign(static_cast<size_t>(size), 0);
  for (uint32_t y = 0; y < l.height; ++y) {
    if (TIFFReadScanline(tif, st.line.data(), y, 0) < 0) return kWicErrCopy;
    ConvertRow(st.line.data(), TopRow(out, static_cast<int>(y)), l, bits);
  }
  return kWicOk;
}

int ReadRgba(TIFF* tif, const Layout& l, KwImageFrame& out, TiffState& st) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) return kWicErrFormatRefused;
  TIFFRGBAImage img{};
  if (!TIFFRGBAImageBegin(&img, tif, 0, message)) return kWicErrFormatRefused;
  const int bits = l.extra > 0 ? 32 : 24;
  int status = kWicOk;
  if (!AllocFrame(out, l.width, l.height, bits)) {
    status = kWicErrNoMemory;
  } else {
    img.req_orientation = ORIENTATION_TOPLEFT;
    const uint32_t bandRows =
        std::max<uint32_t>(1, std::min<uint32_t>(l.height, (1u << 22) / std::max<uint32_t>(l.width, 1)));
    st.band.assign(static_cast<size_t>(bandRows) * l.width, 0);
    for (uint32_t y = 0; y < l.height && status == kWicOk; y += bandRows) {
      const uint32_t rows = std::min(bandRows, l.height - y);
      img.row_offset = static_cast<int>(y);
      img.col_offset = 0;
      if (!TIFFRGBAImageGet(&img, st.band.data(), l.width, rows)) {
        status = kWicErrCopy;
        break;
      }
      for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* o = TopRow(out, static_cast<int>(y + r));
        const uint32_t* p = st.band.data() + static_cast<size_t>(r) * l.width;
        for (uint32_t x = 0; x < l.width; ++x, o += bits / 8) {
          o[0] = static_cast<uint8_t>(TIFFGetB(p[x]));
          o[1] = static_cast<uint8_t>(TIFFGetG(p[x]));
          o[2] = static_cast<uint8_t>(TIFFGetR(p[x]));
          if (bits == 32) o[3] = static_cast<uint8_t>(TIFFGetA(p[x]));
        }
      }
    }
  }
  TIFFRGBAImageEnd(&img);
  return status;
}

}  // namespace

int DecodeTiff(KwImageStream& in, KwImageFrame& out) {
  uint8_t sig[4];
  if (in.Read(sig, 4) != 4 || !((sig[0] == 'I' && sig[1] == 'I') || (sig[0] == 'M' && sig[1] == 'M')))
    return Fail(kWicErrInit, "not a TIFF image");
  in.Seek(0);
  TIFF* tif = OpenTiffStream(in, "rm");
  if (!tif) return Fail(kWicErrInit, "not a TIFF image");
  Layout l;
  int status = kWicOk;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height) ||
      l.width == 0 || l.height == 0) {
    status = kWicErrSize;
  } else if (!TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits) ||
             !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp)) {
    status = kWicErrPixelFormat;
  } else {
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    uint16_t* types = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extra, &types);
    if (static_cast<uint64_t>(l.width) * l.height > KwImagePixelLimit()) {
      AllocFrame(out, l.width, l.height, 24);  // sets the reason
      status = kWicErrNoMemory;
    } else {
      TiffState st;
      const int bits = DirectBits(tif, l);
      status = bits ? ReadDirect(tif, l, bits, out, st) : ReadRgba(tif, l, out, st);
      float rx = 0, ry = 0;
      uint16_t unit = RESUNIT_INCH;
      if (status == kWicOk && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &rx) &&
          TIFFGetField(tif, TIFFTAG_YRESOLUTION, &ry) && rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry)) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double f = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (unit != RESUNIT_NONE) out.dpiX = rx * f, out.dpiY = ry * f;
      }
    }
  }
  TIFFClose(tif);
  if (status != kWicOk) {
    out.dib.clear();
    if (status != kWicErrNoMemory) Fail(status, "the TIFF image is broken or of an unsupported kind");
  }
  return status;
}

int EncodeTiff(const EncodeInput& in, KwImageStream& out) {
  TIFF* tif = OpenTiffStream(out, "w");
  if (!tif) return kWicErrInit;
  const int spp = in.header.biBitCount / 8;
  const uint32_t w = static_cast<uint32_t>(in.header.biWidth), h = static_cast<uint32_t>(in.header.biHeight);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  if (spp == 4) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (in.geoTags) WriteGeoTiffTags(tif, *in.geoTags);
  if (in.DpiX() > 0 && in.DpiY() > 0) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(in.DpiX()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(in.DpiY()));
  }
  std::vector<uint8_t> line(static_cast<size_t>(w) * spp);
  int status = kWicOk;
  for (uint32_t y = 0; y < h && status == kWicOk; ++y) {
    std::memcpy(line.data(), in.TopRow(static_cast<int>(y)), line.size());
    SwapRedBlue(line.data(), static_cast<int>(w), spp);
    if (TIFFWriteScanline(tif, line.data(), y, 0) < 0) status = kWicErrFrame;
  }
  if (status == kWicOk && !TIFFWriteDirectory(tif)) status = kWicErrFrame;
  TIFFClose(tif);
  return status;
}

}  // namespace kwimage
