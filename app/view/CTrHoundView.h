#pragma once
// The map view: what part of the open project a window shows, how it gets there and how it
// is painted. The class holds no window; it draws into a gfx::DC and talks to its window
// through CTrHoundViewHost, so that any parent can host it (the wx window in
// app/view/wx/TrHoundViewWnd.h) and tests can run it without a display.
//
// Paint model: the host's paint handler calls OnPaint with a DC of the client size (the
// Cairo bridge's back buffer). Depending on the display mode's IndirectDraw byte the map is
// drawn straight into that DC (0), kept in an off-screen copy of the whole map that later
// paints only copy (1), or drawn as a background picture with the layers over it (2).
// Redraw requests set a dirty flag that every paint path clears again.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/tools/TrackFeedback.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwTypes.h"
#include "ui/base/KwCommandRouter.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class CTrHoundDoc;
class TrFloatScaleBar;
class CTrHoundView;
struct _FLAGMARK;
class VltDispMode;
class VltLayer;
class VltMgr;
class VltPaint;
class VltFramePresenter;
class VltTrack;
class VltViewTransform;
class VltCJBK;
class WinPrintInfo;
namespace gfx {
class Bitmap;
class DC;
}  // namespace gfx

// What the view needs of the window that shows it. Coordinates are client pixels.
class CTrHoundViewHost {
 public:
  virtual ~CTrHoundViewHost() = default;
  virtual SIZE ClientSize() = 0;
  // Marks the whole client area for repainting (no erase).
  virtual void InvalidateClient() = 0;
  // Runs a pending paint at once.
  virtual void UpdateNow() = 0;
  // Puts a picture on the screen at once, outside a paint (zoom animation and fade-in frames).
  virtual void ShowFrame(const gfx::Bitmap& /*picture*/) {}
  virtual void Pause(int /*milliseconds*/) {}
  // Scroll bars: both get the range and their positions.
  virtual void SetScrollBars(int32_t /*minimum*/, int32_t /*maximum*/, int32_t /*horizontal*/, int32_t /*vertical*/) {}
  virtual void HideScrollBars() {}
  virtual void SetWaitCursor(bool /*on*/) {}
  // The pointer in client pixels ({-1, -1} when unknown), and moving it.
  virtual POINT CursorClientPos() { return POINT{-1, -1}; }
  virtual void SetCursorClientPos(const POINT& /*client*/) {}
  // The window services the mouse tools use (see VltTrackView).
  virtual bool HasWindow() { return false; }
  virtual void SetFocus() {}
  virtual POINT ClientToScreen(const POINT& client) { return client; }
  virtual POINT ScreenToClient(const POINT& screen) { return screen; }
  virtual bool WarpPointer(const POINT& /*screen*/) { return false; }
  virtual bool HoldsCapture() { return false; }
  virtual void TakeCapture() {}
  virtual void ReleaseCapture() {}
  virtual void SetTimer(uint32_t /*id*/, uint32_t /*milliseconds*/) {}
  virtual void KillTimer(uint32_t /*id*/) {}
  virtual void UpdateCursor() {}
  // ---- input ----
  // Milliseconds of a steady clock (wraps at 2^32).
  virtual uint32_t TickCount();
  // Posts a command to the main window (handled after the current event).
  virtual void PostFrameCommand(uint32_t /*id*/) {}
  // The main frame's flag for a click that activated it.
  virtual bool IsClickActivated() { return false; }
  virtual void SetClickActivated(bool /*on*/) {}
  // Shows a cursor: 0 the arrow, else a cursor id (IDC_ values or a resource id).
  virtual void ShowCursor(uint32_t /*id*/) {}
  // Asks for one hover event after the pointer rests, and a leave event.
  virtual void TrackHoverAndLeave() {}
  // A popup menu of (command, title) items at a client point, owned by the main window; a
  // command 0 is a separator.
  // The panes of the splitter the view sits in (rows x columns); -1 without a splitter.
  virtual int32_t SplitterPanes() { return -1; }
  // The horizontal scroll bar's range; false when it cannot be read.
  virtual bool GetHScrollRange(int32_t& /*minimum*/, int32_t& /*maximum*/) { return false; }
  // Sends a command to the main window and returns once it has run.
  virtual void SendFrameCommand(uint32_t /*id*/) {}
  virtual void ShowQuickMenu(const std::vector<std::pair<uint32_t, KwString>>& /*items*/, const POINT& /*client*/) {}
};

// What the view's input routing needs of the cursor-information, tooltip and link parts. An
// empty slot does nothing (answers "none"); those parts fill the slots when they start.
struct ViewInputSlots {
  // The cursor information for a world point (mode 0 a move, 1 a hover).
  std::function<void(CTrHoundView&, const _FPOINT&, int32_t mode)> showCursorInfo;
  std::function<void(CTrHoundView&)> hideToolTip;
  // Whether the attribute tooltip is live and showing: `over` also asks that its shown
  // rectangle holds the client point.
  std::function<bool(CTrHoundView&, const POINT* over)> toolTipShowing;
  // Whether the attribute or HTML tooltip window is live and showing.
  std::function<bool(CTrHoundView&)> anyToolTipShowing;
  std::function<void(CTrHoundView&, const POINT&)> showAttributeTip;
  // Opens the link under a client point; flag 0x80000000 only tests. True when there is one.
  std::function<bool(CTrHoundView&, const POINT&, uint32_t flags)> openLinkAtPoint;
};
ViewInputSlots& GetViewInputSlots();

// One input event of the view's window. Points are client pixels; flags are mouse key flags
// (0x01 left, 0x02 right, 0x04 Shift, 0x08 Ctrl, 0x10 middle, 0x20 Alt).
enum class ViewInput {
  MouseMove, LButtonDown, LButtonUp, LButtonDblClk, RButtonDown, RButtonUp, RButtonDblClk,
  MButtonDown, MButtonUp, MButtonDblClk, MouseHover, MouseLeave, MouseWheel, KeyDown, Timer, SetCursor
};
struct ViewInputEvent {
  ViewInput kind = ViewInput::MouseMove;
  POINT point{};
  uint32_t flags = 0;
  int32_t wheelDelta = 0;  // signed, 120 a notch
  uint32_t key = 0;        // virtual key (KeyDown), timer id (Timer)
};
// The view's wheel timer and the pause that collects notches into one zoom.
inline constexpr uint32_t kWheelTimerId = 102;
inline constexpr uint32_t kWheelTimerMs = 200;
// The quick right-click menu opens when the right button comes up within this time.
inline constexpr uint32_t kQuickMenuMs = 2000;

// One frame of the zoom animation: where the old picture is drawn and how much of it is used.
struct ZoomAnimationFrame {
  double x = 0, y = 0;           // top-left corner of the stretched picture
  double width = 0, height = 0;  // its size
  double srcWidth = 0, srcHeight = 0;  // the part of the old picture (from its top-left corner)
};
// Frame i (1..10) of the animation from the whole client area (w x h) towards `target`, the
// old view's corners in the new view's pixels.
ZoomAnimationFrame ComputeZoomAnimationFrame(int32_t w, int32_t h, const _FRECT& target, int32_t i);

// The web-tile caption: the layer's attribution title with its zoom level, unless the title
// names one already.
KwString TileCaptionText(const KwString& title, int32_t zoomLevel);

class CTrHoundView : public VltTrackView {
 public:
  static constexpr int32_t kHistorySize = 40;

  CTrHoundView();
  ~CTrHoundView() override;
  CTrHoundView(const CTrHoundView&) = delete;
  CTrHoundView& operator=(const CTrHoundView&) = delete;

  // The window and the document. The host outlives the view's use of it; SetHost(nullptr)
  // detaches before the window goes.
  void SetHost(CTrHoundViewHost* host) { m_host = host; }
  CTrHoundViewHost* GetHost() const { return m_host; }
  void SetDocument(CTrHoundDoc* doc) { m_doc = doc; }
  CTrHoundDoc* GetDocument() const { return m_doc; }

  bool IsMainView() const { return m_subView == 0; }
  VltMgr* GetMgr() const;
  bool HasMgr() const { return GetMgr() != nullptr; }
  bool HasProjectLayers() const;
  VltLayer* GetCurrentLayer() const;
  VltDispMode* GetDispMode() override;
  VltDispMode* GetSubViewDispMode() const;

  // ---- life cycle ----
  void OnInitialUpdate();
  void OnSize(int32_t width, int32_t height);
  // The window's paint: `invalid` is the area to draw (client pixels).
  void OnPaint(gfx::DC& dc, const RECT& invalid);
  void SetPaintSuppressed(bool on) { m_suppressed = on; }
  bool IsPaintSuppressed() const { return m_suppressed; }
  bool IsPainting() const { return m_painting; }
  bool IsTransformReady() const { return m_transformReady; }

  // ---- painting ----
  // A redraw request: bit 0x01 paints before returning, 0x10 with it paints buffered.
  void Redraw(int32_t flags) override;
  // Draws the map into `dc` (the rectangle limits it; null: the client area).
  void DrawMap(gfx::DC& dc, const RECT* rect, bool layersOnly);
  void DrawMap() override;
  // One paint of the whole map into `dc` of width x height.
  void DrawMapTo(gfx::DC& dc, int32_t width, int32_t height, bool layersOnly, bool noOverlays);
  // The whole map as a new picture of the client size (white under it).
  std::shared_ptr<gfx::Bitmap> RenderMap(bool layersOnly = false);
  void PaintOverlays(VltPaint& paint);
  // Gives a painter of this view the marks to draw in its flag-mark step.
  static void SetPaintMarks(VltPaint& paint, std::vector<_FLAGMARK> marks);
  // The kept off-screen map of the buffered mode (null when there is none).
  const std::shared_ptr<gfx::Bitmap>& BufferBitmap() const { return m_buffer; }
  // How many painters ran (counts the paint passes; tests and diagnostics).
  int32_t PainterRuns() const { return m_painterRuns; }
  // The web-tile credit and caption at the bottom right of the rectangle (nothing without a
  // titled tile layer).
  void DrawTileCaption(gfx::DC& dc, const RECT& rect);
  // The program's title picture: a pale ground with the title and version at the top right.
  static void DrawTitlePicture(gfx::DC& dc, const RECT& rect);
  // The title flag: while it is up the title picture lies under the map; the frame lowers
  // it at the next click, key or command.
  void SetActiveMark(bool on);
  bool GetActiveMark() const { return m_titleFlag; }
  // Draws the centre cross in a rectangle.
  static void DrawCenterMarker(gfx::DC& dc, const RECT& rect);

  // ---- geometry (all false / nothing before the transform is ready) ----
  bool GetViewRotRect(_ROTRECT& out) override;
  bool GetViewBounds(_FRECT& out) override;
  bool GetDeviceRect(_FRECT& out) const;
  bool GetScale(double& denominator) override;
  double GetRotation() const { return m_rotation; }
  void SetRotation(double degrees) { m_rotation = degrees; }
  int32_t GetZoomLevel();
  bool WorldToDevice(const _FPOINT& world, _FPOINT& device) override;
  bool DeviceToWorld(const _FPOINT& device, _FPOINT& world) override;
  double WorldLengthToPixels(double n, bool horizontal);
  bool RotRectToDevice(const _ROTRECT& rect, _FPOINT out[4]);

  bool ComputeScale();
  // The scale denominator of a view rectangle on a device rectangle (dpi <= 0: the screen's).
  static bool ComputeViewScale(VltLayer* layer, const _ROTRECT& view, const _FRECT& device, int32_t dpi,
                               double& out);
  void UpdateTransform();
  // The status bar's panes for the world point under the cursor (null: after the shown area
  // changed, only the scale and the fifth pane); `force` (a hover) asks for the elevation
  // at once.
  void ShowCursorInfo(const _FPOINT* point, bool force);
  // One pane in a format code with its decimals and plane zone.
  void ShowCoordPane(const _FPOINT& point, int code, int decimals, int zone, int pane);
  void SetupView(bool keepScale);
  bool SetViewRotRect(const _ROTRECT& rect, bool keepScale, uint32_t flags);
  // The mouse tools' forms: `fit` zooms with the animation, `keep` keeps the scale.
  bool SetToolViewRect(const _ROTRECT& rect, int32_t fit, int32_t keep) override {
    return SetViewRotRect(rect, keep != 0, fit ? 0x0001u : 0u);
  }
  bool SetToolScale(double denominator) override { return SetScale(denominator, false, 0); }
  int32_t GetWebZoomLevel() override { return GetZoomLevel(); }
  void DrawPictureDecorations(gfx::DC& dc, const SIZE& size) override;
  void SetDeviceRect(const _FRECT& rect, bool rescale, bool keepScale);
  void ResetToClient();
  bool SetScale(double denominator, bool keepScale, uint32_t flags);
  bool FindScaleRect(_ROTRECT& rect, const _FRECT& device, double denominator, int32_t dpi);
  static bool FitRectToScale(VltLayer* layer, _ROTRECT& rect, const _FRECT& device, double denominator, int32_t dpi);
  void WidenToMinSize(_FRECT& rect);
  void ZoomToRect(const _FRECT& world, bool keepScale);
  void ZoomToRect(const _FRECT& world) override { ZoomToRect(world, false); }
  void FitAll();
  // Centres the view on a point (with onlyIfNearEdge: only when it lies near the edge); 1
  // when the view moved.
  int32_t MoveToEx(const _FPOINT& world, bool onlyIfNearEdge);
  void MoveTo(const _FPOINT& world, bool /*keepScale*/) override { MoveToEx(world, false); }
  bool CanZoomIn();
  bool CanZoomOut();
  void ZoomInAtCursor() override;
  void ZoomOutAtCursor() override;
  void ZoomAtCursor(double factor, int32_t effect);
  void ScrollHorz(int32_t code) override;
  void ScrollVert(int32_t code) override;
  // Thumb positions of the scroll bars for codes 4 and 5.
  void ScrollHorzThumb(int32_t code, int32_t position);
  void ScrollVertThumb(int32_t code, int32_t position);
  void ScrollByFraction(double fx, double fy);
  void ScrollBySteps(int32_t sx, int32_t sy);
  // Scroll bars on or off (off: the window shows none).
  void SetScrollBarsOn(bool on);
  bool ScrollBarsOn() const { return m_scrollBarsOn; }
  void UpdateScrollBars();
  void SetInitialised(bool on) { m_initialised = on; }
  void SetAreaValid(bool on) { m_areaValid = on; }

  // ---- history ----
  void PushViewHistory();
  bool PreviousView();
  bool NextView();
  int32_t HistoryCount() const { return m_historyCount; }
  int32_t HistorySize() const { return m_historySize; }
  const _ROTRECT& HistoryEntry(int32_t i) const { return m_history[size_t(i)]; }
  void SetHistoryNavigating(bool on) { m_navigating = on; }

  // The view state as stored and restored by the document.
  void ApplyState(const _ROTRECT& view, const _FRECT& device, double rotation);

  // ---- VltTrackView ----
  RECT GetClientRect() override;
  int32_t GetZoomBarState() override;
  void RefreshZoomBar(int32_t state) override;
  bool HasWindow() override { return m_host && m_host->HasWindow(); }
  void SetFocus() override;
  POINT ClientToScreen(const POINT& client) override;
  POINT ScreenToClient(const POINT& screen) override;
  POINT GetCursorPos() override;
  bool WarpPointer(const POINT& screen) override;
  bool HoldsCapture() override;
  void TakeCapture() override;
  void ReleaseCapture() override;
  void SetTimer(uint32_t id, uint32_t milliseconds) override;
  void KillTimer(uint32_t id) override;
  void UpdateCursor() override;
  TrackFeedback& Feedback() override { return m_feedback; }
  void UpdateFeedback() override;
  std::shared_ptr<const gfx::Bitmap> GetBackBuffer() override { return m_lastPicture; }
  void SetOverlayImage(std::shared_ptr<const gfx::Bitmap> image) override;
  // The picture the window shows: the map with the tool's feedback over it.
  void ComposeOnto(gfx::DC& dc);

  // ---- input ----
  // Routes one event of the window: to the active tool, or the view's own navigation. False
  // when the event is swallowed (the window's default handling must not run).
  bool HandleInput(const ViewInputEvent& event);
  // The active tool when it works on this view's project, else null.
  VltTrack* GetActiveTrack() const;
  bool HasActiveTrack() const { return GetActiveTrack() != nullptr; }
  // The wheel zoom of the collected notches (the wheel timer's work).
  void OnWheelZoom(uint32_t flags);
  int32_t WheelAccumulator() const { return m_wheelDelta; }
  void OnQuickRightClick(const POINT& client);
  // The two coordinate texts a tool gets for a world point (paper layers: millimetres).
  bool FormatPointForTool(const _FPOINT& world, std::vector<KwString>& out);
  POINT LastMovePoint() const { return m_lastMove; }

  // ---- commands and messages ----
  // The view commands of the ribbon and keyboard (fit, history, scrolling, scroll bars,
  // buffered drawing, the split window and its synchronisation) and their update states,
  // with the check states of the web-tile commands.
  void OnViewCommand(uint32_t id);
  void OnViewCommandUI(KwCmdUI& ui);
  // The scroll-bar request of the document (a stored view state being applied).
  int32_t OnScrollBarMessage(intptr_t wParam, intptr_t lParam);
  // The elevation under the cursor arrived (ok false: none was obtained).
  int32_t OnElevationResult(bool ok, double metres);
  // The floating scale bar: kind 1 a zoom level, kind 2 an arrow 1 to 4.
  int32_t OnZoomBarNotify(int32_t kind, int32_t value);
  // The scale denominator's bits as a 32-bit float; 0 without a ready transform or layers.
  uint32_t OnGetScaleMessage();
  int32_t OnSetActiveMark(intptr_t on) {
    SetActiveMark(on != 0);
    return 0;
  }
  // The floating scale bar's mode: 0 hidden, 1 transparent, 2 opaque (kept in the settings).
  void SetZoomBarMode(int32_t mode);
  int32_t GetZoomBarMode() const { return m_zoomBarMode; }
  // The floating scale bar of the main view (made on first use; null for sub views and
  // views without a window, or without its picture).
  TrFloatScaleBar* ZoomBar();
  // True while the scale bar's slider is dragged: the view skips its zoom animation.
  bool ZoomBarDragging() const { return m_zoomBarDrag; }
  // Whether the scroll bars show (their range exceeds the hidden state's).
  bool ScrollBarsShown();

  // ---- printing (CTrHoundViewPrint.cpp) ----
  // One printed page of `width` x `height` device pixels at `dpi`, moved by the offset (a band
  // or poster sheet passes minus its position): the map, white margins, page-level items,
  // footer, web-map caption and QR code. 1 when the map was drawn, 0 when the view is not
  // ready, has no layers, or the painter failed or was cancelled.
  int32_t DrawPrintPage(gfx::DC& dc, int32_t offsetX, int32_t offsetY, int32_t width, int32_t height, int32_t dpi,
                        const WinPrintInfo& info);
  // The footer (date, time, scale, comment) right-aligned at `right`, above `bottom`; 0 when
  // its text is empty.
  int32_t DrawPrintFooter(gfx::DC& dc, const WinPrintInfo& info, int32_t right, int32_t bottom, int32_t dpi);
  void DrawPrintTileCaption(VltMgr* mgr, gfx::DC& dc, const _FRECT& footer, int32_t offsetY, int32_t dpi);
  // The web-tile layer the view draws (null without one).
  VltCJBK* GetTileLayer() const;
  // Print settings of the shown area for the current printer; false without a printer.
  bool GetPrintInfoForView(WinPrintInfo& out);

  // Resets the process-wide view count (tests): the next view is a main view again.
  static void ResetViewCount();

 private:
  void ScrollAxis(bool horizontal, int32_t code, int32_t position);
  bool OnMouseMove(uint32_t flags, const POINT& p);
  bool OnMouseHover(uint32_t flags, const POINT& p);
  bool OnMouseLeave();
  bool OnLButtonDown(uint32_t flags, const POINT& p);
  bool OnButtonUp(ViewInput kind, uint32_t flags, const POINT& p);
  bool OnRButtonDown(uint32_t flags, const POINT& p);
  bool OnMButtonDown(uint32_t flags, const POINT& p);
  bool OnMouseWheel(uint32_t flags, int32_t delta);
  bool OnKeyDown(uint32_t key);
  void OnTimer(uint32_t id);
  bool OnSetCursor();
  void StartZoomTool(int32_t mode, const _FPOINT* at);
  void RunZoomAnimation(const _FPOINT oldCorners[4]);
  // Gives the painter the document's zoom transition to play while web tiles arrive.
  void HandOverZoomEffect(VltPaint& paint, VltFramePresenter& frames);
  void DrawPass(gfx::DC& dc, const _FRECT& clip, bool layersOnly, bool noOverlays, bool background);
  void SaveAreaToSettings();
  int32_t ZoomLevelOf(const _ROTRECT& rect);

  CTrHoundViewHost* m_host = nullptr;
  CTrHoundDoc* m_doc = nullptr;
  int32_t m_subView = 0;
  bool m_suppressed = false;
  bool m_titleFlag = false;
  bool m_transformReady = false;
  bool m_initialised = false;
  bool m_areaValid = false;
  bool m_painting = false;
  bool m_scrollBarsOn = true;
  bool m_scrollUpdate = false;
  bool m_fadeInPending = false;
  bool m_thumbTracking = false;
  uint8_t m_savedIndirect = 0;
  std::shared_ptr<gfx::Bitmap> m_buffer;
  std::shared_ptr<const gfx::Bitmap> m_lastPicture;  // what the last paint showed, without feedback
  std::shared_ptr<const gfx::Bitmap> m_overlayImage;
  _FRECT m_device{};
  _ROTRECT m_view{};
  double m_scale = 0;
  double m_rotation = 0;
  std::unique_ptr<VltViewTransform> m_transform;
  TrackFeedback m_feedback;
  int32_t m_historyCount = 0;
  int32_t m_historySize = 0;
  bool m_navigating = false;
  std::array<_ROTRECT, kHistorySize> m_history{};
  int32_t m_painterRuns = 0;
  // input state
  POINT m_lastMove{-1, -1};
  POINT m_lastHover{-1, -1};
  int32_t m_wheelDelta = 0;
  uint32_t m_wheelFlags = 0;
  uint32_t m_rButtonDownTick = 0;
  int32_t m_zoomBarMode = 0;
  std::unique_ptr<TrFloatScaleBar> m_zoomBar;
  bool m_zoomBarTried = false, m_zoomBarDrag = false, m_overZoomBar = false;
  // Input over the scale bar; true when it took the event.
  bool RouteToZoomBar(const ViewInputEvent& e);
  void DrawZoomBar(gfx::DC& dc);
};
