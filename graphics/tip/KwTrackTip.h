#pragma once
// The small pale-yellow text box that follows the mouse while a shape is drawn (the running
// length of the line). The box's size, place and painting are worked out here; the popup
// window that shows it is the user interface's, behind KwTipWindow: a layered,
// non-activating window that is made fully transparent, not closed, between two showings.
#include <memory>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/GfxTypes.h"

namespace gfx {
class DC;
}

// The top-left corner for a box of w x h near (x, y) on the monitor `monitor`: right of and
// above the point by the offset; flipped to the other side where the box would leave the
// monitor (or end exactly on its edge), and then kept from leaving it at its left and top
// edges. (ui/dialogs/CMonitors.h finds the monitor for a point.)
POINT FitRectToMonitor(POINT pt, int w, int h, int ox, int oy, const RECT& monitor);

// The popup window behind a tip.
class KwTipWindow {
 public:
  virtual ~KwTipWindow() = default;
  virtual bool Exists() const = 0;
  // Makes the popup (tool window, layered, no parent); false when it cannot be made.
  virtual bool Create() = 0;
  // 0 fully transparent .. 255 opaque.
  virtual void SetAlpha(uint8_t alpha) = 0;
  // Moves and sizes the popup, on top of the z-order, shown without taking the focus.
  virtual void MoveShow(int x, int y, int w, int h) = 0;
  // The monitor that contains the screen point (the whole virtual screen when none does).
  virtual RECT MonitorAt(int x, int y) const = 0;
  // A context to measure text with, and one over the whole popup to paint it; EndPaint
  // shows what was painted.
  virtual gfx::DC* MeasureDC() = 0;
  virtual gfx::DC* BeginPaint() = 0;
  virtual void EndPaint() = 0;
};

// What one Show worked out: the text extent, the box and where it went on the screen.
struct KwTrackTipBox {
  int textWidth = 0, textHeight = 0;
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool multiLine = false;
};

class KwTrackTip {
 public:
  static constexpr COLORREF kTextColour = 0;
  static constexpr COLORREF kBackColour = 0xC0FFFF;
  static constexpr COLORREF kFrameLight = 0xDEDEDE;
  static constexpr COLORREF kFrameDark = 0xC0C0C0;

  // `font`: the message font to show the text in.
  KwTrackTip(std::unique_ptr<KwTipWindow> window, const LOGFONTW& font);
  // Replaces both fonts: the tip's, and the same face at twice the height for the
  // anti-aliased text.
  void SetFont(const LOGFONTW& spec);
  // The anti-aliased text setting of the graphics library (off: plain text).
  void SetAntiAliasText(bool on) { m_antiAlias = on; }
  // Shows the text near the screen point; null or empty text shows nothing.
  void Show(int x, int y, const char16_t* text);
  void Hide();

  // Box geometry for a text of extent d x e and n characters shown for the point (x, y).
  static KwTrackTipBox Layout(int d, int e, int n, int x, int y, const RECT& monitor, bool multiLine);
  // Paints the box of `box` with `text` on dc (popup coordinates).
  void Paint(gfx::DC& dc, const KwTrackTipBox& box, KwStringView text) const;

  const KwString& LastText() const { return m_lastText; }
  POINT LastPosition() const { return POINT{m_lastX, m_lastY}; }
  const KwTrackTipBox& LastBox() const { return m_box; }
  KwTipWindow& Window() { return *m_window; }

 private:
  std::unique_ptr<KwTipWindow> m_window;
  KwString m_lastText;
  int m_lastX = 0, m_lastY = 0;
  gfx::Font m_font;
  gfx::Font m_bigFont;
  LOGFONTW m_fontSpec;
  LOGFONTW m_bigFontSpec;
  COLORREF m_textColour = kTextColour;
  COLORREF m_backColour = kBackColour;
  bool m_antiAlias = false;
  KwTrackTipBox m_box;
};
