#include "app/tools/VltTrack.h"

#include <algorithm>
#include <cmath>

#include "app/tools/VltTrackAttr.h"
#include "app/tools/VltTrackMAttr.h"
#include "app/tools/VltTrackRP.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/VltTrackRangeOp.h"
#include "app/tools/VltTrackZoom.h"
#include "foundation/KwClassRegistry.h"
#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "foundation/KwResourceModules.h"
#include "model/project/VltMgr.h"
#include "platform/CFile.h"
#include "platform/Runtime.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwVirtualKeys.h"

namespace {

// The start result the document's tool command returns; every tool sets it when built.
int32_t& StartResult() {
  static int32_t result = 0;
  return result;
}

double ApertureSize(VltMgr* project) { return project ? project->GetApertureSize() : 3.0; }

}  // namespace

// ---- construction --------------------------------------------------------------------------

VltTrack::VltTrack(int32_t level) : KwTrack(level) {
  cursor = IDC_CROSS;
  VltTrackServices& services = Services();
  if (VltMgr* project = services.GetActiveProject()) {
    projectId = static_cast<int32_t>(project->GetId());
    snapRadius = ApertureSize(project) * services.GetScreenDpi() / 25.4;
  }
  view = services.GetActiveMapView();
  captureView = eventView = view;
  coordEntryEnabled = 1;
  snapEnabled = 1;
  dragStartTick = paintStartTick = savedDragStartTick = services.GetTickCount();
  StartResult() = 4;
}

VltTrack::~VltTrack() = default;

const KwRuntimeClass& VltTrack::ClassVltTrack() {
  static const KwRuntimeClass info{u"VltTrack", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrack>(); }};
  return info;
}

int32_t VltTrack::GetStartResult() { return StartResult(); }

void VltTrackRegisterClasses(Runtime& runtime) {
  KwClassRegistry& classes = runtime.Get<KwClassRegistry>();
  classes.Register(KwTrack::ClassKwTrack());
  classes.Register(VltTrack::ClassVltTrack());
  classes.Register(VltTrackZoom::ClassVltTrackZoom());
  classes.Register(VltTrackAttr::ClassVltTrackAttr());
  classes.Register(VltTrackRP::ClassVltTrackRP());
  classes.Register(VltTrackRangeOp::ClassVltTrackRangeOp());
  classes.Register(VltTrackMAttr::ClassVltTrackMAttr());
}

VltTrackServices& VltTrack::Services() const { return VltGetTrackServices(); }

// ---- the document --------------------------------------------------------------------------

bool VltTrack::GetDoc() { return GetMgr() != nullptr; }

VltMgr* VltTrack::GetMgr() {
  if (projectId == 0) return nullptr;
  VltMgr* project = Services().GetActiveProject();
  return project && static_cast<int32_t>(project->GetId()) == projectId ? project : nullptr;
}

VltLayer* VltTrack::GetEditLayer() {
  VltMgr* project = GetMgr();
  return project ? project->GetCurrentLayer() : nullptr;
}

VltTrack* VltTrack::GetActive() { return dynamic_cast<VltTrack*>(KwTrack::GetActive()); }

VltTrackView* VltTrack::GetTargetView() { return Services().GetActiveMapView(); }

bool VltTrack::SetCapture(bool take) {
  if (!take) {
    if (captureView) captureView->ReleaseCapture();
    captured = 0;
    return true;
  }
  if (!eventView) return false;
  captureView = eventView;
  captureView->TakeCapture();
  captured = 1;
  return true;
}

void VltTrack::Cancel(int32_t) { KwTrack::EndActive(); }

KwString VltTrack::GetArg(int32_t index) const {
  if (index < 0 || index >= GetArgCount()) throw CInvalidArgException("tool argument index out of range");
  return args[size_t(index)];
}

_FPOINT VltTrack::GetArgPoint(int32_t index) const { return ParsePoint(GetArg(index), GetArg(index + 1)); }

VltBase* VltTrack::GetShape(int32_t index) {
  VltMgr* project = GetMgr();
  return project ? project->FindShape(index, true) : nullptr;
}

bool VltTrack::RedrawFigure() {
  VltTrack* tool = GetActive();
  if (!tool) return false;
  if (VltTrackView* target = tool->Services().GetActiveMapView()) tool->DrawMark(*target, tool->curPoint, 0);
  return true;
}

_FPOINT VltTrack::ParsePoint(const KwString& x, const KwString& y) const {
  _FPOINT p;
  VltLayer* layer = const_cast<VltTrack*>(this)->GetEditLayer();
  if (!layer) return p;
  const KwString parts[2] = {x, y};
  layer->ParsePointParts(parts, p);
  if (layer->IsPaper()) {
    _FPOINT native;
    if (layer->PaperToNative(p, native)) p = native;
  }
  return p;
}

_FPOINT VltTrack::GetSnapSize(VltTrackView& target) {
  return target.PixelsToWorldSize(ApertureSize(GetMgr()) * Services().GetScreenDpi() / 25.4);
}

void VltTrack::SetPolygonArcFlags(const _ITEMID& ref, uint32_t clear, uint32_t set) {
  if (ref.Kind != kVltKindPol) return;
  VltMgr* project = GetMgr();
  if (!project) return;
  VltLayer* layer = project->GetLayerById(uint32_t(ref.LayerId));
  if (!layer) layer = project->FindBkLayerById(uint32_t(ref.LayerId));
  if (!layer) return;
  clear &= ~1u;
  set &= ~1u;
  // Children are visited with an explicit list: a malformed tree that names a polygon twice
  // must not loop for ever.
  std::vector<int32_t> pending{ref.ItemId};
  std::vector<uint8_t> seen(size_t(std::max(0, layer->Pols().Count)) + 1, 0);
  while (!pending.empty()) {
    const int32_t id = pending.back();
    pending.pop_back();
    const VltPol* pol = layer->GetPol(id);
    if (!pol || seen[size_t(id)]) continue;
    seen[size_t(id)] = 1;
    for (int32_t i = 0; i < pol->PBACount; ++i) layer->SetItemFlags(kVltKindArc, std::abs(pol->PBA[i]), clear, set);
    for (int32_t i = 0; i < pol->PCHCount; ++i) {
      const int32_t child = pol->PCH[i];
      if (child > 0 && child <= layer->Pols().Count) pending.push_back(child);
    }
  }
}

// ---- begin and end -------------------------------------------------------------------------

void VltTrack::Begin() {
  if (!view || !view->HasWindow()) return;
  view->SetFocus();
  savedZoomBarState = view->GetZoomBarState();
  view->RefreshZoomBar(0);
}

void VltTrack::EndCapture() {
  if (GetDoc())
    if (VltTrackView* active = Services().GetDocActiveView()) active->RefreshZoomBar(savedZoomBarState);
  if (detached) return;
  if (captured && captureView) captureView->ReleaseCapture();
  captured = 0;
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  SetStatusText(KwString());
  detached = 1;
}

// ---- repainting ----------------------------------------------------------------------------

void VltTrack::OnViewPaintBegin(VltTrackView& target) {
  paintStartTick = Services().GetTickCount();
  savedDragStartTick = dragStartTick;
  FreeBackground(target);
  DrawMark(target, curPoint, 1);
}

void VltTrack::OnViewPaintEnd(VltTrackView& target) {
  dragStartTick = Services().GetTickCount() + savedDragStartTick - paintStartTick;
  target.DevicePtToWorld(target.ScreenToClient(target.GetCursorPos()), curPoint);
  DrawMark(target, curPoint, 0);
}

// ---- mouse ---------------------------------------------------------------------------------

void VltTrack::OnMouseMove(VltTrackView&, uint32_t, const _FPOINT& point) {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  curPoint = point;
  if (!markVisible) DrawMarkOnViews(curPoint, 0);
}

bool VltTrack::ToDevice(VltTrackView& target, const _FPOINT& world, POINT& device) {
  return target.WorldToDevicePt(world, device);
}

VltTrackView& VltTrack::MapViewPoint(VltTrackView& v, const _FPOINT& in, _FPOINT& out) {
  // Without the document nothing is redirected: the event keeps its own point (eventView
  // stays as it was).
  if (!GetDoc()) return out = in, v;
  auto stay = [&]() -> VltTrackView& {
    eventView = &v;
    out = in;
    return v;
  };
  if (!v.HoldsCapture()) return stay();
  POINT device{};
  ToDevice(v, in, device);
  const RECT client = v.GetClientRect();
  if (device.x >= 0 && device.x < client.right && device.y >= 0 && device.y < client.bottom) return stay();
  const POINT screen = v.ClientToScreen(device);
  for (VltTrackView* other : Services().GetDocumentViews()) {
    if (!other) continue;
    const POINT c = other->ScreenToClient(screen);
    if (c.x < 0 || c.y < 0) continue;
    const RECT r = other->GetClientRect();
    if (c.x < r.right && c.y < r.bottom) {
      other->DevicePtToWorld(c, out);
      eventView = other;
      return *other;
    }
  }
  return stay();
}

template <class F>
void VltTrack::Guarded(const char* what, F&& handler) {
  try {
    handler();
  } catch (const CInvalidArgException& e) {
    // A tool that asks for an argument it was not given cannot go on; the event loop must
    // not see the exception.
    KwLogPrint(u"mouse tool %s: %s; the tool ends", KwUtf8ToUtf16(what), KwUtf8ToUtf16(e.what()));
    if (KwTrack::GetActive() == this) KwTrack::EndActive();
  }
}

void VltTrack::DispatchMouseMove(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("mouse move", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    if (clipMode != 0) {
      POINT device{};
      bool clamped = false;
      if (clipMode == 1) {
        ToDevice(target, q, device);
        const RECT r = target.GetClientRect();
        const POINT before = device;
        device.x = device.x < r.left ? r.left : device.x >= r.right ? r.right - 1 : device.x;
        device.y = device.y < r.top ? r.top : device.y >= r.bottom ? r.bottom - 1 : device.y;
        clamped = device.x != before.x || device.y != before.y;
        if (clamped) target.DevicePtToWorld(device, q);
      } else {
        const _FPOINT before = q;
        q.x = std::clamp(q.x, clipRect.minx, std::max(clipRect.minx, clipRect.maxx));
        q.y = std::clamp(q.y, clipRect.miny, std::max(clipRect.miny, clipRect.maxy));
        clamped = q.x != before.x || q.y != before.y;
        if (clamped) ToDevice(target, q, device);
      }
      // The pointer goes back inside and its own move arrives there; where the window
      // system lets no program move the pointer, the clamped point is delivered instead.
      if (clamped && target.WarpPointer(target.ClientToScreen(device))) return;
    }
    OnMouseMove(target, flags, q);
  });
}

namespace {
uint32_t PressFlags(uint32_t flags, int32_t addShift) { return addShift == 1 ? flags | MK_SHIFT : flags; }
}  // namespace

void VltTrack::DispatchLButtonDown(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("left button down", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    const uint32_t f = PressFlags(flags, addShift);
    if (leftButtonAs == 1)
      OnRButtonDown(target, f, q);
    else if (leftButtonAs == 2)
      OnMButtonDown(target, f, q);
    else
      OnLButtonDown(target, f, q);
  });
}

void VltTrack::DispatchRButtonDown(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("right button down", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    OnRButtonDown(target, PressFlags(flags, addShift), q);
  });
}

void VltTrack::DispatchMButtonDown(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("middle button down", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    OnMButtonDown(target, PressFlags(flags, addShift), q);
  });
}

void VltTrack::DispatchLButtonUp(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("left button up", [&] {
    if (leftButtonAs == 1) {
      DispatchRButtonUp(v, flags, point);
      leftButtonAs = 0;
      return;
    }
    if (leftButtonAs == 2) {
      DispatchMButtonUp(v, flags, point);
      leftButtonAs = 0;
      return;
    }
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    OnLButtonUp(target, PressFlags(flags, addShift), q);
  });
}

void VltTrack::DispatchRButtonUp(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("right button up", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    OnRButtonUp(target, PressFlags(flags, addShift), q);
  });
}

void VltTrack::DispatchMButtonUp(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("middle button up", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    OnMButtonUp(target, PressFlags(flags, addShift), q);
  });
}

void VltTrack::DispatchLButtonDblClk(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("left double click", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    OnLButtonDblClk(target, flags, q);
  });
}

void VltTrack::DispatchRButtonDblClk(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("right double click", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    OnRButtonDblClk(target, flags, q);
  });
}

void VltTrack::DispatchMButtonDblClk(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("middle double click", [&] {
    _FPOINT q;
    VltTrackView& target = MapViewPoint(v, point, q);
    OnMButtonDblClk(target, flags, q);
  });
}

void VltTrack::DispatchMouseHover(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  Guarded("hover", [&] { OnMouseHover(v, flags, point); });
}

void VltTrack::DispatchMouseLeave(VltTrackView& v) {
  Guarded("mouse leave", [&] { OnMouseLeave(v); });
}

bool VltTrack::IsDragTimeOver() {
  const uint32_t dragTime = uint32_t(KwGetProfileInt(u"SystemEnvMgr", u"DragTime", 250));
  return dragTime + dragStartTick < Services().GetTickCount();
}

// ---- keys ----------------------------------------------------------------------------------

int32_t VltTrack::OnKey(uint32_t virtualKey, uint32_t, uint32_t) {
  if (virtualKey != VK_F2) return 0;
  snapEnabled = snapEnabled ? 0 : 1;
  return 1;
}

void VltTrack::NavigateKey(VltTrackView& target, void (*move)(VltTrackView&)) {
  OnViewPaintBegin(target);
  move(target);
  OnViewPaintEnd(target);
}

bool VltTrack::OnKeyDown(VltTrackView& target, uint32_t virtualKey) {
  switch (virtualKey) {
    case VK_PRIOR: NavigateKey(target, [](VltTrackView& v) { v.ZoomInAtCursor(); }); return true;
    case VK_NEXT: NavigateKey(target, [](VltTrackView& v) { v.ZoomOutAtCursor(); }); return true;
    case VK_END: return true;
    case VK_HOME: {
      _FPOINT p;
      if (target.DevicePtToWorld(target.ScreenToClient(target.GetCursorPos()), p)) {
        target.MoveTo(p, false);
        POINT device{};
        if (ToDevice(target, p, device)) target.WarpPointer(target.ClientToScreen(device));
      }
      return true;
    }
    case VK_LEFT: NavigateKey(target, [](VltTrackView& v) { v.ScrollHorz(0); }); return true;
    case VK_UP: NavigateKey(target, [](VltTrackView& v) { v.ScrollVert(0); }); return true;
    case VK_RIGHT: NavigateKey(target, [](VltTrackView& v) { v.ScrollHorz(1); }); return true;
    case VK_DOWN: NavigateKey(target, [](VltTrackView& v) { v.ScrollVert(1); }); return true;
    default: return false;
  }
}

void VltTrack::OnEnterKey(const char16_t* text, int32_t a, int32_t b) {
  VltLayer* layer = GetEditLayer();
  if (!coordEntryEnabled || !layer || !captureView) return;
  captureView = eventView;
  if (!captureView) return;
  POINT device{};
  ToDevice(*captureView, curPoint, device);
  const POINT screen = captureView->ClientToScreen(device);
  const bool wasCaptured = captured != 0;
  if (wasCaptured) SetCapture(false);
  Services().RunCoordinateEntry(screen, curPoint, *layer, text, a, b);
  if (wasCaptured) SetCapture(true);
}

// ---- status texts --------------------------------------------------------------------------

void VltTrack::ShowStatus(const KwString& text) { Services().SetStatusPaneText(1, text); }

void VltTrack::SetStatusText(const KwString& text, const KwString* followUp) {
  ShowStatus(text);
  statusText = text;
  if (followUp) {
    statusText = *followUp;
    if (view) view->SetTimer(kStatusTimerId, kStatusTimerMs);
  }
}

namespace {
KwString LoadResourceString(uint32_t id) {
  if (id == 0) return KwString();
  Runtime* runtime = Runtime::Current();
  const KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
  return modules ? modules->LoadString(id) : KwString();
}
}  // namespace

void VltTrack::ShowResourceMessage(uint32_t id, uint32_t followUpId) {
  const KwString text = LoadResourceString(id);
  if (followUpId != 0) {
    const KwString followUp = LoadResourceString(followUpId);
    SetStatusText(text, &followUp);
  } else {
    SetStatusText(text);
  }
}

void VltTrack::ShowResourceError(uint32_t id) { ShowErrorMessage(LoadResourceString(id)); }

void VltTrack::ShowErrorMessage(const KwString& text) {
  ShowStatus(text);
  Services().Beep();
  if (view) view->SetTimer(kStatusTimerId, kStatusTimerMs);
}

void VltTrack::OnTimer(VltTrackView& target, uint32_t id) {
  if (id != kStatusTimerId) return;
  target.KillTimer(kStatusTimerId);
  ShowStatus(statusText);
}

// ---- saved feedback states -----------------------------------------------------------------

void VltTrack::SaveBackground(VltTrackView& target) {
  auto it = std::find_if(backgrounds.begin(), backgrounds.end(), [&](const Background& b) { return b.view == &target; });
  if (it == backgrounds.end()) {
    backgrounds.push_back(Background{&target, {}, target.GetClientRect()});
    it = backgrounds.end() - 1;
  }
  it->figures = target.Feedback().Save();
}

void VltTrack::RestoreBackground(VltTrackView& target) {
  for (const Background& b : backgrounds)
    if (b.view == &target) {
      target.Feedback().Restore(b.figures);
      target.UpdateFeedback();
      return;
    }
}

void VltTrack::FreeBackground(VltTrackView& target) {
  std::erase_if(backgrounds, [&](const Background& b) { return b.view == &target; });
}
