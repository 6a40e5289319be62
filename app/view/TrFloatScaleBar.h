#pragma once
// The zoom control floating over the map's top-left corner: four pan arrows, a zoom-in
// button, a slider of web-map zoom levels 2 to 18 and a zoom-out button. It is drawn over
// the map as the last step of the view's paint and hit-tested by the view; it fades in while
// the pointer is over it and back to its resting alpha when the pointer leaves. It only
// tells its owner what was asked (a zoom level or a pan direction); input over its empty
// parts is the view's.
#include <cstdint>
#include <functional>

#include "platform/KwRecords.h"
#include "platform/gfx/Bitmap.h"

namespace gfx {
class DC;
}

class TrFloatScaleBar {
 public:
  // Notifications: (kLevel, zoom level) or (kPan, 1 up, 2 down, 3 left, 4 right).
  static constexpr int32_t kLevel = 1, kPan = 2;
  static constexpr int32_t kTimerFadeIn = 1, kTimerFadeOut = 2, kFadeStepMs = 50;
  static constexpr int32_t kMinLevel = 2, kMaxLevel = 18;
  static constexpr uint32_t kForce = 0x100;  // show or set the mode even while dragging

  struct Host {
    std::function<void(int32_t kind, int32_t value)> notify;
    std::function<void(int32_t id, int32_t milliseconds)> startTimer;
    std::function<void(int32_t id)> stopTimer;
    std::function<void()> repaint;  // draws the view's kept picture with the bar again
    std::function<void(bool on)> setDragFlag;
  };

  // Pictures from the program's resources; `Created()` is false without the bar picture.
  explicit TrFloatScaleBar(Host host);
  // For tests: the pictures given.
  TrFloatScaleBar(Host host, gfx::Bitmap bar, gfx::Bitmap thumb, gfx::Bitmap labels);

  bool Created() const { return !m_bar.IsNull(); }
  // The bar's rectangle in the view's client pixels (its top-left at `origin`).
  void Place(POINT origin);
  const RECT& PlaceRect() const { return m_place; }

  // The mode (flags & 0xF: 0 hidden, 1 translucent at rest, 2 opaque); nothing while a drag
  // is under way unless kForce is set. Show and SetLevel only change what the next paint
  // draws; the owner repaints.
  void SetMode(uint32_t flags);
  int32_t GetMode() const { return m_mode; }
  void Show(uint32_t flags);
  bool IsShown() const { return m_shown; }
  void SetLevel(int32_t level);
  int32_t GetLevel() const { return m_level; }
  int32_t Alpha() const { return m_alpha; }
  bool Dragging() const { return m_dragging; }

  // Input in the bar's own pixels; true when the bar took it, false when it belongs to the
  // view (the view then handles it as its own).
  bool OnLButtonDown(POINT p);
  bool OnMouseMove(POINT p);
  bool OnLButtonUp(POINT p);
  bool OnDoubleClick(POINT p) { return InOwnAreas(p); }
  void OnHover() { m_showLabels = true; }
  void OnLeave();
  void OnTimer(int32_t id);

  // Draws the bar over the map at its place (nothing while hidden or at alpha 0).
  void Draw(gfx::DC& dc);

  // The hit areas: 1 up, 2 down, 3 left, 4 right, 5 slider, 6 zoom in, 7 zoom out; 0 none.
  static int32_t HitArea(POINT p);
  static bool InOwnAreas(POINT p);
  static int32_t LevelAtRow(int32_t y);

 private:
  void StartFade(int32_t state);
  void Notify(int32_t kind, int32_t value) {
    if (m_host.notify) m_host.notify(kind, value);
  }
  void Repaint() {
    if (m_host.repaint) m_host.repaint();
  }

  Host m_host;
  gfx::Bitmap m_bar, m_thumb, m_labels;
  int32_t m_restingAlpha = 100, m_fullAlpha = 255, m_alpha = 100;
  int32_t m_level = 0;
  RECT m_place{};
  int32_t m_fade = 0;
  int32_t m_mode = 1;
  bool m_dragging = false;
  bool m_shown = false;
  bool m_showLabels = false;
};
