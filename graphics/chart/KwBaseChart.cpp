#include "graphics/chart/KwBaseChart.h"

#include <algorithm>
#include <cmath>

KwBaseChart::KwBaseChart() {
  m_outlinePen.style = gfx::PS_NULL;
  m_vectorPen.style = gfx::PS_NULL;
}

void KwBaseChart::SetItemCount(int n) { m_items.resize(static_cast<size_t>(std::max(n, 0))); }

void KwBaseChart::SetItemValue(int index, double v) {
  if (index < 0 || index >= GetItemCount()) return;
  KwChartItem& item = m_items[static_cast<size_t>(index)];
  item.value = v;
  item.scaledValue = v * m_valueFactor;
  double t;
  switch (m_transformMode) {
    case kChartTransformInverse:
      t = v == 0 ? 0 : 1 / v;
      break;
    case kChartTransformSqrt:
      t = std::sqrt(v);
      break;
    case kChartTransformLn:
      t = v > 0 ? std::log(v) : 0;
      break;
    case kChartTransformLog10:
      t = v > 0 ? std::log10(v) : 0;
      break;
    default:
      t = v + m_transformParam;
      break;
  }
  // A value with no size (the root of a negative value, or no number at all) counts as
  // size 0, so it is never drawn and sorts and rounds like an empty item.
  if (std::isnan(t)) t = 0;
  item.transformedValue = t;
  item.size = m_valueFactor > 0 ? t * m_valueFactor : t;
  if (std::isnan(item.size)) item.size = 0;
}

void KwBaseChart::SetItemColor(int index, unsigned color) {
  if (index >= 0 && index < GetItemCount()) {
    m_items[static_cast<size_t>(index)].color = color;
    return;
  }
  for (KwChartItem& item : m_items) item.color = color;
}

double KwBaseChart::GetTotal(int column) const {
  double sum = 0;
  for (const KwChartItem& item : m_items) {
    switch (column) {
      case 0:
        sum += item.size;
        break;
      case 1:
        sum += item.value;
        break;
      case 2:
        sum += item.scaledValue;
        break;
      case 3:
        sum += item.transformedValue;
        break;
      default:
        return 0;
    }
  }
  return sum;
}

POINT ChartDeviceOrigin(POINT pos, int w, int h, unsigned anchor) {
  POINT o = pos;
  if (anchor & ChartAnchorCenterX)
    o.x = pos.x - w / 2;
  else if (anchor & ChartAnchorRight)
    o.x = pos.x - w;
  if (anchor & ChartAnchorCenterY)
    o.y = pos.y - h / 2;
  else if (anchor & ChartAnchorBottom)
    o.y = pos.y - h;
  return o;
}

_FPOINT ChartVectorOrigin(const _FPOINT& pos, double w, double h, unsigned anchor) {
  _FPOINT o(pos.x, pos.y - h);
  if (anchor & ChartAnchorCenterX)
    o.x = pos.x - w / 2;
  else if (anchor & ChartAnchorRight)
    o.x = pos.x - w;
  if (anchor & ChartAnchorCenterY)
    o.y = pos.y - h / 2;
  else if (anchor & ChartAnchorBottom)
    o.y = pos.y;
  return o;
}
