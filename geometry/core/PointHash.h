#pragma once
// A hash of point positions for finding points that repeat an earlier one within a small
// tolerance per axis. Points are filed in buckets by their position snapped to the
// tolerance grid; only points of the same bucket are compared, so two points closer than
// the tolerance that round to different grid values are not found as equal.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"

class PointHash {
 public:
  // Empty, plane mode, tolerance 1e-10.
  PointHash() = default;
  virtual ~PointHash() = default;
  PointHash(const PointHash&) = delete;
  PointHash& operator=(const PointHash&) = delete;

  // Mode (degrees: tolerance 1e-10, else 1e-4), bucket count (raised to a power of two,
  // at least 1), then the initial points are stored and every stored point is filed.
  // Returns the number of stored points.
  int64_t Init(bool degrees, int64_t bucketCount, const _FPOINT* points, int64_t n);
  // 1 + the index of the first stored point of p's bucket whose x and y both lie within
  // the tolerance of p; otherwise p is stored and filed and 0 is returned.
  int64_t FindOrAdd(const _FPOINT& p) { return Find(p, false); }
  // The same, where z must also differ by less than the tolerance.
  int64_t FindOrAdd3D(const _FPOINT& p) { return Find(p, true); }

  const std::vector<_FPOINT>& Points() const { return m_points; }
  double Tolerance() const { return m_tolerance; }
  bool IsDegree() const { return m_degree != 0; }
  // The bucket p falls into (0 before Init).
  uint64_t BucketOf(const _FPOINT& p) const;

 private:
  struct Bucket {
    std::vector<int64_t> ids;
    void Add(int64_t id) {
      // A full list grows to twice its room plus ten.
      if (ids.size() == ids.capacity()) ids.reserve(ids.capacity() * 2 + 10);
      ids.push_back(id);
    }
  };
  int64_t Find(const _FPOINT& p, bool withZ);
  void File(int64_t index);

  std::vector<_FPOINT> m_points;
  int32_t m_degree = 0;
  double m_tolerance = 1e-10;
  std::vector<Bucket> m_buckets;
};
