#pragma once
// The mouse rules of a dialog that behaves like a popup menu (ui/controls/wx/KwPopupMenuDialog.h
// is the window): it holds the mouse while the pointer is outside it, hands mouse input to the
// controls its derived class names, is dragged by its background, and ends with 3 when the
// user presses and releases outside it (or on a control that takes no input), with 2 on a right
// release. The release of the click that opened it does not end it: no press has reached it.
// Points are the dialog's client coordinates; everything else goes through the host.
#include <cstdint>
#include <functional>

#include "platform/KwRecords.h"

inline constexpr uint32_t kWmMouseMove = 0x0200;
inline constexpr uint32_t kWmLButtonDown = 0x0201;
inline constexpr uint32_t kWmLButtonUp = 0x0202;
inline constexpr uint32_t kWmLButtonDblClk = 0x0203;

// What a popup dialog ends with.
inline constexpr int kPopupResultOk = 1;
inline constexpr int kPopupResultCancel = 2;
inline constexpr int kPopupResultOutside = 3;

class KwPopupMenuDialogLogic {
 public:
  enum class Hit { kOutside, kBackground, kChild };
  struct Host {
    std::function<void(bool take)> capture;  // takes or releases the mouse
    std::function<void()> trackLeave;        // asks for a notice when the pointer leaves
    std::function<SIZE()> clientSize;
    // What lies under a point (enabled, visible children only); a child's id in `id`.
    std::function<Hit(POINT, int32_t& id)> childAt;
    std::function<void()> startMove;  // the user drags the dialog by its background
    std::function<void(int32_t id, uint32_t message, POINT point)> sendToChild;
    std::function<void(int result)> end;
    std::function<void(POINT screen)> moveTo;
  };

  explicit KwPopupMenuDialogLogic(Host host) : m_host(std::move(host)) {}

  // The derived dialog's answer: whether a control takes the dialog's mouse input.
  std::function<bool(int32_t id)> isForwardedControl;

  POINT m_position{0, 0};  // top-left corner on the screen when shown
  int m_moveOnShow = 1;
  int m_captureOnShow = 1;
  int m_captured = 0;
  int m_pressed = 0;

  void OnShow();
  void OnMouseMove(POINT point);
  void OnMouseLeave();
  void OnLButtonDown(POINT point);
  void OnLButtonUp(POINT point);
  // False when nothing took the double click (the default handling then runs).
  bool OnLButtonDblClk(POINT point);
  void OnRButtonUp();
  // Hands a mouse message to what lies under the point; true when it was consumed.
  bool ForwardMouseMessage(POINT point, uint32_t message);
  // Inside the client rectangle, edges included.
  bool IsInsideClient(POINT point) const;

 private:
  Host m_host;
};
