// The frame of the coordinate descriptor: corners, rotated rectangle, extent, grid size,
// corners in other systems, and the changes of coordinate type.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/mesh/MeshCode.h"
#include "geometry/projection/ConformalProjection.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "geometry/projection/TmProjection.h"
#include "model/base/CoordConvert.h"
#include "model/base/CoordFrame.h"
#include "model/base/CoordInfo.h"

namespace {

constexpr double kAngleEpsilon = 1e-10;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

const char16_t* SkipNonDigits(const char16_t* text) {
  while (*text && !IsDigit(*text)) ++text;
  return text;
}

void SetXY(_FPOINT& target, const _FPOINT& from) {
  target.x = from.x;
  target.y = from.y;
}

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

void QuadBilinearPoint(const _FPOINT q[4], double a, double b, _FPOINT& out) {
  out.x = (q[0].x * (1 - a) + q[3].x * a) * (1 - b) + (q[1].x * (1 - a) + q[2].x * a) * b;
  out.y = (q[0].y * (1 - b) + q[1].y * b) * (1 - a) + (q[3].y * (1 - b) + q[2].y * b) * a;
}

void AxisAlignCorners(_FPOINT q[4]) {
  double minx = q[0].x, maxx = q[0].x, miny = q[0].y, maxy = q[0].y;
  for (int i = 1; i < 4; ++i) {
    minx = std::min(minx, q[i].x), maxx = std::max(maxx, q[i].x);
    miny = std::min(miny, q[i].y), maxy = std::max(maxy, q[i].y);
  }
  q[0].x = minx, q[0].y = miny;
  q[1].x = minx, q[1].y = maxy;
  q[2].x = maxx, q[2].y = maxy;
  q[3].x = maxx, q[3].y = miny;
}

int ParseMeshCode(const char16_t* text, _FRECT& rect) {
  if (!text) return 0;
  const char16_t* p = SkipNonDigits(text);
  size_t n = 0;
  while (IsDigit(p[n])) ++n;
  int level = 0;
  switch (n) {
    case 4:
      level = 1;
      break;
    case 6:
      level = 2;
      break;
    case 7:
      level = 3;
      break;
    case 8:
      level = 4;
      break;
    default:
      return 0;
  }
  if (p[0] < u'3' || p[0] > u'6') return 0;
  int32_t value = 0;
  for (size_t i = 0; i < n; ++i) value = value * 10 + (p[i] - u'0');
  return MeshCodeToRect(value, rect) ? level : 0;
}

int ParseMapSheetFrame(const char16_t* text, _FRECT& rect, int& zone, int& scale) {
  if (!text) return 0;
  const char16_t* p = SkipNonDigits(text);
  if (KwStringView(p).size() < 5) return 0;
  _FRECT r;
  int z = 0, s = 0;
  if (!ParseMapSheetCodeRect(p, &r, &z, &s)) return 0;
  rect = r, zone = z, scale = s;
  return 1;
}

// ---- frame access --------------------------------------------------------------------------

int CoordInfo::GetCorners(_FPOINT out[4]) const {
  const CoordInfoData& d = m_data;
  switch (d.Type) {
    case CoordInfoData::kTypePlane:
      std::copy_n(d.RectCorners, 4, out);
      return 1;
    case CoordInfoData::kTypeDegrees:
      std::copy_n(d.DegCorners, 4, out);
      return 1;
    case CoordInfoData::kTypePaper: {
      const double w = d.PaperSize[0] * d.PaperScaleDenomi / 1000, h = d.PaperSize[1] * d.PaperScaleDenomi / 1000;
      const _FPOINT& o = d.PaperOrigin;
      out[0] = _FPOINT(o.x, o.y, o.z);
      out[1] = _FPOINT(o.x, o.y + h, o.z);
      out[2] = _FPOINT(o.x + w, o.y + h, o.z);
      out[3] = _FPOINT(o.x + w, o.y, o.z);
      return 1;
    }
    default:
      return 0;
  }
}

int CoordInfo::SetCorners(const _FPOINT in[4]) {
  CoordInfoData& d = m_data;
  if (d.Type < CoordInfoData::kTypePlane || d.Type > CoordInfoData::kTypePaper) return 0;
  _ROTRECT r;
  r.FromCorners(in);
  const bool square = std::fabs(r.angle) <= kAngleEpsilon || std::fabs(r.angle - 2 * std::numbers::pi) <= kAngleEpsilon;
  d.FreeCorners = square ? 0 : 1;
  if (d.Type == CoordInfoData::kTypePlane) {
    std::copy_n(in, 4, d.RectCorners);
  } else if (d.Type == CoordInfoData::kTypeDegrees) {
    std::copy_n(in, 4, d.DegCorners);
  } else {
    SetXY(d.PaperOrigin, in[0]);
    d.PaperSize[0] = (in[2].x - in[0].x) / d.PaperScaleDenomi * 1000;
    d.PaperSize[1] = (in[2].y - in[0].y) / d.PaperScaleDenomi * 1000;
  }
  return 1;
}

int CoordInfo::GetFrame(_ROTRECT& out) const {
  const CoordInfoData& d = m_data;
  if (d.Type == CoordInfoData::kTypePlane || d.Type == CoordInfoData::kTypeDegrees) {
    const bool plane = d.Type == CoordInfoData::kTypePlane;
    const _FPOINT* c = plane ? d.RectCorners : d.DegCorners;
    const int mode = plane ? d.RectFrameMode : d.DegFrameMode;
    if (mode != 0 || d.FreeCorners != 0) {
      out.FromCorners(c);
    } else {
      out = _ROTRECT{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, c[2].x - c[0].x, c[2].y - c[0].y, 0};
    }
    return 1;
  }
  if (d.Type == CoordInfoData::kTypePaper) {
    const double w = d.PaperSize[0] * d.PaperScaleDenomi / 1000, h = d.PaperSize[1] * d.PaperScaleDenomi / 1000;
    out = _ROTRECT{d.PaperOrigin.x + w / 2, d.PaperOrigin.y + h / 2, w, h, 0};
    return 1;
  }
  return 0;
}

int CoordInfo::SetFrame(const _ROTRECT& r) {
  CoordInfoData& d = m_data;
  if (d.Type == CoordInfoData::kTypePlane || d.Type == CoordInfoData::kTypeDegrees) {
    const bool plane = d.Type == CoordInfoData::kTypePlane;
    _FPOINT* c = plane ? d.RectCorners : d.DegCorners;
    if (r.angle != 0) {
      // Stored turned counter-clockwise, so that fitting the corners gives the angle back.
      _ROTRECT turned = r;
      turned.angle = -r.angle;
      _FPOINT corners[4];
      turned.GetCorners(corners);
      for (int i = 0; i < 4; ++i) SetXY(c[i], corners[i]);
      d.FreeCorners = 1;
    } else {
      c[0].x = r.cx - r.width / 2, c[0].y = r.cy - r.height / 2;
      c[2].x = c[0].x + r.width, c[2].y = c[0].y + r.height;
      (plane ? d.RectFrameMode : d.DegFrameMode) = 0;
      d.FreeCorners = 0;
    }
  } else if (d.Type == CoordInfoData::kTypePaper) {
    d.PaperOrigin.x = r.cx - r.width / 2;
    d.PaperOrigin.y = r.cy - r.height / 2;
    d.PaperSize[0] = r.width / d.PaperScaleDenomi * 1000;
    d.PaperSize[1] = r.height / d.PaperScaleDenomi * 1000;
    d.FreeCorners = 0;
  } else {
    return 0;
  }
  Recalc();
  return 1;
}

int CoordInfo::GetExtent(_FRECT& out) const {
  _FPOINT c[4];
  if (!GetCorners(c)) return 0;
  out = _FRECT{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const _FPOINT& p : c) {
    out.minx = std::min(out.minx, p.x), out.maxx = std::max(out.maxx, p.x);
    out.miny = std::min(out.miny, p.y), out.maxy = std::max(out.maxy, p.y);
  }
  return 1;
}

int CoordInfo::GetPixelSize(_FRECT& out) const {
  const CoordInfoData& d = m_data;
  double w = 0, h = 0;
  switch (d.Type) {
    case CoordInfoData::kTypePlane:
      w = KwDistance2D(d.RectCorners[0], d.RectCorners[3]) * d.RectResolution[0];
      h = KwDistance2D(d.RectCorners[0], d.RectCorners[1]) * d.RectResolution[1];
      break;
    case CoordInfoData::kTypePaper:
      w = d.PaperSize[0] * d.PaperResolution[0];
      h = d.PaperSize[1] * d.PaperResolution[1];
      break;
    case CoordInfoData::kTypeDegrees:
      w = KwDistance2D(d.DegCorners[0], d.DegCorners[3]) * d.DegPixelsPerDegree[0];
      h = KwDistance2D(d.DegCorners[0], d.DegCorners[1]) * d.DegPixelsPerDegree[1];
      break;
    default:
      return 0;
  }
  out = _FRECT{0, 0, w, h};
  return 1;
}

bool CoordInfo::GetPixelRect(_LRECT* out) const {
  _FRECT size;
  const bool ok = GetPixelSize(size) != 0;
  const int64_t w = RoundHalfAway(size.maxx), h = RoundHalfAway(size.maxy);
  if (out) *out = _LRECT{0, 0, KwRound(size.maxx), KwRound(size.maxy)};
  return ok && w > 0 && h > 0 && w <= 2147483647 && h <= 2147483647;
}

// ---- corners in other systems --------------------------------------------------------------

int CoordInfo::GetLonLatCorners(_FPOINT out[4]) {
  const CoordInfoData& d = m_data;
  if (IsDegree()) return std::copy_n(d.DegCorners, 4, out), 1;
  if (IsPaper()) {
    CoordInfo plane(*this);
    plane.ConvertToRect(0);
    return plane.GetLonLatCorners(out);
  }
  if (!IsCoordType(CoordInfoData::kTypePlane)) return 0;
  int ok = 1;
  _FPOINT ll[4];
  for (int i = 0; i < 4; ++i)
    ok &= IsUtm() ? NativeToLonLat(d.RectCorners[i], ll[i]) : RectToLonLat(d.RectCorners[i], ll[i]);
  if (!ok) return 0;
  std::copy_n(ll, 4, out);
  return 1;
}

int CoordInfo::GetRectCorners(int zone, _FPOINT out[4]) {
  const CoordInfoData& d = m_data;
  if (IsPaper()) {
    CoordInfo plane(*this);
    plane.ConvertToRect(0);
    return plane.GetRectCorners(zone, out);
  }
  _FPOINT ll[4];
  if (IsDegree()) {
    std::copy_n(d.DegCorners, 4, ll);
    if (zone < 1) zone = FindPlaneZone(FrameCentre(), nullptr, kFindZoneByArea);
  } else if (IsCoordType(CoordInfoData::kTypePlane)) {
    if (!IsUtm() && (zone == 0 || zone == d.RectKei)) return std::copy_n(d.RectCorners, 4, out), 1;
    if (!GetLonLatCorners(ll)) return 0;
    if (zone < 1) {
      const _FPOINT mid((ll[0].x + ll[2].x) / 2, (ll[0].y + ll[2].y) / 2);
      zone = FindPlaneZone(mid, nullptr, kFindZoneByArea);
    }
  } else {
    return 0;
  }
  int ok = 1;
  for (int i = 0; i < 4; ++i) ok &= LonLatToPlaneRect(ll[i], &zone, out[i], IsJgd());
  return ok;
}

int CoordInfo::GetUtmCorners(int zone, _FPOINT out[4]) {
  const CoordInfoData& d = m_data;
  if (IsUtm() && zone == d.UtmZone) return std::copy_n(d.RectCorners, 4, out), 1;
  if (!IsDegree() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  _FPOINT ll[4];
  if (!GetLonLatCorners(ll)) return 0;
  for (int i = 0; i < 4; ++i) LonLatToTm(ll[i], out[i], 6.0 * zone - 183, IsJgd());
  return 1;
}

// ---- changes of the whole descriptor -------------------------------------------------------

int CoordInfo::ConvertToRect(int zone) {
  CoordInfoData& d = m_data;
  if (d.Type == CoordInfoData::kTypePlane) {
    if (zone <= 0 || zone == d.RectKei) return 1;
    CoordInfo work(*this);
    if (!work.ConvertToDegree()) return 0;
    work.ConvertToRect(zone);
    SetCoordParam(work.m_data);
    return 1;
  }
  if (d.Type == CoordInfoData::kTypeDegrees) {
    int z = zone > 0 ? zone : FindPlaneZone(FrameCentre(), nullptr, kFindZoneByArea);
    for (int i = 0; i < 4; ++i) LonLatToPlaneRect(d.DegCorners[i], &z, d.RectCorners[i], IsJgd());
    d.FreeCorners = 1;
    d.RectFrameMode = 0;
    d.RectScaleDenomi = d.DegScaleDenomi;
    // Grid units per metre of the degree grid, kept as a power of ten of at least 1.
    double m = 0;
    for (int axis = 0; axis < 2; ++axis) {
      const double deg = axis == 0 ? d.DegCorners[2].x - d.DegCorners[0].x : d.DegCorners[2].y - d.DegCorners[0].y;
      const double metres =
          axis == 0 ? d.RectCorners[2].x - d.RectCorners[0].x : d.RectCorners[2].y - d.RectCorners[0].y;
      if (metres != 0) m = std::max(m, std::fabs(d.DegPixelsPerDegree[axis] * deg / metres));
    }
    double e = m > 0 && std::isfinite(m) ? std::trunc(std::log10(m) + 0.5) : 0;
    if (e < 0) e = 0;
    d.RectResolution[0] = d.RectResolution[1] = std::pow(10.0, std::min(e, 15.0));
    d.RectKei = z;
    d.Type = CoordInfoData::kTypePlane;
    Recalc();
    return 1;
  }
  if (d.Type == CoordInfoData::kTypePaper) {
    const double s = d.PaperScaleDenomi;
    d.FreeCorners = 0;
    d.RectFrameMode = 0;
    d.RectScaleDenomi = s;
    SetXY(d.RectCorners[0], d.PaperOrigin);
    d.RectCorners[2].x = d.RectCorners[0].x + d.PaperSize[0] * s / 1000;
    d.RectCorners[2].y = d.RectCorners[0].y + d.PaperSize[1] * s / 1000;
    const double rx = d.PaperResolution[1] / s * 1000, ry = d.PaperResolution[0] / s * 1000;
    d.RectResolution[0] = rx, d.RectResolution[1] = ry;
    if (zone > 0) d.RectKei = zone;
    d.Type = CoordInfoData::kTypePlane;
    Recalc();
    return 1;
  }
  return 0;
}

int CoordInfo::ConvertToDegree() {
  CoordInfoData& d = m_data;
  if (d.Type == CoordInfoData::kTypePaper) {
    CoordInfo work(*this);
    work.ConvertToRect(0);
    if (!work.ConvertToDegree()) return 0;
    SetCoordParam(work.m_data);
    return 1;
  }
  if (d.Type != CoordInfoData::kTypePlane) return 0;
  _FPOINT ll[4];
  for (int i = 0; i < 4; ++i) {
    const _FPOINT& c = d.RectCorners[i];
    if (d.RectKei >= 1 && d.RectKei <= 19) {
      PlaneRectToLonLat(d.RectKei, c, ll[i], IsJgd());
    } else if (d.UtmZone >= 1 && d.UtmZone <= 64) {
      UtmInverse(c, ll[i], 6.0 * d.UtmZone - 183);
    } else if (d.Projection == 2) {
      RectToLonLat(c, ll[i]);
    } else {
      // A plane without zone, UTM zone or origin has no place on the earth: refuse rather
      // than make a frame at the zero point.
      return 0;
    }
    ll[i].z = c.z;
  }
  _LRECT pixels;
  GetPixelRect(&pixels);
  std::copy_n(ll, 4, d.DegCorners);
  d.FreeCorners = 1;
  d.DegFrameMode = 0;
  d.HorizontalPixel = pixels.right;
  d.HorizontalUnit = std::max(ll[2].x - ll[0].x, 0.001);
  d.VerticalPixel = pixels.bottom;
  d.VerticalUnit = std::max(ll[2].y - ll[0].y, 0.001);
  d.DegScaleDenomi = std::max(d.RectScaleDenomi, 1.0);
  d.Type = CoordInfoData::kTypeDegrees;
  Recalc();
  return 1;
}

int CoordInfo::ConvertToPaper() {
  CoordInfoData& d = m_data;
  if (d.Type == CoordInfoData::kTypeDegrees) {
    ConvertToRect(0);
    return ConvertToPaper();
  }
  if (d.Type != CoordInfoData::kTypePlane) return 0;
  const double s = d.RectScaleDenomi;
  d.Type = CoordInfoData::kTypePaper;
  d.FreeCorners = 0;
  d.PaperScaleDenomi = s;
  d.PaperSize[0] = KwDistance2D(d.RectCorners[3], d.RectCorners[0]) / s * 1000;
  d.PaperSize[1] = KwDistance2D(d.RectCorners[1], d.RectCorners[0]) / s * 1000;
  d.PaperOrigin = d.RectCorners[0];
  const double px = d.RectResolution[1] * s / 1000, py = d.RectResolution[0] * s / 1000;
  d.PaperResolution[0] = px, d.PaperResolution[1] = py;
  Recalc();
  return 1;
}

int CoordInfo::Transpose(bool counterClockwise) {
  CoordInfoData& d = m_data;
  if (d.Type == CoordInfoData::kTypePaper) {
    std::swap(d.PaperSize[0], d.PaperSize[1]);
  } else if (d.Type == CoordInfoData::kTypePlane || d.Type == CoordInfoData::kTypeDegrees) {
    const bool degrees = d.Type == CoordInfoData::kTypeDegrees;
    _FPOINT* c = degrees ? d.DegCorners : d.RectCorners;
    if (d.FreeCorners != 0) {
      const double cx = (c[0].x + c[1].x + c[2].x + c[3].x) / 4, cy = (c[0].y + c[1].y + c[2].y + c[3].y) / 4;
      const double s = counterClockwise ? 1 : -1;
      for (int i = 0; i < 4; ++i) {
        const double x = c[i].x, y = c[i].y;
        c[i].x = cx - s * (y - cy);
        c[i].y = cy + s * (x - cx);
      }
    } else if ((degrees ? d.DegFrameMode : d.RectFrameMode) == 0) {
      const double w = c[2].x - c[0].x, h = c[2].y - c[0].y;
      c[2].x = c[0].x + h;
      c[2].y = c[0].y + w;
    }
  } else {
    return 0;
  }
  Recalc();
  return 1;
}

int CoordInfo::UnionFrame(const CoordInfo& other) {
  CoordInfoData& d = m_data;
  auto widen = [](_FPOINT* mine, const _FPOINT* theirs) {
    mine[0].x = std::min(mine[0].x, theirs[0].x), mine[0].y = std::min(mine[0].y, theirs[0].y);
    mine[1].x = std::min(mine[1].x, theirs[1].x), mine[1].y = std::max(mine[1].y, theirs[1].y);
    mine[2].x = std::max(mine[2].x, theirs[2].x), mine[2].y = std::max(mine[2].y, theirs[2].y);
    mine[3].x = std::max(mine[3].x, theirs[3].x), mine[3].y = std::min(mine[3].y, theirs[3].y);
    AxisAlignCorners(mine);
  };
  CoordInfo theirs(other);
  switch (d.Type) {
    case CoordInfoData::kTypePlane:
      if (theirs.IsDegree()) return 0;
      if (!theirs.IsCoordType(CoordInfoData::kTypePlane) && !theirs.ConvertToRect(0)) return 0;
      widen(d.RectCorners, theirs.m_data.RectCorners);
      d.FreeCorners = 0;
      d.RectFrameMode = 0;
      Recalc();
      return 1;
    case CoordInfoData::kTypeDegrees:
      if (!theirs.IsDegree()) return 0;
      widen(d.DegCorners, theirs.m_data.DegCorners);
      d.FreeCorners = 0;
      d.DegFrameMode = 0;
      Recalc();
      return 1;
    case CoordInfoData::kTypePaper: {
      if (theirs.IsDegree()) return 0;
      if (theirs.IsPaper()) theirs.ConvertToRect(0);
      CoordInfo work(*this);
      work.ConvertToRect(0);
      if (!work.UnionFrame(theirs)) return 0;
      work.ConvertToPaper();
      SetCoordParam(work.m_data);
      return 1;
    }
    default:
      return 0;
  }
}

int CoordInfo::CropFrame(double a, double b, double c, double d) {
  Recalc();
  CoordInfoData& r = m_data;
  auto crop = [&](const _FPOINT q[4], _FPOINT out[4]) {
    const double fa[4][2] = {{a, b}, {a, d}, {c, d}, {c, b}};
    for (int i = 0; i < 4; ++i) {
      out[i] = _FPOINT();
      QuadBilinearPoint(q, fa[i][0], fa[i][1], out[i]);
    }
  };
  if (r.Type == CoordInfoData::kTypeDegrees && r.Projection == 1) {
    // The data lies in Web Mercator, so the fractions are taken there.
    _FPOINT origin;
    WebMercatorOrigin(origin, _FPOINT(0, 0));
    _FPOINT merc[4], cropped[4];
    for (int i = 0; i < 4; ++i) {
      merc[i] = _FPOINT(WebMercatorX(origin, r.DegCorners[i].x), WebMercatorY(origin, r.DegCorners[i].y));
    }
    crop(merc, cropped);
    for (int i = 0; i < 4; ++i) {
      r.DegCorners[i].x = WebMercatorXToLon(cropped[i].x);
      r.DegCorners[i].y = WebMercatorYToLat(cropped[i].y);
    }
    Recalc();
    return 1;
  }
  _FPOINT rect[4], deg[4];
  crop(r.RectCorners, rect);
  crop(r.DegCorners, deg);
  std::copy_n(rect, 4, r.RectCorners);
  std::copy_n(deg, 4, r.DegCorners);
  const double s = r.PaperScaleDenomi;
  r.PaperOrigin.x += r.PaperSize[0] * a * s / 1000;
  r.PaperOrigin.y += r.PaperSize[1] * b * s / 1000;
  r.PaperSize[0] *= c - a;
  r.PaperSize[1] *= d - b;
  Recalc();
  return 1;
}

int CoordInfo::SetFrameFromCode(const char16_t* text) {
  if (!text || !*text) return 0;
  CoordInfoData& d = m_data;
  _FRECT rect;
  if (const int level = ParseMeshCode(text, rect)) {
    static constexpr double kScales[5] = {0, 200000, 25000, 2500, 500};
    d.Type = CoordInfoData::kTypeDegrees;
    d.DegFrameMode = 0;
    d.FreeCorners = 0;
    d.DegCorners[0].x = rect.minx, d.DegCorners[0].y = rect.miny;
    d.DegCorners[2].x = rect.maxx, d.DegCorners[2].y = rect.maxy;
    d.DegScaleDenomi = kScales[level];
  } else {
    int zone = 0, scale = 0;
    if (!ParseMapSheetFrame(text, rect, zone, scale)) return 0;
    d.Type = CoordInfoData::kTypePlane;
    d.RectFrameMode = 0;
    d.FreeCorners = 0;
    d.RectCorners[0].x = rect.minx, d.RectCorners[0].y = rect.miny;
    d.RectCorners[2].x = rect.maxx, d.RectCorners[2].y = rect.maxy;
    d.RectKei = zone;
    d.RectScaleDenomi = scale;
  }
  Recalc();
  return 1;
}

int CoordInfo::AdoptKindOf(const CoordInfoData& other) {
  CoordInfo theirs;
  theirs.SetCoordParam(other);
  _FPOINT corners[4];
  _FRECT mine;
  if (!theirs.GetCorners(corners) || !GetExtent(mine)) return 0;
  const CoordInfoData& d = m_data;
  const bool sameSystem = d.Type == other.Type && d.JGD == other.JGD &&
                          (d.Type != CoordInfoData::kTypePlane || (d.RectKei == other.RectKei && d.UtmZone == other.UtmZone));
  // Paper frames are measured in plane units, so a plane or paper frame joins one as it is.
  const bool asIs = sameSystem || (IsPaper() && !theirs.IsDegree());
  if (!asIs && !theirs.TransformPoints(corners, *this, corners, 4)) return 0;
  for (const _FPOINT& p : corners) {
    mine.minx = std::min(mine.minx, p.x), mine.maxx = std::max(mine.maxx, p.x);
    mine.miny = std::min(mine.miny, p.y), mine.maxy = std::max(mine.maxy, p.y);
  }
  const _ROTRECT frame{(mine.minx + mine.maxx) / 2, (mine.miny + mine.maxy) / 2, mine.maxx - mine.minx,
                       mine.maxy - mine.miny, 0};
  return SetFrame(frame);
}

int CoordInfo::SetFromSheetName(KwStringView fileName) {
  const KwString name(fileName);
  return SetFrameFromCode(name.c_str());
}
