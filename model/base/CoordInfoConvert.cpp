// Point conversions, lengths, distances and point texts of the coordinate descriptor.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "geometry/datum/Convert2000.h"
#include "geometry/projection/DatumTransform.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "geometry/projection/TmProjection.h"
#include "geometry/projection/UtmSeries.h"
#include "model/base/CoordConvert.h"
#include "model/base/CoordInfo.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"

namespace {

constexpr double kArcSecond = 1.0 / 3600;

void CopyPoint(const _FPOINT& in, _FPOINT& out) { out = in; }

// How a descriptor reaches longitude/latitude, for the path between two descriptors.
enum class Kind { kDegrees, kUtm, kPlane, kPaper, kOther };

Kind KindOf(const CoordInfo& c) {
  if (c.IsDegree()) return Kind::kDegrees;
  if (c.IsUtm()) return Kind::kUtm;
  if (c.IsCoordType(CoordInfoData::kTypePlane)) return Kind::kPlane;
  if (c.IsPaper()) return Kind::kPaper;
  return Kind::kOther;
}

// Moves a longitude/latitude between the Tokyo datum and JGD2000: through the program's
// datum service with its parameter grid when one is running, else by the three-parameter
// geocentric shift that the service itself falls back on.
void ShiftDatum(const _FPOINT& in, _FPOINT& out, bool toJgd) {
  Convert2000* service = Runtime::Current() ? Runtime::Current()->Find<Convert2000>() : nullptr;
  if (service) {
    if (toJgd)
      service->TokyoToJgd(in, out, 0);
    else
      service->JgdToTokyo(in, out, 0);
    return;
  }
  double lat = 0, lon = 0;
  if (toJgd)
    TokyoToJgd2000Geodetic(in.y, in.x, lat, lon);
  else
    Jgd2000ToTokyoGeodetic(in.y, in.x, lat, lon);
  out = _FPOINT(lon, lat, in.z);
}

double Hypot(const _FPOINT& a, const _FPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

// ---- plane zones and longitude/latitude ----------------------------------------------------

int CoordInfo::RectToLonLat(const _FPOINT& xy, _FPOINT& ll, double* convergence) {
  const CoordInfoData& d = m_data;
  if (d.RectKei > 0) return PlaneRectToLonLat(d.RectKei, xy, ll, IsJgd(), convergence);
  if (d.Projection == 2) {
    UpdateProjection(false);
    return m_ownInverse->XYToLonLat(xy, ll, convergence);
  }
  if (d.UtmZone != 0) {
    const double cm = 6.0 * d.UtmZone - 183;
    Tm().SetZoneFromLon(cm);
    _FPOINT out(0, 0, xy.z);
    const int ok = TmInverse(Tm(), xy, out, IsJgd());
    ll = out;
    if (convergence) {
      UtmSeries series;
      series.SetCentralMeridianFromLon(cm);
      double e = 0, n = 0;
      series.LonLatToUtm(ll.x, ll.y, e, n, 0, IsJgd(), convergence);
    }
    return ok;
  }
  return 0;
}

int CoordInfo::LonLatToRect(const _FPOINT& ll, _FPOINT& xy) {
  if (m_data.Type == CoordInfoData::kTypePlane && m_data.Projection == 2) {
    UpdateProjection(false);
    return m_ownForward->LonLatToXY(ll, xy);
  }
  int zone = m_data.Type == CoordInfoData::kTypePlane ? m_data.RectKei : 0;
  return LonLatToPlaneRect(ll, &zone, xy, IsJgd());
}

double CoordInfo::GetConvergence(const _FPOINT& xy) {
  if (m_data.Type != CoordInfoData::kTypePlane) return 0;
  _FPOINT ll;
  double convergence = 0;
  return RectToLonLat(xy, ll, &convergence) ? convergence : 0;
}

int CoordInfo::ToOtherZone(const _FPOINT& xy, int zone, _FPOINT& out) {
  _FPOINT ll;
  if (!RectToLonLat(xy, ll)) return 0;
  return LonLatToPlaneRect(ll, &zone, out, IsJgd());
}

// ---- native and longitude/latitude ---------------------------------------------------------

int CoordInfo::NativeToLonLat(const _FPOINT& p, _FPOINT& ll) {
  if (IsDegree()) return CopyPoint(p, ll), 1;
  if (IsUtm()) {
    Tm().SetZoneFromLon(6.0 * m_data.UtmZone - 183);
    _FPOINT out(0, 0, p.z);
    const int ok = TmInverse(Tm(), p, out, IsJgd());
    if (out.x < -180) out.x += 360;
    if (out.x > 180) out.x -= 360;
    ll = out;
    return ok;
  }
  if (m_data.Type == CoordInfoData::kTypePlane || IsPaper()) {
    if (m_data.RectKei != 0) return PlaneRectToLonLat(m_data.RectKei, p, ll, IsJgd());
    if (m_data.Projection == 2) return RectToLonLat(p, ll);
  }
  return 0;
}

int CoordInfo::LonLatToNative(const _FPOINT& ll, _FPOINT& p, int* zone) {
  if (IsDegree()) return CopyPoint(ll, p), 1;
  if (IsUtm()) {
    Tm().SetZoneFromLon(6.0 * m_data.UtmZone - 183);
    _FPOINT out(0, 0, ll.z);
    if (!TmForward(Tm(), ll.x, ll.y, out, IsJgd())) return 0;
    p = out;
    return 1;
  }
  if (m_data.Type != CoordInfoData::kTypePlane && !IsPaper()) return 0;
  int z = zone ? *zone : 0;
  if (z <= 0 && m_data.Projection == 2) {
    if (zone) *zone = -1;
    return LonLatToRect(ll, p);
  }
  if (z == 0 && m_data.Type == CoordInfoData::kTypePlane) z = m_data.RectKei;
  const int ok = LonLatToPlaneRect(ll, &z, p, IsJgd());
  if (zone) *zone = z;
  return ok;
}

int CoordInfo::NativeToPlane(const _FPOINT& p, _FPOINT& xy, int* zone) {
  if (IsDegree()) return LonLatToPlaneRect(p, zone, xy, IsJgd());
  if (m_data.Type != CoordInfoData::kTypePlane && !IsPaper()) return 0;
  if (zone && *zone > 0 && *zone != m_data.RectKei) return ToOtherZone(p, *zone, xy);
  if (zone) *zone = m_data.RectKei;
  xy = p;
  return 1;
}

int CoordInfo::PlaneToNative(const _FPOINT& xy, _FPOINT& p, int zone) {
  if (IsDegree()) {
    if (zone == 0) zone = FindPlaneZone(FrameCentre(), nullptr, kFindZoneByArea);
    return PlaneRectToLonLat(zone, xy, p, IsJgd());
  }
  if (m_data.Type != CoordInfoData::kTypePlane && !IsPaper()) return 0;
  p = xy;
  return 1;
}

int CoordInfo::NativeToAutoPlane(const _FPOINT& p, _FPOINT& xy) {
  if (IsDegree()) return LonLatToRect(p, xy);
  if (m_data.Type != CoordInfoData::kTypePlane && !IsPaper()) return 0;
  xy = p;
  return 1;
}

// ---- UTM and transverse Mercator -----------------------------------------------------------

int CoordInfo::UtmForward(double lon, double lat, _FPOINT& u, double cm, bool zoneFromPoint) {
  TmProjection& tm = Tm();
  if (zoneFromPoint)
    tm.SetZoneFromLon(lon);
  else
    tm.SetZoneFromLon(cm);
  if (TmForward(tm, lon, lat, u, IsJgd())) return 1;
  UtmSeries series;
  series.SetCentralMeridianFromLon(zoneFromPoint ? lon : cm);
  series.LonLatToUtm(lon, lat, u.x, u.y, 0, IsJgd());
  return 1;
}

int CoordInfo::UtmInverse(const _FPOINT& u, _FPOINT& ll, double cm) {
  Tm().SetZoneFromLon(cm);
  return TmInverse(Tm(), u, ll, IsJgd());
}

int CoordInfo::NativeToUtm(const _FPOINT& p, _FPOINT& u, double cm) {
  if (IsUtm()) return CopyPoint(p, u), 1;
  if (IsDegree()) return DegToTm(p, u, cm);
  _FPOINT out(0, 0, p.z);
  // A system without longitude/latitude (a plane without zone or origin) has no UTM
  // position either; the zero point must not pass for one.
  _FPOINT ll;
  if (!NativeToLonLat(p, ll)) return 0;
  UtmForward(ll.x, ll.y, out, cm, cm == -1);
  u = out;
  return 1;
}

int CoordInfo::UtmToNative(const _FPOINT& u, _FPOINT& p, int zone) {
  if (IsUtm()) return CopyPoint(u, p), 1;
  if (IsDegree()) return TmToDeg(u, p, zone);
  _FPOINT ll(0, 0, u.z);
  if (m_data.Type != CoordInfoData::kTypePlane && !IsPaper()) return 0;
  if (zone < 0 && m_data.Projection == 2) {
    UtmInverse(u, ll, m_data.OrgPos.x);
    return LonLatToRect(ll, p);
  }
  double cm = 6.0 * zone - 183;
  if (zone < 0) {
    _FPOINT corner;
    PlaneRectToLonLat(m_data.RectKei, m_data.RectCorners[0], corner, IsJgd());
    cm = corner.x;
  }
  UtmInverse(u, ll, cm);
  int kei = m_data.RectKei;
  return LonLatToPlaneRect(ll, &kei, p, IsJgd());
}

int CoordInfo::DegToZonePlane(const _FPOINT& p, _FPOINT& u, const _FPOINT* ref) {
  if (IsDegree()) return NativeToUtm(p, u, ref ? double(UtmCentralMeridianOfLon(ref->x)) : -1);
  if (m_data.Type != CoordInfoData::kTypePlane && !IsPaper()) return 0;
  u = p;
  return 1;
}

int CoordInfo::ZonePlaneToDeg(const _FPOINT& u, _FPOINT& p, const _FPOINT* ref) {
  if (IsDegree()) return UtmToNative(u, p, ref ? UtmZoneOfLon(ref->x) : -1);
  if (m_data.Type != CoordInfoData::kTypePlane && !IsPaper()) return 0;
  p = u;
  return 1;
}

int CoordInfo::DegToTm(const _FPOINT& ll, _FPOINT& u, double zoneLon) {
  if (zoneLon == -1) zoneLon = UtmCentralMeridianOfLon(FrameCentre().x);
  _FPOINT out(0, 0, ll.z);
  UtmForward(ll.x, ll.y, out, zoneLon, false);
  u = out;
  return 1;
}

int CoordInfo::TmToDeg(const _FPOINT& u, _FPOINT& ll, int zone) {
  _FPOINT out(0, 0, u.z);
  const int ok = UtmInverse(u, out, zone == -1 ? FrameCentre().x : 6.0 * zone - 183);
  ll = out;
  return ok;
}

int CoordInfo::LonLatToLocalTm(const _FPOINT& ll, _FPOINT& u, double* convergence) const {
  return LonLatToTm(ll, u, m_data.DegCenter.x, IsJgd(), convergence);
}

int CoordInfo::LocalTmToLonLat(const _FPOINT& u, _FPOINT& ll) const {
  return TmToLonLat(u, ll, m_data.DegCenter.x, IsJgd());
}

// ---- paper millimetres and the integer grid ------------------------------------------------

int CoordInfo::NativeToPaper(const _FPOINT& p, _FPOINT& mm) const {
  const CoordInfoData& d = m_data;
  switch (d.Type) {
    case CoordInfoData::kTypeDegrees:
      mm = _FPOINT((p.x - d.DegCorners[0].x) * d.DegMetresPerDegree[0] / d.DegScaleDenomi * 1000,
                   (p.y - d.DegCorners[0].y) * d.DegMetresPerDegree[1] / d.DegScaleDenomi * 1000, p.z);
      return 1;
    case CoordInfoData::kTypePlane:
      mm = _FPOINT((p.x - d.RectCorners[0].x) / d.RectScaleDenomi * 1000,
                   (p.y - d.RectCorners[0].y) / d.RectScaleDenomi * 1000, p.z);
      return 1;
    case CoordInfoData::kTypePaper:
      mm = _FPOINT((p.x - d.PaperOrigin.x) / d.PaperScaleDenomi * 1000,
                   (p.y - d.PaperOrigin.y) / d.PaperScaleDenomi * 1000, p.z);
      return 1;
    default:
      return 0;
  }
}

int CoordInfo::PaperToNative(const _FPOINT& mm, _FPOINT& p) const {
  const CoordInfoData& d = m_data;
  switch (d.Type) {
    case CoordInfoData::kTypeDegrees:
      p = _FPOINT(mm.x * d.DegScaleDenomi / 1000 / d.DegMetresPerDegree[0] + d.DegCorners[0].x,
                  mm.y * d.DegScaleDenomi / 1000 / d.DegMetresPerDegree[1] + d.DegCorners[0].y, mm.z);
      return 1;
    case CoordInfoData::kTypePlane:
      p = _FPOINT(mm.x * d.RectScaleDenomi / 1000 + d.RectCorners[0].x,
                  mm.y * d.RectScaleDenomi / 1000 + d.RectCorners[0].y, mm.z);
      return 1;
    case CoordInfoData::kTypePaper:
      p = _FPOINT(mm.x * d.PaperScaleDenomi / 1000 + d.PaperOrigin.x,
                  mm.y * d.PaperScaleDenomi / 1000 + d.PaperOrigin.y, mm.z);
      return 1;
    default:
      return 0;
  }
}

int CoordInfo::GridToNativeD(const _FPOINT& g, _FPOINT& p) const {
  const CoordInfoData& d = m_data;
  _FPOINT out(g.x / m_gridScale[0] + m_gridOffset[0], g.y / m_gridScale[1] + m_gridOffset[1],
              g.z * d.ZFactor + d.ZOffset);
  if (IsPaper()) {
    out.x = out.x * d.PaperScaleDenomi / 1000 + d.PaperOrigin.x;
    out.y = out.y * d.PaperScaleDenomi / 1000 + d.PaperOrigin.y;
  }
  p = out;
  return 1;
}

int CoordInfo::GridToNative(const _LPOINT& g, _FPOINT& p) const { return GridToNativeD(_FPOINT::FromLPoint(g), p); }

int CoordInfo::NativeToGrid(const _FPOINT& p, _FPOINT& g) const {
  const CoordInfoData& d = m_data;
  double x = p.x, y = p.y;
  if (IsPaper()) {
    x = (x - d.PaperOrigin.x) / d.PaperScaleDenomi * 1000;
    y = (y - d.PaperOrigin.y) / d.PaperScaleDenomi * 1000;
  }
  g = _FPOINT((x - m_gridOffset[0]) * m_gridScale[0], (y - m_gridOffset[1]) * m_gridScale[1],
              (p.z - d.ZOffset) / d.ZFactor);
  return 1;
}

int CoordInfo::GridRectToNative(const _LRECT& r, _FRECT& out) const {
  _FPOINT a, b;
  GridToNative(_LPOINT(r.left, r.top), a);
  GridToNative(_LPOINT(r.right, r.bottom), b);
  out = _FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return 1;
}

// ---- between two descriptors ---------------------------------------------------------------

int CoordInfo::TransformPoints(const _FPOINT* in, CoordInfo& to, _FPOINT* out, size_t n) {
  const Kind from = KindOf(*this), dest = KindOf(to);
  if (from == Kind::kPaper) {
    if (dest != Kind::kPaper && !to.IsCoordType(CoordInfoData::kTypePlane)) return 0;
    std::copy_n(in, n, out);
    return 1;
  }
  if (from == Kind::kOther || dest == Kind::kOther || dest == Kind::kPaper) return 0;
  const bool shift = IsJgd() != to.IsJgd();
  // The same system on the same datum: nothing to convert.
  const bool same =
      (from == Kind::kDegrees && dest == Kind::kDegrees) ||
      (from == Kind::kUtm && dest == Kind::kUtm && m_data.UtmZone == to.m_data.UtmZone) ||
      (from == Kind::kPlane && dest == Kind::kPlane && m_data.RectKei != 0 && m_data.RectKei == to.m_data.RectKei);
  if (same && !shift) {
    std::copy_n(in, n, out);
    return 0;
  }
  bool failed = false;
  for (size_t i = 0; i < n; ++i) {
    _FPOINT ll = in[i];
    int ok = 1;
    if (from == Kind::kUtm)
      ok = LocalTmToLonLat(in[i], ll);
    else if (from == Kind::kPlane)
      ok = RectToLonLat(in[i], ll);
    if (!ok) {
      failed = true;
      continue;
    }
    ll.z = in[i].z;
    if (shift) ShiftDatum(ll, ll, to.IsJgd());
    _FPOINT result = ll;
    if (dest == Kind::kUtm)
      ok = to.LonLatToLocalTm(ll, result);
    else if (dest == Kind::kPlane)
      ok = to.LonLatToRect(ll, result);
    if (!ok) failed = true;
    result.z = in[i].z;
    out[i] = result;
  }
  if (failed) {
    KwSetLastError(kKwErrBadArgument,
                   u"some points cannot be converted between the coordinate systems (a plane system without a zone "
                   u"number or origin)");
    return 0;
  }
  return 1;
}

int CoordInfo::TransformRect(const _FRECT& r, CoordInfo& to, _FRECT& out, _FPOINT* corners) {
  const _FPOINT in[4] = {{r.minx, r.miny}, {r.minx, r.maxy}, {r.maxx, r.maxy}, {r.maxx, r.miny}};
  _FPOINT res[4];
  const int result = TransformPoints(in, to, res, 4);
  out = _FRECT{res[0].x, res[0].y, res[0].x, res[0].y};
  for (const _FPOINT& p : res) {
    out.minx = std::min(out.minx, p.x), out.maxx = std::max(out.maxx, p.x);
    out.miny = std::min(out.miny, p.y), out.maxy = std::max(out.maxy, p.y);
  }
  if (corners) std::copy_n(res, 4, corners);
  return result;
}

// ---- lengths -------------------------------------------------------------------------------

int CoordInfo::NativeLengthToMetres(double len, double* mx, double* my, const _FPOINT* at) {
  if (!IsDegree() || len == 0) {
    if (mx) *mx = len;
    if (my) *my = len;
    return 1;
  }
  _FPOINT p = at ? *at : FrameCentre();
  p.y = std::clamp(p.y, -80.0, 80.0);
  const double b = std::fabs(len) > 90 ? 90 : len;
  const double factor = std::fabs(len / b) * (len < 0 ? -1 : 1);
  double dx = 0, dy = 0;
  Distance(_FPOINT(p.x - b / 2, p.y), _FPOINT(p.x + b / 2, p.y), &dx);
  Distance(_FPOINT(p.x, p.y - b / 2), _FPOINT(p.x, p.y + b / 2), &dy);
  if (mx) *mx = dx * factor;
  if (my) *my = dy * factor;
  return 1;
}

int CoordInfo::MetresToNativeLength(double m, double* dx, double* dy, const _FPOINT* at) {
  if (!IsDegree()) {
    if (dx) *dx = m;
    if (dy) *dy = m;
    return 1;
  }
  const _FPOINT p = at ? *at : FrameCentre();
  TmProjection& tm = Tm();
  tm.SetZoneFromLon(p.x);
  double se = 0, sn = 0;
  UtmSpanOfOffset(tm, p.x, p.y, kArcSecond, &se, &sn, nullptr);
  const double d = std::fabs(m);
  if (d < 1e-30) {
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    return 1;
  }
  const bool viaUtm = GetDegLengthMethod() < 1;
  const int code = IsJgd() ? 1 : kEllipsoidCodeBessel;
  auto measure = [&](const _FPOINT& a, const _FPOINT& b) {
    if (!viaUtm) return EllipsoidDistance(a.y, a.x, b.y, b.x, code);
    _FPOINT ua, ub;
    TmForward(tm, a.x, a.y, ua, IsJgd());
    TmForward(tm, b.x, b.y, ub, IsJgd());
    return Hypot(ua, ub);
  };
  auto refine = [&](double span, bool alongX) {
    double g = span > 0 ? d / (3600 * span) : 0;
    for (int round = 0; round < 5 && g > 0; ++round) {
      const _FPOINT a = alongX ? _FPOINT(p.x - g / 2, p.y) : _FPOINT(p.x, p.y - g / 2);
      const _FPOINT b = alongX ? _FPOINT(p.x + g / 2, p.y) : _FPOINT(p.x, p.y + g / 2);
      const double measured = measure(a, b);
      if (!(measured > 0)) break;
      const double next = g * d / measured;
      const bool done = std::fabs(1 - next / g) < 1e-12;
      g = next;
      if (done) break;
    }
    return m < 0 ? -g : g;
  };
  // The UTM span left the projector in the zone of the point, on GRS80.
  tm.SetZoneFromLon(p.x);
  if (dx) *dx = refine(se, true);
  if (dy) *dy = refine(sn, false);
  return 1;
}

int CoordInfo::NativeLengthToMetresAxis(double len, double* m, bool alongX) {
  if (IsUtm() || !IsDegree()) {
    if (m) *m = len;
    return 1;
  }
  const _FPOINT c = FrameCentre();
  Tm().SetZoneFromLon(c.x);
  const _FPOINT a = alongX ? _FPOINT(c.x - len / 2, c.y) : _FPOINT(c.x, c.y - len / 2);
  const _FPOINT b = alongX ? _FPOINT(c.x + len / 2, c.y) : _FPOINT(c.x, c.y + len / 2);
  _FPOINT ua, ub;
  const int okA = TmForward(Tm(), a.x, a.y, ua, IsJgd());
  const int okB = TmForward(Tm(), b.x, b.y, ub, IsJgd());
  if (m) *m = Hypot(ua, ub);
  return okA && okB ? 1 : 0;
}

int CoordInfo::MetresToNativeLengthAxis(double m, double* len, bool alongX) {
  if (IsUtm() || IsPaper() || IsCoordType(CoordInfoData::kTypePlane)) {
    if (len) *len = m;
    return 1;
  }
  if (!IsDegree()) return 0;
  const _FPOINT c = FrameCentre();
  Tm().SetZoneFromLon(c.x);
  _FPOINT u;
  TmForward(Tm(), c.x, c.y, u, IsJgd());
  const _FPOINT ua = alongX ? _FPOINT(u.x - m / 2, u.y) : _FPOINT(u.x, u.y - m / 2);
  const _FPOINT ub = alongX ? _FPOINT(u.x + m / 2, u.y) : _FPOINT(u.x, u.y + m / 2);
  _FPOINT a, b;
  TmInverse(Tm(), ua, a, IsJgd());
  TmInverse(Tm(), ub, b, IsJgd());
  if (len) *len = Hypot(a, b);
  return 1;
}

int CoordInfo::NativeLengthToDeg(double len, double* deg, bool alongX) {
  if (IsDegree()) {
    if (deg) *deg = len;
    return 1;
  }
  if (!IsPaper() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  const CoordInfoData& d = m_data;
  const _FPOINT c((d.RectCorners[0].x + d.RectCorners[2].x) / 2, (d.RectCorners[0].y + d.RectCorners[2].y) / 2);
  double factor = 1, l = len;
  if (IsUtm() && len > 1) factor = len, l = 1;
  const _FPOINT a = alongX ? _FPOINT(c.x - l / 2, c.y) : _FPOINT(c.x, c.y - l / 2);
  const _FPOINT b = alongX ? _FPOINT(c.x + l / 2, c.y) : _FPOINT(c.x, c.y + l / 2);
  _FPOINT la, lb;
  int ok = 0;
  if (IsUtm()) {
    ok = UtmInverse(a, la, 6.0 * d.UtmZone - 183) & UtmInverse(b, lb, 6.0 * d.UtmZone - 183);
  } else if (d.RectKei != 0 || d.Projection != 2) {
    ok = PlaneRectToLonLat(d.RectKei, a, la, IsJgd()) & PlaneRectToLonLat(d.RectKei, b, lb, IsJgd());
  } else {
    ok = RectToLonLat(a, la) & RectToLonLat(b, lb);
  }
  if (!ok) return 0;
  if (deg) *deg = Hypot(la, lb) * factor;
  return 1;
}

int CoordInfo::DegLengthToMetres(double deg, double* m, bool alongX) {
  if (!IsDegree()) {
    if (m) *m = deg;
    return 1;
  }
  const _FPOINT c = FrameCentre();
  const _FPOINT a = alongX ? _FPOINT(c.x - deg / 2, c.y) : _FPOINT(c.x, c.y - deg / 2);
  const _FPOINT b = alongX ? _FPOINT(c.x + deg / 2, c.y) : _FPOINT(c.x, c.y + deg / 2);
  int zone = 0;
  _FPOINT pa, pb;
  LonLatToPlaneRect(a, &zone, pa, IsJgd());
  LonLatToPlaneRect(b, &zone, pb, IsJgd());
  if (m) *m = Hypot(pa, pb);
  return 1;
}

int CoordInfo::NativeLengthToPaper(double len, double* px, double* py, const _FPOINT* at) {
  const double s = GetScaleDenominator();
  if (IsDegree()) {
    double mx = 0, my = 0;
    NativeLengthToMetres(len, &mx, &my, at);
    if (px) *px = mx / s * 1000;
    if (py) *py = my / s * 1000;
    return 1;
  }
  if (!IsPaper() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  if (px) *px = len / s * 1000;
  if (py) *py = len / s * 1000;
  return 1;
}

int CoordInfo::NativeLengthToPaperAxis(double len, double* mm, bool alongX) {
  double px = 0, py = 0;
  if (!NativeLengthToPaper(len, &px, &py, nullptr)) return 0;
  if (mm) *mm = alongX ? px : py;
  return 1;
}

int CoordInfo::PaperLengthToNativeXY(double mm, double* dx, double* dy, const _FPOINT* at) {
  if (IsDegree()) return MetresToNativeLength(mm * m_data.DegScaleDenomi / 1000, dx, dy, at);
  const double s = IsCoordType(CoordInfoData::kTypePlane) ? m_data.RectScaleDenomi : m_data.PaperScaleDenomi;
  if (dx) *dx = mm * s / 1000;
  if (dy) *dy = mm * s / 1000;
  return 1;
}

int CoordInfo::PaperLengthToNative(double mm, double* len, bool alongX) {
  if (IsDegree()) {
    double dx = 0, dy = 0;
    MetresToNativeLength(mm * m_data.DegScaleDenomi / 1000, alongX ? &dx : nullptr, alongX ? nullptr : &dy);
    if (len) *len = alongX ? dx : dy;
    return 1;
  }
  if (!IsPaper() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  if (len) *len = mm * GetScaleDenominator() / 1000;
  return 1;
}

int CoordInfo::PaperLengthToNativeAxis(double mm, double* len, bool alongX) const {
  if (IsDegree()) {
    if (len) *len = mm * m_data.DegScaleDenomi / 1000 / m_data.DegMetresPerDegree[alongX ? 0 : 1];
    return 1;
  }
  if (!IsPaper() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  if (len) *len = mm * GetScaleDenominator() / 1000;
  return 1;
}

int CoordInfo::PaperLengthToMetres(double mm, double* mx, double* my, const _FPOINT* at) {
  if (IsDegree()) {
    double dx = 0, dy = 0, ignored = 0;
    PaperLengthToNativeXY(mm, &dx, &dy, at);
    NativeLengthToMetres(dx, mx ? mx : &ignored, nullptr, at);
    NativeLengthToMetres(dy, nullptr, my ? my : &ignored, at);
    return 1;
  }
  if (!IsPaper() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  if (mx) *mx = mm * GetScaleDenominator() / 1000;
  if (my) *my = mm * GetScaleDenominator() / 1000;
  return 1;
}

// ---- distances -----------------------------------------------------------------------------

int CoordInfo::MeasureEllipsoid(int flags) const {
  const int code = flags & 0x0F;
  if (code == kEllipsoidCodeWgs84 || code == kEllipsoidCodeBessel) return code;
  return IsJgd() ? kEllipsoidCodeGrs80 : kEllipsoidCodeBessel;
}

bool CoordInfo::MeasureOnEllipsoid(int flags) const {
  return (flags & kMeasureOnEllipsoid) != 0 || GetDegLengthMethod() >= 1;
}

int CoordInfo::Distance(const _FPOINT& p1, const _FPOINT& p2, double* d) { return Distance2(p1, p2, d, 0); }

int CoordInfo::Distance2(const _FPOINT& p1, const _FPOINT& p2, double* d, int flags) {
  const bool threeD = (flags & kMeasure3D) != 0;
  double result = 0;
  if (!IsDegree()) {
    result = threeD ? PointDistance3D(p1, p2) : Hypot(p1, p2);
  } else {
    if (!MeasureOnEllipsoid(flags)) {
      const double cm = UtmCentralMeridianOfLon((p1.x + p2.x) / 2);
      _FPOINT u1, u2;
      NativeToUtm(p1, u1, cm);
      NativeToUtm(p2, u2, cm);
      result = Hypot(u1, u2);
    } else {
      result = EllipsoidDistance(p1.y, p1.x, p2.y, p2.x, MeasureEllipsoid(flags));
    }
    if (threeD) result = std::hypot(result, p1.z - p2.z);
  }
  if (d) *d = result;
  return 1;
}

int CoordInfo::PolylineLength(const _FPOINT* pts, size_t n, double* total, KwDoubleList* segments, int flags) {
  if (total) *total = 0;
  if (n < 2 || !pts) return 0;
  if (segments) segments->SetSize(intptr_t(n - 1));
  const bool threeD = (flags & kMeasure3D) != 0;
  std::vector<_FPOINT> work;
  const _FPOINT* use = pts;
  if (IsDegree() && !MeasureOnEllipsoid(flags)) {
    const double cm = UtmCentralMeridianOfLon(pts[n / 2].x);
    work.resize(n);
    for (size_t i = 0; i < n; ++i) NativeToUtm(pts[i], work[i], cm);
    use = work.data();
  }
  const bool ellipsoid = IsDegree() && use == pts;
  const int code = MeasureEllipsoid(flags);
  double sum = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    const _FPOINT& a = use[i];
    const _FPOINT& b = use[i + 1];
    double s = 0;
    if (ellipsoid) {
      s = EllipsoidDistance(a.y, a.x, b.y, b.x, code);
      if (threeD) s = std::hypot(s, b.z - a.z);
    } else {
      s = threeD ? PointDistance3D(a, b) : Hypot(a, b);
    }
    if (segments) segments->SetAt(intptr_t(i), s);
    sum += s;
  }
  if (total) *total = sum;
  return 1;
}

int CoordInfo::PolylineLengthArr(const KwArray<_FPOINT>& pts, double* total, KwDoubleList* segments, int flags) {
  return PolylineLength(pts.GetData(), size_t(pts.GetSize()), total, segments, flags);
}

// ---- point texts ---------------------------------------------------------------------------

int CoordInfo::FormatPoint(const _FPOINT& p, KwString& text, const char16_t* fmt) const {
  if (IsDegree()) {
    text = KwFormatLatLonDms(p, 1);
    return 1;
  }
  if (!IsPaper() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  text = KwFormat(fmt ? fmt : u"%10.3f %10.3f (m)", p.y, p.x);
  return 1;
}

int CoordInfo::FormatPointParts(const _FPOINT& p, KwString text[2], const char16_t* fmt) const {
  if (IsDegree()) {
    text[0] = KwFormat(p.x < 0 ? u"W%s" : u"E%s", KwFormatDms(std::fabs(p.x), 2));
    text[1] = KwFormat(p.y < 0 ? u"S%s" : u"N%s", KwFormatDms(std::fabs(p.y), 2));
    return 1;
  }
  const char16_t* f = fmt ? fmt : u"%10.3f";
  if (IsCoordType(CoordInfoData::kTypePlane)) {
    text[0] = KwFormat(f, p.y);
    text[1] = KwFormat(f, p.x);
    return 1;
  }
  if (IsPaper()) {
    text[0] = KwFormat(f, p.x);
    text[1] = KwFormat(f, p.y);
    return 1;
  }
  return 0;
}

int CoordInfo::ParsePointParts(const KwString text[2], _FPOINT& p) const {
  if (IsDegree()) {
    p.x = KwParseDegrees(text[0].c_str());
    p.y = KwParseDegrees(text[1].c_str());
    return 1;
  }
  if (IsCoordType(CoordInfoData::kTypePlane)) {
    p.y = KwWtof(text[0]);
    p.x = KwWtof(text[1]);
    return 1;
  }
  if (IsPaper()) {
    p.x = KwWtof(text[0]);
    p.y = KwWtof(text[1]);
    return 1;
  }
  return 0;
}

int CoordInfo::FormatPaperPoint(const double mm[2], KwString& text, const char16_t* fmt) const {
  if (!IsDegree() && !IsPaper() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  text = KwFormat(fmt ? fmt : u"%7.2f %7.2f (mm)", mm[0], mm[1]);
  return 1;
}
