#pragma once
// The cursor text tip's window on wxWidgets: a popup that never takes the focus and stays
// above the other windows. The tip paints into an image back buffer, which the popup's
// paint handler copies to the screen. Where the window system can blend windows the alpha
// is the window's transparency; elsewhere alpha 0 hides the popup and any other shows it.
#include <wx/bitmap.h>
#include <wx/popupwin.h>

#include <memory>

#include "graphics/tip/KwTrackTip.h"

namespace gfx {
class Bitmap;
class CairoDC;
}  // namespace gfx

class KwTipPopup : public KwTipWindow {
 public:
  // `parent` may be null (the popup then belongs to no window).
  explicit KwTipPopup(wxWindow* parent = nullptr);
  ~KwTipPopup() override;

  bool Exists() const override { return m_popup != nullptr; }
  bool Create() override;
  void SetAlpha(uint8_t alpha) override;
  void MoveShow(int x, int y, int w, int h) override;
  RECT MonitorAt(int x, int y) const override;
  gfx::DC* MeasureDC() override;
  gfx::DC* BeginPaint() override;
  void EndPaint() override;

  // The popup itself (null before Create).
  wxPopupWindow* Popup() const { return m_popup; }
  uint8_t Alpha() const { return m_alpha; }
  // What the paint handler copies to the popup.
  const wxBitmap& Shown() const { return m_shown; }

 private:
  void OnPaint();

  wxWindow* m_parent;
  wxPopupWindow* m_popup = nullptr;
  uint8_t m_alpha = 255;
  int m_width = 0, m_height = 0;
  std::shared_ptr<gfx::Bitmap> m_measureBitmap;
  std::unique_ptr<gfx::CairoDC> m_measureDC;
  std::shared_ptr<gfx::Bitmap> m_backBuffer;
  std::unique_ptr<gfx::CairoDC> m_paintDC;
  wxBitmap m_shown;  // the last painted buffer, as the paint handler draws it
};
