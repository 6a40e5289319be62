#pragma once
// The quick-access bar: a row of small command buttons beside the ribbon. The caller keeps
// the list (which commands, in which order) and hands it over whole with SetItems; a click
// goes through the frame's command router, and each button is enabled while the router
// enables its command. The router must outlive the bar.
//
//   m_quickAccess = new KwQuickAccessBar(ribbonRow, m_router);
//   m_quickAccess->SetItems({{ID_FILE_SAVE, u"上書き保存", saveBitmap},
//                            {ID_EDIT_UNDO, u"元に戻す", undoBitmap}});
//   sizer->Add(m_quickAccess, 0, wxALIGN_CENTER_VERTICAL);
#include <wx/bitmap.h>
#include <wx/toolbar.h>

#include <vector>

#include "platform/KwString.h"
#include "ui/base/KwCommandRouter.h"

struct KwQuickAccessItem {
  uint32_t command = 0;
  KwString tooltip;
  wxBitmap bitmap;  // 16 × 16; an empty one gets a plain placeholder
};

class KwQuickAccessBar : public wxToolBar {
 public:
  KwQuickAccessBar(wxWindow* parent, const KwCommandRouter& router, wxWindowID id = wxID_ANY);
  ~KwQuickAccessBar() override;

  // Replaces the buttons with these, in this order.
  void SetItems(const std::vector<KwQuickAccessItem>& items);
  const std::vector<uint32_t>& Commands() const { return m_commands; }
  // The tool id of the button at `index` (for tests and tool-bar lookups).
  int ToolIdAt(size_t index) const { return m_firstToolId + static_cast<int>(index); }
  // Brings every button's enabled state up to date with the router now.
  void RefreshStates();

 private:
  // The command of a tool id; 0 for none.
  uint32_t CommandOf(int toolId) const;

  const KwCommandRouter& m_router;
  std::vector<uint32_t> m_commands;
  int m_firstToolId;
};
