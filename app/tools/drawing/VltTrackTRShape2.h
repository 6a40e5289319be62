#pragma once
// The second drawing tool: started once per element kind by the ribbon's drawing commands,
// it places one element of a drawing shape (TRShape) and keeps it as an editable figure,
// drawn with vertex, midpoint and body handles over the map, until the element dialog's
// 確定 button stores it as one undo step (取消 drops it, 削除... deletes it). In edit mode it
// picks an element of any shown drawing shape, which then becomes the figure.
//
// Modes: 1 icon marker, 2 text, 3 line, 4 polygon, 41 rectangle, 5 circle (metres), 6 marker
// circle (pixels at 96 dpi), 9 edit. Arguments: 0 the target shape's id, 1 the element to
// edit at once (mode 9), 2 a given radius (modes 5 and 6). Elements keep x = longitude and
// y = latitude in degrees; the mouse's points, `clicked` and `dragStart` are in the view's world.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/tools/TrackOverlay.h"
#include "app/tools/VltTrack.h"
#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "model/shapes/TRShape.h"

class CPPHtmlDrawer;
class KwTrackTip;
class Runtime;

class VltTrackTRShape2 : public VltTrack, public TRShapeFigureTool {
 public:
  VltTrackTRShape2();
  ~VltTrackTRShape2() override;
  static const KwRuntimeClass& ClassVltTrackTRShape2();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackTRShape2(); }
  // The active tool when it is one of these, else null (the dialog's buttons act only then).
  static VltTrackTRShape2* GetActiveTool();

  void Begin() override;
  void EndCapture() override;
  void Suspend() override;
  void Resume() override;
  void OnEscape() override;
  int32_t GetTrackKind() override { return 13000; }
  void OnViewPaintEnd(VltTrackView& view) override;
  void OnEnterKey(const char16_t* text, int32_t a, int32_t b) override;
  void OnMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnMButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override { OnLButtonDown(view, flags, p); }
  void OnLButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnMButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override { OnLButtonUp(view, flags, p); }
  void OnRButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnLButtonDblClk(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;

  // ---- the element dialog's buttons (it calls them only while this tool is active) ----
  void CommitFigure() override;
  void CancelFigure() override;
  void DeleteFigure() override;

  // ---- helpers ----
  TRShape* GetShape();
  void ShowStartPrompt();
  int32_t GetEffectiveKind() const;
  bool EnsureElementDialog();
  // 0x1000 + vertex, 0x2000 + segment, 0x3000 body, 0 nothing (on the active map view).
  int32_t HitTestFigure(const _FPOINT& p);
  // The number of the element nearest the point over every shown shape (0: none); its shape
  // becomes the target.
  int32_t PickElement(const _FPOINT& p, VltTrackView& view);
  bool GetElementScreenBounds(VltTrackView& view, TRShape& shape, int32_t index, _FRECT& out);
  // An element's extent in the view's world.
  bool ViewBounds(TRShape& shape, int32_t index, _FRECT& out);
  CTRShapeMenuDlg* Dialog() const { return dialog.get(); }
  TRShapeMenuWindow* DialogWindow() const { return window.get(); }
  const TrackOverlay* Overlay() const { return overlay.get(); }
  const KwTrackTip* DistanceTip() const { return tip.get(); }

  int32_t shapeIndex = 0;
  int32_t figure = 0;
  int32_t dragKind = 0;
  int32_t dragVertex = 0;
  int32_t editing = 0;
  int32_t editedElement = 0;
  _FPOINT dragStart;
  std::vector<_FPOINT> clicked;
  double givenRadius = 0;

 private:
  void PlaceIconMarker();
  void PlaceText();
  void FinishLine();
  void FinishPolygon();
  void FinishRectangle();
  void FinishCircle();
  void FinishCircleMarker();
  void FigureMade(int32_t kind);
  void OpenElement(int32_t number);
  // A new dialog of the kind in its modeless window (existing: an element being edited,
  // which the dialog closes after 確定, 取消 or 削除).
  void MakeDialog(int32_t kind, const TRShape::TRElm* existing);
  void CloseDialog();
  void ShowFigureInDialog();
  void EraseMark();
  void AfterStore(TRShape& shape);
  void ClearSelected();
  int32_t Dpi();
  TRPointList* FigurePoints();
  void HideTip();
  void ShowTip(VltTrackView& view, const _FPOINT& at, const KwString& text);
  void DrawFigure(VltTrackView& view, const _FPOINT& m);
  // Between the view's world and degrees (DrawingCoords.h).
  _FPOINT ToLonLat(const _FPOINT& world);
  _FPOINT ToView(const _FPOINT& lonLat);
  // A point in degrees moved by (dx, dy) of the view's world.
  _FPOINT Shifted(const _FPOINT& lonLat, double dx, double dy);
  TRPointList ClickedLonLat();

  std::unique_ptr<TrackOverlay> overlay;
  std::shared_ptr<CTRShapeMenuDlg> dialog;
  std::unique_ptr<TRShapeMenuWindow> window;
  std::unique_ptr<KwTrackTip> tip;
  std::unique_ptr<CPPHtmlDrawer> html;
};

// Registers the tool's class, so that the drawing commands can start it.
void VltTrackTRShape2Startup(Runtime& runtime);
