#include "ui/base/wx/KwWxSession.h"

#include <glib-unix.h>
#include <signal.h>
#include <wx/app.h>
#include <wx/toplevel.h>

namespace {

bool g_requested = false;

gboolean OnTerminationSignal(gpointer) {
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
