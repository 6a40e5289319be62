#pragma once
// The batch output of line symbols: strokes are clipped to a world rectangle, taken to
// device points, thinned by a step tolerance and joined into long polylines (up to 8,192
// points, one drawing call each); filled shapes are collected as outlines of several
// figures, clipped to the device rectangle when the output needs it, given a label point
// when asked and filled with a brush.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "geometry/fit/KwMatrix3.h"
#include "graphics/mask/PolyMaskOp.h"
#include "graphics/style/StyleRecords.h"

class VltGdiDraw;
class VltLayer;

struct VltLinePathState {
  int32_t fill = 0;   // the path is filled
  int32_t label = 0;  // a label point is wanted
  const PolBrush* brush = nullptr;
  int32_t colourOverride = -1;  // passed with the brush; -1 none
  _FPOINT last;                 // last path point (world)
  int32_t begin = 0;            // 2 after BeginPath, 1 when the next point starts a figure
  _FPOINT labelPoint;           // device
  double labelValid = -1.0;     // 1.0 valid, -1.0 not
};

class VltLineBatch {
 public:
  static constexpr int32_t kMaxPoints = 8192;
  static constexpr double kNoEnd = -999999999.999;

  // ---- set by whoever creates the batch (from the painter's state) ----
  VltGdiDraw* output = nullptr;
  KwMatrix3 toDevice;
  _FRECT segmentClip{};  // world
  _FRECT pathClip{};     // device
  double tx = 0, ty = 0;  // step tolerances in world units
  int32_t pathClipMode = 1;  // 0 never, 1 unless the output clips itself, 2 always
  int32_t scaleTest = 0;
  double scale = 0, maxDenomiScale = 0, minDenomiScale = 0;  // D1 for "MaxDenomi", D2 for "MinDenomi"
  VltLayer* symbolLayer = nullptr;
  VltLinePathState path;

  void Reset() { m_count = 0; }
  int ToDevice(const _FPOINT& world, _FPOINT& device) const;
  void Flush();
  void MoveTo(double x, double y, double z);
  void LineTo(double x, double y, double z);
  void ResetLastEnd() { m_lastEndX = m_lastEndY = kNoEnd; }
  int AddClippedSegment(double x1, double y1, double x2, double y2, double z1, double z2);
  void SetStartPoint(const _FPOINT& p) { m_previous = p; }
  void LineToFiltered(const _FPOINT& p);
  void LineToLast(const _FPOINT& p);
  int IsInScaleRange(const ScaleDispControl& control) const;
  void BeginPath();
  // Flags: 1 keep even when close to the last point, 2 start a new figure.
  void AddPathPoint(const _FPOINT& p, int32_t flags);
  void EndPath();
  int FindPathLabelPoint();

  // For tests: the path collected so far (device points, figure-start marks).
  const std::vector<_FPOINT>& PathPoints() const { return m_pathPoints; }
  const std::vector<uint8_t>& PathMarks() const { return m_pathMarks; }
  // The grid factor the last label search used.
  double LastGridFactor() const { return m_gridFactor; }

 private:
  bool Exact() const;

  _FPOINT m_buffer[kMaxPoints];
  int32_t m_count = 0;
  double m_lastEndX = kNoEnd, m_lastEndY = kNoEnd;
  _FPOINT m_previous;
  std::vector<_FPOINT> m_pathPoints;
  std::vector<uint8_t> m_pathMarks;
  PolyMaskOp m_mask;
  double m_gridFactor = 0;
};
