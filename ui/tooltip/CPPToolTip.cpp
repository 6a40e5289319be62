#include "ui/tooltip/CPPToolTip.h"

#include <algorithm>

#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"

namespace {

// The anchor edge of a placement code: 0 top, 1 bottom, 2 left, 3 right.
int32_t AnchorEdge(uint8_t code) { return (code >> 4) & 0x3; }

}  // namespace

CPPToolTip::CPPToolTip(std::unique_ptr<CPPToolTipWindow> window) : m_window(std::move(window)) {
  m_metrics = BalloonDefaultMetrics(96);
}

CPPToolTip::~CPPToolTip() { Destroy(); }

bool CPPToolTip::Create(bool balloon) {
  if (!m_window || !m_window->Create()) return false;
  m_created = true;
  ApplyDefaultMetrics(balloon);
  // A change of the link under the mouse repaints the balloon with the link's new look.
  m_drawer.SetHoverReceiver([this](const KwMessage& m) { return m.message == kMsgHoverChanged ? OnHoverChanged() : 0; },
                            kMsgHoverChanged, 0);
  return true;
}

void CPPToolTip::Destroy() {
  if (!m_created) return;
  HideNow();
  m_created = false;
}

void CPPToolTip::SetMetric(uint32_t index, int32_t value) {
  if (index < 9) m_metrics[int(index)] = value;
}

void CPPToolTip::ApplyDefaultMetrics(bool balloon) {
  const int dpi = m_window ? m_window->ScreenDpi() : 96;
  m_metrics = balloon ? BalloonDefaultMetrics(dpi) : RectangleDefaultMetrics(dpi);
}

void CPPToolTip::SetFadeTime(int32_t kind, int32_t milliseconds) {
  if (kind == kFadeIn) m_fadeIn = milliseconds;
  else if (kind == kFadeOut) m_fadeOut = milliseconds;
}

void CPPToolTip::SetTransparency(uint8_t percent) {
  if (percent <= 100) m_transparency = percent;
}

void CPPToolTip::SetFrame(COLORREF color, int32_t width, int32_t height) {
  m_frameColor = color & 0xFFFFFF;
  m_frameWidth = width;
  m_frameHeight = height;
  m_frameOn = true;
}

// ---- showing and hiding ----------------------------------------------------------------

void CPPToolTip::ShowTextAt(POINT screen, const KwString& text, std::shared_ptr<const KwIcon> icon) {
  if (!icon) {
    ShowAt(screen, text);
    return;
  }
  // The drawer names the icon by a token; the caller's icon stays alive through it.
  m_iconToken = m_iconToken % 0x7FFFFFFF + 1;
  m_drawer.RegisterImageHandle(m_iconToken, std::move(icon));
  ShowAt(screen, KwFormat(u"<table><tr><td><icon handle=0x%X></td><td>%s</td></tr></table>", uint32_t(m_iconToken),
                          text.c_str()));
}

void CPPToolTip::ShowAt(POINT screen, const KwString& text) {
  m_point = screen;
  QueueShow(text);
}

void CPPToolTip::QueueShow(const KwString& text) {
  m_pendingShow = false;
  if (m_state == kAppearing || m_state == kShown) BeginHide();
  m_pending = Request{};
  m_pending.text = text;
  if (m_state != kHidden) {
    m_pendingShow = true;  // after the fade-out
    return;
  }
  ShowNow();
}

void CPPToolTip::ShowNow() {
  if (m_state != kHidden) return;
  m_state = kAppearing;
  LayOutAndShow(m_point);
  if (m_fadeIn > 0) {
    if (m_window) m_window->StartTimer(kTimerFadeIn, m_fadeIn);
  } else {
    m_state = kShown;
  }
}

void CPPToolTip::LayOutAndShow(POINT p) {
  m_pending.effect = m_effect;
  m_pending.granularity = m_granularity;
  m_pending.color = m_bkColor;
  m_pending.transparency = m_transparency;
  if (m_pending.text.empty() || !m_created || !m_window) return;
  gfx::DC* measure = m_window->MeasureDC();
  if (!measure) return;
  const SIZE text = m_drawer.MeasureHtml(*measure, m_pending.text);
  const int32_t mx = m_metrics[2], my = m_metrics[3];
  m_textRect = RECT{mx, my, mx + text.cx, my + text.cy};
  m_bodyRect = RECT{0, 0, text.cx + 2 * mx, text.cy + 2 * my};
  BalloonPlacement placed = PlaceBalloon(p, 0x10, m_bodyRect, m_textRect, m_metrics);
  const int32_t W = placed.width, H = placed.height;
  POINT t{p.x - placed.tip.x, p.y - placed.tip.y};
  const RECT monitor = m_window->MonitorNearest(p);
  if (t.y + H > monitor.bottom) t.y = monitor.bottom - H;
  if (t.y < monitor.top) t.y = monitor.top;
  placed.tip.y = p.y - t.y;
  m_windowRect = RECT{0, 0, W, H};

  std::optional<gfx::Region> region = BuildBalloonRegion(placed, m_metrics);
  m_balloon = region ? *region : gfx::Region();

  // The filled background, continued into the anchor with copies of the body's edge line.
  m_background = std::make_shared<gfx::Bitmap>(std::max(W, 1), std::max(H, 1), gfx::BitmapFormat::Rgb24);
  {
    gfx::CairoDC dc(m_background);
    CPPDrawManager& dm = m_drawer.GetDrawManager();
    dm.FillBackground(dc, int32_t(m_pending.effect), m_bodyRect, m_pending.color, m_pending.color, m_pending.color,
                      m_pending.granularity, 5);
    auto source = std::make_shared<gfx::Bitmap>(m_background->Clone());
    gfx::CairoDC src(source);
    const RECT& b = m_bodyRect;
    switch (AnchorEdge(placed.code)) {
      case 0: dm.TileCopy(dc, 0, 0, W, b.top, src, 0, b.top + 1, W, 1); break;
      case 1: dm.TileCopy(dc, 0, b.bottom, W, H - b.bottom, src, 0, b.bottom - 1, W, 1); break;
      case 2: dm.TileCopy(dc, 0, 0, b.left, H, src, b.left + 1, 0, 1, H); break;
      default: dm.TileCopy(dc, b.right, 0, W - b.right, H, src, b.right - 1, 0, 1, H); break;
    }
  }
  m_transparencyNow = m_fadeIn > 0 ? 100 : m_pending.transparency;

  // The window: the balloon and its shadow copy; what lay under it is kept to compose on.
  gfx::Region shape = m_balloon;
  gfx::Region shadow = m_balloon;
  shadow.Offset(kShadowOffset, kShadowOffset);
  shape.Combine(shadow, gfx::RGN_OR);
  m_screenRect = RECT{t.x, t.y, t.x + W + kShadowOffset, t.y + H + kShadowOffset};
  m_capture = m_window->CaptureScreen(m_screenRect);
  m_window->ShowShaped(m_screenRect, shape);
  m_shown = m_pending;
  PaintTip(m_transparencyNow);
}

void CPPToolTip::BeginHide() {
  if (m_state == kAppearing && m_window) m_window->StopTimer(kTimerFadeIn);
  if (m_state != kAppearing && m_state != kShown) return;
  m_state = kDisappearing;
  if (m_fadeOut > 0) {
    if (m_window) m_window->StartTimer(kTimerFadeOut, m_fadeOut);
  } else {
    m_transparencyNow = 100;
    FadeOutStep();
  }
}

void CPPToolTip::HideNow() {
  m_state = kHidden;
  m_pendingShow = false;
  if (!m_window) return;
  m_window->StopTimer(kTimerFadeIn);
  m_window->StopTimer(kTimerFadeOut);
  if (m_window->IsVisible()) m_window->Hide();
}

bool CPPToolTip::IsCursorOver() const {
  return m_window && m_window->Exists() && m_window->IsVisible() && m_window->CursorOver();
}

// ---- timers, cursor, links and relayed input ----------------------------------------------

void CPPToolTip::OnTimer(int32_t id) {
  if (id == kTimerFadeIn) {
    m_transparencyNow = m_transparencyNow < 21 ? 0 : uint8_t(m_transparencyNow - 20);
    if (m_shown.transparency >= m_transparencyNow) {
      m_transparencyNow = m_shown.transparency;
      if (m_window) m_window->StopTimer(kTimerFadeIn);
      m_state = kShown;
    }
    PaintTip(m_transparencyNow);
  } else if (id == kTimerFadeOut) {
    m_transparencyNow = m_transparencyNow > 79 ? 100 : uint8_t(m_transparencyNow + 20);
    FadeOutStep();
  }
}

void CPPToolTip::FadeOutStep() {
  if (m_transparencyNow < 100) {
    PaintTip(m_transparencyNow);
    return;
  }
  if (m_window) {
    m_window->StopTimer(kTimerFadeOut);
    if (m_window->IsVisible()) m_window->Hide();
  }
  m_state = kHidden;
  if (m_pendingShow) {
    m_pendingShow = false;
    ShowNow();
  }
}

void CPPToolTip::OnActivateApp(bool active) {
  if (!active) HideNow();
}

bool CPPToolTip::OnSetCursor(POINT client) { return m_drawer.UpdateLinkCursor(client); }

intptr_t CPPToolTip::OnHoverChanged() {
  if (m_window && m_window->IsVisible()) PaintTip(0);
  return 1;
}

void CPPToolTip::RelayInput(Input input, POINT screen) {
  switch (input) {
    case kInputKey:
    case kInputNonClient:
    case kInputOtherButton:
      HideNow();
      break;
    case kInputLeftDown:
      if (IsCursorOver()) m_drawer.ClickAt(m_window->ScreenToClient(screen));
      HideNow();
      break;
    default:
      break;
  }
}

// ---- painting ------------------------------------------------------------------------------

void CPPToolTip::FrameBalloon(gfx::DC& dc, const gfx::Region& region) {
  // The frame is the region less its interior: the points that stay inside when moved by
  // the frame's width and height in every direction.
  gfx::Region inner = region;
  for (const POINT d : {POINT{m_frameWidth, 0}, POINT{-m_frameWidth, 0}, POINT{0, m_frameHeight}, POINT{0, -m_frameHeight}}) {
    gfx::Region moved = region;
    moved.Offset(d.x, d.y);
    inner.Combine(moved, gfx::RGN_AND);
  }
  const gfx::Region frame = gfx::Region::Combined(region, inner, gfx::RGN_DIFF);
  dc.FillRgn(frame, gfx::Brush::Solid(m_frameColor));
}

void CPPToolTip::PaintTip(int32_t t) {
  if (!m_window || !m_background || m_windowRect.right <= 0) return;
  t = std::min(t, 100);
  const int32_t bw = m_windowRect.right, bh = m_windowRect.bottom;
  const int32_t fw = bw + kShadowOffset, fh = bh + kShadowOffset;

  // A: the balloon with its text and frame.
  auto balloon = std::make_shared<gfx::Bitmap>(fw, fh, gfx::BitmapFormat::Rgb24);
  {
    gfx::CairoDC a(balloon);
    gfx::CairoDC background(m_background);
    a.BitBlt(0, 0, bw, bh, background, 0, 0, gfx::SRCCOPY);
    m_drawer.DrawHtmlInRect(a, m_shown.text, m_textRect);
    if (m_frameOn && m_frameWidth != 0 && m_frameHeight != 0) FrameBalloon(a, m_balloon);
  }
  // C: what lies under the window, darkened by the shadow, with the balloon blended in.
  auto composed = std::make_shared<gfx::Bitmap>(fw, fh, gfx::BitmapFormat::Rgb24);
  {
    gfx::CairoDC c(composed);
    if (!m_capture.IsNull()) {
      auto under = std::make_shared<gfx::Bitmap>(m_capture.Clone());
      gfx::CairoDC s(under);
      c.BitBlt(0, 0, fw, fh, s, 0, 0, gfx::SRCCOPY);
    } else {
      c.FillRgn(gfx::Region::FromRect(0, 0, fw, fh), gfx::Brush::Solid(m_window->FallbackBackground()));
    }
    gfx::Bitmap mask(bw, bh, gfx::BitmapFormat::Rgb24);
    mask.Fill(0xFFFFFF);
    {
      const int32_t e = (255 * (100 - kShadowDarkness) + 50) / 100;
      const int32_t g = e + (255 - e) * t / 100;
      auto maskRef = std::shared_ptr<gfx::Bitmap>(&mask, [](gfx::Bitmap*) {});
      gfx::CairoDC m(maskRef);
      m.FillRgn(m_balloon, gfx::Brush::Solid(RGB(g, g, g)));
    }
    CPPDrawManager& dm = m_drawer.GetDrawManager();
    dm.CastShadow(c, kShadowOffset, kShadowOffset, bw, bh, mask, true, kShadowBlur, kShadowBlur);
    gfx::CairoDC a(balloon);
    c.SelectClipRgn(&m_balloon);
    dm.BlendBlit(c, 0, 0, bw, bh, a, 0, 0, 100 - t);
    c.SelectClipRgn(nullptr);
  }
  m_window->Present(*composed);
}
