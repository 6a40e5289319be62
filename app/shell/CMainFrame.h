#pragma once
// The program's main window: the ribbon above, the map area filling the rest.
#include <wx/frame.h>

class wxRibbonBar;
class wxPanel;

class CMainFrame : public wxFrame {
 public:
  CMainFrame();

  wxRibbonBar* Ribbon() const { return m_ribbon; }
  wxPanel* MapArea() const { return m_mapArea; }

 private:
  wxRibbonBar* m_ribbon = nullptr;
  wxPanel* m_mapArea = nullptr;
};
