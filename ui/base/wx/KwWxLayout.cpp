#include "ui/base/wx/KwWxLayout.h"

#include "ui/base/wx/KwTableDialog.h"

namespace {
RECT RectOf(const wxRect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }
SIZE SizeOf(const wxSize& s) { return SIZE{s.x, s.y}; }
}  // namespace

KwAnchorLayoutBinding::KwAnchorLayoutBinding(wxWindow* window) : m_window(window) {
  m_layout.Start(SizeOf(window->GetClientSize()));
  m_window->Bind(wxEVT_SIZE, &KwAnchorLayoutBinding::OnSize, this);
}

KwAnchorLayoutBinding::~KwAnchorLayoutBinding() {
  if (m_window) m_window->Unbind(wxEVT_SIZE, &KwAnchorLayoutBinding::OnSize, this);
}

int KwAnchorLayoutBinding::Add(int32_t id, int moveType, int sizeType, POINT moveRatios, POINT sizeRatios) {
  wxWindow* child = m_window ? m_window->FindWindow(KwWxIdOf(id)) : nullptr;
  if (!child || child == m_window) return 0;
  KwAnchorItem item;
  item.id = id;
  item.initial = RectOf(child->GetRect());
  item.moveType = moveType;
  item.sizeType = sizeType;
  item.moveRatio = moveRatios;
  item.sizeRatio = sizeRatios;
  return m_layout.Add(item) ? 1 : 0;
}

void KwAnchorLayoutBinding::Arrange() {
  if (!m_window) return;
  const SIZE client = SizeOf(m_window->GetClientSize());
  for (const KwAnchorItem& item : m_layout.Items()) {
    wxWindow* child = m_window->FindWindow(KwWxIdOf(item.id));
    if (!child) continue;
    const RECT r = m_layout.Place(item, client);
    child->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}

void KwAnchorLayoutBinding::OnSize(wxSizeEvent& event) {
  event.Skip();
  Arrange();
}

KwWindowPlacement KwPlacementOf(const wxTopLevelWindow* window) {
  KwWindowPlacement p;
  const wxRect r = window->GetRect();
  p.x = r.x;
  p.y = r.y;
  p.width = r.width;
  p.height = r.height;
  p.zoom = window->IsMaximized() ? 1 : 0;
  return p;
}

void KwApplyPlacement(wxTopLevelWindow* window, const KwWindowPlacement& p, uint32_t parts) {
  if ((parts & KwWindowPlacement::kPosition) && (parts & KwWindowPlacement::kSize))
    window->SetSize(p.x, p.y, p.width, p.height);
  else if (parts & KwWindowPlacement::kPosition)
    window->Move(p.x, p.y);
  else if (parts & KwWindowPlacement::kSize)
    window->SetSize(p.width, p.height);
  if ((parts & KwWindowPlacement::kZoom) && p.zoom > 0) window->Maximize(true);
}

bool KwGetWindowFrameRect(const wxWindow* window, RECT* rect) {
  if (!window || !rect) return false;
  *rect = RectOf(window->GetScreenRect());
  return true;
}

int KwAllowDropFromLowerIntegrity(wxWindow* window) {
  if (window) window->DragAcceptFiles(true);
  return 1;
}
