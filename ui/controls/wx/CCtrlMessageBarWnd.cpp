#include "ui/controls/wx/CCtrlMessageBarWnd.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include "foundation/KwStartup.h"
#include "ui/base/KwUiStartup.h"
#include "ui/base/wx/KwCairoBridge.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

namespace {

uint32_t HeightMessage() {
  static const uint32_t message = KwRegisterWindowMessage(KwWindowMessageName(KwWindowMessage::GetMessageBarHeight));
  return message;
}

// The strip: paints the bar and passes its mouse input on.
class StripWnd : public wxWindow {
 public:
  StripWnd(wxWindow* host, CCtrlMessageBar& bar) : wxWindow(host, wxID_ANY, wxDefaultPosition, wxSize(-1, 0)), m_bar(bar) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(host->GetFont());
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { m_paint.Paint(this, [this](gfx::DC& dc) { m_bar.Paint(dc); }); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { m_bar.OnButtonDown(true, POINT{e.GetX(), e.GetY()}); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) { m_bar.OnButtonDown(false, POINT{e.GetX(), e.GetY()}); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { m_bar.OnMouseMove(POINT{e.GetX(), e.GetY()}); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
      e.Skip();
      m_bar.OnMouseLeave();
    });
  }

 private:
  CCtrlMessageBar& m_bar;
  KwPaintBridge m_paint;
};

}  // namespace

class CCtrlMessageBarWnd::Measurer : public KwBarMeasurer {
 public:
  explicit Measurer(const wxWindow*& strip) : m_strip(strip) {}
  bool HasDC() const override { return m_strip != nullptr; }
  SIZE TextExtent(KwStringView text) const override {
    if (!m_strip) return SIZE{0, 15};
    const wxSize s = m_strip->GetTextExtent(KwToWx(text));
    return SIZE{s.x, s.y};
  }
  int WrappedHeight(KwStringView text, int width) const override {
    if (!m_strip) return 15;
    // Words (and, for Japanese text, single characters) go onto the next line when full.
    const wxString all = KwToWx(text);
    int lines = 1, used = 0;
    for (const wxUniChar c : all) {
      const int w = m_strip->GetTextExtent(wxString(c)).x;
      if (used + w > width && used > 0) ++lines, used = 0;
      used += w;
    }
    return lines * m_strip->GetCharHeight();
  }
  SIZE CloseGlyph() const override {
    const int h = m_strip ? m_strip->GetCharHeight() : 13;
    return SIZE{h - 2, h - 2};
  }

 private:
  const wxWindow*& m_strip;
};

CCtrlMessageBarWnd::CCtrlMessageBarWnd() = default;

CCtrlMessageBarWnd::~CCtrlMessageBarWnd() { Detach(); }

bool CCtrlMessageBarWnd::AttachToWindow(wxWindow* host) {
  if (!host || !host->GetSizer() || m_strip) return false;
  m_host = host;
  auto* strip = new StripWnd(host, m_bar);
  m_strip = strip;
  host->GetSizer()->Insert(0, strip, 0, wxEXPAND);
  m_stripView = strip;
  m_measurer = std::make_unique<Measurer>(m_stripView);
  // The strip goes with its host; the bar then forgets both.
  strip->Bind(wxEVT_DESTROY, [this, strip](wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetWindow() != strip) return;
    m_strip = nullptr;
    m_stripView = nullptr;
    m_bar.DetachHost();
  });
  host->Bind(KwEVT_MESSAGE, &CCtrlMessageBarWnd::OnHostMessage, this);
  CCtrlMessageBar::Host hooks;
  hooks.clientWidth = [this] { return m_host ? m_host->GetClientSize().x : 0; };
  hooks.growHost = [this](int dy) {
    if (!m_host || dy == 0) return;
    wxWindow* host = m_host.get();
    wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(host);
    if (top) top->SetClientSize(top->GetClientSize() + wxSize(0, dy));
    else host->SetSize(host->GetSize() + wxSize(0, dy));
  };
  hooks.relayout = [this] {
    if (!m_strip || !m_host) return;
    m_strip->SetMinSize(wxSize(-1, m_bar.Height()));
    m_strip->Show(m_bar.Height() > 0);
    m_host->Layout();
  };
  hooks.invalidate = [this] {
    if (m_strip) m_strip->Refresh(false);
  };
  hooks.setTooltip = [this](std::optional<KwString> text) {
    if (!m_strip) return;
    if (text) m_strip->SetToolTip(KwToWx(*text));
    else m_strip->UnsetToolTip();
  };
  hooks.offerHide = [this] {
    if (!m_strip) return false;
    wxMenu menu;
    menu.Append(1, "Hide");
    return m_strip->GetPopupMenuSelectionFromUser(menu) == 1;
  };
  m_bar.AttachHost(std::move(hooks), m_measurer.get());
  return true;
}

void CCtrlMessageBarWnd::OnHostMessage(KwMessageEvent& e) {
  if (e.Message().message == HeightMessage()) {
    e.SetResult(m_bar.Height());
    return;
  }
  e.Skip();
}

void CCtrlMessageBarWnd::Detach() {
  // A host that grew for the strip gets its size back.
  if (m_host && m_strip) m_bar.ShowMessageBar(false);
  m_bar.DetachHost();
  if (m_host) m_host->Unbind(KwEVT_MESSAGE, &CCtrlMessageBarWnd::OnHostMessage, this);
  if (m_strip) {
    wxWindow* strip = m_strip;
    m_strip = nullptr;
    m_stripView = nullptr;
    if (m_host && m_host->GetSizer()) m_host->GetSizer()->Detach(strip);
    strip->Destroy();
    if (m_host) m_host->Layout();
  }
  m_host = nullptr;
}

int KwMessageBarHeightOf(wxWindow* host) {
  if (!host) return 0;
  KwMessageEvent event(KwMessage{HeightMessage(), 0, 0, 0});
  event.SetEventObject(host);
  host->GetEventHandler()->ProcessEvent(event);
  return static_cast<int>(event.Result());
}
