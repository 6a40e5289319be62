#include "app/view/wx/IndexMapWnd.h"

#include <wx/dcclient.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

#include "app/view/wx/TrHoundViewWnd.h"
#include "foundation/KwProfile.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/wx/KwWxImages.h"

namespace {
constexpr uint32_t kDragCursor = 9305;
}  // namespace

IndexMapWnd::IndexMapWnd(TrHoundViewWnd* view)
    : wxWindow(view, 100, wxPoint(0, 0), wxSize(192, 192), wxBORDER_SIMPLE), m_view(view) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxWindow::Hide();
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC out(this);
    const wxSize s = GetClientSize();
    if (s.x <= 0 || s.y <= 0) return;
    auto picture = std::make_shared<gfx::Bitmap>(s.x, s.y, gfx::BitmapFormat::Rgb24);
    {
      gfx::CairoDC dc(picture);
      m_map.Paint(dc, &m_view->View(), s.x, s.y);
    }
    out.DrawBitmap(KwToWxBitmap(*picture), 0, 0, false);
  });
  Bind(wxEVT_LEFT_DOWN, &IndexMapWnd::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &IndexMapWnd::OnMouse, this);
  Bind(wxEVT_MOTION, &IndexMapWnd::OnMouse, this);
}

void IndexMapWnd::Place(bool expanded) {
  m_map.SetExpanded(expanded);
  const wxSize view = m_view->GetClientSize();
  const RECT r = m_map.FrameRect(view.x, view.y);
  SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
  wxWindow::Show();
  Raise();
  Refresh(false);
  if (!expanded) m_view->View().Redraw(0x11);
  if (m_view->View().IsMainView()) KwWriteProfileInt(u"IndexMap", u"Show", expanded ? 1 : 0);
}

void IndexMapWnd::Show(int32_t show) { Place(show < 0 ? !m_map.Expanded() : show != 0); }

void IndexMapWnd::RestoreShown() {
  const wxSize view = m_view->GetClientSize();
  if (view.x <= 0 || view.y <= 0) return;
  Place(m_view->View().IsMainView() && KwGetProfileInt(u"IndexMap", u"Show", 0) > 0);
}

void IndexMapWnd::RefreshMap() {
  const wxSize view = m_view->GetClientSize();
  if (!IsShown() || view.x <= 4 || view.y <= 4 || !m_map.Expanded()) return;
  Refresh(false);
}

void IndexMapWnd::ReloadSettings() { m_map.LoadSettings(); }

void IndexMapWnd::OnMouse(wxMouseEvent& e) {
  const POINT p{e.GetX(), e.GetY()};
  const wxSize s = GetClientSize();
  CTrHoundView& view = m_view->View();
  if (e.GetEventType() == wxEVT_LEFT_DOWN) {
    switch (m_map.OnLButtonDown(&view, p, s.x, s.y)) {
      case CIndexMap::kCollapse: Place(false); return;
      case CIndexMap::kExpand: Place(true); return;
      case CIndexMap::kDrag: CaptureMouse(); break;
      default: break;
    }
  } else if (e.GetEventType() == wxEVT_LEFT_UP) {
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
    if (m_map.OnLButtonUp(&view, s.x, s.y)) m_view->Update();
    Refresh(false);
  } else {
    if (m_map.OnMouseMove(p)) {
      const KwCursor hand = KwLoadCursor(kDragCursor);
      if (!hand.IsNull()) SetCursor(KwToWxCursor(hand));
      Refresh(false);
    }
    _FPOINT world{};
    if (m_map.Expanded() && m_map.ClientToWorld(p, world)) view.ShowCursorInfo(&world, false);
  }
  e.Skip();
}
