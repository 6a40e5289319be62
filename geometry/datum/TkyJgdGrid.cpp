#include "geometry/datum/TkyJgdGrid.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwNumFormat.h"
#include "foundation/KwTextFile.h"
#include "foundation/KwUrlFile.h"
#include "geometry/projection/DatumTransform.h"

namespace {
constexpr char kSignature[] = "JGD2000-TokyoDatum";
constexpr size_t kSignatureLength = 18;
constexpr int kLineBuffer = 2000;
constexpr int kRingCount = 100;

int64_t PrimaryOf(int64_t code) { return code / 10000; }
}  // namespace

void TkyJgdGrid::Assign(std::vector<__DPARAM> records) {
  std::sort(records.begin(), records.end(), [](const __DPARAM& a, const __DPARAM& b) { return a.code < b.code; });
  m_records = std::move(records);
  for (int p = kFirstPrimary; p <= kLastPrimary + 1; ++p) {
    auto it = std::lower_bound(m_records.begin(), m_records.end(), int64_t(p) * 10000,
                               [](const __DPARAM& r, int64_t c) { return r.code < c; });
    m_index[size_t(p - kFirstPrimary)] = it - m_records.begin();
  }
  m_cache.clear();
  m_cacheNext = 0;
}

int64_t TkyJgdGrid::Find(int64_t code) const {
  const int64_t p = PrimaryOf(code);
  if (p < kFirstPrimary || p > kLastPrimary || m_records.empty()) return -1;
  const auto first = m_records.begin() + m_index[size_t(p - kFirstPrimary)];
  const auto last = m_records.begin() + m_index[size_t(p - kFirstPrimary + 1)];
  auto it = std::lower_bound(first, last, code, [](const __DPARAM& r, int64_t c) { return r.code < c; });
  return (it != last && it->code == code) ? it - m_records.begin() : -1;
}

const TkyJgdGrid::CacheEntry* TkyJgdGrid::CacheFind(const Mesh3Index& sw) const {
  for (size_t i = m_cache.size(); i-- > 0;)
    if (m_cache[i].sw == sw) return &m_cache[i];
  return nullptr;
}

void TkyJgdGrid::CacheStore(const CacheEntry& entry) {
  if (m_cache.size() < kCacheSlots) {
    m_cache.push_back(entry);
  } else {
    m_cache[m_cacheNext] = entry;
  }
  m_cacheNext = (m_cacheNext + 1) % kCacheSlots;
}

int64_t ReadTky2JgdPar(const KwString& path, TkyJgdGrid& grid, KwString* versionText) {
  std::unique_ptr<CFile> file = KwOpenFile(path);
  if (!file) return 0;
  KwTextFile text(std::move(file));
  std::vector<char> line(kLineBuffer);
  if (!text.ReadLineA(line.data(), kLineBuffer)) return 0;
  if (std::strncmp(line.data(), kSignature, kSignatureLength) != 0) return 0;
  if (versionText) {
    const size_t length = std::strlen(line.data());
    *versionText = length > kSignatureLength + 1
                       ? KwAsciiToString(std::string_view(line.data() + kSignatureLength + 1))
                       : KwString();
  }
  text.ReadLineA(line.data(), kLineBuffer);  // column headings
  std::vector<__DPARAM> records;
  records.reserve(400000);
  while (text.ReadLineA(line.data(), kLineBuffer)) {
    const size_t length = std::strlen(line.data());
    if (length == 0) continue;
    auto field = [&](size_t from, size_t count) {
      return from >= length ? 0 : int(std::min(count, length - from));
    };
    __DPARAM r;
    r.code = KwParseFixedInt(line.data(), field(0, 8));
    r.dLat = (length > 8 ? KwParseFixedDouble(line.data() + 8, field(8, 10)) : 0) / 3600;
    r.dLon = (length > 18 ? KwParseFixedDouble(line.data() + 18, field(18, 10)) : 0) / 3600;
    records.push_back(r);
  }
  const int64_t count = int64_t(records.size());
  grid.Assign(std::move(records));
  return count;
}

int64_t FindGridRecord(const TkyJgdGrid& grid, int64_t code) { return grid.Find(code); }

int GetGridRecord(int64_t code, __DPARAM& out, const TkyJgdGrid& grid) {
  const int64_t i = grid.Find(code);
  if (i < 0) return 0;
  out = grid.Records()[size_t(i)];
  return 1;
}

int64_t Mesh3Index::FromLonLat(double lon, double lat, double* fracLon, double* fracLat) {
  // A position far outside any mesh (or not a number) is brought to a bound that is still
  // outside every mesh, so that the indices below and every step from them stay far from
  // the integer limits.
  constexpr double kBound = 1000;
  lon = lon == lon ? std::clamp(lon, -kBound, kBound) : kBound;
  lat = lat == lat ? std::clamp(lat, -kBound, kBound) : kBound;
  primaryRow = int32_t(1.5 * lat);
  primaryCol = int32_t(lon - 100);
  secondaryRow = int32_t(8 * (1.5 * lat - primaryRow));
  const double g = 8 * (lon - (primaryCol + 100));
  secondaryCol = int32_t(g);
  thirdRow = int32_t(10 * (12 * lat - 8 * primaryRow - secondaryRow));
  thirdCol = int32_t(10 * (g - secondaryCol));
  if (fracLat) *fracLat = 120 * lat - 80 * primaryRow - 10 * secondaryRow - thirdRow;
  if (fracLon) *fracLon = 80 * (lon - (primaryCol + 100)) - 10 * secondaryCol - thirdCol;
  return Code();
}

int64_t Mesh3Index::Code() const {
  return int64_t(primaryRow) * 1000000 + int64_t(primaryCol) * 10000 + secondaryRow * 1000 + secondaryCol * 100 +
         thirdRow * 10 + thirdCol;
}

namespace {
void StepUp(int32_t& third, int32_t& secondary, int32_t& primary) {
  if (++third > 9) {
    third = 0;
    if (++secondary > 7) {
      secondary = 0;
      ++primary;
    }
  }
}
void StepDown(int32_t& third, int32_t& secondary, int32_t& primary) {
  if (--third < 0) {
    third = 9;
    if (--secondary < 0) {
      secondary = 7;
      --primary;
    }
  }
}
}  // namespace

int64_t Mesh3Index::StepNorth() {
  StepUp(thirdRow, secondaryRow, primaryRow);
  return Code();
}
int64_t Mesh3Index::StepEast() {
  StepUp(thirdCol, secondaryCol, primaryCol);
  return Code();
}
int64_t Mesh3Index::StepSouth() {
  StepDown(thirdRow, secondaryRow, primaryRow);
  return Code();
}
int64_t Mesh3Index::StepWest() {
  StepDown(thirdCol, secondaryCol, primaryCol);
  return Code();
}

double GridBilinear(double fx, double fy, double sw, double nw, double ne, double se) {
  auto lerp = [](double t, double a, double b) { return (1 - t) * a + t * b; };
  return lerp(fy, lerp(fx, sw, se), lerp(fx, nw, ne));
}

int InterpolateGridShift(double fx, double fy, const std::array<__DPARAM, 4>& corners, int flags, double& dLon,
                         double& dLat) {
  if (flags == kNearestMark) {
    dLon = corners[0].dLon;
    dLat = corners[0].dLat;
    return kGridNearestPoint;
  }
  if (flags == 0) return kGridNone;
  std::array<__DPARAM, 4> c = corners;  // south-west, north-west, north-east, south-east
  int result = kGridThreeCorners;
  switch (flags) {
    case 15: result = kGridFourCorners; break;
    case 7: c[3] = c[0]; break;
    case 11: c[2] = c[1]; break;
    case 13: c[1] = c[0]; break;
    case 14: c[0] = c[1]; break;
    default: {
      const int bits[4] = {kCornerSW, kCornerNW, kCornerNE, kCornerSE};
      for (int i = 0; i < 4; ++i) {
        if (flags & bits[i]) {
          dLon = c[size_t(i)].dLon;
          dLat = c[size_t(i)].dLat;
          return kGridOneCorner;
        }
      }
      return kGridNone;
    }
  }
  dLon = GridBilinear(fx, fy, c[0].dLon, c[1].dLon, c[2].dLon, c[3].dLon);
  dLat = GridBilinear(fx, fy, c[0].dLat, c[1].dLat, c[2].dLat, c[3].dLat);
  return result;
}

int GetGridShift(const _FPOINT& position, TkyJgdGrid& grid, double& dLon, double& dLat, int allowSearch) {
  if (grid.Empty()) return kGridNone;
  Mesh3Index sw;
  double fx = 0, fy = 0;
  sw.FromLonLat(position.x, position.y, &fx, &fy);
  if (const TkyJgdGrid::CacheEntry* hit = grid.CacheFind(sw))
    return InterpolateGridShift(fx, fy, hit->corners, hit->flags, dLon, dLat);

  TkyJgdGrid::CacheEntry entry;
  entry.sw = sw;
  Mesh3Index nw = sw, ne, se = sw;
  nw.StepNorth();
  ne = nw;
  ne.StepEast();
  se.StepEast();
  const Mesh3Index squares[4] = {sw, nw, ne, se};
  const int bits[4] = {kCornerSW, kCornerNW, kCornerNE, kCornerSE};
  for (int i = 0; i < 4; ++i)
    if (GetGridRecord(squares[i].Code(), entry.corners[size_t(i)], grid)) entry.flags |= bits[i];
  if (entry.flags) {
    grid.CacheStore(entry);
    return InterpolateGridShift(fx, fy, entry.corners, entry.flags, dLon, dLat);
  }
  if (!allowSearch) return kGridNone;

  // Rings round the 2 x 2 block of the position's corners, nearest first. The result is
  // cached under the square that was looked up, so the next lookup of it is answered at
  // once.
  Mesh3Index walk = sw;
  __DPARAM found;
  bool hit = false;
  for (int ring = 0; ring < kRingCount && !hit; ++ring) {
    walk.StepSouth();
    walk.StepWest();
    hit = GetGridRecord(walk.Code(), found, grid) != 0;
    const int side = 2 * ring + 3;
    int64_t (Mesh3Index::*steps[4])() = {&Mesh3Index::StepNorth, &Mesh3Index::StepEast, &Mesh3Index::StepSouth,
                                         &Mesh3Index::StepWest};
    for (int d = 0; d < 4 && !hit; ++d) {
      for (int s = 0; s < side && !hit; ++s) {
        (walk.*steps[d])();
        hit = GetGridRecord(walk.Code(), found, grid) != 0;
      }
    }
  }
  if (!hit) {
    entry.flags = 0;
    grid.CacheStore(entry);
    return kGridNone;
  }
  entry.flags = kNearestMark;
  entry.corners[0] = found;
  grid.CacheStore(entry);
  dLon = found.dLon;
  dLat = found.dLat;
  return kGridNearestPoint;
}

bool IsInJapanArea(const _FPOINT& p) { return p.x >= 120 && p.x <= 150 && p.y >= 20 && p.y <= 50; }

int TokyoToJgdByGrid(const _FPOINT& in, _FPOINT& out, TkyJgdGrid& grid, int noSearch) {
  double dLon = 0, dLat = 0;
  if (IsInJapanArea(in)) {
    const int result = GetGridShift(in, grid, dLon, dLat, !noSearch);
    if (result > 0) {
      out = _FPOINT(in.x + dLon, in.y + dLat, in.z);
      return result;
    }
  }
  double lat = 0, lon = 0;
  TokyoToJgd2000Geodetic(in.y, in.x, lat, lon);
  out = _FPOINT(lon, lat, in.z);
  return kGridNone;
}

int JgdToTokyoByGridIter(const _FPOINT& in, _FPOINT& out, TkyJgdGrid& grid, int noSearch) {
  double dLon1 = 0, dLat1 = 0, dLon2 = 0, dLat2 = 0;
  const _FPOINT p1(in.x - 1.0 / 300, in.y + 1.0 / 300);
  if (GetGridShift(p1, grid, dLon1, dLat1, !noSearch) == 0) return kGridNone;
  const _FPOINT p2(in.x - dLon1, in.y - dLat1);
  const int result = GetGridShift(p2, grid, dLon2, dLat2, !noSearch);
  if (result == 0) return kGridNone;
  out = _FPOINT(in.x - dLon2, in.y - dLat2, in.z);
  return result;
}

int JgdToTokyoByGrid(const _FPOINT& in, _FPOINT& out, TkyJgdGrid& grid, int noSearch) {
  if (IsInJapanArea(in)) {
    const int result = JgdToTokyoByGridIter(in, out, grid, noSearch);
    if (result > 0) return result;
  }
  double lat = 0, lon = 0;
  Jgd2000ToTokyoGeodetic(in.y, in.x, lat, lon);
  out = _FPOINT(lon, lat, in.z);
  return kGridNone;
}
