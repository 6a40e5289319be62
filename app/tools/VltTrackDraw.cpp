// The figures mouse tools show on the views' feedback layers (cursor mark, cross-hair, snap
// aperture, zoom rectangle, range frame), and the view port's derived conversions.
#include <algorithm>
#include <cmath>

#include "app/tools/VltTrack.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "platform/gfx/GfxTypes.h"

// ---- the view port's derived conversions ---------------------------------------------------

bool VltTrackView::WorldToDevicePt(const _FPOINT& world, POINT& device) {
  _FPOINT d;
  if (!WorldToDevice(world, d)) return false;
  device = POINT{KwRound(d.x), KwRound(d.y)};
  return true;
}

bool VltTrackView::DevicePtToWorld(const POINT& device, _FPOINT& world) {
  return DeviceToWorld(_FPOINT(device.x, device.y), world);
}

double VltTrackView::PixelsToWorldLength(double pixels, bool alongX) {
  const RECT r = GetClientRect();
  const _FPOINT c((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  _FPOINT a, b;
  if (!DeviceToWorld(c, a) || !DeviceToWorld(alongX ? _FPOINT(c.x + pixels, c.y) : _FPOINT(c.x, c.y + pixels), b))
    return 0;
  return std::hypot(b.x - a.x, b.y - a.y);
}

_FPOINT VltTrackView::PixelsToWorldSize(double pixels) {
  return _FPOINT(PixelsToWorldLength(pixels, true), PixelsToWorldLength(pixels, false));
}

double VltTrackView::WorldLengthToPixelsAtCenter(double length, bool alongX) {
  _ROTRECT rr;
  if (!GetViewRotRect(rr)) return 0;
  const _FPOINT c(rr.cx, rr.cy);
  _FPOINT a, b;
  if (!WorldToDevice(c, a) || !WorldToDevice(alongX ? _FPOINT(c.x + length, c.y) : _FPOINT(c.x, c.y + length), b))
    return 0;
  return std::hypot(b.x - a.x, b.y - a.y);
}

bool VltTrackView::GetViewExtent(_FRECT& out) {
  const RECT r = GetClientRect();
  out = _FRECT{double(r.left), double(r.top), double(r.right), double(r.bottom)};
  return r.right > r.left && r.bottom > r.top;
}

bool VltTrackView::GetViewBounds(_FRECT& out) {
  _ROTRECT rr;
  if (!GetViewRotRect(rr)) return false;
  out = rr.GetBounds();
  return true;
}

// ---- figures -------------------------------------------------------------------------------

namespace {

constexpr COLORREF kHairColor = 0x808080;

// The width of a window's sizing frame, as the classic drag rectangle draws it.
int32_t FrameWidth(int32_t dpi) { return std::max(1, KwRound(4.0 * dpi / 96)); }

void Show(VltTrackView& view, const TrackFigure& figure) {
  view.Feedback().Toggle(figure);
  view.UpdateFeedback();
}

RECT DeviceRect(VltTrackView& view, const _FPOINT& a, const _FPOINT& b, bool& ok) {
  POINT pa{}, pb{};
  ok = view.WorldToDevicePt(a, pa) && view.WorldToDevicePt(b, pb);
  return RECT{std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::max(pa.x, pb.x), std::max(pa.y, pb.y)};
}

}  // namespace

int32_t VltTrack::CursorMarkHalfSize() {
  VltMgr* project = GetMgr();
  const double size = project && project->GetSysEnv() ? project->GetSysEnv()->MarkSizes[4] : 2.5;
  return int32_t(size / 25.4 * Services().GetScreenDpi() * 2.5 / 3 + 0.5);
}

void VltTrack::DrawCursorMark(VltTrackView& target, const POINT& p) {
  COLORREF color = 0;
  if (VltMgr* project = GetMgr())
    if (RenderParams* params = VltMgr::GetDefaultRenderParams(project))
      if (const ArcPen* pen = params->GetArcPen(102, 1, nullptr)) color = pen->Color & 0xFFFFFF;
  const int32_t d = CursorMarkHalfSize();
  Show(target, TrackFigure::Polygon({{p.x - d, p.y}, {p.x, p.y - d}, {p.x + d, p.y}, {p.x, p.y + d}}, gfx::PS_SOLID, 2,
                                    color ^ 0xFFFFFF));
}

void VltTrack::DrawMarkOnViews(const _FPOINT& point, int32_t erase) {
  if (!GetDoc()) return;
  VltTrackServices& services = Services();
  const uint32_t start = services.GetTickCount();
  for (VltTrackView* v : services.GetDocumentViews())
    if (v) DrawMark(*v, point, erase);
  markVisible = erase ? 0 : 1;
  // The time spent drawing does not count as time the button was held.
  dragStartTick += services.GetTickCount() - start;
}

void VltTrack::DrawCrossHair(VltTrackView& target, const _FPOINT& point) {
  POINT p{};
  if (!target.WorldToDevicePt(point, p)) return;
  const RECT r = target.GetClientRect();
  Show(target, TrackFigure::Lines({{r.left, p.y}, {r.right, p.y}, {p.x, r.top}, {p.x, r.bottom}}, {2, 2},
                                  gfx::PS_SOLID, 1, kHairColor));
}

void VltTrack::DrawSnapCircle(VltTrackView& target, const _FPOINT& point) {
  if (snapRadius <= 0) return;
  _FPOINT d;
  if (!target.WorldToDevice(point, d)) return;
  const RECT box{KwRound(d.x - snapRadius), KwRound(d.y - snapRadius), KwRound(d.x + snapRadius) + 1,
                 KwRound(d.y + snapRadius) + 1};
  VltMgr* project = GetMgr();
  const bool ellipse = project && project->GetSysEnv() && project->GetSysEnv()->ApertureMode == 1;
  Show(target, TrackFigure::Outline(ellipse ? TrackFigure::Kind::kEllipse : TrackFigure::Kind::kRectangle, box,
                                    gfx::PS_DOT, 1, kHairColor));
}

void VltTrack::DrawZoomRect(VltTrackView& target, const _FPOINT& a, const _FPOINT& b) {
  bool ok = false;
  const RECT r = DeviceRect(target, a, b, ok);
  if (ok) Show(target, TrackFigure::DragFrame(r, FrameWidth(VltGetTrackServices().GetScreenDpi())));
}

void VltTrack::DrawRangeFrame(VltTrackView& target, const _FPOINT& centre, double width, double height) {
  POINT c{};
  if (!target.WorldToDevicePt(centre, c)) return;
  const int32_t hw = int32_t(WorldLengthToPixels(target, width, true) / 2);
  const int32_t hh = int32_t(WorldLengthToPixels(target, height, false) / 2);
  const bool thin = KwGetProfileInt(u"SystemEnvMgr", u"ThinRectHair", 0) != 0;
  Show(target, TrackFigure::DragFrame(RECT{c.x - hw, c.y - hh, c.x + hw, c.y + hh},
                                      thin ? 1 : FrameWidth(Services().GetScreenDpi())));
}

double VltTrack::WorldLengthToPixels(VltTrackView& target, double length, bool alongX) {
  _FPOINT a, b;
  if (!target.WorldToDevice(_FPOINT(0, 0), a) ||
      !target.WorldToDevice(alongX ? _FPOINT(length, 0) : _FPOINT(0, length), b))
    return 0;
  return std::hypot(b.x - a.x, b.y - a.y);
}
