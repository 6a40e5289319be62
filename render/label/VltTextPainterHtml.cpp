// HTML labels: the text is laid out by the HTML drawer with a style sheet made from the
// label font, turned through the device context's world transform, and an HTML table may
// get a call-out tail pointing at the labelled place.
#include <cmath>
#include <cstdlib>

#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "geometry/fit/KwMatrix3.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "render/label/HtmlLabelDrawer.h"
#include "render/label/VltTextPainter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kTailFill = 0x80FFFFFF;
constexpr uint32_t kTailOutline = 0xC0000000;

// The tail colour: the first bgcolor="#..." of the text as ARGB (alpha 0x80 when it gives
// none), else translucent white.
uint32_t TailColour(KwStringView text) {
  const size_t at = text.find(u"bgcolor=\"#");
  if (at == KwStringView::npos) return kTailFill;
  KwString rest(text.substr(at + 10, 16));  // eight digits and what follows them
  uint32_t v = KwHexToInt(rest.c_str());
  if ((v >> 24) == 0) v |= 0x80000000u;
  return v;
}

}  // namespace

int VltTextPainter::DrawHtmlBlock(gfx::DC& dc, POINT anchor, KwStringView text, const LOGFONTW& font, double angle,
                                  int32_t align, int32_t draw, POINT quad[4], int32_t htmlMode,
                                  const double* heightOverride) {
  const bool table = (htmlMode & 2) && text.find(u"<table") != KwStringView::npos;
  const double res = dpi > 0 ? dpi : 96;

  LOGFONTW lf = font;
  lf.lfWidth = 0;
  double points = std::abs(lf.lfHeight) * 72.0 / res;
  if (heightOverride && *heightOverride != 0) {
    const double v = std::fabs(*heightOverride);
    lf.lfHeight = static_cast<int32_t>(-v * 96 / res);
    points = v * 72 / res;
  }
  KwString css;
  BuildLabelCss(css, points, lf.FaceName(), dc.GetTextColor());
  css += htmlCss;

  std::unique_ptr<HtmlLabelDrawer> drawer = HtmlLabelDrawer::Create();
  SIZE size{};
  if (drawer) {
    drawer->SetDpi(static_cast<int>(res));
    drawer->SetDefaultFont(lf);
    drawer->SetCssStyles(css);
    drawer->SetLineHeightFactor(KwGetProfileDouble(u"SystemEnvMgr", u"HtmlHeightLineFactor", 1.0));
    HtmlDrawerStyle* style = drawer->GetDefaultStyle();
    if (style) {
      style->bkMode = dc.GetBkMode();
      style->bkColor = dc.GetBkColor();
    }
    size = drawer->DrawHtml(dc, text, RECT{}, HtmlLabelDrawer::kMeasureOnly | HtmlLabelDrawer::kUseDefaultFont);
  }
  int W = size.cx;
  const int H = size.cy;
  if (angle != 0) W = static_cast<int>(W * 1.05) + 2;

  const int xo = (align & kLabelAlignCenter) ? W / 2 : (align & kLabelAlignRight) ? W : 0;
  const int yo = (align & kLabelAlignMiddle) ? H / 2 : (align & kLabelAlignBottom) ? H : 0;
  double s = 0, c = 1;
  if (angle != 0) {
    s = std::sin(angle * kPi / 180);
    c = std::cos(angle * kPi / 180);
  }
  const double tx = anchor.x - (xo * c + yo * s), ty = anchor.y - (yo * c - xo * s);
  KwMatrix3 rotation, translation, m;
  rotation.SetRotation(-angle * kPi / 180);
  translation.SetTranslation(tx, ty);
  KwMatrix3::Multiply(rotation, m, translation);

  if (!draw) {
    if (quad) {
      quad[0] = m.ApplyRound(0, H);
      quad[1] = m.ApplyRound(0, 0);
      quad[2] = m.ApplyRound(W, 0);
      quad[3] = m.ApplyRound(W, H);
    }
    return 1;
  }
  if (!drawer) return 1;
  constexpr int kDraw = HtmlLabelDrawer::kUseDefaultFont;

  if (angle != 0) {
    const int saved = dc.SaveDC();
    dc.SetWorldTransform(gfx::Xform{c, -s, s, c, tx, ty});
    drawer->DrawHtml(dc, text, RECT{0, 0, W, H}, kDraw);
    dc.RestoreDC(saved);
    return 1;
  }

  RECT r{anchor.x - xo, anchor.y - yo, anchor.x - xo + W, anchor.y - yo + H};
  if (table) {
    const POINT tip = calloutFlag >= 1 ? calloutAnchor : anchor;
    const int tw = static_cast<int>(24 * res / 96), tl = static_cast<int>(16 * res / 96);
    int mx = 0, my = 0;
    bool tail = true;
    switch (align & 0xFFF) {
      case 0:
        mx = tl, my = tl;
        break;
      case 1:
        my = tl;
        break;
      case 2:
        mx = -tl, my = tl;
        break;
      case 4:
        mx = tl;
        break;
      case 6:
        mx = -tl;
        break;
      case 8:
        mx = tl, my = -tl;
        break;
      case 9:
        my = -tl;
        break;
      case 10:
        mx = -tl, my = -tl;
        break;
      default:
        tail = false;
    }
    if (tail) {
      r.left += mx;
      r.right += mx;
      r.top += my;
      r.bottom += my;
      const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      POINT b1, b2;
      switch (align & 0xFFF) {
        case 0:
          b1 = {r.left, r.top}, b2 = {r.left + tw, r.top};
          break;
        case 1:
          b1 = {cx - tw / 2, r.top}, b2 = {cx + tw / 2, r.top};
          break;
        case 2:
          b1 = {r.right - 1, r.top}, b2 = {r.right - tw - 1, r.top};
          break;
        case 4:
          b1 = {r.left, cy - tw / 2}, b2 = {r.left, cy + tw / 2};
          break;
        case 6:
          b1 = {r.right - 1, cy - tw / 2}, b2 = {r.right - 1, cy + tw / 2};
          break;
        case 8:
          b1 = {r.left, r.bottom - 1}, b2 = {r.left + tw, r.bottom - 1};
          break;
        case 9:
          b1 = {cx - tw / 2, r.bottom - 1}, b2 = {cx + tw / 2, r.bottom - 1};
          break;
        default:
          b1 = {r.right - 1, r.bottom - 1}, b2 = {r.right - tw - 1, r.bottom - 1};
          break;
      }
      const POINT pts[4] = {tip, b1, b2, tip};
      const uint32_t fill = TailColour(text);
      const int pw = static_cast<int>(2 * res / 96);
      if (gdip) {
        const auto brush = CreateGdipSolidBrush(fill);
        const auto pen = CreateGdipPen(kTailOutline, static_cast<float>(pw), 0);
        gdip->FillPolygonWith(brush.get(), pts, 4);
        gdip->DrawPolylineWith(pen.get(), pts, 4);
      } else {
        // The fill colour is ARGB (as HTML writes it); the device brush takes its RGB.
        const COLORREF rgb = RGB((fill >> 16) & 0xFF, (fill >> 8) & 0xFF, fill & 0xFF);
        gfx::LogBrush black;
        black.style = gfx::BS_SOLID;
        black.color = 0;
        const gfx::Pen oldPen = dc.SelectObject(gfx::Pen::CreateExt(gfx::PS_GEOMETRIC | gfx::PS_SOLID, pw, black));
        const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(rgb));
        dc.Polygon(pts, 4);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
      }
    }
  }
  drawer->DrawHtml(dc, text, r, kDraw);
  return 1;
}
