#include "render/background/images/ImageColorPrep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>

#include "graphics/KwDibBlend.h"

namespace {

std::atomic<int> g_failCopies{0};

// False when the test seam asks this allocation to fail.
bool MayAllocate() {
  int n = g_failCopies.load();
  while (n > 0)
    if (g_failCopies.compare_exchange_weak(n, n - 1)) return false;
  return true;
}

// The colour table of a well-formed DIB (biSize 40): `count` entries after the header.
uint8_t* ColourTable(PackedDib& dib) { return dib.data() + BITMAPINFOHEADER::kSize; }

}  // namespace

void FailImageWorkCopies(int count) { g_failCopies.store(count); }

uint8_t GrayOf(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint8_t>((11 * blue + 59 * green + 30 * red) / 100);
}

PackedDib* PreparedImage::Writable() {
  if (m_copied) return &m_copy;
  if (!MayAllocate()) return nullptr;
  try {
    m_copy = *m_source;
  } catch (const std::bad_alloc&) {
    m_copy.clear();
    return nullptr;
  }
  m_copied = true;
  return &m_copy;
}

// Writes a new colour table when it differs from the image's (the work copy is made then).
void PreparedImage::ReplaceTable(const uint8_t* table, uint32_t count) {
  const uint8_t* now = Dib().data() + BITMAPINFOHEADER::kSize;
  if (std::memcmp(now, table, 4 * size_t(count)) == 0) return;
  if (PackedDib* dib = Writable()) std::memcpy(ColourTable(*dib), table, 4 * size_t(count));
}

void PreparedImage::ApplyPaletteEdit(const PaletteEdit* edit) {
  if (!edit || (!edit->hideMask && !edit->planeMask)) return;
  const auto v = ViewDib(&Dib());
  if (!v || v->BitCount() > 8 || v->colorCount == 0) return;
  const uint32_t count = v->colorCount;
  std::array<uint8_t, 4 * 256> table;
  std::memcpy(table.data(), v->colors, 4 * size_t(count));
  if (const uint32_t m = edit->hideMask) {
    for (uint32_t i = 0; i < count; ++i)
      if (i & m) std::memcpy(&table[4 * i], &table[4 * (i & ~m)], 4);
  }
  for (int r = 0; r < 8; ++r) {
    if (!(edit->planeMask & (1u << r))) continue;
    const COLORREF c = edit->planeColours[size_t(r)];
    for (uint32_t i = 1u << r; i < (2u << r) && i < count; ++i) {
      table[4 * i] = GetBValue(c);
      table[4 * i + 1] = GetGValue(c);
      table[4 * i + 2] = GetRValue(c);
    }
  }
  ReplaceTable(table.data(), count);
}

void PreparedImage::ApplyGrayMode(COLORREF colour) {
  if ((colour >> 24) != 0xFE) return;
  const auto v = ViewDib(&Dib());
  if (!v) return;
  const int bits = v->BitCount();
  if (bits <= 8 && v->colorCount > 0) {
    const uint32_t count = v->colorCount;
    std::array<uint8_t, 4 * 256> table;
    std::memcpy(table.data(), v->colors, 4 * size_t(count));
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* t = &table[4 * i];
      t[0] = t[1] = t[2] = GrayOf(t[0], t[1], t[2]);
    }
    ReplaceTable(table.data(), count);
    return;
  }
  if (bits != 24 && bits != 32) return;
  const size_t rowsAt = static_cast<size_t>(v->bits - Dib().data());
  const int width = v->Width(), height = v->Height();
  const size_t stride = v->Stride();
  PackedDib* dib = Writable();
  if (!dib) return;
  const int step = bits / 8;
  for (int r = 0; r < height; ++r) {
    uint8_t* p = dib->data() + rowsAt + stride * size_t(r);
    for (int x = 0; x < width; ++x, p += step) {
      const int y = GrayOf(p[0], p[1], p[2]);
      // 24-bit images are lifted by 30 levels; 32-bit ones keep their fourth byte and no lift.
      const uint8_t g = static_cast<uint8_t>(bits == 24 ? std::min(y + 30, 255) : y);
      p[0] = p[1] = p[2] = g;
    }
  }
}

bool PreparedImage::Fade(uint8_t alpha, uint32_t key) {
  PackedDib slot;
  const PackedDib* faded = FadeDibToWhite(slot, &Dib(), alpha, key);
  if (faded != &slot) return false;
  m_copy = std::move(slot);
  m_copied = true;
  return true;
}

PackedDib* PreparedImage::ForDeviceDrawers(COLORREF& ink) {
  const auto v = ViewDib(&Dib());
  if (v && v->BitCount() == 1 && v->colorCount == 2) {
    // The darker entry is the one the device drawers recolour.
    const uint8_t* c = v->colors;
    const int entry = c[0] + c[1] + c[2] > c[4] + c[5] + c[6] ? 1 : 0;
    const uint8_t* e = c + 4 * entry;
    if (e[0] != GetBValue(ink) || e[1] != GetGValue(ink) || e[2] != GetRValue(ink)) {
      if (PackedDib* copy = Writable()) return copy;
      ink = (ink & 0xFF000000) | RGB(e[2], e[1], e[0]);
    }
  }
  // The device drawers write nothing else: the caller's DIB is only read through this.
  return const_cast<PackedDib*>(&Dib());
}

const PackedDib* FadeDibToWhite(PackedDib& slot, const PackedDib* source, uint8_t alpha, uint32_t key) {
  if (!source) return nullptr;
  const auto sv = ViewDib(source);
  if (!sv) return source;
  PackedDib converted;
  const PackedDib* rgb = source;
  if (!MayAllocate()) return source;
  if (sv->BitCount() != 24) {
    converted = DibTo24Bit(source, 0);  // a 32-bit image's fourth byte is dropped
    if (converted.empty()) return source;
    rgb = &converted;
  }
  const auto v = ViewDib(rgb);
  if (!v) return source;
  BITMAPINFOHEADER h = v->header;
  PackedDib out = NewDib(&h, v->Width(), v->Height(), 24, nullptr, 0, 0);
  if (out.empty()) return source;
  const bool keyed = (key & 0x80000000) != 0;
  const uint8_t kb = GetBValue(key), kg = GetGValue(key), kr = GetRValue(key);
  const uint32_t a = alpha, rest = 255 * (255 - a);
  for (int r = 0; r < v->Height(); ++r) {
    const uint8_t* in = v->StoredRow(r);
    uint8_t* o = DibRow(out, r);
    for (int x = 0; x < v->Width(); ++x, in += 3, o += 3) {
      if (keyed && in[0] == kb && in[1] == kg && in[2] == kr) {
        std::memcpy(o, in, 3);
        continue;
      }
      for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>((in[k] * a + rest) / 255);
    }
  }
  slot = std::move(out);
  return &slot;
}
