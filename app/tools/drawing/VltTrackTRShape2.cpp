#include "app/tools/drawing/VltTrackTRShape2.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/DrawingCoords.h"
#include "app/tools/drawing/DrawingHooks.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "foundation/KwClassRegistry.h"
#include "foundation/KwJson.h"
#include "foundation/KwNumFormat.h"
#include "geometry/core/PointInPolygon.h"
#include "graphics/KwDib.h"
#include "geometry/core/RectOutcode.h"
#include "graphics/tip/KwTrackTip.h"
#include "model/base/CoordConvert.h"
#include "model/project/VltMgr.h"
#include "model/shapes/TRShapeUndo.h"
#include "platform/Runtime.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiSystem.h"
#include "ui/html/CPPHtmlDrawer.h"

namespace {

constexpr COLORREF kOverlayColor = 0x23BFFF;

double GroundDistance(const _FPOINT& a, const _FPOINT& b) {
  return EllipsoidDistance(a.y, a.x, b.y, b.x, kEllipsoidCodeGrs80);
}

POINT Dev(VltTrackView& v, const _FPOINT& w) {
  POINT d{};
  v.WorldToDevicePt(w, d);
  return d;
}

_FPOINT DevF(VltTrackView& v, const _FPOINT& w) {
  _FPOINT d;
  v.WorldToDevice(w, d);
  return d;
}

double DevDistance(const POINT& a, const POINT& b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

// The dialog kind of a stored element: a point with HTML text is a text (2).
int32_t KindOfElement(const TRShape::TRElm& e) {
  switch (e.type) {
    case TRShape::kPoint: return static_cast<const TRShape::TRPoint&>(e).html.empty() ? 1 : 2;
    case TRShape::kLine: return 3;
    case TRShape::kPolygon: return 4;
    case TRShape::kCircle: return 5;
    case TRShape::kCircleMarker: return 6;
    default: return 0;
  }
}

const char16_t* AddLabel(int32_t mode) {
  switch (mode) {
    case 1: return u"アイコンマーカー追加";
    case 2: return u"テキスト追加";
    case 3: return u"ライン追加";
    case 4: return u"ポリゴン追加";
    case 41: return u"長方形追加";
    case 5: return u"サークル追加";
    case 6: return u"マーカー(サークル)追加";
    default: return u"";
  }
}

const char16_t* EditLabel(int32_t kind) {
  switch (kind) {
    case 1: return u"アイコンマーカー修正";
    case 2:
    case 11: return u"テキスト修正";
    case 3: return u"ライン修正";
    case 4: return u"ポリゴン修正";
    case 5: return u"サークル修正";
    case 6: return u"マーカー(サークル)修正";
    default: return u"";
  }
}

const char16_t* DeleteLabel(int32_t kind) {
  switch (kind) {
    case 1: return u"アイコンマーカー削除";
    case 2:
    case 11: return u"テキスト削除";
    case 3: return u"ライン削除";
    case 4: return u"ポリゴン削除";
    case 5: return u"サークル削除";
    case 6: return u"マーカー(サークル)削除";
    default: return u"";
  }
}

}  // namespace

const KwRuntimeClass& VltTrackTRShape2::ClassVltTrackTRShape2() {
  static const KwRuntimeClass info{u"VltTrackTRShape2", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackTRShape2>(); }};
  return info;
}

VltTrackTRShape2* VltTrackTRShape2::GetActiveTool() { return dynamic_cast<VltTrackTRShape2*>(VltTrack::GetActive()); }

VltTrackTRShape2::VltTrackTRShape2() {
  if (auto& hooks = GetDrawingToolHooks(); hooks.makeTipWindow)
    if (std::unique_ptr<KwTipWindow> tipWindow = hooks.makeTipWindow()) {
      LOGFONTW font{};
      KwGetMessageFont(font);
      font.lfHeight = font.lfHeight * 3 / 2;
      font.lfWidth = 0;
      tip = std::make_unique<KwTrackTip>(std::move(tipWindow), font);
    }
}

VltTrackTRShape2::~VltTrackTRShape2() {
  if (overlay) overlay->Close();
  if (window) window->Destroy();
}

TRShape* VltTrackTRShape2::GetShape() { return dynamic_cast<TRShape*>(VltTrack::GetShape(shapeIndex)); }

int32_t VltTrackTRShape2::Dpi() { return std::max(1, Services().GetScreenDpi()); }

void VltTrackTRShape2::ShowStartPrompt() {
  const char16_t* prompt = u"";
  switch (mode) {
    case 1: prompt = u"マーカー(アイコン)作図　マーカーを置く位置を指定してください"; break;
    case 2: prompt = u"テキスト作図　テキストを置く位置を指定してください"; break;
    case 3: prompt = u"ライン作図　開始位置指定してください"; break;
    case 4: prompt = u"ポリゴン作図　開始位置指定してください"; break;
    case 41: prompt = u"長方形作図　開始位置指定してください"; break;
    case 5: prompt = u"サークル作図　中心位置を指定してください"; break;
    case 6: prompt = u"マーカー(サークル)作図　中心位置を指定してください"; break;
    case 9: prompt = u"編集する図形を選択してください　右ボタンで終了"; break;
    default: break;
  }
  SetStatusText(prompt);
}

int32_t VltTrackTRShape2::GetEffectiveKind() const {
  if (mode == 41 && figure) return 4;
  if (mode == 9 && editing && dialog) return dialog->kind == 11 ? 2 : dialog->kind;
  return mode;
}

bool VltTrackTRShape2::EnsureElementDialog() {
  if (mode == 9 && !editing) return true;
  if (window && window->Exists()) {
    window->Show(true);
    return true;
  }
  Cancel();
  return false;
}

// ---- life ----

void VltTrackTRShape2::Begin() {
  cursor = IDC_CROSS;
  VltTrackServices& services = Services();
  overlay = std::make_unique<TrackOverlay>();
  if (VltTrackView* active = services.GetActiveMapView()) overlay->Open(*active, 5, kOverlayColor);
  clicked.clear();
  VltTrack::Begin();
  ShowStartPrompt();
  shapeIndex = 0;
  VltMgr* project = GetMgr();
  if (GetArgCount() >= 1 && project) {
    const int32_t id = KwLeadingInt(GetArg(0));
    for (int32_t i = 0; VltBase* shape = project->FindShape(i, true); ++i)
      if (int32_t(shape->GetId()) == id) {
        shapeIndex = i;
        break;
      }
  }
  const int32_t element = GetArgCount() >= 2 ? KwLeadingInt(GetArg(1)) : 0;
  TRShape* target = GetDrawingShape(project, shapeIndex, true);
  if (target && target->GetStatus() == 0) {
    target->SetStatus(1);
    if (auto& hooks = GetTRShapeToolHooks(); hooks.updateShapeItem) hooks.updateShapeItem(target);
    services.RedrawViews(0);
  }
  switch (mode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 41:
    case 5:
    case 6: MakeDialog(mode == 2 ? 11 : mode == 41 ? 4 : mode, nullptr); break;
    default: break;
  }
  if ((mode == 5 || mode == 6) && GetArgCount() >= 3) {
    givenRadius = KwWtof(GetArg(2));
    if (mode == 6) givenRadius = givenRadius * Dpi() / 96;
  }
  if (mode == 2 || mode == 9) html = std::make_unique<CPPHtmlDrawer>();
  if (!target) {
    Cancel();
    return;
  }
  if (mode == 9 && element > 0 && target->GetVisibleElement(element)) OpenElement(element);
}

void VltTrackTRShape2::MakeDialog(int32_t kind, const TRShape::TRElm* existing) {
  if (window) window->Destroy();
  dialog = std::make_shared<CTRShapeMenuDlg>(kind);
  if (existing) {
    dialog->Load(*existing);
    dialog->existingElement = 1;
    dialog->modelessState = 2;
  } else {
    dialog->modelessState = 1;
  }
  window = OpenTRShapeMenuWindow(dialog);
  if (window) window->Show(true);
}

void VltTrackTRShape2::CloseDialog() {
  if (window) window->Destroy();
}

void VltTrackTRShape2::ShowFigureInDialog() {
  if (!dialog) return;
  dialog->SetModelessState(true);
  if (window && window->Exists()) window->Reload();
}

void VltTrackTRShape2::EndCapture() {
  CloseDialog();
  HideTip();
  VltTrack::EndCapture();
  SetStatusText(KwString());
  EraseMark();
  ClearSelected();
  Services().RedrawViews(0);
}

void VltTrackTRShape2::Suspend() {
  if (window && window->Exists()) window->Show(false);
}

void VltTrackTRShape2::Resume() {
  markVisible = 0;
  clicked.clear();
  EnsureElementDialog();
  dragStartTick = Services().GetTickCount();
}

void VltTrackTRShape2::OnViewPaintEnd(VltTrackView& v) {
  dragStartTick = Services().GetTickCount() + savedDragStartTick - paintStartTick;
  if (overlay) overlay->Close();
  overlay = std::make_unique<TrackOverlay>();
  overlay->Open(v, 5, kOverlayColor);
  v.DevicePtToWorld(v.ScreenToClient(v.GetCursorPos()), curPoint);
  DrawMark(v, curPoint, 0);
}

void VltTrackTRShape2::OnEnterKey(const char16_t* text, int32_t, int32_t) {
  VltMgr* project = GetMgr();
  if (view || (project && project->GetCurrentLayer())) VltTrack::OnEnterKey(text, 1, 5);
}

void VltTrackTRShape2::EraseMark() {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
}

void VltTrackTRShape2::ClearSelected() {
  if (TRShape* shape = GetShape()) shape->DeselectAll();
}

void VltTrackTRShape2::HideTip() {
  if (tip) tip->Hide();
}

void VltTrackTRShape2::ShowTip(VltTrackView& v, const _FPOINT& at, const KwString& text) {
  if (!tip) return;
  const int32_t h = Dpi() * 7 / 96;
  const POINT s = v.ClientToScreen(Dev(v, at));
  tip->Show(s.x + h, s.y - h, text.c_str());
}

// ---- figures ----

_FPOINT VltTrackTRShape2::ToLonLat(const _FPOINT& world) { return DrawingViewToLonLat(GetMgr(), world); }

_FPOINT VltTrackTRShape2::ToView(const _FPOINT& lonLat) { return DrawingLonLatToView(GetMgr(), lonLat); }

_FPOINT VltTrackTRShape2::Shifted(const _FPOINT& lonLat, double dx, double dy) {
  const _FPOINT w = ToView(lonLat);
  _FPOINT out = ToLonLat(_FPOINT(w.x + dx, w.y + dy, w.z));
  out.z = lonLat.z;
  return out;
}

TRPointList VltTrackTRShape2::ClickedLonLat() {
  TRPointList out;
  out.reserve(clicked.size());
  for (const _FPOINT& q : clicked) out.push_back(ToLonLat(q));
  return out;
}

void VltTrackTRShape2::FigureMade(int32_t kind) {
  if (dialog) dialog->kind = kind;
  figure = 1;
  RedrawFigure();
  ShowFigureInDialog();
}

void VltTrackTRShape2::PlaceIconMarker() {
  if (!dialog || clicked.empty()) return;
  dialog->point.position = ToLonLat(clicked.front());
  FigureMade(1);
}

void VltTrackTRShape2::PlaceText() {
  if (!dialog || clicked.empty()) return;
  dialog->point.position = ToLonLat(clicked.front());
  FigureMade(11);
}

void VltTrackTRShape2::FinishLine() {
  if (!dialog) return;
  dialog->line.points = ClickedLonLat();
  FigureMade(3);
}

void VltTrackTRShape2::FinishPolygon() {
  if (!dialog) return;
  dialog->polygon.points = ClickedLonLat();
  FigureMade(4);
}

void VltTrackTRShape2::FinishRectangle() {
  if (!dialog || clicked.size() < 2) return;
  const _FPOINT p0 = clicked[0], p1 = clicked[1];
  // Square to the view, as it was dragged.
  dialog->polygon.points.clear();
  for (const _FPOINT& q : {p0, _FPOINT(p0.x, p1.y, 0), _FPOINT(p1.x, p1.y, 0), _FPOINT(p1.x, p0.y, 0), p0})
    dialog->polygon.points.push_back(ToLonLat(q));
  FigureMade(4);
}

void VltTrackTRShape2::FinishCircle() {
  if (!dialog || clicked.empty()) return;
  if (givenRadius <= 0 && clicked.size() < 2) return;
  dialog->circle.center = ToLonLat(clicked[0]);
  dialog->circle.radius = givenRadius > 0 ? givenRadius : GroundDistance(dialog->circle.center, ToLonLat(clicked[1]));
  FigureMade(5);
}

void VltTrackTRShape2::FinishCircleMarker() {
  if (!dialog || clicked.empty()) return;
  if (givenRadius <= 0 && clicked.size() < 2) return;
  dialog->marker.center = ToLonLat(clicked[0]);
  if (givenRadius > 0) {
    dialog->marker.radius = givenRadius * 96 / Dpi();
  } else {
    VltTrackView* active = Services().GetActiveMapView();
    const double d = active ? DevDistance(Dev(*active, clicked[0]), Dev(*active, clicked[1])) : 0;
    dialog->marker.radius = KwRound(d * 96 / Dpi());
  }
  FigureMade(6);
}

TRPointList* VltTrackTRShape2::FigurePoints() {
  if (!dialog) return nullptr;
  const int32_t kind = GetEffectiveKind();
  if (kind == 3) return &dialog->line.points;
  if (kind == 4) return &dialog->polygon.points;
  return nullptr;
}

// Opens element `number` of the target shape as the figure, with a dialog of its own.
void VltTrackTRShape2::OpenElement(int32_t number) {
  TRShape* shape = GetShape();
  TRShape::TRElm* e = shape ? shape->GetVisibleElement(number) : nullptr;
  const int32_t kind = e ? KindOfElement(*e) : 0;
  if (!kind) return;
  editing = 1;
  editedElement = number;
  figure = 1;
  dragKind = 0;
  MakeDialog(kind, e);
  e->selected = 1;
  ShowFigureInDialog();
  Services().RedrawViews(0);
  SetStatusText(u"図形編集中...");
}

// ---- mouse ----

void VltTrackTRShape2::OnMouseMove(VltTrackView& v, uint32_t, const _FPOINT& m) {
  if (!figure || dragKind) {
    if (markVisible && markStarted) DrawMarkOnViews(curPoint, 1);
    curPoint = m;
    v.SetFocus();
    if (!markVisible) DrawMarkOnViews(curPoint, 0);
    markStarted = 1;
  }
  EnsureElementDialog();
}

void VltTrackTRShape2::OnLButtonDown(VltTrackView& v, uint32_t, const _FPOINT& p) {
  EraseMark();
  if (!EnsureElementDialog()) return;
  dragStartTick = Services().GetTickCount();
  const int32_t kind = GetEffectiveKind();
  if (mode == 9 && !editing) {
    const int32_t n = PickElement(p, v);
    if (n == 0) ShowErrorMessage(u"付近に図形データが見つかりません");
    else OpenElement(n);
  } else if (kind == 1 || kind == 2) {
    if (figure) {
      if ((HitTestFigure(p) & 0xF000) == 0x1000) {
        dragKind = 1;
        dragStart = p;
      }
    } else {
      dragStart = p;
      clicked.push_back(p);
      if (kind == 1) PlaceIconMarker();
      else PlaceText();
    }
  } else if (kind == 3 || kind == 4) {
    if (figure) {
      const int32_t hit = HitTestFigure(p);
      const int32_t part = hit & 0xF000;
      if (part == 0x1000 || part == 0x2000) {
        dragKind = part >> 12;
        dragVertex = hit & 0xFFF;
      } else if (part == 0x3000) {
        dragKind = 3;
      }
      dragStart = p;
    } else {
      clicked.push_back(p);
      SetStatusText(kind == 3 ? u"ライン作図　次の位置を指定してください　ダブルクリックで確定"
                              : u"ポリゴン作図　次の位置を指定してください　ダブルクリックで確定");
    }
  } else if (kind == 41) {
    if (clicked.empty()) {
      clicked.push_back(p);
      SetStatusText(u"長方形作図　対角位置を指定してください　マウスボタンを離して確定");
    }
  } else if (kind == 5 || kind == 6) {
    if (figure) {
      const int32_t part = HitTestFigure(p) & 0xF000;
      if (part == 0x1000) dragKind = 1;
      else if (part == 0x3000) dragKind = 3;
      dragStart = p;
    } else {
      clicked.push_back(p);
      if (givenRadius > 0) {
        if (kind == 5) FinishCircle();
        else FinishCircleMarker();
      } else {
        SetStatusText(kind == 5 ? u"サークル作図　サイズを指定してください　マウスボタンを離して確定"
                                : u"マーカー(サークル)作図　サイズを指定してください　マウスボタンを離して確定");
      }
    }
  }
  if (!markVisible && !IsEnded()) {
    curPoint = p;
    DrawMarkOnViews(p, 0);
  }
}

void VltTrackTRShape2::OnLButtonUp(VltTrackView& v, uint32_t, const _FPOINT& r) {
  if (!dialog) return;
  if (!figure) {
    if (mode == 41 && !clicked.empty()) {
      clicked.push_back(r);
      SetStatusText(KwString());
      FinishRectangle();
    } else if ((mode == 5 || mode == 6) && !clicked.empty()) {
      clicked.push_back(r);
      HideTip();
      if (mode == 5) FinishCircle();
      else FinishCircleMarker();
    }
    return;
  }
  if (!dragKind) return;
  const bool held = IsDragTimeOver();
  const double dx = r.x - dragStart.x, dy = r.y - dragStart.y;
  const int32_t kind = GetEffectiveKind();
  if (kind == 1 || kind == 2) {
    if (dragKind == 1) dialog->point.position = Shifted(dialog->point.position, dx, dy);
  } else if (TRPointList* points = FigurePoints()) {
    const size_t minimum = kind == 3 ? 3 : 4;
    const size_t k = size_t(dragVertex);
    if (dragKind == 1 && k < points->size()) {
      if (held) {
        const double z = (*points)[k].z;
        (*points)[k] = ToLonLat(r);
        (*points)[k].z = z;
      } else if (points->size() >= minimum) points->erase(points->begin() + long(k));
    } else if (dragKind == 2 && k < points->size()) {
      points->insert(points->begin() + long(k) + 1, ToLonLat(r));
    } else if (dragKind == 3) {
      for (_FPOINT& q : *points) q = Shifted(q, dx, dy);
    }
  } else if (kind == 5) {
    if (dragKind == 1) dialog->circle.radius = GroundDistance(dialog->circle.center, ToLonLat(r));
    else if (dragKind == 3) dialog->circle.center = Shifted(dialog->circle.center, dx, dy);
  } else if (kind == 6) {
    if (dragKind == 1) {
      dialog->marker.radius = KwRound(DevDistance(Dev(v, ToView(dialog->marker.center)), Dev(v, r)) / Dpi() * 96);
    } else if (dragKind == 3) {
      dialog->marker.center = Shifted(dialog->marker.center, dx, dy);
    }
  }
  dragKind = 0;
  HideTip();
  RedrawFigure();
  if (window && window->Exists()) window->Reload();
}

void VltTrackTRShape2::OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT&) {
  SetStatusText(KwString());
  if (mode != 9 && figure) {
    dragKind = 0;
    HideTip();
    RedrawFigure();
    return;
  }
  if (mode == 3 && !figure && clicked.size() > 1) {
    EraseMark();
    FinishLine();
    return;
  }
  if (mode == 4 && !figure && clicked.size() > 2) {
    EraseMark();
    FinishPolygon();
    return;
  }
  OnEscape();
}

void VltTrackTRShape2::OnLButtonDblClk(VltTrackView& v, uint32_t, const _FPOINT&) {
  SetStatusText(KwString());
  if (figure || mode == 1 || mode == 2) return;
  const size_t need = mode == 3 ? 2 : mode == 4 ? 3 : 0;
  if (!need || clicked.size() < need) return;
  EraseMark();
  const POINT a = Dev(v, clicked[clicked.size() - 2]), b = Dev(v, clicked.back());
  if (DevDistance(a, b) < 4) clicked.pop_back();
  if (clicked.size() < need) return;
  if (mode == 3) FinishLine();
  else FinishPolygon();
}

void VltTrackTRShape2::OnEscape() {
  EraseMark();
  const int32_t kind = GetEffectiveKind();
  if ((kind == 3 || kind == 4) && !clicked.empty()) {
    clicked.pop_back();
    DrawMarkOnViews(curPoint, 0);
    return;
  }
  SetCapture(false);
  Cancel();
}

// ---- commit, cancel, delete ----

void VltTrackTRShape2::CommitFigure() {
  TRShape* shape = GetShape();
  if (!shape || !dialog || !figure) return;
  if (mode != 9) {
    TRShapeUndo::BeginStep(AddLabel(mode));
    int32_t added = 0;
    switch (mode) {
      case 1:
      case 2: added = shape->AddPoint(dialog->point); break;
      case 3: added = shape->AddLine(dialog->line); break;
      case 4:
      case 41: added = shape->AddPolygon(dialog->polygon); break;
      case 5: added = shape->AddCircle(dialog->circle); break;
      case 6: added = shape->AddCircleMarker(dialog->marker); break;
      default: break;
    }
    if (added > 0) TRShape::RecordUndoAdd(*shape, added);
  } else {
    shape->DeselectAll();
    const int32_t kind = dialog->kind;
    TRShapeUndo::BeginStep(EditLabel(kind));
    TRShape::RecordUndoModify(*shape, editedElement);
    switch (kind) {
      case 1:
      case 2:
      case 11: shape->SetPoint(editedElement, dialog->point); break;
      case 3: shape->SetLine(editedElement, dialog->line); break;
      case 4: shape->SetPolygon(editedElement, dialog->polygon); break;
      case 5: shape->SetCircle(editedElement, dialog->circle); break;
      case 6: shape->SetCircleMarker(editedElement, dialog->marker); break;
      default: break;
    }
    editing = 0;
    ShowStartPrompt();
  }
  shape->SetModified(1);
  figure = 0;
  dragKind = 0;
  HideTip();
  EraseMark();
  clicked.clear();
  AfterStore(*shape);
}

void VltTrackTRShape2::AfterStore(TRShape& shape) {
  if (auto& hooks = GetTRShapeToolHooks(); hooks.updateShapeItem) hooks.updateShapeItem(&shape);
  Services().RedrawViews(0);
}

void VltTrackTRShape2::CancelFigure() {
  EraseMark();
  if (mode == 9) {
    ClearSelected();
    Services().RedrawViews(0);
  }
  editing = 0;
  figure = 0;
  dragKind = 0;
  clicked.clear();
  ShowStartPrompt();
}

void VltTrackTRShape2::DeleteFigure() {
  EraseMark();
  if (mode == 9 && editing) {
    if (TRShape* shape = GetShape()) {
      shape->DeselectAll();
      TRShapeUndo::BeginStep(DeleteLabel(dialog ? dialog->kind : 0));
      TRShape::RecordUndoRemove(*shape, editedElement);
      shape->RemoveElement(editedElement, 1);
      shape->SetModified(1);
      AfterStore(*shape);
    }
  }
  editing = 0;
  figure = 0;
  dragKind = 0;
  clicked.clear();
  ShowStartPrompt();
}

// ---- hit tests ----

int32_t VltTrackTRShape2::HitTestFigure(const _FPOINT& p) {
  VltTrackView* v = Services().GetActiveMapView();
  if (!figure || !dialog || !v) return 0;
  const double dpi = Dpi();
  double t = 8 * dpi / 96;
  const POINT at = Dev(*v, p);
  auto within = [&](const POINT& q, double tolerance) { return DevDistance(at, q) <= tolerance; };
  const int32_t kind = GetEffectiveKind();
  if (kind == 1 || kind == 2) {
    t = 12 * dpi / 96;
    if (kind == 1 && dialog->point.iconScale > 1) t *= dialog->point.iconScale;
    return within(Dev(*v, ToView(dialog->point.position)), t) ? 0x1000 : 0;
  }
  if (TRPointList* points = FigurePoints()) {
    std::vector<POINT> d;
    for (const _FPOINT& q : *points) d.push_back(Dev(*v, ToView(q)));
    if (d.empty()) return 0;
    const size_t vertices = d.size();
    if (kind == 4) d.push_back(d.front());
    for (size_t k = 0; k < vertices; ++k)
      if (within(d[k], t)) return 0x1000 + int32_t(k);
    for (size_t k = d.size() - 1; k-- > 0;) {
      const POINT mid{(d[k].x + d[k + 1].x) / 2, (d[k].y + d[k + 1].y) / 2};
      if (within(mid, t)) return 0x2000 + int32_t(k);
    }
    int32_t l = d[0].x, r = d[0].x, tp = d[0].y, b = d[0].y;
    for (const POINT& q : d) {
      l = std::min(l, q.x), r = std::max(r, q.x), tp = std::min(tp, q.y), b = std::max(b, q.y);
    }
    return at.x >= l && at.x < r && at.y >= tp && at.y < b ? 0x3000 : 0;
  }
  if (kind == 5) {
    TRPointList outline;
    MakeCirclePoints(dialog->circle.center, dialog->circle.radius, outline, 90, 0);
    if (outline.empty()) return 0;
    if (within(Dev(*v, ToView(outline[outline.size() / 8])), t)) return 0x1000;
    int32_t l = INT32_MAX, r = INT32_MIN, tp = INT32_MAX, b = INT32_MIN;
    for (const _FPOINT& q : outline) {
      const POINT d = Dev(*v, ToView(q));
      l = std::min(l, d.x), r = std::max(r, d.x), tp = std::min(tp, d.y), b = std::max(b, d.y);
    }
    return at.x >= l && at.x < r && at.y >= tp && at.y < b ? 0x3000 : 0;
  }
  if (kind == 6) {
    const POINT c = Dev(*v, ToView(dialog->marker.center));
    const int32_t handle = KwRound(dialog->marker.radius * 0.7071 * dpi / 96);
    if (within(POINT{c.x + handle, c.y - handle}, t)) return 0x1000;
    return within(c, dialog->marker.radius * dpi / 96) ? 0x3000 : 0;
  }
  return 0;
}

bool VltTrackTRShape2::ViewBounds(TRShape& shape, int32_t index, _FRECT& out) {
  _FRECT b;
  if (shape.GetElementBounds(index, b) == 0) return false;
  out = DrawingLonLatRectToView(GetMgr(), b);
  return true;
}

bool VltTrackTRShape2::GetElementScreenBounds(VltTrackView& v, TRShape& shape, int32_t index, _FRECT& out) {
  TRShape::TRElm* e = shape.GetElement(index);
  if (!e) return false;
  const double dpi = Dpi();
  if (e->type == TRShape::kPoint) {
    auto* point = static_cast<TRShape::TRPoint*>(e);
    const PackedDib* icon = point->iconUrl.empty() ? nullptr : TRShape::GetIconDib(shape, point->iconUrl, nullptr);
    const std::optional<gfx::DibView> dib = icon ? ViewDib(icon) : std::nullopt;
    if (!dib) return ViewBounds(shape, index, out);
    const _FPOINT c = DevF(v, ToView(point->position));
    const double w = dib->Width() * point->iconScale / 2, h = dib->Height() * point->iconScale / 2;
    _FPOINT a, b;
    v.DeviceToWorld(_FPOINT(c.x - w, c.y + h), a);
    v.DeviceToWorld(_FPOINT(c.x + w, c.y - h), b);
    out = _FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return true;
  }
  if (e->type == TRShape::kCircleMarker) {
    auto* marker = static_cast<TRShape::TRCircleMarker*>(e);
    const _FPOINT c = DevF(v, ToView(marker->center));
    const double r = marker->radius * dpi / 96;
    _FPOINT a, b;
    v.DeviceToWorld(_FPOINT(c.x - r, c.y + r), a);
    v.DeviceToWorld(_FPOINT(c.x + r, c.y - r), b);
    out = _FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return true;
  }
  return ViewBounds(shape, index, out);
}

int32_t VltTrackTRShape2::PickElement(const _FPOINT& p, VltTrackView& v) {
  VltMgr* project = GetMgr();
  if (!project) return 0;
  const double pixels = project->GetApertureSize() * Dpi() / 25.4;
  const _FPOINT size = v.PixelsToWorldSize(pixels);
  const double a = size.x, b = size.y;
  if (a <= 0 || b <= 0) return 0;
  const _FRECT search{p.x - a, p.y - b, p.x + a, p.y + b};
  double best = std::sqrt(a * a + b * b);
  int32_t bestIndex = 0, bestShape = -1, fallback = 0, fallbackShape = -1;
  const POINT at = Dev(v, p);
  for (int32_t s = 0; VltBase* base = project->FindShape(s, true); ++s) {
    auto* shape = dynamic_cast<TRShape*>(base);
    if (!shape || shape->GetStatus() == 0) continue;
    for (int32_t i = 1; i <= shape->GetElementCount(); ++i) {
      TRShape::TRElm* e = shape->GetVisibleElement(i);
      if (!e) continue;
      auto take = [&](double score) {
        best = score;
        bestIndex = i;
        bestShape = s;
      };
      if (e->type == TRShape::kPoint) {
        const _FPOINT q = ToView(static_cast<TRShape::TRPoint*>(e)->position);
        const double dx = q.x - p.x, dy = q.y - p.y;
        if (std::sqrt(dx * dx / (a * a) + dy * dy / (b * b)) < 1 && dx * dx + dy * dy < best) {
          take(dx * dx + dy * dy);
        } else if (!bestIndex) {
          _FRECT bounds;
          if (GetElementScreenBounds(v, *shape, i, bounds) && !RectOutsideRect(bounds, search)) {
            fallback = i;
            fallbackShape = s;
          }
        }
        continue;
      }
      _FRECT extent;
      const bool near = ViewBounds(*shape, i, extent) && !RectOutsideRect(extent, search);
      if (e->type != TRShape::kCircleMarker && !near) continue;
      if (e->type == TRShape::kLine || e->type == TRShape::kPolygon) {
        const TRPointList pts = DrawingLonLatToView(project, e->type == TRShape::kLine ? static_cast<TRShape::TRLine*>(e)->points
                                                                                      : static_cast<TRShape::TRPolygon*>(e)->points);
        const size_t edges = e->type == TRShape::kLine ? (pts.empty() ? 0 : pts.size() - 1) : pts.size();
        for (size_t k = 0; k < edges; ++k) {
          double out[3];
          SegmentNearestToRectCenter(out, pts[k], pts[(k + 1) % pts.size()], search);
          const double dx = out[0], dy = out[1];
          const double d = std::sqrt(dx * dx + dy * dy);
          if (std::sqrt(dx * dx / (a * a) + dy * dy / (b * b)) <= 1 && d < best) take(d);
        }
        if (e->type == TRShape::kPolygon && !bestIndex && PointInPolygonVec(p, pts)) {
          fallback = i;
          fallbackShape = s;
        }
      } else if (e->type == TRShape::kCircle) {
        auto* circle = static_cast<TRShape::TRCircle*>(e);
        const double d = GroundDistance(ToLonLat(p), circle->center);
        if (d < circle->radius) take(d);
      } else if (e->type == TRShape::kCircleMarker) {
        auto* marker = static_cast<TRShape::TRCircleMarker*>(e);
        const double d = DevDistance(at, Dev(v, ToView(marker->center))) * 96 / Dpi();
        if (d < marker->radius) take(d);
      }
    }
  }
  if (bestIndex) {
    shapeIndex = bestShape;
    return bestIndex;
  }
  if (fallback) shapeIndex = fallbackShape;
  return fallback;
}

void VltTrackTRShape2Startup(Runtime& runtime) {
  runtime.Get<KwClassRegistry>().Register(VltTrackTRShape2::ClassVltTrackTRShape2());
}
