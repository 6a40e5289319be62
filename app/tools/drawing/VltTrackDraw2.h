#pragma once
// The shape tool of the edit layer: draws a new marker, line, polygon or circle, or picks an
// item of the layer and edits it by dragging its handles. It never writes to the layer
// itself: the geometry goes into the working elements of the attribute dialog
// (CAttrTrackMenuDlg), which writes the item with an undo step when the user confirms and
// then calls OnDialogOk / OnDialogCancel / OnDialogDelete back.
//
// Modes (fixed at creation): 1 marker, 3 line, 4 polygon, 5 circle, 9 select and edit.
// Arguments: 0 item kind, 1 item id (a pasted item to edit at once), 2 sub-kind, 3 the edit
// layer's id, 4 "one" (the tool ends after the dialog's answer), 5 a fixed circle radius in
// metres. The preview is composed on the tool's TrackOverlay (VltTrackDraw2Preview.cpp); the
// handle hit tests and the item pick are in VltTrackDraw2Hit.cpp.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/TrackOverlay.h"
#include "app/tools/VltTrack.h"
#include "app/tools/drawing/CAttrTrackMenuDlg.h"

class KwTrackTip;

// The common base of the edit-layer tools: Esc ends the tool; the mark is only the
// cross-hair and the aperture circle where the project asks for them.
class VltTrackDraw : public VltTrack {
 public:
  VltTrackDraw() : VltTrack(0) {}
  static const KwRuntimeClass& ClassVltTrackDraw();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackDraw(); }
  int32_t GetTrackKind() override { return 12000; }
  void OnEscape() override { Close(); }
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;

 protected:
  // The cross-hair and aperture circle of the system settings (CrossHair2, DispAperture).
  void DrawHairAndAperture(VltTrackView& view, const _FPOINT& point);
  // The document's edit layer, made from its run-time id (null when editing is off).
  VltLayer* GetTargetLayer();
};

// What a press hit on a ready shape. The index is a full int: vertices beyond 4095 are
// addressed like any other.
struct HandleHit {
  static constexpr int32_t kNone = 0, kVertex = 0x1000, kMidpoint = 0x2000, kBody = 0x3000;
  int32_t type = kNone;
  int32_t index = 0;
};

class VltTrackDraw2 : public VltTrackDraw {
 public:
  VltTrackDraw2();
  ~VltTrackDraw2() override;
  static const KwRuntimeClass& ClassVltTrackDraw2();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackDraw2(); }

  // ---- tool operations ----
  void Begin() override;
  void EndCapture() override;
  void Suspend() override;
  void Resume() override;
  void OnEscape() override { StepBack(); }
  int32_t GetTrackKind() override { return 13000; }
  void OnViewPaintEnd(VltTrackView& view) override;
  void OnEnterKey(const char16_t* text, int32_t a, int32_t b) override;
  bool AllowViewHover() override { return false; }
  void OnMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnMButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override { OnLButtonDown(view, flags, p); }
  void OnLButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnMButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override { OnLButtonUp(view, flags, p); }
  void OnRButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnLButtonDblClk(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  // The preview (erase 1 takes it away).
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;
  void StepBack();

  // ---- called by the dialog after its own work ----
  int32_t OnDialogOk();
  int32_t OnDialogCancel();
  int32_t OnDialogDelete();

  // ---- searches ----
  HandleHit HitTestHandles(const _FPOINT& p);
  // The item of the edit layer under p (target cleared by the caller); its kind or 0.
  int32_t PickItem(const _FPOINT& p, VltTrackView& view, TrackTarget& target);
  // 1 marker, 3 line, 4 polygon, 5 circle, 6 circle marker; 0 in select mode without a selection.
  int32_t GetShapeKind() const;

  // The size tip's text while a circle is sized (empty when hidden).
  const KwString& TipText() const { return tipText; }
  CAttrTrackMenuDlg* Dialog() const { return dialog.get(); }
  const TrackOverlay* Overlay() const { return overlay.get(); }

  int32_t shapeReady = 0;
  int32_t dragKind = 0;  // 1 vertex / size, 2 insert at a midpoint, 3 whole shape; 999 while redrawn after a drop
  int32_t dragIndex = 0;
  int32_t oneShot = 0;
  int32_t hasSelection = 0;
  TrackTarget selection;
  _FPOINT dragStart;
  std::vector<_FPOINT> points;
  double fixedRadius = 0;

 private:
  bool EnsureDialog();
  void ShowModePrompt();
  void OpenSelection(const TrackTarget& target);
  void FinishMarker();
  void FinishLine();
  void FinishPolygon();
  void FinishCircle();
  void Finished();
  void ErasePreview();
  void DrawPreviewAt(const _FPOINT& p);
  void RedrawPreview();
  void ShowTip(VltTrackView& view, const POINT& at, const KwString& text);
  void HideTip();
  // Handles and sizes are given for 96 dpi.
  int32_t Dpi();
  // Preview cases (VltTrackDraw2Preview.cpp).
  void PreviewMarker(VltTrackView& view, const _FPOINT& p, const POINT& c, int32_t dpi);
  void PreviewPath(VltTrackView& view, const _FPOINT& p, const POINT& c, int32_t dpi, bool closed);
  void PreviewCircle(VltTrackView& view, const _FPOINT& p, const POINT& c, int32_t dpi);
  void PreviewCircleMarker(VltTrackView& view, const _FPOINT& p, const POINT& c, int32_t dpi);

  std::unique_ptr<TrackOverlay> overlay;
  std::unique_ptr<CAttrTrackMenuDlg> dialog;
  std::unique_ptr<KwTrackTip> tip;
  KwString tipText;
  // The marker's icon as last loaded, and its address.
  PackedDib icon;
  KwString iconUrl;
  bool iconLoaded = false;
};

// Ground distance in metres between two points of the edit layer (GRS80 on latitude and
// longitude; plane systems through the layer's geodetic conversion).
double DrawingGroundDistance(VltLayer* layer, const _FPOINT& a, const _FPOINT& b);

// Registers the drawing tools' classes and the document commands that start them.
void VltDrawingToolsStartup(Runtime& runtime);
