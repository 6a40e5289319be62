#pragma once
// The map view window under the display, as the window tests use it: the program's system
// project in the session's folder, and a frame holding one map view window of a document,
// shown, laid out and drawn once.
#include <wx/frame.h>
#include <wx/sizer.h>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CTrHound2App.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "tests/ui/UiTestSession.h"

namespace view_test {

// The application object with its system project loaded (view numbering starts again).
struct MapWindowSession {
  MapWindowSession() : app(Reset()) {
    CCommandLineInfo info;
    app.ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(ui_test::UiSession::Get().Folder().string()) + u"\"", info);
    app.LoadSystemProject(1);
  }
  static const char16_t* Reset() {
    CTrHoundView::ResetViewCount();
    return u"/opt/trhound2/trhound2";
  }
  CTrHound2App app;
};

// A frame at (40, 40) of that size holding the document's map view window; the frame is
// the caller's to destroy.
struct MapWindow {
  MapWindow(CTrHoundDoc& doc, const char* title, wxSize size) {
    frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(40, 40), size);
    window = CreateMapViewWindow(frame, doc);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(window, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    ui_test::Settle(200);
    window->View().OnInitialUpdate();
  }
  CTrHoundView& View() const { return window->View(); }
  wxFrame* frame = nullptr;
  TrHoundViewWnd* window = nullptr;
};

}  // namespace view_test
