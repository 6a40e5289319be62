#include "platform/gfx/ThinStroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gfx/GdiPlusContext.h"

namespace gfx {

namespace {

// The largest coverage window, in pixels; a polyline whose box is larger is drawn in parts,
// and no segment is drawn longer than kLongest pixels (a longer one in steps along it).
constexpr int64_t kMaxWindow = int64_t(1) << 20;
constexpr double kLongest = 256;

// The area of a unit pixel (centred on the origin) on the near side of a line at signed
// distance s from its centre, for a line whose unit normal has the components p >= q >= 0.
struct EdgeArea {
  double p = 1, q = 0, w = 0.5, k = 0.5, inv2pq = 0;
  EdgeArea(double nx, double ny) {
    p = std::fabs(nx), q = std::fabs(ny);
    if (p < q) std::swap(p, q);
    w = (p + q) / 2;
    k = (p - q) / 2;
    inv2pq = q > 1e-9 ? 1 / (2 * p * q) : 0;
  }
  double operator()(double s) const {
    if (s <= -w) return 0;
    if (s >= w) return 1;
    if (q <= 1e-9) return s + 0.5;
    if (s < -k) return (s + w) * (s + w) * inv2pq;
    if (s <= k) return 0.5 + s / p;
    return 1 - (w - s) * (w - s) * inv2pq;
  }
};

// Below this cosine of the turn between two segments (a turn of more than 60 degrees)
// they are cut square and their runs united, not cut on the bisector.
constexpr double kSquareCutBelow = 0.5;
// Below this cosine (a turn of more than some 166 degrees) the line runs back over itself.
constexpr double kDoublingBackBelow = -0.97;

inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

}  // namespace

ThinStroke::ThinStroke(uint8_t* pixels, int width, int height, int stride, bool alpha, const std::vector<RECT>* clip)
    : m_pixels(pixels), m_width(width), m_height(height), m_stride(stride), m_alpha(alpha), m_clip(clip) {}

void ThinStroke::SetPen(uint32_t argb, double width, std::vector<double> dashes) {
  m_argb = argb;
  m_radius = std::clamp(width, 1.0, kMaxWidth) / 2;
  // The disc's area integral at 256 steps from 0 to the radius.
  const double r = m_radius;
  m_segment.resize(257);
  for (size_t i = 0; i < m_segment.size(); ++i) {
    const double v = std::min(r, r * double(i) / 256);
    m_segment[i] = (v * std::sqrt(std::max(0.0, r * r - v * v)) + r * r * std::asin(std::min(1.0, v / r))) / 2;
  }
  m_segmentScale = 256 / r;
  double sum = 0;
  for (double& d : dashes) sum += d = std::max(d, 0.0);
  if (sum <= 0) dashes.clear();
  if (dashes.size() % 2) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  m_dashes = std::move(dashes);
}

void ThinStroke::Grow(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, m_width), y1 = std::min(y1, m_height);
  m_x0 = x0, m_y0 = y0, m_w = std::max(0, x1 - x0), m_h = std::max(0, y1 - y0);
  const size_t n = size_t(m_w) * size_t(m_h);
  if (m_cover.size() < 2 * n) m_cover.resize(2 * n, 0.0f);
  m_rows.assign(size_t(m_h), {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()});
  m_runRows = m_rows;
}

// The box of the points, widened by the pen and the pixels its edge reaches, within the
// image: (x0, y0, x1, y1), empty when x0 >= x1 or y0 >= y1.
std::array<int, 4> ThinStroke::Box(const PointF* pts, size_t count) const {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (size_t i = 0; i < count; ++i) {
    x0 = std::min(x0, pts[i].x), x1 = std::max(x1, pts[i].x);
    y0 = std::min(y0, pts[i].y), y1 = std::max(y1, pts[i].y);
  }
  const double pad = m_radius + 2;
  auto clamp = [](double v, int hi) { return int(std::clamp(v, 0.0, double(hi))); };
  return {clamp(std::floor(x0 - pad), m_width), clamp(std::floor(y0 - pad), m_height),
          clamp(std::ceil(x1 + pad), m_width), clamp(std::ceil(y1 + pad), m_height)};
}

void ThinStroke::Polyline(const PointF* pts, int count) {
  if (!pts || count < 2) return;
  // The points that are numbers set the window: the polyline's box within the image when
  // that is small enough, else each piece's part by part (EndPiece).
  m_points.clear();
  for (int i = 0; i < count; ++i)
    if (std::isfinite(pts[i].x) && std::isfinite(pts[i].y)) m_points.push_back(pts[i]);
  const std::array<int, 4> box = Box(m_points.data(), m_points.size());
  if (box[0] >= box[2] || box[1] >= box[3]) return;
  m_wholeWindow = int64_t(box[2] - box[0]) * (box[3] - box[1]) <= kMaxWindow;
  if (m_wholeWindow) Grow(box[0], box[1], box[2], box[3]);

  // Segments are walked within the image widened by the pen and its edge pixels: what lies
  // beyond only moves the dashes on, and a piece ends where the line leaves.
  const double pad = m_radius + 2, left = -pad, top = -pad, right = m_width + pad, bottom = m_height + pad;
  m_dash = 0;
  m_dashLeft = m_dashes.empty() ? HUGE_VAL : m_dashes[0];
  m_on = true;
  m_piece.clear();
  for (int i = 0; i + 1 < count; ++i) {
    const PointF a = pts[i], b = pts[i + 1];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
      EndPiece();
      continue;
    }
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    // The part of the segment within the rectangle (Liang-Barsky).
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
    for (int k = 0; k < 4 && t0 <= t1; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) t1 = -1;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
    if (!(t0 <= t1)) {
      EndPiece();
      SkipDashes(length);
      continue;
    }
    if (t0 > 0) {
      EndPiece();
      SkipDashes(t0 * length);
    }
    Walk(PointF{a.x + dx * t0, a.y + dy * t0}, PointF{a.x + dx * t1, a.y + dy * t1});
    if (t1 < 1) {
      EndPiece();
      SkipDashes((1 - t1) * length);
    }
  }
  EndPiece();
  if (m_wholeWindow) Composite();
}

void ThinStroke::SkipDashes(double length) {
  if (m_dashes.empty() || !(length > 0)) return;
  double period = 0;
  for (double d : m_dashes) period += d;
  length = std::fmod(length, period);
  while (length > 0) {
    const double step = std::min(length, m_dashLeft);
    length -= step;
    m_dashLeft -= step;
    if (m_dashLeft > 0) break;
    m_on = !m_on;
    m_dash = (m_dash + 1) % m_dashes.size();
    m_dashLeft = m_dashes[m_dash];
  }
}

void ThinStroke::Walk(PointF a, PointF b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
  auto at = [&](double d) { return length > 0 ? PointF{a.x + dx * d / length, a.y + dy * d / length} : a; };
  // A point every kLongest pixels or less, so that no segment's box outgrows a window.
  auto add = [&](PointF p) {
    if (!m_piece.empty()) {
      const PointF from = m_piece.back();
      const double l = std::sqrt((p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y));
      for (int k = 1, steps = int(std::ceil(l / kLongest)); k < steps; ++k)
        m_piece.push_back(PointF{from.x + (p.x - from.x) * k / steps, from.y + (p.y - from.y) * k / steps});
    }
    m_piece.push_back(p);
  };
  if (m_dashes.empty()) {
    if (m_piece.empty()) add(a);
    add(b);
    return;
  }
  for (double done = 0;;) {
    const double step = std::min(m_dashLeft, length - done);
    if (m_on) {
      if (m_piece.empty()) add(at(done));
      add(at(done + step));
    }
    done += step;
    m_dashLeft -= step;
    if (m_dashLeft > 0) return;  // the segment ends within the dash or gap
    if (m_on) EndPiece();
    m_on = !m_on;
    m_dash = (m_dash + 1) % m_dashes.size();
    m_dashLeft = m_dashes[m_dash];
    if (done >= length && m_dashLeft > 0) return;
  }
}

void ThinStroke::EndPiece() {
  if (m_piece.empty()) return;
  if (m_wholeWindow) {
    Piece(m_piece.data(), int(m_piece.size()));
  } else {
    // Part by part, each the longest run of points whose box stays within the limit; the
    // parts share their end points.
    for (size_t start = 0; start + 1 < m_piece.size() || start == 0;) {
      size_t end = std::min(start + 1, m_piece.size() - 1);
      while (end + 1 < m_piece.size()) {
        const std::array<int, 4> b = Box(m_piece.data() + start, end + 2 - start);
        if (int64_t(b[2] - b[0]) * (b[3] - b[1]) > kMaxWindow) break;
        ++end;
      }
      const std::array<int, 4> b = Box(m_piece.data() + start, end + 1 - start);
      Grow(b[0], b[1], b[2], b[3]);
      Piece(m_piece.data() + start, int(end + 1 - start));
      Composite();
      if (end + 1 >= m_piece.size()) break;
      start = end;
    }
  }
  m_piece.clear();
}

void ThinStroke::Piece(const PointF* pts, int count) {
  // The points without repeats, and the direction of each segment between them.
  m_points.clear();
  for (int i = 0; i < count; ++i)
    if (m_points.empty() || pts[i].x != m_points.back().x || pts[i].y != m_points.back().y) m_points.push_back(pts[i]);
  const size_t n = m_points.size();
  if (n == 0) return;
  m_directions.resize(n);
  for (size_t i = 0; i + 1 < n; ++i) {
    const double dx = m_points[i + 1].x - m_points[i].x, dy = m_points[i + 1].y - m_points[i].y;
    const double l = std::sqrt(dx * dx + dy * dy);
    m_directions[i] = PointF{dx / l, dy / l};
  }
  // Segments meeting at a gentle turn are cut apart along the bisector of their angle, so
  // that each pixel there is shared between them rather than counted twice: their
  // coverages add up. Where the line turns sharply, a bisector that far from square would
  // reach out like a long mitre: the segments are cut square instead and the runs of
  // segments on either side are united (EndRun). A disc rounds each end and each sharp
  // join; round a gentle join the strips reach already.
  auto sharp = [&](size_t in, size_t out) {
    const PointF a = m_directions[in], b = m_directions[out];
    return a.x * b.x + a.y * b.y < kSquareCutBelow;
  };
  auto bisector = [&](size_t in, size_t out) {
    const PointF a = m_directions[in], b = m_directions[out];
    const double x = a.x + b.x, y = a.y + b.y, l = std::sqrt(x * x + y * y);
    return PointF{x / l, y / l};
  };
  bool doublingBack = false;  // the run at hand turned back over the one before
  for (size_t i = 0; i + 1 < n; ++i) {
    const PointF u = m_directions[i];
    const bool sharpStart = i == 0 || sharp(i - 1, i), sharpEnd = i + 2 >= n || sharp(i, i + 1);
    Strip(m_points[i], m_points[i + 1], u, sharpStart ? u : bisector(i - 1, i), sharpEnd ? u : bisector(i, i + 1));
    if (sharpEnd) {
      EndRun(doublingBack);
      doublingBack = i + 2 < n && u.x * m_directions[i + 1].x + u.y * m_directions[i + 1].y < kDoublingBackBelow;
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (i == 0 || i + 1 == n || sharp(i - 1, i)) Disc(m_points[i].x, m_points[i].y);
}

void ThinStroke::EndRun(bool overlapping) {
  float* sums = m_cover.data();
  float* united = sums + size_t(m_w) * size_t(m_h);
  for (int i = 0; i < m_h; ++i) {
    auto& [first, last] = m_runRows[size_t(i)];
    if (first >= last) continue;
    float* s = sums + size_t(i) * size_t(m_w) - m_x0;
    float* u = united + size_t(i) * size_t(m_w) - m_x0;
    for (int x = first; x < last; ++x) {
      // As if the two covered independent parts of the pixel (exact for lines crossing at
      // a right angle, and close at a sharp join), or the same part where the line turned
      // back along itself.
      const float c = std::min(s[x], 1.0f);
      u[x] = overlapping ? std::max(u[x], c) : u[x] + c - u[x] * c;
      s[x] = 0;
    }
    auto& span = m_rows[size_t(i)];
    span.first = std::min(span.first, first), span.second = std::max(span.second, last);
    first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
  }
}

void ThinStroke::Strip(PointF a, PointF b, PointF u, PointF startCut, PointF endCut) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (m_w == 0) return;
  const double nx = -u.y, ny = u.x;
  const EdgeArea area(nx, ny), startArea(startCut.x, startCut.y), endArea(endCut.x, endCut.y);
  const double r = m_radius, reach = r + area.w, ext = r + 1;
  const int yFrom = std::max(m_y0, int(std::floor(std::min(a.y, b.y) - ext)));
  const int yTo = std::min(m_y0 + m_h - 1, int(std::floor(std::max(a.y, b.y) + ext)));
  float* strips = m_cover.data();
  const bool steep = std::fabs(dy) > 1e-12, slanted = std::fabs(nx) > 1e-12;
  const double perDy = steep ? 1 / dy : 0, perNx = slanted ? 1 / nx : 0;
  for (int y = yFrom; y <= yTo; ++y) {
    const double yc = y + 0.5;
    // The segment's columns within the rows its strip can reach from this one.
    double xs0 = std::min(a.x, b.x), xs1 = std::max(a.x, b.x);
    if (steep) {
      double s0 = (yc - ext - a.y) * perDy, s1 = (yc + ext - a.y) * perDy;
      if (s0 > s1) std::swap(s0, s1);
      s0 = std::max(s0, 0.0), s1 = std::min(s1, 1.0);
      if (s0 > s1) continue;
      xs0 = std::min(a.x + s0 * dx, a.x + s1 * dx), xs1 = std::max(a.x + s0 * dx, a.x + s1 * dx);
    }
    // And within them, the columns whose centres lie within reach of the line.
    if (slanted) {
      const double c = (yc - a.y) * ny, e0 = (-reach - c) * perNx + a.x - 0.5, e1 = (reach - c) * perNx + a.x - 0.5;
      xs0 = std::max(xs0 - ext, std::min(e0, e1)) + ext, xs1 = std::min(xs1 + ext, std::max(e0, e1)) - ext;
    }
    const int xFrom = std::max(m_x0, int(std::floor(xs0 - ext)));
    const int xTo = std::min(m_x0 + m_w - 1, int(std::floor(xs1 + ext)));
    if (xFrom > xTo) continue;
    float* row = strips + size_t(y - m_y0) * size_t(m_w) - m_x0;
    for (int x = xFrom; x <= xTo; ++x) {
      const double px = x + 0.5 - a.x, py = yc - a.y;
      const double t = px * nx + py * ny;
      if (std::fabs(t) >= reach) continue;
      // The share of the pixel past the start cut and short of the end cut.
      const double fromStart = px * startCut.x + py * startCut.y;
      const double toEnd = (b.x - x - 0.5) * endCut.x + (b.y - yc) * endCut.y;
      if (fromStart <= -startArea.w || toEnd <= -endArea.w) continue;
      const double along = startArea(fromStart) + endArea(toEnd) - 1;
      if (along <= 0) continue;
      row[x] += float((area(r - t) - area(-r - t)) * along);
    }
    auto& span = m_runRows[size_t(y - m_y0)];
    span.first = std::min(span.first, xFrom), span.second = std::max(span.second, xTo + 1);
  }
}

double ThinStroke::DiscQuarter(double x, double y) const {
  // The area of the disc (centred on the origin) within [0, x] x [0, y], odd in x and y.
  const double sign = (x < 0) != (y < 0) ? -1 : 1;
  x = std::fabs(x), y = std::fabs(y);
  const double r = m_radius, rise = x < r ? std::sqrt(r * r - x * x) : 0;
  const double below = std::min(rise, y);
  return sign * (x * below + Segment(std::min(y, r)) - Segment(below));
}

double ThinStroke::Segment(double v) const {
  // The integral of sqrt(r^2 - t^2) from 0 to v (0 <= v <= r), from the table.
  const double at = v * m_segmentScale;
  const size_t i = std::min(size_t(at), m_segment.size() - 2);
  return m_segment[i] + (m_segment[i + 1] - m_segment[i]) * (at - double(i));
}

void ThinStroke::Disc(double cx, double cy) {
  if (m_w == 0) return;
  const double r = m_radius;
  const int yFrom = std::max(m_y0, int(std::floor(cy - r))), yTo = std::min(m_y0 + m_h - 1, int(std::floor(cy + r)));
  const int xFrom = std::max(m_x0, int(std::floor(cx - r))), xTo = std::min(m_x0 + m_w - 1, int(std::floor(cx + r)));
  if (xFrom > xTo) return;
  // The disc's area below and left of each pixel corner; a pixel's share comes from its
  // four corners. The box is at most (2r + 2) pixels wide.
  constexpr int kCorners = int(ThinStroke::kMaxWidth) + 3;
  double corner[kCorners][kCorners];
  const int columns = xTo - xFrom + 2, rows = yTo - yFrom + 2;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) corner[j][i] = DiscQuarter(xFrom + i - cx, yFrom + j - cy);
  float* united = m_cover.data() + size_t(m_w) * size_t(m_h);
  for (int y = yFrom; y <= yTo; ++y) {
    float* row = united + size_t(y - m_y0) * size_t(m_w) - m_x0;
    const double* above = corner[y - yFrom];
    const double* below = corner[y - yFrom + 1];
    for (int x = xFrom; x <= xTo; ++x) {
      const int i = x - xFrom;
      const double c = below[i + 1] - below[i] - above[i + 1] + above[i];
      row[x] = std::max(row[x], float(c));
    }
    auto& span = m_rows[size_t(y - m_y0)];
    span.first = std::min(span.first, xFrom), span.second = std::max(span.second, xTo + 1);
  }
}

void ThinStroke::Composite() {
  const uint32_t alpha = m_argb >> 24;
  // The colour premultiplied, as the surface holds it.
  const uint32_t red = Div255(((m_argb >> 16) & 0xFF) * alpha), green = Div255(((m_argb >> 8) & 0xFF) * alpha),
                 blue = Div255((m_argb & 0xFF) * alpha);
  float* united = m_cover.data() + size_t(m_w) * size_t(m_h);
  const RECT whole{0, 0, m_width, m_height};
  for (int i = 0; i < m_h; ++i) {
    const auto [first, last] = m_rows[size_t(i)];
    if (first >= last) continue;
    const int y = m_y0 + i;
    float* d = united + size_t(i) * size_t(m_w) - m_x0;
    uint32_t* out = reinterpret_cast<uint32_t*>(m_pixels + size_t(y) * size_t(m_stride));
    // The clip's band holding the row: the rectangles come in bands of rows, top down.
    const RECT* band = &whole;
    const RECT* bandEnd = band + 1;
    if (m_clip) {
      band = std::partition_point(m_clip->data(), m_clip->data() + m_clip->size(),
                                  [y](const RECT& r) { return r.bottom <= y; });
      bandEnd = m_clip->data() + m_clip->size();
    }
    for (; band != bandEnd && band->top <= y; ++band) {
      const RECT& r = *band;
      if (y >= r.bottom) continue;
      const int from = std::max<int>(first, r.left), to = std::min<int>(last, r.right);
      for (int x = from; x < to; ++x) {
        const float c = d[x];
        if (c <= 0) continue;
        const uint32_t m = uint32_t(c * 255 + 0.5f);
        if (m == 255 && alpha == 255) {
          out[x] = (m_alpha ? 0xFF000000u : (out[x] & 0xFF000000u)) | red << 16 | green << 8 | blue;
          continue;
        }
        const uint32_t a = Div255(alpha * m), keep = 255 - a;
        const uint32_t p = out[x];
        const uint32_t r8 = Div255(red * m) + Div255(((p >> 16) & 0xFF) * keep);
        const uint32_t g8 = Div255(green * m) + Div255(((p >> 8) & 0xFF) * keep);
        const uint32_t b8 = Div255(blue * m) + Div255((p & 0xFF) * keep);
        const uint32_t a8 = m_alpha ? a + Div255((p >> 24) * keep) : (p >> 24);
        out[x] = a8 << 24 | r8 << 16 | g8 << 8 | b8;
      }
    }
    std::fill(d + first, d + last, 0.0f);
  }
}

}  // namespace gfx
