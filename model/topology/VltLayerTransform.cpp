// Control points of a layer and the transforms that move every coordinate of the layer
// onto its target: least-squares affine, Helmert, bilinear and a plain shift. Each gives
// the layer the target coordinate descriptor; z values and normal points stay as they are.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/KwProgress.h"
#include "model/layer/VltLayer.h"

namespace {

constexpr int kTurnAngles = 0x10;
constexpr int kTargetAsGiven = 0x1000;
constexpr int kFitFlags = kKwFitWeighted | kKwFitRotateTranslate | kKwFitScaleTranslate;

struct Candidate {
  int32_t index = 0;
  int32_t used = 0;
  _BPOS point;
  double distance = 0;
};

// Target positions of a paper target are millimetres on the sheet.
void TargetsToNative(KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, intptr_t count) {
  if (!targetParam) return;
  CoordInfo target;
  target.SetCoordParam(*targetParam);
  if (!target.IsPaper()) return;
  for (intptr_t i = 0; i < std::min(count, pairs.GetSize()); ++i) {
    _FPOINT native = pairs[i].ref;
    target.PaperToNative(pairs[i].ref, native);
    native.z = pairs[i].ref.z;
    pairs[i].ref = native;
  }
}

// Source positions weighted through z, and their targets.
void FitLists(const KwArray<_BPOS>& pairs, KwArray<_FPOINT>& src, KwArray<_FPOINT>& dst) {
  for (intptr_t i = 0; i < pairs.GetSize(); ++i) {
    src.Add(_FPOINT(pairs[i].pos.x, pairs[i].pos.y, pairs[i].weight));
    dst.Add(pairs[i].ref);
  }
}

}  // namespace

int VltLayer::SetCoordParam(const CoordInfoData* param) {
  if (param) CoordInfo::SetCoordParam(*param);
  SetModified(1);
  return 1;
}

int VltLayer::CollectControlPoints(KwArray<_BPOS>& out) const {
  KwArray<_BPOS> all;
  GetControlPoints(all);
  out.RemoveAll();
  out.SetSize(4);
  bool corner[4] = {false, false, false, false};
  for (intptr_t i = 0; i < all.GetSize(); ++i) {
    if (all[i].status != 1) continue;
    const double r = std::round(all[i].weight);
    if (r <= -1 && r >= -4) {
      const int k = int(-r) - 1;
      out[k] = all[i];
      corner[k] = true;
    }
  }
  if (corner[0] && corner[1] && corner[2] && corner[3]) {
    for (intptr_t i = 0; i < all.GetSize(); ++i)
      if (all[i].status == 1 && all[i].weight >= 0) out.Add(all[i]);
    return 1;
  }
  out.RemoveAll();
  std::vector<Candidate> list;
  double minx = 0, miny = 0, maxx = 0, maxy = 0;
  for (intptr_t i = 0; i < all.GetSize(); ++i) {
    if (all[i].status != 1) continue;
    Candidate c;
    c.index = int32_t(list.size());
    c.point = all[i];
    const _FPOINT& p = c.point.pos;
    if (list.empty()) {
      minx = maxx = p.x;
      miny = maxy = p.y;
    }
    minx = std::trunc(std::min(minx, p.x));
    miny = std::trunc(std::min(miny, p.y));
    maxx = std::trunc(std::max(maxx, p.x));
    maxy = std::trunc(std::max(maxy, p.y));
    list.push_back(c);
  }
  if (list.size() < 2) return 0;
  auto pick = [&list](double cx, double cy) {
    for (Candidate& c : list) c.distance = std::hypot(c.point.pos.x - cx, c.point.pos.y - cy);
    std::stable_sort(list.begin(), list.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (Candidate& c : list)
      if (!c.used) {
        c.used = 1;
        return c.point;
      }
    return _BPOS();
  };
  out.Add(pick(minx, miny));
  out.Add(pick(maxx, maxy));
  if (list.size() > 2) out.InsertAt(1, pick(minx, maxy));
  if (list.size() > 3) out.Add(pick(maxx, miny));
  if (list.size() > 4)
    for (Candidate& c : list)
      if (!c.used) {
        c.used = 1;
        out.Add(c.point);
      }
  return 1;
}

// The apply pass every transform ends with: T maps x and y of one point (z kept).
template <class Map>
static int ApplyLayerTransform(VltLayer& L, const Map& T, const CoordInfoData* targetParam, bool turnAngles,
                               KwProgress* progress) {
  auto map = [&T](_FPOINT& p) {
    const double z = p.z;
    T(p);
    p.z = z;
  };
  const int64_t total = int64_t(L.Pnts().Count) + L.Nodes().Count + L.Arcs().Count;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max<int64_t>(total, 0)), 0) : 0;
  int64_t done = 0;
  auto report = [&](int32_t id) {
    ++done;
    if (progress && (uint32_t(id) & mask) == 1) progress->SetPos(done, total);
  };
  const double step = L.IsDegree() ? 1.0 / 3600 : 1.0;
  std::vector<int32_t> angles;
  auto turn = [&](VltDb* db, const _FPOINT& before, const _FPOINT& after, int32_t id) {
    if (angles.empty() || !db) return;
    _FPOINT north(before.x, before.y + step, before.z);
    map(north);
    db->RotateAngleFields(angles, after, north, id);
  };

  VltDb* pntDb = L.GetDb(kVltKindPnt);
  if (turnAngles && pntDb) pntDb->ListAngleFields(angles);
  for (int32_t id = 1; id <= L.Pnts().Count; ++id) {
    report(id);
    VltPnt& p = L.Pnts().Items[id];
    if (!p.IsLive()) continue;
    const _FPOINT before = p.Pos;
    map(p.Pos);
    turn(pntDb, before, p.Pos, id);
  }
  angles.clear();
  VltDb* nodeDb = L.GetDb(kVltKindNode);
  if (turnAngles && nodeDb) nodeDb->ListAngleFields(angles);
  for (int32_t id = 1; id <= L.Nodes().Count; ++id) {
    report(id);
    VltNode& n = L.Nodes().Items[id];
    if (!n.IsLive()) continue;
    const _FPOINT before = n.Pos;
    map(n.Pos);
    turn(nodeDb, before, n.Pos, id);
  }
  for (int32_t id = 1; id <= L.Arcs().Count; ++id) {
    report(id);
    VltArc& a = L.Arcs().Items[id];
    if (!a.IsLive()) continue;
    for (int32_t i = 0; a.Points && i < a.PointCount; ++i) map(a.Points[i]);
    if (a.Label.z > 0) map(a.Label);
  }
  for (int32_t id = 1; id <= L.Pols().Count; ++id) {
    VltPol& p = L.Pols().Items[id];
    if (p.IsLive() && p.Label.z > 0) map(p.Label);
  }
  ArcCurveStore& curves = L.GetArcCurves();
  curves.Prune();
  std::vector<int32_t> ids;
  curves.ListIds(ids);
  for (int32_t id : ids)
    if (ArcCurve* c = curves.Find(id))
      for (intptr_t i = 0; i < c->Points.GetSize(); ++i) map(c->Points[i]);
  if (targetParam) {
    CoordInfo target;
    target.SetCoordParam(*targetParam);
    CoordInfoData data;
    L.CoordInfo::SetCoordParam(target.GetCoordParam(data));
  }
  L.UpdateBounds();
  L.SetTimeStamps(0);
  L.SetModified(1);
  return 1;
}

int VltLayer::TransformByControlPoints(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, int flags,
                                       KwTransform2D* fitOut, KwProgress* progress) {
  if (pairs.GetSize() > 2) {
    KwArray<_BPOS> prepared = pairs;
    if (!(flags & kTargetAsGiven)) TargetsToNative(prepared, targetParam, prepared.GetSize());
    KwArray<_FPOINT> src, dst;
    FitLists(prepared, src, dst);
    KwTransform2D local;
    KwTransform2D& fit = fitOut ? *fitOut : local;
    fit.Init();
    if (fit.FitAffine(src, dst, nullptr, flags & kFitFlags)) {
      const KwTransform2D T = fit;
      return ApplyLayerTransform(
          *this, [&T](_FPOINT& p) { T.Apply(p, p); }, targetParam, (flags & kTurnAngles) != 0, progress);
    }
  }
  return TransformHelmert(pairs, targetParam, flags, fitOut, progress);
}

int VltLayer::TransformHelmert(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, int flags,
                               KwTransform2D* fitOut, KwProgress* progress) {
  if (pairs.GetSize() < 2) return TransformShift(pairs, targetParam, flags, progress);
  KwArray<_BPOS> prepared = pairs;
  if (!(flags & kTargetAsGiven)) TargetsToNative(prepared, targetParam, prepared.GetSize());
  KwArray<_FPOINT> src, dst;
  FitLists(prepared, src, dst);
  KwTransform2D local;
  KwTransform2D& fit = fitOut ? *fitOut : local;
  fit.Init();
  if (!fit.FitHelmert(src, dst, nullptr, flags & kFitFlags)) return 0;
  const double a = fit.a, b = fit.b, c = fit.c, f = fit.f;
  return ApplyLayerTransform(
      *this,
      [=](_FPOINT& p) {
        const double x = p.x, y = p.y;
        p.x = a * x + b * y + c;
        p.y = -b * x + a * y + f;
      },
      targetParam, (flags & kTurnAngles) != 0, progress);
}

int VltLayer::TransformQuad(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, KwProgress* progress) {
  if (pairs.GetSize() < 4) return 0;
  KwArray<_BPOS> prepared = pairs;
  TargetsToNative(prepared, targetParam, prepared.GetSize());
  KwArray<_FPOINT> src, dst;
  for (intptr_t i = 0; i < prepared.GetSize(); ++i) {
    src.Add(prepared[i].pos);
    dst.Add(prepared[i].ref);
  }
  double k[8];
  if (!SolveBilinear4(src.GetData(), dst.GetData(), k)) return 0;
  KwTransform2D fit;
  if (fit.FitBilinear(src, dst, nullptr, 0)) std::copy(fit.coef, fit.coef + 8, k);
  return ApplyLayerTransform(
      *this,
      [&k](_FPOINT& p) {
        const double x = p.x, y = p.y;
        p.x = k[0] * x * y + k[1] * x + k[2] * y + k[3];
        p.y = k[4] * x * y + k[5] * x + k[6] * y + k[7];
      },
      targetParam, false, progress);
}

int VltLayer::TransformShift(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, int flags,
                             KwProgress* progress) {
  if (pairs.GetSize() < 1) return 0;
  KwArray<_BPOS> prepared = pairs;
  if (!(flags & kTargetAsGiven)) TargetsToNative(prepared, targetParam, 1);
  const double dx = prepared[0].ref.x - prepared[0].pos.x, dy = prepared[0].ref.y - prepared[0].pos.y;
  return ApplyLayerTransform(
      *this,
      [dx, dy](_FPOINT& p) {
        p.x += dx;
        p.y += dy;
      },
      targetParam, false, progress);
}
