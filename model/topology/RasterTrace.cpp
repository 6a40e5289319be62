#include "model/topology/RasterTrace.h"

#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "foundation/KwProgress.h"
#include "model/layer/VltLayer.h"
#include "model/topology/RasterThin.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kStep[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

double Angle(double dx, double dy) {
  double a = std::atan2(dy, dx);
  if (a < 0) a += kTwoPi;
  return a >= kTwoPi ? 0 : a;
}
double Wrap(double a) {
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

struct Cone {
  double lo = 0, hi = kTwoPi;
  bool all = true;
  bool Contains(double t) const {
    if (all) return true;
    if (hi > lo) return lo <= t && t <= hi;
    if (hi == lo) return true;
    return t >= lo || t <= hi;
  }
};

Cone ConeOf(double dx, double dy, double tol) {
  Cone c;
  const double d2 = dx * dx + dy * dy;
  if (d2 < tol * tol) return c;
  const double a = Angle(dx, dy);
  const double b = std::atan2(tol, std::sqrt(d2 - tol * tol));
  c.all = false;
  c.lo = Wrap(a - b);
  c.hi = Wrap(a + b);
  return c;
}

void Narrow(Cone& c, const Cone& p) {
  if (p.all) return;
  if (c.all) {
    c = p;
    return;
  }
  if (c.hi > c.lo) {
    if (c.lo < p.lo && p.lo < c.hi) c.lo = p.lo;
    if (c.lo < p.hi && p.hi < c.hi) c.hi = p.hi;
  } else {
    const double u = c.lo;
    if (p.lo < c.hi || p.lo > u) c.lo = p.lo;
    if (p.hi < c.hi) c.hi = p.hi;
    else if (p.hi > u) c.hi = p.hi;
  }
}

struct Pt {
  int x = 0, y = 0;
  bool operator==(const Pt&) const = default;
};

// A chain of pixels cut into segments that stay within the corridor.
class Chain {
 public:
  explicit Chain(double tol) : m_tol(tol) {}
  void Start(Pt s) {
    m_pts.assign(1, s);
    m_fresh = true;
    m_prev = s;
  }
  // Feeds the next pixel of the walk.
  void Add(Pt p) {
    const Pt a = m_pts.back();
    const double dx = p.x - a.x, dy = p.y - a.y, r = std::hypot(dx, dy);
    if (!m_fresh && r + m_tol >= m_max && m_cone.Contains(Angle(dx, dy))) {
      Narrow(m_cone, ConeOf(dx, dy, m_tol));
      m_max = std::max(m_max, r);
    } else {
      if (!m_fresh) m_pts.push_back(m_prev);
      const Pt b = m_pts.back();
      m_cone = ConeOf(p.x - b.x, p.y - b.y, m_tol);
      m_max = std::hypot(p.x - b.x, p.y - b.y);
      m_fresh = false;
    }
    m_prev = p;
  }
  void Finish(Pt last) { m_pts.push_back(last); }
  const std::vector<Pt>& Points() const { return m_pts; }
  double Length(size_t segments) const {
    double len = 0;
    for (size_t i = 1; i <= segments && i < m_pts.size(); ++i)
      len += std::hypot(m_pts[i].x - m_pts[i - 1].x, m_pts[i].y - m_pts[i - 1].y);
    return len;
  }

 private:
  double m_tol;
  std::vector<Pt> m_pts;
  Pt m_prev;
  Cone m_cone;
  double m_max = 0;
  bool m_fresh = true;
};

bool Neighbours(Pt a, Pt b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

class Tracer {
 public:
  Tracer(int w, int h, double tol, double minLength, VltLayer& layer, KwProgress* progress)
      : m_w(w), m_h(h), m_minLength(minLength), m_layer(layer), m_progress(progress), m_chain(tol) {}

  bool Load(const PackedDib& dib, uint8_t fgBit) {
    try {
      m_state.assign(size_t(m_w) * size_t(m_h), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    auto& d = const_cast<PackedDib&>(dib);  // DibRow only reads here
    for (int y = 0; y < m_h; ++y) {
      const uint8_t* row = DibRow(d, y);
      for (int x = 0; x < m_w; ++x)
        m_state[size_t(y) * size_t(m_w) + size_t(x)] = ((row[x >> 3] >> (7 - (x & 7))) & 1) == fgBit ? 1 : 0;
    }
    return true;
  }

  bool CentreLines() {
    const int64_t total = 3 * int64_t(m_h);
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        if (State({x, y}) == 0) continue;
        int n = 0;
        for (const auto& s : kStep) n += State({x + s[0], y + s[1]}) > 0;
        Set({x, y}, uint8_t(std::min(n, 3)));
      }
      if (!Report(y, total)) return false;
    }
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        const uint8_t st = State({x, y});
        if (st != 1 && st != 3) continue;
        for (int d = 0; d < 8; ++d)
          if (State({x + kStep[d][0], y + kStep[d][1]}) > 0) FollowChain({x, y}, d);
      }
      if (!Report(m_h + y, total)) return false;
    }
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        if (State({x, y}) != 2) continue;
        for (int d = 0; d < 8; ++d)
          if (State({x + kStep[d][0], y + kStep[d][1]}) > 0) {
            FollowChain({x, y}, d);
            break;
          }
      }
      if (!Report(2 * m_h + y, total)) return false;
    }
    return m_ok;
  }

  bool Outlines() {
    const int64_t total = 2 * int64_t(m_h);
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x)
        if (State({x, y}) > 0 && State({x - 1, y}) == 0) Set({x, y}, 2);
      if (!Report(y, total)) return false;
    }
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        if (State({x, y}) != 2) continue;
        Set({x, y}, 1);
        FollowBoundary({x, y});
      }
      if (!Report(m_h + y, total)) return false;
    }
    return m_ok;
  }

 private:
  uint8_t State(Pt p) const {
    if (p.x < 0 || p.y < 0 || p.x >= m_w || p.y >= m_h) return 0;
    return m_state[size_t(p.y) * size_t(m_w) + size_t(p.x)];
  }
  void Set(Pt p, uint8_t v) { m_state[size_t(p.y) * size_t(m_w) + size_t(p.x)] = v; }
  bool Inside(Pt p) const { return p.x >= 0 && p.y >= 0 && p.x < m_w && p.y < m_h; }
  bool OnBorder(Pt p) const { return p.x == 0 || p.y == 0 || p.x == m_w - 1 || p.y == m_h - 1; }

  bool Report(int row, int64_t total) {
    if (!m_progress) return true;
    if (!m_mask) m_mask = m_progress->GetStepMask(uint64_t(m_h), 0);
    if ((uint32_t(row) & m_mask) == 1 && m_progress->SetPos(row, total)) return false;
    return true;
  }

  void FollowChain(Pt s, int d) {
    enum class End { kBorder, kClosed, kNode, kLoose };
    m_chain.Start(s);
    Pt cur = s, last = s;
    End end = End::kLoose;
    bool stepped = false;
    uint8_t lastState = 0;
    for (;;) {
      const Pt next{cur.x + kStep[d][0], cur.y + kStep[d][1]};
      if (!Inside(next)) {
        end = End::kBorder;
        last = cur;
        break;
      }
      if (next == s) {
        end = End::kClosed;
        last = s;
        break;
      }
      const uint8_t st = State(next);
      if (st != 2) {
        end = End::kNode;
        last = next;
        lastState = st;
        break;
      }
      Set(next, 0);
      stepped = true;
      m_chain.Add(next);
      cur = next;
      const int back = (d + 4) & 7;
      int nd = -1;
      for (int k = 0; k < 8; ++k) {
        const int c = (4 + k) & 7;
        if (c == back) continue;
        if (State({cur.x + kStep[c][0], cur.y + kStep[c][1]}) > 0) {
          nd = c;
          break;
        }
      }
      if (nd < 0) {
        end = End::kLoose;
        last = cur;
        break;
      }
      d = nd;
    }
    if (end == End::kLoose || end == End::kBorder) {
      // The walk's last pixel is already the chain's pending point.
      if (m_chain.Points().back() != last) m_chain.Finish(last);
    } else {
      m_chain.Finish(last);
    }
    const auto& pts = m_chain.Points();
    const bool twoNeighbours = pts.size() == 2 && Neighbours(pts[0], pts[1]);
    // A chain with a loose end (a line end at either end) is a spur: it must be long
    // enough whichever end the sweep reached first.
    const bool lineEnd = (end == End::kNode && lastState == 1) || State(s) == 1;
    if (lineEnd && (twoNeighbours || m_chain.Length(pts.size()) < m_minLength)) return;
    if (end == End::kBorder && (!stepped || twoNeighbours)) return;
    AddArc(pts);
  }

  // One step along a boundary from q with incoming direction (dx, dy).
  bool StepBoundary(Pt q, int& dx, int& dy, Pt& out) {
    auto turn = [](int& x, int& y) {
      const int nx = (x - y > 0) - (x - y < 0), ny = (x + y > 0) - (x + y < 0);
      x = nx;
      y = ny;
    };
    int tx = -dx, ty = -dy;
    turn(tx, ty);
    for (int i = 0; i < 7; ++i) {
      turn(tx, ty);
      const Pt n{q.x + tx, q.y + ty};
      const uint8_t st = State(n);
      if (st > 0) {
        if (st == 2) Set(n, 1);
        out = n;
        dx = tx;
        dy = ty;
        return true;
      }
    }
    return false;
  }

  void FollowBoundary(Pt s) {
    int dx = 1, dy = -1;
    Pt f;
    if (!StepBoundary(s, dx, dy, f)) return;  // an isolated pixel has no outline to follow
    const int fdx = dx, fdy = dy;
    Pt pos = s, next = f;
    // Every (position, direction) pair is visited at most once per boundary; the cap
    // only guards against a walk that never returns.
    int64_t guard = 8 * int64_t(m_w) * m_h + 16;
    bool first = true;
    auto advance = [&]() -> int {  // 0 failed, 1 moved, 2 back at the start
      if (first) {
        first = false;
        return 1;
      }
      int ndx = dx, ndy = dy;
      Pt n;
      if (!StepBoundary(pos, ndx, ndy, n)) return 0;
      if (pos == s && n == f && ndx == fdx && ndy == fdy) return 2;
      next = n;
      dx = ndx;
      dy = ndy;
      return 1;
    };
    while (--guard > 0) {
      if (OnBorder(pos)) {
        const int r = advance();
        if (r != 1) return;
        pos = next;
        continue;
      }
      m_chain.Start(pos);
      for (;;) {
        if (--guard <= 0) return;
        const int r = advance();
        if (r != 1) {
          m_chain.Finish(pos);
          EmitChain();
          return;
        }
        if (OnBorder(next)) {
          m_chain.Finish(pos);
          EmitChain();
          pos = next;
          break;
        }
        m_chain.Add(next);
        pos = next;
      }
    }
  }

  void EmitChain() {
    auto pts = m_chain.Points();
    // The pending point may equal the finishing one when the walk ended right after it.
    if (pts.size() >= 2 && pts[pts.size() - 2] == pts.back()) pts.pop_back();
    if (pts.size() < 2 || (pts.size() == 2 && pts[0] == pts[1])) return;
    const size_t segments = pts.size() - 1;
    if (double(segments) <= m_minLength) {
      double len = 0;
      for (size_t i = 1; i < segments; ++i) len += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
      if (len < m_minLength) return;
    }
    AddArc(pts);
  }

  void AddArc(const std::vector<Pt>& pts) {
    if (pts.size() < 2) return;
    const int32_t id = m_layer.AddArcRecord(1, int32_t(pts.size()), 0, 0, 0);
    VltArc* arc = id ? m_layer.GetArc(id) : nullptr;
    if (!arc) {
      m_ok = false;
      return;
    }
    for (size_t i = 0; i < pts.size(); ++i) arc->Points[i] = _FPOINT(pts[i].x, pts[i].y, 0);
    m_layer.UpdateArc(id, false);
  }

  int m_w, m_h;
  double m_minLength;
  VltLayer& m_layer;
  KwProgress* m_progress;
  Chain m_chain;
  std::vector<uint8_t> m_state;
  uint32_t m_mask = 0;
  bool m_ok = true;
};

}  // namespace

PackedDib FramedTwoColourCopy(const PackedDib& dib) {
  auto view = ViewDib(&dib);
  if (!view || view->BitCount() != 1 || view->colorCount != 2) return {};
  const int w = view->Width(), h = view->Height();
  // The frame is background whichever palette entry is the dark one, so that dark areas
  // reaching the left or top edge get a closed outline.
  const uint8_t fill = DibForegroundIndex(dib) == 1 ? 0x00 : 0xFF;
  PackedDib out = NewDib(&view->header, w + 1, h + 1, 1, view->colors, view->colorCount, fill);
  if (out.empty()) return out;
  auto& src = const_cast<PackedDib&>(dib);
  // Pixel (1, 1) counted from the top: column x + 1, the same storage row.
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = DibRow(src, y);
    uint8_t* d = DibRow(out, y);
    for (int x = 0; x < w; ++x) {
      const int bit = (s[x >> 3] >> (7 - (x & 7))) & 1;
      const int tx = x + 1;
      if (bit) d[tx >> 3] |= uint8_t(0x80 >> (tx & 7));
      else d[tx >> 3] &= uint8_t(~(0x80 >> (tx & 7)));
    }
  }
  return out;
}

int TraceDibChains(const PackedDib& dib, RasterTraceKind kind, double tolerance, double minLength,
                   VltLayer& layer, KwProgress* progress) {
  auto view = ViewDib(&dib);
  if (!view || view->BitCount() != 1 || view->Width() <= 0 || view->Height() <= 0) return 0;
  PackedDib framed;
  const PackedDib* src = &dib;
  if (kind == RasterTraceKind::kFramedOutlines) {
    framed = FramedTwoColourCopy(dib);
    if (framed.empty()) return 0;
    src = &framed;
  }
  const BITMAPINFOHEADER h = DibHeader(*src);
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  Tracer tracer(width, height, tolerance, minLength, layer, progress);
  const uint8_t fgBit = view->colorCount >= 2 && DibForegroundIndex(*src) == 1 ? 1 : 0;
  if (!tracer.Load(*src, fgBit)) return 0;
  return (kind == RasterTraceKind::kCentreLines ? tracer.CentreLines() : tracer.Outlines()) ? 1 : 0;
}

std::unique_ptr<VltLayer> TraceRasterToLayer(const PackedDib& dib, const CoordInfo& descriptor, int32_t mode,
                                             double b, double c, double d, int32_t e, double f, double g,
                                             const TracePixelToMap* toMap, KwProgress* progress) {
  auto view = ViewDib(&dib);
  if (!view || view->BitCount() != 1) return nullptr;
  const int kindBits = mode & 0xF;
  if (kindBits > 2) return nullptr;
  const auto kind = RasterTraceKind(kindBits);
  auto layer = std::make_unique<VltLayer>();
  CoordInfoData param;
  layer->SetCoordParam(&descriptor.GetCoordParam(param));
  if (TraceDibChains(dib, kind, 0.3 * b, c / 2, *layer, progress) != 1) return nullptr;
  if (!layer->BuildNodes(0, progress)) return nullptr;

  double lb = 0, lc = 0, ld = 0;
  layer->PaperLengthToNative(b, &lb, true);
  layer->PaperLengthToNative(c, &lc, true);
  layer->PaperLengthToNative(d, &ld, true);
  auto check = [&] { layer->CheckArcs(1, nullptr, progress); };
  if ((mode & kTraceShortPostProcess) || kind != RasterTraceKind::kCentreLines) {
    layer->FitArcCurves(e, lb, 0, 0, 0, progress);
    layer->RemoveDuplicateArcs(0, false, progress);
    check();
  } else {
    layer->CollapseShortArcs(lc);
    check();
    layer->FitArcCurves(e, lb, 0, 0, 0, progress);
    check();
    if (!(mode & kTraceNoTopologyClean)) {
      int32_t count = 0;
      layer->CleanTopology(3, 0, &count, progress);
      check();
    }
    layer->SimplifyLines(2, ld, progress);
    check();
    if (f > 0) {
      if (e == 2) layer->SquareTJunctions(f * lb, 0);
      layer->SquareTJunctions(f * lb, 1);
    }
    if (g > 0) layer->SquareArcCorners(g * lb);
    check();
    layer->JoinArcsAtNodes(0, 0, nullptr, 2, 0, nullptr, nullptr, progress);
    check();
    for (int32_t id = 1; id <= layer->Arcs().Count; ++id) layer->Arcs().Items[id].Flags &= ~uint32_t{kVltFlagError};
  }
  if (toMap) TracedLayerToMap(*layer, view->Height(), descriptor, *toMap);
  return layer;
}

void TracedLayerToMap(VltLayer& layer, int32_t height, const CoordInfo& descriptor, const TracePixelToMap& toMap) {
  CoordInfoData param;
  layer.SetCoordParam(&descriptor.GetCoordParam(param));
  auto convert = [&](_FPOINT& p) {
    _FPOINT out;
    toMap(int32_t(std::lround(p.x)), height - int32_t(std::lround(p.y)), out);
    p = out;
  };
  for (int32_t id = 1; id <= layer.Arcs().Count; ++id) {
    VltArc* arc = layer.GetArc(id);
    if (!arc || !arc->Points) continue;
    for (int32_t i = 0; i < arc->PointCount; ++i) convert(arc->Points[i]);
    layer.UpdateArc(id, false);
  }
  for (int32_t id = 1; id <= layer.Nodes().Count; ++id)
    if (VltNode* node = layer.GetNode(id)) convert(node->Pos);
  layer.SetModified(1);
}
