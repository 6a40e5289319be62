#pragma once
// The tooltip's popup window as a fake: it records what is shown and where, answers one
// monitor of 1920 x 1080 at 96 dpi, and "captures" a screen of one colour.
#include <map>
#include <memory>
#include <optional>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "ui/controls/KwToolTip.h"

class FakeTipWindow : public CPPToolTipWindow {
 public:
  bool Create() override { return made = true; }
  bool Exists() const override { return made; }
  void ShowShaped(const RECT& screen, const gfx::Region& s) override {
    visible = true;
    rect = screen;
    shape = s;
    ++shows;
  }
  void Hide() override { visible = false; }
  bool IsVisible() const override { return visible; }
  RECT MonitorNearest(POINT) const override { return RECT{0, 0, 1920, 1080}; }
  int ScreenDpi() const override { return 96; }
  gfx::DC* MeasureDC() override {
    if (!measure) measure = std::make_unique<gfx::CairoDC>(std::make_shared<gfx::Bitmap>(1, 1, gfx::BitmapFormat::Rgb24));
    return measure.get();
  }
  gfx::Bitmap CaptureScreen(const RECT& r) override {
    if (!screen) return gfx::Bitmap();
    gfx::Bitmap b(r.right - r.left, r.bottom - r.top, gfx::BitmapFormat::Rgb24);
    b.Fill(*screen);
    return b;
  }
  void Present(const gfx::Bitmap& p) override { picture = std::make_shared<gfx::Bitmap>(p.Clone()); }
  void StartTimer(int32_t id, int32_t ms) override { timers[id] = ms; }
  void StopTimer(int32_t id) override { timers.erase(id); }
  bool CursorOver() const override { return over; }
  POINT ScreenToClient(POINT p) const override { return {p.x - rect.left, p.y - rect.top}; }

  bool made = false, visible = false, over = false;
  int shows = 0;
  RECT rect{};
  gfx::Region shape;
  std::optional<COLORREF> screen = 0xFFFFFF;
  std::unique_ptr<gfx::CairoDC> measure;
  std::shared_ptr<gfx::Bitmap> picture;
  std::map<int32_t, int32_t> timers;
};
