#include "ui/colour/wx/KwColorButtonWnd.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/time.h>

#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/KwChooseColor.h"

namespace {

wxRect RectOf(const RECT& r) { return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A swatch: the colour framed in grey; "no colour" is a white cell crossed out.
void PaintSwatch(wxDC& dc, const wxRect& r, COLORREF color) {
  dc.SetPen(wxPen(wxColour(128, 128, 128)));
  if (color == kKwNoColor) {
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(r);
    dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetRight(), r.GetTop());
    return;
  }
  dc.SetBrush(wxBrush(KwToWxColour(color)));
  dc.DrawRectangle(r);
}

}  // namespace

KwColorButtonWnd::KwColorButtonWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, KwToWx(kClassName)),
      m_button(KwTableIdOf(id)) {
  m_button.sink = KwParentSink(this);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    SetFocus();
    // A press on the button while the popup is open closes it (the popup goes first, on the
    // same press): it must not open again at once.
    if (m_popup)
      ClosePopup();
    else if (wxGetLocalTimeMillis() - m_dismissedAt > 250)
      OpenPopup();
  });
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_SPACE || e.GetKeyCode() == WXK_DOWN || e.GetKeyCode() == WXK_F4)
      OpenPopup();
    else
      e.Skip();
  });
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(false); e.Skip(); });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(false); e.Skip(); });
}

KwColorButtonWnd::~KwColorButtonWnd() { ClosePopup(); }

bool KwColorButtonWnd::EnsureWindowClass() {
  KwCustomControls& controls = KwCustomControls::Get();
  if (!controls.Has(kClassName))
    controls.Register(kClassName, [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
      return new KwColorButtonWnd(parent, id, wxDefaultPosition, size);
    });
  return true;
}

void KwColorButtonWnd::SetColor(COLORREF color) {
  m_button.SetColor(color);
  Refresh(false);
}

wxSize KwColorButtonWnd::DoGetBestClientSize() const {
  const int h = GetCharHeight();
  return wxSize(3 * h + 16, h + 12);
}

void KwColorButtonWnd::OnPaint() {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
  dc.Clear();
  int flags = m_popup ? int{wxCONTROL_PRESSED} : 0;
  if (HasFocus()) flags |= wxCONTROL_FOCUSED;
  if (!IsEnabled()) flags |= wxCONTROL_DISABLED;
  wxRendererNative::Get().DrawPushButton(this, dc, wxRect(size), flags);
  // The swatch left of a drop-down arrow.
  const int arrow = std::min(16, size.x / 3);
  const wxRect swatch(6, 5, std::max(1, size.x - 12 - arrow), std::max(1, size.y - 10));
  PaintSwatch(dc, swatch, IsEnabled() ? m_button.GetColor() : kKwNoColor);
  wxRendererNative::Get().DrawDropArrow(this, dc, wxRect(size.x - arrow - 4, 0, arrow, size.y), flags);
}

void KwColorButtonWnd::OpenPopup() {
  if (m_popup || !IsEnabled()) return;
  m_popup = new KwColorPopupWnd(this, m_button.PopupModel());
  const wxPoint below = ClientToScreen(wxPoint(0, GetClientSize().y));
  m_popup->Position(below, wxSize(0, 0));
  m_popup->Popup(this);
  Refresh(false);
}

void KwColorButtonWnd::ClosePopup() {
  if (!m_popup) return;
  KwColorPopupWnd* popup = m_popup;
  m_popup = nullptr;
  popup->Dismiss();
  popup->Destroy();
  if (!IsBeingDeleted()) Refresh(false);
}

void KwColorButtonWnd::OnPicked(const KwColorPopupItem& item) {
  ClosePopup();
  COLORREF color = item.color;
  if (item.kind == KwColorPopupItem::kOther) {
    COLORREF chosen = m_button.GetColor() == kKwNoColor ? 0 : m_button.GetColor();
    if (KwChooseColor(chosen, &chosen, 0) != 1) return;
    color = chosen;
  }
  Refresh(false);
  m_button.OnColorChosen(color);
  Refresh(false);
}

KwColorPopupWnd::KwColorPopupWnd(KwColorButtonWnd* owner, KwColorPopupModel model)
    : wxPopupTransientWindow(owner, wxBORDER_SIMPLE), m_owner(owner) {
  SetFont(owner->GetFont());
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
  m_grid = new KwColorGridWnd(this, wxID_ANY, std::move(model));
  m_grid->onPick = [this](const KwColorPopupItem& item) { m_owner->OnPicked(item); };  // destroys this popup
  SetClientSize(m_grid->GetSize());
}

void KwColorPopupWnd::OnDismiss() {
  // Closed by a click elsewhere: the button forgets it; it is destroyed later, not inside its own handler.
  if (m_owner->m_popup == this) {
    m_owner->m_popup = nullptr;
    m_owner->m_dismissedAt = wxGetLocalTimeMillis();
    m_owner->Refresh(false);
    CallAfter([this] { Destroy(); });
  }
}

KwColorGridWnd::KwColorGridWnd(wxWindow* parent, wxWindowID id, KwColorPopupModel model)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "KwColorGrid"),
      m_model(std::move(model)) {
  SetFont(parent->GetFont());
  const int cell = std::max(16, FromDIP(18));
  const SIZE size = m_model.Layout(cell, GetCharHeight());
  SetClientSize(size.cx, size.cy);
  SetMinClientSize(wxSize(size.cx, size.cy));
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    const KwColorPopupItem* item = m_model.HitTest(POINT{e.GetX(), e.GetY()});
    if (!item || !onPick) return;
    const KwColorPopupItem picked = *item;
    onPick(picked);
  });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    const KwColorPopupItem* hot = m_model.HitTest(POINT{e.GetX(), e.GetY()});
    if (hot != m_hot) {
      m_hot = hot;
      Refresh(false);
    }
  });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
    m_hot = nullptr;
    Refresh(false);
  });
}

void KwColorGridWnd::SetSelected(COLORREF color) {
  m_model.selected = color;
  Refresh(false);
}

wxPoint KwColorGridWnd::ScreenPointOf(const KwColorPopupItem& item) const {
  return ClientToScreen(wxPoint((item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2));
}

void KwColorGridWnd::OnPaint() {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU)));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_MENUTEXT));
  for (const KwColorPopupItem& item : m_model.Items()) {
    const wxRect r = RectOf(item.rect);
    const bool selected = item.kind != KwColorPopupItem::kTitle && item.kind != KwColorPopupItem::kOther &&
                          item.color == m_model.selected;
    if (&item == m_hot || selected) {
      dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
      dc.SetBrush(wxBrush(wxSystemSettings::GetColour(&item == m_hot ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE)));
      dc.DrawRectangle(r);
    }
    switch (item.kind) {
      case KwColorPopupItem::kColor:
        PaintSwatch(dc, wxRect(r).Deflate(3), item.color);
        break;
      case KwColorPopupItem::kAutomatic: {
        const int h = r.height - 6;
        PaintSwatch(dc, wxRect(r.x + 3, r.y + 3, h, h), item.color);
        dc.DrawText(KwToWx(item.text), r.x + h + 10, r.y + (r.height - dc.GetCharHeight()) / 2);
        break;
      }
      case KwColorPopupItem::kOther:
      case KwColorPopupItem::kTitle: {
        const wxString text = KwToWx(item.text);
        const wxSize t = dc.GetTextExtent(text);
        const int x = item.kind == KwColorPopupItem::kOther ? r.x + (r.width - t.x) / 2 : r.x;
        dc.DrawText(text, x, r.y + (r.height - t.y) / 2);
        break;
      }
    }
  }
}
