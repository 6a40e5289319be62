#include "render/layout/print/DegreeTicks.h"

#include <cmath>

#include "foundation/KwCharClass.h"
#include "model/base/CoordInfo.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Items added here start from the table's blank record; label points copy none.
constexpr int32_t kBlankRecord = 0, kNoRecordCopy = -999;

double LonAt(CoordInfo& info, double x, double y) {
  _FPOINT ll;
  info.NativeToLonLat(_FPOINT{x, y, 0}, ll);
  return ll.x;
}
double LatAt(CoordInfo& info, double x, double y) {
  _FPOINT ll;
  info.NativeToLonLat(_FPOINT{x, y, 0}, ll);
  return ll.y;
}

// Solves f(v) = target between a and b from the straight-line guess on.
template <class F>
bool Solve(F f, double a, double b, double target, double& out) {
  const double fa = f(a), fb = f(b);
  if (!(target >= fa) || !(target <= fb)) return false;
  const double slope = fb - fa;
  if (slope == 0 || !std::isfinite(slope)) return false;
  const double t = (target - fa) / slope;
  double v = (1 - t) * a + t * b;
  for (int i = 0; i < 100; ++i) v -= (b - a) * (f(v) - target) / slope;
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

using TickList = std::vector<std::vector<_FPOINT>>;

// One tick from `from` outward by `dx`, `dy` (unit direction times length): added as an
// arc, and its copy one native unit longer, carrying the angle, kept for the labels.
void AddTick(VltLayer& layer, TickList& list, _FPOINT from, double ux, double uy, double length, double degrees) {
  const _FPOINT line[2] = {from, _FPOINT{from.x + ux * length, from.y + uy * length, 0}};
  layer.AddArc(line, 2, kBlankRecord);
  list.push_back({from, _FPOINT{from.x + ux * (length + 1), from.y + uy * (length + 1), degrees}});
}

}  // namespace

bool FindNativeXForLon(CoordInfo& info, double a, double b, double y, double lon, double& out) {
  return Solve([&](double x) { return LonAt(info, x, y); }, a, b, lon, out);
}

bool FindNativeYForLat(CoordInfo& info, double a, double b, double x, double lat, double& out) {
  return Solve([&](double y) { return LatAt(info, x, y); }, a, b, lat, out);
}

KwString FormatDmsFullWidth(double x, int32_t decimals, int32_t flags) {
  if (!std::isfinite(x)) return {};
  decimals = std::clamp(decimals, 0, 9);
  const bool negative = x < 0;
  x = std::fabs(x);
  int deg = int(x + 1e-30);
  int minutes = int((x - deg) * 60 + 1e-30);
  double sec = ((x - deg) * 60 - minutes) * 60;
  const int width = decimals + 2 + (decimals > 0 ? 1 : 0);
  const KwString secondsFormat = KwFormat(u"%%0%d.%df", width, decimals);
  if (sec < 0) sec = 0;
  if (sec > 59 && KwFormat(secondsFormat.c_str(), sec).rfind(u"60", 0) == 0) {
    if (++minutes == 60) {
      minutes = 0;
      ++deg;
    }
    sec = 0;
  }
  const KwString sign = negative ? u"-" : u"";
  KwString text;
  if (flags & 1) {
    text = KwFormat(KwFormat(u" %s%%d°%%02d′", sign).c_str(), deg, minutes);
  } else {
    text = KwFormat(KwFormat(u"%s%%d°%%02d′%%0%d.%df″", sign, width, decimals).c_str(), deg, minutes, sec);
  }
  return KwTextToFullWidth(text);
}

void MakeStarPolygon(std::vector<_FPOINT>& points, double outer, double inner) {
  points.assign(11, _FPOINT{});
  for (int j = 0; j < 5; ++j) {
    const double a = (90 + 72.0 * j) * kPi / 180, b = (90 + 72.0 * (j + 0.5)) * kPi / 180;
    points[size_t(2 * j)] = _FPOINT{outer * std::cos(a), outer * std::sin(a), 0};
    points[size_t(2 * j + 1)] = _FPOINT{inner * std::cos(b), inner * std::sin(b), 0};
  }
  points[10] = points[0];
}

void AddDegreeTickLabels(VltLayer& layer, TickList& ticks, int32_t anchor, double angle, int32_t flags) {
  VltDb* db = layer.GetDb(4);
  const size_t last = ticks.empty() ? 0 : ticks.size() - 1;
  for (size_t i = 0; i < ticks.size(); ++i) {
    std::vector<_FPOINT>& tick = ticks[i];
    if (tick.size() < 2 || (i != 0 && i != last)) continue;
    const int32_t id = layer.AddPnt(1, &tick[1], kNoRecordCopy);
    int32_t code = anchor;
    if (flags & 1) {
      const bool horizontal = tick[0].y == tick[1].y;
      const bool lastOnly = i == last && i != 0;
      if (!horizontal || angle >= 0) {
        if (lastOnly) code |= 2;
      } else if (i == 0) {
        code |= 2;
      }
    }
    if (db && id > 0) {
      db->SetValueText(0, id, FormatDmsFullWidth(tick[1].z, 0, flags).c_str(), 0);
      db->SetInt(1, id, code);
      db->SetInt(2, id, int32_t(angle));
    }
    // The labelled end ticks keep a third of their length, leaving room for the text.
    if (tick[0].x != tick[1].x) tick[1].x = tick[0].x - (tick[0].x - tick[1].x) / 7.5 * 2.5;
    if (tick[0].y != tick[1].y) tick[1].y = tick[0].y - (tick[0].y - tick[1].y) / 7.5 * 2.5;
  }
  for (const std::vector<_FPOINT>& tick : ticks) layer.AddArc(tick.data(), int32_t(tick.size()), kBlankRecord);
}

void AddTemplateDegreeTicks(VltMgr& templ, VltMgr& document, const _ROTRECT& viewFrame) {
  VltLayer* layer = templ.FindLayer(u"@DegTick");
  VltLayer* current = document.GetCurrentLayer();
  if (!layer || !current) return;
  // A step below one second would never advance the loops below.
  const int32_t step = layer->GetKeyInt(u"DegTick", templ.GetKeyInt(u"DegTick", 10));
  if (step < 1) return;
  double length = 0;
  layer->PaperLengthToNative(layer->GetKeyDouble(u"TickLen", 2), &length, true);
  const double shortLength = length / 3 * 2.5;
  const int32_t mode = templ.GetKeyInt(u"DegTickMode", 1);
  const double len = mode == 1 ? length : shortLength;

  CoordInfo d;
  CoordInfoData data;
  d.SetCoordParam(current->GetCoordParam(data));
  _FRECT r;
  layer->CoordInfo::GetExtent(r);
  const double w = r.maxx - r.minx, h = r.maxy - r.miny;
  _FPOINT c[4], ll[4];
  viewFrame.GetCorners(c);
  for (int i = 0; i < 4; ++i) d.NativeToLonLat(c[i], ll[i]);
  const auto inside = [](double t) { return t >= 0.001 && t <= 0.999; };

  TickList top, bottom, left, right;
  const double lonMin = std::min(ll[0].x, ll[1].x), lonMax = std::max(ll[2].x, ll[3].x);
  if (std::isfinite(lonMin) && std::isfinite(lonMax) && std::fabs(lonMin) <= 360 && std::fabs(lonMax) <= 360) {
    const int a = int(lonMin * 3600), b = int(lonMax * 3600 + 0.5);
    for (int k = a / step; k * step <= b; ++k) {
      const double degrees = double(k * step) / 3600;
      double x = 0;
      if (FindNativeXForLon(d, c[1].x, c[2].x, c[1].y, degrees, x)) {
        const double t = (x - c[1].x) / (c[2].x - c[1].x);
        if (!inside(t)) continue;
        AddTick(*layer, top, _FPOINT{r.minx + t * w, r.maxy, 0}, 0, 1, len, degrees);
      }
      if (FindNativeXForLon(d, c[0].x, c[3].x, c[0].y, degrees, x)) {
        const double t = (x - c[0].x) / (c[3].x - c[0].x);
        if (!inside(t)) continue;
        AddTick(*layer, bottom, _FPOINT{r.minx + t * w, r.miny, 0}, 0, -1, len, degrees);
      }
    }
  }
  AddDegreeTickLabels(*layer, top, mode == 1 ? 4 : 9, 0, mode == 1 ? 1 : 0);
  AddDegreeTickLabels(*layer, bottom, mode == 1 ? 4 : 1, 0, mode == 1 ? 1 : 0);

  const double latMin = std::min(ll[0].y, ll[3].y), latMax = std::max(ll[1].y, ll[2].y);
  if (std::isfinite(latMin) && std::isfinite(latMax) && std::fabs(latMin) <= 360 && std::fabs(latMax) <= 360) {
    const int a = int(latMin * 3600), b = int(latMax * 3600 + 0.5);
    for (int k = a / step; k * step <= b; ++k) {
      const double degrees = double(k * step) / 3600;
      double y = 0;
      if (FindNativeYForLat(d, c[0].y, c[1].y, c[1].x, degrees, y)) {
        const double t = (y - c[0].y) / (c[1].y - c[0].y);
        if (!inside(t)) continue;
        AddTick(*layer, left, _FPOINT{r.minx, r.miny + t * h, 0}, -1, 0, len, degrees);
      }
      if (FindNativeYForLat(d, c[3].y, c[2].y, c[2].x, degrees, y)) {
        const double t = (y - c[3].y) / (c[2].y - c[3].y);
        if (!inside(t)) continue;
        AddTick(*layer, right, _FPOINT{r.maxx, r.miny + t * h, 0}, 1, 0, len, degrees);
      }
    }
  }
  AddDegreeTickLabels(*layer, left, mode == 1 ? 4 : 9, 90, mode == 1 ? 1 : 0);
  AddDegreeTickLabels(*layer, right, mode == 1 ? 4 : 1, mode == 1 ? -90 : 90, mode == 1 ? 1 : 0);
  templ.SetModified(1);
  templ.UpdateLayerOrder();
}

namespace {

// The foot of a north mark at the bottom centre of the mark layer's frame and the point
// where the line at `theta` (radians, clockwise from north) meets its top edge.
void MarkBase(const _FRECT& r, double theta, _FPOINT& base, _FPOINT& top, _FPOINT& e) {
  base = _FPOINT{(r.minx + r.maxx) / 2, r.miny, 0};
  top = _FPOINT{base.x + std::tan(theta) * (r.maxy - r.miny), r.maxy, 0};
  const double n = std::hypot(top.x - base.x, top.y - base.y);
  e = n > 0 ? _FPOINT{(top.x - base.x) / n, (top.y - base.y) / n, 0} : _FPOINT{0, 1, 0};
}

}  // namespace

void AddTemplateNorthMarks(VltMgr& templ, VltMgr& document) {
  VltLayer* layer = templ.FindLayer(u"@MDeg");
  if (!layer) return;
  bool added = false;
  _FRECT r;
  layer->CoordInfo::GetExtent(r);
  const double declination = document.GetKeyDouble(u"地磁気偏角", 0);
  VltLayer* templLayer = templ.GetCurrentLayer();
  if (declination != 0 && std::isfinite(declination) && templLayer) {
    const double k = templLayer->GetScaleDenominator() / 1000;
    _FPOINT base, p0, e;
    MarkBase(r, -declination * kPi / 180, base, p0, e);
    const _FPOINT p1{p0.x + 15 * k * e.x, p0.y + 15 * k * e.y, 0};
    const double ux = -e.x - 0.25, uy = -e.y, un = std::hypot(ux, uy);
    const _FPOINT p2{p1.x + 4 * k * ux / un, p1.y + 4 * k * uy / un, 0};
    const _FPOINT p3{p2.x + 1.01 * k * e.y, p2.y - 1.01 * k * e.x, 0};
    const _FPOINT arrow[5] = {p0, p1, p2, p3, p0};
    const int32_t arc = layer->AddArc(arrow, 5, kBlankRecord);
    if (arc > 0) layer->AddPol(&arc, 1, kBlankRecord, 0);
    added = true;
  }
  VltLayer* current = document.GetCurrentLayer();
  if (int32_t(document.GetKeyDouble(u"真北", 0)) != 0 && current && !current->IsDegree()) {
    _FRECT frame;
    current->CoordInfo::GetExtent(frame);
    _FPOINT ll;
    double convergence = 0;
    current->RectToLonLat(frame.GetCenter(), ll, &convergence);
    const double k = current->GetScaleDenominator() / 1000;
    _FPOINT base, p0, e;
    MarkBase(r, -convergence, base, p0, e);
    const _FPOINT line[2] = {p0, _FPOINT{p0.x + 11 * k * e.x, p0.y + 11 * k * e.y, 0}};
    layer->AddArc(line, 2, kBlankRecord);
    std::vector<_FPOINT> star;
    MakeStarPolygon(star, 2 * k, k);
    const _FPOINT at{line[1].x + 1.05 * k * e.x, line[1].y + 1.05 * k * e.y, 0};
    for (_FPOINT& p : star) p = _FPOINT{p.x + at.x, p.y + at.y, 0};
    layer->AddArc(star.data(), int32_t(star.size()), kBlankRecord);
    added = true;
  }
  if (!added) layer->SetStatus(0);
}
