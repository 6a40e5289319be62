#include "graphics/scalebar/KwScaleBar.h"

#include <cmath>
#include <string>

#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "platform/KwNumText.h"
#include "platform/gfx/DC.h"

using namespace gfx;

namespace {

constexpr const char16_t* kSection = u"ScaleBar";

// (int) of a double, kept inside a range where pixel arithmetic stays defined; settings
// such as a very large forced segment count must not make the cast undefined.
int ToInt(double v) {
  if (!(v > -1e9)) return v != v ? 0 : -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(v);
}

// The leading integer of a piece, as wtol reads it (sign, then digits; the rest ignored).
long LeadingInteger(KwStringView piece) {
  size_t i = 0;
  while (i < piece.size() && (piece[i] == u' ' || piece[i] == u'\t')) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) negative = piece[i++] == u'-';
  int64_t v = 0;
  for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i)
    if (v < 100000000000LL) v = v * 10 + (piece[i] - u'0');
  return static_cast<long>(negative ? -v : v);
}

// Segment count of a bar whose printed length starts with `digit`.
int CountOfLeadingDigit(char digit) {
  const int d = digit - '0';
  if (d <= 1) return 1;
  if (d <= 4) return d;
  if (d <= 6) return 5;
  return 10;
}

}  // namespace

KwScaleBar::KwScaleBar() {
  KwString text;
  m_textColor = ParseColor(KwGetProfileString(text, kSection, u"TextColor", u"").c_str());
  m_lineColor = ParseColor(KwGetProfileString(text, kSection, u"LineColor", u"").c_str());
  m_bkColor = KwGetProfileColor(kSection, u"BkColor", 0xFFFFFFFF);
  m_transparent = KwGetProfileInt(kSection, u"TP", 0);
  m_mode = KwGetProfileInt(kSection, u"Mode", 0);
  m_digit = KwGetProfileInt(kSection, u"NDIGIT", 0);
  m_maxStretch = KwGetProfileDouble(kSection, u"MaxScf", 1.2);
  m_font.SetFaceName(u"Arial");
  m_font.lfWeight = FW_NORMAL;
  m_font.lfCharSet = 128;        // Shift_JIS
  m_font.lfOutPrecision = 3;     // stroke precision
  m_font.lfClipPrecision = 2;    // stroke clipping
  m_font.lfQuality = DRAFT_QUALITY;
  m_font.lfPitchAndFamily = 0x31;  // Swiss family, fixed pitch
}

COLORREF KwScaleBar::ParseColor(const char16_t* text) {
  static constexpr KwStringView kSeparators = u"RGB(),;:/ \t\r\n";
  const KwStringView s = text ? KwStringView(text) : KwStringView();
  uint8_t channels[3] = {0, 0, 0};
  int found = 0;
  size_t i = 0;
  while (found < 3 && i < s.size()) {
    while (i < s.size() && kSeparators.find(s[i]) != KwStringView::npos) ++i;
    const size_t start = i;
    while (i < s.size() && kSeparators.find(s[i]) == KwStringView::npos) ++i;
    if (i > start) channels[found++] = static_cast<uint8_t>(LeadingInteger(s.substr(start, i - start)) & 0xFF);
  }
  return RGB(channels[0], channels[1], channels[2]);
}

void KwScaleBar::ChooseSegments(double length, int& unitClass, double& segmentLength, int& segmentCount) {
  // A zero scale upstream gives an infinite or absurd length: no bar rather than a label of
  // hundreds of digits.
  if (!(length >= 0.001) || !(length < 1e12)) {
    m_enabled = 0;
    return;
  }
  unitClass = length < 1 ? kMillimetres : length < 1000 ? kMetres : kKilometres;
  if (length >= 1) {
    const std::string printed = KwDoubleToText(length, 'f', 0);
    int n = CountOfLeadingDigit(printed[0]);
    double s = std::pow(10.0, static_cast<double>(printed.size() - 1));
    if (m_digit > 0) {
      n = m_digit;
    } else if (n == 1 && s >= 10) {
      n = 10;
      if (s == 1000) unitClass = kMetres;
      s /= 10;
    }
    segmentCount = n;
    segmentLength = s;
  } else {
    const std::string printed = KwDoubleToText(length * 1000, 'f', 0);
    segmentCount = CountOfLeadingDigit(printed[0]);
    segmentLength = 0.001 * std::pow(10.0, static_cast<double>(printed.size() - 1));
  }
  m_enabled = 1;
}

void KwScaleBar::DrawInRect(DC& dc, RECT& rect, double p, int dpi, const Brush* labelBrush) {
  if (!m_enabled) return;
  const int w = rect.right - rect.left;
  int unitClass = kMetres, n = 0;
  double s = 0;
  ChooseSegments(w * p, unitClass, s, n);
  if (!m_enabled) return;
  auto barWidth = [&] { return ToInt(n * s / p + dpi * 16 / 96); };
  int b = barWidth();
  if (m_digit > 0) {
    // A forced segment count may overshoot the rectangle by far: shrink the length until the
    // bar stretches the rectangle by no more than MaxScf.
    for (int pass = 0; pass < 100 && m_enabled; ++pass) {
      const double r = static_cast<double>(b) / w;
      if (r > m_maxStretch) {
        ChooseSegments(w * p / r, unitClass, s, n);
        b = barWidth();
      }
    }
  }
  rect.left += (w - b) / 2;
  rect.right -= (w - b) / 2;
  DrawBar(dc, rect, unitClass, s, n, p, dpi, labelBrush);
}

void KwScaleBar::DrawBar(DC& dc, RECT& rect, int unitClass, double s, int n, double p, int dpi,
                         const Brush* labelBrush) {
  if (!m_enabled) return;
  const int m = dpi * 5 / 96;
  LOGFONTW font = m_font;
  font.lfHeight = -2 * m;
  const Font oldFont = dc.SelectObject(Font(font));
  const COLORREF oldTextColor = dc.SetTextColor(m_textColor);

  const double v = unitClass == kKilometres ? s / 1000 : unitClass == kMillimetres ? s * 1000 : s;
  LogBrush penBrush;
  penBrush.style = BS_SOLID;
  penBrush.color = m_lineColor;
  const int penWidth = static_cast<int>(dpi * (0.3 / 25.4) + 0.5);
  const Pen oldPen = dc.SelectObject(Pen::CreateExt(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_SOLID, penWidth, penBrush));

  const KwString total = KwFormat(u"%d", ToInt(n * v));
  const KwString unit = unitClass == kKilometres ? u"km" : unitClass == kMillimetres ? u"mm" : u"m";
  const SIZE t = dc.GetTextExtent(total), u = dc.GetTextExtent(unit), z = dc.GetTextExtent(u"0");

  int x0 = rect.left + m;
  int x1 = ToInt(x0 + s * n / p + 0.5);
  const int shift = (x0 + x1 + u.cx) / 2 - (rect.left + rect.right) / 2;
  x0 -= shift;
  x1 -= shift;
  const int y = (rect.top + rect.bottom + t.cy) / 2;

  const Brush oldBrush = dc.SelectObject(Stock::BlackBrush());
  if (labelBrush) {
    const int left = x0 - z.cx, right = x1 + z.cx / 2 + u.cx + dpi * 4 / 96;
    const int top = y - t.cy - m - z.cy / 2, bottom = y + m + z.cy / 2;
    dc.SelectObject(*labelBrush);
    dc.PatBlt(left, top, right - left, bottom - top, PATCOPY);
    dc.SelectObject(Stock::BlackBrush());
  } else if (m_transparent == 0 && m_bkColor != 0xFFFFFFFF) {
    dc.SelectObject(Brush::Solid(m_bkColor));
    dc.PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    dc.SelectObject(Stock::BlackBrush());
  }

  const int fine = t.cx < s / p / 2;
  DrawBarStyle(m_mode, x0, y, dc, n, s, p, m, fine);

  const BkMode oldBkMode = dc.SetBkMode(TRANSPARENT);
  const uint32_t oldAlign = dc.GetTextAlign();
  const int xe = ToInt(x0 + s * n / p + 0.5);
  dc.SetTextAlign(TA_RIGHT | TA_TOP);
  dc.TextOut(xe + z.cx / 2, y - t.cy - m, total);
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  dc.TextOut(xe + 2 + z.cx / 2, y - t.cy - m, unit);
  dc.TextOut(x0 - z.cx / 2, y - t.cy - m, u"0");
  if (fine) {
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    for (int i = 1; i < n; ++i) {
      if (n == 10 && i != 5) continue;
      const KwString label = KwFormat(u"%d", ToInt(i * v + 0.5));
      const SIZE e = dc.GetTextExtent(label);
      dc.TextOut(ToInt(x0 + s * i / p + 0.5), y - e.cy - m, label);
    }
  }
  dc.SetTextAlign(oldAlign);
  dc.SetBkMode(oldBkMode);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldFont);
  dc.SetTextColor(oldTextColor);
}

void KwScaleBar::DrawBarStyle(int mode, int x0, int y, DC& dc, int n, double s, double p, int m, int fine) {
  auto xAt = [&](int i) { return ToInt(x0 + s * i / p + 0.5); };
  auto tick = [&](int x) {
    dc.MoveTo(x, y - m);
    dc.LineTo(x, y + m);
  };
  const bool tenths = mode / 10 == 1;
  const int style = mode % 10;
  // The first half of the first segment in tenths, the middle tick full height.
  auto subdivide = [&] {
    if (!tenths || (n != 1 && n != 2)) return;
    for (int k = 1; k <= 5; ++k) {
      const int x = ToInt(x0 + (s * k / p) * 0.1 + 0.5);
      dc.MoveTo(x, k == 5 ? y - m : y - ToInt(m * 0.75 + 0.5));
      dc.LineTo(x, y + m);
    }
  };
  const int xn = xAt(n);
  if (style == 0) {
    for (int i = 0; i <= n; ++i)
      if (!(tenths && n == 10 && i >= 6 && i <= 9)) tick(xAt(i));
    subdivide();
    dc.MoveTo(x0, y);
    dc.LineTo(xn + 1, y);
    dc.MoveTo(x0, y + m);
    dc.LineTo(xn + 1, y + m);
  } else if (style == 2 || style == 3) {
    for (int i = 0; i <= n; ++i)
      if (style == 2 || i == 0 || i == n) tick(xAt(i));
    dc.MoveTo(x0, y);
    dc.LineTo(xn + 1, y);
  } else {
    const Brush odd = dc.GetBrush();
    tick(x0);
    for (int i = 1; i <= n; ++i) {
      dc.SelectObject(i % 2 ? odd : Stock::WhiteBrush());
      dc.Rectangle(xAt(i - 1), y, xAt(i), y + m);
      if (i == n || (fine && (n != 10 || i == 5))) tick(xAt(i));
    }
    dc.SelectObject(odd);
    subdivide();
  }
}
