#include "raster/tiff/TiffPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tiffpx {
namespace {

// Sample i of b bits from a row, most significant bit first.
uint32_t Sample(const uint8_t* row, uint64_t i, int b) {
  uint64_t bit = i * uint64_t(b);
  uint32_t v = 0;
  for (int k = 0; k < b; ++k, ++bit) v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
  return v;
}

// The 8 most significant bits of a sample of b bits.
uint8_t Top8(uint32_t v, int b) { return b >= 8 ? uint8_t(v >> (b - 8)) : uint8_t(v << (8 - b)); }

void PutIndex(uint8_t* dst, uint32_t x, int bits, uint32_t v) {
  if (bits == 1) {
    if (v & 1) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
    else dst[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
  } else if (bits == 4) {
    uint8_t& b = dst[x >> 1];
    b = (x & 1) ? uint8_t((b & 0xF0) | (v & 15)) : uint8_t((b & 0x0F) | ((v & 15) << 4));
  } else {
    dst[x] = uint8_t(v);
  }
}

uint8_t LabChannel(double v) {
  v = v > 0.00304 ? 1.055 * std::pow(v, 0.41667) - 0.055 : 12.92 * v;
  const double b = std::trunc(v * 255);
  return uint8_t(std::clamp(b, 0.0, 255.0));
}

}  // namespace

int BitCount(int b, int s) { return RoundBitCount(b < 24 ? b * s : b); }

int RoundBitCount(int raw) {
  if (raw <= 1) return 1;
  if (raw <= 4) return 4;
  if (raw <= 8) return 8;
  if (raw <= 16) return 16;
  if (raw < 32) return 24;
  return raw;
}

bool ReadLayout(TIFF* tif, Layout& l) {
  l = Layout();
  uint16_t v16 = 0;
  if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) != 1 || TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height) != 1)
    return false;
  if (l.width == 0 || l.height == 0) return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
  // Sample layouts beyond what a raster of this program can hold are not read.
  if (l.bps == 0 || l.spp == 0 || l.bps > 64 || l.spp > 16) return false;
  l.bits = BitCount(l.bps, l.spp);
  l.packed12 = l.bps == 12 && l.spp == 3;
  if (l.packed12) l.bits = 24;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &v16) == 1) l.photometric = v16;
  if (TIFFGetField(tif, TIFFTAG_COMPRESSION, &v16) == 1) l.compression = v16;
  if (TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &v16) == 1) l.planar = v16;
  if (TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &v16) == 1) l.sampleFormat = v16;
  float xres = 0;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) == 1 && std::isfinite(xres)) l.xres = xres;
  if (l.photometric == PHOTOMETRIC_RGB && l.bits == 32) {
    uint16_t n = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &n, &extra) == 1 && n > 0 && extra) l.extra = extra[0];
  }
  if (l.photometric <= 1 || l.photometric == 3) {
    if (l.bps == 1) l.bits = 1;
    if (l.bps == 4) l.bits = 4;
  }
  l.tiled = TIFFIsTiled(tif) != 0;
  if (l.tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.tileLength);
    if (l.tileWidth == 0 || l.tileLength == 0) return false;
    l.bandRows = l.tileLength;
  } else {
    uint32_t rps = 0;
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rps);
    l.rowsPerStrip = rps == 0 || rps > l.height ? l.height : rps;
    l.bandRows = l.rowsPerStrip;
  }
  l.rgba = (l.bits > 23 && l.sampleFormat != SAMPLEFORMAT_IEEEFP &&
            ((l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_OJPEG) || l.photometric >= 9 ||
             l.planar == PLANARCONFIG_SEPARATE)) ||
           l.spp == 2;
  // JPEG-compressed YCbCr is decoded to RGB by the codec.
  if (l.bits > 8 && l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG)
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  // Subsampled YCbCr that no codec turns into RGB goes through the RGBA reader too.
  if (l.photometric == PHOTOMETRIC_YCBCR && l.compression != COMPRESSION_JPEG && l.bits > 8) l.rgba = true;
  if (!l.rgba && l.planar == PLANARCONFIG_SEPARATE && l.spp > 1) return false;
  if (!l.rgba && l.photometric == PHOTOMETRIC_CIELAB && l.bps != 8) return false;
  l.srcRowBytes = uint64_t(TIFFScanlineSize64(tif));
  // Every decoded row must hold the bits the conversion reads.
  const uint64_t rawBits = l.packed12 ? 36 : uint64_t(l.bps) * l.spp;
  if (!l.rgba && l.srcRowBytes < (uint64_t(l.width) * rawBits + 7) / 8) return false;
  return l.rgba || l.srcRowBytes > 0;
}

bool ColorTable(TIFF* tif, const Layout& l, RGBQUAD* table, int entries) {
  const int n = std::min<int>(l.bps, 8);
  const int count = std::min(1 << n, entries);
  if (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) {
    const int step = 255 / ((1 << n) - 1);
    for (int i = 0; i < count; ++i) {
      const int grey = l.photometric == PHOTOMETRIC_MINISBLACK ? step * i : 255 - step * i;
      table[i] = {uint8_t(grey), uint8_t(grey), uint8_t(grey), 0};
    }
    return true;
  }
  if (l.photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) != 1 || !r || !g || !b) return false;
    // libtiff holds 2^BitsPerSample entries.
    const int have = std::min(count, 1 << std::min<int>(l.bps, 16));
    bool high = false;
    for (int i = 0; i < have; ++i) high = high || r[i] > 255 || g[i] > 255 || b[i] > 255;
    for (int i = 0; i < have; ++i) {
      const auto pick = [high](uint16_t v) { return uint8_t(high ? v >> 8 : v & 0xFF); };
      table[i] = {pick(b[i]), pick(g[i]), pick(r[i]), 0};
    }
    return true;
  }
  return false;
}

void ConvertRow(const uint8_t* src, uint8_t* dst, const Layout& l) {
  const uint32_t w = l.width;
  const int B = l.bits;
  const int b = l.bps;
  if (l.photometric == PHOTOMETRIC_CIELAB) {
    const int step = l.spp;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = src + uint64_t(x) * step;
      const double L = p[0], a = step > 1 ? int8_t(p[1]) : 0, bb = step > 2 ? int8_t(p[2]) : 0;
      const double fy = (L / 2.55 + 16) / 116;
      const double X = std::pow(fy + 0.002 * a, 3) * 0.95047, Y = fy * fy * fy,
                   Z = std::pow(fy - 0.005 * bb, 3) * 1.0883;
      const double r = 3.240479 * X - 1.53715 * Y - 0.498535 * Z;
      const double g = -0.969256 * X + 1.875992 * Y + 0.041556 * Z;
      const double bl = 0.055648 * X - 0.204043 * Y + 1.057311 * Z;
      uint8_t* q = dst + uint64_t(x) * (B / 8);
      if (B < 24) {
        q[0] = LabChannel(Y);
        continue;
      }
      q[0] = LabChannel(bl), q[1] = LabChannel(g), q[2] = LabChannel(r);
      if (B == 32) q[3] = step > 3 ? p[3] : 0;
    }
    return;
  }
  if (l.spp == 1 && (b == B || b == 16)) {
    std::memcpy(dst, src, (uint64_t(w) * B + 7) / 8);
    return;
  }
  if (l.spp == 1 || B <= 16) {
    // One sample per pixel (or the first of an odd layout), unpacked.
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t v = Sample(src, uint64_t(x) * l.spp, b);
      if (b < 8 && B <= 8) {
        PutIndex(dst, x, B, v);
      } else if (B == 8) {
        dst[x] = Top8(v, b);
      } else if (B == 16) {
        const uint8_t t = Top8(v, b);
        dst[2 * x] = t, dst[2 * x + 1] = t;
      } else {
        const uint8_t t = Top8(v, b);
        uint8_t* q = dst + uint64_t(x) * (B / 8);
        for (int k = 0; k < B / 8; ++k) q[k] = t;
      }
    }
    return;
  }
  const int rowBits = l.packed12 ? 36 : b * l.spp;
  switch (rowBits) {
    case 24:
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = src + 3 * uint64_t(x);
        uint8_t* q = dst + 3 * uint64_t(x);
        q[0] = p[2], q[1] = p[1], q[2] = p[0];
      }
      return;
    case 32:
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = src + 4 * uint64_t(x);
        uint8_t* q = dst + 4 * uint64_t(x);
        q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
      }
      return;
    case 36:
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* q = dst + 3 * uint64_t(x);
        for (int c = 0; c < 3; ++c) q[2 - c] = uint8_t(Sample(src, uint64_t(x) * 3 + c, 12) >> 4);
      }
      return;
    case 48:
    case 64: {
      const int n = rowBits / 16;
      for (uint32_t x = 0; x < w; ++x) {
        const uint16_t* p = reinterpret_cast<const uint16_t*>(src) + uint64_t(x) * n;
        uint16_t s[4];
        std::memcpy(s, p, 2 * n);
        std::swap(s[0], s[2]);
        std::memcpy(dst + uint64_t(x) * 2 * n, s, 2 * n);
      }
      return;
    }
    default:
      // Colour of other sample sizes: the 8 most significant bits of each sample.
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* q = dst + uint64_t(x) * (B / 8);
        const int n = std::min(B / 8, int(l.spp));
        for (int c = 0; c < n; ++c) {
          const uint8_t t = Top8(Sample(src, uint64_t(x) * l.spp + c, b), b);
          q[c < 3 ? 2 - c : c] = t;
        }
      }
      return;
  }
}

void ConvertRgbaRow(const uint32_t* src, uint8_t* dst, uint32_t width, int bits) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t v = src[x];
    const uint8_t bgra[4] = {uint8_t(TIFFGetB(v)), uint8_t(TIFFGetG(v)), uint8_t(TIFFGetR(v)), uint8_t(TIFFGetA(v))};
    if (bits >= 48) {
      const int n = bits / 16;
      uint16_t* q = reinterpret_cast<uint16_t*>(dst) + uint64_t(x) * n;
      for (int c = 0; c < n; ++c) q[c] = uint16_t(bgra[c] * 257);
    } else {
      const int n = bits / 8;
      std::memcpy(dst + uint64_t(x) * n, bgra, n);
    }
  }
}

}  // namespace tiffpx
