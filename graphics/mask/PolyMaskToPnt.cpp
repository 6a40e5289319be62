#include "graphics/mask/PolyMaskToPnt.h"

#include <algorithm>
#include <cmath>

#include "geometry/core/PolygonClip.h"
#include "graphics/mask/ConvexCentroid.h"
#include "graphics/mask/MaskScaling.h"

int ClipRingToRect(const _FPOINT* ring, int32_t n, const RECT& rect, KwArray<_FPOINT>& out) {
  const _FRECT r{double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
  return ClipPolygonToRect(ring, n, r, out);
}

void PolyMaskToPnt::SetPrecision(int32_t level) { m_resolution = 1100 - 100 * std::clamp(level, 0, 10); }

void PolyMaskToPnt::ResetTrapezoids(int32_t n) {
  m_trapezoids.clear();
  GrowStore(m_trapezoids, int64_t(std::max(n, 0)) / 2 + 256);
}

int PolyMaskToPnt::OnTrapezoid(int32_t top, int32_t bottom, double xlT, double xrT, double xlB, double xrB) {
  if (top >= bottom) return 0;
  if (m_clip) {
    const RECT& c = *m_clip;
    if (bottom < c.top) {
      m_clipped = 1;
      return 0;
    }
    if (c.bottom < top) {
      // Every later band starts lower still.
      m_clipped = 1;
      return -1;
    }
    const bool inside =
        xlT > c.left && xrT < c.right && xlB > c.left && xrB < c.right && c.top <= top && bottom < c.bottom;
    if (!inside) {
      const _FPOINT quad[5] = {
          {xlT, double(top)}, {xrT, double(top)}, {xrB, double(bottom)}, {xlB, double(bottom)}, {xlT, double(top)}};
      KwArray<_FPOINT> cut;
      if (ClipRingToRect(quad, 5, c, cut) <= 0) {
        m_clipped = 1;
        return 0;
      }
      double minY = cut[0].y, maxY = cut[0].y;
      for (const _FPOINT& p : cut) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
      const int32_t newTop = TruncToInt32(minY);
      const int32_t newBottom = TruncToInt32(maxY);
      if (newTop >= newBottom) {
        m_clipped = 1;
        return 0;
      }
      if (newTop > top || newBottom < bottom) m_clipped = 1;
      top = newTop;
      bottom = newBottom;
      bool haveTop = false, haveBottom = false;
      double tl = xlT, tr = xrT, bl = xlB, br = xrB;
      for (const _FPOINT& p : cut) {
        if (std::fabs(top - p.y) < std::fabs(bottom - p.y)) {
          tl = haveTop ? std::min(tl, p.x) : p.x;
          tr = haveTop ? std::max(tr, p.x) : p.x;
          haveTop = true;
        } else {
          bl = haveBottom ? std::min(bl, p.x) : p.x;
          br = haveBottom ? std::max(br, p.x) : p.x;
          haveBottom = true;
        }
      }
      xlT = tl, xrT = tr, xlB = bl, xrB = br;
    }
  }
  if (top >= bottom || (xlT > xrT && xlB > xrB) || (xrT - xlT < 0 && xrB - xlB <= 0)) return 0;
  m_trapezoids.push_back({top, bottom, xlT, xrT, xlB, xrB});
  if (m_mode == kModeQuick) {
    // Quick mode is content with the first sizeable trapezoid.
    if (m_trapezoids.size() > 10) return -1;
    if (bottom - top > 3 && xrT - xlT > 3 && xrB - xlB > 3) return -1;
  }
  return m_trapezoids.size() > kMaxTrapezoids ? -1 : 0;
}

int PolyMaskToPnt::ChooseLabelPoint(_FPOINT& label) {
  if (m_trapezoids.empty()) {
    label.z = 0;
    return 0;
  }
  double total = 0;
  for (const MaskTrapezoid& t : m_trapezoids) total += double(t.bottom) - double(t.top);
  const double s = m_resolution / total;
  m_rows.clear();
  double widthSum = 0;
  int64_t rowCount = 0;
  for (const MaskTrapezoid& t : m_trapezoids) {
    const double h = double(t.bottom) - double(t.top);
    const int64_t r = static_cast<int64_t>(h * s + 1);
    const double d = h / double(r);
    // The whole pixels inside the trapezoid.
    const double lt = std::ceil(t.xlT), rt = std::floor(t.xrT), lb = std::ceil(t.xlB), rb = std::floor(t.xrB);
    const int64_t first = static_cast<int64_t>(t.top + d / 2);
    for (int64_t i = 0; i < r; ++i) {
      const int64_t y = static_cast<int64_t>(double(first) + d * double(i));
      // The whole pixels between the interpolated ends, so that no sample reaches past
      // the trapezoid's sides (truncating both ends could put a narrow row's left end a
      // fraction of a pixel outside).
      const int32_t left = TruncToInt32(std::ceil(lt + (lb - lt) * double(y - t.top) / h));
      const int32_t right = TruncToInt32(std::floor(rt + (rb - rt) * double(y - t.top) / h));
      if (left > right) continue;
      if (left == right) {
        // A single pixel is a label point only when it lies strictly between the sides: at
        // an apex it would be the polygon's vertex.
        const double f = double(y - t.top) / h;
        if (!(t.xlT + (t.xlB - t.xlT) * f < left && left < t.xrT + (t.xrB - t.xrT) * f)) continue;
      }
      if (y >= t.bottom) break;
      m_rows.push_back({static_cast<int32_t>(y), left, right});
      widthSum += double(right) - double(left);
      ++rowCount;
    }
  }
  if (m_mode == 0 && rowCount > 0) {
    // Central labels keep away from slivers: rows narrower than half the mean go.
    const double least = (widthSum / double(rowCount)) / 2;
    std::erase_if(m_rows, [least](const LabelRow& r) { return double(r.right) - double(r.left) < least; });
  }
  if (m_rows.empty()) {
    const MaskTrapezoid& t = m_trapezoids.front();
    label = _FPOINT(t.MeanX(), t.CentreRow(), 0);
    return 0;
  }
  std::sort(m_rows.begin(), m_rows.end(), [](const LabelRow& a, const LabelRow& b) { return a.y < b.y; });
  const int64_t m = static_cast<int64_t>(m_rows.size());
  const double height = double(m_trapezoids.back().bottom) - double(m_trapezoids.front().top);
  const double centre = (double(m_trapezoids.front().top) + double(m_trapezoids.back().bottom)) / 2;
  // A clipped polygon is seen in part only: its rows are scored with less pull to the centre.
  const double f = m_clipped ? 1 : 3;
  auto width = [&](int64_t i) { return double(m_rows[size_t(i)].right) - double(m_rows[size_t(i)].left); };
  auto score = [&](int64_t i, double y0) {
    const double q = std::fabs(double(m_rows[size_t(i)].y) - y0) * f / height + 1;
    return width(i) / (q * q);
  };
  int64_t best;
  if (m_mode >= 1 && m_mode <= 9) {
    const int64_t band = m_mode <= 3 ? 6 : (m_mode <= 6 ? 4 : 2);
    const int64_t lo = band * m / 10;
    const int64_t hi = (band + 2) * m / 10;
    best = (lo + hi) / 2;
    const double y0 = m_rows[size_t(best)].y;
    double bestScore = width(best);
    for (int64_t i = lo; i < hi; ++i) {
      const double sc = score(i, y0);
      if (sc > bestScore) {
        best = i;
        bestScore = sc;
      }
    }
    const LabelRow& r = m_rows[size_t(best)];
    double x = (double(r.left) + double(r.right)) / 2;
    const double w = double(r.right) - double(r.left);
    const int32_t column = (m_mode - 1) % 3;
    if (column == 0) x -= w / 8;
    if (column == 2) x += w / 8;
    label = _FPOINT(x, r.y, 1);
    return 1;
  }
  best = m / 2;
  double bestScore = score(best, centre);
  for (int64_t i = 1; i <= m - 2; ++i) {
    const double sc = score(i, centre);
    if (sc > bestScore) {
      best = i;
      bestScore = sc;
    }
  }
  const LabelRow& r = m_rows[size_t(best)];
  label = _FPOINT((double(r.left) + double(r.right)) / 2, r.y, 1);
  return 1;
}

int PolyMaskToPnt::FindLabelPoint(const POINT* points, const uint8_t* flags, int32_t n, int32_t mode, _FPOINT& label,
                                  const RECT* clip) {
  if (!points || n <= 2) return 0;
  m_mode = mode & 0x7FFF;
  m_clip = clip ? std::optional<RECT>(*clip) : std::nullopt;
  if ((m_mode == 0 || m_mode == kModeQuick) && ConvexCentroid(points, flags, n, label, clip)) return 1;
  ResetTrapezoids(n);
  m_clipped = 0;
  ScanTrapezoids(points, flags, n);
  const int found = ChooseLabelPoint(label);
  if (found > 0) MoveOffVertex(label, points, flags, n);
  return found;
}

void PolyMaskToPnt::MoveOffVertex(_FPOINT& label, const POINT* points, const uint8_t* flags, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (IsPolyVertex(flags, i) && points[i].x == label.x && points[i].y == label.y) {
      label.x += 0.5;
      return;
    }
  }
}

int FindPolygonLabelPoint(PolyMaskToPnt& finder, const _FPOINT* points, const uint8_t* flags, int32_t n, int32_t mode,
                          _FPOINT& label, const _FRECT* clip, double minScaleX, double minScaleY) {
  if (!points || n <= 2 || n > kPolyMaskMaxEntries) return 0;
  const int32_t m = mode & 0x7FFF;
  if ((m == 0 || m == PolyMaskToPnt::kModeQuick) && ConvexCentroid(points, flags, n, label, clip)) return 1;
  MaskScaling scaling;
  if (!scaling.SetBounds(points, n)) return 0;
  // At least ten million integer units across each axis keep the rounding negligible.
  scaling.sx = std::max(minScaleX, 10000000.0 / scaling.width);
  scaling.sy = std::max(minScaleY, 10000000.0 / scaling.height);
  std::vector<POINT> device;
  if (!scaling.ToDevice(points, n, device)) return 0;
  RECT deviceClip;
  if (clip) deviceClip = scaling.ToDevice(*clip);
  const int found = finder.FindLabelPoint(device.data(), flags, n, mode, label, clip ? &deviceClip : nullptr);
  if (found > 0) scaling.FromDevice(label);
  return found;
}
