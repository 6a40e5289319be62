#include "foundation/KwTypes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include "platform/KwString.h"

void _FRECT::Union(const _FRECT& other) {
  minx = std::min(minx, other.minx);
  miny = std::min(miny, other.miny);
  maxx = std::max(maxx, other.maxx);
  maxy = std::max(maxy, other.maxy);
}

void _FRECT::ToCornerPoints(_FPOINT out[4]) const {
  const double xs[4] = {minx, minx, maxx, maxx};
  const double ys[4] = {miny, maxy, maxy, miny};
  for (int i = 0; i < 4; ++i) {
    out[i].x = xs[i];
    out[i].y = ys[i];
  }
}

void _FBOX3D::ToBoxCorners3D(_FPOINT out[8]) const {
  GetRect().ToCornerPoints(out);
  GetRect().ToCornerPoints(out + 4);
  for (int i = 0; i < 4; ++i) {
    out[i].z = minz;
    out[i + 4].z = maxz;
  }
}

void _ROTRECT::GetCorners(_FPOINT out[4]) const {
  const double c = std::cos(angle), s = std::sin(angle);
  const double us[4] = {-width / 2, -width / 2, width / 2, width / 2};
  const double vs[4] = {-height / 2, height / 2, height / 2, -height / 2};
  for (int i = 0; i < 4; ++i) {
    out[i].x = cx + us[i] * c + vs[i] * s;
    out[i].y = cy - us[i] * s + vs[i] * c;
  }
}

namespace {
double Direction(const _FPOINT& from, const _FPOINT& to) { return std::atan2(to.y - from.y, to.x - from.x); }

double NormaliseAngle(double a) {
  if (std::fabs(a) < 1e-10) return 0;
  if (a < 0) a += 2 * std::numbers::pi;
  return a;
}
}  // namespace

void _ROTRECT::FromCorners(const _FPOINT p[4]) {
  cx = (p[0].x + p[1].x + p[2].x + p[3].x) / 4;
  cy = (p[0].y + p[1].y + p[2].y + p[3].y) / 4;
  width = (KwDistance2D(p[3], p[0]) + KwDistance2D(p[2], p[1])) / 2;
  height = (KwDistance2D(p[1], p[0]) + KwDistance2D(p[2], p[3])) / 2;
  const double h = NormaliseAngle((Direction(p[0], p[3]) + Direction(p[1], p[2])) / 2);
  const double k =
      NormaliseAngle((Direction(p[0], p[1]) + Direction(p[3], p[2])) / 2 - std::numbers::pi / 2);
  if (std::fabs(h - k) < std::numbers::pi / 2)
    angle = (h + k) / 2;
  else
    angle = std::fabs(h) < std::fabs(k) ? h : k;
}

_FRECT _ROTRECT::GetBounds() const {
  if (angle == 0) return {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
  _FPOINT corners[4];
  GetCorners(corners);
  _FRECT r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (int i = 1; i < 4; ++i) r.Union({corners[i].x, corners[i].y, corners[i].x, corners[i].y});
  return r;
}

namespace {
void Widen(_FBOX3D& box, const _FBOX3D& by) {
  box.minx = std::fmin(box.minx, by.minx);
  box.miny = std::fmin(box.miny, by.miny);
  box.minz = std::fmin(box.minz, by.minz);
  box.maxx = std::fmax(box.maxx, by.maxx);
  box.maxy = std::fmax(box.maxy, by.maxy);
  box.maxz = std::fmax(box.maxz, by.maxz);
}

void AddToSum(_FPOINT& sum, double x, double y, double z) {
  sum.x += x;
  sum.y += y;
  sum.z += z;
}
}  // namespace

void KwExtent3D::AddPoint(const _FPOINT& p) {
  _FBOX3D pointBox;
  pointBox.Set(p.x, p.y, p.z, p.x, p.y, p.z);
  if (count == 0)
    box = pointBox;
  else
    Widen(box, pointBox);
  AddToSum(sum, p.x, p.y, p.z);
  ++count;
}

void KwExtent3D::AddPoints(size_t n, const _FPOINT* points) {
  for (size_t i = 0; i < n; ++i) AddPoint(points[i]);
}

void KwExtent3D::AddExtent(const KwExtent3D& other) {
  if (count == 0)
    box = other.box;
  else
    Widen(box, other.box);
  AddToSum(sum, other.box.minx, other.box.miny, other.box.minz);
  AddToSum(sum, other.box.maxx, other.box.maxy, other.box.maxz);
  count += 2;
}

double KwDistance2D(const _FPOINT& a, const _FPOINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

bool KwNearPoint(const _FPOINT& a, const _FPOINT& b, double tolerance) {
  return tolerance >= std::fabs(a.x - b.x) && tolerance >= std::fabs(a.y - b.y);
}

void KwPolylineBounds(const KwArray<_FPOINT>& points, _FPOINT& outMin, _FPOINT& outMax) {
  if (points.IsEmpty()) return;
  outMin = outMax = points[0];
  for (const _FPOINT& p : points) {
    outMin.x = std::min(outMin.x, p.x), outMax.x = std::max(outMax.x, p.x);
    outMin.y = std::min(outMin.y, p.y), outMax.y = std::max(outMax.y, p.y);
    outMin.z = std::min(outMin.z, p.z), outMax.z = std::max(outMax.z, p.z);
  }
}

void KwRotatePointsLeft(KwArray<_FPOINT>& points) {
  auto& v = points.Vector();
  if (!v.empty()) std::rotate(v.begin(), v.begin() + 1, v.end());
}

double KwPolygonArea(const KwArray<_FPOINT>& points) {
  const auto& v = points.Vector();
  const size_t n = v.size();
  if (n < 3) return 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const _FPOINT& p = v[i];
    const _FPOINT& q = v[i + 1 < n ? i + 1 : 0];
    sum += q.x * p.y - p.x * q.y;
  }
  return sum / 2;
}

namespace {
uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
}  // namespace

uint32_t KwColorRefToArgb(uint32_t colorRef, uint8_t alpha) {
  const uint32_t a = alpha == 0 ? 255u : alpha;
  return (a << 24) | SwapRedBlue(colorRef);
}

uint32_t KwColorRefAToArgb(uint32_t c) { return KwColorRefToArgb(c, static_cast<uint8_t>(c >> 24)); }

KwFloatVec3 KwCrossProduct(const KwFloatVec3& a, const KwFloatVec3& b) {
  KwFloatVec3 r;
  r.x = a.y * b.z - b.y * a.z;
  r.y = a.z * b.x - b.z * a.x;
  r.z = a.x * b.y - b.x * a.y;
  return r;
}

const char* KwStrStrA(const char* text, const char* part) {
  if (!text || !part) return nullptr;
  return std::strstr(text, part);
}

namespace {
char16_t* BoundedAppend(char16_t* buffer, size_t capacity, size_t start, const char16_t* text) {
  size_t i = start;
  if (text)
    for (; i + 1 < capacity && *text; ++i, ++text) buffer[i] = *text;
  buffer[i] = 0;
  return buffer;
}
}  // namespace

char16_t* KwWcsCpy256(char16_t* buffer, const char16_t* text) { return BoundedAppend(buffer, 256, 0, text); }

char16_t* KwWcsCat4096(char16_t* buffer, const char16_t* text) {
  size_t len = 0;
  while (len < 4095 && buffer[len]) ++len;
  return BoundedAppend(buffer, 4096, len, text);
}

void KwDebugOut(int /*level*/, const char16_t* text) {
  if (!text || !std::getenv("TRH_DEBUG_OUT")) return;
  const std::string utf8 = KwUtf16ToUtf8(text);
  std::fprintf(stderr, "%s\n", utf8.c_str());
}
