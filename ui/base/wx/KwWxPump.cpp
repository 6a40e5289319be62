#include "ui/base/wx/KwWxPump.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

#include "ui/base/KwUiSystem.h"

namespace {

// Weak: a window that goes away while registered simply drops out.
std::vector<wxWeakRef<wxWindow>>& AllowedWindows() {
  static std::vector<wxWeakRef<wxWindow>> windows;
  return windows;
}

bool IsUserInput(GdkEventType type) {
  switch (type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_MOTION_NOTIFY:
    case GDK_DELETE:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
    case GDK_DRAG_ENTER:
    case GDK_DROP_START:
      return true;
    default:
      return false;
  }
}

bool ForAllowedWindow(GdkEvent* event) {
  if (!event->any.window) return false;
  GdkWindow* top = gdk_window_get_toplevel(event->any.window);
  for (const wxWeakRef<wxWindow>& w : AllowedWindows()) {
    if (!w) continue;
    GtkWidget* widget = w->GetHandle();
    GtkWidget* toplevel = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    if (toplevel && gtk_widget_get_window(toplevel) == top) return true;
  }
  return false;
}

void SafeHandler(GdkEvent* event, gpointer) {
  if (IsUserInput(event->type)) {
    if (event->type == GDK_KEY_PRESS && event->key.keyval == GDK_KEY_Escape) KwGetUiProviders().escape.NotePress();
    if (!ForAllowedWindow(event)) return;  // dropped: no command may start again now
  }
  gtk_main_do_event(event);
}

// What GTK dispatches with when no pump runs.
void DispatchAll(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

}  // namespace

void KwWxPumpSafeEvents(uint32_t count) {
  if (!wxTheApp) return;
  // Events wx itself queued (posted commands among them) wait until the operation is over.
  wxTheApp->SuspendProcessingOfPendingEvents();
  gdk_event_handler_set(SafeHandler, nullptr, nullptr);
  for (uint32_t dispatched = 0; dispatched <= count && g_main_context_pending(nullptr); ++dispatched)
    g_main_context_iteration(nullptr, FALSE);
  gdk_event_handler_set(DispatchAll, nullptr, nullptr);
  wxTheApp->ResumeProcessingOfPendingEvents();
}

bool KwWxEscapeDown() {
  bool queued = false;
  if (GdkDisplay* display = gdk_display_get_default()) {
    // A round trip first: what the server made of input it had before now is then waiting.
    gdk_display_sync(display);
    // The waiting events are taken out in order, an Escape press among them is consumed, and
    // the rest go back in the same order: nothing is dispatched.
    std::vector<GdkEvent*> kept;
    while (GdkEvent* event = gdk_display_get_event(display)) {
      if (event->type == GDK_KEY_PRESS && event->key.keyval == GDK_KEY_Escape) {
        queued = true;
        gdk_event_free(event);
        continue;
      }
      kept.push_back(event);
    }
    for (GdkEvent* event : kept) {
      gdk_display_put_event(display, event);
      gdk_event_free(event);
    }
  }
  if (queued) KwGetUiProviders().escape.NotePress();
  return queued || wxGetKeyState(WXK_ESCAPE);
}

void KwWxSyncDisplay() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
}

void KwAllowInputDuringPump(wxWindow* window, bool allow) {
  auto& windows = AllowedWindows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const wxWeakRef<wxWindow>& w) { return !w || w.get() == window; }),
                windows.end());
  if (allow && window) windows.emplace_back(window);
}
