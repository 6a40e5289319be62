#include "ui/controls/wx/CCheckComboBoxWnd.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

class CCheckListPopup : public wxVListBox, public wxComboPopup {
 public:
  explicit CCheckListPopup(CCheckComboBox& logic) : m_logic(logic) {}

  bool Create(wxWindow* parent) override {
    if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxWANTS_CHARS))
      return false;
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      const wxSize client = GetClientSize();
      const int row = m_logic.OnListLButtonDown(POINT{e.GetX(), e.GetY()}, SIZE{client.x, client.y},
                                                static_cast<int>(GetVisibleRowsBegin()), ItemHeight());
      if (row >= 0) {
        SetSelection(row);
        RefreshRow(row);
      }
    });
    // The release does not close the list.
    Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
      const int key = e.GetKeyCode();
      if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        Dismiss();
        return;
      }
      if (m_logic.OnListChar(static_cast<char16_t>(e.GetUnicodeKey()), GetSelection())) {
        if (GetSelection() >= 0) RefreshRow(static_cast<size_t>(GetSelection()));
        return;
      }
      e.Skip();
    });
    return true;
  }
  wxWindow* GetControl() override { return this; }
  void SetStringValue(const wxString&) override {}
  wxString GetStringValue() const override { return KwToWx(const_cast<CCheckComboBox&>(m_logic).GetWindowText()); }
  void OnPopup() override {
    SetItemCount(static_cast<size_t>(m_logic.GetCount()));
    SetSelection(m_logic.GetCount() > 0 ? 0 : wxNOT_FOUND);
    SetFocus();
  }
  wxSize GetAdjustedSize(int minWidth, int, int maxHeight) override {
    const int rows = std::max(1, std::min(m_logic.GetCount(), 12));
    return wxSize(minWidth, std::min(maxHeight, rows * ItemHeight() + 4));
  }
  int ItemHeight() const { return GetCharHeight() + 6; }

 protected:
  wxCoord OnMeasureItem(size_t) const override { return ItemHeight(); }
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    const int index = static_cast<int>(n);
    const bool selected = IsSelected(n);
    const int box = rect.height - 6;
    const int flags = m_logic.GetCheck(index) > 0 ? static_cast<int>(wxCONTROL_CHECKED) : 0;
    wxRendererNative::Get().DrawCheckBox(const_cast<CCheckListPopup*>(this), dc, wxRect(rect.x + 3, rect.y + 3, box, box), flags);
    dc.SetTextForeground(wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXTEXT));
    const wxRect text(rect.x + box + 8, rect.y, rect.width - box - 8, rect.height);
    dc.DrawLabel(wxControl::Ellipsize(KwToWx(m_logic.GetItemText(index)), dc, wxELLIPSIZE_END, text.width), text,
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
  }

 private:
  CCheckComboBox& m_logic;
};

CCheckComboBoxWnd::CCheckComboBoxWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxComboCtrl(parent, id, wxEmptyString, pos, size, wxCB_READONLY) {
  m_popup = new CCheckListPopup(m_logic);
  SetPopupControl(m_popup);
  m_logic.Attach(
      [this](const KwMessage& m) {
        Sync();
        return KwSendToParent(this, m);
      },
      [this] { Refresh(false); }, KwTableIdOf(id), reinterpret_cast<intptr_t>(static_cast<wxWindow*>(this)));
}

void CCheckComboBoxWnd::Sync() {
  SetText(KwToWx(m_logic.GetWindowText()));
  if (m_popup->GetItemCount() != static_cast<size_t>(m_logic.GetCount())) m_popup->SetItemCount(m_logic.GetCount());
  m_popup->Refresh();
}

wxWindow* CCheckComboBoxWnd::ListWindow() const { return IsPopupShown() ? m_popup : nullptr; }

int CCheckComboBoxWnd::ItemHeight() const { return m_popup->ItemHeight(); }
