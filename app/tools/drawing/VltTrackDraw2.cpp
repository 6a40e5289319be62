#include "app/tools/drawing/VltTrackDraw2.h"

#include <cmath>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "graphics/tip/KwTrackTip.h"
#include "model/base/CoordConvert.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiSystem.h"

namespace {


int32_t ArgInt(const KwString& text) { return KwWtol(text); }

// The dialog's shape kind of a selected item.
int32_t ShapeKindOf(const TrackTarget& t) {
  if (t.kind == 1) return 3;
  if (t.kind == 3) return 4;
  if (t.kind == 4) return t.subKind == 1 ? 5 : t.subKind == 2 ? 6 : 1;
  return 0;
}

}  // namespace

double DrawingGroundDistance(VltLayer* layer, const _FPOINT& a, const _FPOINT& b) {
  if (layer && layer->IsDegree()) return EllipsoidDistance(a.y, a.x, b.y, b.x, kEllipsoidCodeGrs80);
  // Plane systems count in metres already.
  return std::hypot(b.x - a.x, b.y - a.y);
}

// ---- VltTrackDraw ---------------------------------------------------------------------------

const KwRuntimeClass& VltTrackDraw::ClassVltTrackDraw() {
  static const KwRuntimeClass info{u"VltTrackDraw", 0xFFFF, false, nullptr};
  return info;
}

void VltTrackDraw::DrawHairAndAperture(VltTrackView& v, const _FPOINT& point) {
  VltMgr* project = GetMgr();
  const VltSysEnv* env = project ? project->GetSysEnv() : nullptr;
  if (!env) return;
  if (env->CrossHair2) DrawCrossHair(v, point);
  if (env->DispAperture) DrawSnapCircle(v, point);
}

void VltTrackDraw::DrawMark(VltTrackView& v, const _FPOINT& point, int32_t) { DrawHairAndAperture(v, point); }

VltLayer* VltTrackDraw::GetTargetLayer() {
  const int32_t id = Services().GetEditLayerId();
  VltMgr* project = GetMgr();
  return id > 0 && project ? project->GetLayerById(uint32_t(id)) : nullptr;
}

// ---- VltTrackDraw2 --------------------------------------------------------------------------

const KwRuntimeClass& VltTrackDraw2::ClassVltTrackDraw2() {
  static const KwRuntimeClass info{u"VltTrackDraw2", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackDraw2>(); }};
  return info;
}

VltTrackDraw2::VltTrackDraw2() {
  DrawingToolHooks& hooks = GetDrawingToolHooks();
  if (hooks.makeTipWindow)
    if (std::unique_ptr<KwTipWindow> window = hooks.makeTipWindow()) {
      LOGFONTW font{};
      KwGetMessageFont(font);
      font.lfHeight = font.lfHeight * 3 / 2;
      font.lfWidth = 0;
      tip = std::make_unique<KwTrackTip>(std::move(window), font);
    }
}

VltTrackDraw2::~VltTrackDraw2() = default;

int32_t VltTrackDraw2::Dpi() { return Services().GetScreenDpi(); }

int32_t VltTrackDraw2::GetShapeKind() const {
  if (mode == 9) return hasSelection && dialog ? dialog->shapeKind : 0;
  return mode;
}

void VltTrackDraw2::ShowModePrompt() {
  const char16_t* prompt = u"";
  switch (mode) {
    case 1: prompt = u"マーカー(アイコン)作図　マーカーを置く位置を指定してください"; break;
    case 3: prompt = u"ライン作図　開始位置指定してください"; break;
    case 4: prompt = u"ポリゴン作図　開始位置指定してください"; break;
    case 5: prompt = u"サークル作図　中心位置を指定してください"; break;
    case 9: prompt = u"編集する図形を選択してください　右ボタンで終了"; break;
  }
  VltLayer* layer = GetTargetLayer();
  SetStatusText((layer ? layer->GetName() : KwString()) + u" : " + prompt);
}

void VltTrackDraw2::Begin() {
  VltTrackServices& services = Services();
  if (GetArgCount() >= 4) services.SetEditLayerId(ArgInt(args[3]));
  // Modes 2 and 6 have no command and no complete behaviour: refused like a missing layer.
  const bool knownMode = mode == 1 || mode == 3 || mode == 4 || mode == 5 || mode == 9;
  VltLayer* layer = GetTargetLayer();
  if (!layer || !knownMode) {
    Cancel();
    return;
  }
  overlay = std::make_unique<TrackOverlay>();
  if (VltTrackView* active = services.GetActiveMapView()) overlay->Open(*active, 5, 0x23BFFF);
  cursor = IDC_CROSS;
  points.clear();
  VltTrack::Begin();
  ShowModePrompt();
  if (mode >= 1 && mode <= 5) {
    TrackTarget t;
    t.kind = mode == 1 ? 4 : mode == 3 ? 1 : 3;
    t.subKind = uint16_t(mode);
    t.layerId = int32_t(layer->GetId());
    dialog = std::make_unique<CAttrTrackMenuDlg>();
    dialog->CreateAndShow();
    dialog->LoadTarget(t);
  }
  if (mode == 5 && GetArgCount() >= 6) fixedRadius = KwWtof(args[5]);
  if (GetArgCount() >= 3) {
    TrackTarget t;
    t.kind = uint8_t(ArgInt(args[0]));
    t.itemId = ArgInt(args[1]);
    t.subKind = uint16_t(ArgInt(args[2]));
    if (GetArgCount() >= 4) t.layerId = ArgInt(args[3]);
    if (GetArgCount() >= 5) oneShot = KwAsciiEqualNoCase(args[4], u"one") ? 1 : 0;
    if (mode == 9 && t.itemId > 0 && t.kind > 0) OpenSelection(t);
  }
}

void VltTrackDraw2::OpenSelection(const TrackTarget& t) {
  hasSelection = 1;
  selection = t;
  if (selection.layerId == 0) selection.layerId = Services().GetEditLayerId();
  shapeReady = 1;
  dialog = std::make_unique<CAttrTrackMenuDlg>();
  dialog->editExisting = 1;
  dialog->shapeKind = ShapeKindOf(selection);
  dialog->CreateAndShow();
  dialog->SetEditState(1);
  dialog->LoadTarget(selection);
  Services().RedrawViews(1);
  SetStatusText(u"図形編集中...");
}

bool VltTrackDraw2::EnsureDialog() {
  if (mode == 9 && !hasSelection) return true;
  if (dialog && dialog->WindowExists()) {
    dialog->ShowWindow(true);
    return true;
  }
  Cancel();
  return false;
}

void VltTrackDraw2::EndCapture() {
  if (dialog) dialog->DestroyWindow();
  Services().SetEditLayerId(0);
  if (DrawingToolHooks& hooks = GetDrawingToolHooks(); hooks.refreshLayersPanel) hooks.refreshLayersPanel();
  HideTip();
  VltTrack::EndCapture();
  if (overlay) overlay->RestoreView();
  SetStatusText(KwString());
}

void VltTrackDraw2::Suspend() {
  if (EnsureDialog() && dialog) dialog->ShowWindow(false);
}

void VltTrackDraw2::Resume() {
  markVisible = 0;
  points.clear();
  EnsureDialog();
  dragStartTick = Services().GetTickCount();
}

void VltTrackDraw2::OnViewPaintEnd(VltTrackView& v) {
  if (overlay && &v == Services().GetActiveMapView()) overlay->Open(v, 5, 0x23BFFF);
  VltTrack::OnViewPaintEnd(v);
}

void VltTrackDraw2::OnEnterKey(const char16_t* text, int32_t, int32_t) {
  if (view || GetTargetLayer()) VltTrack::OnEnterKey(text, 1, 5);
}

// ---- preview on and off ----

void VltTrackDraw2::ErasePreview() {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
}

void VltTrackDraw2::DrawPreviewAt(const _FPOINT& p) {
  curPoint = p;
  if (!markVisible) DrawMarkOnViews(curPoint, 0);
}

void VltTrackDraw2::RedrawPreview() {
  ErasePreview();
  DrawMarkOnViews(curPoint, 0);
}

// ---- mouse ----

void VltTrackDraw2::OnMouseMove(VltTrackView& v, uint32_t, const _FPOINT& p) {
  if (!shapeReady || dragKind > 0) {
    ErasePreview();
    curPoint = p;
    v.SetFocus();
    DrawMarkOnViews(curPoint, 0);
  }
  EnsureDialog();
}

void VltTrackDraw2::OnLButtonDown(VltTrackView& v, uint32_t, const _FPOINT& p) {
  ErasePreview();
  if (!EnsureDialog()) return;
  dragStartTick = Services().GetTickCount();
  const int32_t kind = GetShapeKind();
  const HandleHit hit = shapeReady ? HitTestHandles(p) : HandleHit{};
  switch (kind) {
    case 1:
      if (shapeReady) {
        if (hit.type == HandleHit::kVertex) {
          dragKind = 1;
          dragIndex = 0;
          dragStart = p;
        }
      } else {
        dragStart = p;
        points.push_back(p);
        curPoint = p;
        FinishMarker();
      }
      break;
    case 3:
    case 4:
      if (shapeReady) {
        if (hit.type == HandleHit::kVertex || hit.type == HandleHit::kMidpoint) {
          dragKind = hit.type == HandleHit::kVertex ? 1 : 2;
          dragIndex = hit.index;
        } else if (hit.type == HandleHit::kBody) {
          dragKind = 3;
          dragIndex = 0;
          dragStart = p;
        }
      } else {
        points.push_back(p);
        SetStatusText(kind == 3 ? u"ライン作図　次の位置指定してください　ダブルクリックで確定"
                                : u"ポリゴン作図　次の位置指定してください　ダブルクリックで確定");
      }
      break;
    case 5:
    case 6:
      if (shapeReady) {
        if (hit.type == HandleHit::kVertex) {
          dragKind = 1;
          dragIndex = hit.index;
        } else if (hit.type == HandleHit::kBody) {
          dragKind = 3;
          dragStart = p;
        }
      } else if (kind == 5) {
        points.push_back(p);
        if (fixedRadius > 0) {
          curPoint = p;
          FinishCircle();
        } else {
          SetStatusText(u"サークル作図　サイズを指定してください　マウスボタンを離して確定");
        }
      }
      break;
    default:
      if (mode == 9 && !hasSelection) {
        TrackTarget t;
        if (PickItem(p, v, t) > 0) {
          OpenSelection(t);
        } else {
          ShowErrorMessage(u"付近に図形データが見つかりません");
        }
      }
      break;
  }
  if (IsEnded()) return;
  if (!markVisible) DrawPreviewAt(p);
}

void VltTrackDraw2::OnLButtonUp(VltTrackView& v, uint32_t, const _FPOINT& p) {
  if (!shapeReady) {
    if (mode == 5 && points.size() == 1) {
      points.push_back(p);
      HideTip();
      curPoint = p;
      FinishCircle();
    }
    return;
  }
  if (!dialog) return;
  const bool held = IsDragTimeOver();
  const _FPOINT shift(p.x - dragStart.x, p.y - dragStart.y);
  auto moveAll = [&](TRPointList& list) {
    for (_FPOINT& q : list) {
      q.x += shift.x;
      q.y += shift.y;
    }
  };
  // A vertex, an inserted vertex or the whole path; a short click deletes the vertex while
  // more than `keep` remain.
  auto dropOnPath = [&](TRPointList& list, size_t keep) {
    const size_t n = list.size();
    const size_t i = size_t(std::max(0, dragIndex));
    if (dragKind == 1) {
      if (held) {
        if (i < n) list[i] = p;
      } else if (n > keep && i < n) {
        list.erase(list.begin() + std::ptrdiff_t(i));
      }
    } else if (dragKind == 2) {
      if (i < n) list.insert(list.begin() + std::ptrdiff_t(i) + 1, p);
    } else if (dragKind == 3) {
      moveAll(list);
    } else {
      return false;
    }
    return true;
  };
  bool changed = false;
  switch (GetShapeKind()) {
    case 1:
      if (dragKind == 1) {
        dialog->point.position.x += shift.x;
        dialog->point.position.y += shift.y;
        changed = true;
      }
      break;
    case 3: changed = dropOnPath(dialog->line.points, 2); break;
    case 4: changed = dropOnPath(dialog->polygon.points, 3); break;
    case 5:
      if (dragKind == 1) {
        dialog->circle.radius = DrawingGroundDistance(GetTargetLayer(), dialog->circle.center, p);
        changed = true;
      } else if (dragKind == 3) {
        dialog->circle.center.x += shift.x;
        dialog->circle.center.y += shift.y;
        changed = true;
      }
      break;
    case 6:
      if (dragKind == 1) {
        _FPOINT a, b;
        if (v.WorldToDevice(dialog->marker.center, a) && v.WorldToDevice(p, b))
          dialog->marker.radius = std::hypot(b.x - a.x, b.y - a.y);
        changed = true;
      } else if (dragKind == 3) {
        dialog->marker.center.x += shift.x;
        dialog->marker.center.y += shift.y;
        changed = true;
      }
      break;
  }
  if (!changed) return;
  dragKind = 999;
  curPoint = p;
  RedrawPreview();
  dragKind = 0;
}

void VltTrackDraw2::OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT&) {
  SetStatusText(KwString());
  auto cancelDrag = [&] {
    dragKind = 0;
    RedrawPreview();
  };
  switch (mode) {
    case 1:
    case 5:
      if (shapeReady) cancelDrag();
      else StepBack();
      break;
    case 3:
    case 4:
      if (shapeReady) {
        cancelDrag();
      } else if (points.size() >= (mode == 3 ? 2u : 3u)) {
        ErasePreview();
        if (mode == 3) FinishLine();
        else FinishPolygon();
      } else {
        StepBack();
      }
      break;
    default: StepBack(); break;
  }
}

void VltTrackDraw2::StepBack() {
  ErasePreview();
  const int32_t kind = GetShapeKind();
  if ((kind == 3 || kind == 4) && !points.empty()) {
    points.pop_back();
    DrawMarkOnViews(curPoint, 0);
    return;
  }
  SetCapture(false);
  Cancel();
}

void VltTrackDraw2::OnLButtonDblClk(VltTrackView& v, uint32_t, const _FPOINT&) {
  SetStatusText(KwString());
  if (shapeReady || mode == 1) return;
  const size_t need = mode == 3 ? 2 : mode == 4 ? 3 : 0;
  if (need == 0 || points.size() < need) return;
  ErasePreview();
  POINT a{}, b{};
  if (v.WorldToDevicePt(points[points.size() - 2], a) && v.WorldToDevicePt(points.back(), b) &&
      std::hypot(double(b.x - a.x), double(b.y - a.y)) < 4)
    points.pop_back();  // the double click's own press added it
  if (points.size() >= need) {
    if (mode == 3) FinishLine();
    else FinishPolygon();
  } else {
    DrawMarkOnViews(curPoint, 0);
  }
}

// ---- finishing ----

void VltTrackDraw2::FinishMarker() {
  dialog->shapeKind = 1;
  dialog->point.position = points.front();
  Finished();
}

void VltTrackDraw2::FinishLine() {
  dialog->shapeKind = 3;
  dialog->line.points = points;
  Finished();
}

void VltTrackDraw2::FinishPolygon() {
  dialog->shapeKind = 4;
  dialog->polygon.points = points;
  Finished();
}

void VltTrackDraw2::FinishCircle() {
  dialog->shapeKind = 5;
  dialog->circle.center = points.front();
  dialog->circle.radius =
      fixedRadius > 0 ? fixedRadius
                      : (points.size() >= 2 ? DrawingGroundDistance(GetTargetLayer(), points[0], points[1]) : 0);
  Finished();
}

void VltTrackDraw2::Finished() {
  shapeReady = 1;
  RedrawPreview();
  dialog->SetEditState(1);
}

// ---- the dialog's answers ----

int32_t VltTrackDraw2::OnDialogOk() {
  hasSelection = 0;
  ShowModePrompt();
  shapeReady = 0;
  HideTip();
  ErasePreview();
  points.clear();
  DrawingToolHooks& hooks = GetDrawingToolHooks();
  if (mode != 9 && dialog && hooks.layerItemEntry)
    hooks.layerItemEntry(Services().GetEditLayerId(), dialog->target.kind, dialog->target.resultItemId, true);
  if (hooks.refreshLayersPanel) hooks.refreshLayersPanel();
  Services().RedrawViews(1);
  if (oneShot) Cancel();
  return 1;
}

int32_t VltTrackDraw2::OnDialogCancel() {
  ErasePreview();
  if (mode == 9) {
    selection = TrackTarget();
    Services().RedrawViews(1);
  }
  hasSelection = 0;
  shapeReady = 0;
  dragKind = 0;
  points.clear();
  if (oneShot) Cancel();
  else ShowModePrompt();
  return 1;
}

int32_t VltTrackDraw2::OnDialogDelete() {
  ErasePreview();
  if (mode == 9) {
    DrawingToolHooks& hooks = GetDrawingToolHooks();
    if (hooks.layerItemEntry) hooks.layerItemEntry(Services().GetEditLayerId(), selection.kind, selection.itemId, false);
    if (hooks.refreshLayersPanel) hooks.refreshLayersPanel();
  }
  return OnDialogCancel();
}

// ---- the tip ----

void VltTrackDraw2::ShowTip(VltTrackView& v, const POINT& at, const KwString& text) {
  tipText = text;
  if (!tip) return;
  const POINT screen = v.ClientToScreen(at);
  tip->Show(screen.x, screen.y, text.c_str());
}

void VltTrackDraw2::HideTip() {
  tipText.clear();
  if (tip) tip->Hide();
}

