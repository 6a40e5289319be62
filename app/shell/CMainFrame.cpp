#include "app/shell/CMainFrame.h"

#include <wx/panel.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/page.h>
#include <wx/sizer.h>

#include "app/shell/SysEnv.h"
#include "ui/base/wx/KwWxCommands.h"

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("TrHound2"), wxDefaultPosition, wxSize(1024, 720)) {
  ApplySysEnvUiSettings();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_ribbon = new wxRibbonBar(this, wxID_ANY);
  new wxRibbonPage(m_ribbon, wxID_ANY, wxString::FromUTF8("ホーム"));
  m_ribbon->Realise();
  m_mapArea = new wxPanel(this, wxID_ANY);
  m_mapArea->SetBackgroundColour(*wxWHITE);
  sizer->Add(m_ribbon, 0, wxEXPAND);
  sizer->Add(m_mapArea, 1, wxEXPAND);
  SetSizer(sizer);
}

bool CMainFrame::TryBefore(wxEvent& event) { return KwRouteCommandEvent(m_router, event) || wxFrame::TryBefore(event); }
