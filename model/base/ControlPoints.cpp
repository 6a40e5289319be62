#include "model/base/ControlPoints.h"

#include <map>
#include <vector>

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
