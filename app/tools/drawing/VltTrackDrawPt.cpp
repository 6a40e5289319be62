#include "app/tools/drawing/VltTrackDrawPt.h"

#include <cmath>
#include <optional>
#include <span>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwNumFormat.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GfxTypes.h"

namespace {
constexpr char16_t kNoPoint[] = u"近くにポイントがありません";
constexpr uint32_t kVkAlt = 18;
}  // namespace

const KwRuntimeClass& VltTrackDrawPt::ClassVltTrackDrawPt() {
  static const KwRuntimeClass info{u"VltTrackDrawPt", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackDrawPt>(); }};
  return info;
}

void VltTrackDrawPt::Begin() {
  VltTrack::Begin();
  ShowModePrompt();
}

void VltTrackDrawPt::ShowModePrompt() {
  state = 0;
  const char16_t* prompt = u"";
  switch (mode) {
    case 0: prompt = u"ポイント移動   左ボタン（ポイント指定）  右・Escキー（終了）"; break;
    case 1: prompt = u"ポイント選択   左ボタン（ポイント指定）  右・Escキー（終了）"; break;
    case 2: prompt = u"位置座標決定   左ボタン（決定）  右・Escキー（終了）"; break;
    case 3: prompt = u"ポイント削除   左ボタン（ポイント指定）  右・Escキー（終了）"; break;
  }
  SetStatusText(prompt);
  if (mode != 2)
    if (VltMgr* project = GetMgr())
      if (const int32_t id = Services().GetEditLayerId(); id > 0) project->SetCurrentLayer(id, false);
}

void VltTrackDrawPt::EndCapture() {
  DropIcon();
  if (VltMgr* project = GetMgr())
    if (VltLayer* drawing = project->FindLayer(u"@TrHound2")) project->SetCurrentLayer(int32_t(drawing->GetId()), false);
  VltTrack::EndCapture();
}

int32_t VltTrackDrawPt::OnKey(uint32_t virtualKey, uint32_t repeat, uint32_t flags) {
  if (virtualKey == kVkAlt) return 1;
  return VltTrack::OnKey(virtualKey, repeat, flags);
}

bool VltTrackDrawPt::KeepOnLayerChange() {
  SetCapture(false);
  if (state == 1) {
    if (markVisible) DrawMarkOnViews(curPoint, 1);
    DropIcon();
    ShowModePrompt();
  }
  return true;
}

void VltTrackDrawPt::StepBack() {
  SetCapture(false);
  if (state == 0) {
    Cancel();
    return;
  }
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  DropIcon();
  ShowModePrompt();
}

void VltTrackDrawPt::GrabIcon(VltTrackView& v) {
  DropIcon();
  VltLayer* layer = GetEditLayer();
  if (!layer) return;
  int32_t keys[4];
  layer->GetRenderKeyFields(4, keys);
  VltDb* db = layer->GetDb(4);
  RenderParams* params = FindLayerRenderParams(*layer, 4);
  const PntPat* pat = params && db && keys[0] >= 0 ? params->GetPntPat(db->GetInt(keys[0], pointId), 1, nullptr) : nullptr;
  // Only plain bitmaps (a 40-byte header) follow the cursor; drawn symbols leave the mark alone.
  if (!pat || BlobHeaderSize(pat->Image) != 40) return;
  const std::span<const uint8_t> bytes = BlobBytes(pat->Image);
  iconDib.assign(bytes.begin(), bytes.end());
  if (!ViewDib(&iconDib)) {
    iconDib.clear();
    return;
  }
  iconOverlay = std::make_unique<TrackOverlay>();
  if (!iconOverlay->Open(v, 1, 0)) iconOverlay.reset();
}

void VltTrackDrawPt::OnViewPaintEnd(VltTrackView& v) {
  // The icon is drawn over the map as it is now.
  if (iconOverlay && iconOverlay->IsOpen()) iconOverlay->Open(v, 1, 0);
  VltTrack::OnViewPaintEnd(v);
}

void VltTrackDrawPt::DropIcon() {
  if (iconOverlay) iconOverlay->RestoreView();
  iconOverlay.reset();
  iconDib.clear();
}

// ---- marks ----

void VltTrackDrawPt::DrawMovingPointMark(VltTrackView& v, const POINT& at) {
  VltMgr* project = GetMgr();
  const double metric = project && project->GetSysEnv() ? project->GetSysEnv()->MarkSizes[3] : 2.5;
  const auto r = int32_t(metric / 2 / 25.4 * Services().GetScreenDpi() + 0.5);
  const auto a = int32_t(r * 0.705);
  COLORREF color = 0;
  if (RenderParams* params = project ? VltMgr::GetDefaultRenderParams(project) : nullptr)
    if (const ArcPen* pen = params->GetArcPen(131, 1, nullptr)) color = pen->Color;
  color = ~color & 0xFFFFFF;
  v.Feedback().Toggle(TrackFigure::Lines({{at.x - a, at.y - a}, {at.x + a + 1, at.y + a + 1}, {at.x - a, at.y + a},
                                          {at.x + a + 1, at.y - a - 1}},
                                         {2, 2}, gfx::PS_SOLID, 1, color));
  v.Feedback().Toggle(TrackFigure::Outline(TrackFigure::Kind::kEllipse, RECT{at.x - r, at.y - r, at.x + r + 1, at.y + r + 1},
                                           gfx::PS_SOLID, 1, color));
  v.UpdateFeedback();
}

void VltTrackDrawPt::DrawMark(VltTrackView& v, const _FPOINT& p, int32_t erase) {
  DrawHairAndAperture(v, p);
  POINT d{};
  if (state == 1) {
    if (!v.WorldToDevicePt(p, d)) return;
    if (iconOverlay && iconOverlay->Graphics()) {
      if (erase) {
        iconOverlay->RestoreView();
      } else if (const std::optional<gfx::DibView> dib = ViewDib(&iconDib)) {
        iconOverlay->BeginFrame();
        iconOverlay->Graphics()->DrawDibWhole(&iconDib, d.x - dib->Width() / 2, d.y - dib->Height() / 2, dib->Width(),
                                              dib->Height(), 255, 0);
        iconOverlay->PresentFrame();
      }
    }
    DrawMovingPointMark(v, d);
    return;
  }
  if (erase) {
    if (hoverPoint.z == 1) {
      if (v.WorldToDevicePt(hoverPoint, d)) DrawCursorMark(v, d);
      hoverPoint.z = 0;
    }
    return;
  }
  // The highlight shows the nearest point, whatever F2 says.
  const int32_t id = PickPointAt(v, p, false);
  VltLayer* layer = GetEditLayer();
  if (id > 0 && layer && layer->GetPnt(id)) {
    hoverPoint = layer->GetPnt(id)->Pos;
    hoverPoint.z = 1;
    if (v.WorldToDevicePt(hoverPoint, d)) DrawCursorMark(v, d);
  }
}

// ---- picking ----

int32_t VltTrackDrawPt::PickPointAt(VltTrackView& v, const _FPOINT& p, bool asDrawn) {
  VltLayer* layer = GetEditLayer();
  VltMgr* project = GetMgr();
  if (!layer || !project) return 0;
  const _FPOINT size = v.PixelsToWorldSize(project->GetApertureSize() * Services().GetScreenDpi() / 25.4);
  const bool ellipse = project->GetSysEnv() && project->GetSysEnv()->ApertureMode == 1;
  // F2 switches between the points as drawn at the view's scale and the plain nearest one.
  if (asDrawn && snapEnabled) {
    KwIntArray found;
    double scale = 0;
    v.GetScale(scale);
    return layer->PickPntsInRect(p, size.x, size.y, found, ellipse, false, nullptr, scale) > 0 && found.GetCount() > 0
               ? found[0]
               : 0;
  }
  return layer->NearestPnt(p, size.x, size.y, ellipse, false);
}

// ---- clicks ----

void VltTrackDrawPt::OnLButtonDown(VltTrackView& v, uint32_t flags, const _FPOINT& in) {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  _FPOINT p = in;
  auto finish = [&] {
    if (!IsEnded() && !markVisible) DrawMarkOnViews(curPoint, 0);
  };
  if ((flags & MK_SHIFT) && !SnapPoint(v, p, -1, 2, nullptr)) return finish();
  dragStartTick = Services().GetTickCount();
  curPoint = p;
  switch (mode) {
    case 0:
      if (state == 0) {
        pointId = PickPointAt(v, p);
        if (pointId == 0) {
          ShowErrorMessage(kNoPoint);
          break;
        }
        SetStatusText(u"ポイント移動中   移動先を指定   右・Escキー（キャンセル）");
        GrabIcon(v);
        state = 1;
        SetCapture(true);
      } else {
        CommitMove();
        DropIcon();
        v.Redraw(1);
        return;  // the mark is not drawn again
      }
      break;
    case 1:
      pointId = PickPointAt(v, p);
      if (pointId) ChangeIcon();
      else ShowErrorMessage(kNoPoint);
      break;
    case 2: {
      DrawingToolHooks& hooks = GetDrawingToolHooks();
      if (hooks.putLatLonToRecord) hooks.putLatLonToRecord(requester, p.y, p.x);
      Cancel();
      return;
    }
    case 3:
      pointId = PickPointAt(v, p);
      if (pointId) DeletePoint();
      else ShowErrorMessage(kNoPoint);
      break;
  }
  finish();
}

void VltTrackDrawPt::OnRButtonDown(VltTrackView&, uint32_t, const _FPOINT&) {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  StepBack();
}

void VltTrackDrawPt::OnLButtonUp(VltTrackView& v, uint32_t flags, const _FPOINT& p) {
  if (mode == 0 && state == 1 && IsDragTimeOver()) OnLButtonDown(v, flags, p);
}

// ---- changes ----

void VltTrackDrawPt::BeginUndoStep(const char16_t* title) {
  VltMgr* project = GetMgr();
  if (!project) return;
  _ROTRECT rect{};
  VltTrackView* active = Services().GetActiveMapView();
  project->UndoBeginStep(title, active && active->GetViewRotRect(rect) ? &rect : nullptr);
}

void VltTrackDrawPt::CommitMove() {
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  VltLayer* layer = GetEditLayer();
  VltPnt* pnt = layer ? layer->GetPnt(pointId) : nullptr;
  if (pnt) {
    bool geocoded = false;
    const KwString table = layer->GetKey(u"ExcelDb");
    DrawingToolHooks& hooks = GetDrawingToolHooks();
    if (!table.empty() && hooks.putLatLonToRow)
      geocoded = hooks.putLatLonToRow(KwWtol(table), pointId, curPoint.y, curPoint.x);
    Services().InvalidateViewsNow();
    if (geocoded) {
      // The table is the points' source: its row and the point change together, outside undo.
      pnt->Pos.x = curPoint.x;
      pnt->Pos.y = curPoint.y;
    } else {
      BeginUndoStep(u"ポイント移動");
      const _FPOINT to(curPoint.x, curPoint.y, pnt->Pos.z);
      layer->MovePnt(pointId, &to);
    }
    Services().InvalidateViewsNow();
  }
  ShowModePrompt();
  if (markVisible) DrawMarkOnViews(curPoint, 1);
  SetCapture(false);
}

void VltTrackDrawPt::ChangeIcon() {
  VltLayer* layer = GetEditLayer();
  VltMgr* project = GetMgr();
  VltDb* db = layer ? layer->GetDb(4) : nullptr;
  if (!db || !project || !layer->GetPnt(pointId)) return;
  int32_t keyField = -1, sizeField = -1;
  for (int32_t i = 0; i < db->GetFieldCount(); ++i) {
    const VltDbField* f = db->GetField(i);
    if (!f) continue;
    if (f->RenderKey) keyField = i;
    if (f->RenderSubKey && f->Type == kVltTypeReal) sizeField = i;
  }
  if (keyField < 0) keyField = db->FindField(u"@アイコン");
  if (keyField >= 0 && sizeField < 0) {
    db->AddFieldOfType(kVltTypeReal, 0, 1);
    sizeField = db->GetFieldCount() - 1;
    if (VltDbField* f = db->GetField(sizeField)) {
      f->Name = u"@アイコンサイズ";
      f->RenderSubKey = 1;
      f->Qdisp = 0;
    }
  }
  SymbolChoice choice;
  const KwString* renderName = layer->GetRenderName(4);
  choice.params = renderName ? project->FindRenderParams(renderName->c_str()) : nullptr;
  if (!choice.params) choice.params = project->FindRenderParams(u"TrHound2");
  choice.code = keyField >= 0 ? db->GetInt(keyField, pointId) : 0;
  choice.size = sizeField >= 0 ? db->GetDouble(sizeField, pointId) : 1;
  choice.hasSize = sizeField >= 0;
  DrawingToolHooks& hooks = GetDrawingToolHooks();
  if (!hooks.runSymbolDialog || !hooks.runSymbolDialog(choice) || keyField < 0) return;
  BeginUndoStep(u"ポイントアイコン変更");
  const _FPOINT at = layer->GetPnt(pointId)->Pos;
  layer->MovePnt(pointId, &at);
  layer->UndoSaveDbRecord(4, pointId);
  db->SetInt(keyField, pointId, choice.code);
  // Sizes are whole factors.
  if (sizeField >= 0) db->SetDouble(sizeField, pointId, double(int32_t(choice.size)));
  Services().RedrawViews(0);
}

void VltTrackDrawPt::DeletePoint() {
  VltLayer* layer = GetEditLayer();
  if (!layer || !layer->GetPnt(pointId)) return;
  BeginUndoStep(u"ポイント削除");
  layer->DeletePnt(pointId);
  Services().RedrawViews(0);
}
