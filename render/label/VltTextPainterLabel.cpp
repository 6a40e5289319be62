// Framed labels: a label is measured, dropped when it leaves the clip rectangle, then drawn
// at once or recorded for the deferred pass. A label box moves the text away from its
// anchor, draws a frame round it and joins the frame to the anchor by a leader line with
// an optional arrow or symbol.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include "geometry/core/RectOutcode.h"
#include "geometry/core/VectorAngle.h"
#include "graphics/arrow/ArcArrow.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "render/engine/EngineSupport.h"
#include "render/engine/VSymbolDraw.h"
#include "render/label/VltTextPainter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::mutex& LookupMutex() {
  static std::mutex m;
  return m;
}

VltTextPainter::ArcArrowLookup& Lookup() {
  static VltTextPainter::ArcArrowLookup lookup;
  return lookup;
}

const ArcArrowStyle* FindArcArrow(const RenderParams* params, int32_t code) {
  VltTextPainter::ArcArrowLookup f;
  {
    std::lock_guard<std::mutex> lock(LookupMutex());
    f = Lookup();
  }
  return f ? f(params, code) : nullptr;
}

bool HasLeaderOffset(const LabelBoxStyle& box) {
  return box.pointCount > 0 && (box.offsetX[0] != 0 || box.offsetY[0] != 0);
}

}  // namespace

POINT AttachPoint(const POINT q[4], int32_t align) {
  // q: bottom-left, top-left, top-right, bottom-right.
  auto mid = [](POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  switch (align & 0xF) {
    case 0:
      return q[1];
    case 1:
      return mid(q[1], q[2]);
    case 2:
      return q[2];
    case 4:
      return mid(q[0], q[1]);
    case 5:
      return mid(q[0], q[2]);
    case 6:
      return mid(q[2], q[3]);
    case 8:
      return q[0];
    case 9:
      return mid(q[0], q[3]);
    case 10:
      return q[3];
    default:
      return q[0];
  }
}

void VltTextPainter::SetArcArrowLookup(ArcArrowLookup lookup) {
  std::lock_guard<std::mutex> lock(LookupMutex());
  Lookup() = std::move(lookup);
}

void ScaleQuad(const POINT quad[4], double factor, POINT out[4]) {
  double cx = 0, cy = 0;
  for (int i = 0; i < 4; ++i) {
    cx += quad[i].x;
    cy += quad[i].y;
  }
  cx /= 4;
  cy /= 4;
  for (int i = 0; i < 4; ++i)
    out[i] = POINT{KwRound(cx + (quad[i].x - cx) * factor), KwRound(cy + (quad[i].y - cy) * factor)};
}

void ExpandQuad(const POINT quad[4], double d, POINT out[4]) {
  const double ex = double(quad[3].x) - quad[0].x, ey = double(quad[3].y) - quad[0].y;
  const double len = std::hypot(ex, ey);
  const double ux = len > 0 ? ex / len : 1, uy = len > 0 ? ey / len : 0;
  const double b = ux * d, a = uy * d;
  const POINT in[4] = {quad[0], quad[1], quad[2], quad[3]};
  out[0] = POINT{in[0].x + KwRound(-b - a), in[0].y + KwRound(b - a)};
  out[1] = POINT{in[1].x + KwRound(a - b), in[1].y + KwRound(-a - b)};
  out[2] = POINT{in[2].x + KwRound(a + b), in[2].y + KwRound(a - b)};
  out[3] = POINT{in[3].x + KwRound(b - a), in[3].y + KwRound(a + b)};
}

void MovePointToward(POINT target, POINT& point, double d) {
  const double dx = double(target.x) - point.x, dy = double(target.y) - point.y;
  const double dist = std::hypot(dx, dy);
  if (dist <= 1) return;
  point.x = static_cast<int32_t>(point.x + d * dx / dist);
  point.y = static_cast<int32_t>(point.y + d * dy / dist);
}

void DrawLeaderSymbol(gfx::DC& dc, KwGdiContext* gdiContext, int deviceDpi, const ArcArrowStyle& arrowRecord,
                      double widthMm, double back, POINT tip, POINT from, COLORREF colour, double lineWidthMm,
                      double factor) {
  const double dx = double(from.x) - tip.x, dy = double(from.y) - tip.y;
  const double dist = std::hypot(dx, dy);
  if (dist > 0) {
    tip.x += KwRound(back * dx / dist);
    tip.y += KwRound(back * dy / dist);
  }
  const double a = AngleOfVector(double(tip.x) - from.x, double(tip.y) - from.y);
  // Overrides are made per call (not shared records), so that labels may be drawn on
  // several threads.
  ArcPen pen;
  PolBrush brush;
  const bool recolour = VltTextPainter::ArcArrowOrgColor() == 0 && (colour >> 24) == 0;
  if (recolour) {
    pen.Color = colour;
    pen.Width = static_cast<float>(lineWidthMm);
    brush.Color = colour;
  }
  DrawVSymbolAt(gdiContext, dc, arrowRecord, tip, widthMm, kPi - a, recolour ? &pen : nullptr,
                recolour ? &brush : nullptr, deviceDpi, 0, 0, factor);
}

void VltTextPainter::DrawLeader(gfx::DC& dc, POINT anchor, const LabelBoxStyle& box, const RenderParams* params,
                                double boxScale, double boxAngle, int32_t align, double lineWidthScale, POINT quad[5]) {
  const double s = std::sin(boxAngle * kPi / 180), c = std::cos(boxAngle * kPi / 180);
  const double ws = TextBoxLineWidthScaleMode() == 1 ? lineWidthScale : box.fixedSize ? 1 : boxScale;
  const double boxFactor = box.fixedSize ? 1 : boxScale;
  auto px = [&](double mm) { return mm / 25.4 * dpi * boxFactor; };
  const int lw = std::max(1, KwRound(box.leaderWidth / 25.4 * dpi * ws));
  const uint32_t penStyle = static_cast<uint32_t>(box.leaderPenStyle) | gfx::PS_ENDCAP_FLAT;
  gfx::LogBrush solid;
  solid.style = gfx::BS_SOLID;
  solid.color = box.leaderColor;
  const gfx::Pen oldPen = dc.SelectObject(gfx::Pen::CreateExt(penStyle, lw, solid));

  if (box.margin != 0) ExpandQuad(quad, lineWidthScale * box.margin / 25.4 * dpi, quad);
  POINT L[10];
  L[0] = AttachPoint(quad, align);

  // The frame area is kept out of the leader's way; the caller's clips come back afterwards.
  std::optional<gfx::Region> region;
  std::optional<gfx::Region> savedClip;
  std::optional<gfx::Region> savedGdipClip;
  if (clipLine) {
    quad[4] = quad[0];
    frame.SetCollectRegion(1);
    frame.Draw(dc, quad + 1, dpi);
    frame.SetCollectRegion(0);
    region = frame.TakeRegion();
    if (region) {
      savedClip = dc.GetClipRegion();
      dc.SelectClipRgn(&*region, gfx::RGN_DIFF);
      if (gdip && gdip->Graphics()) {
        savedGdipClip = gdip->Graphics()->GetClip();
        gdip->SetClipRegion(&*region, gfx::CombineModeExclude);
      }
    }
  }

  const int n = box.pointCount;
  for (int k = 1; k < n; ++k) {
    const double x = box.offsetX[k], y = box.offsetY[k];
    L[k] = POINT{anchor.x + KwRound(px(x * c - y * s)), anchor.y - KwRound(px(x * s + y * c))};
  }
  const int gp = static_cast<int>(box.gap / 25.4 * dpi * ws);
  if (gp > 0) {
    const POINT prev = L[n - 1];
    const double D = std::hypot(double(anchor.x) - prev.x, double(anchor.y) - prev.y);
    if (D > gp)
      L[n] = POINT{static_cast<int32_t>(prev.x + (anchor.x - prev.x) * (D - gp) / D),
                   static_cast<int32_t>(prev.y + (anchor.y - prev.y) * (D - gp) / D)};
    else
      L[n] = prev;
  } else {
    L[n] = anchor;
  }

  if (box.arrowCode != 0 && box.arrowSize > 0) {
    const double size = box.arrowSize * dpi / 25.4 * ws;
    const double back = box.leaderWidth / 25.4 * dpi * ws * 1.5;
    POINT& E = box.arrowAtAnchor ? L[n] : L[0];
    const POINT N = box.arrowAtAnchor ? L[n - 1] : L[1];
    MovePointToward(N, E, back);
    if (ArcArrow::IsOutlineStyle(box.arrowCode)) {
      ArcArrow arrow(box.arrowCode, box.leaderColor, std::max(1, KwRound(box.leaderWidth / 25.4 * dpi * ws)));
      if (engine::DrawsLines(gdip)) arrow.SetGdiContext(gdip->Graphics());
      arrow.Draw(&dc, size, N.x, N.y, E.x, E.y, 0, -back);
    } else if (params) {
      const ArcArrowStyle* record = FindArcArrow(params, box.arrowCode);
      if (record && (PntPat::GetImageKind(record) & 3) == kImageVSymbol)
        DrawLeaderSymbol(dc, gdip, dc.GetDeviceCaps(gfx::LOGPIXELSX), *record, box.arrowSize * ws, back, E, N,
                         box.leaderColor, box.leaderWidth * ws, 1.0);
    }
  }

  if (engine::DrawsLines(gdip)) {
    const auto pen = CreateGdipPen(KwColorRefAToArgb(box.leaderColor), static_cast<float>(lw), penStyle);
    gdip->DrawPolylineWith(pen.get(), L, n + 1);
  } else {
    dc.Polyline(L, n + 1);
  }

  if (region) {
    dc.SelectClipRgn(savedClip ? &*savedClip : nullptr, gfx::RGN_COPY);
    if (gdip && gdip->Graphics()) {
      if (savedGdipClip)
        gdip->SetClipRegion(&*savedGdipClip, gfx::CombineModeReplace);
      else
        gdip->ResetClip();
    }
  }
  dc.SelectObject(oldPen);
}

void VltTextPainter::DrawLabel(gfx::DC& dc, POINT anchor, KwStringView text, const LOGFONTW& font, double advance,
                               double advanceB, int32_t perGlyph, int32_t fixedAdvance, double angle, int32_t align,
                               const LabelBoxStyle* box, const RenderParams* params, double boxScale, int32_t drawNow,
                               double boxAngle, uint32_t effects, int32_t noMove, double lineWidthScale,
                               int32_t ignoreAntiAliasSetting, int32_t htmlMode, double lineSpacing, int32_t textAlpha,
                               double* heightOverride) {
  if (outlineCollect) drawNow = 0;
  // A box with more leader points than its four offset slots is not a valid box.
  if (box && (box->pointCount < 0 || box->pointCount > 4)) box = nullptr;
  POINT q = anchor;
  POINT quad[5] = {};
  bool measured = false;
  auto block = [&](POINT at, int32_t draw) {
    DrawTextBlock(dc, at, text, font, advance, advanceB, perGlyph, fixedAdvance, angle, align, draw,
                  draw ? nullptr : quad, effects, ignoreAntiAliasSetting, htmlMode, lineSpacing, textAlpha,
                  heightOverride);
    if (!draw) measured = true;
  };
  auto outside = [&] {
    if (!clipCheck) return false;
    for (int i = 0; i < 4; ++i)
      if (PointRectOutcodeInt(quad[i].x, quad[i].y, clipRect) != 0) return true;
    return false;
  };
  auto record = [&](uint8_t flag, bool drawn) {
    RecordLabel(dc, anchor, text, font, advance, advanceB, perGlyph, fixedAdvance, angle, align, box, params, boxScale,
                boxAngle, effects, flag, lineWidthScale, ignoreAntiAliasSetting, htmlMode, lineSpacing, textAlpha,
                heightOverride, quad, drawn);
  };

  if (box) {
    noMove |= box->noMove;
    frame.SetBoxStyle(params, *box);
    frame.SetGdiContext(engine::DrawsFills(gdip) || engine::DrawsLines(gdip) ? gdip : nullptr);
    frame.SetScale(lineWidthScale);
    const double boxFactor = box->fixedSize ? 1 : boxScale;
    const bool offset = HasLeaderOffset(*box);
    if (offset) {
      const double sn = std::sin(boxAngle * kPi / 180), cs = std::cos(boxAngle * kPi / 180);
      const double x = box->offsetX[0], y = box->offsetY[0];
      const double rx = x * cs - y * sn, ry = x * sn + y * cs;
      q.x += KwRound(rx / 25.4 * dpi * boxFactor);
      q.y -= KwRound(ry / 25.4 * dpi * boxFactor);
    }
    curFontOffsetX = curFontOffsetY = 0;
    block(q, 0);
    if (outside()) return;
    if (drawNow) {
      ScaleQuad(quad, 1.05, quad);
      for (int i = 0; i < 4; ++i) {
        quad[i].x += curFontOffsetX;
        quad[i].y += curFontOffsetY;
      }
      const bool leader = (drawMode == 0 || drawMode == 1) && offset && (box->leaderPenStyle & 0xF) != gfx::PS_NULL;
      if (leader)
        DrawLeader(dc, anchor, *box, params, boxScale, boxAngle, align, lineWidthScale, quad);
      else if (box->margin != 0)
        ExpandQuad(quad, boxScale * box->margin / 25.4 * dpi, quad);
      if (drawMode == 0 || drawMode == 2) {
        quad[4] = quad[0];
        frame.Draw(dc, quad + 1, dpi);
        block(q, 1);
        if (drawMode == 0) record(static_cast<uint8_t>(noMove), true);
      }
      return;
    }
  } else if (drawMode == 0 || drawMode == 2) {
    if (clipCheck) {
      block(anchor, 0);
      if (outside()) return;
    }
    block(anchor, drawNow);
  }

  // Bookkeeping.
  const bool needQuad = outlineCollect || !(drawNow && (dropDrawnLabels || !keepDrawnLabels));
  if (needQuad && !measured) block(q, 0);
  if (outlineCollect)
    for (int i = 0; i < 4; ++i) outlinePoints.push_back(quad[i]);
  if (drawNow && (dropDrawnLabels || !keepDrawnLabels)) return;
  uint8_t flag = static_cast<uint8_t>(noMove);
  if (flag == 0 && text.find(u"<table") != KwStringView::npos) flag = 1;
  record(flag, drawNow != 0);
}

void VltTextPainter::RecordLabel(gfx::DC& dc, POINT anchor, KwStringView text, const LOGFONTW& font, double advance,
                                 double advanceB, int32_t perGlyph, int32_t fixedAdvance, double angle, int32_t align,
                                 const LabelBoxStyle* box, const RenderParams* params, double boxScale, double boxAngle,
                                 uint32_t effects, uint8_t noMove, double lineWidthScale,
                                 int32_t ignoreAntiAliasSetting, int32_t htmlMode, double lineSpacing,
                                 int32_t textAlpha, const double* heightOverride, const POINT quad[4], bool drawn) {
  VltLabelRecord r;
  r.bkMode = dc.GetBkMode();
  r.align = align;
  r.perGlyph = perGlyph;
  r.fixedAdvance = fixedAdvance;
  r.textColor = dc.GetTextColor();
  r.effects = effects;
  r.textAlpha = textAlpha;
  r.font = font;
  r.angle = angle;
  r.boxAngle = boxAngle;
  r.advance = advance;
  r.advanceB = advanceB;
  r.boxScale = boxScale;
  r.lineWidthScale = lineWidthScale;
  r.anchor = anchor;
  r.bounds.left = std::min(quad[0].x, quad[1].x);
  r.bounds.top = std::min(quad[1].y, quad[2].y);
  r.bounds.right = std::max(quad[2].x, quad[3].x);
  r.bounds.bottom = std::max(quad[0].y, quad[3].y);
  r.textOffset = AddLabelText(text);
  r.boxIndex = AddLabelTextBox(box);
  r.params = params;
  r.noMove = noMove;
  r.clipCheck = static_cast<uint8_t>(clipCheck);
  r.ignoreAntiAliasSetting = static_cast<uint8_t>(ignoreAntiAliasSetting);
  r.htmlMode = static_cast<uint8_t>(htmlMode);
  r.lineSpacing = lineSpacing;
  r.heightOverride = heightOverride ? *heightOverride : 0;
  r.calloutFlag = calloutFlag;
  r.calloutAnchor = calloutAnchor;
  r.fontOffsetX = fontOffsetX;
  r.fontOffsetY = fontOffsetY;
  r.tateFontMode = tateFontMode;
  if (drawn)
    QueueDrawnLabel(r);
  else
    QueueDeferredLabel(r);
}
