#pragma once
// A writer of tiled large images for the tests (the program only reads the format): a
// header, an optional name section, the tiles of every level and the tile index at the end.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/KwCompress.h"
#include "model/base/CoordInfoData.h"
#include "platform/KwBinary.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

namespace raster_test {

struct WnaiSpec {
  int32_t width = 100, height = 70, bits = 8, colors = 0;
  int32_t tw = 32, th = 32, levels = 1;
  uint8_t code = 0, code1 = 0, cmyk = 0, background = 0;
  std::array<uint8_t, 16> levelTable{};
  std::vector<RGBQUAD> palette;
  KwString name;
  CoordInfoData coord;
  // The pixel of a level: a palette index or grey value for depths up to 8, else the
  // pixel's bytes little-endian (blue first).
  std::function<uint32_t(int level, int x, int y)> pixel = [](int, int x, int y) { return uint32_t(x + 3 * y) & 0xFF; };
  // 0 stored by the code, 1 empty, 2 stored raw, 3 damaged (a stored size above the raw).
  std::function<int(int level, int tile)> kind = [](int, int) { return 0; };
  // Where the first tile's bytes begin (0: right after the header and name).
  size_t tilesAt = 0;
  // Tiles the index lists per level (-1: all of the level's grid).
  std::function<int(int level)> listed = [](int) { return -1; };
};

inline int WnaiDepth(const WnaiSpec& s, int level) {
  const uint8_t b = level < 16 ? s.levelTable[size_t(level)] : 0;
  return b == 0 ? s.bits : (b & 0x7F);
}

// The raw tile `t` of a level: th rows top first, DIB pixel order within a row.
inline std::vector<uint8_t> WnaiRawTile(const WnaiSpec& s, int level, int t) {
  const int d = WnaiDepth(s, level);
  const int lw = (s.width - 1) / (1 << level) + 1, lh = (s.height - 1) / (1 << level) + 1;
  const int across = (lw - 1) / s.tw + 1;
  const int r = t / across, c = t % across;
  const size_t stride = ((size_t(s.tw) * size_t(d) + 31) / 32) * 4;
  std::vector<uint8_t> raw(stride * size_t(s.th), 0);
  for (int ty = 0; ty < s.th; ++ty)
    for (int tx = 0; tx < s.tw; ++tx) {
      const int x = c * s.tw + tx, y = r * s.th + ty;
      if (x >= lw || y >= lh) continue;
      const uint32_t v = s.pixel(level, x, y);
      uint8_t* row = raw.data() + size_t(ty) * stride;
      if (d == 1) row[tx >> 3] |= uint8_t((v & 1) << (7 - (tx & 7)));
      else if (d == 4) row[tx >> 1] |= uint8_t((v & 0xF) << ((tx & 1) ? 0 : 4));
      else
        for (int b = 0; b < d / 8; ++b) row[size_t(tx) * size_t(d / 8) + size_t(b)] = uint8_t(v >> (8 * b));
    }
  return raw;
}

inline std::vector<uint8_t> BuildWnai(const WnaiSpec& s) {
  KwBinaryWriter w;
  w.WriteI32(3324);
  w.WriteU32(0x024B19BF);
  w.WriteZeros(8);
  for (int32_t v : {s.width, s.height, s.bits, s.colors, (s.width - 1) / s.tw + 1, (s.height - 1) / s.th + 1, s.tw,
                    s.th, s.levels})
    w.WriteI32(v);
  w.WriteU8(s.code);
  w.WriteU8(s.code1);
  w.WriteU8(s.cmyk);
  w.WriteU8(0);
  w.WriteU8(s.background);
  w.WriteZeros(7);
  s.coord.Write(w);
  for (size_t i = 0; i < 256; ++i) {
    const RGBQUAD q = i < s.palette.size() ? s.palette[i] : RGBQUAD{};
    q.Write(w);
  }
  w.WriteBytes(s.levelTable.data(), 16);
  w.WriteZeros(1016);
  std::vector<uint8_t> out = w.TakeBuffer();
  out.resize(3324, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) out[at + size_t(b)] = uint8_t(v >> (8 * b));
  };
  auto put64 = [&](size_t at, uint64_t v) {
    for (int b = 0; b < 8; ++b) out[at + size_t(b)] = uint8_t(v >> (8 * b));
  };
  if (!s.name.empty()) {
    const size_t at = out.size();
    put32(2812, uint32_t(4 + 2 * s.name.size()));
    put32(2816, uint32_t(s.name.size()));
    put64(2820, at);
    out.resize(at + 4 + 2 * s.name.size());
    put32(at, uint32_t(s.name.size()));
    for (size_t i = 0; i < s.name.size(); ++i) {
      out[at + 4 + 2 * i] = uint8_t(s.name[i]);
      out[at + 5 + 2 * i] = uint8_t(s.name[i] >> 8);
    }
  }
  if (out.size() < s.tilesAt) out.resize(s.tilesAt, 0);
  KwBinaryWriter index;
  for (int l = 0; l < s.levels; ++l) {
    const int lw = (s.width - 1) / (1 << l) + 1, lh = (s.height - 1) / (1 << l) + 1;
    const int grid = ((lw - 1) / s.tw + 1) * ((lh - 1) / s.th + 1);
    const int n = s.listed(l) < 0 ? grid : s.listed(l);
    index.WriteI32(n);
    for (int t = 0; t < n; ++t) {
      const std::vector<uint8_t> raw = WnaiRawTile(s, l, t);
      const int kind = s.kind(l, t);
      std::vector<uint8_t> stored;
      if (kind == 0 && (s.code == 0 || s.code == 9)) {
        stored.resize(raw.size() + 1024);
        stored.resize(size_t(KwDeflateMem(raw.data(), raw.size(), stored.data(), stored.size(), nullptr)));
        if (stored.size() >= raw.size()) stored = raw;  // a tile that does not shrink is stored raw
      } else if (kind == 0 || kind == 2) {
        stored = raw;
      } else if (kind == 3) {
        stored.assign(raw.size() + 16, 0x55);
      }
      const size_t at = out.size();
      out.insert(out.end(), stored.begin(), stored.end());
      index.WriteI32(int32_t(stored.size()));
      index.WriteI32(kind == 1 ? 0 : int32_t(raw.size()));
      index.WriteI64(kind == 1 ? 0 : int64_t(at));
    }
  }
  const size_t at = out.size();
  put32(2828, uint32_t(index.Buffer().size()));
  put32(2832, uint32_t(s.levels));
  put64(2836, at);
  out.insert(out.end(), index.Buffer().begin(), index.Buffer().end());
  return out;
}

}  // namespace raster_test
