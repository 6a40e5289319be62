#pragma once
// The typed window message on wx: one event type, KwEVT_MESSAGE, carries every
// message a control sends its parent (WM_COMMAND, WM_NOTIFY, WM_USER + n, registered
// numbers) as a KwMessage. It is a command event, so it climbs from the parent to the
// parent's parents until a handler takes it; dialogs stop it, as they stop every command.
//
// How later code uses it:
//   Bind(KwEVT_MESSAGE, [this](KwMessageEvent& e) { e.SetResult(OnMessage(e.Message())); });
//   control logic: KwMessageSink sink = KwParentSink(this);   // the wx control hands its logic this
#include <wx/event.h>
#include <wx/window.h>

#include "ui/base/KwMessage.h"

class KwMessageEvent : public wxCommandEvent {
 public:
  explicit KwMessageEvent(const KwMessage& message = {});
  const KwMessage& Message() const { return m_message; }
  // What the receiver answers (sent messages only).
  void SetResult(intptr_t result) { m_result = result; }
  intptr_t Result() const { return m_result; }
  wxEvent* Clone() const override { return new KwMessageEvent(*this); }

 private:
  KwMessage m_message;
  intptr_t m_result = 0;
};

wxDECLARE_EVENT(KwEVT_MESSAGE, KwMessageEvent);

// Delivers the message to `from`'s parent now and answers the parent's result (0 when nobody
// handled it or there is no parent).
intptr_t KwSendToParent(wxWindow* from, const KwMessage& message);
// Queues the message for `from`'s parent; it is delivered when events are next processed.
void KwPostToParent(wxWindow* from, const KwMessage& message);
// A sink that sends to `from`'s parent.
KwMessageSink KwParentSink(wxWindow* from);
