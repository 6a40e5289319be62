#pragma once
// A bar chart: one bar per value side by side, or all positive values stacked into one;
// bars upright or horizontal; each a box (front with oblique top and side faces for the
// depth) or a cylinder (an elliptic cap over a shaded body). A bar's length is the item's
// size.
#include <vector>

#include "graphics/chart/KwBaseChart.h"

class KwBarChart : public KwBaseChart {
 public:
  KwBarChart() = default;

  void SetBarStyle(int style) { m_barStyle = style; }
  void SetAllowNegative(int on) { m_allowNegative = on; }
  void SetStacked(int on) { m_stacked = on; }
  void SetHorizontal(int on) { m_horizontal = on; }
  void SetView3D(double depth, double shade) {
    m_depth = static_cast<float>(depth), m_shade = static_cast<float>(shade);
  }
  void SetBarSize(double width, double gap) {
    m_barWidth = static_cast<float>(width), m_barGap = static_cast<float>(gap);
  }
  double GetItemSize(int index) const;

  int GetSizeExF(_FPOINT& size, _FPOINT& extra) override;
  int GetSizeEx(SIZE& size, SIZE& extra) override;
  int DrawVector(VltGdiDraw* draw, const _FPOINT& pos, unsigned anchor) override;
  int Draw(gfx::DC* dc, gfx::GdiPlusContext* gdip, POINT pos, unsigned anchor) override;

 private:
  struct Target {
    gfx::DC* dc;
    gfx::GdiPlusContext* gdip;
  };
  // Size along and across in doubles; `rounded` works with whole pixels as the device path does.
  void Measure(bool rounded, double& sx, double& sy, double& negative) const;

  void DrawBoxBarV(const Target& t, int x, int y, int w, int len, int d, uint32_t colour) const;
  void DrawBoxBarH(const Target& t, int x, int y, int w, int len, int d, uint32_t colour) const;
  void DrawBoxFaces(const Target& t, const POINT* top, const POINT* side, const POINT* front, uint32_t colour) const;
  void DrawCylinderBarV(const Target& t, int x, int y, int w, int len, int d, uint32_t colour) const;
  void DrawCylinderBarH(const Target& t, int x, int y, int w, int len, int d, uint32_t colour) const;
  void DrawCylinderV(const Target& t, const RECT& cap, const RECT& base, uint32_t colour) const;
  void DrawCylinderH(const Target& t, const RECT& cap, const RECT& base, uint32_t colour) const;
  void DrawCylinder(const Target& t, const RECT& cap, const RECT& base, bool horizontal, uint32_t colour) const;

  void DrawBoxBarVVector(VltGdiDraw* draw, double x, double y, double w, double len, double d, uint32_t c) const;
  void DrawBoxBarHVector(VltGdiDraw* draw, double x, double y, double w, double len, double d, uint32_t c) const;
  int DrawBoxFacesVector(VltGdiDraw* draw, const _FPOINT* top, const _FPOINT* side, const _FPOINT* front,
                         uint32_t colour) const;
  void DrawCylinderBarVVector(VltGdiDraw* draw, double x, double y, double w, double len, double d, uint32_t c) const;
  void DrawCylinderBarHVector(VltGdiDraw* draw, double x, double y, double w, double len, double d, uint32_t c) const;
  void DrawCylinderVVector(VltGdiDraw* draw, const _FRECT& cap, double len, uint32_t colour) const;
  void DrawCylinderHVector(VltGdiDraw* draw, const _FRECT& start, const _FRECT& cap, double len, uint32_t colour) const;
  void DrawCapVector(VltGdiDraw* draw, const _FRECT& cap, uint32_t colour) const;

  int32_t m_horizontal = 0;
  int32_t m_allowNegative = 1;
  int32_t m_barStyle = 1;
  int32_t m_stacked = 0;
  float m_barWidth = 24;
  float m_barGap = 8;
  float m_depth = 0;
  float m_shade = 0.6f;
};
