#include "app/shell/CTrSplitterWnd.h"

#include "app/shell/MainFrameRules.h"

CTrSplitterWnd::CTrSplitterWnd(wxWindow* parent, ViewFactory factory, wxWindowID id)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH),
      m_factory(std::move(factory)) {
  SetMinimumPaneSize(100);
  SetSashGravity(0);
  m_views[0] = m_factory(this, 0);
  Initialize(m_views[0]);
  Bind(wxEVT_SIZE, &CTrSplitterWnd::OnSize, this);
  // Double-clicking the sash would join the views; joining is the document's command.
  Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& event) { event.Veto(); });
}

wxWindow* CTrSplitterWnd::View(int index) const { return index == 0 || index == 1 ? m_views[index] : nullptr; }

void CTrSplitterWnd::SetSplit(int mode) {
  const bool split = mode < 0 ? !IsSplit() : mode != 0;
  if (split && !IsSplit()) {
    if (!m_views[1]) m_views[1] = m_factory(this, 1);
    SplitVertically(m_views[0], m_views[1], SplitPosition(GetClientSize().x));
  } else if (!split && IsSplit()) {
    wxWindow* sub = m_views[1];
    Unsplit(sub);
    m_views[1] = nullptr;
    if (sub) sub->Destroy();
  }
}

void CTrSplitterWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (!IsSplit() || !m_views[0] || !m_views[1]) return;
  // The widths before the resize are those of the two views now; the new total is the new
  // client width less the sash.
  const int w0 = m_views[0]->GetSize().x;
  const int w1 = m_views[1]->GetSize().x;
  const int total = event.GetSize().x - GetSashSize();
  Freeze();
  if (const auto columns = ProportionalColumns(w0, w1, total)) SetSashPosition(columns->first, false);
  Thaw();
}
