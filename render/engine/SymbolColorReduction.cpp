#include "render/engine/SymbolColorReduction.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

namespace {

std::atomic<SymbolColorReducer> g_reducer{nullptr};

int Distance(uint32_t a, uint32_t b) {
  const int dr = int(a & 255) - int(b & 255), dg = int((a >> 8) & 255) - int((b >> 8) & 255),
            db = int((a >> 16) & 255) - int((b >> 16) & 255);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

void SetSymbolColorReducer(SymbolColorReducer reducer) { g_reducer.store(reducer); }

PackedDib ReduceSymbolColors(const PackedDib& dib, int bits) {
  if (SymbolColorReducer r = g_reducer.load()) return r(dib, bits);
  return ReduceSymbolColorsStandIn(dib, bits);
}

PackedDib ReduceSymbolColorsStandIn(const PackedDib& dib, int bits) {
  auto v = ViewDib(&dib);
  if (!v || (bits != 4 && bits != 8)) return {};
  if (v->BitCount() <= 8) return dib;  // already a palette image
  const int w = v->Width(), h = v->Height();
  const size_t limit = bits == 8 ? 256 : 16;

  // Colour counts (COLORREF, the fourth byte of 32-bit pixels ignored).
  std::unordered_map<uint32_t, uint64_t> counts;
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) ++counts[v->Pixel(x, row) & 0xFFFFFF];
  std::vector<std::pair<uint32_t, uint64_t>> byCount(counts.begin(), counts.end());
  // Most frequent first; equal counts by colour so the result does not depend on hashing.
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (byCount.size() > limit) byCount.resize(limit);

  std::vector<uint8_t> table;
  for (const auto& [c, n] : byCount) {
    (void)n;
    table.insert(table.end(),
                 {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0});
  }
  PackedDib out = NewDib(nullptr, w, h, bits, table.data(), static_cast<uint32_t>(byCount.size()), 0);
  if (out.empty()) return {};

  std::unordered_map<uint32_t, uint8_t> index;
  auto nearest = [&](uint32_t c) -> uint8_t {
    if (auto it = index.find(c); it != index.end()) return it->second;
    size_t best = 0;
    int bestD = Distance(c, byCount[0].first);
    for (size_t i = 1; i < byCount.size() && bestD > 0; ++i)
      if (const int d = Distance(c, byCount[i].first); d < bestD) best = i, bestD = d;
    return index[c] = static_cast<uint8_t>(best);
  };
  for (int row = 0; row < h; ++row) {
    uint8_t* dst = DibRow(out, row);
    for (int x = 0; x < w; ++x) {
      const uint8_t k = nearest(v->Pixel(x, row) & 0xFFFFFF);
      if (bits == 8)
        dst[x] = k;
      else
        dst[x / 2] = static_cast<uint8_t>(x % 2 ? (dst[x / 2] & 0xF0) | k : (dst[x / 2] & 0x0F) | (k << 4));
    }
  }
  return out;
}
