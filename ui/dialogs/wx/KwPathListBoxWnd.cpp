#include "ui/dialogs/wx/KwPathListBoxWnd.h"

#include <wx/dcclient.h>

#include "platform/gfx/DC.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

KwPathListBoxWnd::KwPathListBoxWnd(wxWindow* parent, int32_t id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxLB_MULTIPLE | wxBORDER_THEME), m_logic(id) {
  m_logic.sink = KwParentSink(this);
  SetBackgroundColour(KwToWxColour(KwGetSysColor(COLOR_WINDOW)));
  DragAcceptFiles(true);
  Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& event) {
    std::vector<KwString> paths;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) paths.push_back(KwFromWx(event.GetFiles()[i]));
    if (!OnDropFiles(paths)) event.Skip();
  });
  Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
    for (int i = 0; i < m_logic.GetCount(); ++i) m_logic.SetSel(i, IsSelected(static_cast<size_t>(i)));
    event.Skip();
  });
  // The empty list draws only the focus frame; with entries the list draws them.
  Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
    if (m_logic.GetCount() > 0) {
      event.Skip();
      return;
    }
    const wxSize client = GetClientSize();
    const bool focus = HasFocus();
    PaintWith(this, [&](gfx::DC& dc) {
      dc.FillRgn(gfx::Region::FromRect(0, 0, client.x, client.y), gfx::Brush::Solid(KwGetSysColor(COLOR_WINDOW)));
      m_logic.DrawItem(dc, RECT{0, 0, client.x, OnMeasureItem(0)}, -1, false, focus);
    });
  });
  auto repaint = [this](wxFocusEvent& event) {
    Refresh();
    event.Skip();
  };
  Bind(wxEVT_SET_FOCUS, repaint);
  Bind(wxEVT_KILL_FOCUS, repaint);
}

void KwPathListBoxWnd::Sync() {
  SetItemCount(static_cast<size_t>(m_logic.GetCount()));
  for (int i = 0; i < m_logic.GetCount(); ++i) Select(static_cast<size_t>(i), m_logic.GetSel(i));
  Refresh();
}

int KwPathListBoxWnd::AddString(const KwString& path) {
  const int index = m_logic.AddString(path);
  Sync();
  return index;
}

bool KwPathListBoxWnd::DeleteString(int index) {
  const bool done = m_logic.DeleteString(index);
  Sync();
  return done;
}

void KwPathListBoxWnd::ResetContent() {
  m_logic.ResetContent();
  Sync();
}

bool KwPathListBoxWnd::SetSel(int index, bool selected) {
  const bool done = m_logic.SetSel(index, selected);
  Sync();
  return done;
}

bool KwPathListBoxWnd::OnDropFiles(const std::vector<KwString>& paths) { return m_logic.OnDropFiles(paths) != 0; }

LOGFONTW KwPathListBoxWnd::Font() const { return KwLogFontFromFont(GetFont()); }

wxCoord KwPathListBoxWnd::OnMeasureItem(size_t) const {
  gfx::CairoDC dc(std::make_shared<gfx::Bitmap>(1, 1, gfx::BitmapFormat::Rgb24));
  dc.SelectObject(gfx::Font(Font()));
  return KwPathListBox::MeasureItem(dc.GetTextMetrics());
}

void KwPathListBoxWnd::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  auto buffer = std::make_shared<gfx::Bitmap>(std::max(1, rect.width), std::max(1, rect.height), gfx::BitmapFormat::Rgb24);
  {
    gfx::CairoDC item(buffer);
    item.SelectObject(gfx::Font(Font()));
    m_logic.DrawItem(item, RECT{0, 0, rect.width, rect.height}, static_cast<int>(n), IsSelected(n), false);
  }
  KwPaintBridge::Show(dc, *buffer, rect.x, rect.y);
}
