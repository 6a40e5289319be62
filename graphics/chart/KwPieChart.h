#pragma once
// A pie chart: slices proportional to the values, from a start angle clockwise from
// 12 o'clock, flat or seen at a tilt (a squeezed top ellipse over a side wall, like a thick
// disc). The radius follows the total through the value transform, a reference size, or is
// fixed.
#include <vector>

#include "graphics/chart/KwBaseChart.h"

class KwPieChart : public KwBaseChart {
 public:
  KwPieChart() = default;

  void SetStartAngle(double degrees) { m_startAngle = static_cast<float>(degrees); }
  // The tilt is folded into (-90, 90), so 90 and its multiples give a flat pie.
  void SetView3D(double depth, double tilt, double shade);
  // Note the order: the radius, the total it stands for, then the pixels per unit of radius.
  void SetReferenceSize(double size, double value, double scale) {
    m_refSize = size, m_refValue = value, m_refScale = scale;
  }
  void SetFixedSize(int on) { m_fixedSize = on; }
  // Never negative: a pie whose total has no size has radius 0.
  double GetRadius() const;

  int GetSizeExF(_FPOINT& size, _FPOINT& extra) override;
  int GetSizeEx(SIZE& size, SIZE& extra) override;
  int DrawVector(VltGdiDraw* draw, const _FPOINT& pos, unsigned anchor) override;
  int Draw(gfx::DC* dc, gfx::GdiPlusContext* gdip, POINT pos, unsigned anchor) override;

  float GetTilt() const { return m_tilt; }

  int32_t outlineInSize = 1;  // the integer size includes twice the outline width

 private:
  // One wall piece of a slice: where it starts and ends (boundary or ellipse extreme) and
  // its arc, degrees clockwise from 3 o'clock on the screen.
  enum PiecePoint { kFrom, kTo, kLeft, kRight };
  struct WallPiece {
    PiecePoint from, to;
    double start, end, sweep;
  };
  struct Slice {
    int index;  // in the slice sequence
    double start, end, sweep;
  };
  struct Layout {
    std::vector<KwChartItem> seq;
    std::vector<double> theta;  // n + 1 boundary angles, radians
    std::vector<double> deg;    // n + 1 apparent angles, degrees clockwise from 12 o'clock
    std::vector<Slice> slices;  // in drawing order, back to front, empty ones left out
  };
  bool BuildLayout(double ew, double eh, Layout& out) const;
  static std::vector<WallPiece> WallPieces(double start, double end, double sweep);
  double TiltRadians() const;

  float m_startAngle = 0;
  float m_depth = 0;
  float m_tilt = 0;
  float m_shade = 0.6f;
  int32_t m_fixedSize = 0;
  double m_refValue = 0;
  double m_refSize = 0;
  double m_refScale = 0;
};
