#include "app/tools/VltTrackRangeOp.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/tools/VltNetRoute.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwLog.h"
#include "model/base/CoordConvert.h"
#include "model/base/CoordInfo.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "platform/gfx/GfxTypes.h"

namespace {

constexpr COLORREF kRubberColor = 0x808080;

const char16_t* const kPromptFirst0 = u"図上計測  最初の点を指定  右（終了）";
const char16_t* const kPromptNext0 = u"図上計測  次の点を指定  右（確定）　 ESC（１つ前へ）";
const char16_t* const kPromptFirst1 = u"断面計測  最初の点を指定  ESCキー（キャンセル）";
const char16_t* const kPromptNext1 = u"断面計測  次の点を指定  右（確定）   Escキー（１つ前へ）";
const char16_t* const kPromptFirst10 = u"矩形領域設定 左（最初の1点）   ESCキー（キャンセル）";
const char16_t* const kPromptNext10 = u"矩形領域設定 左（他方の1点）   ESCキー（キャンセル）";
const char16_t* const kPromptFirst11 = u"任意領域設定 左（最初の1点）   ESCキー（キャンセル）";
const char16_t* const kPromptNext11 = u"任意領域設定 左（次の1点）   ESCキー（キャンセル）";
const char16_t* const kPromptClose11 = u"任意領域設定 左（次の1点）  右（確定）  ESCキー（キャンセル）";
const char16_t* const kPromptRoad = u"道路中心線に沿っての縦断面計測 左（最初の位置）   ESCキー（キャンセル）";

void ShowFigure(VltTrackView& view, const TrackFigure& figure) {
  view.Feedback().Toggle(figure);
  view.UpdateFeedback();
}

// GeographicLib's ellipsoid of a degree system: GRS80 for the JGD datums, else Bessel.
GeographicLib::Geodesic EllipsoidOf(const CoordInfo& system) {
  if (system.IsJgd()) return GeographicLib::Geodesic(6378137.0, 1 / 298.257222101);
  return GeographicLib::Geodesic(6377397.155, 1 / 299.152813);
}

}  // namespace

// ---- profile sampling and ticks ------------------------------------------------------------

bool SampleProfile(CoordInfo& system, const std::vector<_FPOINT>& line,
                   const std::function<bool(const _FPOINT&, double&)>& heightAt, double interval,
                   int32_t maxSamples, MeasureProfile& out) {
  out = MeasureProfile{};
  if (line.size() < 2 || interval <= 0 || maxSamples < 2) return false;
  std::vector<double> lengths(line.size() - 1);
  double total = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    double d = 0;
    if (system.IsDegree()) system.Distance2(line[i], line[i + 1], &d, CoordInfo::kMeasureOnEllipsoid);
    else d = KwDistance2D(line[i], line[i + 1]);
    lengths[i] = d;
    total += d;
  }
  if (!(total > 0)) return false;
  // Widened so that the samples from 0 to the end fit the budget.
  if (total / interval + 1 > maxSamples) interval = total / (maxSamples - 1);
  out.interval = interval;
  const auto count = static_cast<size_t>(std::floor(total / interval + 1e-9)) + 1;
  size_t segment = 0;
  double segmentStart = 0;
  bool anyHeight = false;
  for (size_t k = 0; k <= count; ++k) {
    double at = k < count ? double(k) * interval : total;
    if (k == count && count > 0 && std::fabs(double(count - 1) * interval - total) < 1e-9) break;
    at = std::min(at, total);
    while (segment + 1 < lengths.size() && segmentStart + lengths[segment] < at) segmentStart += lengths[segment++];
    const double g = lengths[segment] > 0 ? std::clamp((at - segmentStart) / lengths[segment], 0.0, 1.0) : 0.0;
    const _FPOINT& a = line[segment];
    const _FPOINT& b = line[segment + 1];
    const _FPOINT p(a.x + (b.x - a.x) * g, a.y + (b.y - a.y) * g);
    double h = std::numeric_limits<double>::quiet_NaN();
    if (heightAt && heightAt(p, h)) anyHeight = true;
    else h = std::numeric_limits<double>::quiet_NaN();
    out.points.push_back(p);
    out.distances.push_back(at);
    out.heights.push_back(h);
  }
  return anyHeight;
}

std::vector<std::pair<POINT, POINT>> MeasureScaleTicks(POINT a, POINT b, double length) {
  std::vector<std::pair<POINT, POINT>> ticks;
  const int32_t dx = b.x - a.x, dy = b.y - a.y;
  const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
  const auto budget = static_cast<int32_t>(d / 24);
  if (length < 1 || d <= 0) return ticks;
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", length);
  const int32_t digits = static_cast<int32_t>(std::char_traits<char>::length(text));
  const int32_t lead = text[0] - '0';
  const double unit = std::pow(10.0, digits - 1);
  double step = 0;
  int32_t period = 0;
  if (lead * 10 < budget) step = unit / 10, period = 10;
  else if (lead * 5 < budget) step = unit / 5, period = 5;
  else if (lead * 2 < budget) step = unit / 2, period = 2;
  else if (lead < budget) step = unit, period = 2;
  else return ticks;
  const double nx = dy / d, ny = -dx / d;
  for (int32_t i = 0;; ++i) {
    const double g = i * step / length;
    if (g > 1) break;
    const auto cx = static_cast<int32_t>((1 - g) * a.x + g * b.x);
    const auto cy = static_cast<int32_t>((1 - g) * a.y + g * b.y);
    const double h = i % period == 0 ? 12 : 8;
    ticks.push_back({POINT{static_cast<int32_t>(cx + h * nx), static_cast<int32_t>(cy + h * ny)},
                     POINT{static_cast<int32_t>(cx - h * nx), static_cast<int32_t>(cy - h * ny)}});
  }
  return ticks;
}

// ---- the tool ------------------------------------------------------------------------------

VltTrackRangeOp::VltTrackRangeOp() : VltTrack(0) {
  settings.Load();
  displayFlags = settings.DisplayFlags();
}

VltTrackRangeOp::~VltTrackRangeOp() = default;

const KwRuntimeClass& VltTrackRangeOp::ClassVltTrackRangeOp() {
  static const KwRuntimeClass info{u"VltTrackRangeOp", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackRangeOp>(); }};
  return info;
}

void VltTrackRangeOp::ShowModePrompt(bool first) {
  switch (mode) {
    case 0: SetStatusText(first ? kPromptFirst0 : kPromptNext0); break;
    case 1: SetStatusText(first ? kPromptFirst1 : kPromptNext1); break;
    case 10: SetStatusText(first ? kPromptFirst10 : kPromptNext10); break;
    case 11: SetStatusText(first ? kPromptFirst11 : kPromptNext11); break;
    default: SetStatusText(kPromptRoad); break;
  }
}

void VltTrackRangeOp::Begin() {
  points.clear();
  switch (mode) {
    case 1: displayFlags = 3; break;
    case 21: displayFlags = 1; break;
    case 22:
      if (!BeginNetwork()) {
        Cancel();
        return;
      }
      displayFlags = 1;
      break;
    default: break;
  }
  ShowModePrompt(true);
  if ((mode == 0 || mode == 1 || mode == 21 || mode == 22) && GetMgr()) {
    window = Services().CreateMeasureWindow(displayFlags);
    if (window) {
      m_windowCreated = true;
      for (int32_t row = 0; row < 3; ++row) {
        window->SetRowLabel(row, kMeasureRowLabels[row]);
        window->SetRowValue(row, KwString());
      }
      Services().ActivateMainFrame();
    }
  }
  VltTrack::Begin();
}

void VltTrackRangeOp::CloseWindow() {
  if (!window) return;
  if (window->IsWindow()) window->Destroy();
  window.reset();
}

void VltTrackRangeOp::EndCapture() {
  if (captured && captureView) captureView->ReleaseCapture();
  CloseWindow();
  VltTrack::EndCapture();
}

void VltTrackRangeOp::OnMouseMove(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  if (m_windowCreated && (!window || !window->IsWindow())) {
    Cancel();
    return;
  }
  VltTrack::OnMouseMove(v, flags, point);
}

void VltTrackRangeOp::AddPoint(VltTrackView& v, uint32_t flags, const _FPOINT& point, bool& accepted) {
  accepted = false;
  DrawMarkOnViews(curPoint, 1);
  _FPOINT p = point;
  if (flags & MK_SHIFT) {
    if (!SnapPoint(v, p, kSnapKinds, 2, nullptr)) {
      DrawMarkOnViews(curPoint, 0);
      return;
    }
  }
  curPoint = p;
  points.push_back(p);
  if (state == 0) firstPoint = p;
  accepted = true;
}

void VltTrackRangeOp::OnLButtonDown(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  bool accepted = false;
  AddPoint(v, flags, point, accepted);
  if (!accepted) return;
  switch (mode) {
    case 0:
    case 1:
      ShowModePrompt(false);
      state = 1;
      break;
    case 10:
      if (points.size() >= 2) {
        FinishRect();
        return;
      }
      ShowModePrompt(false);
      state = 1;
      break;
    case 11:
      SetStatusText(points.size() < 3 ? kPromptNext11 : kPromptClose11);
      state = 1;
      break;
    case 21:
      PickRoadLayer(v, curPoint);
      if (IsEnded()) return;
      break;
    case 22:
      PickRoadNetwork(v, point);
      if (IsEnded()) return;
      break;
    default: break;
  }
  if (!IsEnded()) DrawMarkOnViews(curPoint, 0);
}

void VltTrackRangeOp::OnRButtonDown(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  DrawMarkOnViews(curPoint, 1);
  if (flags & MK_SHIFT) {
    _FPOINT p = point;
    if (SnapPoint(v, p, kSnapKinds, 2, nullptr)) curPoint = p;
  }
  DrawMarkOnViews(curPoint, 0);
}

void VltTrackRangeOp::OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT&) {
  switch (mode) {
    case 0:
    case 1:
      if (state == 1) {
        DrawMarkOnViews(curPoint, 1);
        Finish();
      } else {
        Cancel();
      }
      break;
    case 11:
      if (points.size() >= 3) FinishFreeRange();
      else StepBack();
      break;
    default: StepBack(); break;
  }
}

void VltTrackRangeOp::OnLButtonDblClk(VltTrackView&, uint32_t, const _FPOINT&) {
  // The second press of the double click has added its point already.
  if (!points.empty()) {
    if (markVisible) DrawMarkOnViews(curPoint, 1);
    points.pop_back();
    if (!markVisible) DrawMarkOnViews(curPoint, 0);
  }
  switch (mode) {
    case 0:
    case 1:
      if (state == 1) {
        DrawMarkOnViews(curPoint, 1);
        Finish();
      } else {
        Cancel();
      }
      break;
    case 10: StepBack(); break;
    case 11:
      if (points.size() >= 3) FinishFreeRange();
      else StepBack();
      break;
    default: break;
  }
}

void VltTrackRangeOp::StepBack() {
  if (points.empty()) {
    Cancel();
    return;
  }
  DrawMarkOnViews(curPoint, 1);
  const _FPOINT removed = points.back();
  points.pop_back();
  if (!points.empty()) {
    state = 1;
    if (mode == 0 || mode == 1) ShowModePrompt(false);
  } else {
    state = 0;
    if (mode == 0 || mode == 1) ShowModePrompt(true);
  }
  curPoint = removed;
  DrawMarkOnViews(curPoint, 0);
  if (VltTrackView* v = eventView ? eventView : view) {
    POINT device{};
    if (v->WorldToDevicePt(removed, device)) v->WarpPointer(v->ClientToScreen(device));
  }
}

// ---- measuring -----------------------------------------------------------------------------

VltTrackRangeOp::Values VltTrackRangeOp::Measure(const _FPOINT& cursor) {
  Values values;
  VltLayer* current = GetEditLayer();
  if (!current || points.empty()) return values;
  CoordInfo& system = *current;
  if (system.IsDegree()) {
    // Ground values on the ellipsoid: geodesic lengths and the geodesic area of the ring.
    double fixed = 0;
    system.PolylineLength(points.data(), points.size(), &fixed, nullptr, CoordInfo::kMeasureOnEllipsoid);
    system.Distance2(cursor, points.back(), &values.section, CoordInfo::kMeasureOnEllipsoid);
    values.total = fixed + values.section;
    if (points.size() >= 2) {
      GeographicLib::PolygonArea ring(EllipsoidOf(system));
      for (const _FPOINT& p : points) ring.AddPoint(p.y, p.x);
      ring.AddPoint(cursor.y, cursor.x);
      double perimeter = 0, area = 0;
      ring.Compute(false, true, perimeter, area);
      values.area = std::fabs(area);
    }
    return values;
  }
  KwArray<_FPOINT> ring;
  for (const _FPOINT& p : points) ring.Add(p);
  ring.Add(cursor);
  values.total = PolylineLength2D(ring);
  values.section = KwDistance2D(points.back(), cursor);
  ring.Add(ring[0]);
  values.area = std::fabs(KwPolygonArea(ring));
  return values;
}

void VltTrackRangeOp::DrawMark(VltTrackView& v, const _FPOINT& c, int32_t erase) {
  VltMgr* project = GetMgr();
  if (state == 0 || points.empty()) {
    const VltSysEnv* env = project ? project->GetSysEnv() : nullptr;
    if (env && env->CrossHair1) DrawCrossHair(v, c);
    return;
  }
  if (mode == 10) {
    DrawZoomRect(v, points.front(), c);
    return;
  }
  std::vector<POINT> line;
  POINT d{};
  if (!v.WorldToDevicePt(c, d)) return;
  line.push_back(d);
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    POINT q{};
    v.WorldToDevicePt(*it, q);
    line.push_back(q);
  }
  if (mode == 0 && points.size() >= 2 && (displayFlags & 4)) line.push_back(d);
  const int32_t width = settings.rubber;
  const int32_t count = static_cast<int32_t>(line.size());
  ShowFigure(v, TrackFigure::Lines(std::move(line), {count}, width > 1 ? gfx::PS_SOLID : gfx::PS_DOT,
                                   width > 1 ? width : 1, kRubberColor));
  const Values values = Measure(c);
  if (settings.tick) {
    POINT a{};
    v.WorldToDevicePt(points.back(), a);
    std::vector<POINT> tickPoints;
    for (const auto& [p, q] : MeasureScaleTicks(a, d, values.section)) {
      tickPoints.push_back(p);
      tickPoints.push_back(q);
    }
    if (!tickPoints.empty()) {
      std::vector<int32_t> counts(tickPoints.size() / 2, 2);
      ShowFigure(v, TrackFigure::Lines(std::move(tickPoints), std::move(counts), gfx::PS_SOLID, 1, kRubberColor));
    }
  }
  if (erase || !(mode == 0 || mode == 1 || mode == 21 || mode == 22)) return;
  if (!window || !window->IsWindow() || !project) return;
  KwString text;
  const size_t n = points.size();
  if ((displayFlags & 1) && n >= 1) {
    window->SetRowLabel(0, kMeasureRowLabels[0]);
    window->SetRowValue(0, project->FormatLength(text, values.section, 3));
  }
  if ((displayFlags & 2) && n >= 2) {
    window->SetRowLabel(1, kMeasureRowLabels[1]);
    window->SetRowValue(1, project->FormatLength(text, values.total, 3));
  }
  if ((displayFlags & 4) && n >= 2) {
    window->SetRowLabel(2, kMeasureRowLabels[2]);
    window->SetRowValue(2, project->FormatArea(text, values.area, 3));
  }
}

// ---- finishing -----------------------------------------------------------------------------

void VltTrackRangeOp::Finish() {
  switch (mode) {
    case 0:
      ShowModePrompt(true);
      Services().AddMeasureShape((displayFlags & 4) ? 1 : 0, points);
      Services().RedrawViews(0);
      break;
    case 1: FinishCrossSection(); return;
    case 10: FinishRect(); return;
    case 11: FinishFreeRange(); return;
    default: break;
  }
  state = 0;
  points.clear();
}

void VltTrackRangeOp::FinishRect() {
  if (points.size() >= 2) {
    const _FPOINT& a = points[0];
    const _FPOINT& b = points[1];
    Services().AddMeasureRect(
        _FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    Services().RedrawViews(0);
  }
  points.clear();
  state = 0;
  Cancel();
}

void VltTrackRangeOp::FinishFreeRange() {
  if (!points.empty()) {
    points.push_back(points.front());
    Services().AddMeasureShape(1, points);
    Services().RedrawViews(0);
  }
  points.clear();
  state = 0;
  Cancel();
}

bool VltTrackRangeOp::MakeProfile(const std::vector<_FPOINT>& line, int32_t overlayKind) {
  VltMgr* project = GetMgr();
  VltLayer* current = GetEditLayer();
  VltProfilePort* port = Services().GetProfilePort();
  if (!project || !current || !port || !port->HasElevation(*project)) return false;
  MeasureProfile profile;
  auto height = [&](const _FPOINT& p, double& h) { return port->HeightAt(*project, p, h); };
  if (!SampleProfile(*current, line, height, kProfileInterval, kProfileMaxSamples, profile)) return false;
  Services().AddMeasureShape(overlayKind, line);
  Services().RedrawViews(0);
  return port->ShowCrossSection(*project, profile);
}

void VltTrackRangeOp::FinishCrossSection() {
  Services().BeginWaitProgress();
  MakeProfile(points, 0);
  Services().EndWaitProgress();
  points.clear();
  state = 0;
  Cancel();
}
