#include "raster/kit/KitFiles.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include <gif_lib.h>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwImageStream.h"
#include "graphics/image/KwWIC.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "raster/kit/KitCodecs.h"

namespace {

uint16_t U16le(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint16_t U16be(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t U32be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int32_t FromWic(int status) {
  if (status == kWicOk) return kKitOk;
  if (status == kWicErrNoMemory) return kKitErrNoMemory;
  if (status == kWicErrCancelled) return kKitErrCancelled;
  return kKitErrBadData;
}

// Decodes through one of the image codecs into the kit image.
template <class Decode>
int32_t DecodeWith(std::span<const uint8_t> bytes, KitImage& image, KwImageFrame& frame, Decode decode) {
  KwMemoryStream stream(bytes);
  const int status = decode(stream, frame);
  if (status != kWicOk) return FromWic(status);
  image.dib = std::move(frame.dib);
  return kKitOk;
}

// A checked view of a DIB given to a writer.
std::optional<gfx::DibView> WriterView(const PackedDib& dib) {
  auto view = ViewDib(&dib);
  if (!view || view->header.biHeight <= 0 || view->header.biCompression != 0) return std::nullopt;
  return view;
}

// The 8-bit indices (palette depths) or BGR bytes (24 and 32 bits) of top row y.
void TopRowIndices(const gfx::DibView& v, int y, std::vector<uint8_t>& out) {
  const uint8_t* row = v.StoredRow(v.Height() - 1 - y);
  const int w = v.Width(), bits = v.BitCount();
  out.resize(size_t(w));
  for (int x = 0; x < w; ++x) {
    if (bits == 8) out[size_t(x)] = row[x];
    else if (bits == 4) out[size_t(x)] = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    else if (bits == 2) out[size_t(x)] = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    else out[size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

bool IsPaletteDepth(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

}  // namespace

int32_t KitReadFileBytes(const KwString& path, std::vector<uint8_t>& bytes, uint64_t limit) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return kKitErrOpen;
  const uint64_t size = file.GetLength();
  if (size > limit) return kKitErrNoMemory;
  try {
    bytes.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return kKitErrNoMemory;
  }
  for (uint64_t done = 0; done < size;) {
    const uint32_t piece = uint32_t(std::min<uint64_t>(size - done, 1u << 30));
    const uint32_t got = file.Read(bytes.data() + done, piece);
    if (got == 0) return kKitErrOpen;
    done += got;
  }
  return kKitOk;
}

// ---- BMP, GIF, PNG and JPEG on the image codecs ----------------------------------------------

int32_t KitReadBmp(std::span<const uint8_t> bytes, KitImage& image) {
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return kKitErrUnknown;
  KwImageFrame frame;
  return DecodeWith(bytes, image, frame, [](KwImageStream& s, KwImageFrame& f) { return kwimage::DecodeBmp(s, f); });
}

int32_t KitReadGif(std::span<const uint8_t> bytes, KitImage& image, uint32_t& transparent) {
  transparent = 0x1000000;
  if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0) return kKitErrUnknown;
  KwImageFrame frame;
  const int32_t r =
      DecodeWith(bytes, image, frame, [](KwImageStream& s, KwImageFrame& f) { return kwimage::DecodeGif(s, f); });
  if (r != kKitOk) return r;
  auto view = ViewDib(&image.dib);
  const uint32_t index = frame.transparency & 0xFF;
  if ((frame.transparency & 0x80000000u) && view && index < view->colorCount) transparent = view->PaletteColor(index);
  return kKitOk;
}

int32_t KitReadPng(std::span<const uint8_t> bytes, KitImage& image, uint32_t& transparency,
                   KitPngResolution& resolution) {
  transparency = 0;
  resolution = {0, 0, 1};
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8)) return kKitErrUnknown;
  KwImageFrame frame;
  const int32_t r =
      DecodeWith(bytes, image, frame, [](KwImageStream& s, KwImageFrame& f) { return kwimage::DecodePng(s, f); });
  if (r != kKitOk) return r;
  transparency = frame.transparency;
  // The codec hands colours over as 0x00BBGGRR; the kit's word holds 0x00RRGGBB.
  if ((transparency & 0x80000000u) && DibHeader(image.dib).biBitCount > 8)
    transparency = 0x80000000u | (transparency & 0xFF) << 16 | (transparency & 0xFF00) | (transparency >> 16 & 0xFF);
  // The pHYs chunk's own numbers (the codec keeps only dots per inch).
  for (size_t pos = 8; pos + 12 <= bytes.size();) {
    const uint32_t length = U32be(&bytes[pos]);
    if (length > bytes.size() - pos - 12) break;
    const uint8_t* type = &bytes[pos + 4];
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "pHYs", 4) == 0 && length == 9 && bytes[pos + 16] == 1) {
      resolution = {double(U32be(&bytes[pos + 8])), double(U32be(&bytes[pos + 12])), 1};
      break;
    }
    pos += 12 + size_t(length);
  }
  return kKitOk;
}

bool KitJpegFileInfo(std::span<const uint8_t> bytes, int32_t& mode, int32_t& dpi) {
  mode = kKitJpegBaseline;
  dpi = 0;
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  for (size_t pos = 2; pos + 4 <= bytes.size();) {
    if (bytes[pos] != 0xFF) return false;
    const uint8_t marker = bytes[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    const size_t length = U16be(&bytes[pos + 2]);
    if (length < 2 || length > bytes.size() - pos - 2) return false;
    const uint8_t* seg = &bytes[pos + 4];
    const size_t n = length - 2;
    if (marker == 0xE0 && n >= 12 && std::memcmp(seg, "JFIF\0", 5) == 0) {
      const int unit = seg[7], x = U16be(seg + 8);
      const double d = unit == 1 ? x : unit == 2 ? x * 2.54 : 0;
      dpi = d > 1 ? int32_t(std::lround(d)) : 0;
    }
    if ((marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
        (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF)) {
      const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      bool full = n >= 6;
      const size_t components = n >= 6 ? seg[5] : 0;
      for (size_t c = 0; c < components && 6 + 3 * c + 2 < n; ++c)
        if (seg[6 + 3 * c + 1] != 0x11) full = false;
      mode = (progressive ? 1 : 0) | (full && components > 1 ? 2 : 0);
      return true;
    }
    if (marker == 0xDA) return false;
    pos += 2 + length;
  }
  return false;
}

int32_t KitReadJpeg(std::span<const uint8_t> bytes, KitImage& image, KwProgress* progress, int32_t& mode,
                    int32_t& dpi) {
  mode = 0;
  dpi = 0;
  if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8) return kKitErrUnknown;
  KwImageFrame frame;
  const int32_t r = DecodeWith(bytes, image, frame, [progress](KwImageStream& s, KwImageFrame& f) {
    return kwimage::DecodeJpeg(s, f, progress);
  });
  if (r == kKitOk) KitJpegFileInfo(bytes, mode, dpi);
  return r;
}

int32_t KitWriteJpeg(const PackedDib& dib, int32_t quality, int32_t mode, int32_t density, KwProgress* progress,
                     std::vector<uint8_t>& out) {
  PackedDib copy = dib;
  if (copy.size() < BITMAPINFOHEADER::kSize) return kKitErrBadData;
  // The encoder writes the DIB's own density; the caller's replaces it.
  const int32_t ppm = density >= 2 ? int32_t(std::lround(density * 1000 / 25.4)) : 0;
  for (int field : {24, 28})
    for (int b = 0; b < 4; ++b) copy[size_t(field + b)] = uint8_t(uint32_t(ppm) >> (8 * b));
  return KitJpegEncode(copy, quality, mode, progress, out);
}

// ---- GIF writer ----------------------------------------------------------------------------

namespace {
int GifWrite(GifFileType* gif, const GifByteType* buf, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), buf, buf + size);
  return size;
}
}  // namespace

int32_t KitWriteGif(const PackedDib& dib, int32_t mode, int32_t index, std::vector<uint8_t>& out) {
  auto view = WriterView(dib);
  if (!view) return kKitErrBadData;
  if (!IsPaletteDepth(view->BitCount()) || view->colorCount == 0) return kKitErrUnsupported;
  const int w = view->Width(), h = view->Height();
  if (w > 65535 || h > 65535) return kKitErrUnsupported;
  // giflib wants a power-of-two map.
  int mapSize = 2;
  while (mapSize < int(view->colorCount)) mapSize <<= 1;
  std::vector<GifColorType> colours(size_t(mapSize), GifColorType{0, 0, 0});
  for (uint32_t i = 0; i < view->colorCount; ++i) {
    const COLORREF c = view->PaletteColor(i);
    colours[i] = GifColorType{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
  }
  out.clear();
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  if (!gif) return kKitErrWrite;
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
  int32_t status = map ? kKitOk : kKitErrNoMemory;
  if (status == kKitOk && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_ERROR) status = kKitErrWrite;
  if (status == kKitOk && mode == 2 && index >= 0 && index < mapSize) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = index;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_ERROR) status = kKitErrWrite;
  }
  if (status == kKitOk && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_ERROR) status = kKitErrWrite;
  std::vector<uint8_t> row;
  for (int y = 0; y < h && status == kKitOk; ++y) {
    TopRowIndices(*view, y, row);
    if (EGifPutLine(gif, row.data(), w) == GIF_ERROR) status = kKitErrWrite;
  }
  if (map) GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) == GIF_ERROR && status == kKitOk) status = kKitErrWrite;
  return status;
}

// ---- PNG writer ----------------------------------------------------------------------------

namespace {
void PngWrite(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
void PngFlush(png_structp) {}
void PngQuiet(png_structp, png_const_charp) {}
[[noreturn]] void PngStop(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool PngSteps(png_structp png, png_infop info, const gfx::DibView& v, uint32_t transparency,
              const KitPngResolution& res, std::vector<uint8_t>& rowBuffer) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int bits = v.BitCount();
  const bool palette = IsPaletteDepth(bits);
  const int colourType = palette ? PNG_COLOR_TYPE_PALETTE : bits == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, png_uint_32(v.Width()), png_uint_32(v.Height()), palette ? bits : 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> table;
  if (palette) {
    const uint32_t n = std::min<uint32_t>(v.colorCount, 1u << bits);
    for (uint32_t i = 0; i < n; ++i) {
      const COLORREF c = v.PaletteColor(i);
      table.push_back(png_color{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
    if (table.empty()) table.push_back(png_color{0, 0, 0});
    png_set_PLTE(png, info, table.data(), int(table.size()));
  }
  std::vector<png_byte> alpha;
  png_color_16 key{};
  if (transparency & 0x80000000u) {
    if (palette && (transparency & 0xFF) < table.size()) {
      alpha.assign((transparency & 0xFF) + 1, 255);
      alpha.back() = 0;
      png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    } else if (bits == 24) {
      key.red = png_uint_16(transparency & 0xFF);
      key.green = png_uint_16(transparency >> 8 & 0xFF);
      key.blue = png_uint_16(transparency >> 16 & 0xFF);
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  if (res.x > 0) {
    const double sx = res.unit == 0 ? res.x * 1000 / 25.4 : res.x;
    const double sy = res.unit == 0 ? res.y * 1000 / 25.4 : res.y;
    png_set_pHYs(png, info, png_uint_32(std::lround(sx)), png_uint_32(std::lround(sy > 0 ? sy : sx)),
                 PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  if (!palette) png_set_bgr(png);
  const size_t rowBytes = palette ? (size_t(v.Width()) * bits + 7) / 8 : size_t(v.Width()) * (bits / 8);
  rowBuffer.resize(rowBytes);
  for (int y = 0; y < v.Height(); ++y) {
    std::memcpy(rowBuffer.data(), v.StoredRow(v.Height() - 1 - y), rowBytes);
    png_write_row(png, rowBuffer.data());
  }
  png_write_end(png, info);
  return true;
}
}  // namespace

int32_t KitWritePng(const PackedDib& dib, uint32_t transparency, const KitPngResolution& resolution,
                    std::vector<uint8_t>& out) {
  auto view = WriterView(dib);
  if (!view) return kKitErrBadData;
  const int bits = view->BitCount();
  if (!IsPaletteDepth(bits) && bits != 24 && bits != 32) return kKitErrUnsupported;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngStop, PngQuiet);
  if (!png) return kKitErrNoMemory;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return kKitErrNoMemory;
  }
  out.clear();
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  std::vector<uint8_t> rowBuffer;
  const bool ok = PngSteps(png, info, *view, transparency, resolution, rowBuffer);
  png_destroy_write_struct(&png, &info);
  return ok ? kKitOk : kKitErrWrite;
}

// ---- PCX -----------------------------------------------------------------------------------

int32_t KitReadPcx(std::span<const uint8_t> bytes, KitImage& image, int32_t& resolution) {
  resolution = 0;
  if (bytes.size() < 128 || bytes[0] != 0x0A || bytes[2] > 1) return kKitErrUnknown;
  const uint8_t* h = bytes.data();
  const int bpp = h[3], planes = h[65];
  const int xmin = U16le(h + 4), ymin = U16le(h + 6), xmax = U16le(h + 8), ymax = U16le(h + 10);
  const int lineBytes = U16le(h + 66);
  if (xmax < xmin || ymax < ymin) return kKitErrBadData;
  const int w = xmax - xmin + 1, ht = ymax - ymin + 1;
  int bits = 0;
  if (bpp == 1 && planes == 1) bits = 1;
  else if (bpp == 1 && planes == 4) bits = 4;
  else if (bpp == 8 && planes == 1) bits = 8;
  else if (bpp == 8 && planes == 3) bits = 24;
  else return kKitErrUnsupported;
  if (lineBytes < (w * bpp + 7) / 8) return kKitErrBadData;
  if (uint64_t(w) * uint64_t(ht) > KwImagePixelLimit()) return kKitErrNoMemory;
  // Colour table: EGA in the header, VGA (256 entries behind a 0x0C byte) at the end.
  std::vector<uint8_t> table;
  if (bits == 1) table = {0, 0, 0, 0, 255, 255, 255, 0};
  if (bits == 4)
    for (int i = 0; i < 16; ++i) table.insert(table.end(), {h[16 + 3 * i + 2], h[16 + 3 * i + 1], h[16 + 3 * i], 0});
  if (bits == 8) {
    if (bytes.size() < 128 + 769 || bytes[bytes.size() - 769] != 0x0C) return kKitErrBadData;
    const uint8_t* p = bytes.data() + bytes.size() - 768;
    for (int i = 0; i < 256; ++i) table.insert(table.end(), {p[3 * i + 2], p[3 * i + 1], p[3 * i], 0});
  }
  PackedDib dib = NewDib(nullptr, w, ht, bits, table.data(), uint32_t(table.size() / 4), 0);
  if (dib.empty()) return kKitErrNoMemory;
  const size_t scan = size_t(lineBytes) * size_t(planes);
  std::vector<uint8_t> line(scan);
  size_t pos = 128;
  const size_t end = bits == 8 ? bytes.size() - 769 : bytes.size();
  for (int y = 0; y < ht; ++y) {
    for (size_t i = 0; i < scan;) {
      if (pos >= end) return kKitErrBadData;
      uint8_t b = bytes[pos++];
      size_t run = 1;
      if (h[2] == 1 && (b & 0xC0) == 0xC0) {
        run = b & 0x3F;
        if (pos >= end) return kKitErrBadData;
        b = bytes[pos++];
      }
      for (; run && i < scan; --run) line[i++] = b;
    }
    uint8_t* row = DibRow(dib, ht - 1 - y);
    if (bits == 1 || bits == 8) {
      std::memcpy(row, line.data(), size_t((w * bits + 7) / 8));
    } else if (bits == 24) {
      for (int x = 0; x < w; ++x) {
        row[3 * x + 2] = line[size_t(x)];
        row[3 * x + 1] = line[size_t(lineBytes + x)];
        row[3 * x] = line[size_t(2 * lineBytes + x)];
      }
    } else {
      for (int x = 0; x < w; ++x) {
        int v = 0;
        for (int p = 0; p < 4; ++p) v |= ((line[size_t(p * lineBytes + (x >> 3))] >> (7 - (x & 7))) & 1) << p;
        row[x >> 1] |= uint8_t((x & 1) ? v : v << 4);
      }
    }
  }
  image.dib = std::move(dib);
  resolution = U16le(h + 12);
  return kKitOk;
}

int32_t KitWritePcx(const PackedDib& dib, int32_t resolution, std::vector<uint8_t>& out) {
  auto view = WriterView(dib);
  if (!view) return kKitErrBadData;
  const int bits = view->BitCount(), w = view->Width(), ht = view->Height();
  if (w > 65535 || ht > 65535) return kKitErrUnsupported;
  int bpp = 8, planes = 1;
  if (bits == 1) bpp = 1;
  else if (bits == 4) bpp = 1, planes = 4;
  else if (bits == 24 || bits == 32) planes = 3;
  else if (bits != 8) return kKitErrUnsupported;
  const int lineBytes = ((w * bpp + 15) / 16) * 2;
  out.assign(128, 0);
  out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = uint8_t(bpp);
  auto put16 = [&](size_t at, uint32_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
  put16(8, uint32_t(w - 1));
  put16(10, uint32_t(ht - 1));
  put16(12, uint32_t(std::max(resolution, 0)));
  put16(14, uint32_t(std::max(resolution, 0)));
  if (bits == 1 || bits == 4)
    for (uint32_t i = 0; i < std::min<uint32_t>(view->colorCount, 16); ++i) {
      const COLORREF c = view->PaletteColor(i);
      out[16 + 3 * i] = uint8_t(c), out[17 + 3 * i] = uint8_t(c >> 8), out[18 + 3 * i] = uint8_t(c >> 16);
    }
  out[65] = uint8_t(planes);
  put16(66, uint32_t(lineBytes));
  put16(68, bits <= 8 ? 1 : 2);
  std::vector<uint8_t> line(size_t(lineBytes) * size_t(planes)), indices;
  for (int y = 0; y < ht; ++y) {
    std::fill(line.begin(), line.end(), 0);
    const uint8_t* row = view->StoredRow(ht - 1 - y);
    if (bits == 1 || bits == 8) {
      std::memcpy(line.data(), row, size_t((w * bits + 7) / 8));
    } else if (bits == 4) {
      TopRowIndices(*view, y, indices);
      for (int x = 0; x < w; ++x)
        for (int p = 0; p < 4; ++p)
          if (indices[size_t(x)] >> p & 1) line[size_t(p * lineBytes + (x >> 3))] |= uint8_t(0x80 >> (x & 7));
    } else {
      const int step = bits / 8;
      for (int x = 0; x < w; ++x) {
        line[size_t(x)] = row[step * x + 2];
        line[size_t(lineBytes + x)] = row[step * x + 1];
        line[size_t(2 * lineBytes + x)] = row[step * x];
      }
    }
    // Runs never cross a plane's line.
    for (int p = 0; p < planes; ++p) {
      const uint8_t* s = line.data() + size_t(p) * size_t(lineBytes);
      for (int i = 0; i < lineBytes;) {
        int run = 1;
        while (i + run < lineBytes && run < 63 && s[i + run] == s[i]) ++run;
        if (run > 1 || (s[i] & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(s[i]);
        i += run;
      }
    }
  }
  if (bits == 8) {
    out.push_back(0x0C);
    for (uint32_t i = 0; i < 256; ++i) {
      const COLORREF c = i < view->colorCount ? view->PaletteColor(i) : 0;
      out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  }
  return kKitOk;
}

// ---- TGA -----------------------------------------------------------------------------------

int32_t KitReadTga(std::span<const uint8_t> bytes, KitImage& image) {
  if (bytes.size() < 18) return kKitErrUnknown;
  const uint8_t* h = bytes.data();
  const int type = h[2], mapType = h[1];
  const bool rle = type >= 9;
  const int base = rle ? type - 8 : type;
  if (mapType > 1 || (base != 1 && base != 2 && base != 3)) return kKitErrUnknown;
  const int mapFirst = U16le(h + 3), mapLength = U16le(h + 5), mapBits = h[7];
  const int w = U16le(h + 12), ht = U16le(h + 14), depth = h[16], desc = h[17];
  if (w == 0 || ht == 0) return kKitErrBadData;
  if (uint64_t(w) * uint64_t(ht) > KwImagePixelLimit()) return kKitErrNoMemory;
  if ((base == 1 && depth != 8) || (base == 3 && depth != 8) ||
      (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
    return kKitErrUnsupported;
  size_t pos = 18 + size_t(h[0]);
  std::vector<uint8_t> table;
  if (mapType == 1) {
    const int entryBytes = (mapBits + 7) / 8;
    if (entryBytes < 2 || entryBytes > 4) return kKitErrUnsupported;
    const size_t mapSize = size_t(mapLength) * size_t(entryBytes);
    if (pos + mapSize > bytes.size()) return kKitErrBadData;
    if (base == 1) {
      table.assign(256 * 4, 0);
      for (int i = 0; i < mapLength; ++i) {
        const int at = mapFirst + i;
        if (at >= 256) break;
        const uint8_t* e = bytes.data() + pos + size_t(i) * size_t(entryBytes);
        if (entryBytes == 2) {
          const int v = U16le(e);
          table[size_t(4 * at)] = uint8_t((v & 31) * 255 / 31);
          table[size_t(4 * at + 1)] = uint8_t((v >> 5 & 31) * 255 / 31);
          table[size_t(4 * at + 2)] = uint8_t((v >> 10 & 31) * 255 / 31);
        } else {
          table[size_t(4 * at)] = e[0], table[size_t(4 * at + 1)] = e[1], table[size_t(4 * at + 2)] = e[2];
        }
      }
    }
    pos += mapSize;
  } else if (base == 1) {
    return kKitErrBadData;
  }
  if (base == 3)
    for (int i = 0; i < 256; ++i) table.insert(table.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  const int bits = base == 2 ? (depth == 32 ? 32 : 24) : 8;
  PackedDib dib = NewDib(nullptr, w, ht, bits, table.data(), uint32_t(table.size() / 4), 0);
  if (dib.empty()) return kKitErrNoMemory;
  const int inBytes = (depth + 7) / 8, outBytes = bits / 8;
  const bool topFirst = desc & 0x20, rightFirst = desc & 0x10;
  uint8_t pixel[4] = {};
  int runLeft = 0;
  bool runRepeat = false;
  for (int i = 0; i < w * ht; ++i) {
    if (rle && runLeft == 0) {
      if (pos >= bytes.size()) return kKitErrBadData;
      const uint8_t c = bytes[pos++];
      runRepeat = c & 0x80;
      runLeft = (c & 0x7F) + 1;
      if (runRepeat) {
        if (pos + size_t(inBytes) > bytes.size()) return kKitErrBadData;
        std::memcpy(pixel, &bytes[pos], size_t(inBytes));
        pos += size_t(inBytes);
      }
    }
    if (!rle || !runRepeat) {
      if (pos + size_t(inBytes) > bytes.size()) return kKitErrBadData;
      std::memcpy(pixel, &bytes[pos], size_t(inBytes));
      pos += size_t(inBytes);
    }
    if (rle) --runLeft;
    const int x = i % w, yFile = i / w;
    const int xOut = rightFirst ? w - 1 - x : x;
    const int stored = topFirst ? ht - 1 - yFile : yFile;
    uint8_t* out = DibRow(dib, stored) + size_t(xOut) * size_t(outBytes);
    if (inBytes == 2) {
      const int v = U16le(pixel);
      out[0] = uint8_t((v & 31) * 255 / 31);
      out[1] = uint8_t((v >> 5 & 31) * 255 / 31);
      out[2] = uint8_t((v >> 10 & 31) * 255 / 31);
    } else {
      std::memcpy(out, pixel, size_t(std::min(inBytes, outBytes)));
    }
  }
  image.dib = std::move(dib);
  return kKitOk;
}

int32_t KitWriteTga(const PackedDib& dib, std::vector<uint8_t>& out) {
  auto view = WriterView(dib);
  if (!view) return kKitErrBadData;
  const int bits = view->BitCount(), w = view->Width(), ht = view->Height();
  if (w > 65535 || ht > 65535) return kKitErrUnsupported;
  const bool palette = IsPaletteDepth(bits);
  if (!palette && bits != 24 && bits != 32) return kKitErrUnsupported;
  out.assign(18, 0);
  out[2] = palette ? 1 : 2;
  if (palette) {
    out[1] = 1;
    out[5] = uint8_t(view->colorCount), out[6] = uint8_t(view->colorCount >> 8);
    out[7] = 24;
  }
  out[12] = uint8_t(w), out[13] = uint8_t(w >> 8), out[14] = uint8_t(ht), out[15] = uint8_t(ht >> 8);
  out[16] = uint8_t(palette ? 8 : bits);
  out[17] = bits == 32 ? 8 : 0;  // bottom-up rows, as the DIB stores them
  for (uint32_t i = 0; palette && i < view->colorCount; ++i) {
    const COLORREF c = view->PaletteColor(i);
    out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  }
  std::vector<uint8_t> indices;
  for (int stored = 0; stored < ht; ++stored) {
    if (palette) {
      TopRowIndices(*view, ht - 1 - stored, indices);
      out.insert(out.end(), indices.begin(), indices.end());
    } else {
      const uint8_t* row = view->StoredRow(stored);
      out.insert(out.end(), row, row + size_t(w) * size_t(bits / 8));
    }
  }
  return kKitOk;
}
