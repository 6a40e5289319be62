#include "ui/tooltip/wx/CPPToolTipPopup.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwWxImages.h"

namespace {

// Whether `w` is `root` or lies inside it.
bool Within(const wxWindow* w, const wxWindow* root) {
  for (; w; w = w->GetParent())
    if (w == root) return true;
  return false;
}

}  // namespace

// Watches every event the application handles for the owner's (and the popup's) input.
class CPPToolTipPopup::Relay : public wxEventFilter {
 public:
  explicit Relay(CPPToolTipPopup& popup) : m_popup(popup) { wxEvtHandler::AddFilter(this); }
  ~Relay() override { wxEvtHandler::RemoveFilter(this); }

  int FilterEvent(wxEvent& event) override {
    CPPToolTip* tip = m_popup.m_tip;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!tip || !window || tip->GetState() == CPPToolTip::kHidden) return Event_Skip;
    if (!Within(window, m_popup.m_owner) && window != m_popup.m_popup) return Event_Skip;
    const wxEventType type = event.GetEventType();
    const wxPoint mouse = wxGetMousePosition();
    const POINT screen{mouse.x, mouse.y};
    if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK) {
      tip->RelayInput(CPPToolTip::kInputKey, screen);
    } else if (type == wxEVT_LEFT_DOWN) {
      tip->RelayInput(CPPToolTip::kInputLeftDown, screen);
    } else if (type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK ||
               type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_MOUSEWHEEL) {
      tip->RelayInput(CPPToolTip::kInputOtherButton, screen);
    }
    return Event_Skip;
  }

 private:
  CPPToolTipPopup& m_popup;
};

CPPToolTipPopup::CPPToolTipPopup(wxWindow* owner) : m_owner(owner) {}

CPPToolTipPopup::~CPPToolTipPopup() {
  m_relay.reset();
  if (wxTheApp) wxTheApp->Unbind(wxEVT_ACTIVATE_APP, &CPPToolTipPopup::OnActivateApp, this);
  for (auto& [id, timer] : m_timers) timer->Stop();
  m_measureDC.reset();
  if (m_popup) m_popup->Destroy();
}

void CPPToolTipPopup::Attach(CPPToolTip* tip) {
  m_tip = tip;
  if (!m_relay) m_relay = std::make_unique<Relay>(*this);
  if (wxTheApp) wxTheApp->Bind(wxEVT_ACTIVATE_APP, &CPPToolTipPopup::OnActivateApp, this);
}

void CPPToolTipPopup::OnActivateApp(wxActivateEvent& event) {
  event.Skip();
  if (m_tip) m_tip->OnActivateApp(event.GetActive());
}

bool CPPToolTipPopup::Create() {
  if (m_popup) return true;
  auto* popup = new wxPopupWindow();
  if (!popup->Create(m_owner, wxBORDER_NONE | wxFRAME_SHAPED)) {
    delete popup;
    return false;
  }
  popup->SetBackgroundStyle(wxBG_STYLE_PAINT);
  popup->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  popup->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    const bool hand = m_tip && m_tip->OnSetCursor(POINT{e.GetX(), e.GetY()});
    m_popup->SetCursor(wxCursor(hand ? wxCURSOR_HAND : wxCURSOR_ARROW));
  });
  m_popup = popup;
  return true;
}

void CPPToolTipPopup::ShowShaped(const RECT& screen, const gfx::Region& shape) {
  if (!m_popup) return;
  m_popup->SetSize(screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top);
  wxRegion region;
  for (const RECT& r : shape.Rects()) region.Union(r.left, r.top, r.right - r.left, r.bottom - r.top);
  m_popup->SetShape(region);
  if (!m_popup->IsShown()) m_popup->Show();
  m_popup->Raise();
}

void CPPToolTipPopup::Hide() {
  if (m_popup) m_popup->Hide();
}

bool CPPToolTipPopup::IsVisible() const { return m_popup && m_popup->IsShown(); }

RECT CPPToolTipPopup::MonitorNearest(POINT screen) const {
  int index = wxDisplay::GetFromPoint(wxPoint(screen.x, screen.y));
  if (index == wxNOT_FOUND) index = 0;
  const wxRect r = wxDisplay(static_cast<unsigned>(index)).GetGeometry();
  return RECT{r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
}

int CPPToolTipPopup::ScreenDpi() const {
  const wxSize ppi = wxGetDisplayPPI();
  return ppi.GetWidth() > 0 ? ppi.GetWidth() : 96;
}

gfx::DC* CPPToolTipPopup::MeasureDC() {
  if (!m_measureDC) {
    m_measureBitmap = std::make_shared<gfx::Bitmap>(1, 1, gfx::BitmapFormat::Rgb24);
    m_measureDC = std::make_unique<gfx::CairoDC>(m_measureBitmap);
  }
  return m_measureDC.get();
}

gfx::Bitmap CPPToolTipPopup::CaptureScreen(const RECT& screen) {
  KwScreenCapture& capture = KwGetUiServices().ScreenCapture();
  if (!capture.Available()) return gfx::Bitmap();
  return capture.Capture(screen);
}

COLORREF CPPToolTipPopup::FallbackBackground() const {
  const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  return RGB(c.Red(), c.Green(), c.Blue());
}

void CPPToolTipPopup::Present(const gfx::Bitmap& picture) {
  m_shown = KwToWxBitmap(picture);
  // Painted from the event loop: a popup just shown is not on the screen yet.
  if (m_popup && m_popup->IsShown()) m_popup->Refresh(false);
}

void CPPToolTipPopup::OnPaint() {
  wxPaintDC dc(m_popup);
  if (m_shown.IsOk()) dc.DrawBitmap(m_shown, 0, 0, false);
}

void CPPToolTipPopup::StartTimer(int32_t id, int32_t milliseconds) {
  std::unique_ptr<wxTimer>& timer = m_timers[id];
  if (!timer) {
    timer = std::make_unique<wxTimer>();
    timer->Bind(wxEVT_TIMER, [this, id](wxTimerEvent&) {
      if (m_tip) m_tip->OnTimer(id);
    });
  }
  timer->Start(milliseconds);
}

void CPPToolTipPopup::StopTimer(int32_t id) {
  if (auto it = m_timers.find(id); it != m_timers.end()) it->second->Stop();
}

bool CPPToolTipPopup::CursorOver() const {
  if (!m_popup || !m_popup->IsShown()) return false;
  return m_popup->GetScreenRect().Contains(wxGetMousePosition());
}

POINT CPPToolTipPopup::ScreenToClient(POINT screen) const {
  if (!m_popup) return screen;
  const wxPoint p = m_popup->ScreenToClient(wxPoint(screen.x, screen.y));
  return POINT{p.x, p.y};
}
