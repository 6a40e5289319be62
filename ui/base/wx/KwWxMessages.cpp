#include "ui/base/wx/KwWxMessages.h"

wxDEFINE_EVENT(KwEVT_MESSAGE, KwMessageEvent);

KwMessageEvent::KwMessageEvent(const KwMessage& message)
    : wxCommandEvent(KwEVT_MESSAGE, message.id), m_message(message) {}

intptr_t KwSendToParent(wxWindow* from, const KwMessage& message) {
  wxWindow* parent = from ? from->GetParent() : nullptr;
  if (!parent) return 0;
  KwMessageEvent event(message);
  event.SetEventObject(from);
  parent->GetEventHandler()->ProcessEvent(event);
  return event.Result();
}

void KwPostToParent(wxWindow* from, const KwMessage& message) {
  wxWindow* parent = from ? from->GetParent() : nullptr;
  if (!parent) return;
  auto* event = new KwMessageEvent(message);
  event->SetEventObject(from);
  parent->GetEventHandler()->QueueEvent(event);
}

KwMessageSink KwParentSink(wxWindow* from) {
  return [from](const KwMessage& m) { return KwSendToParent(from, m); };
}
