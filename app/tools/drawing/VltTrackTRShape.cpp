#include "app/tools/drawing/VltTrackTRShape.h"

#include <algorithm>
#include <cmath>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocCommands.h"
#include "app/doc/DocViewDialogs.h"
#include "app/tools/drawing/CTRShapeDlg.h"
#include "app/tools/drawing/DrawingCoords.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "foundation/KwClassRegistry.h"
#include "graphics/KwDib.h"
#include "geometry/core/PointInPolygon.h"
#include "geometry/core/PolygonMeasure.h"
#include "geometry/core/RectOutcode.h"
#include "model/base/CoordConvert.h"
#include "model/base/DispModeBlock.h"
#include "model/render/VltDispMode.h"
#include "model/project/VltMgr.h"
#include "model/shapes/TRShapeUndo.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwResourceImages.h"

namespace {

constexpr COLORREF kOverlayColor = 0x23BFFF;

// Window-less palette and measure window: they exist until destroyed.
class DetachedPalette : public TRShapePaletteWindow {
 public:
  bool Exists() override { return alive; }
  void Show(bool) override {}
  void EnableButtons(int32_t) override {}
  void SyncShape(TRShape*) override {}
  void Destroy() override { alive = false; }
  bool alive = true;
};

class DetachedMeasure : public TRShapeMeasureWindow {
 public:
  bool Exists() override { return alive; }
  void SetResult(double, double, int32_t) override {}
  void Destroy() override { alive = false; }
  bool alive = true;
};

_FPOINT ToDev(VltTrackView& v, const _FPOINT& w) {
  _FPOINT d;
  v.WorldToDevice(w, d);
  return d;
}

_FPOINT ToWorld(VltTrackView& v, const _FPOINT& d) {
  _FPOINT w;
  v.DeviceToWorld(d, w);
  return w;
}

double GroundDistance(const _FPOINT& a, const _FPOINT& b) {
  return EllipsoidDistance(a.y, a.x, b.y, b.x, kEllipsoidCodeGrs80);
}

}  // namespace

TRShapeToolHooks& GetTRShapeToolHooks() {
  static TRShapeToolHooks detached;
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Get<TRShapeToolHooks>() : detached;
}

TRShape* GetDrawingShape(VltMgr* project, int32_t index, bool create) {
  if (!project) return nullptr;
  if (auto* shape = dynamic_cast<TRShape*>(project->FindShape(index, true))) return shape;
  if (!create || project->FindShape(0, true)) return nullptr;
  auto made = std::make_unique<TRShape>();
  made->SetName(u"作図情報");
  TRShape* shape = made.get();
  if (!project->AddShape(made.release())) return nullptr;
  if (auto& hooks = GetTRShapeToolHooks(); hooks.updateShapeItem) hooks.updateShapeItem(shape);
  return shape;
}

const KwRuntimeClass& VltTrackTRShape::ClassVltTrackTRShape() {
  static const KwRuntimeClass info{u"VltTrackTRShape", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackTRShape>(); }};
  return info;
}

VltTrackTRShape::VltTrackTRShape() = default;

VltTrackTRShape::~VltTrackTRShape() {
  if (overlay) overlay->Close();
}

TRShape* VltTrackTRShape::GetShape() { return dynamic_cast<TRShape*>(VltTrack::GetShape(shapeIndex)); }

// ---- life ----

void VltTrackTRShape::Begin() {
  cursor = IDC_ARROW;
  vertices.clear();
  VltTrack::Begin();
  VltTrackServices& services = Services();
  shapeIndex = 0;
  if (TRShape* shape = GetDrawingShape(GetMgr(), 0, true); shape && shape->GetStatus() == 0) {
    shape->SetStatus(1);
    if (auto& hooks = GetTRShapeToolHooks(); hooks.updateShapeItem) hooks.updateShapeItem(shape);
    services.RedrawViews(0);
  }
  TRShapeToolHooks& hooks = GetTRShapeToolHooks();
  palette = hooks.makePalette ? hooks.makePalette(*this) : nullptr;
  if (!palette) palette = std::make_unique<DetachedPalette>();
  palette->Show(true);
  palette->SyncShape(GetShape());
  if (!GetShape()) {
    Cancel();
    return;
  }
  selected = -1;
  mode = 0;
  state = 0;
  overlay = std::make_unique<TrackOverlay>();
  if (VltTrackView* active = services.GetActiveMapView()) overlay->Open(*active, 5, kOverlayColor);
}

void VltTrackTRShape::EndCapture() {
  if (palette) palette->Destroy();
  if (measure) measure->Destroy();
  VltTrack::EndCapture();
}

void VltTrackTRShape::Suspend() {
  if (ShowPalette()) palette->Show(false);
}

void VltTrackTRShape::Resume() {
  markVisible = 0;
  vertices.clear();
  ShowPalette();
  dragStartTick = Services().GetTickCount();
}

bool VltTrackTRShape::ShowPalette() {
  if (palette && palette->Exists()) {
    palette->Show(true);
    return true;
  }
  Cancel();
  return false;
}

void VltTrackTRShape::SetMode(int32_t newMode, double radius) {
  EraseMark();
  fixedRadius = radius;
  mode = newMode;
  state = 0;
  selected = -1;
  vertices.clear();
  if (mode == 9) {
    TRShapeToolHooks& hooks = GetTRShapeToolHooks();
    measure = hooks.makeMeasureWindow ? hooks.makeMeasureWindow() : nullptr;
    if (!measure) measure = std::make_unique<DetachedMeasure>();
    if (palette) palette->EnableButtons(0);
  }
}

void VltTrackTRShape::OnViewPaintEnd(VltTrackView& v) {
  dragStartTick = Services().GetTickCount() + savedDragStartTick - paintStartTick;
  if (overlay) {
    overlay->Close();
    overlay = std::make_unique<TrackOverlay>();
    overlay->Open(v, 5, kOverlayColor);
  }
  v.DevicePtToWorld(v.ScreenToClient(v.GetCursorPos()), curPoint);
  DrawMark(v, curPoint, 0);
}

void VltTrackTRShape::OnEnterKey(const char16_t* text, int32_t, int32_t) {
  VltMgr* project = GetMgr();
  if (view || (project && project->GetCurrentLayer())) VltTrack::OnEnterKey(text, 1, 5);
}

void VltTrackTRShape::OnEscape() {
  EraseMark();
  SetCapture(false);
  if (mode != 0 || state < 1) {
    Cancel();
    return;
  }
  state = 0;
}

// ---- mouse ----

void VltTrackTRShape::OnMouseMove(VltTrackView& v, uint32_t, const _FPOINT& p) {
  if (markVisible && markStarted) DrawMarkOnViews(curPoint, overlay ? 2 : 1);
  curPoint = p;
  v.SetFocus();
  ShowMark();
  if (!ShowPalette()) return;
  markStarted = 1;
  if (mode == 9 && !(measure && measure->Exists())) {
    mode = 0;
    palette->EnableButtons(1);
  }
}

void VltTrackTRShape::OnLButtonDown(VltTrackView& v, uint32_t, const _FPOINT& p) {
  EraseMark();
  if (!ShowPalette()) return;
  dragStartTick = Services().GetTickCount();
  switch (mode) {
    case 0:
      if (state != 1 && state != 2) {
        selected = HitTest(p, v);
        if (selected > 0) {
          state = 1;
          startPoint = p;
          ShowMark();
          return;
        }
        selected = 0;
        state = 0;
      } else if (state == 2) {
        MoveElement(startPoint, p, v);
        state = 3;
      }
      break;
    case 1: AddPointElement(p); break;
    case 11: AddTextElement(p); break;
    case 3:
    case 4: vertices.push_back(p); break;
    case 5:
    case 51:
      if (state == 0) {
        if (fixedRadius > 0) {
          curPoint = p;
          if (mode == 5) AddCircleByRadius(p, fixedRadius);
          else AddMarkerCircleByRadius(p, fixedRadius);
        } else {
          startPoint = p;
          state = 1;
        }
      } else if (mode == 5) {
        AddCircleByDrag(startPoint, p);
      } else {
        AddMarkerCircleByDrag(startPoint, p);
      }
      break;
    case 9:
      if (!(measure && measure->Exists())) {
        mode = 0;
        palette->EnableButtons(1);
        return;
      }
      selected = HitTest(p, v);
      if (selected > 0) Measure();
      break;
    case 10:
      if (state == 0) {
        selected = HitTest(p, v);
        if (selected > 0) {
          state = 1;
          EditElement();
        }
      }
      break;
    default: break;
  }
  if (IsEnded()) return;
  ShowMark();
}

void VltTrackTRShape::OnLButtonUp(VltTrackView& v, uint32_t flags, const _FPOINT& p) {
  if (IsDragTimeOver()) {
    if (mode == 0 && state == 1) state = 2;
    else if (mode == 0 && state == 3) return;
    OnLButtonDown(v, flags, p);
    return;
  }
  if (mode == 0 && state == 1) state = 3;
}

void VltTrackTRShape::OnLButtonDblClk(VltTrackView&, uint32_t, const _FPOINT&) {
  if (mode == 3 && vertices.size() > 1) {
    EraseMark();
    FinishLine();
  } else if (mode == 4 && vertices.size() > 2) {
    EraseMark();
    FinishPolygon();
  }
}

// ---- hit test ----

bool VltTrackTRShape::ElementKind(int32_t index, int32_t& kind) {
  TRShape* shape = GetShape();
  TRShape::TRElm* e = shape ? shape->GetElement(index) : nullptr;
  if (!e) return false;
  kind = e->type;
  if (kind == TRShape::kPoint && !static_cast<TRShape::TRPoint*>(e)->html.empty()) kind = 11;
  return true;
}

_FPOINT VltTrackTRShape::ToLonLat(const _FPOINT& world) { return DrawingViewToLonLat(GetMgr(), world); }

_FPOINT VltTrackTRShape::ToView(const _FPOINT& lonLat) { return DrawingLonLatToView(GetMgr(), lonLat); }

std::vector<_FPOINT> VltTrackTRShape::ToView(const TRPointList& lonLat) { return DrawingLonLatToView(GetMgr(), lonLat); }

bool VltTrackTRShape::ViewBounds(const TRShape::TRElm& e, _FRECT& out) {
  _FRECT b;
  if (e.GetBounds(b) <= 0) return false;
  out = DrawingLonLatRectToView(GetMgr(), b);
  return true;
}

bool VltTrackTRShape::PointName(VltTrackView& v, const TRShape::TRPoint& pt, int32_t iconWidth, NameBox& out) {
  if (pt.name.empty() || !pt.html.empty()) return false;
  VltDispMode* dispMode = v.GetDispMode();
  if (!dispMode)
    if (VltMgr* project = GetMgr()) dispMode = project->GetDispMode();
  if (!dispMode || !(dispMode->Block()[DispModeBlockAt::ShapeFlags] & 0x02)) return false;
  const int32_t dpi = Services().GetScreenDpi() > 0 ? Services().GetScreenDpi() : 96;
  const int32_t height = -int32_t(std::lround(dpi * pt.textScale * 10 / 96));
  if (std::abs(height) <= 2) return false;
  out.font = gfx::Stock::DefaultGuiFont().Log();
  out.font.lfWidth = 0;
  out.font.lfCharSet = 1;
  out.font.lfHeight = height;
  // Measured as the text will be written.
  auto scratch = std::make_shared<gfx::Bitmap>(1, 1, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(scratch, dpi);
  dc.SelectObject(gfx::Font(out.font));
  RECT size{0, 0, 0, 0};
  dc.DrawText(pt.name, size, gfx::DT_CALCRECT);
  const int32_t w = size.right - size.left, h = size.bottom - size.top;
  // Where the map writes it, so that the name over a selected point covers the map's own.
  const double left = iconWidth >= 0 ? dpi / 96.0 * (iconWidth / 2 + 4) + 2 : 2;
  out.box = RECT{int32_t(left), -h / 2, int32_t(left) + w, h - h / 2};
  return true;
}

bool VltTrackTRShape::GetElementBounds(VltTrackView& v, int32_t index, _FRECT& out) {
  TRShape* shape = GetShape();
  TRShape::TRElm* e = shape ? shape->GetElement(index) : nullptr;
  if (!e) return false;
  auto deviceBox = [&](double l, double t, double r, double b) {
    const _FPOINT a = ToWorld(v, _FPOINT(l, b)), z = ToWorld(v, _FPOINT(r, t));
    out = _FRECT{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
  };
  if (e->type == TRShape::kPoint) {
    auto* pt = static_cast<TRShape::TRPoint*>(e);
    const PackedDib* icon = pt->iconUrl.empty() ? nullptr : TRShape::GetIconDib(*shape, pt->iconUrl, nullptr);
    const BITMAPINFOHEADER header = icon && !icon->empty() ? DibHeader(*icon) : BITMAPINFOHEADER{};
    const _FPOINT c = ToDev(v, ToView(pt->position));
    double l = c.x, t = c.y, r = c.x, b = c.y;
    bool shown = false;
    if (header.biWidth > 0) {
      const double w = header.biWidth * pt->iconScale, h = std::abs(header.biHeight) * pt->iconScale;
      l = c.x - w / 2, r = c.x + w / 2, t = c.y - h / 2, b = c.y + h / 2;
      shown = true;
    }
    // The name written beside the point belongs to what the user sees of it.
    NameBox name;
    if (PointName(v, *pt, header.biWidth > 0 ? header.biWidth : -1, name)) {
      l = std::min(l, c.x + name.box.left), r = std::max(r, c.x + name.box.right);
      t = std::min(t, c.y + name.box.top), b = std::max(b, c.y + name.box.bottom);
      shown = true;
    }
    if (shown) {
      deviceBox(l, t, r, b);
      return true;
    }
  } else if (e->type == TRShape::kCircleMarker) {
    auto* m = static_cast<TRShape::TRCircleMarker*>(e);
    const _FPOINT c = ToDev(v, ToView(m->center));
    deviceBox(c.x - m->radius, c.y - m->radius, c.x + m->radius, c.y + m->radius);
    return true;
  }
  return ViewBounds(*e, out);
}

int32_t VltTrackTRShape::HitTest(const _FPOINT& p, VltTrackView& v) {
  VltMgr* project = GetMgr();
  if (!project) return 0;
  const double pixels = project->GetApertureSize() * Services().GetScreenDpi() / 25.4;
  const _FPOINT size = v.PixelsToWorldSize(pixels);
  const double ax = size.x, ay = size.y;
  if (!(ax > 0) || !(ay > 0)) return 0;
  const _FRECT search{p.x - ax, p.y - ay, p.x + ax, p.y + ay};
  double best = std::sqrt(ax * ax + ay * ay);
  int32_t bestIndex = 0, bestShape = -1, fallIndex = 0, fallShape = -1;
  const int32_t keepShape = shapeIndex;
  auto edgeHit = [&](const _FPOINT& a, const _FPOINT& b) {
    double d[3];
    SegmentNearestToRectCenter(d, a, b, search);
    if (std::sqrt(d[0] * d[0] / (ax * ax) + d[1] * d[1] / (ay * ay)) > 1) return false;
    const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    if (dist >= best) return false;
    best = dist;
    return true;
  };
  for (int32_t s = 0;; ++s) {
    VltBase* base = project->FindShape(s, true);
    if (!base) break;
    auto* shape = dynamic_cast<TRShape*>(base);
    if (!shape || shape->GetStatus() == 0) continue;
    shapeIndex = s;
    for (int32_t i = 1; i <= shape->GetElementCount(); ++i) {
      TRShape::TRElm* e = shape->GetVisibleElement(i);
      if (!e) continue;
      bool hit = false;
      if (e->type == TRShape::kPoint) {
        const _FPOINT q = ToView(static_cast<TRShape::TRPoint*>(e)->position);
        const double dx = q.x - p.x, dy = q.y - p.y;
        if (std::sqrt(dx * dx / (ax * ax) + dy * dy / (ay * ay)) < 1 && dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          hit = true;
        }
        _FRECT shown;
        if (bestIndex == 0 && !hit && GetElementBounds(v, i, shown) && RectOutsideRect(shown, search) == 0) {
          fallIndex = i;
          fallShape = s;
        }
      } else {
        _FRECT box;
        if (e->type != TRShape::kCircleMarker && (!ViewBounds(*e, box) || RectOutsideRect(box, search) != 0)) continue;
        if (e->type == TRShape::kLine) {
          const TRPointList pts = ToView(static_cast<TRShape::TRLine*>(e)->points);
          for (size_t k = 0; k + 1 < pts.size(); ++k) hit = edgeHit(pts[k], pts[k + 1]) || hit;
        } else if (e->type == TRShape::kPolygon) {
          const TRPointList pts = ToView(static_cast<TRShape::TRPolygon*>(e)->points);
          for (size_t k = 0; k < pts.size(); ++k) hit = edgeHit(pts[k], pts[(k + 1) % pts.size()]) || hit;
          if (!hit && bestIndex == 0 && PointInPolygonVec(p, pts)) {
            fallIndex = i;
            fallShape = s;
          }
        } else if (e->type == TRShape::kCircle) {
          auto* c = static_cast<TRShape::TRCircle*>(e);
          const double d = GroundDistance(ToLonLat(p), c->center);
          if (d < c->radius) {
            best = d;
            hit = true;
          }
        } else if (e->type == TRShape::kCircleMarker) {
          auto* m = static_cast<TRShape::TRCircleMarker*>(e);
          const double d = KwDistance2D(ToDev(v, p), ToDev(v, ToView(m->center)));
          if (d < m->radius) {
            best = d;
            hit = true;
          }
        }
      }
      if (hit) {
        bestIndex = i;
        bestShape = s;
      }
    }
  }
  if (bestIndex > 0) {
    shapeIndex = bestShape;
    return bestIndex;
  }
  if (fallIndex > 0) {
    shapeIndex = fallShape;
    return fallIndex;
  }
  shapeIndex = keepShape;
  return 0;
}

// ---- adding ----

void VltTrackTRShape::AddByDialog(CTRShapeMenuDlg& dialog, const char16_t* label, bool eraseMark) {
  TRShapeToolHooks& hooks = GetTRShapeToolHooks();
  const bool ok = hooks.runMenuDialog && hooks.runMenuDialog(dialog);
  TRShape* shape = GetShape();
  if (ok && shape) {
    int32_t index = 0;
    switch (dialog.kind) {
      case 1:
      case 11: index = shape->AddPoint(dialog.point); break;
      case 3: index = shape->AddLine(dialog.line); break;
      case 4: index = shape->AddPolygon(dialog.polygon); break;
      case 5: index = shape->AddCircle(dialog.circle); break;
      case 6: index = shape->AddCircleMarker(dialog.marker); break;
      default: break;
    }
    if (index > 0) {
      TRShapeUndo::BeginStep(label);
      TRShape::RecordUndoAdd(*shape, index);
    }
  }
  if (eraseMark) EraseMark();
  AfterChange(true);
}

void VltTrackTRShape::AfterChange(bool toSelect) {
  if (toSelect) mode = 0;
  state = 0;
  selected = -1;
  vertices.clear();
  if (auto& hooks = GetTRShapeToolHooks(); hooks.updateShapeItem) hooks.updateShapeItem(GetShape());
  Services().RedrawViews(1);
}

void VltTrackTRShape::AddPointElement(const _FPOINT& p) {
  ShowMark();
  CTRShapeMenuDlg dialog(1);
  dialog.point.position = ToLonLat(p);
  AddByDialog(dialog, u"ポイント追加", true);
}

void VltTrackTRShape::AddTextElement(const _FPOINT& p) {
  ShowMark();
  CTRShapeMenuDlg dialog(11);
  dialog.point.position = ToLonLat(p);
  AddByDialog(dialog, u"テキスト追加", true);
}

void VltTrackTRShape::FinishLine() {
  state = 1;
  CTRShapeMenuDlg dialog(3);
  for (const _FPOINT& q : vertices) dialog.line.points.push_back(ToLonLat(q));
  Preview(dialog, nullptr, nullptr);
  AddByDialog(dialog, u"ライン追加", true);
}

void VltTrackTRShape::FinishPolygon() {
  state = 1;
  CTRShapeMenuDlg dialog(4);
  for (const _FPOINT& q : vertices) dialog.polygon.points.push_back(ToLonLat(q));
  dialog.polygon.origin = 0;
  Preview(dialog, nullptr, nullptr);
  AddByDialog(dialog, u"ポリゴン追加", true);
}

void VltTrackTRShape::AddCircleByDrag(const _FPOINT& c, const _FPOINT& p) {
  const _FPOINT centre = ToLonLat(c), rim = ToLonLat(p);
  _FPOINT a, b;
  LonLatToTm(centre, a, centre.x, 1);
  LonLatToTm(rim, b, centre.x, 1);
  const double r = KwDistance2D(a, b);
  if (!(r > 0.1)) return;
  CTRShapeMenuDlg dialog(5);
  dialog.circle.center = centre;
  dialog.circle.radius = r;
  Preview(dialog, &c, &p);
  AddByDialog(dialog, u"円追加", false);
}

void VltTrackTRShape::AddCircleByRadius(const _FPOINT& p, double r) {
  ShowMark();
  if (!(r > 0.1)) return;
  CTRShapeMenuDlg dialog(5);
  dialog.circle.center = ToLonLat(p);
  dialog.circle.radius = r;
  AddByDialog(dialog, u"円追加", false);
}

void VltTrackTRShape::AddMarkerCircleByDrag(const _FPOINT& c, const _FPOINT& p) {
  VltTrackView* v = Services().GetActiveMapView();
  if (!v) return;
  const double r = KwDistance2D(ToDev(*v, c), ToDev(*v, p));
  const int32_t d = int32_t(2 * r + 0.5);
  if (d == 0) return;
  CTRShapeMenuDlg dialog(6);
  dialog.marker.center = ToLonLat(c);
  dialog.marker.radius = d / 2;
  Preview(dialog, &c, &p);
  AddByDialog(dialog, u"マーカー円追加", false);
}

void VltTrackTRShape::AddMarkerCircleByRadius(const _FPOINT& p, double r) {
  ShowMark();
  if (!(r > 0.1)) return;
  CTRShapeMenuDlg dialog(6);
  dialog.marker.center = ToLonLat(p);
  dialog.marker.radius = r;
  AddByDialog(dialog, u"マーカー円追加", false);
}

// ---- changing ----

void VltTrackTRShape::MoveElement(const _FPOINT& from, const _FPOINT& to, VltTrackView& v) {
  const _FPOINT a = ToDev(v, from), b = ToDev(v, to);
  TRShape* shape = GetShape();
  TRShape::TRElm* e = shape ? shape->GetElement(selected) : nullptr;
  if (!e || std::fabs(b.x - a.x) + std::fabs(b.y - a.y) < 3) {
    state = 0;
    return;
  }
  TRShapeUndo::BeginStep(u"移動");
  TRShape::RecordUndoModify(*shape, selected);
  auto shift = [&](_FPOINT& ll) {
    const _FPOINT d = ToDev(v, ToView(ll));
    const double z = ll.z;
    ll = ToLonLat(ToWorld(v, _FPOINT(d.x + b.x - a.x, d.y + b.y - a.y)));
    ll.z = z;
  };
  if (e->type == TRShape::kPoint) shift(static_cast<TRShape::TRPoint*>(e)->position);
  else if (e->type == TRShape::kLine) for (_FPOINT& q : static_cast<TRShape::TRLine*>(e)->points) shift(q);
  else if (e->type == TRShape::kPolygon) for (_FPOINT& q : static_cast<TRShape::TRPolygon*>(e)->points) shift(q);
  shape->SetModified(1);
  state = 0;
  v.Redraw(1);
  if (palette) palette->SyncShape(shape);
}

void VltTrackTRShape::DeleteElement(int32_t index) {
  TRShape* shape = GetShape();
  if (index <= 0 || !shape || !shape->GetElement(index)) return;
  TRShapeUndo::BeginStep(u"削除");
  TRShape::RecordUndoRemove(*shape, index);
  shape->RemoveElement(index, 1);
  AfterChange(true);
}

void VltTrackTRShape::EditElement() {
  ShowMark();
  int32_t kind = 0;
  TRShape* shape = GetShape();
  if (!shape || !ElementKind(selected, kind)) return;
  CTRShapeMenuDlg dialog(kind);
  dialog.Load(*shape->GetElement(selected));
  if (palette) palette->EnableButtons(0);
  TRShapeToolHooks& hooks = GetTRShapeToolHooks();
  if (hooks.runMenuDialog && hooks.runMenuDialog(dialog)) {
    TRShapeUndo::BeginStep(u"編集");
    TRShape::RecordUndoModify(*shape, selected);
    switch (kind) {
      case 1:
      case 11: shape->SetPoint(selected, dialog.point); break;
      case 3: shape->SetLine(selected, dialog.line); break;
      case 4: shape->SetPolygon(selected, dialog.polygon); break;
      case 5: shape->SetCircle(selected, dialog.circle); break;
      case 6: shape->SetCircleMarker(selected, dialog.marker); break;
      default: break;
    }
    shape->SetModified(1);
  }
  if (palette) palette->EnableButtons(2);
  EraseMark();
  AfterChange(false);
}

void VltTrackTRShape::Measure() {
  TRShape* shape = GetShape();
  TRShape::TRElm* e = shape ? shape->GetElement(selected) : nullptr;
  if (!e || !measure) return;
  if (e->type == TRShape::kLine) {
    const TRPointList& pts = static_cast<TRShape::TRLine*>(e)->points;
    double length = 0;
    for (size_t k = 0; k + 1 < pts.size(); ++k) length += GroundDistance(pts[k], pts[k + 1]);
    measure->SetResult(length, length / 1000, 0);
  } else if (e->type == TRShape::kPolygon && static_cast<TRShape::TRPolygon*>(e)->origin == 0) {
    const TRPointList& pts = static_cast<TRShape::TRPolygon*>(e)->points;
    if (pts.empty()) return;
    std::vector<_FPOINT> plane(pts.size());
    for (size_t k = 0; k < pts.size(); ++k) LonLatToTm(pts[k], plane[k], pts[0].x, 1);
    const double area = std::fabs(PolygonSignedAreaVec(plane));
    measure->SetResult(area, area / 1000000, 1);
  }
}

// ---- registration ----

bool AskCircleRadius(bool marker, double& value, int32_t& unit) {
  TRShapeToolHooks& hooks = GetTRShapeToolHooks();
  if (!hooks.runRadiusDialog) return false;
  CircleMethodChoice choice;
  choice.pixelMode = marker ? 1 : 0;
  choice.LoadSettings();
  if (!hooks.runRadiusDialog(choice)) return false;
  value = choice.radius;
  unit = marker ? 0 : choice.unit;
  return true;
}

void VltTrackTRShapeStartup(Runtime& runtime) {
  runtime.Get<KwClassRegistry>().Register(VltTrackTRShape::ClassVltTrackTRShape());
  GetDocViewDialogs().radiusDialog = AskCircleRadius;
}
