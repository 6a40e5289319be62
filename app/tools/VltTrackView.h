#pragma once
// The map view as the mouse tools see it: the one port through which a tool converts points,
// asks for the scale and extents, moves and redraws the map, takes the mouse capture, sets
// timers, warps the pointer, and shows its feedback. The map view implements it (one object
// per view window); tests implement it on VltViewTransform. Nothing here includes wx.
//
// Coordinates: "world" is the current layer's coordinate system (metres, degrees or paper
// units, as the view's transform takes them); "device" and "client" are pixels of the view's
// client area, origin top left, y down; "screen" is pixels of the desktop.
//
// Feedback: there is no XOR drawing on the screen. Every mark, rubber band and frame a tool
// draws is a primitive on the view's feedback layer (TrackFeedback), toggled on and off the way
// an XOR figure is drawn and drawn again. The view shows, on every paint:
//   1. its back buffer (the finished map picture), or the overlay image when one is set;
//   2. the feedback layer's primitives XORed over it (TrackComposePicture does both steps).
// A tool changes the feedback and then calls UpdateFeedback; the view repaints from the kept
// back buffer without drawing the map again.
//
// What the view does around a tool (so that tools can rely on it):
//   - it delivers events only to the active VltTrack of its own document (VltTrack::GetActive,
//     and VltTrack::IsAttached), as world points from DevicePtToWorld (dropping the event when
//     that fails), with 0x20 added to the flags while Alt is down, and Ctrl + left button sent
//     to the middle-button entry points;
//   - mouse messages go to VltTrack::Dispatch..., Esc to OnEscape, Enter to OnEnterKey(null, 7,
//     7), Backspace, PageUp..Down arrow, Insert and Delete to OnKeyDown, each timer to OnTimer;
//   - before it draws the map it calls OnViewPaintBegin and after it OnViewPaintEnd;
//   - on a set-cursor request it calls AdjustCursorPoint and shows GetCursor (when not 0).
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

class TrackFeedback;
class VltDispMode;
namespace gfx {
class Bitmap;
class DC;
}

class VltTrackView {
 public:
  virtual ~VltTrackView() = default;

  // ---- transforms (false when the view is not set up) ----
  virtual bool WorldToDevice(const _FPOINT& world, _FPOINT& device) = 0;
  virtual bool DeviceToWorld(const _FPOINT& device, _FPOINT& world) = 0;
  // Integer forms: device points rounded halves away from zero.
  virtual bool WorldToDevicePt(const _FPOINT& world, POINT& device);
  virtual bool DevicePtToWorld(const POINT& device, _FPOINT& world);
  // World length of that many pixels at the client centre, along x or y.
  virtual double PixelsToWorldLength(double pixels, bool alongX);
  // World width and height (x, y) of that many pixels at the client centre.
  virtual _FPOINT PixelsToWorldSize(double pixels);
  // Device length in pixels of a world length along x or y from the view centre.
  virtual double WorldLengthToPixelsAtCenter(double length, bool alongX);

  // ---- scale and extents ----
  // The scale denominator; false when the view is not ready.
  virtual bool GetScale(double& denominator) = 0;
  // The client rectangle in device pixels (left and top 0).
  virtual RECT GetClientRect() = 0;
  // The client area as a rectangle of doubles in device units.
  virtual bool GetViewExtent(_FRECT& out);
  // The view's rotated world rectangle: centre, full width and height (the _ROTRECT
  // convention: corners at centre +- width / 2 and height / 2) and angle; false when not set up.
  virtual bool GetViewRotRect(_ROTRECT& out) = 0;
  // Its axis-aligned world bounds.
  virtual bool GetViewBounds(_FRECT& out);
  // Shows the rotated world rectangle: `fit` widens it to the client's aspect, `keep` keeps the
  // scale denominator. False when the view refuses it (then nothing changed).
  virtual bool SetToolViewRect(const _ROTRECT& /*rect*/, int32_t /*fit*/, int32_t /*keep*/) { return false; }
  // Sets the scale denominator; false when refused.
  virtual bool SetToolScale(double /*denominator*/) { return false; }
  // The zoom level of the web tiles the view shows at its scale (high when it shows none).
  virtual int32_t GetWebZoomLevel() { return 24; }
  // Draws what the view adds over a map picture of `size` pixels rendered apart from it (the
  // compass when the project asks for one, the tile credit caption).
  virtual void DrawPictureDecorations(gfx::DC& /*dc*/, const SIZE& /*size*/) {}
  // The display mode the view draws with (null: the project's current one).
  virtual VltDispMode* GetDispMode() { return nullptr; }

  // ---- moving and redrawing ----
  virtual void Redraw(int32_t flags) = 0;  // asks for a repaint of the map
  virtual void DrawMap() = 0;              // draws the map at once
  virtual void MoveTo(const _FPOINT& world, bool keepScale) = 0;  // centres there, records history
  virtual void ZoomToRect(const _FRECT& world) = 0;
  virtual void ZoomInAtCursor() = 0;   // by 2, keeping the world point under the cursor
  virtual void ZoomOutAtCursor() = 0;
  // 0 one line left/up, 1 one line right/down, 2 and 3 one page.
  virtual void ScrollHorz(int32_t step) = 0;
  virtual void ScrollVert(int32_t step) = 0;
  // The floating scale bar: non-zero while shown; RefreshZoomBar(0) hides it.
  virtual int32_t GetZoomBarState() = 0;
  virtual void RefreshZoomBar(int32_t state) = 0;

  // ---- the window ----
  virtual bool HasWindow() = 0;
  virtual void SetFocus() = 0;
  virtual POINT ClientToScreen(const POINT& client) = 0;
  virtual POINT ScreenToClient(const POINT& screen) = 0;
  // The pointer's screen position.
  virtual POINT GetCursorPos() = 0;
  // Moves the pointer (screen pixels); false where the window system does not let a program
  // move it (Wayland).
  virtual bool WarpPointer(const POINT& screen) = 0;
  // The mouse capture. The capture is the system's: releasing it releases it from whichever
  // view holds it.
  virtual bool HoldsCapture() = 0;
  virtual void TakeCapture() = 0;
  virtual void ReleaseCapture() = 0;
  // A timer of the view that calls the active tool's OnTimer(view, id) until killed.
  virtual void SetTimer(uint32_t id, uint32_t milliseconds) = 0;
  virtual void KillTimer(uint32_t id) = 0;
  // The tool's cursor changed: show GetCursor of the active tool again.
  virtual void UpdateCursor() {}

  // ---- feedback ----
  virtual TrackFeedback& Feedback() = 0;
  // Shows the feedback layer's current state (a repaint from the kept back buffer).
  virtual void UpdateFeedback() = 0;
  // The finished map picture (null before the first paint).
  virtual std::shared_ptr<const gfx::Bitmap> GetBackBuffer() = 0;
  // A picture shown in place of the back buffer until cleared with null (TrackOverlay frames).
  virtual void SetOverlayImage(std::shared_ptr<const gfx::Bitmap> image) = 0;
};
