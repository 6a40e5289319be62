#include "model/topology/RasterThin.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "foundation/KwProgress.h"

bool IsTwoColourDib(const PackedDib* dib) {
  auto view = ViewDib(dib);
  return view && view->BitCount() == 1 && view->colorCount == 2 && view->Width() > 0 && view->Height() > 0;
}

int DibForegroundIndex(const PackedDib& dib) {
  auto view = ViewDib(&dib);
  if (!view || view->colorCount < 2) return 0;
  const uint8_t* c = view->colors;
  const int sum0 = c[0] + c[1] + c[2];
  const int sum1 = c[4] + c[5] + c[6];
  return sum1 < sum0 ? 1 : 0;
}

namespace {

// Cells hold 1 (foreground), 0 (background) or -p once pass p deleted the pixel. Sixteen
// bits, so that the several hundred passes a tall ring allows never alias earlier marks.
using Cell = int16_t;
constexpr int kMaxPass = std::numeric_limits<Cell>::max();

// Pass p on ring row `cur` between `prev` (older) and `next` (newer); true when it deleted.
bool ThinPass(Cell* prev, Cell* cur, Cell* next, int width, int p) {
  const Cell mark = static_cast<Cell>(-p);
  bool deleted = false;
  auto value = [mark](Cell c) -> int { return c == mark ? 1 : (c < 0 ? 0 : c); };
  for (int x = 2; x < width + 2; ++x) {
    if (cur[x] != 1) continue;
    const Cell cells[9] = {cur[x + 1], prev[x + 1], prev[x], prev[x - 1], cur[x - 1],
                           next[x - 1], next[x], next[x + 1], cur[x + 1]};
    int v[10];
    int alive = 0, sum = 0;
    for (int k = 0; k < 8; ++k) {
      v[k + 1] = value(cells[k]);
      sum += v[k + 1];
      if (cells[k] == 1) ++alive;
    }
    v[9] = v[1];
    if (alive < 1) continue;
    if (v[1] + v[3] + v[5] + v[7] >= 4) continue;
    if (sum <= 1) continue;
    auto connectivity = [&v]() {
      int n = 0;
      for (int k = 1; k <= 7; k += 2) n += (1 - v[k]) * std::max(v[k + 1], v[k + 2]);
      return n;
    };
    if (connectivity() != 1) continue;
    bool keep = false;
    for (int k : {3, 5}) {
      if (cells[k - 1] != mark) continue;
      const int saved = v[k];
      v[k] = 0;
      if (connectivity() != 1) keep = true;
      v[k] = saved;
    }
    if (keep) continue;
    cur[x] = mark;
    deleted = true;
  }
  return deleted;
}

}  // namespace

int ThinTwoColourDib(PackedDib& dib, int ringRows, KwProgress* progress) {
  if (!IsTwoColourDib(&dib)) return 0;
  const BITMAPINFOHEADER h = DibHeader(dib);
  const int width = h.biWidth;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const int ring = std::max(ringRows, 64);
  const uint8_t fgBit = DibForegroundIndex(dib) == 1 ? 1 : 0;
  const size_t cellsPerRow = size_t(width) + 10;

  std::vector<Cell> cells;
  try {
    cells.assign(cellsPerRow * size_t(ring), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  auto row = [&](int64_t step) { return cells.data() + size_t(((step % ring) + ring) % ring) * cellsPerRow; };
  const int maxPass = std::min(ring - 2, kMaxPass);
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(height), 0) : 0;

  int passes = 1;
  int written = 0;
  const int64_t lastStep = int64_t(height) + ring - 2;
  for (int64_t s = 0; s <= lastStep; ++s) {
    Cell* newest = row(s);
    if (s < height) {
      const uint8_t* src = DibRow(dib, int(s));
      for (int x = 0; x < width; ++x) {
        const uint8_t bit = (src[x >> 3] >> (7 - (x & 7))) & 1;
        newest[x + 2] = bit == fgBit ? 1 : 0;
      }
    } else {
      std::fill(newest, newest + cellsPerRow, Cell{0});
    }
    int highest = 0;
    for (int p = 1; p <= passes; ++p)
      if (ThinPass(row(s - p - 1), row(s - p), row(s - p + 1), width, p)) highest = p;
    passes = std::min(highest + 1, maxPass);

    const int64_t oldest = s - ring + 1;
    if (oldest >= 0 && oldest < height) {
      const Cell* src = row(oldest);
      uint8_t* dst = DibRow(dib, int(oldest));
      for (int x = 0; x < width; ++x) {
        const uint8_t bit = (src[x + 2] == 1) == (fgBit == 1) ? 1 : 0;
        const uint8_t m = uint8_t(0x80 >> (x & 7));
        dst[x >> 3] = bit ? uint8_t(dst[x >> 3] | m) : uint8_t(dst[x >> 3] & ~m);
      }
      ++written;
      if (progress && (uint32_t(written) & mask) == 1 && progress->SetPos(written, height)) return 0;
    }
  }
  return 1;
}
