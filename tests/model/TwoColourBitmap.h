#pragma once
// Two-colour bitmaps for the thinning and tracing tests: a grid of booleans (true =
// dark) turned into a 1-bit DIB and back, plus component and hole counts.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/KwDib.h"

namespace model_test {

struct Grid {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // row-major in storage order, 1 = dark
  Grid() = default;
  Grid(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0) {}
  uint8_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  uint8_t get(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : px[size_t(y) * size_t(w) + size_t(x)]; }
  void Fill(int x0, int y0, int x1, int y1, uint8_t v = 1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) at(x, y) = v;
  }
  int Count() const {
    int n = 0;
    for (uint8_t v : px) n += v;
    return n;
  }
  bool operator==(const Grid&) const = default;
};

// Rows from strings, '#' dark.
inline Grid GridFrom(const std::vector<std::string>& rows) {
  Grid g(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) g.at(x, y) = rows[size_t(y)][size_t(x)] == '#';
  return g;
}

// A 1-bit DIB; `darkIsOne`: palette entry 1 black (dark pixels stored as 1 bits) or
// entry 0 black (dark pixels stored as 0 bits).
inline PackedDib DibFrom(const Grid& g, bool darkIsOne = true) {
  const uint8_t black[4] = {0, 0, 0, 0}, white[4] = {255, 255, 255, 0};
  uint8_t colors[8];
  for (int i = 0; i < 4; ++i) {
    colors[i] = darkIsOne ? white[i] : black[i];
    colors[4 + i] = darkIsOne ? black[i] : white[i];
  }
  PackedDib dib = NewDib(nullptr, g.w, g.h, 1, colors, 2, darkIsOne ? 0 : 0xFF);
  for (int y = 0; y < g.h; ++y) {
    uint8_t* row = DibRow(dib, y);
    for (int x = 0; x < g.w; ++x) {
      const bool bit = g.get(x, y) ? darkIsOne : !darkIsOne;
      if (bit) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    }
  }
  return dib;
}

inline Grid GridOf(PackedDib& dib, bool darkIsOne = true) {
  const BITMAPINFOHEADER hd = DibHeader(dib);
  Grid g(hd.biWidth, hd.biHeight < 0 ? -hd.biHeight : hd.biHeight);
  for (int y = 0; y < g.h; ++y) {
    const uint8_t* row = DibRow(dib, y);
    for (int x = 0; x < g.w; ++x) g.at(x, y) = (((row[x >> 3] >> (7 - (x & 7))) & 1) != 0) == darkIsOne;
  }
  return g;
}

// Components of cells equal to `value`, 8-connected for dark and 4-connected for light;
// light components touching the border are not counted when `holesOnly`.
inline int Components(const Grid& g, uint8_t value, bool eight, bool holesOnly = false) {
  std::vector<uint8_t> seen(g.px.size(), 0);
  int count = 0;
  std::vector<int> stack;
  for (int i = 0; i < int(g.px.size()); ++i) {
    if (seen[size_t(i)] || g.px[size_t(i)] != value) continue;
    bool border = false;
    seen[size_t(i)] = 1;
    stack.push_back(i);
    while (!stack.empty()) {
      const int c = stack.back();
      stack.pop_back();
      const int x = c % g.w, y = c / g.w;
      if (x == 0 || y == 0 || x == g.w - 1 || y == g.h - 1) border = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= g.w || ny >= g.h) continue;
          const int n = ny * g.w + nx;
          if (seen[size_t(n)] || g.px[size_t(n)] != value) continue;
          seen[size_t(n)] = 1;
          stack.push_back(n);
        }
    }
    if (!holesOnly || !border) ++count;
  }
  return count;
}

// Random blobs: a few filled discs and rectangles, some with holes punched in.
inline Grid RandomBlobs(std::mt19937& rng, int w, int h) {
  Grid g(w, h);
  std::uniform_int_distribution<int> cx(0, w - 1), cy(0, h - 1), rad(1, 9), kind(0, 2);
  const int n = 2 + int(rng() % 6);
  for (int i = 0; i < n; ++i) {
    const int x = cx(rng), y = cy(rng), r = rad(rng), k = kind(rng);
    for (int yy = y - r; yy <= y + r; ++yy)
      for (int xx = x - r; xx <= x + r; ++xx) {
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        const int d2 = (xx - x) * (xx - x) + (yy - y) * (yy - y);
        if (k == 0 && d2 <= r * r) g.at(xx, yy) = 1;
        if (k == 1) g.at(xx, yy) = 1;
        if (k == 2 && d2 <= r * r) g.at(xx, yy) = d2 * 4 > r * r ? 1 : 0;
      }
  }
  return g;
}

}  // namespace model_test
