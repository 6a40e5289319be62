// The large tiled export: pixels are merged into uncompressed planes of a temporary file
// (addressed by offset, so bands may come in any order), then every level is written as a
// tiled directory, one tile (or the source block of one tile) in memory at a time. The
// TIFF goes to a sibling of the target that replaces it only once every level is written.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTempFile.h"
#include "platform/KwFormat.h"
#include "graphics/KwDibBlend.h"
#include "model/base/GeoTiffKeys.h"
#include "platform/KwReplaceFile.h"
#include "raster/tiff/TiffGeoTags.h"
#include "raster/tiff/VltWTiff.h"
#include "raster/tiff/VltWTiffLarge.h"

using tiffexport::Floor2;
using tiffexport::PRead;
using tiffexport::RowBytes;

namespace {

constexpr uint32_t kTile = 256;

uint32_t Ceil2(uint32_t v, int l) { return uint32_t((uint64_t(v) + (1ull << l) - 1) >> l); }
int Luma(const RGBQUAD& c) { return 11 * c.rgbBlue + 59 * c.rgbGreen + 30 * c.rgbRed; }

// Pixel access on rows of packed pixels (most significant first below 8 bits).
[[gnu::always_inline]] inline uint32_t GetPx(const uint8_t* row, uint32_t x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    case 24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    default: {
      uint32_t v;
      std::memcpy(&v, row + 4 * uint64_t(x), 4);
      return v;
    }
  }
}

[[gnu::always_inline]] inline void SetPx(uint8_t* row, uint32_t x, int bits, uint32_t v) {
  switch (bits) {
    case 1:
      if (v & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
      return;
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 15)) : uint8_t((b & 0x0F) | ((v & 15) << 4));
      return;
    }
    case 8: row[x] = uint8_t(v); return;
    case 16: row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8); return;
    case 24: row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16); return;
    default: std::memcpy(row + 4 * uint64_t(x), &v, 4); return;
  }
}

uint32_t Grey24(uint32_t g) { return g | g << 8 | g << 16; }

// The 2 x 2 reduction of four source pixels (upper-left first) from s to t bits; table is
// the source level's colour table (for 8-bit indices to colour). False: no rule.
[[gnu::always_inline]] inline bool Reduce(const uint32_t p[4], int s, int t, const RGBQUAD* table, uint32_t& out) {
  if (s == 1) {
    const uint32_t d = p[0] + p[1] + p[2] + p[3];
    if (t == 1) out = d >= 2;
    else if (t == 4) out = std::min<uint32_t>(4 * d, 15);
    else if (t == 8) out = std::min<uint32_t>(64 * d, 255);
    else if (t == 24) out = Grey24(std::min<uint32_t>(64 * d, 255));
    else return false;
    return true;
  }
  if (s == 4) {
    const uint32_t d = p[0] + p[1] + p[2] + p[3];
    if (t == 4) out = d / 4;
    else if (t == 8) out = std::min<uint32_t>(17 * d / 4, 255);
    else if (t == 24) out = Grey24(std::min<uint32_t>(17 * d / 4, 255));
    else return false;
    return true;
  }
  if (s == 8 && t == 8) return out = p[0], true;
  if (s == 8 && t == 24) {
    uint32_t r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) r += table[p[i]].rgbRed, g += table[p[i]].rgbGreen, b += table[p[i]].rgbBlue;
    out = (r / 4) | (g / 4) << 8 | (b / 4) << 16;  // red, green, blue bytes
    return true;
  }
  if (s == 16 && t == 16) return out = p[0], true;
  if ((s == 24 && t == 24) || (s == 32 && t == 32)) {
    out = 0;
    for (int k = 0; k < t / 8; ++k) {
      uint32_t sum = 0;
      for (int i = 0; i < 4; ++i) sum += (p[i] >> (8 * k)) & 0xFF;
      out |= (sum / 4) << (8 * k);
    }
    return true;
  }
  return false;
}

// One output row of a reduced tile: output pixel c from source columns xBase + 2c and the
// one right of it (the edge pixel again past lastX) of two source rows whose first byte is
// source column `rowStart`. Compiled per depth pair, so the pixel access is unrolled.
struct SpanArgs {
  const uint8_t* row0;
  const uint8_t* row1;
  uint32_t rowStart, xBase, srcW, lastX;
  uint8_t* out;
  const RGBQUAD* table;
};
template <int S, int T>
void ReduceSpan(const SpanArgs& a) {
  for (uint32_t c = 0; c < 256; ++c) {
    const uint32_t x0 = a.xBase + 2 * c;
    if (x0 >= a.srcW) break;
    const uint32_t x1 = std::min(x0 + 1, a.lastX);
    const uint32_t p[4] = {GetPx(a.row0, x0 - a.rowStart, S), GetPx(a.row0, x1 - a.rowStart, S),
                           GetPx(a.row1, x0 - a.rowStart, S), GetPx(a.row1, x1 - a.rowStart, S)};
    uint32_t v;
    if (Reduce(p, S, T, a.table, v)) SetPx(a.out, c, T, v);
  }
}
using SpanFn = void (*)(const SpanArgs&);
// The reduction of a depth pair, or null when there is none (the tile keeps its fill).
SpanFn PickSpan(int s, int t) {
  switch (s * 100 + t) {
    case 101: return ReduceSpan<1, 1>;
    case 104: return ReduceSpan<1, 4>;
    case 108: return ReduceSpan<1, 8>;
    case 124: return ReduceSpan<1, 24>;
    case 404: return ReduceSpan<4, 4>;
    case 408: return ReduceSpan<4, 8>;
    case 424: return ReduceSpan<4, 24>;
    case 808: return ReduceSpan<8, 8>;
    case 824: return ReduceSpan<8, 24>;
    case 1616: return ReduceSpan<16, 16>;
    case 2424: return ReduceSpan<24, 24>;
    case 3232: return ReduceSpan<32, 32>;
    default: return nullptr;
  }
}

bool PWrite(int fd, const void* buffer, size_t size, uint64_t offset) {
  auto* p = static_cast<const uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = pwrite(fd, p, size, off_t(offset));
    if (n <= 0) return false;
    p += n, size -= size_t(n), offset += uint64_t(n);
  }
  return true;
}

}  // namespace


int VltWTiff::AutomaticLevelCount(int w, int h) {
  int n = 0;
  while (n < 31 && Ceil2(uint32_t(w), n) > kTile && Ceil2(uint32_t(h), n) > kTile) ++n;
  return n;
}

int VltWTiff::CreateLarge(const KwString& path, const CoordInfoData& descriptor, int w, int h, int b, int colors,
                          const RGBQUAD* table, int compression, int flags) {
  if (m_tif || w < 1 || h < 1 || !(b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32)) return 0;
  m_transparent = (flags & 2) ? 0 : 1;
  m_bigTiff = NeedsBigTiff(w, h, b, flags) ? 1 : 0;
  TiffInstallMessageHandlers();
  auto large = std::make_unique<LargeExport>();
  large->target = std::make_unique<KwReplaceFile>(KwStringView(path));
  if (!large->target->Open()) return 0;
  m_tif = TiffOpenGeo(KwUtf8ToUtf16(large->target->TempPath()), m_bigTiff ? "w8" : "w");
  if (!m_tif) return 0;
  m_path = path;
  m_info = BITMAPINFOHEADER{};
  m_compression = compression;
  large->levels = (flags >> 4) & 0xFF;
  large->w = uint32_t(w), large->h = uint32_t(h), large->b = b;
  m_info.biWidth = w, m_info.biHeight = h, m_info.biBitCount = uint16_t(b);
  uint32_t n = table ? uint32_t(std::clamp(colors, 0, 256)) : 0;
  m_colors.fill(RGBQUAD{});
  m_transparentIndex.fill(0);
  m_fill = 255;
  if (b == 1) {
    n = 2;
    m_colors[0] = {0, 0, 0, 0};
    m_colors[1] = {255, 255, 255, 0};
  } else if (n > 0) {
    std::copy(table, table + n, m_colors.begin());
    const auto white = [](const RGBQUAD& c) { return c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255; };
    int e = -1;
    for (uint32_t i = 0; i < n && e < 0; ++i)
      if (white(m_colors[i])) e = int(i);
    if (e < 0 && b <= 8 && n < (1u << b)) {
      m_colors[n] = {255, 255, 255, 0};
      e = int(n++);
    }
    const bool found = e >= 0;
    if (!found) {
      e = 0;
      for (uint32_t i = 1; i < n; ++i)
        if (Luma(m_colors[i]) > Luma(m_colors[size_t(e)])) e = int(i);
    }
    if (!found) m_transparent = 0;
    m_fill = b == 4 ? uint8_t(e * 17) : uint8_t(e);
    if (m_transparent)
      for (uint32_t i = 0; i < n; ++i)
        m_transparentIndex[i] = m_colors[i].rgbRed == m_colors[size_t(e)].rgbRed &&
                                m_colors[i].rgbGreen == m_colors[size_t(e)].rgbGreen &&
                                m_colors[i].rgbBlue == m_colors[size_t(e)].rgbBlue;
  }
  m_info.biClrUsed = n;
  SetCoordParam(descriptor);

  // The plane file: private, gone when closed.
  KwString name;
  if (!KwMakeUniqueTempFile(name)) return m_large = std::move(large), -1;
  large->fd = open(KwUtf16ToUtf8(name).c_str(), O_RDWR | O_CLOEXEC);
  unlink(KwUtf16ToUtf8(name).c_str());
  if (large->fd < 0) return m_large = std::move(large), -1;
  uint64_t offset = 0;
  for (int l = 0; l < std::max(large->levels, 1); ++l) {
    large->levelOffset[l] = offset;
    const uint32_t rowBytes = large->PlaneRowBytes(l);
    std::vector<uint8_t> row(rowBytes, m_fill);
    if (b == 32)
      for (uint32_t i = 3; i < rowBytes; i += 4) row[i] = 0;
    for (uint32_t y = 0; y < Floor2(large->h, l); ++y, offset += rowBytes)
      if (!PWrite(large->fd, row.data(), row.size(), offset)) {
        large->failed = true;
        m_large = std::move(large);
        return -1;
      }
  }
  large->planeEnd = offset;
  m_large = std::move(large);
  return 1;
}

int VltWTiff::WriteRows(PackedDib& dib, int x, int y, int level) {
  if (!m_large || m_large->fd < 0 || dib.size() < 40 || level < 0 || !m_large->levelOffset.count(level)) return 0;
  LargeExport& e = *m_large;
  const int W = int(Floor2(e.w, level)), H = int(Floor2(e.h, level));
  if (W <= 3 || H <= 3) return 0;
  const BITMAPINFOHEADER hd = DibHeader(dib);
  if (hd.biBitCount != e.b || hd.biWidth <= 0 || hd.biHeight == 0) return 0;
  const int b = e.b;
  const int dw = hd.biWidth, dh = std::abs(hd.biHeight);
  const uint32_t stride = RowBytes(uint32_t(dw), b);
  const uint32_t colours = b <= 8 ? (hd.biClrUsed ? hd.biClrUsed : 1u << b) : hd.biClrUsed;
  const uint64_t bitsAt = 40 + uint64_t(colours) * 4;
  if (dib.size() < bitsAt + uint64_t(stride) * dh) return 0;
  uint8_t* bits = dib.data() + bitsAt;
  // During the merge bit 1 is the lighter colour.
  bool inverted = false;
  if (b == 1 && colours >= 2) {
    RGBQUAD c0, c1;
    std::memcpy(&c0, dib.data() + 40, 4);
    std::memcpy(&c1, dib.data() + 44, 4);
    if (Luma(c1) < Luma(c0)) {
      inverted = true;
      for (uint64_t i = 0; i < uint64_t(stride) * dh; ++i) bits[i] = uint8_t(~bits[i]);
    }
  }
  const uint32_t rowBytes = e.PlaneRowBytes(level);
  std::vector<uint8_t> row(rowBytes);
  const bool T = m_transparent != 0;
  bool ok = true;
  for (int i = 0; i < dh && ok; ++i) {
    const int64_t p = int64_t(H) - 1 - (int64_t(y) + i);
    if (p < 0) break;
    if (p >= H) continue;
    const uint64_t at = e.levelOffset[level] + uint64_t(p) * rowBytes;
    if (!PRead(e.fd, row.data(), rowBytes, at)) {
      ok = false;
      break;
    }
    // DIB row i from the bottom (a top-down DIB counts the other way).
    const uint8_t* src = bits + uint64_t(hd.biHeight > 0 ? i : dh - 1 - i) * stride;
    for (int k = 0; k < dw; ++k) {
      const int64_t c = int64_t(x) + k;
      if (c < 0) continue;
      if (c >= W) break;
      const uint32_t v = GetPx(src, uint32_t(k), b);
      const uint32_t cc = uint32_t(c);
      switch (b) {
        case 1:
          if (v == 0) SetPx(row.data(), cc, 1, 0);
          else if (!T) SetPx(row.data(), cc, 1, 1);
          break;
        case 4:
        case 8:
          if (!(T && m_transparentIndex[v & 0xFF])) SetPx(row.data(), cc, b, v);
          break;
        case 16:
          if (!(T && v == 0xFFFF)) SetPx(row.data(), cc, 16, v);
          break;
        case 24:
          // DIB blue-green-red to plane red-green-blue.
          if (!(T && v == 0xFFFFFF)) SetPx(row.data(), cc, 24, (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16);
          break;
        default: {
          const uint32_t a = v >> 24;
          if (a == 0 || (T && (v & 0xFFFFFF) == 0xFFFFFF)) break;
          uint8_t* q = row.data() + 4 * uint64_t(cc);
          const uint32_t pa = q[3];
          const uint32_t A = (255 - a) * pa / 255 + a;
          const uint8_t src3[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};  // red, green, blue
          for (int ch = 0; ch < 3; ++ch)
            q[ch] = pa == 0 ? src3[ch] : DivideBy255Clamp(q[ch] * (255 - a) * pa / A + src3[ch] * a);
          q[3] = uint8_t(A);
          break;
        }
      }
    }
    ok = PWrite(e.fd, row.data(), rowBytes, at);
  }
  if (inverted)
    for (uint64_t i = 0; i < uint64_t(stride) * dh; ++i) bits[i] = uint8_t(~bits[i]);
  if (!ok) e.failed = true;
  return ok ? 1 : 0;
}

int VltWTiff::WriteFixupLevels(const std::map<int, int>* compressionByLevel, const std::map<int, KwString>* names,
                               KwProgress* progress) {
  if (!m_tif || !m_large || m_large->fd < 0) return 0;
  LargeExport& e = *m_large;
  if (e.failed) return 0;
  const bool automatic = e.levels == 0;
  // An image that fits into one tile still gets its full-size level.
  const int N = automatic ? std::max(AutomaticLevelCount(int(e.w), int(e.h)), 1) : e.levels;
  const uint64_t storeStart = e.planeEnd;
  // Reduced levels alternate between two tile stores, so a level never overwrites the
  // tiles it is still reading.
  uint64_t storeSpan = 0;
  {
    int bits = e.b;
    for (int j = 1; j < N && automatic; ++j) {
      bits = bits == 1 ? 4 : bits == 4 ? 8 : bits == 8 ? 24 : bits;
      const uint64_t tiles = uint64_t(Ceil2(e.w, j) + kTile - 1) / kTile * ((Ceil2(e.h, j) + kTile - 1) / kTile);
      storeSpan = std::max(storeSpan, tiles * kTile * RowBytes(kTile, bits));
    }
  }
  int bits = e.b;
  std::array<RGBQUAD, 256> table = m_colors;
  uint32_t colours = m_info.biClrUsed;
  int prevBits = bits;
  std::array<RGBQUAD, 256> prevTable = table;
  uint32_t prevAcross = 0;
  bool cancelled = false;
  for (int j = 0; j < N && !cancelled; ++j) {
    if (progress) {
      progress->SetStatusTextF(u"Fixup Level %d", j);
      progress->ResetTimer(0);
    }
    const uint32_t Wj = Ceil2(e.w, j), Hj = Ceil2(e.h, j);
    if (automatic && j > 0) {
      if (prevBits == 1) {
        bits = 4, colours = 16;
        for (int k = 0; k < 16; ++k) table[size_t(k)] = {uint8_t(17 * k), uint8_t(17 * k), uint8_t(17 * k), 0};
      } else if (prevBits == 4) {
        bits = 8, colours = 256;
        for (int k = 0; k < 256; ++k) table[size_t(k)] = {uint8_t(k), uint8_t(k), uint8_t(k), 0};
      } else if (prevBits == 8) {
        bits = 24, colours = 0;
      }
    }
    const int spp = bits == 24 ? 3 : bits == 32 ? 4 : 1;
    int photometric = 0;
    if (bits == 1) photometric = colours < 2 ? 0 : Luma(table[0]) < Luma(table[1]) ? 1 : 0;
    else if (bits == 4 || bits == 8) photometric = colours ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK;
    else if (bits == 24 || bits == 32) photometric = PHOTOMETRIC_RGB;
    TIFF* tif = m_tif;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, Wj);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, Hj);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits / spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    if (bits == 32) {
      const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
      std::vector<uint16_t> r(1u << bits, 0), g(1u << bits, 0), bl(1u << bits, 0);
      for (uint32_t i = 0; i < std::min<uint32_t>(colours, 1u << bits); ++i)
        r[i] = uint16_t(table[i].rgbRed * 257), g[i] = uint16_t(table[i].rgbGreen * 257),
        bl[i] = uint16_t(table[i].rgbBlue * 257);
      TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), bl.data());
    }
    int compression = COMPRESSION_NONE;
    if (bits == 1) {
      compression = COMPRESSION_CCITTFAX4;
    } else if (bits == 4 || bits == 8 || bits == 24 || bits == 32) {
      compression = COMPRESSION_LZW;
      if (compressionByLevel)
        if (auto it = compressionByLevel->find(j); it != compressionByLevel->end()) compression = it->second;
    }
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
    if (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    if (compression == COMPRESSION_LZW && bits > 7) TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(j == 0 ? FILETYPE_PAGE : FILETYPE_REDUCEDIMAGE));
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(j + 1), uint16_t(N));
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
    {
      GeoTiffKeys keys;
      keys.Reset();
      keys.FromCoordInfo(this, int(Wj), int(Hj));
      keys.SetPlaneRectangular(1);
      KwString name = GetName();
      if (j > 0) name = KwFormat(u"%s_%d", name, j + 1);
      if (names)
        if (auto it = names->find(j); it != names->end()) name = it->second;
      keys.pageName = name;
      TiffWriteGeoKeys(tif, &keys, int(Wj), int(Hj), 0);
    }

    const uint32_t across = (Wj + kTile - 1) / kTile, down = (Hj + kTile - 1) / kTile;
    const uint32_t tileRowBytes = (kTile * uint32_t(bits) + 7) / 8;
    const uint64_t tileBytes = uint64_t(tileRowBytes) * kTile;
    const uint64_t readStore = storeStart + uint64_t((j - 1) % 2) * storeSpan;
    const uint64_t writeStore = storeStart + uint64_t(j % 2) * storeSpan;
    const uint32_t srcW = j > 0 ? Ceil2(e.w, j - 1) : 0, srcH = j > 0 ? Ceil2(e.h, j - 1) : 0;
    const uint32_t planeLevel = automatic ? 0 : uint32_t(j);
    const uint32_t planeRowBytes = e.PlaneRowBytes(int(planeLevel));
    const uint32_t planeRows = Floor2(e.h, int(planeLevel));
    const uint64_t planeAt = e.levelOffset[int(planeLevel)];
    // One row of tiles at a time; plane rows are read a band at a time (they lie one
    // after the other in the plane), so memory follows the width, never the area.
    std::vector<uint8_t> tiles(uint64_t(across) * tileBytes);
    std::vector<uint8_t> band;
    const auto tileAt = [&](uint32_t tx) { return &tiles[uint64_t(tx) * tileBytes]; };
    // Reads plane rows [from, from + n) (cut at the plane's end) into `band`; the rows read.
    const auto readPlane = [&](uint32_t from, uint32_t n) -> uint32_t {
      if (from >= planeRows) return 0;
      n = std::min(n, planeRows - from);
      band.resize(uint64_t(n) * planeRowBytes);
      if (!PRead(e.fd, band.data(), band.size(), planeAt + uint64_t(from) * planeRowBytes)) e.failed = true;
      return n;
    };
    const SpanFn span = j > 0 ? PickSpan(prevBits, bits) : nullptr;
    for (uint32_t ty = 0; ty < down && !cancelled && !e.failed; ++ty) {
      if (progress) {
        const int stop = automatic && j >= 2 ? progress->SetPos(ty, down)
                                             : progress->SetPos(int64_t(ty) * across, int64_t(across) * down);
        if (stop != 0) {
          cancelled = true;
          break;
        }
      }
      std::fill(tiles.begin(), tiles.end(), m_fill);
      if (!automatic || j == 0) {
        const uint32_t rows = readPlane(ty * kTile, kTile);
        for (uint32_t tx = 0; tx < across; ++tx) {
          const uint64_t off = uint64_t(tx) * kTile * uint32_t(bits) / 8;
          if (off >= planeRowBytes) break;
          const size_t n = size_t(std::min<uint64_t>(tileRowBytes, planeRowBytes - off));
          for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(tileAt(tx) + uint64_t(r) * tileRowBytes, &band[uint64_t(r) * planeRowBytes + off], n);
        }
      } else if (j == 1) {
        // Output rows in chunks of 32 from 64 level-0 rows; the missing pixel of an edge
        // pair is the edge pixel itself.
        const uint32_t lastX = srcW - 1, lastY = srcH - 1;
        for (uint32_t r0 = 0; r0 < kTile; r0 += 32) {
          const uint32_t first = 2 * (ty * kTile + r0);
          if (first >= srcH) break;
          const uint32_t rows = readPlane(first, 64);
          for (uint32_t r = r0; r < r0 + 32; ++r) {
            const uint32_t y0 = 2 * (ty * kTile + r);
            if (y0 >= srcH || y0 - first >= rows) break;
            const uint32_t y1 = std::min(std::min(y0 + 1, lastY), first + rows - 1);
            const uint8_t* row0 = &band[uint64_t(y0 - first) * planeRowBytes];
            const uint8_t* row1 = &band[uint64_t(y1 - first) * planeRowBytes];
            if (span)
              for (uint32_t tx = 0; tx < across; ++tx)
                span({row0, row1, 0, 2 * tx * kTile, srcW, lastX, tileAt(tx) + uint64_t(r) * tileRowBytes, prevTable.data()});
          }
        }
      } else {
        // Four tiles of the previous level from the tile store make one tile.
        const uint32_t prevTileRow = (kTile * uint32_t(prevBits) + 7) / 8;
        const uint64_t prevTileBytes = uint64_t(prevTileRow) * kTile;
        const uint32_t blockRow = 2 * prevTileRow;
        const uint32_t prevDown = (srcH + kTile - 1) / kTile;
        const uint32_t lastX = srcW - 1, lastY = srcH - 1;
        std::vector<uint8_t> block(uint64_t(blockRow) * 2 * kTile), src(prevTileBytes);
        for (uint32_t tx = 0; tx < across && !e.failed; ++tx) {
          std::fill(block.begin(), block.end(), m_fill);
          for (uint32_t q = 0; q < 4; ++q) {
            const uint32_t sy = 2 * ty + q / 2, sx = 2 * tx + q % 2;
            if (sx >= prevAcross || sy >= prevDown) continue;
            if (!PRead(e.fd, src.data(), src.size(), readStore + (uint64_t(sy) * prevAcross + sx) * prevTileBytes)) {
              e.failed = true;
              break;
            }
            for (uint32_t r = 0; r < kTile; ++r)
              std::memcpy(&block[uint64_t((q / 2) * kTile + r) * blockRow + (q % 2) * prevTileRow],
                          &src[uint64_t(r) * prevTileRow], prevTileRow);
          }
          const uint32_t bx = 2 * kTile * tx, by = 2 * kTile * ty;
          for (uint32_t r = 0; r < kTile; ++r) {
            const uint32_t y0 = by + 2 * r;
            if (y0 >= srcH) break;
            const uint32_t y1 = std::min(y0 + 1, lastY);
            const uint8_t* row0 = &block[uint64_t(y0 - by) * blockRow];
            const uint8_t* row1 = &block[uint64_t(y1 - by) * blockRow];
            if (span) span({row0, row1, bx, bx, srcW, lastX, tileAt(tx) + uint64_t(r) * tileRowBytes, prevTable.data()});
          }
        }
      }
      for (uint32_t tx = 0; tx < across && !e.failed; ++tx) {
        const uint32_t index = ty * across + tx;
        if (TIFFWriteEncodedTile(tif, index, tileAt(tx), tmsize_t(tileBytes)) < 0) e.failed = true;
      }
      // The next level reads this one's tiles from the store.
      if (automatic && j > 0 && j + 1 < N &&
          !PWrite(e.fd, tiles.data(), tiles.size(), writeStore + uint64_t(ty) * across * tileBytes))
        e.failed = true;
      if (progress && progress->GetCancelFlag() && (!automatic || j < 2)) cancelled = true;
    }
    if (e.failed || TIFFWriteDirectory(tif) != 1) {
      e.failed = true;
      return 0;
    }
    TIFFFlush(tif);
    if (progress && progress->GetCancelFlag()) cancelled = true;
    prevAcross = across;
    prevBits = bits;
    prevTable = table;
  }
  if (cancelled) {
    e.failed = true;
    return -1;
  }
  e.complete = true;
  return 1;
}

bool VltWTiff::CloseLarge() {
  std::unique_ptr<LargeExport> e = std::move(m_large);
  bool ok = e->complete && !e->failed && m_tif;
  if (m_tif) {
    TIFFFlush(m_tif);
    TIFFClose(m_tif);
    m_tif = nullptr;
  }
  ok = ok && e->target->Commit();
  if (!ok) e->target->Abort();
  return ok;
}
