#include "ui/controls/wx/KwStaticControlsWnd.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

namespace {
RECT ClientRectOf(const wxWindow* w) {
  const wxSize s = w->GetClientSize();
  return RECT{0, 0, s.x, s.y};
}
}  // namespace

KwStaticTextWnd::KwStaticTextWnd(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                                 const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "KwStaticText") {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_ctrl.SetText(KwFromWx(text).c_str());
  KwStaticTextWnd::SetFont(parent->GetFont());
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    m_bridge.Paint(this, [this](gfx::DC& dc) {
      const RECT client = ClientRectOf(this);
      m_ctrl.Erase(dc, client);
      m_ctrl.Draw(dc, client);
    });
  });
}

bool KwStaticTextWnd::SetFont(const wxFont& font) {
  const bool changed = wxWindow::SetFont(font);
  if (font.IsOk()) m_ctrl.SetFont(KwLogFontFromFont(font), static_cast<COLORREF>(-1));
  Refresh(false);
  return changed;
}

void KwStaticTextWnd::SetLabel(const wxString& label) {
  m_ctrl.SetText(KwFromWx(label).c_str());
  Refresh(false);
}

wxString KwStaticTextWnd::GetLabel() const { return KwToWx(m_ctrl.Text()); }

wxSize KwStaticTextWnd::DoGetBestClientSize() const {
  wxClientDC dc(const_cast<KwStaticTextWnd*>(this));
  dc.SetFont(KwFontFromLogFont(m_ctrl.GetLogFont()));
  const wxSize text = dc.GetTextExtent(KwToWx(m_ctrl.Text()));
  return wxSize(text.x + 2, text.y + 2);
}

KwImageStaticWnd::KwImageStaticWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "KwImageStatic") {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    m_bridge.Paint(this, [this](gfx::DC& dc) {
      const wxSize s = GetClientSize();
      m_ctrl.Paint(dc, SIZE{s.x, s.y});
    });
  });
}

KwURLLinkButtonWnd::KwURLLinkButtonWnd(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                                       const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "KwURLLinkButton"),
      m_ctrl(KwTableIdOf(id)) {
  SetLabel(text);
  SetCursor(wxCursor(wxCURSOR_HAND));
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_ctrl.post = [this](const KwMessage& m) {
    KwPostToParent(this, m);
    return intptr_t{0};
  };
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    wxFont font = GetFont();
    font.SetUnderlined(true);
    dc.SetFont(font);
    dc.SetTextForeground(KwToWxColour(m_ctrl.TextColor(IsEnabled(), m_hover)));
    dc.DrawLabel(GetLabel(), wxRect(GetClientSize()), wxALIGN_CENTER);
  });
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { m_hover = true; Refresh(false); });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { m_hover = false; Refresh(false); });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { m_ctrl.OnClicked(IsEnabled()); });
}

wxSize KwURLLinkButtonWnd::DoGetBestClientSize() const {
  wxClientDC dc(const_cast<KwURLLinkButtonWnd*>(this));
  dc.SetFont(GetFont());
  const wxSize t = dc.GetTextExtent(GetLabel());
  const SIZE s = KwURLLinkButton::SizeFor(SIZE{t.x, t.y});
  return wxSize(s.cx, s.cy);
}

void KwURLLinkButtonWnd::SizeToContent() {
  const wxSize best = DoGetBestClientSize();
  SetClientSize(best);
  SetMinClientSize(best);
  if (GetParent()) GetParent()->Layout();
}
