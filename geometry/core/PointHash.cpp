#include "geometry/core/PointHash.h"

#include <cmath>

#include "foundation/KwDecimalRound.h"

namespace {

// Half away from zero into 64 bits; values that are not finite or beyond the range give 0,
// so that no input is undefined behaviour.
int64_t Round64(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) return 0;
  return std::llround(v);
}

}  // namespace

int64_t PointHash::Init(bool degrees, int64_t bucketCount, const _FPOINT* points, int64_t n) {
  m_degree = degrees ? 1 : 0;
  m_tolerance = degrees ? 1e-10 : 1e-4;
  uint64_t count = 1;
  while (count < uint64_t(bucketCount > 1 ? bucketCount : 1)) count <<= 1;
  m_buckets.assign(count, Bucket{});
  if (points && n > 0) m_points.insert(m_points.end(), points, points + n);
  for (int64_t i = 0; i < int64_t(m_points.size()); ++i) File(i);
  return int64_t(m_points.size());
}

uint64_t PointHash::BucketOf(const _FPOINT& p) const {
  if (m_buckets.empty()) return 0;
  const double f = m_degree ? 36000 : 100;
  auto snap = [&](double v) { return CleanDouble(double(Round64(v / m_tolerance)) * m_tolerance); };
  const int64_t key = Round64(snap(p.x) * f) + Round64(snap(p.y) * f);
  return uint64_t(key) & (m_buckets.size() - 1);
}

void PointHash::File(int64_t index) { m_buckets[BucketOf(m_points[size_t(index)])].Add(index); }

int64_t PointHash::Find(const _FPOINT& p, bool withZ) {
  if (m_buckets.empty()) m_buckets.resize(1);  // used before Init: one bucket
  const double t = m_tolerance;
  for (int64_t id : m_buckets[BucketOf(p)].ids) {
    const _FPOINT& q = m_points[size_t(id)];
    if (std::fabs(q.x - p.x) <= t && std::fabs(q.y - p.y) <= t && (!withZ || std::fabs(q.z - p.z) < t)) return id + 1;
  }
  m_points.push_back(p);
  File(int64_t(m_points.size()) - 1);
  return 0;
}
