#pragma once
// The base of every mouse tool of the map view (inquiry, zoom, measuring, drawing, ...). It
// binds a tool to one project document and its map views, turns the views' events into calls
// of its virtual operations, and offers the tools shared services: the event redirected to
// the view under the cursor, cursor clipping, marks and frames on the views' feedback layers,
// status texts with a timed error message, saved feedback states, keyboard navigation, point
// constraints and snapping. It reaches the views through VltTrackView and the application
// through VltTrackServices, and includes no wx.
//
// How a tool is written:
//   class VltTrackZoom : public VltTrack {
//    public:
//     VltTrackZoom() : VltTrack(3) {}                         // the level (stacks over level 0)
//     static const KwRuntimeClass& ClassVltTrackZoom();        // {u"VltTrackZoom", 0xFFFF, ...}
//     const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackZoom(); }
//     void OnLButtonDown(VltTrackView& v, uint32_t flags, const _FPOINT& p) override {
//       SetCapture(true); m_start = p; dragStartTick = Services().GetTickCount(); ...
//     }
//     void OnMouseMove(VltTrackView& v, uint32_t flags, const _FPOINT& p) override {
//       if (captured) { DrawZoomRect(v, m_start, m_last); m_last = p; DrawZoomRect(v, m_start, m_last); }
//     }
//     void DrawMark(VltTrackView& v, const _FPOINT& p, int erase) override {  // the cursor mark
//       POINT d; if (v.WorldToDevicePt(p, d)) DrawCursorMark(v, d);
//     }
//   };
// Rules the base relies on:
//   - Every figure is drawn twice to take it away (the feedback layer toggles, as XOR
//     drawing did); keep markVisible and your own flags consistent with what is shown.
//   - A redraw of the map is bracketed by OnViewPaintBegin/OnViewPaintEnd and wipes the
//     view's feedback and overlay image in between: redraw what must stay in OnViewPaintEnd.
//   - Report a refused click with ShowErrorMessage (beep, text for 2 s, then the prompt).
//   - End yourself with Cancel() (or KwTrack::EndActive()); you are deleted later, never
//     inside your own handler. A failed GetArg ends the tool through the dispatch guard.
//   - Register the class in VltTrackRegisterClasses' caller (the tools' start-up) so that the
//     document can create it by name.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/KwTrack.h"
#include "app/tools/TrackFeedback.h"
#include "foundation/KwTypes.h"
#include "model/layer/VltLayerItems.h"
#include "platform/KwRecords.h"

class VltMgr;
class VltLayer;
class VltDispMode;
class VltBase;
class VltSnapRaster;
class VltTrackServices;
class VltTrackView;

// Mouse-key bits of the flags.
inline constexpr uint32_t MK_LBUTTON = 0x01;
inline constexpr uint32_t MK_RBUTTON = 0x02;
inline constexpr uint32_t MK_SHIFT = 0x04;
inline constexpr uint32_t MK_CONTROL = 0x08;
inline constexpr uint32_t MK_MBUTTON = 0x10;
inline constexpr uint32_t kMkAlt = 0x20;  // added by the view while Alt is down

// Constraint flags of ConstrainPoint.
inline constexpr uint32_t kConstrainOrtho = 0x10000;
inline constexpr uint32_t kConstrainAngle = 0x20000;
inline constexpr uint32_t kConstrainShape = 0x40000;

// Snap flags of SnapPoint (-1: the SnapFlag of the project's system environment).
enum : uint32_t {
  kSnapNodes = 0x01,
  kSnapVertices = 0x02,
  kSnapMidpoints = 0x04,
  kSnapOnArc = 0x08,
  kSnapCrossings = 0x10,
  kSnapIntersections = 0x20,
  kSnapPoints = 0x40,
  kSnapGridLines = 0x100,
  kSnapGridCrossings = 0x200,
  kSnapAllLayers = 0x1000,
  kSnapCurrentLayer = 0x2000,
  kSnapFirstOtherLayer = 0x4000,
  kSnapOtherLayers = 0x8000,
  kSnapWideAreaLines = 0x10000,
  kSnapBackProjects = 0x20000,
  kSnapCurrentImage = 0x100000,
  kSnapLayerImages = 0x200000,
  kSnapWideAreaImages = 0x400000,
};

// The timer of the follow-up status text.
inline constexpr uint32_t kStatusTimerId = 1001;
inline constexpr uint32_t kStatusTimerMs = 2000;

class VltTrack : public KwTrack {
 public:
  VltTrack() : VltTrack(0) {}
  explicit VltTrack(int32_t level);
  ~VltTrack() override;

  static const KwRuntimeClass& ClassVltTrack();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrack(); }

  // ---- operations of KwTrack, as the map tools have them ----
  bool IsAttached() override { return GetDoc(); }
  void Begin() override;
  void EndCapture() override;
  int32_t OnKey(uint32_t virtualKey, uint32_t repeat = 0, uint32_t flags = 0) override;  // F2: snapping on/off
  void Close() override { Cancel(); }
  int32_t GetTrackKind() override { return 10000; }

  // ---- virtual operations of the map tools ----
  virtual int32_t SetStartPoint(const _FPOINT* /*point*/) { return 0; }
  virtual void OnViewPaintBegin(VltTrackView& view);
  virtual void OnViewPaintEnd(VltTrackView& view);
  virtual void AdjustCursorPoint(POINT& out, const POINT& in) { out = in; }
  virtual void OnTimer(VltTrackView& view, uint32_t id);
  virtual void OnEnterKey(const char16_t* text, int32_t a, int32_t b);
  virtual bool OnKeyDown(VltTrackView& view, uint32_t virtualKey);
  virtual bool AllowViewHover() { return true; }
  virtual bool KeepOnLayerChange() { return false; }
  virtual void OnMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  virtual void OnLButtonDown(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnRButtonDown(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnMButtonDown(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnOtherButtonDown(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnLButtonUp(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnMButtonUp(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnOtherButtonUp(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnLButtonDblClk(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnRButtonDblClk(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnMButtonDblClk(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnOtherButtonDblClk(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnMouseHover(VltTrackView&, uint32_t, const _FPOINT&) {}
  virtual void OnMouseLeave(VltTrackView&) {}
  // The cursor mark: a diamond around the device point, on the view's feedback layer.
  virtual void DrawCursorMark(VltTrackView& view, const POINT& device);
  // The tool's mark on every view of the document (erase 1 takes it away, 0 draws it).
  virtual void DrawMarkOnViews(const _FPOINT& point, int32_t erase);
  // The tool's mark on one view; the base shows none.
  virtual void DrawMark(VltTrackView& /*view*/, const _FPOINT& /*point*/, int32_t /*erase*/) {}
  virtual bool ConstrainPoint(const _FPOINT& source, _FPOINT& out, uint32_t flags);
  virtual bool SnapPoint(VltTrackView& view, _FPOINT& point, int32_t flags, int32_t messageMode, _ITEMID* ref);
  virtual VltTrackView* GetTargetView();
  virtual bool IsDragTimeOver();
  virtual void SaveBackground(VltTrackView& view);
  virtual void RestoreBackground(VltTrackView& view);
  virtual void FreeBackground(VltTrackView& view);

  // ---- the document ----
  // True while the active document's project is the tool's own.
  bool GetDoc();
  VltMgr* GetMgr();
  VltLayer* GetEditLayer();
  static VltTrack* GetActive();
  VltTrackView* GetCaptureView() { return captureView; }
  // take: the event view takes the mouse capture (false without one); else it is released.
  bool SetCapture(bool take);
  void Cancel(int32_t unused = 0);
  // Argument string i; an index outside the arguments raises CInvalidArgException.
  KwString GetArg(int32_t index) const;
  int32_t GetArgCount() const { return static_cast<int32_t>(args.size()); }
  _FPOINT GetArgPoint(int32_t index) const;
  // The drawing shape of the tool's project at that index (null without one).
  VltBase* GetShape(int32_t index);
  // The active tool's mark drawn again on the active map view.
  static bool RedrawFigure();
  // A point from x and y texts in the current layer's system (paper layers: millimetres).
  _FPOINT ParsePoint(const KwString& x, const KwString& y) const;
  // World size (x, y) of the snap aperture in the view.
  _FPOINT GetSnapSize(VltTrackView& view);
  // Clears and sets item flags on a polygon's boundary arcs and, recursively, its children's.
  void SetPolygonArcFlags(const _ITEMID& ref, uint32_t clear, uint32_t set);
  // The view and point of an event after a capture in one view and a release over another.
  VltTrackView& MapViewPoint(VltTrackView& view, const _FPOINT& in, _FPOINT& out);

  // ---- status texts ----
  void SetStatusText(const KwString& text, const KwString* followUp = nullptr);
  void ShowResourceMessage(uint32_t id, uint32_t followUpId);
  void ShowResourceError(uint32_t id);
  void ShowErrorMessage(const KwString& text);

  // ---- figures on the feedback layer ----
  static void DrawZoomRect(VltTrackView& view, const _FPOINT& a, const _FPOINT& b);
  void DrawRangeFrame(VltTrackView& view, const _FPOINT& centre, double width, double height);
  static double WorldLengthToPixels(VltTrackView& view, double length, bool alongX);
  static void DrawCrossHair(VltTrackView& view, const _FPOINT& point);
  void DrawSnapCircle(VltTrackView& view, const _FPOINT& point);
  // Half size in pixels of the cursor mark's diamond (the cursor mark size of the system
  // environment; 8 at 96 dpi with the default 2.5 mm).
  int32_t CursorMarkHalfSize();

  // ---- dispatch from the view (each guarded: a CInvalidArgException ends the tool) ----
  void DispatchMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchRButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchMButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchLButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchRButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchMButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchLButtonDblClk(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchRButtonDblClk(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchMButtonDblClk(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchMouseHover(VltTrackView& view, uint32_t flags, const _FPOINT& point);
  void DispatchMouseLeave(VltTrackView& view);

  // ---- constraints and snapping ----
  // The foot of the perpendicular from c on the line a-b, in the transverse-Mercator plane
  // for a current layer in degrees.
  _FPOINT ConstrainByCoordInfo(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c);
  // One search over one project: its grid, layers, wide-area vector layers and intersections.
  bool SnapItems(VltMgr& project, VltDispMode& mode, VltTrackView& view, const _FPOINT& size, bool ellipse,
                 _FPOINT& point, uint32_t flags, _ITEMID* ref);
  // The one-bit line work of an image near the point.
  bool SnapImageLines(VltSnapRaster* image, _FPOINT& point, const _FPOINT& size, bool ellipse);

  // The process-wide start result the document's tool command returns (4 after any start).
  static int32_t GetStartResult();

  // ---- fields ----
  int32_t projectId = 0;
  int32_t detached = 0;
  VltTrackView* view = nullptr;
  VltTrackView* captureView = nullptr;
  VltTrackView* eventView = nullptr;
  double radius = 0;
  int32_t coordEntryEnabled = 1;
  int32_t markStarted = 0;
  int32_t clipMode = 0;  // 0 none, 1 the client area, other: clipRect
  _FRECT clipRect;
  int32_t savedZoomBarState = 0;
  _FPOINT curPoint;
  int32_t markVisible = 0;
  uint32_t dragStartTick = 0;
  uint32_t paintStartTick = 0;
  uint32_t savedDragStartTick = 0;
  int32_t toolState = 0;
  int32_t snapLayerId = 0;
  int32_t snapInBackground = 0;
  int32_t leftButtonAs = 0;  // 0 left, 1 right, 2 middle; reset at the next left release
  int32_t addShift = 0;
  int32_t angleOn = 0;
  int32_t orthoOn = 0;
  int32_t shapeMode = 0;
  _FPOINT angleDir;   // unit directions (x, y)
  _FPOINT shapeDir1;
  _FPOINT shapeDir2;
  _FPOINT angleOrigin;
  _FPOINT orthoOrigin;
  _FPOINT shapeOrigin;
  double snapRadius = 0;  // pixels
  int32_t snapEnabled = 1;
  KwString statusText;
  struct Background {
    VltTrackView* view = nullptr;
    std::vector<TrackFigure> figures;
    RECT client{};
  };
  std::vector<Background> backgrounds;

 protected:
  VltTrackServices& Services() const;
  // Runs a handler; a CInvalidArgException it raises is logged and ends the tool.
  template <class F>
  void Guarded(const char* what, F&& handler);
  // Device point of a world point in the view, rounded (false when the view is not set up).
  static bool ToDevice(VltTrackView& view, const _FPOINT& world, POINT& device);

 private:
  void ShowStatus(const KwString& text);
  void NavigateKey(VltTrackView& view, void (*move)(VltTrackView&));
};

// Registers the tool classes of this library in the class registry (the tools' start-up).
class Runtime;
void VltTrackRegisterClasses(Runtime& runtime);
