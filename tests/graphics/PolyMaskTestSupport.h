#pragma once
// Polygons for the mask tests: rings turned into the entry-and-flag input of the mask code,
// the reference masks drawn by an independent rasteriser, random polygons, and the checks
// that compare masks pixel by pixel and points against the even-odd interior.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "geometry/core/PointInPolygon.h"
#include "graphics/mask/PolyEdge.h"
#include "platform/KwRecords.h"
#include "support/TestSupport.h"

namespace polymask_test {

// A polygon of one or more rings (even-odd over all of them).
struct TestPolygon {
  std::vector<std::vector<_FPOINT>> rings;

  // The input of the mask code: rings in order, a separator entry (flag 1, the previous
  // vertex's coordinates, so that it moves no bounding box) between two rings. flags is
  // empty for a single ring.
  std::vector<_FPOINT> MapPoints() const {
    std::vector<_FPOINT> out;
    for (size_t r = 0; r < rings.size(); ++r) {
      if (r > 0) out.push_back(out.back());
      out.insert(out.end(), rings[r].begin(), rings[r].end());
    }
    return out;
  }
  std::vector<POINT> DevicePoints() const {
    std::vector<POINT> out;
    for (const _FPOINT& p : MapPoints()) out.push_back(POINT{int32_t(std::lround(p.x)), int32_t(std::lround(p.y))});
    return out;
  }
  std::vector<uint8_t> Flags() const {
    std::vector<uint8_t> out;
    if (rings.size() < 2) return out;
    for (size_t r = 0; r < rings.size(); ++r) {
      if (r > 0) out.push_back(kPolyRingSeparator);
      out.insert(out.end(), rings[r].size(), 0);
    }
    return out;
  }
  const uint8_t* FlagsOrNull(const std::vector<uint8_t>& flags) const { return flags.empty() ? nullptr : flags.data(); }

  // Distance from (x, y) to the nearest edge of any ring.
  double DistanceToBoundary(double x, double y) const {
    double best = INFINITY;
    for (const auto& ring : rings) {
      for (size_t i = 0; i < ring.size(); ++i) {
        const _FPOINT& a = ring[i];
        const _FPOINT& b = ring[(i + 1) % ring.size()];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
        t = std::fmax(0, std::fmin(1, t));
        best = std::fmin(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
      }
    }
    return best;
  }

  // Inside the even-odd fill by the exact point-in-polygon test of the geometry library.
  // Its rule on edges is the scan's: a point on a horizontal edge counts as inside when the
  // fill lies below it (larger y), as the rows of the masks do. A vertex is never inside.
  bool Inside(double x, double y) const {
    int parity = 0;
    for (const auto& ring : rings) {
      KwArray<_FPOINT> r;
      for (const _FPOINT& p : ring) {
        if (p.x == x && p.y == y) return false;
        r.Add(p);
      }
      parity ^= PointInPolygon(_FPOINT(x, y), r);
    }
    return parity == 1;
  }
};

inline int64_t RowBytes(int width) { return ((width + 15) >> 4) * 2; }

inline bool Bit(const std::vector<uint8_t>& mask, int width, int x, int y) {
  return (mask[size_t(y * RowBytes(width) + (x >> 3))] >> (7 - (x & 7))) & 1;
}

inline int CountBits(const std::vector<uint8_t>& mask) {
  int n = 0;
  for (uint8_t b : mask) n += __builtin_popcount(b);
  return n;
}

// One polygon of the reference file with its mask.
struct ReferenceCase {
  TestPolygon polygon;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> mask;
};

inline std::vector<ReferenceCase> LoadReference() {
  std::vector<ReferenceCase> cases;
  std::ifstream in(trh_test::TestDataDir() / "graphics" / "polymask_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "polygon") {
      cases.emplace_back();
      s >> cases.back().width >> cases.back().height;
    } else if (word == "ring") {
      std::vector<_FPOINT> ring;
      double x, y;
      while (s >> x >> y) ring.emplace_back(x, y);
      cases.back().polygon.rings.push_back(ring);
    } else if (word == "mask") {
      std::string hex;
      s >> hex;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        cases.back().mask.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
  }
  return cases;
}

// Random polygons of the kinds the masks must handle: simple rings either way round,
// self-crossing rings, rings with holes, rings passing twice through one vertex, and
// overlapping rings. Coordinates are integers in about [lo, hi].
inline TestPolygon RandomPolygon(std::mt19937& rng, int kind, double lo, double hi) {
  const double span = hi - lo;
  std::uniform_real_distribution<double> unit(0, 1);
  auto coord = [&](double c) { return std::round(c); };
  auto star = [&](double cx, double cy, double rmin, double rmax, int k) {
    std::vector<double> angles(static_cast<size_t>(k), 0.0);
    for (double& a : angles) a = unit(rng) * 2 * M_PI;
    std::sort(angles.begin(), angles.end());
    std::vector<_FPOINT> ring;
    for (double a : angles) {
      const double r = rmin + (rmax - rmin) * unit(rng);
      ring.emplace_back(coord(cx + r * std::cos(a)), coord(cy + r * std::sin(a)));
    }
    return ring;
  };
  auto count = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  const double cx = lo + span * (0.3 + 0.4 * unit(rng));
  const double cy = lo + span * (0.3 + 0.4 * unit(rng));
  TestPolygon p;
  switch (kind % 6) {
    case 0:
      p.rings.push_back(star(cx, cy, span * 0.15, span * 0.45, count(3, 50)));
      break;
    case 1: {
      auto r = star(cx, cy, span * 0.15, span * 0.45, count(3, 50));
      std::reverse(r.begin(), r.end());
      p.rings.push_back(r);
      break;
    }
    case 2: {
      std::vector<_FPOINT> r;
      for (int i = count(4, 14); i > 0; --i) r.emplace_back(coord(lo + span * unit(rng)), coord(lo + span * unit(rng)));
      p.rings.push_back(r);
      break;
    }
    case 3: {
      const double c = lo + span / 2;
      p.rings.push_back(star(c, c, span * 0.3, span * 0.48, count(5, 30)));
      auto hole = star(c, c, span * 0.05, span * 0.2, count(3, 12));
      if (unit(rng) < 0.5) std::reverse(hole.begin(), hole.end());
      p.rings.push_back(hole);
      break;
    }
    case 4: {
      const _FPOINT v(coord(lo + span * (0.4 + 0.2 * unit(rng))), coord(lo + span * (0.4 + 0.2 * unit(rng))));
      auto off = [&](double a, double b) { return coord(a + (b - a) * unit(rng)); };
      std::vector<_FPOINT> r{v};
      r.emplace_back(v.x - off(span * 0.1, span * 0.4), v.y + off(-span * 0.4, span * 0.4));
      r.emplace_back(v.x - off(span * 0.1, span * 0.4), v.y + off(-span * 0.4, span * 0.4));
      r.push_back(v);
      r.emplace_back(v.x + off(span * 0.1, span * 0.4), v.y + off(-span * 0.4, span * 0.4));
      r.emplace_back(v.x + off(span * 0.1, span * 0.4), v.y + off(-span * 0.4, span * 0.4));
      p.rings.push_back(r);
      break;
    }
    default:
      p.rings.push_back(star(cx, cy, span * 0.1, span * 0.3, count(3, 20)));
      p.rings.push_back(star(cx + span * (unit(rng) - 0.5) * 0.3, cy + span * (unit(rng) - 0.5) * 0.3, span * 0.1,
                             span * 0.3, count(3, 20)));
      break;
  }
  return p;
}

}  // namespace polymask_test
