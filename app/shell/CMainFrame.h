#pragma once
// The program's main window: the ribbon above, the map area filling the rest. Every command
// and update-UI event that reaches it goes through its command router first (view, document,
// frame, application), so ribbon buttons and menu items run the first handler of their id.
#include <wx/frame.h>

#include "ui/base/KwCommandRouter.h"

class wxRibbonBar;
class wxPanel;

class CMainFrame : public wxFrame {
 public:
  CMainFrame();

  wxRibbonBar* Ribbon() const { return m_ribbon; }
  wxPanel* MapArea() const { return m_mapArea; }
  KwCommandRouter& Router() { return m_router; }

 protected:
  bool TryBefore(wxEvent& event) override;

 private:
  KwCommandRouter m_router;
  wxRibbonBar* m_ribbon = nullptr;
  wxPanel* m_mapArea = nullptr;
};
