// The map view's mouse, wheel and keyboard handling: everything goes to the active mouse tool
// of the view's project; without one the view navigates by itself (wheel and key zoom, the
// zoom tool started by clicks, links, the quick right-click menu).
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "app/doc/CTrHoundDoc.h"
#include "app/tools/VltTrack.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "platform/KwFormat.h"
#include "ui/base/KwVirtualKeys.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kIdFileNew = 57600, kIdFileOpen = 57601;
constexpr uint32_t kLinkCursor = 9305;
constexpr uint32_t kLinkTestOnly = 0x80000000u;
// Moves farther than this (|dx| + |dy|) count as leaving the hovered spot.
constexpr int32_t kMoveSlack = 32;

bool SamePoint(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
}  // namespace

uint32_t CTrHoundViewHost::TickCount() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ViewInputSlots& GetViewInputSlots() {
  static ViewInputSlots slots;
  return slots;
}

VltTrack* CTrHoundView::GetActiveTrack() const {
  VltTrack* tool = VltTrack::GetActive();
  VltMgr* mgr = GetMgr();
  if (!tool || !mgr || tool->IsEnded()) return nullptr;
  return tool->projectId == int32_t(mgr->GetId()) ? tool : nullptr;
}

bool CTrHoundView::HandleInput(const ViewInputEvent& e) {
  // The scale bar floats over the map: what it takes is not the map's (nor the toolkit's).
  if (RouteToZoomBar(e)) return false;
  switch (e.kind) {
    case ViewInput::MouseMove: return OnMouseMove(e.flags, e.point);
    case ViewInput::MouseHover: return OnMouseHover(e.flags, e.point);
    case ViewInput::MouseLeave: return OnMouseLeave();
    case ViewInput::LButtonDown: return OnLButtonDown(e.flags, e.point);
    case ViewInput::RButtonDown: return OnRButtonDown(e.flags, e.point);
    case ViewInput::MButtonDown: return OnMButtonDown(e.flags, e.point);
    case ViewInput::LButtonUp:
    case ViewInput::LButtonDblClk:
    case ViewInput::RButtonUp:
    case ViewInput::RButtonDblClk:
    case ViewInput::MButtonUp:
    case ViewInput::MButtonDblClk: return OnButtonUp(e.kind, e.flags, e.point);
    case ViewInput::MouseWheel: return OnMouseWheel(e.flags, e.wheelDelta);
    case ViewInput::KeyDown: return OnKeyDown(e.key);
    case ViewInput::Timer: OnTimer(e.key); return false;
    case ViewInput::SetCursor: return OnSetCursor();
  }
  return true;
}

bool CTrHoundView::OnMouseMove(uint32_t flags, const POINT& p) {
  if (SamePoint(p, m_lastMove)) return true;
  ViewInputSlots& slots = GetViewInputSlots();
  if (std::abs(p.x - m_lastMove.x) + std::abs(p.y - m_lastMove.y) > kMoveSlack) {
    // A tooltip the pointer went into stays.
    const bool intoTip = slots.toolTipShowing && slots.toolTipShowing(*this, &p);
    if (!intoTip && slots.hideToolTip) slots.hideToolTip(*this);
    m_lastMove = p;
  }
  if (m_host) m_host->TrackHoverAndLeave();
  VltTrack* tool = GetActiveTrack();
  if (!tool && m_host) {
    const bool link = slots.openLinkAtPoint && slots.openLinkAtPoint(*this, p, kLinkTestOnly);
    m_host->ShowCursor(link ? kLinkCursor : 0);
  }
  _FPOINT world{};
  if (DevicePtToWorld(p, world)) {
    if (slots.showCursorInfo) slots.showCursorInfo(*this, world, 0);
    if (tool) tool->DispatchMouseMove(*this, flags, world);
  }
  return true;
}

bool CTrHoundView::OnMouseHover(uint32_t flags, const POINT& p) {
  if (SamePoint(p, m_lastHover)) return true;
  m_lastHover = p;
  ViewInputSlots& slots = GetViewInputSlots();
  VltTrack* tool = GetActiveTrack();
  _FPOINT world{};
  if (DevicePtToWorld(p, world)) {
    if (slots.showCursorInfo) slots.showCursorInfo(*this, world, 1);
    if (tool) tool->DispatchMouseHover(*this, flags, world);
  }
  if (tool && !tool->AllowViewHover()) return true;
  // Only the main view shows attribute tooltips.
  if (IsMainView() && !(slots.toolTipShowing && slots.toolTipShowing(*this, nullptr)) && slots.showAttributeTip)
    slots.showAttributeTip(*this, p);
  return true;
}

bool CTrHoundView::OnMouseLeave() {
  ViewInputSlots& slots = GetViewInputSlots();
  // The pointer went into a tooltip: it is still ours.
  if (slots.anyToolTipShowing && slots.anyToolTipShowing(*this)) return true;
  if (VltTrack* tool = GetActiveTrack()) tool->DispatchMouseLeave(*this);
  if (slots.hideToolTip) slots.hideToolTip(*this);
  m_lastMove = m_lastHover = POINT{-1, -1};
  return true;
}

void CTrHoundView::StartZoomTool(int32_t mode, const _FPOINT* at) {
  if (!m_doc) return;
  std::vector<KwString> args;
  if (at && !FormatPointForTool(*at, args)) args.clear();
  m_doc->SetZoomTool(args, mode);
}

bool CTrHoundView::FormatPointForTool(const _FPOINT& world, std::vector<KwString>& out) {
  VltLayer* layer = GetCurrentLayer();
  if (!layer) return false;
  out.clear();
  if (layer->IsPaper()) {
    _FPOINT mm{};
    if (!layer->NativeToPaper(world, mm)) return false;
    out.push_back(KwFormat(u"%10.3f", mm.x));
    out.push_back(KwFormat(u"%10.3f", mm.y));
    return true;
  }
  KwString text[2];
  if (!layer->FormatPointParts(world, text, u"%18.8f")) return false;
  out.assign(text, text + 2);
  return true;
}

bool CTrHoundView::OnLButtonDown(uint32_t flags, const POINT& p) {
  if (!HasMgr()) {
    if (m_host && m_host->IsClickActivated()) {
      m_host->SetClickActivated(false);
    } else {
      if (m_host) m_host->PostFrameCommand(kIdFileNew);
      return false;
    }
  }
  VltTrack* tool = GetActiveTrack();
  const bool activating = m_host && m_host->IsClickActivated();
  if (activating && !tool) return true;
  const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
  ViewInputSlots& slots = GetViewInputSlots();
  if (!tool && !ctrl && !shift && slots.openLinkAtPoint && slots.openLinkAtPoint(*this, p, flags)) return true;
  _FPOINT world{};
  const bool hasWorld = DevicePtToWorld(p, world);
  if (!tool && !ctrl) {
    const int32_t moveMode = KwGetProfileInt(u"SystemEnvMgr", u"LbuttonZoomMove", 1);
    if (moveMode != 0) {
      if (hasWorld) StartZoomTool(moveMode == 1 ? 3 : 5, &world);
      return true;
    }
  }
  if (!hasWorld) return true;
  if (ctrl) {
    if (tool)
      tool->DispatchMButtonDown(*this, flags, world);
    else if (CanZoomIn())
      StartZoomTool(0, &world);
  } else if (tool) {
    tool->DispatchLButtonDown(*this, flags, world);
  } else if (shift && !activating) {
    StartZoomTool(3, &world);
  }
  return true;
}

bool CTrHoundView::OnButtonUp(ViewInput kind, uint32_t flags, const POINT& p) {
  const bool left = kind == ViewInput::LButtonUp || kind == ViewInput::LButtonDblClk;
  if (left && m_host && m_host->IsClickActivated()) {
    // The release of the click that activated the frame.
    m_host->SetClickActivated(false);
    return false;
  }
  VltTrack* tool = GetActiveTrack();
  const bool plain = !(flags & (MK_SHIFT | MK_CONTROL));
  if (kind == ViewInput::RButtonUp && !tool && plain && m_host &&
      m_host->TickCount() - m_rButtonDownTick < kQuickMenuMs) {
    OnQuickRightClick(p);
    return false;
  }
  _FPOINT world{};
  if (!tool || !DevicePtToWorld(p, world)) return true;
  const bool ctrl = (flags & MK_CONTROL) != 0;
  switch (kind) {
    case ViewInput::LButtonUp:
      if (ctrl) tool->DispatchMButtonUp(*this, flags, world);
      else tool->DispatchLButtonUp(*this, flags, world);
      break;
    case ViewInput::LButtonDblClk:
      if (ctrl) tool->DispatchMButtonDblClk(*this, flags, world);
      else tool->DispatchLButtonDblClk(*this, flags, world);
      break;
    case ViewInput::RButtonUp: tool->DispatchRButtonUp(*this, flags, world); break;
    case ViewInput::RButtonDblClk: tool->DispatchRButtonDblClk(*this, flags, world); break;
    case ViewInput::MButtonUp: tool->DispatchMButtonUp(*this, flags, world); break;
    case ViewInput::MButtonDblClk: tool->DispatchMButtonDblClk(*this, flags, world); break;
    default: break;
  }
  return true;
}

bool CTrHoundView::OnRButtonDown(uint32_t flags, const POINT& p) {
  VltTrack* tool = GetActiveTrack();
  if (!tool && !(flags & (MK_SHIFT | MK_CONTROL)) && m_host) m_rButtonDownTick = m_host->TickCount();
  _FPOINT world{};
  if (!DevicePtToWorld(p, world)) return true;
  if (tool)
    tool->DispatchRButtonDown(*this, flags, world);
  else if ((flags & MK_CONTROL) && CanZoomOut())
    StartZoomTool(1, &world);
  return true;
}

bool CTrHoundView::OnMButtonDown(uint32_t flags, const POINT& p) {
  _FPOINT world{};
  if (!DevicePtToWorld(p, world)) return true;
  if (VltTrack* tool = GetActiveTrack())
    tool->DispatchMButtonDown(*this, flags, world);
  else if (CanZoomIn())
    StartZoomTool(0, &world);
  return true;
}

void CTrHoundView::OnQuickRightClick(const POINT& client) {
  if (!m_host) return;
  std::vector<std::pair<uint32_t, KwString>> items;
  if (KwGetProfileInt(u"V4Tile", u"DMENU", 0) == 1) items.emplace_back(40909, u"指定領域タイル画像取得");
  for (int32_t n = 0; n <= 10; ++n)
    items.emplace_back(40900 + n, n < 3 ? KwFormat(u"Test%02d", n) : KwFormat(u"Test-%02d", n));
  m_host->ShowQuickMenu(items, client);
}

// ---- the wheel

bool CTrHoundView::OnMouseWheel(uint32_t flags, int32_t delta) {
  const int16_t d = int16_t(delta);
  if (d > 0 ? CanZoomIn() : CanZoomOut()) {
    m_wheelDelta += d;
    m_wheelFlags = flags;
    if (m_host) m_host->SetTimer(kWheelTimerId, kWheelTimerMs);
  }
  return false;  // the wheel never scrolls the window
}

void CTrHoundView::OnTimer(uint32_t id) {
  if (VltTrack* tool = GetActiveTrack()) tool->OnTimer(*this, id);
  if (id == kWheelTimerId) {
    if (m_host) m_host->KillTimer(kWheelTimerId);
    OnWheelZoom(m_wheelFlags);
  }
}

void CTrHoundView::OnWheelZoom(uint32_t flags) {
  if (std::abs(m_wheelDelta) < 120) return;
  const int32_t steps = m_wheelDelta / 120;
  m_wheelDelta %= 120;
  const bool in = steps > 0;
  if (in ? !CanZoomIn() : !CanZoomOut()) return;
  const _ROTRECT before = m_view;
  _ROTRECT rect = m_view;
  double s = m_scale;
  int32_t anchor = (flags & MK_SHIFT) ? 1 : (flags & MK_CONTROL) ? 2 : 0;
  VltSysEnv* env = GetMgr() ? GetMgr()->GetSysEnv() : nullptr;
  const double maxDenomi = env ? env->MaxViewScaleDenomi : 0, minDenomi = env ? env->MinViewScaleDenomi : 0;
  const int32_t count = std::min(std::abs(steps), 3);
  for (int32_t i = 0; i < count; ++i) {
    if (in ? !CanZoomIn() : !CanZoomOut()) break;
    const double k = in ? 0.5 : 2;
    rect.width *= k;
    rect.height *= k;
    s *= k;
    if ((maxDenomi > 0 && maxDenomi >= s - 0.001) || (minDenomi > 0 && minDenomi <= s + 0.001)) {
      rect.width /= k;
      rect.height /= k;
      break;
    }
  }
  const RECT client = GetClientRect();
  const double w = client.right, h = client.bottom;
  POINT cursor = m_host ? m_host->CursorClientPos() : POINT{-1, -1};
  const bool outside = cursor.x <= 0 || cursor.y <= 0 || cursor.x >= client.right || cursor.y >= client.bottom;
  if (outside && anchor == 0) anchor = 1;
  _FPOINT at{};
  if (anchor != 1 && DevicePtToWorld(cursor, at)) {
    if (anchor == 2) {
      rect.cx = at.x;
      rect.cy = at.y;
    } else if (w > 0 && h > 0) {
      const double u = (cursor.x - w / 2) / w, v = (cursor.y - h / 2) / h;
      const double t = m_rotation * kPi / 180;
      rect.cx = at.x - (u * std::cos(t) * rect.width - v * std::sin(t) * rect.height);
      rect.cy = at.y + (u * std::sin(t) * rect.width + v * std::cos(t) * rect.height);
    }
  }
  SetViewRotRect(rect, false, 1);
  if (m_doc) {
    auto bounds = [this](const _ROTRECT& r) {
      _FPOINT d[4];
      RECT out{0, 0, 0, 0};
      if (!RotRectToDevice(r, d)) return out;
      double x0 = d[0].x, y0 = d[0].y, x1 = d[0].x, y1 = d[0].y;
      for (const _FPOINT& q : d) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
      }
      return RECT{int32_t(std::lround(x0)), int32_t(std::lround(y0)), int32_t(std::lround(x1)),
                  int32_t(std::lround(y1))};
    };
    m_doc->SetZoomEffect(in ? 1 : 2, bounds(m_view), bounds(before));
  }
  Redraw(0);
  if (anchor == 2 && m_host) m_host->SetCursorClientPos(POINT{client.right / 2, client.bottom / 2});
}

// ---- keys and the cursor

bool CTrHoundView::OnKeyDown(uint32_t key) {
  if (m_titleFlag) {
    m_titleFlag = false;
    if (m_host) m_host->InvalidateClient();
    return true;
  }
  if (!HasMgr()) {
    if (m_host) m_host->PostFrameCommand(key == uint32_t(VK_RETURN) ? kIdFileOpen : kIdFileNew);
    return true;
  }
  if (VltTrack* tool = GetActiveTrack()) {
    switch (int(key)) {
      case VK_BACK:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_END:
      case VK_HOME:
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN:
      case VK_INSERT:
      case VK_DELETE: tool->OnKeyDown(*this, key); break;
      case VK_RETURN: tool->OnEnterKey(nullptr, 7, 7); break;
      case VK_ESCAPE: tool->OnEscape(); break;
      default: break;
    }
    return true;
  }
  switch (int(key)) {
    case VK_PRIOR: ZoomInAtCursor(); break;
    case VK_NEXT: ZoomOutAtCursor(); break;
    case VK_HOME: {
      const POINT cursor = m_host ? m_host->CursorClientPos() : POINT{-1, -1};
      _FPOINT world{};
      if (cursor.x >= 0 && DevicePtToWorld(cursor, world)) {
        MoveTo(world, false);
        POINT device{};
        if (WorldToDevicePt(world, device) && m_host) m_host->SetCursorClientPos(device);
      }
      break;
    }
    case VK_LEFT: ScrollHorz(0); break;
    case VK_RIGHT: ScrollHorz(1); break;
    case VK_UP: ScrollVert(0); break;
    case VK_DOWN: ScrollVert(1); break;
    default: break;
  }
  return true;
}

bool CTrHoundView::OnSetCursor() {
  if (!m_host) return true;
  VltTrack* tool = GetActiveTrack();
  const POINT raw = m_host->CursorClientPos();
  if (raw.x < 0) return true;
  POINT p = raw;
  if (tool) tool->AdjustCursorPoint(p, raw);
  _FPOINT world{};
  ViewInputSlots& slots = GetViewInputSlots();
  if (slots.showCursorInfo && DevicePtToWorld(p, world)) slots.showCursorInfo(*this, world, 0);
  if (tool) {
    if (const uint32_t cursor = tool->GetCursor()) {
      m_host->ShowCursor(cursor);
      return false;
    }
  }
  return true;
}
