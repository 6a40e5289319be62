// Packed DIBs of images: their size and validity, reading and writing them, creating the
// DIB of an image, the normalising conversions, the system colour tables of the device
// bitmaps, and the small tests on DIBs (all white, file signatures).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "graphics/KwDibBlend.h"
#include "model/base/VltSection.h"
#include "platform/KwBinary.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltImageDib.h"

namespace {

constexpr size_t kHeader = BITMAPINFOHEADER::kSize;
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

bool KnownDepth(uint32_t bits) {
  switch (bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: case 48: case 64:
      return true;
    default:
      return false;
  }
}

bool ReadHeader(const uint8_t* data, size_t size, BITMAPINFOHEADER& h) {
  if (!data || size < kHeader) return false;
  KwBinaryReader r(std::span<const uint8_t>(data, kHeader));
  return h.Read(r) && h.biSize == kHeader;
}

uint64_t RowsSize(const BITMAPINFOHEADER& h) {
  return uint64_t(gfx::DibStride(uint32_t(h.biWidth) * h.biBitCount)) * uint64_t(h.biHeight);
}

// Entries between the header and the rows as the header counts them: the three masks of a
// bit-field DIB, otherwise biClrUsed.
uint32_t CountedTable(const BITMAPINFOHEADER& h) {
  return h.biCompression == kBiBitfields ? std::max<uint32_t>(h.biClrUsed, 3) : h.biClrUsed;
}

// The widest picture: its row of 64-bit pixels still counts its bits in 31 bits.
constexpr int32_t kMaxWidth = 1 << 25;

bool HeaderShapeOk(const BITMAPINFOHEADER& h) {
  if (!KnownDepth(h.biBitCount) || h.biWidth <= 0 || h.biWidth > kMaxWidth || h.biHeight <= 0) return false;
  if (h.biCompression == kBiBitfields) {
    if (h.biBitCount != 16 && h.biBitCount != 32) return false;
    if (h.biClrUsed != 0 && h.biClrUsed != 3) return false;
  } else if (h.biCompression != kBiRgb) {
    return false;
  }
  return h.biClrUsed <= 256;
}

// Channel scaling of a bit-field pixel: the masked bits widened or cut to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  uint8_t Of(uint32_t v) const {
    if (max == 0) return 0;
    const uint32_t c = (v & mask) >> shift;
    return uint8_t((uint64_t(c) * 255 + max / 2) / max);
  }
};

}  // namespace

// ---- size, validity, header ----------------------------------------------------------------

uint32_t DibTableEntries(const PackedDib& dib) {
  BITMAPINFOHEADER h;
  if (!ReadHeader(dib.data(), dib.size(), h) || !HeaderShapeOk(h)) return 0;
  if (h.biBitCount <= 8 && h.biClrUsed == 0) {
    // A palette DIB that counts no colours carries the full table when the block holds it.
    const uint32_t full = 1u << h.biBitCount;
    return kHeader + 4ull * full + RowsSize(h) <= dib.size() ? full : 0;
  }
  return CountedTable(h);
}

bool DibIsValid(const PackedDib& dib) {
  BITMAPINFOHEADER h;
  if (!ReadHeader(dib.data(), dib.size(), h) || !HeaderShapeOk(h)) return false;
  return kHeader + 4ull * DibTableEntries(dib) + RowsSize(h) <= dib.size();
}

void DibSetHeader(PackedDib& dib, const BITMAPINFOHEADER& header) {
  KwBinaryWriter w;
  header.Write(w);
  std::memcpy(dib.data(), w.Buffer().data(), kHeader);
}

uint64_t DibWrite(CFile& file, const PackedDib& dib) {
  const uint64_t size = std::min<uint64_t>(PackedDibSize(dib), dib.size());
  for (uint64_t done = 0; done < size;) {
    const uint32_t piece = uint32_t(std::min<uint64_t>(size - done, 1u << 30));
    file.Write(dib.data() + done, piece);
    done += piece;
  }
  return size;
}

// ---- colour tables -------------------------------------------------------------------------

const std::vector<RGBQUAD>& SystemColorTable(int bits) {
  // The colours a device offers at each palette depth: black and white; four greys; the
  // sixteen colours of the classic display; and for 8 bits the twenty fixed colours of
  // the classic display around a 6 x 6 x 6 colour cube and twenty greys.
  static const std::array<std::vector<RGBQUAD>, 4> tables = [] {
    auto q = [](uint8_t r, uint8_t g, uint8_t b) { return RGBQUAD{b, g, r, 0}; };
    std::vector<RGBQUAD> mono{q(0, 0, 0), q(255, 255, 255)};
    std::vector<RGBQUAD> grey{q(0, 0, 0), q(85, 85, 85), q(170, 170, 170), q(255, 255, 255)};
    std::vector<RGBQUAD> vga{q(0, 0, 0),       q(128, 0, 0),   q(0, 128, 0),   q(128, 128, 0),
                             q(0, 0, 128),     q(128, 0, 128), q(0, 128, 128), q(192, 192, 192),
                             q(128, 128, 128), q(255, 0, 0),   q(0, 255, 0),   q(255, 255, 0),
                             q(0, 0, 255),     q(255, 0, 255), q(0, 255, 255), q(255, 255, 255)};
    std::vector<RGBQUAD> full(vga.begin(), vga.begin() + 8);
    full.push_back(q(192, 220, 192));
    full.push_back(q(166, 202, 240));
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) full.push_back(q(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
    for (int i = 1; i <= 20; ++i) {
      const uint8_t v = uint8_t(i * 12);
      full.push_back(q(v, v, v));
    }
    full.push_back(q(255, 251, 240));
    full.push_back(q(160, 160, 164));
    full.insert(full.end(), vga.begin() + 8, vga.end());
    return std::array<std::vector<RGBQUAD>, 4>{mono, grey, vga, full};
  }();
  switch (bits) {
    case 1: return tables[0];
    case 2: return tables[1];
    case 4: return tables[2];
    default: return tables[3];
  }
}

int NearestTableIndex(const RGBQUAD* table, int count, uint32_t colour) {
  const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
  int best = 0;
  int bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const RGBQUAD& e = table[i];
    const int d = 11 * std::abs(e.rgbBlue - b) + 59 * std::abs(e.rgbGreen - g) + 30 * std::abs(e.rgbRed - r);
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

uint8_t RepeatIndex(int index, int bits) {
  switch (bits) {
    case 1: return index ? 0xFF : 0x00;
    case 2: return uint8_t((index & 3) * 0x55);
    case 4: return uint8_t((index & 15) * 0x11);
    default: return uint8_t(index);
  }
}

// ---- creating --------------------------------------------------------------------------------

bool VltImage::CreateEx(uint32_t width, uint32_t height, uint32_t bits, int32_t colors, const RGBQUAD* palette,
                        uint32_t flags, int32_t colour) {
  if (width == 0 || height == 0 || width > uint32_t(kMaxWidth) || height > 0x7FFFFFFFu || !KnownDepth(bits)) return false;
  const uint32_t table = bits <= 8 ? (1u << bits) : uint32_t(std::clamp(colors, 0, 256));
  const uint32_t given = palette ? uint32_t(std::clamp<int64_t>(colors, 0, table)) : 0;
  const uint64_t stride = uint64_t(((uint64_t(width) * bits + 31) >> 5) * 4);
  // Sizes past what memory can address are refused before they overflow.
  if (stride > (uint64_t(1) << 60) / height) return false;
  const uint64_t pixels = stride * height;
  PackedDib dib;
  try {
    dib.assign(size_t(kHeader + 4ull * table + pixels + 8 * stride), 0);
  } catch (const std::exception&) {
    return false;
  }
  BITMAPINFOHEADER h;
  h.biWidth = int32_t(width);
  h.biHeight = int32_t(height);
  h.biBitCount = uint16_t(bits);
  h.biSizeImage = uint32_t(pixels);
  h.biClrUsed = table;
  DibSetHeader(dib, h);
  auto* entries = reinterpret_cast<RGBQUAD*>(dib.data() + kHeader);
  for (uint32_t i = 0; i < given; ++i) entries[i] = palette[i];
  uint8_t* rows = dib.data() + kHeader + 4 * size_t(table);
  auto fillAll = [&](uint8_t byte) { std::memset(rows, byte, size_t(pixels)); };
  auto fillPattern = [&](const uint8_t* pixel, size_t bytes) {
    for (uint32_t y = 0; y < height; ++y) {
      uint8_t* row = rows + stride * y;
      for (uint32_t x = 0; x < width; ++x) std::memcpy(row + size_t(x) * bytes, pixel, bytes);
    }
  };
  const uint32_t c = uint32_t(colour);
  const uint8_t red = uint8_t(c), green = uint8_t(c >> 8), blue = uint8_t(c >> 16);
  const bool white = (c & 0xFFFFFF) == 0xFFFFFF;
  if (!(flags & kCreateFill)) {
    fillAll(0xFF);
  } else if (bits == 64 || bits == 48) {
    if ((bits == 64 && colour == -1) || (bits == 48 && white)) {
      fillAll(0xFF);
    } else {
      const uint8_t px[8] = {0, blue, 0, green, 0, red, 0, 0};
      fillPattern(px, bits / 8);
    }
  } else if (bits == 32) {
    if (colour == -1 || colour == 0) {
      fillAll(colour == 0 ? 0 : 0xFF);
    } else {
      const uint8_t px[4] = {blue, green, red, uint8_t(c >> 24)};
      fillPattern(px, 4);
    }
  } else if (bits == 24) {
    if (white || colour == 0) {
      fillAll(colour == 0 ? 0 : 0xFF);
    } else {
      const uint8_t px[3] = {blue, green, red};
      fillPattern(px, 3);
    }
  } else if (bits == 16) {
    // Sixteen-bit pixels are made white.
    fillAll(0xFF);
  } else {
    if (given > 0) {
      if (!(flags & kCreateKeepTable))
        for (uint32_t i = given; i < table; ++i) entries[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    } else {
      // No colours given: the device's own table of the depth.
      const std::vector<RGBQUAD>& device = SystemColorTable(int(bits));
      std::copy(device.begin(), device.end(), entries);
    }
    fillAll(RepeatIndex(NearestTableIndex(entries, int(table), c), int(bits)));
  }
  m_dib = std::move(dib);
  return true;
}

// ---- normalising -----------------------------------------------------------------------------

PackedDib DibMasksTo24(const PackedDib& dib) {
  BITMAPINFOHEADER h = DibHeader(dib);
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (h.biCompression == kBiBitfields) {
    for (int i = 0; i < 3; ++i) std::memcpy(&masks[i], dib.data() + kHeader + 4 * i, 4);
  } else if (h.biBitCount == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  const uint32_t inStride = gfx::DibStride(uint32_t(h.biWidth) * h.biBitCount);
  const uint32_t outStride = gfx::DibStride(uint32_t(h.biWidth) * 24);
  const uint8_t* in = dib.data() + kHeader + 4 * size_t(CountedTable(h));
  PackedDib out;
  try {
    out.assign(kHeader + size_t(outStride) * size_t(h.biHeight), 0);
  } catch (const std::exception&) {
    return {};
  }
  const int bytes = h.biBitCount / 8;
  for (int32_t y = 0; y < h.biHeight; ++y) {
    const uint8_t* s = in + size_t(inStride) * size_t(y);
    uint8_t* d = out.data() + kHeader + size_t(outStride) * size_t(y);
    for (int32_t x = 0; x < h.biWidth; ++x, s += bytes, d += 3) {
      uint32_t v = s[0] | uint32_t(s[1]) << 8;
      if (bytes == 4) v |= uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
      d[0] = blue.Of(v), d[1] = green.Of(v), d[2] = red.Of(v);
    }
  }
  h.biBitCount = 24;
  h.biCompression = kBiRgb;
  h.biClrUsed = h.biClrImportant = 0;
  h.biSizeImage = outStride * uint32_t(h.biHeight);
  DibSetHeader(out, h);
  return out;
}

void VltImage::NormalizePixels(uint32_t mode) {
  if (m_dib.empty()) return;
  BITMAPINFOHEADER h = DibHeader(m_dib);
  if (h.biClrUsed == 0 && h.biBitCount <= 8) {
    const uint32_t full = 1u << h.biBitCount;
    if (DibTableEntries(m_dib) == 0) {
      // No table in the block: a default one goes in front of the rows (black and white
      // for one bit, a grey ramp otherwise), so the pixels keep a meaning.
      std::vector<RGBQUAD> table = h.biBitCount == 1 ? SystemColorTable(1) : std::vector<RGBQUAD>();
      for (uint32_t i = uint32_t(table.size()); i < full; ++i) {
        const uint8_t v = uint8_t(i * 255 / (full - 1));
        table.push_back(RGBQUAD{v, v, v, 0});
      }
      const auto* bytes = reinterpret_cast<const uint8_t*>(table.data());
      m_dib.insert(m_dib.begin() + kHeader, bytes, bytes + 4 * full);
    }
    h.biClrUsed = full;
    DibSetHeader(m_dib, h);
  }
  if (h.biBitCount == 48 || h.biBitCount == 64 || mode == 0) return;
  if (h.biBitCount == 32 && h.biCompression == kBiRgb) {
    if (mode >= 2) {
      PackedDib rgb = DibTo24Bit(&m_dib, 0);
      if (!rgb.empty()) m_dib = std::move(rgb);
    }
    return;
  }
  if (h.biBitCount == 16 || h.biCompression == kBiBitfields) {
    PackedDib rgb = DibMasksTo24(m_dib);
    if (!rgb.empty()) m_dib = std::move(rgb);
  }
}

// ---- tests on DIBs ---------------------------------------------------------------------------

bool DibIsAllWhite(const PackedDib& dib, std::span<const uint8_t> bits) {
  if (!DibIsValid(dib)) return false;
  const BITMAPINFOHEADER h = DibHeader(dib);
  const uint32_t table = DibTableEntries(dib);
  const uint32_t stride = gfx::DibStride(uint32_t(h.biWidth) * h.biBitCount);
  const uint64_t rows = uint64_t(stride) * uint64_t(h.biHeight);
  const uint8_t* base = dib.data() + kHeader + 4 * size_t(table);
  if (!bits.empty()) {
    if (bits.size() < rows) return false;
    base = bits.data();
  }
  const auto* entries = reinterpret_cast<const RGBQUAD*>(dib.data() + kHeader);
  auto whiteEntry = [&](uint32_t i) {
    return i < table && entries[i].rgbRed == 255 && entries[i].rgbGreen == 255 && entries[i].rgbBlue == 255;
  };
  for (int32_t y = 0; y < h.biHeight; ++y) {
    const uint8_t* p = base + size_t(stride) * size_t(y);
    for (int32_t x = 0; x < h.biWidth; ++x) {
      bool white = true;
      switch (h.biBitCount) {
        case 1: white = (p[x >> 3] >> (7 - (x & 7))) & 1; break;
        case 2: white = whiteEntry((p[x >> 2] >> (6 - 2 * (x & 3))) & 3); break;
        case 4: white = whiteEntry((x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4)); break;
        case 8: white = whiteEntry(p[x]); break;
        case 16: white = p[2 * x] == 0xFF && p[2 * x + 1] == 0xFF; break;
        case 24: white = p[3 * x] == 0xFF && p[3 * x + 1] == 0xFF && p[3 * x + 2] == 0xFF; break;
        case 32: {
          const uint8_t* q = p + 4 * x;
          white = q[3] == 0 || (q[0] == 0xFF && q[1] == 0xFF && q[2] == 0xFF);
          break;
        }
        default: {
          // 48 and 64 bits: every colour sample at its top (a zero alpha sample skips).
          const uint8_t* q = p + size_t(h.biBitCount / 8) * size_t(x);
          if (h.biBitCount == 64 && q[6] == 0 && q[7] == 0) break;
          white = std::all_of(q, q + 6, [](uint8_t b) { return b == 0xFF; });
        }
      }
      if (!white) return false;
    }
  }
  return true;
}

int32_t DetectImageFileType(CFile& file) {
  const uint64_t at = file.GetPosition();
  uint8_t b[32] = {};
  file.Read(b, sizeof b);
  file.Seek(int64_t(at), CFile::begin);
  if (b[0] == 0x42 && b[1] == 0x4D && b[2] == 0x52 && b[3] == 0x06) return 1;
  if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) return 2;
  if ((b[0] == 0x49 && b[1] == 0x49 && b[2] == 0x2A && b[3] == 0x00) ||
      (b[0] == 0x4D && b[1] == 0x4D && b[2] == 0x00 && b[3] == 0x2A) || (b[0] == 0xFF && b[1] == 0xD8))
    return 3;
  if (b[0] == 0x60 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0x04 && b[16] == 0x1A && b[17] == 0x04) return 9;
  return 0;
}

int DrawDibKeyed(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int width, int height, uint32_t key) {
  return DrawBitmapTransparent(dc, bitmap, x, y, width, height, key < 0x1000000 ? key | 0x80000000u : key & 0xFFFFFF);
}
