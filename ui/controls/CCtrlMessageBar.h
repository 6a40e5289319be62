#pragma once
// An information strip on top of an existing window, the host: a one-line (or word-wrapped)
// message with an optional icon and an optional close button, in tooltip colours. The host's
// own layout stays as it is: the strip takes its room above the host's content, and with the
// resize-host option the host grows by the strip's height so its content keeps its size. A
// message cut with an ellipsis is shown whole in a tooltip. The close button and the "Hide"
// entry of the strip's context menu hide it. The window side is
// ui/controls/wx/CCtrlMessageBarWnd.h; this is the logic, measured through KwBarMeasurer.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

namespace gfx {
class DC;
}

// What the strip's texts measure; without a device context the text height is 15.
class KwBarMeasurer {
 public:
  virtual ~KwBarMeasurer() = default;
  virtual bool HasDC() const = 0;
  // One line of the host's font.
  virtual SIZE TextExtent(KwStringView text) const = 0;
  // The height of the text wrapped into `width`.
  virtual int WrappedHeight(KwStringView text, int width) const = 0;
  // The close button's cross glyph (the size of a 9-point "r" of the symbol font).
  virtual SIZE CloseGlyph() const = 0;
};

inline constexpr int kBarHit = 256;
inline constexpr int kBarCloseHit = 257;
inline constexpr COLORREF kBarSystemColor = 0xFF000000;

class CCtrlMessageBar {
 public:
  // What the bar asks of its host.
  struct Host {
    std::function<int()> clientWidth;
    std::function<void(int dy)> growHost;   // resize-host: the host grows (or shrinks) by dy
    std::function<void()> relayout;          // the strip's height may have changed
    std::function<void()> invalidate;
    std::function<void(std::optional<KwString>)> setTooltip;  // the whole text, or none
    std::function<bool()> offerHide;         // the "Hide" menu: true when chosen
  };

  CCtrlMessageBar() = default;
  // Without a host the bar shows and measures nothing.
  void AttachHost(Host host, const KwBarMeasurer* measurer) { m_host = std::move(host), m_measurer = measurer; }
  void DetachHost() { m_host.reset(), m_measurer = nullptr; }
  bool HasHost() const { return m_host.has_value(); }

  // Options, set after attaching and before showing a message.
  int m_closeButton = 1;
  int m_wordWrap = 0;
  int m_resizeHost = 0;
  int m_hover = 0;
  COLORREF m_background = kBarSystemColor, m_text = kBarSystemColor;
  COLORREF m_highlightBackground = kBarSystemColor, m_highlightText = kBarSystemColor;
  SIZE m_iconSize{16, 16};  // the images' size; an icon index of -1 shows none
  std::function<void(gfx::DC&, int index, POINT at)> drawIcon;

  void SetMessageText(const KwString& text, int iconIndex, bool show);
  const KwString& GetMessageText() const { return m_message; }
  void ShowMessageBar(bool show);
  bool IsMessageBarVisible() const { return m_visible; }
  // The strip's height for the host's current width (0 while hidden or empty); kept as the
  // answer to the height query.
  int Measure();
  int Height() const { return m_height; }
  bool IsTruncated() const { return m_truncated; }
  bool IsHighlighted() const { return m_highlighted; }

  // The strip as a rectangle of its own (0, 0, width, height) and the close button in it.
  RECT CloseButtonRect(RECT& bar) const;
  int HitTest(POINT point) const;
  // Paints the strip at its current height; sets the truncated flag and the tooltip.
  void Paint(gfx::DC& dc);

  // Mouse on the strip (points in its own coordinates).
  void OnButtonDown(bool left, POINT point);
  void OnMouseMove(POINT point);
  void OnMouseLeave();

 private:
  void SetHighlighted(bool on);

  std::optional<Host> m_host;
  const KwBarMeasurer* m_measurer = nullptr;
  bool m_visible = false;
  KwString m_message;
  int m_height = 0;
  int m_icon = -1;
  bool m_truncated = false;
  bool m_highlighted = false;
};
