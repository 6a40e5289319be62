#pragma once
// The curves arcs were made from, kept by their layer per arc id with the time the curve
// was fitted, so that a later edit of the arc (a newer arc stamp) outdates its curve.
// This is the store's core: lookup, counting, time stamps and clearing; the curve
// geometry itself is carried opaquely in the record's data.
#include <cstdint>
#include <map>
#include <vector>

struct ArcCurve {
  int32_t ArcId = 0;
  uint32_t Time = 0;  // seconds since 1970, unsigned 32-bit
  std::vector<uint8_t> Data;
};

class ArcCurveStore {
 public:
  ArcCurve* Find(int32_t arcId);
  const ArcCurve* Find(int32_t arcId) const;
  // Adds or replaces the arc's curve and returns the stored record.
  ArcCurve& Put(ArcCurve curve);
  bool Remove(int32_t arcId);
  int32_t GetCount() const { return static_cast<int32_t>(m_curves.size()); }
  void Clear() { m_curves.clear(); }
  // Every record's time; 0 or below means now.
  void SetAllTimes(int64_t time);

 private:
  std::map<int32_t, ArcCurve> m_curves;
};
