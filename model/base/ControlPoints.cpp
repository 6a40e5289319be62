#include "model/base/ControlPoints.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/KwBinary.h"

namespace {

// Pairs the records of each key in id order into segment ends; an odd record left at
// the end of a key has no partner and is dropped.
std::vector<std::pair<_FPOINT, const _BPOS*>> PairLineEnds(
    const std::multimap<double, std::pair<int, const _BPOS*>>& set) {
  std::vector<std::pair<_FPOINT, const _BPOS*>> ends;
  for (auto it = set.begin(); it != set.end();) {
    auto next = std::next(it);
    if (next != set.end() && next->first == it->first) {
      for (auto r : {it, next}) {
        _FPOINT p = r->second.second->pos;
        p.z = r->second.first;
        ends.emplace_back(p, r->second.second);
      }
      it = std::next(next);
    } else {
      it = next;
    }
  }
  return ends;
}

}  // namespace

bool FitHelmertToControlPoints(const KwArray<_BPOS>& points, KwTransform2D* transform, KwArray<_FPOINT>* residuals,
                               int flags) {
  KwArray<_FPOINT> source, target;
  source.SetSize(points.GetSize());
  target.SetSize(points.GetSize());
  for (intptr_t i = 0; i < points.GetSize(); ++i) {
    const _BPOS& p = points[i];
    source[i] = _FPOINT(p.pos.x, p.pos.y, p.weight);
    target[i] = p.ref;
  }
  KwTransform2D local;
  local.Init();
  return (transform ? transform : &local)->FitHelmert(source, target, residuals, flags) != 0;
}

int SegmentsCross(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2, _FPOINT& crossing) {
  if (KwPointEquals(p1, p2) || KwPointEquals(q1, q2)) return 0;
  const double a = p1.x, b = p1.y, c = p2.x, d = p2.y;
  const double l = q1.x, m = q1.y, o = q2.x, r = q2.y;
  if ((l < std::min(a, c) && o < std::min(a, c)) || (l > std::max(a, c) && o > std::max(a, c))) return 0;
  if ((m < std::min(b, d) && r < std::min(b, d)) || (m > std::max(b, d) && r > std::max(b, d))) return 0;
  if (KwPointEquals(q1, p1) || KwPointEquals(q1, p2)) return 0;
  const double D = (c - a) * (r - m) - (d - b) * (o - l);
  if (D == 0) return 0;
  const double s = ((r - m) * (o - a) - (o - l) * (r - b)) / D;
  const double u = ((c - a) * (r - b) - (d - b) * (o - a)) / D;
  if (s < 0 || s > 1 || u < 0 || u > 1) return 0;
  crossing = _FPOINT((1 - s) * a + s * c, (1 - s) * b + s * d, 0);
  return 1;
}

intptr_t BuildControlPointCrossings(const KwArray<_BPOS>& points, KwArray<_BPOS>& result, KwArray<_FPOINT>* lineEnds) {
  result.RemoveAll();
  std::multimap<double, std::pair<int, const _BPOS*>> knownY, knownX;
  for (intptr_t i = 0; i < points.GetSize(); ++i) {
    const _BPOS& p = points[i];
    if (p.status != 1) continue;
    const int id = int(i + 1);
    if (p.coordType == kPlacementKnownY)
      knownY.emplace(p.ref.y, std::make_pair(id, &p));
    else if (p.coordType == kPlacementKnownX)
      knownX.emplace(p.ref.x, std::make_pair(id, &p));
    else
      result.Add(p);
  }
  const auto yEnds = PairLineEnds(knownY);
  const auto xEnds = PairLineEnds(knownX);
  for (size_t i = 0; i + 1 < yEnds.size(); i += 2) {
    for (size_t j = 0; j + 1 < xEnds.size(); j += 2) {
      _FPOINT crossing;
      if (!SegmentsCross(yEnds[i].first, yEnds[i + 1].first, xEnds[j].first, xEnds[j + 1].first, crossing)) continue;
      _BPOS made;
      made.status = 1;
      made.coordType = kPlacementBoth;
      made.pos = crossing;
      made.ref = _FPOINT(xEnds[j].second->ref.x, yEnds[i].second->ref.y, 0);
      result.Add(made);
    }
  }
  if (lineEnds) {
    lineEnds->RemoveAll();
    for (const auto& e : yEnds) lineEnds->Add(e.first);
    for (const auto& e : xEnds) lineEnds->Add(e.first);
  }
  return result.GetSize();
}

void BposWrite(const _BPOS& p, uint8_t* out) {
  KwBinaryWriter w;
  w.WriteU8(p.status);
  w.WriteU8(p.coordType);
  w.WriteBytes(p.reserved1, 2);
  w.WriteU32(p.flags);
  w.WriteI32(p.time);
  for (const _FPOINT* v : {&p.pos, &p.ref}) {
    w.WriteF64(v->x);
    w.WriteF64(v->y);
    w.WriteF64(v->z);
  }
  w.WriteF64(p.weight);
  w.WriteBytes(p.reserved2, 8);
  std::memcpy(out, w.Buffer().data(), kBposSize);
}

_BPOS BposRead(const uint8_t* in) {
  KwBinaryReader r(std::span<const uint8_t>(in, kBposSize));
  _BPOS p;
  p.status = r.U8();
  p.coordType = r.U8();
  r.ReadBytes(p.reserved1, 2);
  p.flags = r.U32();
  p.time = r.I32();
  for (_FPOINT* v : {&p.pos, &p.ref}) {
    v->x = r.F64();
    v->y = r.F64();
    v->z = r.F64();
  }
  p.weight = r.F64();
  r.ReadBytes(p.reserved2, 8);
  return p;
}

_BPOS LegacyCtrlPoint::ToBpos(const uint8_t* record) {
  KwBinaryReader r(std::span<const uint8_t>(record, kSize));
  _BPOS p;
  p.status = r.U8();
  p.coordType = r.U8();
  r.ReadBytes(p.reserved1, 2);
  p.flags = r.U32();
  p.time = r.I32();
  p.pos.x = r.I32();
  p.pos.y = r.I32();
  p.pos.z = r.I32();
  p.ref.x = r.F64();
  p.ref.y = r.F64();
  p.ref.z = r.F64();
  p.weight = r.F64();
  return p;
}
