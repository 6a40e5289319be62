// The scanline searches of PolyMaskOp for a point inside a polygon.
#include <algorithm>
#include <cmath>

#include "graphics/mask/ConvexCentroid.h"
#include "graphics/mask/MaskScaling.h"
#include "graphics/mask/PolyMaskOp.h"

namespace {

// The resolution retries stop above this.
constexpr int64_t kMaxSearchResolution = 65536;
// The row search stops after this many spans, the band search after this many records.
constexpr size_t kMaxRowSpans = 10000;
constexpr size_t kMaxBandRecords = 15;

// The smallest multiple of step (> 0) not below value.
int64_t CeilToMultiple(int64_t value, int64_t step) {
  const int64_t r = value % step;
  if (r == 0) return value;
  return r > 0 ? value + (step - r) : value - r;
}

double SpanWidth(const MaskSpan& s) { return s.x1 - s.x0; }

enum class PairClip { kKeep, kSkip, kEndRow };

// Cuts a sampled pair to the clip's columns: a pair left of the clip is skipped, one right
// of it ends the row (the samples are sorted).
PairClip ClipPair(double& x0, double& x1, const RECT* clip) {
  if (!clip) return PairClip::kKeep;
  if (x1 < clip->left) return PairClip::kSkip;
  if (x0 > clip->right) return PairClip::kEndRow;
  x0 = std::max(x0, double(clip->left));
  x1 = std::min(x1, double(clip->right));
  return PairClip::kKeep;
}

}  // namespace

int PolyMaskOp::SearchScaled(const _FPOINT* points, const uint8_t* flags, int32_t n, _FPOINT& point, const _FRECT* clip,
                             int32_t resolution, DeviceSearch search) {
  if (!points || n <= 2 || n > kPolyMaskMaxEntries) return 0;
  int64_t res = resolution <= 256 ? m_rasterResolution : resolution;
  // A raster of no rows shows nothing at any multiple of itself.
  if (res <= 0) return 0;
  MaskScaling scaling;
  if (!scaling.SetBounds(points, n)) return 0;
  std::vector<POINT> device;
  for (;;) {
    scaling.sx = double(res) / scaling.width;
    scaling.sy = double(res) / scaling.height;
    if (!scaling.ToDevice(points, n, device)) return 0;
    RECT deviceClip;
    if (clip) deviceClip = scaling.ToDevice(*clip);
    if ((this->*search)(device.data(), flags, n, point, clip ? &deviceClip : nullptr) > 0) {
      scaling.FromDevice(point);
      return 1;
    }
    res *= 4;
    if (res > kMaxSearchResolution) return 0;
  }
}

int PolyMaskOp::FindInteriorPoint(const _FPOINT* points, const uint8_t* flags, int32_t n, _FPOINT& point,
                                  const _FRECT* clip, int32_t resolution) {
  return SearchScaled(points, flags, n, point, clip, resolution, &PolyMaskOp::FindInteriorPointDevice);
}

int PolyMaskOp::FindInteriorPointFast(const _FPOINT* points, const uint8_t* flags, int32_t n, _FPOINT& point,
                                      const _FRECT* clip, int32_t resolution) {
  if (!points || n <= 2) return 0;
  if (ConvexCentroid(points, flags, n, point, clip)) return 1;
  return SearchScaled(points, flags, n, point, clip, resolution, &PolyMaskOp::FindInteriorPointBands);
}

int PolyMaskOp::FindInteriorPointDevice(const POINT* points, const uint8_t* flags, int32_t n, _FPOINT& point,
                                        const RECT* clip) {
  if (!points || n <= 2) return 0;
  if (m_mode == 0 && ConvexCentroid(points, flags, n, point, clip)) return 1;
  int64_t minx = points[0].x, miny = points[0].y, maxx = minx, maxy = miny;
  for (int32_t i = 1; i < n; ++i) {
    minx = std::min<int64_t>(minx, points[i].x);
    miny = std::min<int64_t>(miny, points[i].y);
    maxx = std::max<int64_t>(maxx, points[i].x);
    maxy = std::max<int64_t>(maxy, points[i].y);
  }
  const int64_t w = maxx - minx;
  const int64_t h = maxy - miny;
  if (!(0 < h && h < (2 * w) / 3)) return FindInteriorPointRows(points, flags, n, point, clip);
  // Much wider than tall: the rows would cut the long side into few spans, so the search
  // runs on the polygon mirrored about y = x, with the grid cells mirrored alike.
  std::vector<POINT> mirrored;
  if (!GrowStore(mirrored, n)) return 0;
  for (int32_t i = 0; i < n; ++i) mirrored.push_back(POINT{points[i].y, points[i].x});
  static constexpr int32_t kMirroredMode[10] = {0, 9, 6, 3, 8, 5, 2, 7, 4, 1};
  const int32_t savedMode = m_mode;
  if (m_mode >= 1 && m_mode <= 9) m_mode = kMirroredMode[m_mode];
  RECT mirroredClip;
  if (clip) {
    mirroredClip.left = std::min(clip->top, clip->bottom);
    mirroredClip.top = std::min(clip->left, clip->right);
    mirroredClip.right = std::max(clip->top, clip->bottom);
    mirroredClip.bottom = std::max(clip->left, clip->right);
  }
  const int found = FindInteriorPointRows(mirrored.data(), flags, n, point, clip ? &mirroredClip : nullptr);
  std::swap(point.x, point.y);
  m_mode = savedMode;
  return found;
}

int PolyMaskOp::FindInteriorPointRows(const POINT* points, const uint8_t* flags, int32_t n, _FPOINT& point,
                                      const RECT* clip) {
  if (!points || n <= 2) return 0;
  if (m_mode == 0 && ConvexCentroid(points, flags, n, point, clip)) return 1;
  if (!Prepare(points, flags, n, true)) return 0;
  m_spans.clear();
  const int32_t k = static_cast<int32_t>(m_vertexOrder.size());
  bool stop = false;
  for (int32_t j = 0; j + 1 < k && !stop; ++j) {
    ToggleVertexEdges(m_edges, points, flags, n, m_vertexOrder[j]);
    const int64_t top = points[m_vertexOrder[j]].y;
    const int64_t bottom = points[m_vertexOrder[j + 1]].y;
    if (top >= bottom) continue;
    const int64_t g = bottom - top - 1;
    // Tall bands are thinned: only rows on multiples of the row step are sampled.
    int64_t rowStep = 1;
    if (m_mode == 0 && m_density == 0) {
      if (g > 10) rowStep = 2;
      if (g > 100) rowStep = g / 10;
    } else if (g >= 100) {
      rowStep = static_cast<int64_t>(std::trunc(std::pow(double(g) / 100, double(m_density) / 10) + 0.5));
    }
    int64_t pairStep = 1;
    const int64_t active = static_cast<int64_t>(m_edges.size());
    if (m_density > 0 && active > int64_t(m_density) + 5) pairStep = active / (int64_t(m_density) + 5);
    int64_t y = top;
    while (y < bottom) {
      if (clip && y >= clip->bottom) {
        stop = true;
        break;
      }
      // Rows that are not sampled only move the edges on: one step over all of them.
      int64_t target = y;
      if (clip && target < clip->top) target = clip->top;
      if (rowStep > 1) target = CeilToMultiple(target, rowStep);
      if (clip && target > clip->bottom) target = clip->bottom;
      if (target >= bottom) {
        AdvanceEdges(m_edges, double(bottom - y));
        break;
      }
      if (target > y) {
        AdvanceEdges(m_edges, double(target - y));
        y = target;
        if (clip && y >= clip->bottom) {
          stop = true;
          break;
        }
      }
      SampleRow();
      for (size_t i0 = 0; i0 + 1 < m_samples.size(); i0 += 2) {
        const size_t i1 = i0 + 1;
        double x0 = m_samples[i0];
        double x1 = m_samples[i1];
        const PairClip cut = ClipPair(x0, x1, clip);
        if (cut == PairClip::kEndRow) break;
        if (cut == PairClip::kSkip) continue;
        if (pairStep > 1 && int64_t(i1) % pairStep != 0) continue;
        if (x1 - x0 < 1) continue;
        if (m_spans.size() >= size_t(m_spanCapacity) && !GrowSpans(2 * int64_t(m_spanCapacity) + 2000)) return 0;
        m_spans.push_back({x0, x1, static_cast<int32_t>(y)});
      }
      ++y;
      if (m_spans.size() > kMaxRowSpans) {
        stop = true;
        break;
      }
    }
  }
  const int64_t m = static_cast<int64_t>(m_spans.size());
  if (m == 0) {
    point.x = 0;
    point.y = 0;
    return 0;
  }
  auto score = [&](int64_t i, double y0) {
    const double dy = std::fabs(double(m_spans[size_t(i)].y) - y0);
    return SpanWidth(m_spans[size_t(i)]) / (dy * dy + 1);
  };
  int64_t best;
  if (m_mode >= 1 && m_mode <= 9) {
    const int64_t d = m_mode <= 3 ? 6 : (m_mode <= 6 ? 4 : 2);
    const int64_t lo = m * d / 10;
    const int64_t start = m * (d + 1) / 10;
    const int64_t hi = m * (d + 2) / 10;
    const double y0 = m_spans[size_t(start)].y;
    best = start;
    double bestScore = SpanWidth(m_spans[size_t(start)]);
    for (int64_t i = lo + 1; i <= hi - 2; ++i) {
      const double s = score(i, y0);
      if (s > bestScore) {
        best = i;
        bestScore = s;
      }
    }
  } else if (m == 2) {
    best = 1;
  } else {
    const double c = double((int64_t(m_spans.front().y) + int64_t(m_spans.back().y)) / 2);
    best = m / 2;
    double bestScore = score(best, c);
    for (int64_t i = 0; i < m; ++i) {
      const double s = score(i, c);
      if (s > bestScore) {
        best = i;
        bestScore = s;
      }
    }
  }
  const MaskSpan& b = m_spans[size_t(best)];
  double x = (b.x0 + b.x1) / 2;
  const double w = std::fabs(b.x0 - b.x1);
  if (m_mode == 1 || m_mode == 4 || m_mode == 7) x -= w / 8;
  if (m_mode == 3 || m_mode == 6 || m_mode == 9) x += w / 8;
  point.x = x;
  point.y = b.y;
  return 1;
}

int PolyMaskOp::FindInteriorPointBands(const POINT* points, const uint8_t* flags, int32_t n, _FPOINT& point,
                                       const RECT* clip) {
  if (!points || n <= 2) return 0;
  if (ConvexCentroid(points, flags, n, point, clip)) return 1;
  if (!Prepare(points, flags, n, true)) return 0;
  m_spans.clear();
  const int32_t k = static_cast<int32_t>(m_vertexOrder.size());
  bool stop = false;
  for (int32_t j = 0; j + 1 < k && !stop; ++j) {
    ToggleVertexEdges(m_edges, points, flags, n, m_vertexOrder[j]);
    const int64_t top = points[m_vertexOrder[j]].y;
    const int64_t bottom = points[m_vertexOrder[j + 1]].y;
    const int64_t mid =
        clip ? (std::max<int64_t>(clip->top, top) + std::min<int64_t>(bottom, int64_t(clip->bottom) + 1)) / 2
             : (top + bottom) / 2;
    if (m_spans.size() >= size_t(m_spanCapacity) && !GrowSpans(2 * int64_t(m_spanCapacity) + 1000)) return 0;
    bool have = false;
    MaskSpan record;
    int64_t y = top;
    if (clip && y < clip->top && y < bottom) {
      const int64_t skip = std::min<int64_t>(bottom, clip->top) - y;
      AdvanceEdges(m_edges, double(skip));
      y += skip;
    }
    for (; y < bottom; ++y) {
      if (clip && y > clip->bottom) {
        stop = true;
        break;
      }
      SampleRow();
      for (size_t i = 0; i + 1 < m_samples.size(); i += 2) {
        double x0 = m_samples[i];
        double x1 = m_samples[i + 1];
        const PairClip cut = ClipPair(x0, x1, clip);
        if (cut == PairClip::kEndRow) break;
        if (cut == PairClip::kSkip) continue;
        const double w = x1 - x0;
        if (w < 1) continue;
        // A band's first row is a vertex row, where a horizontal edge or a vertex may lie
        // on the span: it serves only a band one row tall. (The widest row of a band that
        // narrows downwards would otherwise be that edge itself.)
        if (y == top && bottom - top > 1) continue;
        const double recordWidth = SpanWidth(record);
        if (!have || w > recordWidth ||
            (w == recordWidth && std::llabs(y - mid) < std::llabs(int64_t(record.y) - mid))) {
          record = {x0, x1, static_cast<int32_t>(y)};
          have = true;
        }
      }
    }
    if (have) {
      m_spans.push_back(record);
      if (m_spans.size() > kMaxBandRecords) stop = true;
    }
  }
  const int64_t m = static_cast<int64_t>(m_spans.size());
  if (m == 0) {
    point.x = double((int64_t(points[0].x) + points[1].x) / 2);
    point.y = double((int64_t(points[0].y) + points[1].y) / 2);
    return 0;
  }
  auto pick = [&](int64_t from, int64_t to) {
    int64_t best = from;
    int64_t bestWidth = static_cast<int64_t>(SpanWidth(m_spans[size_t(from)]));
    for (int64_t i = from + 1; i < to; ++i) {
      const double w = SpanWidth(m_spans[size_t(i)]);
      if (w > double(bestWidth)) {
        best = i;
        bestWidth = static_cast<int64_t>(w);
      }
    }
    return std::pair<int64_t, int64_t>(best, bestWidth);
  };
  auto [best, bestWidth] = pick(3 * m / 8, 5 * m / 8);
  // The middle records are all slivers: the widest of all is better.
  if (bestWidth <= 2) best = pick(0, m).first;
  const MaskSpan& b = m_spans[size_t(best)];
  point.x = (b.x0 + b.x1) / 2;
  point.y = b.y;
  return 1;
}
