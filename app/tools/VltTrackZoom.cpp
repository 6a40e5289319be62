#include "app/tools/VltTrackZoom.h"

#include <cairo.h>

#include <cmath>

#include "app/shell/SysEnv.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwLog.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "model/render/VltDispMode.h"
#include "platform/gfx/Bitmap.h"
#include "ui/base/KwResourceImages.h"

namespace {

bool IsRangeMode(int32_t mode) { return mode >= 10 && mode <= 12; }

KwString RangePrompt(int32_t mode, bool started) {
  switch (mode) {
    case 10: return started ? u"コピー領域指定　左（確定位置）　右（終了）" : u"コピー領域指定　左（始点位置）　右（終了）";
    case 11: return started ? u"印刷領域指定　左（確定位置）　右（終了）" : u"印刷領域指定　左（始点位置）　右（終了）";
    default:
      return started ? u"地理院地図タイル画像エクスポート領域指定　左（確定位置）矢印キー（→←↑↓）で画面をスクロール"
                     : u"地理院地図タイル画像エクスポート領域指定　左（始点位置）矢印キー（→←↑↓）で画面をスクロール";
  }
}

constexpr uint32_t kCursorZoomIn = 9301;
constexpr uint32_t kCursorZoomOut = 9302;
// A drag shorter than this many pixels in a direction is a click.
constexpr double kClickPixels = 4;

bool DevicePoints(VltTrackView& view, const _FPOINT& a, const _FPOINT& b, _FPOINT& da, _FPOINT& db) {
  return view.WorldToDevice(a, da) && view.WorldToDevice(b, db);
}

}  // namespace

VltTrackZoom::VltTrackZoom() : VltTrack(3) {}

VltTrackZoom::~VltTrackZoom() = default;

const KwRuntimeClass& VltTrackZoom::ClassVltTrackZoom() {
  static const KwRuntimeClass info{u"VltTrackZoom", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackZoom>(); }};
  return info;
}

VltTrackView* VltTrackZoom::View() { return eventView ? eventView : view; }

void VltTrackZoom::Prompt(uint32_t id, const char16_t* fallback) {
  if (id) ShowResourceMessage(id, 0);
  else SetStatusText(fallback);
}

void VltTrackZoom::Begin() {
  VltTrack::Begin();
  VltTrackView* v = View();
  const int32_t count = GetArgCount();
  if (mode == 0 || mode == 1) oneShot = !(count == 1 && GetArg(0) == u"repeat");
  else if (mode == 2) oneShot = count >= 1 && GetArg(0) == u"One";
  if (mode > 12) {
    // The flood simulation pick needs the height meshes' flood fill, which the program lacks.
    KwLogWriteLine("zoom tool: mode " + std::to_string(mode) + " is not available");
    Cancel();
    return;
  }
  if (count >= 2) {
    start = curPoint = GetArgPoint(0);
    state = 1;
    if (mode == 1) {
      Apply(start, start);
      return;
    }
    if (mode == 2) {
      Apply(start, start);
      Cancel();
      return;
    }
    if (mode == 5 && count < 4) {
      oneShot = true;
      if (v && v->GetWebZoomLevel() < 4) mode = 3;
    }
  }
  if (count >= 4) {
    Apply(start, GetArgPoint(2));
    if (mode == 0 || mode == 5 || IsEnded()) return;
  }
  switch (mode) {
    case 0:
      Prompt(state == 1 ? 54210 : 53990, nullptr);
      cursor = kCursorZoomIn;
      break;
    case 1:
      Prompt(53991, nullptr);
      cursor = kCursorZoomOut;
      break;
    case 2: Prompt(53992, nullptr); break;
    case 3:
      cursor = IDC_SIZEALL;
      if (!oneShot) SetStatusText(u"ドラッグによる表示領域移動処理中　右（終了）");
      if (v) m_picture = v->GetBackBuffer();
      break;
    case 4:
      cursor = IDC_ARROW;
      if (v) v->GetViewRotRect(prepared);
      break;
    case 5: {
      cursor = IDC_SIZEALL;
      Prompt(53993, nullptr);
      // Live panning of a whole-world view in degrees redraws far too much: not offered.
      _FRECT bounds;
      VltLayer* layer = GetEditLayer();
      if (v && layer && layer->IsDegree() && v->GetViewBounds(bounds) &&
          (bounds.maxx - bounds.minx > 360 || bounds.maxy - bounds.miny > 180)) {
        Cancel();
        return;
      }
      if (VltDispMode* dispMode = v ? v->GetDispMode() : nullptr) {
        savedIndirect = dispMode->Block()[DispModeBlockAt::IndirectDraw];
        dispMode->Block()[DispModeBlockAt::IndirectDraw] = 1;
      } else if (VltMgr* project = GetMgr(); project && project->GetDispMode()) {
        savedIndirect = project->GetDispMode()->Block()[DispModeBlockAt::IndirectDraw];
        project->GetDispMode()->Block()[DispModeBlockAt::IndirectDraw] = 1;
      }
      break;
    }
    case 10:
    case 11:
    case 12:
      cursor = IDC_ARROW;
      SetStatusText(RangePrompt(mode, state == 1));
      break;
    default: break;
  }
  if (v) v->UpdateCursor();
  if (state == 1) SetCapture(true);
  dragStartTick = Services().GetTickCount();
}

void VltTrackZoom::EndCapture() {
  SetStatusText(KwString());
  if (mode == 5) {
    VltTrackView* v = View();
    VltDispMode* dispMode = v ? v->GetDispMode() : nullptr;
    if (!dispMode)
      if (VltMgr* project = GetMgr()) dispMode = project->GetDispMode();
    if (dispMode) dispMode->Block()[DispModeBlockAt::IndirectDraw] = savedIndirect;
  }
  if (m_pictureShown)
    if (VltTrackView* v = View()) v->SetOverlayImage(nullptr);
  m_pictureShown = false;
  m_picture.reset();
  VltTrack::EndCapture();
}

void VltTrackZoom::OnEscape() {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  if (mode == 3 || mode == 5) {
    if (VltTrackView* v = View()) {
      if (m_pictureShown) v->SetOverlayImage(nullptr);
      m_pictureShown = false;
      moving = true;
      v->Redraw(1);
      moving = false;
    }
  }
  Cancel();
}

void VltTrackZoom::OnEnterKey(const char16_t*, int32_t, int32_t) {
  // The range modes take the whole visible map.
  if (!IsRangeMode(mode)) return;
  VltTrackView* v = View();
  _FRECT bounds;
  if (!v || !v->GetViewBounds(bounds)) return;
  Apply(_FPOINT(bounds.minx, bounds.miny), _FPOINT(bounds.maxx, bounds.maxy));
}

void VltTrackZoom::OnMouseMove(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  // A drag whose release was lost ends with the next plain move.
  if (mode == 5 && !(flags & (MK_LBUTTON | MK_MBUTTON))) state = 0;
  centring = false;
  VltTrack::OnMouseMove(v, flags, point);
}

void VltTrackZoom::OnLButtonDown(VltTrackView&, uint32_t, const _FPOINT& point) {
  dragStartTick = Services().GetTickCount();
  switch (mode) {
    case 0:
    case 3:
    case 5:
    case 10:
    case 11:
    case 12:
      if (state == 0) {
        start = curPoint = point;
        state = 1;
        if (mode == 0) Prompt(54210, nullptr);
        else if (IsRangeMode(mode)) SetStatusText(RangePrompt(mode, true));
        else SetStatusText(u"ドラッグによる表示領域移動処理中　右（終了）");
        SetCapture(true);
        return;
      }
      if (markVisible) DrawMarkOnViews(curPoint, 1);
      Apply(start, point);
      return;
    case 1:
    case 2:
    case 4:
      if (markVisible) DrawMarkOnViews(curPoint, 1);
      Apply(point, point);
      if (mode == 2 && oneShot && !IsEnded()) Cancel();
      return;
    default: return;
  }
}

void VltTrackZoom::OnLButtonUp(VltTrackView&, uint32_t, const _FPOINT& point) {
  if ((mode != 0 && mode != 3 && mode != 5 && !IsRangeMode(mode)) || state != 1) return;
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  Apply(start, point);
}

void VltTrackZoom::MoveBy(VltTrackView& v, const _FPOINT& a, const _FPOINT& b) {
  // The picture moves rigidly on the screen, so the new centre is the world point under the
  // client centre shifted back by the device offset; that holds for every display transform
  // (plain or Web Mercator) the view draws with.
  _FPOINT da, db;
  if (!DevicePoints(v, a, b, da, db)) return;
  const RECT client = v.GetClientRect();
  const _FPOINT centre((client.left + client.right) / 2.0 - (db.x - da.x), (client.top + client.bottom) / 2.0 - (db.y - da.y));
  _FPOINT world;
  if (v.DeviceToWorld(centre, world)) v.MoveTo(world, true);
}

void VltTrackZoom::Apply(const _FPOINT& a, const _FPOINT& b) {
  VltTrackView* v = View();
  if (!v) {
    Cancel();
    return;
  }
  switch (mode) {
    case 0: {
      state = 0;
      _FPOINT da, db;
      if (!DevicePoints(*v, a, b, da, db)) break;
      _ROTRECT rect;
      if (!v->GetViewRotRect(rect)) break;
      if (std::fabs(da.x - db.x) < kClickPixels || std::fabs(da.y - db.y) < kClickPixels) {
        double step = GetSysEnvZoomStep();
        if (step <= 1) step = 2;
        rect.cx = (a.x + b.x) / 2;
        rect.cy = (a.y + b.y) / 2;
        rect.width /= step;
        rect.height /= step;
        double denominator = 0;
        if (v->GetScale(denominator) && v->SetToolViewRect(rect, 0, 0)) {
          v->SetToolScale(denominator / step);
          v->Redraw(1);
        }
      } else {
        _ROTRECT box;
        box.cx = (a.x + b.x) / 2;
        box.cy = (a.y + b.y) / 2;
        box.width = std::fabs(a.x - b.x);
        box.height = std::fabs(a.y - b.y);
        box.angle = 0;
        double denominator = 0;
        if (v->SetToolViewRect(box, 1, 0) && v->GetScale(denominator)) {
          v->SetToolScale(denominator);
          v->Redraw(1);
        }
      }
      break;
    }
    case 1: {
      _ROTRECT rect;
      if (!v->GetViewRotRect(rect)) break;
      rect.cx = a.x;
      rect.cy = a.y;
      rect.width *= 2.5;
      rect.height *= 2.5;
      if (v->SetToolViewRect(rect, 1, 0)) v->Redraw(1);
      break;
    }
    case 2: {
      centring = true;
      v->MoveTo(a, true);
      v->Redraw(1);
      curPoint = a;
      POINT device{};
      if (v->WorldToDevicePt(a, device)) v->WarpPointer(v->ClientToScreen(device));
      state = 0;
      return;
    }
    case 3:
    case 5: {
      _FPOINT da, db;
      if (m_pictureShown) v->SetOverlayImage(nullptr);
      m_pictureShown = false;
      if (DevicePoints(*v, a, b, da, db) &&
          !(std::fabs(da.x - db.x) < kClickPixels && std::fabs(da.y - db.y) < kClickPixels))
        MoveBy(*v, a, b);
      if (mode == 3) {
        v->Redraw(0);
      } else {
        moving = true;
        v->Redraw(1);
        moving = false;
      }
      break;
    }
    case 10:
    case 11:
    case 12: ApplyRange(a, b); break;
    case 4:
      prepared.cx = a.x;
      prepared.cy = a.y;
      if (v->SetToolViewRect(prepared, 0, 0)) v->Redraw(0);
      break;
    default: break;
  }
  state = 0;
  if (oneShot || (mode != 0 && mode != 1)) Cancel();
  else SetCapture(false);
}

void VltTrackZoom::ShowDraggedPicture(VltTrackView& v, const _FPOINT& cursorPoint) {
  if (!m_picture || m_picture->IsNull()) return;
  _FPOINT da, db;
  if (!DevicePoints(v, start, cursorPoint, da, db)) return;
  const int dx = int(std::lround(db.x - da.x)), dy = int(std::lround(db.y - da.y));
  // The uncovered strips are white and the picture sits at the offset.
  auto moved = std::make_shared<gfx::Bitmap>(m_picture->Width(), m_picture->Height(), gfx::BitmapFormat::Rgb24);
  cairo_t* cr = cairo_create(moved->Surface());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, m_picture->Surface(), dx, dy);
  cairo_paint(cr);
  cairo_destroy(cr);
  moved->MarkDirty();
  v.SetOverlayImage(std::move(moved));
  m_pictureShown = true;
  v.UpdateFeedback();
}

void VltTrackZoom::DrawMark(VltTrackView& v, const _FPOINT& point, int32_t erase) {
  if (!v.HasWindow()) {
    if (mode == 3 || mode == 5) Cancel();
    return;
  }
  VltMgr* project = GetMgr();
  const bool crossHair = project && project->GetSysEnv() && project->GetSysEnv()->CrossHair1 != 0;
  switch (mode) {
    case 0:
      if (state == 1) DrawZoomRect(v, start, point);
      else if (crossHair) DrawCrossHair(v, point);
      break;
    case 1:
      if (crossHair) DrawCrossHair(v, point);
      break;
    case 2:
      if (!centring) DrawCrossHair(v, point);
      break;
    case 3:
      if (state == 1 && !erase) ShowDraggedPicture(v, point);
      break;
    case 4: DrawRangeFrame(v, point, prepared.width, prepared.height); break;
    case 10:
    case 11:
    case 12:
      DrawCrossHair(v, point);
      if (state == 1) DrawZoomRect(v, start, point);
      break;
    case 5:
      if (state == 1 && !erase && !moving) {
        // The same rigid move as at the release, drawn at once.
        moving = true;
        MoveBy(v, start, point);
        v.Redraw(1);
        moving = false;
      }
      break;
    default: break;
  }
}
