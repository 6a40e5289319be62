#include "render/layout/grid/GridLabels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "geometry/core/PointInPolygon.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMinFontPixels = 7;

// Whether d × 10^n is whole, allowing for the binary representation of decimals.
bool IsWhole(double v) { return std::fabs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::fabs(v)); }

int32_t DecimalsOf(double d, int32_t most) {
  for (int32_t n = 0; n < most; ++n)
    if (IsWhole(d * std::pow(10.0, n))) return n;
  return most;
}

// Longitudes into [-180, 180], latitudes folded into [-90, 90].
double NormaliseDegrees(double v, bool longitude) {
  if (!std::isfinite(v)) return v;
  v = std::fmod(v, 360.0);
  if (v > 180) v -= 360;
  if (v < -180) v += 360;
  if (!longitude) {
    if (v > 90) v = 180 - v;
    if (v < -90) v = -180 - v;
  }
  return v;
}

// Cuts the seconds (interval of a minute or more) and the minutes (a degree or more).
KwString CutByInterval(KwString text, double d) {
  if (d >= 1.0 / 60 && text.size() >= 3) text.resize(text.size() - 3);
  if (d >= 1 && text.size() >= 3) text.resize(text.size() - 3);
  return text;
}

KwString NumberText(double v, int32_t decimals) {
  KwString out;
  KwFormatDoubleStr(out, v, decimals);
  return out;
}

KwString DmsSymbols(double v) {
  std::vector<KwString> parts;
  KwFormatDmsParts(v, 0, parts);
  if (parts.size() < 3) return {};
  return parts[0] + u"°" + parts[1] + u"′" + parts[2] + u"″";
}

double Distance(POINT a, POINT b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// The escapement of labels turned with their lines and the view.
int32_t LabelEscapement(double rotationDeg, bool linesX) {
  double r = rotationDeg;
  if (r < 0) r += 360;
  const double e = linesX ? (std::fmod(r, 180) - 90) * 10 : (std::fmod(r + 90, 180) - 90) * 10;
  return int32_t(e < 0 ? -std::floor(-e + 0.5) : std::floor(e + 0.5));
}

int32_t PaintDpi(VltPaint& paint) { return paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96; }

// Puts back the context's text alignment and font when a label call ends.
struct TextStateGuard {
  gfx::DC& dc;
  uint32_t align;
  gfx::Font font;
  explicit TextStateGuard(gfx::DC& d) : dc(d), align(d.GetTextAlign()), font(d.GetFont()) {}
  ~TextStateGuard() {
    dc.SetTextAlign(align);
    dc.SelectObject(font);
  }
};

}  // namespace

AxisLabelSettings LoadAxisLabelSettings(const LOGFONTW& font, COLORREF lineColor, int32_t dpi) {
  const char16_t* s = u"SystemEnvMgr";
  AxisLabelSettings o;
  o.axColor = KwGetProfileColor(s, u"AX-Color", lineColor);
  o.ayColor = KwGetProfileColor(s, u"AY-Color", lineColor);
  o.colorsInUse = o.axColor != lineColor || o.ayColor != lineColor;
  o.axItalic = KwGetProfileInt(s, u"AX-Italic", 0);
  o.ayItalic = KwGetProfileInt(s, u"AY-Italic", 0);
  o.axRot = KwGetProfileInt(s, u"AX-Rot", 0);
  o.ayRot = KwGetProfileInt(s, u"AY-Rot", 0);
  const int32_t height = dpi > 0 ? font.lfHeight * 96 / dpi : font.lfHeight;
  o.axHeight = std::abs(KwGetProfileInt(s, u"AX-Height", height));
  o.ayHeight = std::abs(KwGetProfileInt(s, u"AY-Height", height));
  o.crossCheck = KwGetProfileInt(s, u"A-CrossCheck", 1);
  o.relocate = KwGetProfileInt(s, u"A-Relocate", 0);
  return o;
}

int32_t GridLabelAnchor(POINT p, const _FRECT& clip, int32_t m, int32_t e, POINT& anchor) {
  const double near = 4.0 * m;
  int32_t flags = 0;
  bool any = false;
  anchor = p;
  if (p.x - clip.minx < near) {
    anchor.x = p.x + m;
    flags |= 0x8000;
    if (e < 0) flags |= 8;
    any = true;
  } else if (clip.maxx - p.x < near) {
    anchor.x = p.x - m;
    flags |= 2 | 0x4000;
    if (e > 0) flags |= 8;
    any = true;
  }
  if (p.y - clip.miny < near) {
    anchor.y = p.y + m;
    flags |= 0x2000;
    if (e > 0) flags |= 2;
    any = true;
  } else if (clip.maxy - p.y < near) {
    anchor.y = p.y - m;
    flags |= 8 | 0x1000;
    if (e < 0) flags |= 2;
    any = true;
  }
  return any ? flags : -1;
}

int32_t GridLabelAltAlign(int32_t flags) {
  if (flags < 0) return flags;
  const bool bottom = (flags & 0x1000) != 0;
  if (flags & 0x8000) return bottom ? -1 : 8;
  if (flags & 0x4000) return bottom ? -1 : 10;
  if (flags & 0x2000) return 2;
  if (bottom) return 10;
  return flags;
}

GridLabelCorners GridLabelBox(POINT a, SIZE size, int32_t flags, int32_t e) {
  const double c = std::cos(e / 1800.0 * kPi), s = std::sin(e / 1800.0 * kPi);
  const int32_t bx = int32_t(size.cx * c), by = int32_t(-size.cx * s);  // along the baseline
  const int32_t hx = int32_t(size.cy * s), hy = int32_t(size.cy * c);   // down the height
  POINT tl = a;
  switch (flags & 10) {
    case 2: tl = POINT{a.x - bx, a.y - by}; break;
    case 8: tl = POINT{a.x - hx, a.y - hy}; break;
    case 10: tl = POINT{a.x - bx - hx, a.y - by - hy}; break;
    default: break;
  }
  GridLabelCorners box;
  box.pt[0] = tl;
  box.pt[1] = POINT{tl.x + bx, tl.y + by};
  box.pt[2] = POINT{tl.x + bx + hx, tl.y + by + hy};
  box.pt[3] = POINT{tl.x + hx, tl.y + hy};
  return box;
}

bool GridLabelBoxOverlaps(const GridLabelCorners& box, const std::vector<GridLabelCorners>& placed) {
  auto f = [](POINT p) { return _FPOINT{double(p.x), double(p.y), 0}; };
  for (const GridLabelCorners& other : placed)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const _FPOINT p1 = f(box.pt[i]), p2 = f(box.pt[(i + 1) % 4]);
        const _FPOINT q1 = f(other.pt[j]), q2 = f(other.pt[(j + 1) % 4]);
        // Both orders: the intersection test leaves out meetings at the second segment's start.
        if (SegmentIntersection(p1, p2, q1, q2) != 0 || SegmentIntersection(q1, q2, p1, p2) != 0) return true;
      }
  return false;
}

int32_t GridLabelStride(const GridTick* ticks, int32_t count, int32_t unit, double interval) {
  if (count < 1 || unit == kGridUnitDegree) return 1;
  const double d = std::fabs(interval);
  if (!(d > 0)) return 1;
  const double k = d >= 1 ? 1 : 10;
  std::array<double, 27> table{};
  for (int i = 0; i < 27; ++i) table[size_t(i)] = std::pow(10.0, 1 + i / 3) * (i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 5);
  std::array<int32_t, 28> atLeast{};
  for (int32_t r = 0; r < count; ++r) {
    double q = ticks[r].value * k / d;
    if (IsWhole(q)) q = std::round(q);
    int level = 0;
    while (level < 27 && std::floor(q / table[size_t(level)]) * table[size_t(level)] == q) ++level;
    for (int n = 0; n <= level; ++n) ++atLeast[size_t(n)];
  }
  int level = 0;
  for (int n = 26; n >= 0; --n)
    if (atLeast[size_t(n)] >= 4) {
      level = n;
      break;
    }
  if (level > 0 && atLeast[size_t(level - 1)] <= 6) --level;
  return atLeast[size_t(level)] > 10 ? std::max(1, count / 10) : 1;
}

KwString AxisLabelText(double v, int32_t unit, double interval, int32_t flags, bool linesX, bool crossesZero) {
  const double d = std::fabs(interval);
  switch (unit) {
    case kGridUnitPlane:
    case kGridUnitUtm:
      return NumberText(v, d >= 1 ? 0 : DecimalsOf(d, 8));
    case kGridUnitPaper:
      return NumberText(v, DecimalsOf(d, 3));
    case kGridUnitDegree: {
      const double n = std::fabs(NormaliseDegrees(v, linesX));
      if (flags & kGridLabelLong) return DmsSymbols(n);
      if (flags & kGridLabelDegMin) return CutByInterval(KwFormatDegMin(n, 2), d);
      if (crossesZero) return CutByInterval(linesX ? KwFormatLonDms(v, 0) : KwFormatLatDms(v, 0), d);
      return CutByInterval(KwFormatDms(n, 0), d);
    }
    default:
      return {};
  }
}

KwString FormatGridLabel(double v, int32_t unit, double interval, int32_t flags, bool linesX) {
  const double d = std::fabs(interval);
  switch (unit) {
    case kGridUnitPlane:
    case kGridUnitUtm:
      return NumberText(v, DecimalsOf(d, 8));
    case kGridUnitPaper:
      return NumberText(v, DecimalsOf(d, 3));
    case kGridUnitDegree: {
      const double n = std::fabs(NormaliseDegrees(v, linesX));
      if (flags & kGridLabelLong) return DmsSymbols(n);
      return CutByInterval(KwFormatDms(n, 0), d);
    }
    default:
      return {};
  }
}

bool FitGridLabelFont(gfx::DC& dc, int32_t width, KwStringView text, const LOGFONTW& font, gfx::Font& out) {
  LOGFONTW lf = font;
  lf.lfHeight = -std::abs(lf.lfHeight);
  lf.lfWidth = 0;
  lf.lfWeight = 800;
  gfx::Font made(lf);
  const gfx::Font old = dc.SelectObject(made);
  const SIZE size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  const double r = width > 0 ? size.cx / double(width) * 1.2 : 1e9;
  if (r < 1) {
    out = made;
    return true;
  }
  lf.lfHeight = int32_t(lf.lfHeight / r);
  if (std::abs(lf.lfHeight) < kMinFontPixels) return false;
  out = gfx::Font(lf);
  return true;
}

void DrawAxisLabels(VltPaint& paint, const AxisLabelSettings& opts, const GridTick* ticks, int32_t count,
                    std::vector<GridLabelCorners>& placed, int32_t unit, double interval, int32_t flags,
                    const LOGFONTW& font) {
  gfx::DC* dc = paint.GetDC();
  if (count < 1 || !dc) return;
  const int32_t dpi = PaintDpi(paint);
  const double minLength = (flags & kGridLabelLong ? 100 : 30) / 25.4 * dpi;
  const double d = std::fabs(interval);
  const int32_t stride = GridLabelStride(ticks, count, unit, interval);

  const bool linesX = (flags & kGridLabelLinesX) != 0;
  LOGFONTW lf = font;
  lf.lfWidth = 0;
  lf.lfItalic = uint8_t((linesX ? opts.ayItalic : opts.axItalic) != 0);
  const int32_t e = (linesX ? opts.ayRot : opts.axRot) ? LabelEscapement(paint.GetRotationDeg(), linesX) : 0;
  lf.lfEscapement = lf.lfOrientation = e;
  const int32_t height = (linesX ? opts.ayHeight : opts.axHeight) * dpi / 96;
  if (height == 0) return;
  lf.lfHeight = -std::abs(height);

  TextStateGuard guard(*dc);
  if (opts.colorsInUse) dc->SetTextColor(linesX ? opts.ayColor : opts.axColor);
  dc->SelectObject(gfx::Font(lf));
  dc->SetBkMode(gfx::TRANSPARENT);

  bool crossesZero = false;
  if (unit == kGridUnitDegree) {
    const double a = NormaliseDegrees(ticks[0].value, linesX), b = NormaliseDegrees(ticks[count - 1].value, linesX);
    crossesZero = (a < 0 && b > 0) || (a > 0 && b < 0);
  }
  const int32_t m = 3 * dpi / 96;
  const _FRECT& clip = paint.GetClipDeviceRect();
  bool fitted = false;
  for (int32_t i = 0, visit = 0; i < count; i += stride, ++visit) {
    if ((visit & 1) != (flags & 1)) continue;
    const GridTick& t = ticks[i];
    const KwString text = AxisLabelText(t.value, unit, d, flags, linesX, crossesZero);
    if (text.empty()) continue;
    const double length = Distance(t.start, t.end);
    if (!(length > minLength)) continue;
    POINT anchors[2];
    const int32_t ends[2] = {GridLabelAnchor(t.start, clip, m, e, anchors[0]),
                             GridLabelAnchor(t.end, clip, m, e, anchors[1])};
    if (!fitted) {
      gfx::Font fit;
      if (!FitGridLabelFont(*dc, int32_t(std::lround(length)), text, lf, fit)) return;
      dc->SelectObject(fit);
      fitted = true;
    }
    for (int k = 0; k < 2; ++k) {
      if (ends[k] == -1) continue;
      const SIZE size = dc->GetTextExtent(text);
      int32_t align = ends[k] & 15;
      GridLabelCorners box = GridLabelBox(anchors[k], size, align, e);
      if (opts.crossCheck && GridLabelBoxOverlaps(box, placed)) {
        const int32_t alt = opts.relocate ? GridLabelAltAlign(ends[k]) : -1;
        if (alt == -1) continue;
        align = alt & 15;
        box = GridLabelBox(anchors[k], size, align, e);
        if (GridLabelBoxOverlaps(box, placed)) continue;
      }
      dc->SetTextAlign(uint32_t(align));
      dc->TextOut(anchors[k].x, anchors[k].y, text);
      placed.push_back(box);
    }
  }
}

void DrawAxisLabelsXY(VltPaint& paint, const AxisLabelSettings& opts, const GridTick* xs, int32_t xCount,
                      const GridTick* ys, int32_t yCount, int32_t unit, double interval, const LOGFONTW& font,
                      int32_t flags) {
  gfx::DC* dc = paint.GetDC();
  if (xCount < 1 || yCount < 1 || !dc) return;
  const int32_t dpi = PaintDpi(paint);
  const double minLength = (flags & kGridLabelLong ? 100 : 30) / 25.4 * dpi;
  const int32_t stride = GridLabelStride(xs, xCount, unit, interval);

  LOGFONTW lf = font;
  lf.lfWidth = 0;
  lf.lfItalic = uint8_t(opts.ayItalic != 0);
  int32_t e = opts.ayRot ? LabelEscapement(paint.GetRotationDeg(), true) : 0;
  if (opts.ayHeight * dpi / 96 == 0) return;
  lf.lfHeight = -std::abs(opts.ayHeight * dpi / 96);
  lf.lfItalic = uint8_t(opts.axItalic != 0);
  if (opts.axRot) e = LabelEscapement(paint.GetRotationDeg(), false);
  const int32_t height = opts.axHeight * dpi / 96;
  if (height == 0) return;
  lf.lfHeight = -std::abs(height);
  lf.lfEscapement = lf.lfOrientation = e;

  TextStateGuard guard(*dc);
  if (opts.colorsInUse) dc->SetTextColor(opts.axColor);
  dc->SelectObject(gfx::Font(lf));
  dc->SetBkMode(gfx::TRANSPARENT);
  dc->SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);

  bool fitted = false;
  for (int32_t i = 0; i < xCount; i += stride) {
    const GridTick& x = xs[i];
    const KwString tx = FormatGridLabel(x.value, unit, interval, flags, true);
    const double xLength = Distance(x.start, x.end);
    for (int32_t j = 0; j < yCount; j += stride) {
      const GridTick& y = ys[j];
      const KwString ty = FormatGridLabel(y.value, unit, interval, flags, false);
      _FPOINT at;
      auto f = [](POINT p) { return _FPOINT{double(p.x), double(p.y), 0}; };
      if (SegmentIntersection(f(x.start), f(x.end), f(y.start), f(y.end), &at) >= 0) continue;
      if (!(xLength > minLength)) continue;
      if (!fitted) {
        LOGFONTW bold = lf;
        bold.lfWeight = 800;
        dc->SelectObject(gfx::Font(bold));
        fitted = true;
      }
      const SIZE sx = dc->GetTextExtent(tx), sy = dc->GetTextExtent(ty);
      const int32_t o = sx.cx / 10, t = int32_t(1.2 * sx.cy);
      const int32_t X = int32_t(std::lround(at.x)), Y = int32_t(std::lround(at.y));
      dc->TextOut(X + o + sx.cx - sy.cx, Y - 2 * t, ty);
      dc->TextOut(X + o, Y - t, tx);
    }
  }
}
