#include "render/background/decorations/MapScaleBar.h"

#include <cmath>
#include <cstdlib>

#include "foundation/KwProfile.h"
#include "foundation/KwWinApi.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/scalebar/KwScaleBar.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr double kNauticalMile = 1852.0;

bool NauticalMiles(int32_t styleWord) { return (styleWord >> 8) == 2; }
int32_t StyleOf(int32_t styleWord) { return styleWord & 0xFF; }
// n pixels at 96 dpi, in the target's pixels.
int32_t Px(int32_t n, int32_t dpi) { return n * dpi / 96; }

int32_t FirstDigit(const KwString& t) { return t.empty() ? 0 : int32_t(t[0] - u'0'); }

int32_t CountOfDigit(int32_t d, bool compact) {
  if (d <= 1) return 1;
  if (d == 2) return 2;
  if (compact) return d <= 4 ? 4 : d <= 6 ? 5 : 6;
  if (d <= 4) return d;
  return d <= 6 ? 5 : 10;
}

// The label factor and the value of one segment in the unit shown.
struct LabelUnits {
  double factor = 1, value = 0;
};

LabelUnits UnitsOf(const ScaleBarPass& p) {
  LabelUnits u;
  if (NauticalMiles(p.styleWord)) u.factor = p.unit == 0 ? 0.001 : p.unit == 2 ? 1000 : 1;
  u.value = p.unit == 0 ? p.step * 1000 : p.unit == 2 ? p.step / 1000 : p.step;
  return u;
}

// The label of `n` segments: one decimal below the unit, whole numbers otherwise.
KwString SegmentsLabel(const LabelUnits& u, int32_t n) {
  const double v = n * u.value * u.factor;
  if (u.factor < 1) return KwFormat(u"%.1f", v);
  return KwFormat(u"%d", int32_t(std::trunc(v + 0.5)));
}

const char16_t* UnitText(int32_t styleWord, int32_t unit, bool vertical) {
  if (NauticalMiles(styleWord)) return vertical ? u" NM" : u"NM";
  return unit == 0 ? u" mm" : unit == 1 ? u" m" : u" km";
}

gfx::Font BarFont(int32_t dpi, int32_t divisor, bool bold) {
  LOGFONTW lf = gfx::Stock::DefaultGuiFont().Log();
  int32_t h = -int32_t(std::abs(std::trunc(double(lf.lfHeight) * dpi / divisor)));
  if (h == 0) h = 1;
  lf.lfHeight = h;
  lf.lfWidth = 0;
  if (bold) lf.lfWeight = 900;
  return gfx::Font(lf);
}

void PaintWhite(gfx::DC& dc, int x0, int y0, int x1, int y1) {
  const gfx::Brush old = dc.SelectObject(gfx::Stock::WhiteBrush());
  dc.PatBlt(x0, y0, x1 - x0, y1 - y0, gfx::PATCOPY);
  dc.SelectObject(old);
}

// Ground length per pixel along a view extent of `pixels`.
double PerPixel(const VltPaint& paint, double pixels, int32_t dpi, bool nautical) {
  const double ground = pixels / dpi * 25.4 * paint.GetScale() / 1000;
  double perPixel = pixels > 0 ? ground / pixels : 0;
  if (nautical) perPixel /= kNauticalMile;
  return perPixel;
}

}  // namespace

int32_t ChooseScaleBarStep(int32_t style, double longest, int32_t& unit, double& step, int32_t& count) {
  // Beyond any map (or not a number) there is no round length to write.
  if (!(longest >= 0.001) || !std::isfinite(longest) || longest >= 1e12) return 0;
  unit = longest < 1 ? 0 : longest < 1000 ? 1 : 2;
  if (unit == 0) {
    const KwString t = KwFormat(u"%.0f", longest * 1000);
    count = CountOfDigit(FirstDigit(t), false);
    step = 0.001 * std::pow(10.0, double(t.size()) - 1);
    return 1;
  }
  const KwString t = KwFormat(u"%.0f", longest);
  step = std::pow(10.0, double(t.size()) - 1);
  const bool compact = style == 2 || style == 3;
  count = CountOfDigit(FirstDigit(t), compact);
  if (!compact && count == 1 && step >= 10) {
    count = 10;
    if (step == 1000) unit = 1;
    step /= 10;
  }
  return 1;
}

int32_t ScaleBarBackgroundMode() {
  return KwGetProfileInt(u"SystemEnvMgr", u"ScaleBarBk", 0) | KwGetProfileInt(u"ScaleBar", u"FillBk", 0);
}

COLORREF ScaleBar2Color(int32_t which) {
  if (which == 0) return COLORREF(KwGetProfileInt(u"ScaleBar2", u"LineColor", 0));
  if (which == 1) return COLORREF(KwGetProfileInt(u"ScaleBar2", u"TextColor", 0x800000));
  return COLORREF(KwGetProfileInt(u"ScaleBar2", u"FillColor", 0));
}

void DrawMapScaleBar(VltPaint& paint, int32_t style, int32_t force) {
  VltDispMode* mode = paint.GetDispMode();
  const int32_t bar = mode ? mode->Block()[DispModeBlockAt::ScaleBar2] : 0;
  if (!force && (paint.CheckCancel() || !mode || paint.IsLayersOnly() || bar == 0)) return;
  if (!paint.GetDC()) return;
  const int32_t word = style | (bar << 8);
  if (KwGetProfileInt(u"SystemEnvMgr", u"ScaleBarV", 0) != 0)
    DrawVerticalScaleBar(paint, word, paint.GetDeviceRect());
  else
    DrawHorizontalScaleBar(paint, word, paint.GetDeviceRect());
}

void DrawHorizontalScaleBar(VltPaint& paint, int32_t styleWord, const _FRECT& view) {
  gfx::DC* dc = paint.GetDC();
  if (!dc) return;
  const int32_t dpi = paint.GetLogicalDpi(), style = StyleOf(styleWord);
  const bool compact = style == 2 || style == 3;
  const double W = view.maxx - view.minx;
  ScaleBarPass pass;
  pass.styleWord = styleWord;
  pass.dpi = dpi;
  pass.perPixel = PerPixel(paint, W, dpi, NauticalMiles(styleWord));
  RECT& box = pass.box;
  if (compact) {
    box.left = int32_t(view.minx + Px(60, dpi));
    box.right = int32_t(view.minx + Px(style == 2 ? 180 : 120, dpi));
    box.top = int32_t(view.maxy - Px(56, dpi));
    box.bottom = box.top + Px(36, dpi);
  } else {
    box.left = int32_t(view.minx + int32_t(W) / 4);
    box.right = int32_t(view.maxx - int32_t(W) / 4);
    box.bottom = int32_t(view.maxy - Px(14, dpi));
    box.top = box.bottom - Px(38, dpi);
  }
  if (!ChooseScaleBarStep(style, (box.right - box.left) * pass.perPixel, pass.unit, pass.step, pass.count)) return;

  pass.bk = ScaleBarBackgroundMode();
  if (compact) {
    // The compact bars hold one or two segments.
    const int32_t w = box.right - box.left;
    if (pass.count >= 10 || pass.count % 2 == 1) {
      pass.step *= pass.count;
      pass.count = 1;
    } else if (pass.count > 2) {
      pass.step *= pass.count / 2;
      pass.count = 2;
    }
    box.left = int32_t(view.minx + Px(style == 2 ? 64 : 12, dpi));
    box.right = box.left + w;
    pass.bk = 1;
  }
  if (pass.bk == 2 && !paint.IsPrinting() && dc->GetDeviceCaps(gfx::LOGPIXELSX) >= 300) pass.bk = 0;

  const gfx::Font oldFont = dc->SelectObject(BarFont(dpi, KwGetDpi() > 0 ? KwGetDpi() : 96, style != 2));
  const int32_t penWidth = KwRound(0.15 * dpi / 25.4);
  auto barPen = [&](COLORREF c) {
    gfx::LogBrush b;
    b.style = gfx::BS_SOLID;
    b.color = c;
    return gfx::Pen::CreateExt(gfx::PS_GEOMETRIC | gfx::PS_ENDCAP_FLAT, penWidth, b);
  };
  if (pass.bk == 0) {
    ScaleBarPass halo = pass;
    halo.dx = halo.dy = -1;
    dc->SelectObject(barPen(0xFFFFFF));
    dc->SetTextColor(0xFFFFFF);
    DrawHorizontalScaleBarAt(paint, halo);
    dc->SelectObject(gfx::Stock::BlackPen());
  }
  dc->SetTextColor(style == 2 ? 0 : ScaleBar2Color(1));
  dc->SelectObject(barPen(ScaleBar2Color(0)));
  DrawHorizontalScaleBarAt(paint, pass);
  dc->SelectObject(oldFont);
  dc->SelectObject(gfx::Stock::BlackPen());
  dc->SetTextColor(0);
}

void DrawHorizontalScaleBarAt(VltPaint& paint, const ScaleBarPass& p) {
  gfx::DC& dc = *paint.GetDC();
  const int32_t style = StyleOf(p.styleWord);
  const bool compact = style == 2 || style == 3;
  const LabelUnits u = UnitsOf(p);
  const int32_t tick = p.dpi * 5 / 96;
  const int32_t boxWidth = p.box.right - p.box.left;
  bool narrow = boxWidth < dc.GetDeviceCaps(gfx::LOGPIXELSX) * 128 / 96;
  const KwString total = SegmentsLabel(u, p.count);
  const SIZE te = dc.GetTextExtent(total);
  const int32_t xa = p.box.left + tick;
  const int32_t xb = int32_t(xa + p.step * p.count / p.perPixel + 0.5);
  const int32_t midY = (p.box.top + p.box.bottom + te.cy) / 2;
  const SIZE ze = dc.GetTextExtent(u"0");

  if (compact) {
    const int32_t x0 = xa - ze.cx, x1 = xb + p.dx + ze.cx + 4 + (style == 2 ? 2 * ze.cx : 0);
    const int32_t y0 = midY - tick - ze.cy / 2, y1 = midY + tick + ze.cy * 6 / 5;
    KwGdiContext* gp = paint.GetGdiContext();
    if ((paint.IsPrinting() && p.dpi >= 300) || !gp) {
      PaintWhite(dc, x0, y0, x1, y1);
    } else {
      const gfx::GpBrush veil = gfx::GpBrush::Solid(0x80FFFFFF);
      gp->FillRectangleWith(&veil, x0, y0, x1 - x0, y1 - y0);
    }
  } else if (p.bk != 0) {
    PaintWhite(dc, xa - ze.cx, midY - te.cy - tick - ze.cy / 2, xb + p.dx + 3 * ze.cx + 4, midY + tick + ze.cy / 2);
  }

  const bool longSegments = p.step / p.perPixel > te.cx;
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(ScaleBar2Color(2)));
  KwScaleBar::DrawBarStyle(style, xa + p.dx, midY + p.dy, dc, p.count, p.step, p.perPixel, tick, longSegments ? 1 : 0);
  dc.SelectObject(oldBrush);

  dc.SetBkMode(gfx::TRANSPARENT);
  const int32_t y = compact ? midY + te.cy / 5 + tick + p.dy : midY - te.cy - tick + p.dy;
  const KwString unit = UnitText(p.styleWord, p.unit, false);
  if (style == 3) {
    const KwString text = total + unit;
    dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
    dc.TextOut((xb + xa - dc.GetTextExtent(text).cx) / 2, y, text);
    return;
  }
  dc.SetTextAlign(gfx::TA_RIGHT | gfx::TA_TOP);
  dc.TextOut(xb + p.dx + 2, y, total);
  dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  dc.TextOut(xb + p.dx + 2, y, unit);
  if ((p.count + 2) * dc.GetTextExtent(unit).cx > boxWidth) narrow = true;
  dc.TextOut(xa + p.dx - 2, y, u"0");
  if (!longSegments || narrow) return;
  dc.SetTextAlign(gfx::TA_CENTER | gfx::TA_TOP);
  for (int32_t i = 1; i < p.count; ++i) {
    if (p.count == 10 && i != 5) continue;
    dc.TextOut(int32_t(xa + p.step * i / p.perPixel + 0.5) + p.dx, y, SegmentsLabel(u, i));
  }
  dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
}

void DrawVerticalScaleBar(VltPaint& paint, int32_t styleWord, const _FRECT& view) {
  gfx::DC* dc = paint.GetDC();
  if (!dc) return;
  const int32_t dpi = paint.GetLogicalDpi();
  const double H = view.maxy - view.miny;
  ScaleBarPass pass;
  pass.styleWord = styleWord;
  pass.dpi = dpi;
  pass.perPixel = PerPixel(paint, H, dpi, NauticalMiles(styleWord));
  pass.box.left = int32_t(view.minx + Px(4, dpi));
  pass.box.right = pass.box.left + int32_t(view.maxx - view.minx) / 4;
  pass.box.bottom = int32_t(view.maxy - Px(24, dpi));
  pass.box.top = pass.box.bottom - Px(28, dpi);
  if (!ChooseScaleBarStep(StyleOf(styleWord), (int32_t(H) / 2) * pass.perPixel, pass.unit, pass.step, pass.count))
    return;
  const gfx::Font oldFont = dc->SelectObject(BarFont(dpi, 96, true));
  dc->SetTextColor(ScaleBar2Color(1));
  dc->SelectObject(gfx::Pen::Create(gfx::PS_SOLID, KwRound(0.15 * dpi / 25.4), ScaleBar2Color(0)));
  DrawVerticalScaleBarAt(paint, pass);
  dc->SelectObject(oldFont);
  dc->SelectObject(gfx::Stock::BlackPen());
  dc->SetTextColor(0);
}

void DrawVerticalScaleBarAt(VltPaint& paint, const ScaleBarPass& p) {
  gfx::DC& dc = *paint.GetDC();
  const LabelUnits u = UnitsOf(p);
  const int32_t tick = p.dpi * 5 / 96;
  const KwString total = SegmentsLabel(u, p.count);
  const SIZE te = dc.GetTextExtent(total);
  const int32_t yBottom = p.box.bottom - tick;
  const int32_t x = p.box.left + te.cy + tick, blockWidth = tick * 3 / 2;
  int32_t previous = yBottom;
  for (int32_t i = 1; i <= p.count; ++i) {
    const int32_t yi = int32_t(yBottom - p.step * i / p.perPixel + 0.5);
    dc.SelectObject(i % 2 ? gfx::Stock::BlackBrush() : gfx::Stock::WhiteBrush());
    dc.Rectangle(x, yi - 1, x + blockWidth, previous);
    previous = yi;
  }
  dc.SelectObject(gfx::Stock::WhiteBrush());
  const int32_t yTop = int32_t(yBottom - p.step * p.count / p.perPixel + 0.5);
  dc.SetBkMode(gfx::TRANSPARENT);
  dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  dc.TextOut(x - te.cx / 2, yTop - te.cy - 2, total + UnitText(p.styleWord, p.unit, true));
}
