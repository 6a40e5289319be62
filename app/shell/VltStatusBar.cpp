#include "app/shell/VltStatusBar.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>

#include <algorithm>

#include "platform/KwFormat.h"
#include "ui/base/wx/KwWxText.h"

namespace {

wxColour ToWx(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

VltStatusBar::VltStatusBar(wxWindow* parent, wxWindowID id) : wxStatusBar(parent, id, wxSTB_DEFAULT_STYLE) {
  SetFieldsCount(kPaneCount);
  Bind(wxEVT_LEFT_DOWN, &VltStatusBar::OnMouse, this);
  Bind(wxEVT_RIGHT_UP, &VltStatusBar::OnMouse, this);
  Bind(wxEVT_SIZE, &VltStatusBar::OnSize, this);
}

VltStatusBar::~VltStatusBar() = default;

void VltStatusBar::LoadImages() {
  m_settings = VltStatusBarSettings::Read();
  m_image = wxImage();
  const wxString name = KwToWx(m_settings.imageFile);
  wxLogNull quiet;
  if (!name.empty() && wxFileName::FileExists(name)) m_image.LoadFile(name);
  if (!m_image.IsOk() && !name.empty()) {
    // Then beside the program.
    const wxFileName beside(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(), name);
    if (beside.FileExists()) m_image.LoadFile(beside.GetFullPath());
  }
  m_strip = BuildWaitStrip(m_settings);
  m_stripImage = wxImage();
  if (!m_strip.empty()) {
    m_stripImage.Create(static_cast<int>(m_strip.size()), 1, false);
    for (size_t i = 0; i < m_strip.size(); ++i)
      m_stripImage.SetRGB(static_cast<int>(i), 0, GetRValue(m_strip[i]), GetGValue(m_strip[i]), GetBValue(m_strip[i]));
  }
}

void VltStatusBar::BeginProgress(int pane, int range, int showText, COLORREF barColour, COLORREF, COLORREF textColour) {
  if (pane < 0 || pane >= kPaneCount) return;
  Pane& p = m_panes[pane];
  if (HasStatusImage()) {
    p.total = range < 0 ? 0 : range;
    p.pos = 0;
    p.showText = showText;
    p.barColour = barColour;
    if (textColour != 0xFFFFFFFF) p.textColour = textColour;
    Refresh();
    return;
  }
  if (pane > 3) return;
  if (range < 0) {
    if (p.gauge) p.gauge->Destroy();
    p.gauge = nullptr;
    return;
  }
  if (!p.gauge) {
    p.gauge = new wxGauge(this, 1100 + pane, std::max(range, 1));
    p.gauge->SetForegroundColour(ToWx(m_settings.progressBarColor));
  }
  p.gauge->SetRange(std::max(range, 1));
  p.gauge->SetValue(0);
  PlaceGauges();
  p.gauge->Show();
}

void VltStatusBar::SetProgress(int pane, int pos, bool redraw) {
  if (pane < 0 || pane >= kPaneCount) return;
  Pane& p = m_panes[pane];
  if (HasStatusImage()) {
    p.pos = std::clamp<int64_t>(pos, 0, p.total);
    wxRect rect;
    if (redraw && GetFieldRect(pane, rect)) {
      RefreshRect(rect, false);
      Update();
    }
    return;
  }
  if (p.gauge) {
    p.gauge->SetValue(std::clamp(pos, 0, p.gauge->GetRange()));
    if (redraw) p.gauge->Update();
  }
}

void VltStatusBar::AnimateWait(int pane, int64_t counter) {
  if (pane < 0 || pane >= kPaneCount) return;
  m_panes[pane].waiting = true;
  m_panes[pane].counter = counter;
  wxRect rect;
  if (GetFieldRect(pane, rect)) RefreshRect(rect, false);
}

void VltStatusBar::StopWait(int pane) {
  if (pane < 0 || pane >= kPaneCount) return;
  m_panes[pane].waiting = false;
  Refresh();
}

void VltStatusBar::SetPaneTextColour(int pane, COLORREF colour) {
  if (pane >= 0 && pane < kPaneCount) m_panes[pane].textColour = colour;
}

int VltStatusBar::WaitFirstColumn(int pane) const {
  if (pane < 0 || pane >= kPaneCount || !m_panes[pane].waiting || m_strip.empty()) return -1;
  return WaitStripFirstColumn(m_panes[pane].counter, static_cast<int>(m_strip.size() / 2));
}

int VltStatusBar::PaneAt(const wxPoint& point) const {
  for (int i = 0; i < GetFieldsCount(); ++i) {
    wxRect rect;
    if (GetFieldRect(i, rect) && rect.Contains(point)) return i;
  }
  return -1;
}

void VltStatusBar::DrawField(wxDC& dc, int i, int textHeight) {
  wxRect rect;
  if (i < 0 || i >= kPaneCount || !GetFieldRect(i, rect) || rect.IsEmpty()) return;
  const Pane& p = m_panes[i];
  // A thin sunken border, then the content inside it.
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(rect);
  rect.Deflate(2, 1);
  if (p.waiting) {
    DrawWait(dc, rect, p);
    return;
  }
  if (p.total > 0 && HasStatusImage()) {
    DrawImageProgress(dc, rect.Deflate(1), p);
    return;
  }
  if (p.textColour != 0) {
    dc.SetTextForeground(ToWx(p.textColour));
    const wxString text = GetStatusText(i);
    dc.SetClippingRegion(rect);
    dc.DrawText(text, rect.x + 2, rect.y + (rect.height - textHeight) / 2);
    dc.DestroyClippingRegion();
    return;
  }
  wxStatusBar::DrawField(dc, i, textHeight);
}

void VltStatusBar::DrawImageProgress(wxDC& dc, const wxRect& rect, const Pane& p) {
  if (rect.width <= 0 || rect.height <= 0) return;
  const COLORREF barColour = p.barColour == 0xFFFFFFFF ? m_settings.progressBarColor : p.barColour;
  wxBitmap off(rect.width, rect.height);
  wxMemoryDC mem(off);
  mem.SetBackground(wxBrush(ToWx(barColour)));
  mem.Clear();
  const ImageProgressSplit split = SplitImageProgress(rect.width, m_image.GetWidth(), p.pos, p.total);
  if (split.barPixels > 0 && split.imageColumns > 0) {
    const wxImage part = m_image.GetSubImage(wxRect(m_image.GetWidth() - split.imageColumns, 0, split.imageColumns,
                                                    m_image.GetHeight()));
    mem.DrawBitmap(wxBitmap(part.Scale(split.barPixels, rect.height)), 0, 0);
  }
  if (p.showText && m_settings.text) {
    const wxString text = KwToWx(KwFormat(u"%d%%", static_cast<int>(p.pos * 100 / p.total)));
    mem.SetFont(GetFont());
    mem.SetTextForeground(ToWx(p.textColour ? p.textColour : m_settings.textColor));
    const wxSize extent = mem.GetTextExtent(text);
    mem.DrawText(text, (rect.width - 1 - extent.x) / 2, (rect.height - 1 - extent.y) / 2);
  }
  mem.SelectObject(wxNullBitmap);
  dc.DrawBitmap(off, rect.x, rect.y);
}

void VltStatusBar::DrawWait(wxDC& dc, const wxRect& rect, const Pane& p) {
  if (!m_stripImage.IsOk() || rect.width <= 0 || rect.height <= 0) return;
  const int h = m_stripImage.GetWidth() / 2;
  const int first = WaitStripFirstColumn(p.counter, h);
  const wxImage frame = m_stripImage.GetSubImage(wxRect(first, 0, h, 1)).Scale(rect.width, rect.height);
  dc.DrawBitmap(wxBitmap(frame), rect.x, rect.y);
}

void VltStatusBar::PlaceGauges() {
  for (int i = 0; i < 4; ++i) {
    if (!m_panes[i].gauge) continue;
    wxRect rect;
    if (GetFieldRect(i, rect)) m_panes[i].gauge->SetSize(rect.Deflate(1));
  }
}

void VltStatusBar::OnSize(wxSizeEvent& event) {
  event.Skip();
  CallAfter([this] { PlaceGauges(); });
}

void VltStatusBar::OnMouse(wxMouseEvent& event) {
  event.Skip();
  const int command = StatusPaneCommand(PaneAt(event.GetPosition()));
  if (command < 0 || !GetParent()) return;
  // Pane 0 posts command 0, which nothing handles.
  wxCommandEvent click(wxEVT_MENU, command);
  click.SetEventObject(this);
  wxPostEvent(GetParent(), click);
}
