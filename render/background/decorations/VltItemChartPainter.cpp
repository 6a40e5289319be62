#include "render/background/decorations/VltItemChartPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "foundation/KwProfile.h"
#include "geometry/core/RectOutcode.h"
#include "graphics/arrow/ArcArrow.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/style/VltCmyk.h"
#include "model/base/VltChartDef.h"
#include "platform/gfx/DC.h"
#include "render/label/VltTextPainter.h"

namespace {
constexpr int32_t kNoOutline = 5;
constexpr int32_t kMaxChartPixels = 30000;
}  // namespace

void VltItemChartPainter::Build(const VltChartDef& def, int32_t dpi, double sizeFactor, double ratio,
                                double rotationDeg, const _LRECT* screen) {
  m_dpi = dpi;
  m_sizeFactor = sizeFactor;
  m_ratio = ratio;
  m_contain = screen ? 1 : 0;
  m_containRect = screen ? *screen : _LRECT{};
  const double a = rotationDeg * std::numbers::pi / 180;
  m_sin = std::sin(a);
  m_cos = std::cos(a);
  const double f = sizeFactor / 25.4 * dpi;  // device pixels per millimetre

  const int32_t outlineStyle = def.Outline == 0 ? kNoOutline : int32_t(gfx::PS_SOLID);
  m_outline = gfx::LogPen{};
  m_outline.style = uint32_t(outlineStyle);
  m_outline.width = int(def.OutlineWidth * f);
  m_outline.brush.style = gfx::BS_SOLID;
  m_outline.brush.color = def.OutlineColor;

  m_style = VltPenState{};
  m_style.style = outlineStyle;
  m_style.color = def.OutlineColor;
  m_style.cmyk = int32_t(VltRgbToCmyk(def.OutlineColor));
  m_style.width = def.OutlineWidth * sizeFactor;
  m_style.source = 0;
  m_style.pen = ArcPen{};
  m_style.pen.Style = uint32_t(outlineStyle);
  m_style.pen.Color = def.OutlineColor;
  m_style.pen.Width = float(m_style.width);

  const int itemCount = int(def.Labels.size());
  auto colour = [&](KwBaseChart& chart) {
    for (int i = 0; i < chart.GetItemCount(); ++i)
      chart.SetItemColor(i, size_t(i) < def.Colors.size() ? def.Colors[size_t(i)] : 0u);
  };
  if (def.Kind == VltChartDef::kPie) {
    m_pie = std::make_unique<KwPieChart>();
    m_pie->outlineInSize = KwGetProfileInt(u"PaintChart", u"Compat", 0);
    m_pie->SetFixedSize(def.PieFixedSize);
    m_pie->SetSortMode(def.PieSortMode);
    m_pie->SetItemCount(itemCount);
    m_pie->SetOutlinePen(m_outline);
    m_pie->SetStyleRecord(m_style);
    m_pie->SetStartAngle(def.PieStartAngle);
    m_pie->SetView3D(def.Depth3D * f, def.PieTilt, def.Factor3D);
    colour(*m_pie);
    m_pie->SetValueFactor(def.ValueFactor * f);
    m_pie->SetReferenceSize(def.PieRefSize, def.PieRefValue, f);
    m_pie->SetValueTransform(def.TransformMode, def.TransformParam);
  } else if (def.Kind == VltChartDef::kBar) {
    m_bar = std::make_unique<KwBarChart>();
    m_bar->SetItemCount(itemCount);
    m_bar->SetOutlinePen(m_outline);
    m_bar->SetStyleRecord(m_style);
    // The depth runs at 45 degrees, so its drawn length is shortened by the diagonal.
    m_bar->SetView3D(def.Depth3D * f / std::numbers::sqrt2, def.Factor3D);
    m_bar->SetBarSize(def.BarWidth * f, def.BarGap * f);
    colour(*m_bar);
    m_bar->SetValueFactor(def.ValueFactor * f);
    m_bar->SetValueTransform(def.TransformMode, def.TransformParam);
    m_bar->SetHorizontal(def.BarHorizontal);
    m_bar->SetAllowNegative(1);
    m_bar->SetBarStyle(def.BarStyle);
    m_bar->SetStacked(def.BarStacked);
  }
}

KwBaseChart* VltItemChartPainter::Chart() const {
  if (m_pie) return m_pie.get();
  return m_bar.get();
}

void VltItemChartPainter::SetValue(int32_t index, double value) {
  if (KwBaseChart* chart = Chart()) chart->SetItemValue(index, value);
}

void VltItemChartPainter::FreeCharts() {
  m_pie.reset();
  m_bar.reset();
  m_frame.DeleteRegion();
}

POINT VltItemChartPainter::DeviceOffset(double x, double y, bool fixed) const {
  const double s = fixed ? 1.0 : m_ratio;
  const double rx = x * m_cos - y * m_sin, ry = x * m_sin + y * m_cos;
  return POINT{KwRound(rx / 25.4 * m_dpi * s), -KwRound(ry / 25.4 * m_dpi * s)};
}

bool VltItemChartPainter::Box(POINT at, const uint8_t* record, uint8_t align, LabelBoxStyle& box, POINT& topLeft,
                              SIZE& size) {
  if (!record) return false;
  box = ReadLabelBoxStyle(record);
  if (box.size != LabelBoxStyle::kSize) return false;
  m_frame.SetBoxStyle(nullptr, box);
  m_frame.SetScale(m_sizeFactor);
  POINT offset{0, 0};
  if (box.pointCount > 0 && (box.offsetX[0] != 0 || box.offsetY[0] != 0))
    offset = DeviceOffset(box.offsetX[0], box.offsetY[0], box.fixedSize != 0);
  size = SIZE{0, 0};
  if (KwBaseChart* chart = Chart()) chart->GetSize(size);
  topLeft = POINT{at.x + offset.x, at.y + offset.y};
  if (align & ChartAnchorCenterX)
    topLeft.x -= size.cx / 2;
  else if (align & ChartAnchorRight)
    topLeft.x -= size.cx;
  if (align & ChartAnchorCenterY)
    topLeft.y -= size.cy / 2;
  else if (align & ChartAnchorBottom)
    topLeft.y -= size.cy;
  return true;
}

int32_t VltItemChartPainter::GetBounds(RECT& out, POINT at, const uint8_t* record, uint8_t align) {
  LabelBoxStyle box;
  POINT p;
  SIZE s;
  if (!Box(at, record, align, box, p, s)) return 0;
  out = RECT{p.x, p.y, p.x + s.cx, p.y + s.cy};
  return s.cx > 3 && s.cy > 3 ? 1 : 0;
}

int32_t VltItemChartPainter::DrawChart(gfx::DC* dc, KwGdiContext* gdip, POINT at, const uint8_t* record,
                                       uint8_t align) {
  LabelBoxStyle box;
  POINT p;
  SIZE s;
  if (!Box(at, record, align, box, p, s)) return 0;
  m_frame.SetGdiContext(gdip);
  if (s.cx <= 3 || s.cy <= 3 || s.cx >= kMaxChartPixels || s.cy >= kMaxChartPixels) return 0;
  // Bottom-left, top-left, top-right, bottom-right and bottom-left again.
  POINT quad[5] = {{p.x, p.y + s.cy}, {p.x, p.y}, {p.x + s.cx, p.y}, {p.x + s.cx, p.y + s.cy}, {p.x, p.y + s.cy}};
  if (m_contain)
    for (int i = 0; i < 4; ++i)
      if (PointRectOutcodeInt(quad[i].x, quad[i].y, m_containRect) != 0) return 0;
  ScaleQuad(quad, 1.05, quad);
  if (box.margin > 0) ExpandQuad(quad, box.margin * m_sizeFactor / 25.4 * m_dpi, quad);
  quad[4] = quad[0];

  const int n = std::clamp(box.pointCount, 0, 4);
  const bool leader = n > 0 && (box.offsetX[0] != 0 || box.offsetY[0] != 0) && (box.leaderPenStyle & 0xF) != 5;
  if (leader) {
    const double px = m_dpi / 25.4 * m_sizeFactor;  // leader and arrow sizes follow the chart's size
    const int lw = std::max(1, KwRound(box.leaderWidth * px));
    gfx::Pen oldPen;
    std::optional<gfx::Region> region, savedClip;
    if (dc) {
      gfx::LogBrush solid;
      solid.style = gfx::BS_SOLID;
      solid.color = box.leaderColor;
      oldPen = dc->SelectObject(gfx::Pen::CreateExt(uint32_t(box.leaderPenStyle), lw, solid));
    }
    m_leader[0] = AttachPoint(quad, align);
    if (dc) {
      // The leader stays off the box: the frame's area is cut out of the clip meanwhile.
      m_frame.SetCollectRegion(1);
      m_frame.Draw(*dc, quad + 1, m_dpi);
      m_frame.SetCollectRegion(0);
      region = m_frame.TakeRegion();
      if (region) {
        savedClip = dc->GetClipRegion();
        dc->SelectClipRgn(&*region, gfx::RGN_DIFF);
      }
      dc->MoveTo(m_leader[0].x, m_leader[0].y);
    }
    for (int i = 1; i < n; ++i) {
      const POINT d = DeviceOffset(box.offsetX[i], box.offsetY[i], box.fixedSize != 0);
      m_leader[i] = POINT{at.x + d.x, at.y + d.y};
      if (dc) dc->LineTo(m_leader[i].x, m_leader[i].y);
    }
    m_leader[n] = at;
    if (dc) {
      dc->LineTo(at.x, at.y);
      // The caller's own clip comes back, not merely none.
      if (region) dc->SelectClipRgn(savedClip ? &*savedClip : nullptr, gfx::RGN_COPY);
      dc->SelectObject(oldPen);
      if (box.arrowCode != 0 && box.arrowSize > 0) {
        ArcArrow arrow(box.arrowCode, box.leaderColor, double(lw));
        if (gdip) arrow.SetGdiContext(gdip->Graphics());
        const POINT& tail = box.arrowAtAnchor ? m_leader[n - 1] : m_leader[1];
        const POINT& tip = box.arrowAtAnchor ? m_leader[n] : m_leader[0];
        arrow.Draw(dc, box.arrowSize * px, tail.x, tail.y, tip.x, tip.y, 0, -(box.leaderWidth * px));
      }
    }
  }
  if (!dc) return 1;
  m_frame.Draw(*dc, quad + 1, m_dpi);
  KwBaseChart* chart = Chart();
  if (!chart) return 0;
  const POINT centre{(quad[0].x + quad[2].x) / 2, (quad[0].y + quad[2].y) / 2};
  chart->Draw(dc, gdip ? gdip->Graphics() : nullptr, centre, ChartAnchorCenterX | ChartAnchorCenterY);
  return 1;
}
