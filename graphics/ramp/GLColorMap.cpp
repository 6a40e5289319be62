#include "graphics/ramp/GLColorMap.h"

#include <algorithm>
#include <cmath>

#include "graphics/colour/KwColorConv.h"

namespace {

// The span of values a stop covers: a range from low to high, any other stop one value.
double StopStart(const ColorStop& s) { return s.kind == 1 ? s.low : s.value; }
double StopEnd(const ColorStop& s) { return s.kind == 1 ? s.high : s.value; }

// Orders doubles totally: a NaN sorts after every number, so a bad stop cannot break the sort.
bool ValueLess(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return !na && nb;
  return a < b;
}

// Stops in order of the start of their span, then of its end. This agrees with every
// before/after decision of the pairwise stop rules and, unlike them, is a strict weak order,
// so sorting is well defined when ranges overlap.
bool StopLess(const ColorStop& a, const ColorStop& b) {
  if (ValueLess(StopStart(a), StopStart(b))) return true;
  if (ValueLess(StopStart(b), StopStart(a))) return false;
  return ValueLess(StopEnd(a), StopEnd(b));
}

unsigned char Channel(double c) { return static_cast<unsigned char>(std::clamp(c * 255 + 0.5, 0.0, 255.0)); }

void ColourChannels(uint32_t colour, unsigned char* red, unsigned char* green, unsigned char* blue) {
  *red = static_cast<unsigned char>(colour & 0xFF);
  *green = static_cast<unsigned char>((colour >> 8) & 0xFF);
  *blue = static_cast<unsigned char>((colour >> 16) & 0xFF);
}

}  // namespace

void GLColorMap::Clear() {
  m_stopCount = 0;
  m_stops.fill(ColorStop());
  m_expanded.fill(ColorStop());
  m_bandCount = 0;
  m_bands.fill(ContourBand());
  m_expandedCount = -1;
}

void GLColorMap::SetStops(int stopCount, ColorStop* stops, int bandCount, const ContourBand* bands) {
  if (stopCount > 0 && stops) {
    m_stopCount = 0;
    const int n = std::min(stopCount, kMaxStops);
    for (int i = 0; i < n; ++i) AddStop(&stops[i]);
    SortStops();
  }
  m_bandCount = std::clamp(bandCount, 0, kMaxBands);
  if (m_bandCount > 0 && bands) std::copy(bands, bands + m_bandCount, m_bands.begin());
  m_expandedCount = -1;
}

int GLColorMap::AddStop(ColorStop* stop) {
  if (!stop) return 0;
  RgbToHsv((stop->colour & 0xFF) / 255.0, ((stop->colour >> 8) & 0xFF) / 255.0, ((stop->colour >> 16) & 0xFF) / 255.0,
           &stop->hue, &stop->saturation, &stop->brightness);
  const int at = FindStop(stop);
  if (at >= 0) {
    m_stops[static_cast<size_t>(at)] = *stop;
  } else {
    if (m_stopCount >= kMaxStops) return 0;
    m_stops[static_cast<size_t>(m_stopCount++)] = *stop;
  }
  m_expandedCount = -1;
  return 1;
}

int GLColorMap::FindStop(const ColorStop* stop) const {
  if (!stop) return -1;
  for (int i = 0; i < m_stopCount; ++i) {
    const ColorStop& s = m_stops[static_cast<size_t>(i)];
    if (s.value != stop->value || s.kind != stop->kind) continue;
    if (s.kind == 1 && (s.low != stop->low || s.high != stop->high)) continue;
    return i;
  }
  return -1;
}

int GLColorMap::SortStops() {
  if (m_stopCount >= 2) std::stable_sort(m_stops.begin(), m_stops.begin() + m_stopCount, StopLess);
  return m_stopCount;
}

int GLColorMap::GetRange(double* min, double* max) const {
  double lo = 0, hi = 0;
  const int ok = m_stopCount > 0 ? 1 : 0;
  if (ok) {
    lo = StopStart(m_stops[0]);
    hi = StopEnd(m_stops[static_cast<size_t>(m_stopCount - 1)]);
  }
  if (min) *min = lo;
  if (max) *max = hi;
  return ok;
}

void GLColorMap::ExpandStops() {
  int n = 0;
  for (int i = 0; i < m_stopCount && n < kMaxStops; ++i) {
    const ColorStop& s = m_stops[static_cast<size_t>(i)];
    ColorStop e = s;
    if (s.kind != 1) {
      m_expanded[static_cast<size_t>(n++)] = e;
      continue;
    }
    // A range becomes its two ends with one colour; when only one slot is left the range
    // is cut to its lower end rather than written past the table.
    e.kind = 0;
    e.value = s.low;
    m_expanded[static_cast<size_t>(n++)] = e;
    if (n >= kMaxStops) break;
    e.value = s.high;
    m_expanded[static_cast<size_t>(n++)] = e;
  }
  m_expandedCount = n;
}

void GLColorMap::LookupColour(double v, unsigned char* red, unsigned char* green, unsigned char* blue) {
  unsigned char r = 0, g = 0, b = 0;
  if (m_expandedCount < 1) ExpandStops();
  const int n = m_expandedCount;
  const ColorStop* e = m_expanded.data();
  if (n > 0) {
    int i = 1;
    while (i < n && !(e[i].value > v)) ++i;
    if (n == 1 || !(v >= e[0].value)) {
      // One stop, a value below the first stop, or no number at all: the first colour.
      ColourChannels(e[0].colour, &r, &g, &b);
    } else if (v >= e[n - 1].value || i >= n) {
      ColourChannels(e[n - 1].colour, &r, &g, &b);
    } else {
      const ColorStop& a = e[i - 1];
      const ColorStop& z = e[i];
      const double t = (v - a.value) / (z.value - a.value);
      double hue;
      if (a.saturation <= 0) {
        hue = z.hue;
      } else if (z.saturation <= 0) {
        hue = a.hue;
      } else if (a.wrapHue == 0) {
        hue = a.hue * (1 - t) + z.hue * t;
      } else {
        // Through red: from the smaller hue down to 0, then from 1 down to the larger one.
        const double f = std::min(a.hue, z.hue), gh = std::max(a.hue, z.hue);
        const double h = a.hue < z.hue ? t : 1 - t;
        const double l = f / (1 - gh + f);
        hue = h < l ? f * (l - h) / l : 1 - (1 - gh) * (h - l) / (1 - l);
      }
      const double s = a.saturation * (1 - t) + z.saturation * t;
      const double bv = a.brightness * (1 - t) + z.brightness * t;
      double cr, cg, cb;
      HsvToRgb(hue, s, bv, &cr, &cg, &cb);
      r = Channel(cr), g = Channel(cg), b = Channel(cb);
    }
  }
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
}

PackedDib GLColorMap::CreateRampBitmap(int width, int height) {
  PackedDib dib = NewDib(nullptr, width, height, 24, nullptr, 0, 0xFF);
  if (dib.empty() || m_stopCount == 0) return dib;
  const bool vertical = width < height;
  const int count = vertical ? height : width;
  double lo = 0, hi = 0;
  GetRange(&lo, &hi);
  auto valueAt = [&](int p) { return count > 1 ? static_cast<double>(p) / (count - 1) * (hi - lo) + lo : lo; };
  auto paint = [&](int p, unsigned char r, unsigned char g, unsigned char b) {
    if (vertical) {
      uint8_t* row = DibRow(dib, p);
      for (int x = 0; x < width; ++x) row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
    } else {
      for (int y = 0; y < height; ++y) {
        uint8_t* px = DibRow(dib, y) + 3 * static_cast<size_t>(p);
        px[0] = b, px[1] = g, px[2] = r;
      }
    }
  };
  for (int p = 0; p < count; ++p) {
    unsigned char r, g, b;
    LookupColour(valueAt(p), &r, &g, &b);
    paint(p, r, g, b);
  }
  for (int j = 0; j < m_bandCount; ++j) {
    const ContourBand& band = m_bands[static_cast<size_t>(j)];
    if (!band.enabled || !(band.width > 0) || !(band.interval > 0) || band.width >= band.interval) continue;
    unsigned char r, g, b;
    ColourChannels(band.colour, &r, &g, &b);
    for (int p = 0; p < count; ++p) {
      const double v = valueAt(p);
      if (std::fabs(v - std::floor(v / band.interval) * band.interval) <= band.width) paint(p, r, g, b);
    }
  }
  return dib;
}

int ColorStopsRange(int count, const ColorStop* stops, double* min, double* max) {
  double lo = 0, hi = 0;
  int ok = 0;
  for (int i = 0; stops && i < count; ++i) {
    const double a = StopStart(stops[i]), b = StopEnd(stops[i]);
    if (!ok) lo = std::min(a, b), hi = std::max(a, b), ok = 1;
    lo = std::min({lo, a, b});
    hi = std::max({hi, a, b});
  }
  if (min) *min = lo;
  if (max) *max = hi;
  return ok;
}
