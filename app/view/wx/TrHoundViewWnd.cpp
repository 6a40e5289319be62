#include "app/view/wx/TrHoundViewWnd.h"

#include "online/tiles/CJElevation.h"
#include "ui/base/wx/KwWxMessages.h"

#include <cmath>

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppTestReport.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CTrSplitterWnd.h"
#include "app/tools/VltTrack.h"
#include "foundation/KwProfile.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/wx/KwWxCommands.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/KwVirtualKeys.h"
#include "ui/base/wx/KwWxKeys.h"
#include "app/view/ViewLinks.h"
#include "app/view/wx/IndexMapWnd.h"
#include "ui/controls/KwToolTip.h"
#include "ui/controls/wx/KwPopupMenuWnd.h"
#include "ui/tooltip/wx/CPPToolTipPopup.h"

namespace {
// Scroll-bar codes of the view.
constexpr int32_t kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
                  kEndScroll = 8;
// The pointer rests this long before a hover (the toolkit's tooltip delay when not set).
constexpr int kDefaultHoverMs = 500;

// The view's key flags of a mouse event: buttons, Shift, Ctrl, and 0x20 while Alt is down.
uint32_t KeyFlagsOf(const wxMouseState& m) {
  uint32_t f = 0;
  if (m.LeftIsDown()) f |= MK_LBUTTON;
  if (m.RightIsDown()) f |= MK_RBUTTON;
  if (m.ShiftDown()) f |= MK_SHIFT;
  if (m.ControlDown()) f |= MK_CONTROL;
  if (m.MiddleIsDown()) f |= MK_MBUTTON;
  if (m.AltDown()) f |= kMkAlt;
  return f;
}

CMainFrame* FrameOf(wxWindow* w) { return dynamic_cast<CMainFrame*>(wxGetTopLevelParent(w)); }
}  // namespace

TrHoundViewWnd::TrHoundViewWnd(wxWindow* parent, CTrHoundDoc& doc)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
      m_doc(doc),
      m_view(std::make_unique<CTrHoundView>()) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_view->SetHost(this);
  m_doc.AddView(m_view.get());
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaintEvent(); });
  m_indexMap = new IndexMapWnd(this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize s = GetClientSize();
    m_view->OnSize(s.x, s.y);
    // GTK resizes the client while the view sets its scroll bars, and the view ignores size
    // changes during that update: the size is given again once the update is over, so that
    // the view never keeps drawing for a client it no longer has.
    CallAfter([this] { FollowClientSize(); });
    if (m_indexMap) m_indexMap->RestoreShown();
    e.Skip();
  });
  for (auto type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                    wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, wxEVT_LEAVE_WINDOW,
                    wxEVT_MOUSEWHEEL})
    Bind(type, &TrHoundViewWnd::OnMouse, this);
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    const int key = KwVirtualKeyOf(e.GetKeyCode());
    ViewInputEvent input{ViewInput::KeyDown};
    input.key = uint32_t(key);
    if (key == 0) {
      e.Skip();
      return;
    }
    // The view's navigation keys end with the view: GTK's default handling of a window with
    // scroll bars would scroll it once more (Home to the start of the scroll range).
    if (key == VK_HOME || key == VK_END || key == VK_PRIOR || key == VK_NEXT || key == VK_LEFT || key == VK_RIGHT ||
        key == VK_UP || key == VK_DOWN) {
      m_view->HandleInput(input);
      return;
    }
    Route(e, input);
  });
  Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& e) {
    if (!m_view->HandleInput(ViewInputEvent{ViewInput::SetCursor})) {
      e.SetCursor(GetCursor());
      return;
    }
    e.Skip();
  });
  // The elevation under the cursor, answered by the web-tile layer's query thread.
  Bind(KwEVT_MESSAGE, [this](KwMessageEvent& e) {
    const KwMessage& m = e.Message();
    if (m.message != uint32_t(kCJElevationMessage)) {
      e.Skip();
      return;
    }
    const auto* record = reinterpret_cast<const CJElevationRecord*>(m.lParam);
    m_view->OnElevationResult(intptr_t(m.wParam) == 1 && record, record ? record->elevation : 0);
    CJElevationCloseThread();
  });
  m_hoverTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!m_hoverWanted) return;
    m_hoverWanted = false;
    const wxPoint p = wxWindow::ScreenToClient(wxGetMousePosition());
    const wxSize s = GetClientSize();
    if (p.x < 0 || p.y < 0 || p.x >= s.x || p.y >= s.y) return;
    ViewInputEvent input{ViewInput::MouseHover, POINT{p.x, p.y}, KeyFlagsOf(wxGetMouseState())};
    m_view->HandleInput(input);
  });
  for (auto type : {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                    wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_TOP,
                    wxEVT_SCROLLWIN_BOTTOM})
    Bind(type, [this](wxScrollWinEvent& e) { OnScroll(e, e.GetOrientation() == wxHORIZONTAL); });
}

TrHoundViewWnd::~TrHoundViewWnd() {
  m_attrTip.reset();
  m_hoverTimer.Stop();
  m_timers.clear();
  m_doc.RemoveView(m_view.get());
  m_view->SetHost(nullptr);
}

void TrHoundViewWnd::FollowClientSize() {
  const wxSize now = GetClientSize();
  _FRECT device{};
  if (m_view->GetDeviceRect(device) && (std::abs(device.maxx - device.minx - (now.x - 1)) > 1.5 ||
                                        std::abs(device.maxy - device.miny - (now.y - 1)) > 1.5))
    m_view->OnSize(now.x, now.y);
}

namespace {
// The message the tooltip sends its view for a clicked web or file link.
constexpr uint32_t kTipHrefMessage = 1113;
}  // namespace

KwToolTip& TrHoundViewWnd::AttrToolTip() {
  if (!m_attrTip) {
    auto popup = std::make_unique<CPPToolTipPopup>(this);
    CPPToolTipPopup* raw = popup.get();
    m_attrTip = std::make_unique<KwToolTip>(std::move(popup));
    raw->Attach(m_attrTip.get());
    m_attrTip->Create(true);
    // A link clicked in the tooltip goes to the view first: attachments of the item the
    // tooltip shows, KML on the web, and the gate for everything else.
    m_attrTip->SetHrefLinkReceiver(
        [this](const KwMessage& m) -> intptr_t {
          const auto* link = reinterpret_cast<const char16_t*>(m.wParam);
          if (!link) return 0;
          return OnTipLinkClick(m_view->GetMgr(), m_attrTip->currentItem, KwString(link), GetViewLinkServices());
        },
        kTipHrefMessage, 0);
  }
  return *m_attrTip;
}

bool TrHoundViewWnd::AttrToolTipShowing(const POINT* client) {
  if (!m_attrTip || !m_attrTip->IsShown()) return false;
  if (!client) return true;
  const RECT r = m_attrTip->LastShownRect();
  const wxPoint p = wxWindow::ClientToScreen(wxPoint(client->x, client->y));
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void TrHoundViewWnd::OnPaintEvent() {
  const wxSize s = GetClientSize();
  m_bridge.Paint(this, [this, s](gfx::DC& dc) { m_view->OnPaint(dc, RECT{0, 0, s.x, s.y}); });
  if (m_view->IsMainView()) {
    const wxPoint at = wxWindow::ClientToScreen(wxPoint(0, 0));
    AppReportViewPaint(at.x, at.y, s.x, s.y);
  }
  // The overview follows the view's area (it renders anew only when the area changed).
  if (m_indexMap) m_indexMap->RefreshMap();
}

void TrHoundViewWnd::Route(wxEvent& event, const ViewInputEvent& input) {
  if (m_view->HandleInput(input)) event.Skip();
}

void TrHoundViewWnd::OnMouse(wxMouseEvent& e) {
  const wxEventType type = e.GetEventType();
  ViewInputEvent input;
  input.point = POINT{e.GetX(), e.GetY()};
  input.flags = KeyFlagsOf(e);
  if (type == wxEVT_MOTION) input.kind = ViewInput::MouseMove;
  else if (type == wxEVT_LEFT_DOWN) input.kind = ViewInput::LButtonDown;
  else if (type == wxEVT_LEFT_UP) input.kind = ViewInput::LButtonUp;
  else if (type == wxEVT_LEFT_DCLICK) input.kind = ViewInput::LButtonDblClk;
  else if (type == wxEVT_RIGHT_DOWN) input.kind = ViewInput::RButtonDown;
  else if (type == wxEVT_RIGHT_UP) input.kind = ViewInput::RButtonUp;
  else if (type == wxEVT_RIGHT_DCLICK) input.kind = ViewInput::RButtonDblClk;
  else if (type == wxEVT_MIDDLE_DOWN) input.kind = ViewInput::MButtonDown;
  else if (type == wxEVT_MIDDLE_UP) input.kind = ViewInput::MButtonUp;
  else if (type == wxEVT_MIDDLE_DCLICK) input.kind = ViewInput::MButtonDblClk;
  else if (type == wxEVT_LEAVE_WINDOW) {
    m_hoverWanted = false;
    m_hoverTimer.Stop();
    input.kind = ViewInput::MouseLeave;
  } else if (type == wxEVT_MOUSEWHEEL) {
    input.kind = ViewInput::MouseWheel;
    // Horizontal wheels (tilting) do not zoom.
    if (e.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    input.wheelDelta = e.GetWheelRotation();
  } else {
    e.Skip();
    return;
  }
  // A click gives the map the keyboard (the toolkit does not on its own for a plain window).
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) wxWindow::SetFocus();
  Route(e, input);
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
      ViewInputEvent input{ViewInput::Timer};
      input.key = id;
      m_view->HandleInput(input);
    });
  }
  timer->Start(int(milliseconds));
}

void TrHoundViewWnd::KillTimer(uint32_t id) {
  auto it = m_timers.find(id);
  if (it != m_timers.end()) it->second->Stop();
}

void TrHoundViewWnd::PostFrameCommand(uint32_t id) {
  wxWindow* target = wxGetTopLevelParent(this);
  if (!target) return;
  auto* event = new wxCommandEvent(wxEVT_MENU, KwMenuIdOf(id));
  event->SetEventObject(target);
  target->GetEventHandler()->QueueEvent(event);
}

void TrHoundViewWnd::SendFrameCommand(uint32_t id) {
  wxWindow* target = wxGetTopLevelParent(this);
  if (!target) return;
  wxCommandEvent event(wxEVT_MENU, KwMenuIdOf(id));
  event.SetEventObject(target);
  target->GetEventHandler()->ProcessEvent(event);
}

int32_t TrHoundViewWnd::SplitterPanes() {
  auto* splitter = dynamic_cast<CTrSplitterWnd*>(GetParent());
  return splitter ? splitter->GetColumnCount() : -1;
}

bool TrHoundViewWnd::GetHScrollRange(int32_t& minimum, int32_t& maximum) {
  const int range = GetScrollRange(wxHORIZONTAL);
  minimum = range > 0 ? m_scrollMin : 0;
  maximum = range > 0 ? m_scrollMin + range - 1 : 0;
  return true;
}

bool TrHoundViewWnd::IsClickActivated() {
  CMainFrame* frame = FrameOf(this);
  return frame && frame->IsClickActivated();
}

void TrHoundViewWnd::SetClickActivated(bool on) {
  if (CMainFrame* frame = FrameOf(this)) frame->SetClickActivated(on);
}

void TrHoundViewWnd::ShowCursor(uint32_t id) {
  if (id == 0) {
    SetCursor(wxNullCursor);
    return;
  }
  const KwCursor cursor = KwLoadCursor(id);
  if (!cursor.IsNull()) SetCursor(KwToWxCursor(cursor));
}

void TrHoundViewWnd::TrackHoverAndLeave() {
  m_hoverWanted = true;
  const int ms = KwGetProfileInt(u"SystemEnvMgr", u"HoverTime", kDefaultHoverMs);
  m_hoverTimer.StartOnce(ms > 0 ? ms : kDefaultHoverMs);
}

void TrHoundViewWnd::ShowQuickMenu(const std::vector<std::pair<uint32_t, KwString>>& items, const POINT& client) {
  wxWindow* owner = wxGetTopLevelParent(this);
  if (!owner || items.empty()) return;
  auto* menu = new wxMenu;
  for (const auto& [id, title] : items) {
    if (id == 0)
      menu->AppendSeparator();
    else
      menu->Append(KwMenuIdOf(id), wxString::FromUTF8(KwUtf16ToUtf8(title)));
  }
  auto* popup = new KwPopupMenuWnd;
  popup->Show(owner, ClientToScreen(client), menu);
}

TrHoundViewWnd* CreateMapViewWindow(wxWindow* parent, CTrHoundDoc& doc) { return new TrHoundViewWnd(parent, doc); }
