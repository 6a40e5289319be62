#include "ui/base/wx/KwWxSession.h"

#include <glib-unix.h>
#include <signal.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <vector>

namespace {

bool g_requested = false;

gboolean OnTerminationSignal(gpointer);

gboolean RetryTermination(gpointer) {
  OnTerminationSignal(nullptr);
  return G_SOURCE_REMOVE;
}

// Modal dialogs whose loops are running now.
std::vector<wxDialog*> RunningModalDialogs() {
  std::vector<wxDialog*> out;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) out.push_back(d);
  return out;
}

gboolean OnTerminationSignal(gpointer) {
  // A modal dialog (a start-up message, a question) runs its loop inside some caller that
  // still uses it; closing the main window under it would delete the dialog with the
  // window's children. Such dialogs are answered with Cancel first, and the window closes
  // once their loops have returned to the main one.
  if (!g_requested) {
    const std::vector<wxDialog*> modal = RunningModalDialogs();
    if (!modal.empty()) {
      for (wxDialog* d : modal) d->EndModal(wxID_CANCEL);
      g_timeout_add(50, RetryTermination, nullptr);
      return G_SOURCE_CONTINUE;
    }
  }
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!g_requested && top) {
    g_requested = true;
    // A close the user turned down (kept unsaved work) lets the next request ask again.
    if (!top->Close(false)) g_requested = false;
    // A closed window is deleted at idle time, and a signal is no window event that would
    // bring the idle time about.
    wxWakeUpIdle();
  } else if (wxTheApp) {
    wxTheApp->ExitMainLoop();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void KwWxCloseOnTerminationSignals() {
  // GLib turns the signal into a main-loop event, so nothing runs inside a signal handler.
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(signal, OnTerminationSignal, nullptr);
}
