#include "app/view/TrFloatScaleBar.h"

#include <cairo.h>

#include <algorithm>
#include <span>

#include "foundation/KwResourceModules.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwResourceImages.h"

namespace {

gfx::Bitmap LoadPicture(KwStringView name) {
  Runtime* runtime = Runtime::Current();
  const KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
  if (!modules) return {};
  size_t size = 0;
  const uint8_t* png = modules->LockResource(name, u"PNGIMAGE", &size);
  if (!png) return {};
  return std::move(KwDecodeImage(std::span<const uint8_t>(png, size)).bitmap);
}

struct Area {
  int32_t left, right, top, bottom;
  bool Holds(POINT p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// In the order they are tested: the first that holds a point wins.
constexpr Area kAreas[] = {{7, 27, 9, 25},   {7, 27, 36, 52},  {1, 17, 18, 35}, {19, 34, 18, 35},
                           {7, 27, 78, 265}, {7, 27, 17, 77},  {7, 27, 264, 280}};
constexpr Area kOwnAreas[] = {{7, 27, 9, 25},  {7, 27, 36, 52}, {1, 17, 18, 35}, {19, 34, 18, 35},
                              {7, 27, 78, 276}, {7, 27, 17, 77}, {7, 27, 275, 291}};

void PaintPicture(cairo_t* cr, const gfx::Bitmap& picture, double x, double y, int32_t alpha) {
  if (picture.IsNull() || alpha <= 0) return;
  cairo_save(cr);
  cairo_set_source_surface(cr, picture.Surface(), x, y);
  cairo_rectangle(cr, x, y, picture.Width(), picture.Height());
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha / 255.0);
  cairo_restore(cr);
}

}  // namespace

TrFloatScaleBar::TrFloatScaleBar(Host host)
    : TrFloatScaleBar(std::move(host), LoadPicture(u"TrScale"), LoadPicture(u"TrScaleTick"),
                      LoadPicture(u"TrScalePop")) {}

TrFloatScaleBar::TrFloatScaleBar(Host host, gfx::Bitmap bar, gfx::Bitmap thumb, gfx::Bitmap labels)
    : m_host(std::move(host)), m_bar(std::move(bar)), m_thumb(std::move(thumb)), m_labels(std::move(labels)) {
  Place(POINT{20, 20});
}

void TrFloatScaleBar::Place(POINT origin) {
  const int32_t w = m_bar.IsNull() ? 0 : m_bar.Width() + 60, h = m_bar.IsNull() ? 0 : m_bar.Height();
  m_place = RECT{origin.x, origin.y, origin.x + w, origin.y + h};
}

int32_t TrFloatScaleBar::HitArea(POINT p) {
  for (size_t i = 0; i < std::size(kAreas); ++i)
    if (kAreas[i].Holds(p)) return int32_t(i) + 1;
  return 0;
}

bool TrFloatScaleBar::InOwnAreas(POINT p) {
  return std::any_of(std::begin(kOwnAreas), std::end(kOwnAreas), [&](const Area& a) { return a.Holds(p); });
}

int32_t TrFloatScaleBar::LevelAtRow(int32_t y) { return std::clamp(18 - (y - 78) / 11, kMinLevel, kMaxLevel); }

void TrFloatScaleBar::SetMode(uint32_t flags) {
  if (m_dragging && !(flags & kForce)) return;
  m_mode = int32_t(flags & 0xF);
  m_restingAlpha = m_alpha = m_mode == 2 ? m_fullAlpha : 100;
  Show(flags != 0 ? 1 | (flags & kForce) : kForce);
}

void TrFloatScaleBar::Show(uint32_t flags) {
  if (m_dragging && !(flags & kForce)) return;
  m_shown = (flags & ~kForce) != 0 && m_mode != 0 && Created();
}

void TrFloatScaleBar::SetLevel(int32_t level) { m_level = level; }

bool TrFloatScaleBar::OnLButtonDown(POINT p) {
  switch (HitArea(p)) {
    case 1: case 2: case 3: case 4:
      Notify(kPan, HitArea(p));
      return true;
    case 5: {
      const int32_t level = LevelAtRow(p.y);
      if (level != m_level) Notify(kLevel, level);
      m_dragging = true;
      return true;
    }
    case 6:
      if (m_level >= kMaxLevel) break;
      Notify(kLevel, m_level + 1);
      return true;
    case 7:
      if (m_level <= kMinLevel) break;
      Notify(kLevel, m_level - 1);
      return true;
    default:
      break;
  }
  return false;
}

bool TrFloatScaleBar::OnMouseMove(POINT p) {
  if (!InOwnAreas(p)) return false;
  if (m_fade != 1) StartFade(1);
  if (m_dragging && p.y >= 78 && p.y <= 276) {
    const int32_t level = LevelAtRow(p.y);
    if (level != m_level) Notify(kLevel, level);
    if (m_host.setDragFlag) m_host.setDragFlag(true);
  }
  return true;
}

bool TrFloatScaleBar::OnLButtonUp(POINT p) {
  if (m_dragging && m_host.setDragFlag) m_host.setDragFlag(false);
  m_dragging = false;
  return InOwnAreas(p);
}

void TrFloatScaleBar::OnLeave() {
  if (m_fade != 2) StartFade(2);
  if (m_dragging && m_host.setDragFlag) m_host.setDragFlag(false);
  m_dragging = false;
  if (m_showLabels) {
    m_showLabels = false;
    Repaint();
  }
}

void TrFloatScaleBar::StartFade(int32_t state) {
  const int32_t other = state == 1 ? kTimerFadeOut : kTimerFadeIn;
  if (m_host.stopTimer) m_host.stopTimer(other);
  if (m_host.startTimer) m_host.startTimer(state == 1 ? kTimerFadeIn : kTimerFadeOut, kFadeStepMs);
  m_fade = state;
}

void TrFloatScaleBar::OnTimer(int32_t id) {
  if (id == kTimerFadeIn) {
    m_alpha += 20;
    if (m_alpha >= m_fullAlpha) {
      m_alpha = m_fullAlpha;
      if (m_host.stopTimer) m_host.stopTimer(kTimerFadeIn);
      m_fade = 0;
    }
  } else if (id == kTimerFadeOut) {
    m_alpha -= 20;
    if (m_restingAlpha >= m_alpha) {
      m_alpha = m_restingAlpha;
      if (m_host.stopTimer) m_host.stopTimer(kTimerFadeOut);
      m_fade = 0;
    }
  } else {
    return;
  }
  Repaint();
}

void TrFloatScaleBar::Draw(gfx::DC& dc) {
  cairo_t* cr = dc.Native();
  if (!m_shown || m_alpha <= 0 || !cr || m_bar.IsNull()) return;
  const double x = m_place.left, y = m_place.top;
  cairo_save(cr);
  // The slider's track, greyed with half the bar's alpha.
  cairo_set_source_rgba(cr, 128 / 255.0, 128 / 255.0, 128 / 255.0, (m_alpha * 128 / 255) / 255.0);
  cairo_rectangle(cr, x + 9, y + 78, 17, 196);
  cairo_fill(cr);
  cairo_restore(cr);
  PaintPicture(cr, m_bar, x, y, m_alpha);
  if (m_level > 0) PaintPicture(cr, m_thumb, x + 8, y + (18 - m_level) * 11 + 78, std::max(m_alpha, 192));
  // The scale labels while the pointer rests over the bar; the next repaint removes them.
  if (m_showLabels) PaintPicture(cr, m_labels, x, y - 12, 255);
  m_showLabels = false;
}
