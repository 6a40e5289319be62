#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/KwReplaceFile.h"

namespace gfx {

namespace {

constexpr int kMaxDimension = 1 << 15;  // larger than any raster a view or export makes
// Packed DIBs hold whole images (wide-area rasters, scanned maps): up to a million pixels
// each way, as the image drawer accepts them; their rows are checked against the bytes.
constexpr int kMaxDibDimension = 1000000;
constexpr uint32_t kMaxColors = 256;

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

bool ParseHeader(const uint8_t* dib, size_t dibSize, DibView& v, size_t& tableEnd, std::string* why) {
  if (!dib || dibSize < BITMAPINFOHEADER::kSize) return Fail(why, "DIB header truncated");
  KwBinaryReader r(std::span<const uint8_t>(dib, BITMAPINFOHEADER::kSize));
  if (!v.header.Read(r)) return Fail(why, "DIB header truncated");
  const BITMAPINFOHEADER& h = v.header;
  if (h.biSize < BITMAPINFOHEADER::kSize || h.biSize > 124 || h.biSize > dibSize)
    return Fail(why, "DIB header size invalid");
  if (h.biPlanes != 1) return Fail(why, "DIB planes not 1");
  if (h.biCompression != 0) return Fail(why, "compressed DIB not supported");
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail(why, "DIB bit count invalid");
  }
  if (h.biWidth <= 0 || h.biWidth > kMaxDibDimension) return Fail(why, "DIB width invalid");
  if (h.biHeight == 0 || h.biHeight < -kMaxDibDimension || h.biHeight > kMaxDibDimension)
    return Fail(why, "DIB height invalid");
  if (h.biClrUsed > kMaxColors) return Fail(why, "DIB colour count invalid");
  tableEnd = static_cast<size_t>(h.biSize) + 4ull * h.biClrUsed;
  if (tableEnd > dibSize) return Fail(why, "DIB colour table truncated");
  v.colors = dib + h.biSize;
  v.colorCount = h.biClrUsed;
  return true;
}

bool CheckRows(DibView& v, std::string* why) {
  const uint64_t need = static_cast<uint64_t>(v.Stride()) * static_cast<uint64_t>(v.Height());
  if (!v.bits || need > v.bitsSize) return Fail(why, "DIB rows truncated");
  return true;
}

}  // namespace

const uint8_t* DibView::StoredRow(int row) const {
  const int h = Height();
  if (row < 0 || row >= h) return nullptr;
  const int physical = header.biHeight < 0 ? h - 1 - row : row;
  return bits + static_cast<size_t>(Stride()) * physical;
}

COLORREF DibView::PaletteColor(uint32_t index) const {
  if (index < colorCount) {
    const uint8_t* q = colors + 4 * index;
    return RGB(q[2], q[1], q[0]);
  }
  // Without a table a one-bit DIB still reads as black and white.
  if (colorCount == 0 && header.biBitCount == 1) return index ? RGB(255, 255, 255) : 0;
  return 0;
}

uint32_t DibView::Pixel(int x, int row) const {
  const uint8_t* p = StoredRow(row);
  if (!p || x < 0 || x >= Width()) return 0;
  return RowPixel(p, x);
}

uint32_t DibView::IndexedRowPixel(const uint8_t* p, int x) const {
  switch (header.biBitCount) {
    case 1: return PaletteColor((p[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return PaletteColor((x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4));
    case 8: return PaletteColor(p[x]);
    case 16: {
      const unsigned v = p[2 * x] | (p[2 * x + 1] << 8);
      auto c5 = [](unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
      return RGB(c5((v >> 10) & 31), c5((v >> 5) & 31), c5(v & 31));
    }
    case 24: return RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
    default: return RGB(p[4 * x + 2], p[4 * x + 1], p[4 * x]) | (static_cast<uint32_t>(p[4 * x + 3]) << 24);
  }
}

std::optional<DibView> DibView::Parse(const uint8_t* data, size_t size, std::string* why) {
  DibView v;
  size_t tableEnd = 0;
  if (!ParseHeader(data, size, v, tableEnd, why)) return std::nullopt;
  v.bits = data + tableEnd;
  v.bitsSize = size - tableEnd;
  if (!CheckRows(v, why)) return std::nullopt;
  return v;
}

std::optional<DibView> DibView::Parse(const uint8_t* dib, size_t dibSize, const uint8_t* bits, size_t bitsSize,
                                      std::string* why) {
  DibView v;
  size_t tableEnd = 0;
  if (!ParseHeader(dib, dibSize, v, tableEnd, why)) return std::nullopt;
  v.bits = bits;
  v.bitsSize = bitsSize;
  if (!CheckRows(v, why)) return std::nullopt;
  return v;
}

// ---------------------------------------------------------------------------------------

Bitmap::Bitmap(int width, int height, BitmapFormat format) : m_format(format) {
  if (width < 0 || height < 0 || width > kMaxDimension * 2 || height > kMaxDimension * 2) return;
  const cairo_format_t f = format == BitmapFormat::Rgb24    ? CAIRO_FORMAT_RGB24
                           : format == BitmapFormat::Argb32 ? CAIRO_FORMAT_ARGB32
                                                            : CAIRO_FORMAT_A1;
  cairo_surface_t* s = cairo_image_surface_create(f, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  m_surface = s;
  m_width = width;
  m_height = height;
  cairo_surface_flush(s);
  std::memset(cairo_image_surface_get_data(s), 0, static_cast<size_t>(Stride()) * height);
  cairo_surface_mark_dirty(s);
}

Bitmap::~Bitmap() {
  if (m_surface) cairo_surface_destroy(m_surface);
}

Bitmap::Bitmap(Bitmap&& o) noexcept
    : m_surface(o.m_surface), m_width(o.m_width), m_height(o.m_height), m_format(o.m_format),
      m_palette(std::move(o.m_palette)) {
  o.m_surface = nullptr;
  o.m_width = o.m_height = 0;
}

Bitmap& Bitmap::operator=(Bitmap&& o) noexcept {
  if (this != &o) {
    if (m_surface) cairo_surface_destroy(m_surface);
    m_surface = o.m_surface;
    m_width = o.m_width;
    m_height = o.m_height;
    m_format = o.m_format;
    m_palette = std::move(o.m_palette);
    o.m_surface = nullptr;
    o.m_width = o.m_height = 0;
  }
  return *this;
}

Bitmap Bitmap::Clone() const {
  Bitmap b(m_width, m_height, m_format);
  if (!b.IsNull() && m_surface) {
    std::memcpy(b.Data(), Data(), static_cast<size_t>(Stride()) * m_height);
    b.MarkDirty();
  }
  b.m_palette = m_palette;
  return b;
}

uint8_t* Bitmap::Data() {
  if (!m_surface) return nullptr;
  cairo_surface_flush(m_surface);
  return cairo_image_surface_get_data(m_surface);
}

const uint8_t* Bitmap::Data() const {
  if (!m_surface) return nullptr;
  cairo_surface_flush(m_surface);
  return cairo_image_surface_get_data(m_surface);
}

int Bitmap::Stride() const { return m_surface ? cairo_image_surface_get_stride(m_surface) : 0; }

void Bitmap::MarkDirty() {
  if (m_surface) cairo_surface_mark_dirty(m_surface);
}

uint32_t Bitmap::RawPixel(int x, int y) const {
  if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height || m_format == BitmapFormat::Mono) return 0;
  const uint8_t* row = Data() + static_cast<size_t>(Stride()) * y;
  uint32_t v;
  std::memcpy(&v, row + 4 * x, 4);
  return v;
}

void Bitmap::SetRawPixel(int x, int y, uint32_t v) {
  if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height || m_format == BitmapFormat::Mono) return;
  uint8_t* row = Data() + static_cast<size_t>(Stride()) * y;
  std::memcpy(row + 4 * x, &v, 4);
  MarkDirty();
}

bool Bitmap::GetBit(int x, int y) const {
  if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
  if (m_format != BitmapFormat::Mono) return (GetPixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  uint32_t w;
  std::memcpy(&w, Data() + static_cast<size_t>(Stride()) * y + 4 * (x >> 5), 4);
  // Cairo keeps A1 pixels in native-endian words, leftmost pixel in the low bit here.
  return (w >> (x & 31)) & 1;
}

void Bitmap::SetBit(int x, int y, bool on) {
  if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  if (m_format != BitmapFormat::Mono) {
    SetPixel(x, y, on ? 0xFFFFFF : 0);
    return;
  }
  uint8_t* p = Data() + static_cast<size_t>(Stride()) * y + 4 * (x >> 5);
  uint32_t w;
  std::memcpy(&w, p, 4);
  w = on ? (w | (1u << (x & 31))) : (w & ~(1u << (x & 31)));
  std::memcpy(p, &w, 4);
  MarkDirty();
}

uint32_t Bitmap::GetArgb(int x, int y) const {
  if (m_format == BitmapFormat::Mono) return GetBit(x, y) ? 0xFFFFFFFF : 0xFF000000;
  const uint32_t v = RawPixel(x, y);
  if (m_format == BitmapFormat::Rgb24) return v | 0xFF000000;
  const uint32_t a = v >> 24;
  if (a == 0) return 0;
  if (a == 255) return v;
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((v >> 16) & 255) << 16) | (un((v >> 8) & 255) << 8) | un(v & 255);
}

void Bitmap::SetArgb(int x, int y, uint32_t argb) {
  if (m_format == BitmapFormat::Mono) {
    SetBit(x, y, (argb & 0xFFFFFF) == 0xFFFFFF);
    return;
  }
  if (m_format == BitmapFormat::Rgb24) {
    SetRawPixel(x, y, argb & 0xFFFFFF);
    return;
  }
  SetRawPixel(x, y, Premultiply(argb));
}

uint32_t Bitmap::Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (pm((argb >> 16) & 255) << 16) | (pm((argb >> 8) & 255) << 8) | pm(argb & 255);
}

COLORREF Bitmap::GetPixel(int x, int y) const {
  const uint32_t argb = GetArgb(x, y);
  return RGB((argb >> 16) & 255, (argb >> 8) & 255, argb & 255);
}

void Bitmap::SetPixel(int x, int y, COLORREF c) {
  SetArgb(x, y, 0xFF000000 | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
}

void Bitmap::Fill(COLORREF c) {
  if (!m_surface) return;
  if (m_format == BitmapFormat::Mono) {
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) SetPixel(x, y, c);
    return;
  }
  // Every word as SetPixel writes it (opaque for ARGB32, a clear top byte for RGB24), in
  // place, with the surface marked dirty once.
  const uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  const uint32_t v = m_format == BitmapFormat::Argb32 ? 0xFF000000 | rgb : rgb;
  uint8_t* data = Data();
  const size_t stride = static_cast<size_t>(Stride());
  for (int y = 0; y < m_height; ++y) std::fill_n(reinterpret_cast<uint32_t*>(data + stride * y), m_width, v);
  MarkDirty();
}

std::optional<Bitmap> Bitmap::FromDib(const DibView& dib) {
  Bitmap b(dib.Width(), dib.Height(), BitmapFormat::Rgb24);
  if (b.IsNull()) return std::nullopt;
  uint8_t* data = b.Data();
  const int stride = b.Stride();
  for (int y = 0; y < b.m_height; ++y) {
    const int row = b.m_height - 1 - y;
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(stride) * y);
    for (int x = 0; x < b.m_width; ++x) {
      const uint32_t c = dib.Pixel(x, row);
      out[x] = (c & 0xFF000000) | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  b.MarkDirty();
  for (uint32_t i = 0; i < dib.colorCount; ++i) {
    const uint8_t* q = dib.colors + 4 * i;
    b.m_palette.push_back(RGBQUAD{q[0], q[1], q[2], q[3]});
  }
  return b;
}

std::optional<Bitmap> Bitmap::FromPackedDib(const uint8_t* data, size_t size, std::string* why) {
  auto v = DibView::Parse(data, size, why);
  if (!v) return std::nullopt;
  return FromDib(*v);
}

std::vector<uint8_t> Bitmap::ToPackedDib(int bitCount) const {
  if (IsNull() || m_width == 0 || m_height == 0) return {};
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return {};
  std::vector<RGBQUAD> table;
  std::map<uint32_t, uint8_t> index;
  if (bitCount <= 8) {
    const size_t maxColors = size_t{1} << bitCount;
    if (!m_palette.empty() && m_palette.size() <= maxColors) {
      table = m_palette;
    } else if (m_format == BitmapFormat::Mono && bitCount == 1) {
      table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    for (size_t i = 0; i < table.size(); ++i)
      index.emplace(RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue), static_cast<uint8_t>(i));
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        const COLORREF c = GetPixel(x, y);
        if (index.count(c)) continue;
        if (table.size() >= maxColors) return {};
        index.emplace(c, static_cast<uint8_t>(table.size()));
        table.push_back(RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0});
      }
  }
  const uint32_t stride = DibStride(static_cast<uint32_t>(m_width) * bitCount);
  BITMAPINFOHEADER h;
  h.biWidth = m_width;
  h.biHeight = m_height;
  h.biBitCount = static_cast<uint16_t>(bitCount);
  h.biSizeImage = stride * m_height;
  h.biClrUsed = static_cast<uint32_t>(table.size());
  KwBinaryWriter w;
  h.Write(w);
  for (const RGBQUAD& q : table) q.Write(w);
  std::vector<uint8_t> out = w.TakeBuffer();
  const size_t headerEnd = out.size();
  out.resize(headerEnd + static_cast<size_t>(stride) * m_height, 0);
  for (int row = 0; row < m_height; ++row) {
    uint8_t* p = out.data() + headerEnd + static_cast<size_t>(stride) * row;
    const int y = m_height - 1 - row;
    for (int x = 0; x < m_width; ++x) {
      if (bitCount <= 8) {
        const uint8_t i = index[GetPixel(x, y)];
        if (bitCount == 1) p[x >> 3] |= static_cast<uint8_t>(i << (7 - (x & 7)));
        else if (bitCount == 4) p[x >> 1] |= static_cast<uint8_t>((x & 1) ? i : (i << 4));
        else p[x] = i;
      } else {
        const uint32_t raw = m_format == BitmapFormat::Rgb24 ? RawPixel(x, y) : GetArgb(x, y);
        uint8_t* q = p + (bitCount / 8) * x;
        q[0] = raw & 255;
        q[1] = (raw >> 8) & 255;
        q[2] = (raw >> 16) & 255;
        if (bitCount == 32) q[3] = static_cast<uint8_t>(raw >> 24);
      }
    }
  }
  return out;
}

Bitmap Bitmap::PremultipliedFromRaw() const {
  Bitmap b(m_width, m_height, BitmapFormat::Argb32);
  if (b.IsNull() || m_format == BitmapFormat::Mono) return b;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      uint32_t v = RawPixel(x, y);
      if (m_format == BitmapFormat::Argb32) {
        b.SetRawPixel(x, y, v);
        continue;
      }
      // Colour channels above alpha are not valid premultiplied values; cap them.
      const uint32_t a = v >> 24;
      auto cap = [a](uint32_t c) { return std::min(c, a); };
      v = (a << 24) | (cap((v >> 16) & 255) << 16) | (cap((v >> 8) & 255) << 8) | cap(v & 255);
      b.SetRawPixel(x, y, v);
    }
  return b;
}

bool Bitmap::WritePng(const std::string& path) const {
  if (!m_surface) return false;
  return KwReplaceFileWith(path, [this](KwReplaceFile& out) {
    return cairo_surface_write_to_png(m_surface, out.TempPath().c_str()) == CAIRO_STATUS_SUCCESS;
  });
}

}  // namespace gfx
