#include "app/view/wx/TrHoundViewWnd.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

#include "app/doc/CTrHoundDoc.h"
#include "app/tools/VltTrack.h"

namespace {
// Scroll-bar codes of the view.
constexpr int32_t kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
                  kEndScroll = 8;
}  // namespace

TrHoundViewWnd::TrHoundViewWnd(wxWindow* parent, CTrHoundDoc& doc)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
      m_doc(doc),
      m_view(std::make_unique<CTrHoundView>()) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_view->SetHost(this);
  m_doc.AddView(m_view.get());
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaintEvent(); });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize s = GetClientSize();
    m_view->OnSize(s.x, s.y);
    e.Skip();
  });
  Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
    if (e.GetWheelRotation() > 0)
      m_view->ZoomInAtCursor();
    else if (e.GetWheelRotation() < 0)
      m_view->ZoomOutAtCursor();
  });
  for (auto type : {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                    wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_TOP,
                    wxEVT_SCROLLWIN_BOTTOM})
    Bind(type, [this](wxScrollWinEvent& e) { OnScroll(e, e.GetOrientation() == wxHORIZONTAL); });
}

TrHoundViewWnd::~TrHoundViewWnd() {
  m_timers.clear();
  m_doc.RemoveView(m_view.get());
  m_view->SetHost(nullptr);
}

void TrHoundViewWnd::OnPaintEvent() {
  const wxSize s = GetClientSize();
  m_bridge.Paint(this, [this, s](gfx::DC& dc) { m_view->OnPaint(dc, RECT{0, 0, s.x, s.y}); });
}

void TrHoundViewWnd::OnScroll(wxScrollWinEvent& event, bool horizontal) {
  const wxEventType type = event.GetEventType();
  int32_t code = -1;
  if (type == wxEVT_SCROLLWIN_LINEUP) code = kLineUp;
  else if (type == wxEVT_SCROLLWIN_LINEDOWN) code = kLineDown;
  else if (type == wxEVT_SCROLLWIN_PAGEUP) code = kPageUp;
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN) code = kPageDown;
  else if (type == wxEVT_SCROLLWIN_THUMBTRACK) code = kThumbTrack;
  else if (type == wxEVT_SCROLLWIN_THUMBRELEASE) code = kThumbPosition;
  if (code < 0) return;
  const int32_t position = event.GetPosition() + m_scrollMin;
  if (horizontal)
    m_view->ScrollHorzThumb(code, position);
  else
    m_view->ScrollVertThumb(code, position);
  if (type == wxEVT_SCROLLWIN_THUMBRELEASE) {
    if (horizontal)
      m_view->ScrollHorzThumb(kEndScroll, 0);
    else
      m_view->ScrollVertThumb(kEndScroll, 0);
  }
}

SIZE TrHoundViewWnd::ClientSize() {
  const wxSize s = GetClientSize();
  return SIZE{s.x, s.y};
}

void TrHoundViewWnd::InvalidateClient() { Refresh(false); }

void TrHoundViewWnd::UpdateNow() { Update(); }

void TrHoundViewWnd::ShowFrame(const gfx::Bitmap& picture) {
  wxClientDC dc(this);
  KwPaintBridge::Show(dc, picture);
}

void TrHoundViewWnd::Pause(int milliseconds) { wxMilliSleep(unsigned(milliseconds)); }

void TrHoundViewWnd::SetScrollBars(int32_t minimum, int32_t maximum, int32_t horizontal, int32_t vertical) {
  // wx scroll bars start at 0: the view's range is shifted by its minimum.
  m_scrollMin = minimum;
  const int range = maximum - minimum + 1;
  SetScrollbar(wxHORIZONTAL, horizontal - minimum, 1, range);
  SetScrollbar(wxVERTICAL, vertical - minimum, 1, range);
}

void TrHoundViewWnd::HideScrollBars() {
  SetScrollbar(wxHORIZONTAL, 0, 0, 0);
  SetScrollbar(wxVERTICAL, 0, 0, 0);
}

void TrHoundViewWnd::SetWaitCursor(bool on) {
  if (on) {
    if (m_waitDepth++ == 0) wxBeginBusyCursor();
  } else if (m_waitDepth > 0 && --m_waitDepth == 0) {
    wxEndBusyCursor();
  }
}

POINT TrHoundViewWnd::CursorClientPos() {
  const wxPoint p = wxWindow::ScreenToClient(wxGetMousePosition());
  const wxSize s = GetClientSize();
  if (p.x < 0 || p.y < 0 || p.x >= s.x || p.y >= s.y) return POINT{-1, -1};
  return POINT{p.x, p.y};
}

void TrHoundViewWnd::SetCursorClientPos(const POINT& client) { wxWindow::WarpPointer(client.x, client.y); }

POINT TrHoundViewWnd::ClientToScreen(const POINT& client) {
  const wxPoint p = wxWindow::ClientToScreen(wxPoint(client.x, client.y));
  return POINT{p.x, p.y};
}

POINT TrHoundViewWnd::ScreenToClient(const POINT& screen) {
  const wxPoint p = wxWindow::ScreenToClient(wxPoint(screen.x, screen.y));
  return POINT{p.x, p.y};
}

bool TrHoundViewWnd::WarpPointer(const POINT& screen) {
  const POINT c = ScreenToClient(screen);
  wxWindow::WarpPointer(c.x, c.y);
  return true;
}

void TrHoundViewWnd::TakeCapture() {
  if (!HasCapture()) CaptureMouse();
}

void TrHoundViewWnd::ReleaseCapture() {
  if (HasCapture()) ReleaseMouse();
}

void TrHoundViewWnd::SetTimer(uint32_t id, uint32_t milliseconds) {
  auto& timer = m_timers[id];
  if (!timer) {
    timer = std::make_unique<wxTimer>();
    timer->Bind(wxEVT_TIMER, [this, id](wxTimerEvent&) {
      if (VltTrack* tool = VltTrack::GetActive()) tool->OnTimer(*m_view, id);
    });
  }
  timer->Start(int(milliseconds));
}

void TrHoundViewWnd::KillTimer(uint32_t id) {
  auto it = m_timers.find(id);
  if (it != m_timers.end()) it->second->Stop();
}

TrHoundViewWnd* CreateMapViewWindow(wxWindow* parent, CTrHoundDoc& doc) { return new TrHoundViewWnd(parent, doc); }
