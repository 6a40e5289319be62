#pragma once
// The curves arcs were made from: a circle, a circular or elliptic arc, an ellipse or a
// spline given by a few control points, kept by the layer per arc id with the time the
// curve was made, so that a later edit of the arc (a newer arc stamp) outdates its curve.
// The store owns its curves and writes them as one section of the layer file.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

class CFile;
class VltLayer;

class ArcCurve {
 public:
  static constexpr uint32_t kMagic = 0x024B19BF;
  static constexpr uint32_t kHeadSize = 32;
  static constexpr uint32_t kPointSize = 24;

  ArcCurve() = default;

  KwArray<_FPOINT> Points;  // control points in layer coordinates
  int32_t ArcId = 0;
  int32_t Kind = 0;
  uint32_t Time = 0;  // seconds since 1970, unsigned 32-bit
  uint8_t Direction = 0;

  bool IsSpline() const { return Kind == 1 || Kind == 2 || Kind == 3; }
  bool IsValid() const;
  static bool IsValidCurve(const ArcCurve* curve) { return curve && curve->IsValid(); }
  uint32_t GetBlockSize() const { return kHeadSize + kPointSize * uint32_t(Points.GetSize()); }
  // Writes the record block into `buffer` (at least GetBlockSize bytes); the bytes written.
  uint32_t ToBlock(uint8_t* buffer) const;
  // 1 when the block is a whole record; 0 (curve unchanged) otherwise.
  static int FromBlock(ArcCurve& curve, const uint8_t* block, size_t size);
  uint32_t Write(CFile& file) const;
  // 1 when the head and every point were read. The point count is checked against the
  // bytes left in the file before anything is allocated.
  static int Read(ArcCurve& curve, CFile& file);
  std::unique_ptr<ArcCurve> Clone() const;
  // Reverses the curve's direction and stamps it (0: now); 0 for kinds without a reversal.
  int Reverse(int64_t time);
  static void SetCircle(ArcCurve& curve, const _FPOINT& centre, const _FPOINT& onCircle, uint8_t direction);
  static void SetEllipse(ArcCurve& curve, const _FPOINT& centre, const _FPOINT& axis1, const _FPOINT& axis2,
                         const _FPOINT& start, uint8_t direction);

  // Point generators over the curve routines of the geometry library.
  static int SplinePoints(const KwArray<_FPOINT>& points, KwArray<_FPOINT>& out, double tolerance, int steps);
  static int SmoothPoints(const KwArray<_FPOINT>& points, KwArray<_FPOINT>& out, double tolerance, int steps,
                          int flags);
  static int SampledPoints(const KwArray<_FPOINT>& control, KwArray<_FPOINT>& out, double step);
  static int ArcPointsOf(const _FPOINT& centre, double radius, int count, double start, double end,
                         KwArray<_FPOINT>& out);
  static int EllipsePointsOf(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, int count, double t0, double t1,
                             KwArray<_FPOINT>& out);
};

// Pointer to the point at `index`, null outside the array.
_FPOINT* KwArrayFPointAt(KwArray<_FPOINT>& points, int64_t index);

class ArcCurveStore {
 public:
  static constexpr uint32_t kHeaderSize = 96;

  explicit ArcCurveStore(VltLayer* layer = nullptr) : m_layer(layer) {}

  int32_t Count() const { return static_cast<int32_t>(m_curves.size()); }
  int32_t GetCount() const { return Count(); }
  // Takes the curve; 0 (curve deleted) when it is null or not valid.
  int Set(std::unique_ptr<ArcCurve> curve);
  // Makes or updates the arc's curve; 0 when the result is not valid (then removed).
  int Put(int32_t arcId, const KwArray<_FPOINT>& points, int32_t kind, int64_t time);
  ArcCurve* Find(int32_t arcId);
  const ArcCurve* Find(int32_t arcId) const;
  // The curve when its stamp is not older than `time`.
  ArcCurve* FindCurrent(int32_t arcId, int64_t time);
  // 1 when the arc's curve is not older than `time`; otherwise removes it and answers 0.
  int SetTime(int32_t arcId, int64_t time);
  int DropIfOlder(int32_t arcId, int64_t time) { return SetTime(arcId, time); }
  int Remove(int32_t arcId);
  void Clear() { m_curves.clear(); }
  // Drops invalid curves, curves of arcs that are not live and stale curves.
  void Prune();
  int ReverseArc(int32_t arcId, int64_t time);
  int32_t ListIds(std::vector<int32_t>& out) const;
  // Every curve's time; 0 or below means now.
  void SetAllTimes(int64_t time);
  // Re-keys the curves through a table indexed by old arc id; entries <= 0 drop the curve.
  void Renumber(const std::vector<int32_t>& table);
  int Write(CFile& file) const;
  int Read(CFile& file);
  // Read for the older layouts, whose control points are integer grid positions.
  int ReadOld(CFile& file, VltLayer& layer);

 private:
  VltLayer* m_layer;
  std::map<int32_t, std::unique_ptr<ArcCurve>> m_curves;
};
