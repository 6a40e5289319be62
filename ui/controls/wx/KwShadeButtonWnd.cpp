#include "ui/controls/wx/KwShadeButtonWnd.h"

#include <wx/dcbuffer.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/base/wx/KwTableDialog.h"

namespace {
constexpr int kPadX = 8, kPadY = 4, kGap = 4;
}

KwShadeButtonWnd::KwShadeButtonWnd(wxWindow* parent, wxWindowID id, const wxString& label) {
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS);
  SetLabel(label);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetInitialSize();
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { SetState(true, m_pressed); });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { SetState(false, m_pressed); });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    SetFocus();
    if (!HasCapture()) CaptureMouse();
    SetState(true, true);
  });
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
    if (!HasCapture()) CaptureMouse();
    SetState(true, true);
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    if (HasCapture()) ReleaseMouse();
    const bool inside = wxRect(GetClientSize()).Contains(e.GetPosition());
    const bool wasPressed = m_pressed;
    SetState(inside, false);
    if (inside && wasPressed) Press();
  });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { SetState(false, false); });
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(false); e.Skip(); });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(false); e.Skip(); });
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
      Press();
      return;
    }
    // Tab and the arrows move on as between the toolkit's buttons.
    if (key == WXK_TAB) {
      Navigate(e.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
      return;
    }
    e.Skip();
  });
}

void KwShadeButtonWnd::SetShade(const KwShade& shade) {
  m_shade = shade;
  Refresh(false);
}

void KwShadeButtonWnd::SetPictures(const wxBitmap& hot, const wxBitmap& normal) {
  m_hot = hot;
  m_normal = normal;
  InvalidateBestSize();
  SetInitialSize();
  Refresh(false);
}

void KwShadeButtonWnd::SetDefault() {
  if (m_default) return;
  m_default = true;
  wxWindow* top = wxGetTopLevelParent(this);
  if (!top) return;
  top->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    wxWindow* focus = wxWindow::FindFocus();
    const auto* text = dynamic_cast<wxTextCtrl*>(focus);
    // Enter stays with multi-line texts and with other buttons, which press themselves.
    const bool ownEnter = (text && text->IsMultiLine()) || (focus != this && dynamic_cast<wxAnyButton*>(focus)) ||
                          (focus != this && dynamic_cast<KwShadeButtonWnd*>(focus));
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !ownEnter && IsEnabled() && IsShownOnScreen()) {
      Press();
      return;
    }
    e.Skip();
  });
  Refresh(false);
}

void KwShadeButtonWnd::Press() {
  if (!IsEnabled()) return;
  if (!m_entries.empty()) {
    wxMenu menu;
    for (const KwMenuButtonEntry& entry : m_entries) menu.Append(static_cast<int>(entry.id), KwToWx(entry.text));
    const int chosen = GetPopupMenuSelectionFromUser(menu, wxPoint(0, GetClientSize().y));
    if (chosen != wxID_NONE) Choose(static_cast<uint32_t>(chosen));
    return;
  }
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  ProcessWindowEvent(click);
}

bool KwShadeButtonWnd::Choose(uint32_t commandId) {
  const bool known = std::any_of(m_entries.begin(), m_entries.end(),
                                 [&](const KwMenuButtonEntry& e) { return e.id == commandId; });
  if (!known) return false;
  // A menu command: the id in the low word, notification code 0.
  KwSendToParent(this, KwCommandMessage(static_cast<int32_t>(commandId), 0));
  return true;
}

void KwShadeButtonWnd::SetState(bool hot, bool pressed) {
  if (hot == m_hotState && pressed == m_pressed) return;
  m_hotState = hot;
  m_pressed = pressed;
  Refresh(false);
}

wxSize KwShadeButtonWnd::DoGetBestClientSize() const {
  wxClientDC dc(const_cast<KwShadeButtonWnd*>(this));
  dc.SetFont(GetFont());
  const wxSize text = dc.GetMultiLineTextExtent(wxControl::RemoveMnemonics(GetLabel()));
  const wxSize picture = m_hot.IsOk() ? m_hot.GetSize() : wxSize(0, 0);
  const int gap = picture.x > 0 && text.x > 0 ? kGap : 0;
  return wxSize(std::max(text.x + picture.x + gap + 2 * kPadX, FromDIP(75)),
                std::max({text.y, picture.y}) + 2 * kPadY + 2);
}

void KwShadeButtonWnd::OnPaint() {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  const COLORREF face = KwFromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  const gfx::Bitmap shaded = KwRenderShade(m_shade, size.x, size.y, face, m_hotState && IsEnabled(), m_pressed);
  dc.DrawBitmap(KwToWxBitmap(shaded), 0, 0);

  // Frame: raised, sunken while pressed, doubled dark for the default button.
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour& topLeft = m_pressed ? dark : light;
  const wxColour& bottomRight = m_pressed ? light : dark;
  dc.SetPen(wxPen(topLeft));
  dc.DrawLine(0, size.y - 1, 0, 0);
  dc.DrawLine(0, 0, size.x - 1, 0);
  dc.SetPen(wxPen(bottomRight));
  dc.DrawLine(size.x - 1, 0, size.x - 1, size.y - 1);
  dc.DrawLine(size.x - 1, size.y - 1, -1, size.y - 1);
  if (m_default) {
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxRect(size).Deflate(1));
  }

  const wxBitmap& picture = (m_hotState || !m_normal.IsOk()) ? m_hot : m_normal;
  wxString label;
  const int accel = wxControl::FindAccelIndex(GetLabel(), &label);
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
  const wxSize text = dc.GetMultiLineTextExtent(label);
  const int pictureWidth = picture.IsOk() ? picture.GetWidth() : 0;
  const int gap = pictureWidth > 0 && text.x > 0 ? kGap : 0;
  const int shift = m_pressed ? 1 : 0;
  int x = (size.x - (pictureWidth + gap + text.x)) / 2 + shift;
  if (picture.IsOk()) {
    const wxBitmap shown = IsEnabled() ? picture : picture.ConvertToDisabled();
    dc.DrawBitmap(shown, x, (size.y - picture.GetHeight()) / 2 + shift, true);
    x += pictureWidth + gap;
  }
  if (!label.empty()) dc.DrawLabel(label, wxRect(x, (size.y - text.y) / 2 + shift, text.x, text.y), wxALIGN_LEFT | wxALIGN_TOP, accel);
  if (HasFocus()) {
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxRect(size).Deflate(3));
  }
}

KwKitButtonWnd::KwKitButtonWnd(wxWindow* parent, wxWindowID id, const wxString& label, uint32_t options)
    : m_style(KwDecodeKitButtonOptions(options)) {
  long style = 0;
  // The toolkit draws its own frame: flat and borderless kit frames become a relief-less
  // button; three-dimensional and semi-flat ones keep the theme's.
  if (m_style.frame == KwKitButtonStyle::kFlat || m_style.frame == KwKitButtonStyle::kNoBorders) style |= wxBORDER_NONE;
  if (m_style.align == KwKitButtonStyle::kAlignLeft) style |= wxBU_LEFT;
  if (m_style.align == KwKitButtonStyle::kAlignRight) style |= wxBU_RIGHT;
  Create(parent, id, label, wxDefaultPosition, wxDefaultSize, style);
  if (m_style.place == KwKitButtonStyle::kPlaceAbove) SetBitmapPosition(wxTOP);
  if (m_style.place == KwKitButtonStyle::kPlaceRight) SetBitmapPosition(wxRIGHT);
  auto bothHeld = [](const wxMouseEvent& e) { return e.ShiftDown() && e.ControlDown(); };
  Bind(wxEVT_LEFT_DOWN, [bothHeld](wxMouseEvent& e) {
    if (!bothHeld(e)) e.Skip();
  });
  Bind(wxEVT_LEFT_UP, [this, bothHeld](wxMouseEvent& e) {
    if (!bothHeld(e)) {
      e.Skip();
      return;
    }
    KwGetUiServices().MessageBoxes().Show(SupportText(), KwString(), MB_OK);
  });
}

void KwKitButtonWnd::SetTooltip(const KwString& text, const KwString& description) {
  if (text.empty() && description.empty()) return;
  KwString tip = text;
  if (!text.empty() && !description.empty()) tip += u"\n";
  tip += description;
  SetToolTip(KwToWx(tip));
}

KwString KwKitButtonWnd::SupportText() const {
  const wxWindow* top = wxGetTopLevelParent(const_cast<KwKitButtonWnd*>(this));
  const auto* table = dynamic_cast<const KwTableDialog*>(top);
  const unsigned helpId = table ? static_cast<unsigned>(table->Table().id) : 0u;
  const wxString text = wxString::Format("Dialog:%s   Button:%s  \r\n%u , %d ", top ? top->GetLabel() : wxString(),
                                         GetLabel(), helpId, KwTableIdOf(GetId()));
  return KwFromWx(text);
}
