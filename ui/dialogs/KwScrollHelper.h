#pragma once
// Scrolling of a window taller than the screen: the window shows a view of a larger display
// area and its own scroll bars move the view. This is the bars' arithmetic over a small site
// interface (the window's client and frame, its bars, and a content scroll), tested headless;
// the dialog and property-sheet bases bind it to their windows.
#include <cstdint>

#include "platform/KwRecords.h"

// Bars and scroll request codes, as the window system numbers them.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;

class KwScrollSite {
 public:
  virtual ~KwScrollSite() = default;
  virtual bool Exists() const = 0;
  virtual RECT ClientRect() const = 0;
  // The window's outer rectangle in client coordinates.
  virtual RECT WindowRectInClient() const = 0;
  virtual int VScrollWidth() const = 0;
  virtual int HScrollHeight() const = 0;
  virtual int BarPosition(int bar) const = 0;
  virtual int TrackPosition(int bar) const = 0;
  virtual void SetBar(int bar, int minimum, int maximum, int page, int position) = 0;
  // Moves the content by (dx, dy) pixels.
  virtual void ScrollContent(int dx, int dy) = 0;
};

class KwScrollHelper {
 public:
  // The site is not owned; null detaches.
  void Attach(KwScrollSite* site) { m_site = site; }
  void Detach() { m_site = nullptr; }
  KwScrollSite* Site() const { return m_site; }

  // The client widened by a bar's width and height as far as the window's frame reaches, so
  // the view does not shrink when the bars appear.
  RECT ViewRect() const;
  void SetDisplaySize(int width, int height);
  SIZE DisplaySize() const { return SIZE{m_displayW, m_displayH}; }
  SIZE PageSize() const { return SIZE{m_pageW, m_pageH}; }
  POINT ScrollPosition() const { return POINT{m_posX, m_posY}; }
  void UpdateBars();
  // A scroll request of the window's own bar; answers the change applied (0: none).
  int OnScroll(int bar, int code);
  void OnSize() { UpdateBars(); }

  // The change of one line request.
  static constexpr int kLine = 60;

 private:
  KwScrollSite* m_site = nullptr;
  int m_pageW = 0, m_pageH = 0;
  int m_displayW = 0, m_displayH = 0;
  int m_posX = 0, m_posY = 0;
};
