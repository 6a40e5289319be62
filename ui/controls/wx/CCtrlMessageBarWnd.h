#pragma once
// The message strip on wx (logic in ui/controls/CCtrlMessageBar.h). There is no non-client
// area here: the strip is a thin window put first into the host's sizer, above the host's own
// content. The host answers the registered message "CtrlMessageBar_GetMessageBarHeight" with
// the strip's height (KwMessageBarHeightOf asks it). Destroying the bar before its host takes
// the strip out and unhooks the host, so the host never calls a dead bar.
//
//   m_bar = std::make_unique<CCtrlMessageBarWnd>();
//   m_bar->AttachToWindow(this);               // the host must have a sizer
//   m_bar->Bar().m_closeButton = 0;
//   m_bar->Bar().m_resizeHost = 1;
//   m_bar->Bar().SetMessageText(u"制御点を3点以上指定してください。", -1, true);
#include <memory>

#include <wx/weakref.h>
#include <wx/window.h>

#include "ui/controls/CCtrlMessageBar.h"

class KwMessageEvent;

class CCtrlMessageBarWnd {
 public:
  CCtrlMessageBarWnd();
  ~CCtrlMessageBarWnd();
  CCtrlMessageBarWnd(const CCtrlMessageBarWnd&) = delete;
  CCtrlMessageBarWnd& operator=(const CCtrlMessageBarWnd&) = delete;

  // Hooks the host: false for a null host, one without a sizer, or when already attached.
  bool AttachToWindow(wxWindow* host);
  CCtrlMessageBar& Bar() { return m_bar; }
  // The strip's window (null before attaching or after the host is gone).
  wxWindow* Strip() const { return m_strip; }

 private:
  class Measurer;
  void Detach();
  void OnHostMessage(KwMessageEvent& e);

  CCtrlMessageBar m_bar;
  std::unique_ptr<Measurer> m_measurer;
  wxWeakRef<wxWindow> m_host;
  wxWindow* m_strip = nullptr;
  const wxWindow* m_stripView = nullptr;  // what the measurer reads
};

// The strip height a host reports (0 without a strip).
int KwMessageBarHeightOf(wxWindow* host);
