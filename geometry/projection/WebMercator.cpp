#include "geometry/projection/WebMercator.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

#include "platform/KwBinary.h"

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

WebMercator::WebMercator() { SetScale(1, 1); }

void WebMercator::Copy(const WebMercator& o) {
  yScale = o.yScale;
  xScale = o.xScale;
  projectedBounds = o.projectedBounds;
  deviceRect = o.deviceRect;
  sx = o.sx;
  sy = o.sy;
}

double WebMercator::ClampLatitude(double lat) {
  if (lat > kLatLimit) return kLatLimit;
  if (lat < -kLatLimit) return -kLatLimit;
  return lat;
}

double WebMercator::MercatorY(double lat) { return std::log(std::tan(kPi / 4 + (kPi * ClampLatitude(lat) / 180) / 2)); }

double WebMercator::SolveLatitude(double m) {
  double lat = 0;
  for (int i = 0; i < 100; ++i) {
    const double t = (ClampLatitude(lat) / 180) * kPi / 2 + kPi / 4;
    const double c = std::cos(t);
    const double slope = 0.5 / (c * c) / std::tan(t) * kPi / 180;
    if (std::fabs(slope) < 1e-12) break;
    const double next = ClampLatitude(lat - (MercatorY(lat) - m) / slope);
    const double change = std::fabs(next - lat);
    lat = next;
    if (change < 1e-14) break;
  }
  return lat;
}

void WebMercator::SetScale(double a, double b) {
  yScale = b / MercatorY(90);
  xScale = a / (180.0 / 180.0);
}

void WebMercator::Forward(const _FPOINT& ll, _FPOINT& out) const { out = {LonToX(ll.x), LatToY(ll.y), ll.z}; }

void WebMercator::Inverse(const _FPOINT& p, _FPOINT& out) const {
  out = {p.x / xScale * 180, SolveLatitude(p.y / yScale), p.z};
}

void WebMercator::ForwardRect(const _FRECT& ll, _FRECT& out) const {
  _FPOINT a, b;
  Forward({ll.minx, ll.miny}, a);
  Forward({ll.maxx, ll.maxy}, b);
  out = {a.x, a.y, b.x, b.y};
}

void WebMercator::GetSizeAt(double dLon, double dLat, double* width, double* height, const _FPOINT* at) const {
  if (width) *width = LonToX(dLon) - LonToX(0);
  if (height) {
    const double c = at ? at->y : 0;
    *height = LatToY(c + dLat / 2) - LatToY(c - dLat / 2);
  }
}

int WebMercator::SetView(const _ROTRECT& world, const _FRECT& d, double theta, int flip) {
  const _FRECT b = world.GetBounds();
  _FPOINT p0, p1;
  Forward({b.minx, b.miny}, p0);
  Forward({b.maxx, b.maxy}, p1);
  projectedBounds = {p0.x, p0.y, p1.x, p1.y};
  deviceRect = d;
  sx = (d.maxx - d.minx) / (p1.x - p0.x);
  sy = (d.maxy - d.miny) / (p1.y - p0.y);
  tx = d.minx - p0.x * sx;
  if (flip) {
    sy = -sy;
    ty = d.maxy + p0.y * std::fabs(sy);
  } else {
    ty = d.miny - p0.y * sy;
  }
  angle = theta;
  const _FPOINT c = d.GetCenter();
  KwMatrix3 rot;
  rot.SetRotation(-theta);
  KwMatrix3 m = KwMatrix3::Scaling(sx, sy);
  for (const KwMatrix3& step :
       {KwMatrix3::Translation(tx, ty), KwMatrix3::Translation(-c.x, -c.y), rot, KwMatrix3::Translation(c.x, c.y)})
    KwMatrix3::Multiply(m, m, step);
  if (std::fabs(m.m[1]) < 1e-15) m.m[1] = 0;
  if (std::fabs(m.m[3]) < 1e-15) m.m[3] = 0;
  deviceMatrix = m;
  inverseDeviceMatrix = m;
  return inverseDeviceMatrix.Invert();
}

void WebMercator::ForwardDevice(const _FPOINT& ll, _FPOINT& out) const {
  _FPOINT p;
  Forward(ll, p);
  out = deviceMatrix.Apply(p);
}

POINT WebMercator::ForwardDevicePt(double lon, double lat) const {
  _FPOINT d;
  ForwardDevice({lon, lat}, d);
  POINT pt;
  pt.x = KwRound(d.x);
  pt.y = KwRound(d.y);
  return pt;
}

void WebMercator::InverseDevice(const _FPOINT& device, _FPOINT& out) const {
  Inverse(inverseDeviceMatrix.Apply(device), out);
}

double WebMercator::FitPass(const _FRECT& request, const _FRECT& d, _FRECT& out, int mode, const _FPOINT* centre,
                            double factor) const {
  _FPOINT q0, q1;
  Forward({request.minx, request.miny}, q0);
  Forward({request.maxx, request.maxy}, q1);
  const double wd = d.maxx - d.minx, hd = d.maxy - d.miny;
  const double kx = wd / (q1.x - q0.x), ky = hd / (q1.y - q0.y);
  const double k = mode == 1 ? kx : mode == 2 ? ky : (kx < ky ? kx : ky);
  _FPOINT c((q0.x + q1.x) / 2, (q0.y + q1.y) / 2);
  if (centre) Forward(*centre, c);
  const double hw = wd / k * factor / 2, hh = hd / k * factor / 2;
  _FPOINT r0, r1;
  Inverse({c.x - hw, c.y - hh}, r0);
  Inverse({c.x + hw, c.y + hh}, r1);
  out = {r0.x, r0.y, r1.x, r1.y};
  _FPOINT s0, s1;
  Forward(r0, s0);
  Forward(r1, s1);
  return (wd / (s1.x - s0.x)) / (hd / (s1.y - s0.y));
}

double WebMercator::FitExtentPass(const _FRECT& request, const _FRECT& d, _FRECT& out, int mode, double factor) const {
  return FitPass(request, d, out, mode, nullptr, factor);
}

double WebMercator::FitExtentAtPass(const _FRECT& request, const _FRECT& d, _FRECT& out, int mode,
                                    const _FPOINT& centre) const {
  return FitPass(request, d, out, mode, &centre, 1);
}

namespace {

template <class Pass>
double RepeatFit(const _FRECT& request, _FRECT& out, int mode, double closeEnough, Pass pass) {
  _FRECT current = request;
  double previous = 1, result = 1;
  for (int i = 0; i < 100; ++i) {
    _FRECT next;
    result = pass(current, next);
    current = next;
    if (mode != 0) break;
    if (std::fabs(1 - result) < closeEnough || std::fabs(result - previous) < 1e-9) break;
    previous = result;
  }
  out = current;
  return result;
}

}  // namespace

double WebMercator::FitExtent(const _FRECT& request, const _FRECT& d, _FRECT& out, int mode, double factor) const {
  return RepeatFit(request, out, mode, 1e-10,
                   [&](const _FRECT& in, _FRECT& o) { return FitExtentPass(in, d, o, mode, factor); });
}

double WebMercator::FitExtentAt(const _FRECT& request, const _FRECT& d, _FRECT& out, int mode,
                                const _FPOINT& centre) const {
  return RepeatFit(request, out, mode, 0.001,
                   [&](const _FRECT& in, _FRECT& o) { return FitExtentAtPass(in, d, o, mode, centre); });
}

// ---- row reprojection ------------------------------------------------------------------------

namespace {

std::vector<uint8_t> MoveRows(const uint8_t* dib, size_t size, double firstLat, double endLat, bool toMercator) {
  if (!dib || size < BITMAPINFOHEADER::kSize) return {};
  KwBinaryReader r(std::span<const uint8_t>(dib, size));
  BITMAPINFOHEADER h;
  if (!h.Read(r) || h.biSize != BITMAPINFOHEADER::kSize || h.biWidth <= 0 || h.biHeight == 0) return {};
  if (h.biBitCount == 0 || h.biBitCount > 32) return {};
  // A palette image that leaves its colour count at 0 has the full palette of its depth.
  uint64_t colours = h.biClrUsed;
  if (colours == 0 && h.biBitCount <= 8) colours = uint64_t(1) << h.biBitCount;
  const uint64_t rowBytes = ((uint64_t(h.biWidth) * h.biBitCount + 31) >> 5) * 4;
  const int64_t rows = std::llabs(int64_t(h.biHeight));
  const uint64_t head = BITMAPINFOHEADER::kSize + colours * 4;
  if (colours > (size - BITMAPINFOHEADER::kSize) / 4) return {};
  if (rowBytes != 0 && uint64_t(rows) > (size - head) / rowBytes) return {};
  const WebMercator proj;
  const double y0 = proj.LatToY(firstLat), y1 = proj.LatToY(endLat);
  // Equal latitudes (or ones clamped to the same limit) leave no spacing to map.
  if (!(y1 != y0) || !std::isfinite(y1 - y0)) return {};

  std::vector<uint8_t> out;
  try {
    out.resize(head + rowBytes * uint64_t(rows));
  } catch (const std::bad_alloc&) {
    return {};
  }
  std::memcpy(out.data(), dib, head);
  // -1 marks a result row no source row landed on; row 0 is a real row.
  std::vector<int64_t> table(size_t(rows), -1);
  for (int64_t i = 0; i < rows; ++i) {
    const double lat = firstLat + (endLat - firstLat) * double(i) / double(rows);
    int64_t m = int64_t((proj.LatToY(lat) - y0) / (y1 - y0) * double(rows) + 0.5);
    if (m >= rows) m = rows - 1;
    if (m < 0) m = 0;
    if (toMercator)
      table[size_t(m)] = i;
    else
      table[size_t(i)] = m;
  }
  for (int64_t j = 0; j < rows; ++j) {
    int64_t s = table[size_t(j)];
    for (int64_t k = j - 1; s < 0 && k >= 0; --k) s = table[size_t(k)];
    if (s < 0) s = 0;
    std::memcpy(out.data() + head + uint64_t(j) * rowBytes, dib + head + uint64_t(s) * rowBytes, rowBytes);
  }
  return out;
}

}  // namespace

std::vector<uint8_t> DibRowsToMercator(const uint8_t* dib, size_t size, double firstLat, double endLat) {
  return MoveRows(dib, size, firstLat, endLat, true);
}

std::vector<uint8_t> DibRowsFromMercator(const uint8_t* dib, size_t size, double firstLat, double endLat) {
  return MoveRows(dib, size, firstLat, endLat, false);
}
