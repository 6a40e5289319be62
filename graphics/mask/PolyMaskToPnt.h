#pragma once
// Label points from the exact trapezoids of a polygon: the trapezoids of a scan, cut to an
// optional clip, are sampled row by row and the rows scored; the point lies in the widest
// central row or near one of nine cells of a 3 x 3 grid.
//
// Placement modes: 0 central (convex shortcut, narrow rows dropped), 1 to 9 a grid cell
// (1 2 3 the rows of larger y, 4 5 6 the middle, 7 8 9 smaller y; 1 4 7 left, 3 6 9
// right), 10 quick central (convex shortcut, the scan stops early), others central.
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "graphics/mask/PolyMaskExBase.h"
#include "platform/KwRecords.h"

struct MaskTrapezoid {
  int32_t top = 0;
  int32_t bottom = 0;
  double xlT = 0;
  double xrT = 0;
  double xlB = 0;
  double xrB = 0;

  double CentreRow() const { return (double(top) + double(bottom)) / 2; }
  double MeanX() const { return (xlT + xrT + xlB + xrB) / 4; }
};

// One sampled row: the whole pixels inside a trapezoid at row y.
struct LabelRow {
  int32_t y = 0;
  int32_t left = 0;
  int32_t right = 0;
};

class PolyMaskToPnt : public PolyMaskExBase {
 public:
  static constexpr int32_t kModeQuick = 10;
  static constexpr int32_t kDefaultResolution = 256;
  static constexpr size_t kMaxTrapezoids = 1000000;

  // Records one trapezoid, cut to the clip.
  int OnTrapezoid(int32_t top, int32_t bottom, double xlT, double xrT, double xlB, double xrB) override;

  // Rows sampled over the whole polygon: 1100 - 100 * level, level clamped to 0 to 10.
  void SetPrecision(int32_t level);

  // The label point of a device polygon, lying in the clip when one is given (the mode's
  // bit 15 is ignored). Mode and clip are kept in the object. 1 when found; 0 with the
  // label's z 0 when there was nothing to choose from.
  int FindLabelPoint(const POINT* points, const uint8_t* flags, int32_t n, int32_t mode, _FPOINT& label,
                     const RECT* clip);

  // The choice among the rows sampled from the recorded trapezoids, with the object's mode
  // and resolution.
  int ChooseLabelPoint(_FPOINT& label);

  int32_t Mode() const { return m_mode; }
  int32_t Resolution() const { return m_resolution; }
  bool Clipped() const { return m_clipped != 0; }
  const std::vector<MaskTrapezoid>& Trapezoids() const { return m_trapezoids; }

 protected:
  // Empties the trapezoid list, keeping room for the scan of n entries.
  void ResetTrapezoids(int32_t n);
  // A row through a vertex row can have its middle exactly on a vertex (the tip of a notch
  // touching the row): such a label moves half a unit along its row, which keeps it inside
  // the row's pixels and off every vertex.
  static void MoveOffVertex(_FPOINT& label, const POINT* points, const uint8_t* flags, int32_t n);

  int32_t m_mode = 0;
  int32_t m_resolution = kDefaultResolution;
  std::optional<RECT> m_clip;
  int32_t m_clipped = 0;
  std::vector<MaskTrapezoid> m_trapezoids;

 private:
  std::vector<LabelRow> m_rows;
};

// The label point of a polygon in map units: it is scaled so that at least ten million
// integer units span its bounding box on each axis (or more when the smallest scales ask),
// searched by the finder and the point converted back. 0 for a polygon whose bounding box
// has no width or no height.
int FindPolygonLabelPoint(PolyMaskToPnt& finder, const _FPOINT* points, const uint8_t* flags, int32_t n, int32_t mode,
                          _FPOINT& label, const _FRECT* clip, double minScaleX, double minScaleY);

// Cuts a ring closed by repeating its first point to the rectangle (left, top, right,
// bottom) stage by stage; out is closed too. The point count of out, or 0 when nothing is
// left.
int ClipRingToRect(const _FPOINT* ring, int32_t n, const RECT& rect, KwArray<_FPOINT>& out);
