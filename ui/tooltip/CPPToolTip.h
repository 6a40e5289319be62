#pragma once
// The HTML tooltip: a top-most balloon (or rounded rectangle) that shows a text of the HTML
// subset at a screen point, with a soft drop shadow, an optional frame, a filled background
// that continues into the anchor, fades in and out and partial transparency. It is shown by
// its owner at an explicit point and stays until a key, a click or the wheel in the owner
// or on itself, the application's deactivation, a new show or a hide removes it.
//
// The state machine, layout and composition are plain code over CPPToolTipWindow (the popup
// itself, its timers and the screen under it); ui/tooltip/wx binds it to a wxPopupWindow,
// tests to a fake.
//
// How later code uses it:
//   CPPToolTip tip(std::make_unique<CPPToolTipPopup>(view));   // wx binding
//   tip.Create(true);
//   tip.ShowTextAt(screenPoint, u"<b>名前</b><br>値");
//   tip.RelayInput(CPPToolTip::kInputKey, {});                // from the owner's key handler
#include <cstdint>
#include <memory>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Region.h"
#include "ui/html/CPPHtmlDrawer.h"
#include "ui/tooltip/KwBalloon.h"

namespace gfx {
class DC;
}

// The popup behind a tooltip.
class CPPToolTipWindow {
 public:
  virtual ~CPPToolTipWindow() = default;
  // Makes the popup (owned by the owner window, never taking the focus); false on failure.
  virtual bool Create() = 0;
  virtual bool Exists() const = 0;
  // Places the popup at the screen rectangle with that shape, on top of every window,
  // shown without activation.
  virtual void ShowShaped(const RECT& screen, const gfx::Region& shape) = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  // The whole monitor nearest the screen point.
  virtual RECT MonitorNearest(POINT screen) const = 0;
  virtual int ScreenDpi() const = 0;
  // A context to measure text with.
  virtual gfx::DC* MeasureDC() = 0;
  // What the screen shows in the rectangle (virtual-screen pixels) now; a null bitmap when
  // the window system cannot tell.
  virtual gfx::Bitmap CaptureScreen(const RECT& screen) = 0;
  // The colour behind the balloon where no capture can be had.
  virtual COLORREF FallbackBackground() const { return 0xFFFFFF; }
  // Shows a picture of the popup's size.
  virtual void Present(const gfx::Bitmap& picture) = 0;
  virtual void StartTimer(int32_t id, int32_t milliseconds) = 0;
  virtual void StopTimer(int32_t id) = 0;
  // Whether the mouse is over the popup, and a screen point in its client coordinates.
  virtual bool CursorOver() const = 0;
  virtual POINT ScreenToClient(POINT screen) const = 0;
  // The owner window's message sink (link receivers are reached through it).
  virtual KwMessageSink OwnerSink() { return {}; }
};

class CPPToolTip {
 public:
  enum State : int32_t { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };
  // Timers of the popup.
  static constexpr int32_t kTimerFadeIn = 258, kTimerFadeOut = 259;
  // The message the drawer sends when the link under the mouse changes.
  static constexpr uint32_t kMsgHoverChanged = 1125;
  // Shadow: offset, blur and darkness are fixed.
  static constexpr int32_t kShadowOffset = 6, kShadowBlur = 7, kShadowDarkness = 50;
  // Fade-time kinds of SetFadeTime.
  static constexpr int32_t kFadeIn = 4, kFadeOut = 5;
  // What the owner relays of its input: a key, a non-client button, a right, middle or
  // double click or the wheel, and a left button press.
  enum Input : int32_t { kInputKey, kInputNonClient, kInputOtherButton, kInputLeftDown, kInputOther };

  explicit CPPToolTip(std::unique_ptr<CPPToolTipWindow> window);
  virtual ~CPPToolTip();
  CPPToolTip(const CPPToolTip&) = delete;
  CPPToolTip& operator=(const CPPToolTip&) = delete;

  // Makes the popup with balloon (or rectangle) metrics; false when it cannot be made (the
  // object then keeps its settings and shows nothing).
  bool Create(bool balloon);
  void Destroy();

  // ---- settings (effective at the next show; the frame at the next paint) ----
  void SetMetric(uint32_t index, int32_t value);
  void ApplyDefaultMetrics(bool balloon);
  void SetBackgroundColor(COLORREF color) { m_bkColor = color; }
  void SetBackgroundEffect(uint32_t effect, uint8_t granularity) {
    m_effect = effect;
    m_granularity = granularity;
  }
  void SetFadeTime(int32_t kind, int32_t milliseconds);
  void SetTransparency(uint8_t percent);
  // Width or height 0: no frame.
  void SetFrame(COLORREF color, int32_t width, int32_t height);
  // Null restores the default sheet.
  void SetStyleSheet(const KwStringView* css) { m_drawer.LoadStyleSheet(css); }
  void SetBreakOnControlChars(bool on) { m_drawer.SetBreakOnControlChars(on); }
  void SetMessageLinkReceiver(KwMessageSink sink, uint32_t message, intptr_t lParam) {
    m_drawer.SetMessageLinkReceiver(std::move(sink), message, lParam);
  }
  void SetHrefLinkReceiver(KwMessageSink sink, uint32_t message, intptr_t lParam) {
    m_drawer.SetHrefLinkReceiver(std::move(sink), message, lParam);
  }

  // ---- showing and hiding ----
  // With an icon the text stands right of it in a one-row table.
  void ShowTextAt(POINT screen, const KwString& text, std::shared_ptr<const KwIcon> icon = nullptr);
  void ShowAt(POINT screen, const KwString& text);
  void BeginHide();
  void HideNow();
  bool IsCursorOver() const;
  State GetState() const { return m_state; }

  // ---- what the popup and the owner report ----
  void OnTimer(int32_t id);
  void OnActivateApp(bool active);
  // True when the hand cursor is to be shown (client coordinates).
  bool OnSetCursor(POINT client);
  intptr_t OnHoverChanged();
  // The owner's input; never consumes it. `screen` is the pointer's screen position.
  void RelayInput(Input input, POINT screen);

  CPPHtmlDrawer& Drawer() { return m_drawer; }
  const RECT& WindowRect() const { return m_windowRect; }
  // The screen rectangle the tooltip last took (shadow included).
  const RECT& ScreenRect() const { return m_screenRect; }
  const gfx::Region& BalloonRegion() const { return m_balloon; }
  uint8_t TransparencyNow() const { return m_transparencyNow; }

 protected:
  // Composes the balloon over what lies under it at transparency t (percent) and shows it.
  virtual void PaintTip(int32_t t);

 private:
  struct Request {
    KwString text;
    uint32_t effect = 0;
    uint8_t granularity = 0;
    COLORREF color = 0;
    uint8_t transparency = 0;
  };
  void QueueShow(const KwString& text);
  void ShowNow();
  void LayOutAndShow(POINT p);
  void FadeOutStep();
  void FrameBalloon(gfx::DC& dc, const gfx::Region& region);

  std::unique_ptr<CPPToolTipWindow> m_window;
  CPPHtmlDrawer m_drawer;
  bool m_created = false;
  POINT m_point{};
  Request m_shown, m_pending;
  bool m_pendingShow = false;
  uint8_t m_transparencyNow = 0;
  State m_state = kHidden;
  COLORREF m_bkColor = 0xE1FFFF;  // the info-tip yellow
  std::shared_ptr<gfx::Bitmap> m_background;
  gfx::Bitmap m_capture;
  bool m_frameOn = true;
  COLORREF m_frameColor = 0;
  int32_t m_frameWidth = 1, m_frameHeight = 1;
  gfx::Region m_balloon;
  int32_t m_fadeIn = 0, m_fadeOut = 0;
  uint32_t m_effect = 0;
  uint8_t m_granularity = 0;
  uint8_t m_transparency = 0;
  BalloonMetrics m_metrics;
  RECT m_textRect{}, m_bodyRect{}, m_windowRect{}, m_screenRect{};
  int64_t m_iconToken = 0;
};
