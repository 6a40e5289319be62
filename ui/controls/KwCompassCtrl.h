#pragma once
// A small dial that shows a direction as a needle on a compass card and lets the user set it
// with the mouse: the logic (angles from clicks, painting, the notification); the window is
// ui/controls/wx/KwCompassWnd.h. Values are tenths of a degree. Mode 1 (full card) measures
// from straight up, counter-clockwise on the screen (900 left, 1800 down, 2700 right); mode 2
// (quarter dial) from straight right, counter-clockwise (900 up). A change by the user goes to
// the parent as WM_HSCROLL with SB_THUMBPOSITION and the value's low 16 bits; SetValue does
// not notify.
#include <cstdint>
#include <functional>

#include "platform/KwRecords.h"
#include "ui/base/KwMessage.h"

namespace gfx {
class DC;
}

inline constexpr uint16_t SB_THUMBPOSITION = 4;
// Mouse-button state bits of a mouse move.
inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_MBUTTON = 0x0010;

class KwCompassCtrl {
 public:
  enum Mode : int { kFullCard = 1, kQuarterDial = 2 };

  explicit KwCompassCtrl(int mode) : m_mode(mode) {}

  // Where notifications go, how the window is redrawn, and the handle WM_HSCROLL carries.
  void Attach(KwMessageSink sink, std::function<void()> invalidate, intptr_t handle, int32_t id) {
    m_sink = std::move(sink), m_invalidate = std::move(invalidate), m_handle = handle, m_id = id;
  }

  int GetMode() const { return m_mode; }
  int GetValue() const { return m_value; }
  // Stores a different value and redraws; sends nothing.
  void SetValue(int tenths);

  // The value a click at a client point gives, or false for the centre (which sets nothing).
  bool ValueAt(POINT point, SIZE client, bool shift, int& value) const;
  void OnLButtonDown(POINT point, SIZE client, bool shift);
  // `buttons`: MK_* bits held during the move; the left or middle button drags the needle.
  void OnMouseMove(POINT point, SIZE client, uint32_t buttons, bool shift);
  uint32_t OnGetDlgCode() const { return DLGC_BUTTON; }

  void Paint(gfx::DC& dc, SIZE client) const;

 private:
  void Change(int value);
  void PaintCard(gfx::DC& dc, SIZE client) const;
  void PaintQuarter(gfx::DC& dc, SIZE client) const;

  int m_mode;
  int m_value = 0;
  KwMessageSink m_sink;
  std::function<void()> m_invalidate;
  intptr_t m_handle = 0;
  int32_t m_id = 0;
};
