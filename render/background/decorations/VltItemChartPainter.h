#pragma once
// The chart painter of map items: one pie or bar chart configured once per chart field and
// drawing pass from its definition, filled with each item's values and drawn in a box beside
// the item, with the box's frame and a leader back to the item.
#include <cstdint>
#include <memory>

#include "graphics/chart/KwBarChart.h"
#include "graphics/chart/KwPieChart.h"
#include "graphics/vector/VltGdiDraw.h"
#include "render/engine/VltLabelFrame.h"
#include "render/paint/polygons/VltPaintChart.h"

class VltItemChartPainter : public VltPaintChart {
 public:
  VltItemChartPainter() = default;

  void Build(const VltChartDef& def, int32_t dpi, double sizeFactor, double ratio, double rotationDeg,
             const _LRECT* screen) override;
  void SetValue(int32_t index, double value) override;
  int32_t GetBounds(RECT& out, POINT at, const uint8_t* record, uint8_t align) override;
  void Draw(gfx::DC& dc, KwGdiContext* gdip, POINT at, const uint8_t* record, uint8_t align) override {
    DrawChart(&dc, gdip, at, record, align);
  }
  // 1 when drawn; 0 for a missing or foreign record, a chart of 3 pixels or less or of 30000
  // or more either way, a box not wholly inside the containment rectangle, or no chart.
  // Without a device context nothing is drawn and the checks alone decide.
  int32_t DrawChart(gfx::DC* dc, KwGdiContext* gdip, POINT at, const uint8_t* record, uint8_t align);
  void FreeCharts() override;

  KwPieChart* Pie() const { return m_pie.get(); }
  KwBarChart* Bar() const { return m_bar.get(); }
  const gfx::LogPen& OutlinePen() const { return m_outline; }
  const VltPenState& StyleRecord() const { return m_style; }
  // The leader's device points of the last drawing: the start on the box, the bends, the item.
  const POINT* LeaderPoints() const { return m_leader; }

 private:
  KwBaseChart* Chart() const;
  // The device offset of a leader point given in millimetres on paper (y up).
  POINT DeviceOffset(double x, double y, bool fixed) const;
  // The box's top-left corner and size; false for a record that is not a box record.
  bool Box(POINT at, const uint8_t* record, uint8_t align, LabelBoxStyle& box, POINT& topLeft, SIZE& size);

  std::unique_ptr<KwPieChart> m_pie;
  std::unique_ptr<KwBarChart> m_bar;
  VltLabelFrame m_frame;
  gfx::LogPen m_outline;
  VltPenState m_style;
  double m_dpi = 96.0;
  double m_sizeFactor = 1.0;
  double m_ratio = 1.0;
  double m_sin = 0.0, m_cos = 1.0;
  int32_t m_contain = 0;
  _LRECT m_containRect{};
  POINT m_leader[10]{};
};
