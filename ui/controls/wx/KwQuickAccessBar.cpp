#include "ui/controls/wx/KwQuickAccessBar.h"

#include <wx/dcmemory.h>
#include <wx/windowid.h>

#include "ui/base/wx/KwWxText.h"

namespace {

// The most buttons one bar holds; their tool ids are reserved together once per bar, so they
// never meet the program's command ids or the toolkit's own.
constexpr int kMaxItems = 64;

wxBitmap Placeholder() {
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxGREY_PEN);
  dc.SetBrush(*wxLIGHT_GREY_BRUSH);
  dc.DrawRectangle(3, 3, 10, 10);
  return bitmap;
}

}  // namespace

KwQuickAccessBar::KwQuickAccessBar(wxWindow* parent, const KwCommandRouter& router, wxWindowID id)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER),
      m_router(router),
      m_firstToolId(wxIdManager::ReserveId(kMaxItems)) {
  SetToolBitmapSize(wxSize(16, 16));
  Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
    const uint32_t command = CommandOf(e.GetId());
    if (!command) {
      e.Skip();
      return;
    }
    m_router.Route(command);
  });
  // The toolkit asks every tool's state at idle; the router answers.
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    const uint32_t command = CommandOf(e.GetId());
    if (!command) {
      e.Skip();
      return;
    }
    const KwCmdUI ui = m_router.UpdateState(command);
    e.Enable(ui.enabled);
  });
}

KwQuickAccessBar::~KwQuickAccessBar() { wxIdManager::UnreserveId(m_firstToolId, kMaxItems); }

uint32_t KwQuickAccessBar::CommandOf(int toolId) const {
  const int index = toolId - m_firstToolId;
  return index >= 0 && static_cast<size_t>(index) < m_commands.size() ? m_commands[index] : 0;
}

void KwQuickAccessBar::SetItems(const std::vector<KwQuickAccessItem>& items) {
  ClearTools();
  m_commands.clear();
  for (const KwQuickAccessItem& item : items) {
    if (m_commands.size() == static_cast<size_t>(kMaxItems)) break;
    const int toolId = ToolIdAt(m_commands.size());
    m_commands.push_back(item.command);
    const wxString tip = KwToWx(item.tooltip);
    AddTool(toolId, tip, item.bitmap.IsOk() ? item.bitmap : Placeholder(), tip);
  }
  Realize();
  RefreshStates();
}

void KwQuickAccessBar::RefreshStates() {
  for (size_t i = 0; i < m_commands.size(); ++i) {
    const KwCmdUI ui = m_router.UpdateState(m_commands[i]);
    EnableTool(ToolIdAt(i), ui.enabled);
  }
}
