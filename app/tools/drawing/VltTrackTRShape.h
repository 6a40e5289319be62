#pragma once
// The drawing tool: adds point markers, texts, lines, polygons, ground circles and screen
// circles to the project's drawing shapes (TRShape), and selects, moves, edits, deletes and
// measures what is drawn there. New elements go into the project's first drawing shape,
// made as "作図情報" when the project has none; every change is one step of the drawing
// shapes' undo stack. A small palette window chooses the mode; each new or edited element
// is described in the property dialog (CTRShapeMenuDlg), shown modally.
//
// Modes: 0 select and move, 1 point, 11 text, 3 line, 4 polygon, 5 circle (metres),
// 51 marker circle (pixels), 9 measure, 10 edit. Drawing shapes keep x = longitude and
// y = latitude in degrees; the mouse's points, the start point and the vertices being
// placed are in the view's world.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/tools/TrackOverlay.h"
#include "app/tools/VltTrack.h"
#include "model/shapes/TRShape.h"
#include "platform/KwRecords.h"

class CTRShapeMenuDlg;
class TRShapeMenuWindow;
struct CircleMethodChoice;
class VltMgr;
class VltTrackTRShape;

// The palette window as the tool sees it.
class TRShapePaletteWindow {
 public:
  virtual ~TRShapePaletteWindow() = default;
  virtual bool Exists() = 0;
  virtual void Show(bool show) = 0;
  // 0 all buttons off, 1 all on, 2 only the edit button on.
  virtual void EnableButtons(int32_t state) = 0;
  virtual void SyncShape(TRShape* shape) = 0;
  virtual void Destroy() = 0;
};

// The measure window: metres or square metres, kilometres or square kilometres; kind 0
// length, 1 area.
class TRShapeMeasureWindow {
 public:
  virtual ~TRShapeMeasureWindow() = default;
  virtual bool Exists() = 0;
  virtual void SetResult(double value, double kilo, int32_t kind) = 0;
  virtual void Destroy() = 0;
};

// The window side, set by the program's windows; without them (tests, no display) the
// palette and measure window are window-less stand-ins and the property dialog answers
// "cancelled".
struct TRShapeToolHooks {
  std::function<std::unique_ptr<TRShapePaletteWindow>(VltTrackTRShape&)> makePalette;
  std::function<std::unique_ptr<TRShapeMeasureWindow>()> makeMeasureWindow;
  // Modal property dialog; true on OK (the dialog then holds the element).
  std::function<bool(CTRShapeMenuDlg&)> runMenuDialog;
  // The property dialog's modeless window, shown (OpenTRShapeMenuWindow of CTRShapeMenuDlg.h).
  std::function<std::unique_ptr<TRShapeMenuWindow>(std::shared_ptr<CTRShapeMenuDlg>)> makeMenuWindow;
  // Modal circle method dialog; true on OK.
  std::function<bool(CircleMethodChoice&)> runCircleMethodDialog;
  // Modal radius dialog (the circle method dialog without the method), which the document's
  // circle commands ask; true on OK.
  std::function<bool(CircleMethodChoice&)> runRadiusDialog;
  // The layers panel: a drawing shape's item added or updated, then the tree refreshed.
  std::function<void(TRShape*)> updateShapeItem;
};
TRShapeToolHooks& GetTRShapeToolHooks();

// The project's drawing shape of that index; with create, the first one is made when the
// project has none (null otherwise).
TRShape* GetDrawingShape(VltMgr* project, int32_t index, bool create);

class VltTrackTRShape : public VltTrack {
 public:
  VltTrackTRShape();
  ~VltTrackTRShape() override;
  static const KwRuntimeClass& ClassVltTrackTRShape();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackTRShape(); }

  void Begin() override;
  void EndCapture() override;
  void Suspend() override;
  void Resume() override;
  void OnEscape() override;
  int32_t GetTrackKind() override { return 13000; }
  void OnViewPaintEnd(VltTrackView& view) override;
  void OnEnterKey(const char16_t* text, int32_t a, int32_t b) override;
  bool AllowViewHover() override { return false; }
  void OnMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnMButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& p) override { OnLButtonDown(view, flags, p); }
  void OnLButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void OnMButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& p) override { OnLButtonUp(view, flags, p); }
  void OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT&) override { OnEscape(); }
  void OnLButtonDblClk(VltTrackView& view, uint32_t flags, const _FPOINT& p) override;
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;

  // ---- used by the palette ----
  TRShape* GetShape();
  bool ShowPalette();
  void SetMode(int32_t newMode, double radius);
  void DeleteElement(int32_t index);
  TRShapePaletteWindow* Palette() const { return palette.get(); }
  TRShapeMeasureWindow* MeasureWindow() const { return measure.get(); }

  // ---- searches ----
  // The element under the point (0 when none); sets the shape index to its shape.
  int32_t HitTest(const _FPOINT& p, VltTrackView& view);
  bool GetElementBounds(VltTrackView& view, int32_t index, _FRECT& out);

  // ---- changes ----
  void MoveElement(const _FPOINT& from, const _FPOINT& to, VltTrackView& view);
  void EditElement();
  void AddPointElement(const _FPOINT& p);
  void AddTextElement(const _FPOINT& p);
  void FinishLine();
  void FinishPolygon();
  void AddCircleByDrag(const _FPOINT& c, const _FPOINT& p);
  void AddCircleByRadius(const _FPOINT& p, double r);
  void AddMarkerCircleByDrag(const _FPOINT& c, const _FPOINT& p);
  void AddMarkerCircleByRadius(const _FPOINT& p, double r);
  void Measure();

  int32_t shapeIndex = 0;
  int32_t state = 0;
  int32_t selected = -1;
  _FPOINT startPoint;
  std::vector<_FPOINT> vertices;
  double fixedRadius = 0;
  const TrackOverlay* Overlay() const { return overlay.get(); }

 private:
  // A point's name as the feedback writes it beside the point: its font and its box relative
  // to the point's device position; false when the name is not written (empty, too small,
  // or names switched off in the view's display mode).
  struct NameBox {
    LOGFONTW font;
    RECT box{};
  };
  bool PointName(VltTrackView& view, const TRShape::TRPoint& point, int32_t iconWidth, NameBox& out);
  // A selected point's icon and name on the overlay, moved by `delta` device pixels.
  void DrawPointAt(VltTrackView& view, TRShape& shape, const TRShape::TRPoint& point, POINT delta);
  // Shows the dialog of the kind for the element and adds it on OK with the undo label.
  void AddByDialog(CTRShapeMenuDlg& dialog, const char16_t* label, bool eraseMark);
  void AfterChange(bool toSelect);
  void EraseMark() {
    if (markVisible) DrawMarkOnViews(curPoint, 1);
  }
  void ShowMark() {
    if (!markVisible) DrawMarkOnViews(curPoint, 0);
  }
  // c and p: a circle's centre and rim in the view's world.
  void Preview(const CTRShapeMenuDlg& dialog, const _FPOINT* c, const _FPOINT* p);
  void DrawSections(VltTrackView& view, const _FPOINT& point);
  bool ElementKind(int32_t index, int32_t& kind);
  // Mouse points are in the view's world, elements in degrees (DrawingCoords.h).
  _FPOINT ToLonLat(const _FPOINT& world);
  _FPOINT ToView(const _FPOINT& lonLat);
  std::vector<_FPOINT> ToView(const TRPointList& lonLat);
  // An element's extent in the view's world.
  bool ViewBounds(const TRShape::TRElm& e, _FRECT& out);

  std::unique_ptr<TrackOverlay> overlay;
  std::unique_ptr<TRShapePaletteWindow> palette;
  std::unique_ptr<TRShapeMeasureWindow> measure;
};

// Registers the drawing tool and the document's drawing command that starts it, and gives the
// document's circle commands the radius dialog.
class Runtime;
void VltTrackTRShapeStartup(Runtime& runtime);
// The radius dialog for the document's circle commands (pixels for a marker circle): true on
// OK with the radius and the unit (0 metres, 1 kilometres); the choice is kept in the settings.
bool AskCircleRadius(bool marker, double& value, int32_t& unit);
