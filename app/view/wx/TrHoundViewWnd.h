#pragma once
// The map view's window: a plain wx window that hosts a CTrHoundView, shows its paints
// through the Cairo bridge and passes size, wheel and scroll-bar events on. Any parent can
// host it (the main frame's view area or one pane of its splitter).
#include <wx/timer.h>
#include <wx/window.h>

#include <map>
#include <memory>

#include "app/view/CTrHoundView.h"
#include "ui/base/wx/KwCairoBridge.h"

class CTrHoundDoc;
class KwToolTip;
class IndexMapWnd;

class TrHoundViewWnd : public wxWindow, public CTrHoundViewHost {
 public:
  // Makes the view and links it to the document (unlinked again when the window goes).
  TrHoundViewWnd(wxWindow* parent, CTrHoundDoc& doc);
  ~TrHoundViewWnd() override;

  CTrHoundView& View() { return *m_view; }
  // The index map over the view's corner.
  IndexMapWnd* IndexMap() const { return m_indexMap; }
  // The view's attribute tooltip, made on first use.
  KwToolTip& AttrToolTip();
  // Whether the tooltip exists and is up; `client` also asks that it covers that point.
  bool AttrToolTipShowing(const POINT* client);

  // CTrHoundViewHost
  SIZE ClientSize() override;
  void InvalidateClient() override;
  void UpdateNow() override;
  void ShowFrame(const gfx::Bitmap& picture) override;
  void Pause(int milliseconds) override;
  void SetScrollBars(int32_t minimum, int32_t maximum, int32_t horizontal, int32_t vertical) override;
  void HideScrollBars() override;
  void SetWaitCursor(bool on) override;
  POINT CursorClientPos() override;
  void SetCursorClientPos(const POINT& client) override;
  bool HasWindow() override { return true; }
  void SetFocus() override { wxWindow::SetFocus(); }
  POINT ClientToScreen(const POINT& client) override;
  POINT ScreenToClient(const POINT& screen) override;
  bool WarpPointer(const POINT& screen) override;
  bool HoldsCapture() override { return HasCapture(); }
  void TakeCapture() override;
  void ReleaseCapture() override;
  void SetTimer(uint32_t id, uint32_t milliseconds) override;
  void KillTimer(uint32_t id) override;
  void PostFrameCommand(uint32_t id) override;
  void SendFrameCommand(uint32_t id) override;
  int32_t SplitterPanes() override;
  bool GetHScrollRange(int32_t& minimum, int32_t& maximum) override;
  bool IsClickActivated() override;
  void SetClickActivated(bool on) override;
  void ShowCursor(uint32_t id) override;
  void TrackHoverAndLeave() override;
  void ShowQuickMenu(const std::vector<std::pair<uint32_t, KwString>>& items, const POINT& client) override;

 private:
  void OnPaintEvent();
  void FollowClientSize();
  void OnScroll(wxScrollWinEvent& event, bool horizontal);
  void OnMouse(wxMouseEvent& event);
  // Hands an event to the view; the toolkit's default runs unless the view swallowed it.
  void Route(wxEvent& event, const ViewInputEvent& input);

  CTrHoundDoc& m_doc;
  std::unique_ptr<CTrHoundView> m_view;
  KwPaintBridge m_bridge;
  int32_t m_scrollMin = 0;
  int m_waitDepth = 0;
  std::map<uint32_t, std::unique_ptr<wxTimer>> m_timers;
  wxTimer m_hoverTimer;
  std::unique_ptr<KwToolTip> m_attrTip;
  IndexMapWnd* m_indexMap = nullptr;  // a child window
  bool m_hoverWanted = false;
};

// The map view window for a parent, with its view linked to the document. The document
// template and the splitter call this for each pane.
TrHoundViewWnd* CreateMapViewWindow(wxWindow* parent, CTrHoundDoc& doc);
