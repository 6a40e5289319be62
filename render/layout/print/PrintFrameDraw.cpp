// Drawing of the frame round a printed map: inner and outer lines, the twelve frame texts
// and the corner coordinates, in device pixels at the device's resolution.
#include <cmath>
#include <vector>

#include "foundation/KwCharClass.h"
#include "foundation/KwNumFormat.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/print/FrameText.h"
#include "render/layout/print/PrintFrameText.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr uint8_t kDefaultCharset = 1;  // the character set that lets the face decide

int Px(double mm, int dpi) { return KwRound(mm / kMmPerInch * dpi); }

struct DeviceRect {
  int left, top, right, bottom;
};

void StrokeRect(gfx::DC& dc, const DeviceRect& r, const ArcPen& pen, int dpi) {
  const gfx::Pen previous = dc.SelectObject(pen.CreateGdiPen(dpi));
  dc.MoveTo(r.left, r.top);
  dc.LineTo(r.left, r.bottom);
  dc.LineTo(r.right, r.bottom);
  dc.LineTo(r.right, r.top);
  dc.LineTo(r.left, r.top);
  dc.SelectObject(previous);
}

// Offsets of a text box from its anchor point, along and across the writing direction.
void AnchorOffsets(int anchor, int w, int h, bool vertical, int& dx, int& dy) {
  if (!vertical) {
    dx = (anchor & 1) ? w / 2 : (anchor & 2) ? w : 0;
    dy = (anchor & 4) ? h / 2 : (anchor & 8) ? h : 0;
  } else {
    dx = (anchor & 1) ? w / 2 : (anchor & 2) ? 0 : w;
    dy = (anchor & 4) ? h : (anchor & 8) ? h : 2 * h;
  }
}

// Extra width the spacing adds after each character but the last.
double ExtraSpacing(KwStringView text, double spacing) {
  if (text.empty()) return 0;
  double extra = 0;
  for (char16_t ch : text) extra += KwIsFullWidth(ch) ? spacing : spacing / 2;
  return extra - (KwIsFullWidth(text.back()) ? spacing : spacing / 2);
}

}  // namespace

double FixedPitchTextWidth(KwStringView text, double step, double spacing) {
  if (text.empty()) return 0;
  double width = 0;
  for (char16_t ch : text) width += KwIsFullWidth(ch) ? step : step / 2;
  return width - (KwIsFullWidth(text.back()) ? spacing : spacing / 2);
}

void PrintFrame::DrawFrameText(gfx::DC& dc, int dpi, KwStringView text, int x, int y, const LOGFONTW& font,
                               const FontExtension& size, COLORREF /*color*/, double angle, int anchor,
                               bool vertical) const {
  dc.SetBkMode(gfx::TRANSPARENT);
  LOGFONTW lf = font;
  const bool fixed = (size.FontFlag & 1) != 0;
  lf.lfQuality = gfx::PROOF_QUALITY;
  lf.lfCharSet = kDefaultCharset;
  lf.lfHeight = int32_t(size.FontHeight / kMmPerInch * dpi * 96 / 72);
  lf.lfWidth = int32_t(size.FontWidth / 2 / kMmPerInch * dpi * 96 / 72);
  const double spacing = size.FontPitch / kMmPerInch * dpi;
  const double step = fixed ? (size.FontPitch + size.FontWidth) / kMmPerInch * dpi : spacing;

  LOGFONTW at = lf;
  if (!vertical) {
    lf.lfEscapement = lf.lfOrientation = KwRound(angle * 10);
  } else {
    at.SetFaceName(u"@" + lf.FaceName());
    angle -= 90;
    lf.lfEscapement = lf.lfOrientation = KwRound(angle * 10);
    angle -= 90;
    at.lfEscapement = at.lfOrientation = KwRound(angle * 10);
  }
  const double rad = M_PI * angle / 180;
  const double s = std::sin(rad), c = std::cos(rad);
  const int h = std::abs(lf.lfHeight);
  const gfx::Font plain(lf), upright(at);
  const gfx::Font previous = dc.SelectObject(plain);
  const uint32_t previousAlign = dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  // The "@" face is selected only around the calls that write.
  const auto writing = [&](auto&& draw) {
    if (vertical) dc.SelectObject(upright);
    draw();
    if (vertical) dc.SelectObject(plain);
  };
  const auto origin = [&](int w, int hh, int& x0, int& y0) {
    int dx = 0, dy = 0;
    AnchorOffsets(anchor, w, hh, vertical, dx, dy);
    x0 = x + KwRound(-c * dx - s * dy) - (vertical ? h : 0);
    y0 = y + KwRound(s * dx - c * dy);
  };

  if (text.find(u"\\n") != KwStringView::npos) {
    KwString lines;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
        lines += u"\r\n";
        ++i;
      } else {
        lines.push_back(text[i]);
      }
    }
    RECT box{0, 0, 0, 0};
    dc.DrawText(lines, box, gfx::DT_CALCRECT);
    int x0 = 0, y0 = 0;
    origin(box.right - box.left, box.bottom - box.top, x0, y0);
    RECT target{x0, y0, x0 + (box.right - box.left), y0 + (box.bottom - box.top)};
    writing([&] { dc.DrawText(lines, target, 0); });
  } else {
    int w = 0;
    if (fixed) w = int(FixedPitchTextWidth(text, step, spacing));
    else w = int(dc.GetTextExtent(text).cx + ExtraSpacing(text, spacing));
    int x0 = 0, y0 = 0;
    origin(w, h, x0, y0);
    if (step != 0) {
      double px = x0, py = y0;
      for (size_t i = 0; i < text.size(); ++i) {
        const KwStringView ch = text.substr(i, 1);
        writing([&] { dc.TextOut(int(px), int(py), ch); });
        double a = 0;
        if (KwIsFullWidth(text[i])) {
          a = fixed ? step : dc.GetTextExtent(ch).cx + step;
        } else {
          const bool nextHalf = i + 1 < text.size() && !KwIsFullWidth(text[i + 1]);
          a = nextHalf ? step / 2 : step;
          if (!fixed) a += dc.GetTextExtent(ch).cx;
        }
        px = int(px + c * a);
        py = int(py - s * a);
      }
    } else {
      writing([&] { dc.TextOut(x0, y0, text); });
    }
  }
  dc.SetTextAlign(previousAlign);
  dc.SelectObject(previous);
}

int PrintFrame::Draw(gfx::DC& dc, const _FRECT& mapRect, int dpi, VltMgr* document, const _FPOINT corners[4],
                     double scale, const char16_t* title) const {
  const PrintFrameInfo& f = Info;
  const DeviceRect r1{KwRound(mapRect.minx), KwRound(mapRect.miny), KwRound(mapRect.maxx), KwRound(mapRect.maxy)};
  const DeviceRect r2{KwRound(mapRect.minx - f.FrameInSpace.minx / kMmPerInch * dpi),
                      KwRound(mapRect.miny - f.FrameInSpace.miny / kMmPerInch * dpi),
                      KwRound(mapRect.maxx + f.FrameInSpace.maxx / kMmPerInch * dpi),
                      KwRound(mapRect.maxy + f.FrameInSpace.maxy / kMmPerInch * dpi)};
  const double m = dpi * 0.03937007874015748;
  const COLORREF previousColor = dc.GetTextColor();
  const gfx::BkMode previousBk = dc.GetBkMode();

  if (f.FrameInFlag) StrokeRect(dc, r1, f.FrameInPen, dpi);
  if (f.FrameOutFlag) StrokeRect(dc, r2, f.FrameOutPen, dpi);
  dc.SetBkMode(gfx::TRANSPARENT);

  const int midX = (r2.left + r2.right) / 2, midY = (r2.top + r2.bottom) / 2;
  const struct {
    double x, y;
    int anchor, angle;
  } place[PrintFrameInfo::kTextCount] = {
      {double(r2.left), r2.top - m, 8, 0},      {double(midX), r2.top - m, 9, 0},
      {double(r2.right), r2.top - m, 10, 0},    {double(r2.left), r2.bottom + m, 0, 0},
      {double(midX), r2.bottom + m, 1, 0},      {double(r2.right), r2.bottom + m, 2, 0},
      {r2.left - m, double(r2.top), 10, 90},    {r2.left - m, double(midY), 9, 90},
      {r2.left - m, double(r2.bottom), 8, 90},  {r2.right + m, double(r2.top), 2, 90},
      {r2.right + m, double(midY), 1, 90},      {r2.right + m, double(r2.bottom), 0, 90},
  };
  for (int i = 0; i < PrintFrameInfo::kTextCount; ++i) {
    const PrintFrameText& t = f.Texts[size_t(i)];
    if (!t.Disp || t.Text.empty()) continue;
    dc.SetTextColor(t.Color);
    const KwString text = ExpandFrameText(t.Text, document, scale, title);
    LOGFONTW font = t.Font;
    bool vertical = false;
    const KwString face = font.FaceName();
    if (!face.empty() && face[0] == u'@') {
      font.SetFaceName(face.substr(1));
      vertical = true;
    }
    DrawFrameText(dc, dpi, text, int(place[i].x), int(place[i].y), font, t.Size, t.Color, place[i].angle,
                  place[i].anchor, vertical && i >= 6);
  }

  VltLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  if (f.CoordFlag && layer && corners) {
    dc.SetBkMode(gfx::TRANSPARENT);
    dc.SetTextColor(f.CoordColor);
    const int gap = Px(f.CoordSpace, dpi);
    FontExtension size;
    size.Size = FontExtension::kInUse;
    size.FontFlag = 0;
    size.FontHeight = std::abs(f.CoordFont.lfHeight) * kMmPerInch / 96;
    size.FontWidth = size.FontHeight / 2;
    size.FontPitch = 0.2;
    const KwString format = KwFormat(u"%%.%df %%.%df", f.Mantissa, f.Mantissa);
    const struct {
      int t1x, t1y, t1anchor;
      int t2x, t2y, t2anchor;
    } corner[4] = {
        {r1.left, r1.bottom + gap, 6, r1.left - gap, r1.bottom, 6},
        {r1.left, r1.top - gap, 4, r1.left - gap, r1.top, 6},
        {r1.right, r1.top - gap, 4, r1.right + gap, r1.top, 4},
        {r1.right, r1.bottom + gap, 6, r1.right + gap, r1.bottom, 4},
    };
    for (int i = 0; i < 4; ++i) {
      _FPOINT p = corners[i];
      if (f.Km) {
        p.x /= 1000;
        p.y /= 1000;
      }
      KwString text, t1, t2;
      if (!layer->FormatPoint(p, text, format.c_str()) || !SplitPointText(text, t1, t2)) continue;
      if (!layer->IsDegree()) {
        std::swap(t1, t2);
        if (f.F3) {
          t1 = KwFormatDouble(KwParseDouble(t1.c_str()), f.Mantissa);
          t2 = KwFormatDouble(KwParseDouble(t2.c_str()), f.Mantissa);
        }
      }
      DrawFrameText(dc, dpi, t1, corner[i].t1x, corner[i].t1y, f.CoordFont, size, f.CoordColor, 90,
                    corner[i].t1anchor, false);
      DrawFrameText(dc, dpi, t2, corner[i].t2x, corner[i].t2y, f.CoordFont, size, f.CoordColor, 0,
                    corner[i].t2anchor, false);
    }
  }
  dc.SetTextColor(previousColor);
  dc.SetBkMode(previousBk);
  return 1;
}
