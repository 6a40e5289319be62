#pragma once
// The tooltip's popup on wxWidgets: a borderless popup that never takes the focus, shaped
// to the balloon and its shadow, painted from the composed picture. It relays the owner's
// keys, clicks and wheel to the tooltip through an event filter, hides it when the
// application loses activation, and sets the hand cursor over links.
//
// How later code uses it:
//   auto popup = std::make_unique<CPPToolTipPopup>(view);
//   CPPToolTipPopup* raw = popup.get();
//   KwToolTip tip(std::move(popup));
//   raw->Attach(&tip);
//   tip.Create(true);
#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/popupwin.h>
#include <wx/timer.h>

#include <map>
#include <memory>

#include "ui/tooltip/CPPToolTip.h"

namespace gfx {
class CairoDC;
}

class CPPToolTipPopup : public CPPToolTipWindow, public wxEvtHandler {
 public:
  explicit CPPToolTipPopup(wxWindow* owner);
  ~CPPToolTipPopup() override;

  // The tooltip the popup reports to (not owned); starts the relay of the owner's input.
  void Attach(CPPToolTip* tip);

  bool Create() override;
  bool Exists() const override { return m_popup != nullptr; }
  void ShowShaped(const RECT& screen, const gfx::Region& shape) override;
  void Hide() override;
  bool IsVisible() const override;
  RECT MonitorNearest(POINT screen) const override;
  int ScreenDpi() const override;
  gfx::DC* MeasureDC() override;
  gfx::Bitmap CaptureScreen(const RECT& screen) override;
  COLORREF FallbackBackground() const override;
  void Present(const gfx::Bitmap& picture) override;
  void StartTimer(int32_t id, int32_t milliseconds) override;
  void StopTimer(int32_t id) override;
  bool CursorOver() const override;
  POINT ScreenToClient(POINT screen) const override;

  wxPopupWindow* Popup() const { return m_popup; }

 private:
  class Relay;
  void OnPaint();
  void OnActivateApp(wxActivateEvent& event);

  wxWindow* m_owner;
  CPPToolTip* m_tip = nullptr;
  wxPopupWindow* m_popup = nullptr;
  wxBitmap m_shown;
  std::map<int32_t, std::unique_ptr<wxTimer>> m_timers;
  std::shared_ptr<gfx::Bitmap> m_measureBitmap;
  std::unique_ptr<gfx::CairoDC> m_measureDC;
  std::unique_ptr<Relay> m_relay;
};
