#pragma once
// The application object: owns the process-wide runtime for as long as the program runs
// and opens the main window.
#include <wx/app.h>

#include <memory>

class Runtime;
class CTrHound2App;
class TrHoundDocTemplate;

class CTrHoundApp : public wxApp {
 public:
  CTrHoundApp();
  ~CTrHoundApp() override;
  bool OnInit() override;
  int OnExit() override;
  // The program-wide keys, before any window sees them.
  int FilterEvent(wxEvent& event) override;

 private:
  std::unique_ptr<Runtime> m_runtime;
  std::unique_ptr<CTrHound2App> m_app;
  std::unique_ptr<TrHoundDocTemplate> m_docTemplate;
};
