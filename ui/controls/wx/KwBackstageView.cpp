#include "ui/controls/wx/KwBackstageView.h"

#include <wx/dcbuffer.h>
#include <wx/utils.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "ui/base/wx/KwWxText.h"

namespace {

constexpr int kColumnWidth = 220;
constexpr int kRowHeight = 40;
const wxColour kColumnColour(43, 87, 154);
const wxColour kHighlight(25, 60, 115);
const wxColour kSelected(64, 120, 200);
const wxColour kGreyText(150, 170, 200);

}  // namespace

KwBackstageView::KwBackstageView(wxWindow* frame, const KwCommandRouter& router)
    : wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE), m_model(router) {
  Hide();
  m_entries = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(kColumnWidth, -1), wxWANTS_CHARS | wxBORDER_NONE);
  m_entries->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_pageArea = new wxPanel(this);
  m_pageArea->SetBackgroundColour(*wxWHITE);
  SetBackgroundColour(*wxWHITE);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(m_entries, 0, wxEXPAND);
  row->Add(m_pageArea, 1, wxEXPAND);
  SetSizer(row);
  m_entries->Bind(wxEVT_PAINT, &KwBackstageView::PaintEntries, this);
  m_entries->Bind(wxEVT_LEFT_UP, &KwBackstageView::OnEntryClick, this);
  m_entries->Bind(wxEVT_KEY_DOWN, &KwBackstageView::OnKey, this);
  Bind(wxEVT_KEY_DOWN, &KwBackstageView::OnKey, this);
  m_pageArea->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    for (wxWindow* page : m_pages)
      if (page) page->SetSize(m_pageArea->GetClientSize());
  });
  frame->Bind(wxEVT_SIZE, &KwBackstageView::OnFrameSize, this);
}

KwBackstageView::~KwBackstageView() {
  // A view destroyed before its frame stops following the frame's size.
  if (wxWindow* frame = GetParent()) frame->Unbind(wxEVT_SIZE, &KwBackstageView::OnFrameSize, this);
}

void KwBackstageView::OnFrameSize(wxSizeEvent& e) {
  e.Skip();
  if (IsShown()) CallAfter([this] { FollowFrame(); });
}

void KwBackstageView::AddCommand(const KwString& label, uint32_t command) {
  m_model.AddCommand(label, command);
  m_entries->Refresh();
}

int KwBackstageView::AddPage(const KwString& label) {
  const int page = m_model.AddPage(label);
  m_pages.resize(page + 1, nullptr);
  m_entries->Refresh();
  return page;
}

void KwBackstageView::SetPage(int page, wxWindow* window) {
  if (page < 0 || static_cast<size_t>(page) >= m_pages.size()) return;
  if (window && window->GetParent() != m_pageArea) window->Reparent(m_pageArea);
  m_pages[page] = window;
  if (window) window->Show(IsShown() && m_model.Selected() >= 0 && m_model.Entries()[m_model.Selected()].page == page);
}

wxRect KwBackstageView::EntryRect(size_t index) const {
  return wxRect(0, static_cast<int>(index + 1) * kRowHeight, kColumnWidth, kRowHeight);
}

void KwBackstageView::FollowFrame() {
  wxWindow* frame = GetParent();
  SetSize(wxRect(wxPoint(0, 0), frame->GetClientSize()));
  Layout();
}

void KwBackstageView::Open() {
  if (m_model.Selected() < 0) {
    for (size_t i = 0; i < m_model.Entries().size(); ++i)
      if (m_model.Entries()[i].command == 0) {
        m_model.Activate(i);
        m_focus = i;
        break;
      }
  }
  FollowFrame();
  Show();
  Raise();
  ShowSelectedPage();
  m_entries->SetFocus();
}

void KwBackstageView::Close() {
  Hide();
  if (GetParent()) GetParent()->SetFocus();
}

void KwBackstageView::ShowSelectedPage() {
  const int selected = m_model.Selected();
  const int page = selected >= 0 ? m_model.Entries()[selected].page : -1;
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i]) {
      m_pages[i]->SetSize(m_pageArea->GetClientSize());
      m_pages[i]->Show(static_cast<int>(i) == page);
    }
  m_entries->Refresh();
}

void KwBackstageView::Choose(size_t index) {
  switch (m_model.Activate(index)) {
    case KwBackstage::Outcome::kNothing:
      return;
    case KwBackstage::Outcome::kShowPage:
      m_focus = index;
      ShowSelectedPage();
      return;
    case KwBackstage::Outcome::kClose:
      // The view goes first, so that what the command opens sits over the normal frame.
      Close();
      m_model.Run(index);
      return;
  }
}

void KwBackstageView::OnEntryClick(wxMouseEvent& e) {
  const int row = e.GetY() / kRowHeight;
  if (row == 0) {
    Close();
    return;
  }
  if (row >= 1 && static_cast<size_t>(row - 1) < m_model.Entries().size()) Choose(row - 1);
}

void KwBackstageView::OnKey(wxKeyEvent& e) {
  const size_t count = m_model.Entries().size();
  switch (e.GetKeyCode()) {
    case WXK_ESCAPE:
      Close();
      return;
    case WXK_UP:
    case WXK_DOWN:
      if (count) m_focus = m_model.NextEnabled(m_focus < count ? m_focus : 0, e.GetKeyCode() == WXK_UP ? -1 : 1);
      m_entries->Refresh();
      return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
      if (m_focus < count) Choose(m_focus);
      return;
    default:
      e.Skip();
  }
}

void KwBackstageView::PaintEntries(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(m_entries);
  const wxSize size = m_entries->GetClientSize();
  dc.SetBackground(wxBrush(kColumnColour));
  dc.Clear();
  dc.SetPen(*wxTRANSPARENT_PEN);
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetPointSize(font.GetPointSize() + 2);
  dc.SetFont(font);
  // The arrow that closes the view: a circle with a left arrow in it.
  const wxPoint c(24, kRowHeight / 2);
  dc.SetPen(wxPen(*wxWHITE, 2));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawCircle(c, 12);
  dc.DrawLine(c.x - 6, c.y, c.x + 7, c.y);
  dc.DrawLine(c.x - 6, c.y, c.x - 1, c.y - 5);
  dc.DrawLine(c.x - 6, c.y, c.x - 1, c.y + 5);
  dc.SetPen(*wxTRANSPARENT_PEN);
  const auto& entries = m_model.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const wxRect r = EntryRect(i);
    if (r.y > size.y) break;
    const bool selected = static_cast<int>(i) == m_model.Selected();
    if (selected || i == m_focus) {
      dc.SetBrush(wxBrush(selected ? kSelected : kHighlight));
      dc.DrawRectangle(r);
    }
    dc.SetTextForeground(m_model.IsEnabled(i) ? *wxWHITE : kGreyText);
    const wxString label = wxStripMenuCodes(KwToWx(entries[i].label), wxStrip_Mnemonics);
    const wxSize extent = dc.GetTextExtent(label);
    dc.DrawText(label, r.x + 20, r.y + (r.height - extent.y) / 2);
  }
}
