#include "render/background/decorations/FreeDrawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "foundation/KwTypes.h"
#include "geometry/core/RectOutcode.h"
#include "geometry/curve/CurvePoints.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/mask/PolyMaskToPnt.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "model/base/DispModeBlock.h"
#include "model/eshape/EShapeLayer.h"
#include "model/eshape/VltEShape.h"
#include "model/eshape/VltEShapeElmLine.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/eshape/VltEShapeText.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/gfx/DC.h"
#include "render/background/decorations/TextHeightLimits.h"
#include "render/engine/AuroraBand.h"
#include "render/engine/PntPatDraw.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"
#include "render/paint/arcs/ArcMarks.h"

namespace {

constexpr uint32_t kPenNull = 5, kPenAurora = 6;
constexpr uint32_t kEffectHalo = 0x90000000u, kEffectShadow3 = 0x03000000u;
constexpr int32_t kAlignCentred = kLabelAlignCenter | kLabelAlignMiddle;

// Millimetres of a pack at the view's scale: scale-dependent sizes are nominal at the
// sub-layer's reference scale.
double ScaledMm(const VltPaint& paint, double mm, uint8_t fix, const EShapeLayer* sub) {
  if (fix || !sub || paint.GetScale() <= 0) return mm;
  return mm * sub->refScale / paint.GetScale();
}

double MmToPx(double mm, int32_t dpi) { return mm * dpi / 25.4; }

POINT Device(VltPaint& paint, const _FPOINT& world) {
  POINT d{};
  paint.WorldToDevicePt(world, d);
  return d;
}

bool GdipForLines(const VltPaint& paint) {
  const KwGdiLib* lib = KwGdiLib::GetInstance();
  return paint.GetGdiContext() && lib && lib->UseForLines();
}

bool GdipForPolygons(const VltPaint& paint) {
  const KwGdiLib* lib = KwGdiLib::GetInstance();
  return paint.GetGdiContext() && lib && lib->UseForPolygons();
}

// ---- texts and labels ----------------------------------------------------------------

// One text with a text style at a device point: angle in degrees, alignment flags of the
// text box at the point.
void DrawStyledText(VltPaint& paint, const TextPack& style, const EShapeLayer* sub, POINT at, double angle,
                    int32_t align, KwStringView text) {
  gfx::DC* dc = paint.GetDC();
  if (!dc || text.empty()) return;
  const int32_t dpi = paint.GetLogicalDpi();
  double h = -std::fabs(MmToPx(ScaledMm(paint, style.size[0], style.fix, sub), dpi));
  if (!ApplyTextHeightLimits(paint.GetSysEnv(), dpi, h)) return;
  LOGFONTW font = style.font;
  font.lfHeight = KwRound(h);
  if (std::abs(font.lfHeight) <= 2) return;
  font.lfWidth = 0;
  font.lfEscapement = font.lfOrientation = KwRound(angle * 10);
  uint32_t effects = 0;
  if (style.frame) effects |= kEffectHalo;
  if (style.shadow) effects |= kEffectShadow3;
  const gfx::Font oldFont = dc->SelectObject(gfx::Font(font));
  dc->SetTextColor(style.col & 0xFFFFFF);
  dc->SetTextAlign(0);
  VltTextPainter& painter = paint.TextPainter();
  POINT quad[4]{};
  if (style.mask) {
    painter.DrawTextBlock(*dc, at, text, font, 0, 0, 0, 0, angle, align, 0, quad, effects, 0, 0, 0, 0, nullptr);
    const gfx::Brush oldBrush = dc->SelectObject(gfx::Brush::Solid(style.col2 & 0xFFFFFF));
    const gfx::Pen oldPen = dc->SelectObject(gfx::Stock::NullPen());
    dc->Polygon(quad, 4);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
  }
  dc->SetBkMode(gfx::TRANSPARENT);
  painter.DrawTextBlock(*dc, at, text, font, 0, 0, 0, 0, angle, align, 1, quad, effects, 0, 0, 0, 0, nullptr);
  dc->SelectObject(oldFont);
}

// A label with the sub-layer's text style; `device` tells whether the position is in
// device pixels already. Angle in radians.
void DrawLabel(VltPaint& paint, const _FPOINT& pos, bool device, double angle, KwStringView text,
               const EShapeLayer* sub, int32_t align) {
  if (!sub || text.empty()) return;
  const POINT at = device ? POINT{KwRound(pos.x), KwRound(pos.y)} : Device(paint, pos);
  DrawStyledText(paint, sub->text, sub, at, angle * 180 / std::numbers::pi, align, text);
}

void DrawText(VltPaint& paint, const VltEShapeText& e, const EShapeLayer* sub) {
  const TextPack* style = &e.style;
  if (style->bylayer) {
    if (!sub) return;
    style = &sub->text;
  }
  double angle = e.angle[1];
  if (paint.GetSysEnv().rotText) angle += paint.GetRotationDeg();
  DrawStyledText(paint, *style, sub, Device(paint, e.pos), angle, 0, e.text);
}

// ---- point symbols -------------------------------------------------------------------

void DrawPoint(VltPaint& paint, const VltEShapePoint& e, const EShapeLayer* sub, RenderParams* params) {
  gfx::DC* dc = paint.GetDC();
  if (!dc) return;
  const PointPack* style = &e.style;
  if (style->bylayer) {
    if (!sub) return;
    style = &sub->point;
  }
  const PntPat* stored = params ? params->GetPntPat(style->symbol, 1, nullptr) : nullptr;
  const int32_t dpi = paint.GetLogicalDpi();
  const double size = ScaledMm(paint, style->size, style->fix, sub);
  const POINT p = Device(paint, e.pos);
  int32_t labelOffset = 0;
  if (stored) {
    if (!paint.IsInScaleRange(stored->Scale)) return;
    if (int32_t(MmToPx(size, dpi)) < 3) return;
    double angle = style->angle;
    if (paint.GetSysEnv().rotSymbol) angle += paint.GetRotationDeg();
    PntPat copy;
    PntPat::CopyFrom(&copy, stored);
    KwGdiContext* gp = (copy.GdiplusFlag & 1) ? nullptr : paint.GetGdiContext();
    const int32_t kind = PntPat::GetImageKind(&copy) & 3;
    const double ratio = style->fix || paint.GetScale() <= 0 || !sub ? 1.0 : sub->refScale / paint.GetScale();
    const _FRECT& device = paint.GetClipDeviceRect();
    if (kind == kImageVSymbol) {
      VSymbolHeader header;
      if (!header.Read(BlobBytes(copy.Image))) return;
      const double width = std::fabs(header.Rect[2] - header.Rect[0]);
      if (width <= 0) return;
      const double unit = size / width * dpi / 25.4;
      const _FRECT box{p.x + (header.Rect[0] - copy.Spot.x) * unit, p.y - (header.Rect[3] - copy.Spot.y) * unit,
                       p.x + (header.Rect[2] - copy.Spot.x) * unit, p.y - (header.Rect[1] - copy.Spot.y) * unit};
      if (RectOutsideRect(box, device) || (box.maxx - box.minx < 2 && box.maxy - box.miny < 2)) return;
      copy.Factor = float(size / width);
      DrawPntPat(gp, *dc, copy, p, 1.0, dpi, 0, ratio, kNoOverrideColor, angle);
      labelOffset = int32_t((header.Rect[2] - copy.Spot.x) * unit * ratio);
    } else if (kind == kImageDib) {
      const auto v = ViewDib(copy.Image.get());
      if (!v || v->Width() <= 0) return;
      copy.Factor = float(size / (25.4 * v->Width() / dpi));
      const int32_t hw = int32_t(v->Width()) * dpi / 96, hh = int32_t(v->Height()) * dpi / 96;
      const _FRECT box{double(p.x - hw), double(p.y - hh), double(p.x + hw), double(p.y + hh)};
      if (RectOutsideRect(box, device)) return;
      const double bitmapRatio = style->fix || paint.GetScale() <= 0 ? 1.0 : paint.GetLayerScale() / paint.GetScale();
      DrawPntPat(gp, *dc, copy, p, dpi / 96.0, dpi, 0, bitmapRatio, kNoOverrideColor, angle);
      labelOffset = int32_t(hw * bitmapRatio);
    } else {
      stored = nullptr;  // a symbol without an image: the plain circle below
    }
  }
  if (!stored) {
    const int32_t r = int32_t(0.0688976377952756 * dpi);
    const gfx::Pen oldPen = dc->SelectObject(gfx::Stock::BlackPen());
    const gfx::Brush oldBrush = dc->SelectObject(gfx::Stock::NullBrush());
    dc->Ellipse(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    labelOffset = int32_t(1.5 * r);
  }
  const KwString label = FreeDrawingLabelText(e);
  if (!label.empty())
    DrawLabel(paint, _FPOINT(p.x + labelOffset, p.y, 1), true, 0, label, sub, kLabelAlignMiddle);
}

// ---- lines and areas -----------------------------------------------------------------

// The working pen of a line style; false (and no drawing) when the style is missing or
// out of its scale range. `missingIsNone` gives a pen of no line instead of failing.
bool WorkingPen(VltPaint& paint, RenderParams* params, const LinePack& pack, const EShapeLayer* sub, ArcPen& pen,
                bool& none) {
  none = false;
  const ArcPen* stored = params ? params->GetArcPen(pack.type, 1, nullptr) : nullptr;
  if (!stored) {
    none = true;
    pen = ArcPen{};
    pen.Style = kPenNull;
    return true;
  }
  if (!paint.IsInScaleRange(stored->Scale)) return false;
  pen = *stored;
  pen.Color = pack.col & 0xFFFFFF;
  pen.Alpha = 255;
  pen.Width = float(ScaledMm(paint, pack.width, pack.fix, sub));
  return true;
}

bool WorkingBrush(VltPaint& paint, RenderParams* params, const FillPack& pack, PolBrush& brush) {
  const PolBrush* stored = params ? params->GetPolBrush(pack.type, 1, nullptr) : nullptr;
  if (!stored) {
    brush = PolBrush{};
    brush.Pattern = PolBrush::kHollow;
    return true;
  }
  if (!paint.IsInScaleRange(stored->Scale)) return false;
  brush = *stored;
  brush.Color = pack.col & 0xFFFFFF;
  brush.Alpha = uint8_t(pack.col >> 24);
  brush.ColorTP = pack.col2 & 0xFFFFFF;
  brush.Alpha2 = uint8_t(pack.col2 >> 24);
  return true;
}

// Resolves a pack deferring to its sub-layer; null when it defers and there is none.
template <class Pack>
const Pack* Resolve(const Pack& own, const EShapeLayer* sub, Pack EShapeLayer::*member) {
  if (own.type != -1) return &own;
  return sub ? &(sub->*member) : nullptr;
}

void BufferWorldPolyline(VltPaint& paint, const std::vector<_FPOINT>& pts) {
  if (pts.size() < 2) return;
  paint.SetCurrentPos(pts[0]);
  for (size_t i = 1; i + 1 < pts.size(); ++i) paint.LineToIfMoved(pts[i]);
  paint.LineToClipped(pts.back());
}

// Moves `p` towards `toward` by `pixels` device pixels in world units.
void PullBack(VltPaint& paint, _FPOINT& p, const _FPOINT& toward, double pixels) {
  const double dx = toward.x - p.x, dy = toward.y - p.y, len = std::hypot(dx, dy);
  if (len <= 0) return;
  p.x += dx / len * paint.DeviceLengthToWorld(pixels, 1);
  p.y += dy / len * paint.DeviceLengthToWorld(pixels, 0);
}

void DrawDecoration(KwGdiContext* gp, gfx::DC& dc, int32_t kind, POINT a, POINT b, double size, COLORREF color) {
  switch (kind) {
    case 1: DrawEndArrow(gp, dc, a, b, size, color); break;
    case 2: DrawEndSquare(gp, dc, a, b, size, color); break;
    case 3: DrawEndCircle(gp, dc, a, b, size, color); break;
    case 4: DrawEndDiamond(gp, dc, a, b, size, color); break;
    default: break;
  }
}

void DrawLine(VltPaint& paint, VltEShape& layer, const VltEShapeElmLine& e, const EShapeLayer* sub,
              RenderParams* params, bool withEnds) {
  gfx::DC* dc = paint.GetDC();
  const LinePack* pack = Resolve(e.line, sub, &EShapeLayer::line);
  if (!dc || !pack || e.points.GetSize() < 2) return;
  const ArcPen* stored = params ? params->GetArcPen(pack->type, 1, nullptr) : nullptr;
  if (!stored || !paint.IsInScaleRange(stored->Scale)) return;
  ArcPen pen = *stored;
  pen.Color = pack->col & 0xFFFFFF;
  pen.Alpha = 255;
  pen.Width = pack->width;
  const int32_t dpi = paint.GetLogicalDpi();
  const bool gpAllowed = GdipForLines(paint) && !(pen.GdiplusFlag & 1);
  KwGdiContext* gp = gpAllowed ? paint.GetGdiContext() : nullptr;

  std::vector<_FPOINT> pts(e.points.GetData(), e.points.GetData() + e.points.GetSize());
  const size_t n = pts.size();
  if (withEnds) {
    if (pack->arrowS == 1 && pack->arrowSS > 0) {
      const double h = MmToPx(ScaledMm(paint, pack->arrowSS, pack->fix, sub), dpi) / 2;
      if (h > 1) PullBack(paint, pts[0], pts[1], h);
    }
    if (pack->arrowE == 1 && pack->arrowES > 0) {
      const double h = MmToPx(ScaledMm(paint, pack->arrowES, pack->fix, sub), dpi) / 2;
      if (h > 1) PullBack(paint, pts[n - 1], pts[n - 2], h);
    }
  }

  bool drawn = false;
  const double ratio = pack->fix || paint.GetScale() <= 0 || !sub ? 1.0 : sub->refScale / paint.GetScale();
  // A vector pattern repeated along the line.
  if (pen.HasVectorPattern()) {
    double pw = 0, ph = 0;
    VectorPatternExtent(pen, pw, ph);
    const double a = pen.VpatFactor > 0 ? pen.VpatFactor : 1.0;
    double across = a, along = a;
    if (!pack->fix) {
      along *= ratio;
      across = pen.WidthCtrl && ph > 0 ? pack->width / ph : across * ratio;
    } else if (pen.WidthCtrl && ph > 0) {
      across = pack->width / ph;
    }
    const int32_t height = int32_t(ph * across * dpi / 25.4), length = int32_t(pw * along * dpi / 25.4);
    if (height >= 3 && length >= 3) {
      paint.FlushLineBuffer();
      VltPaintLineBuffer& b = paint.LineBuffer();
      b.patternOn = 1;
      b.pattern.assign(pen.VectorPattern->begin(), pen.VectorPattern->end());
      b.patternScaleX = along, b.patternScaleY = across, b.patternBits = pen.VpatBits;
      const _FRECT saved = paint.GetWorldViewRect();
      const double grow = paint.DeviceLengthToWorld(height + length + 2, 1);
      paint.SetWorldViewRect(_FRECT{saved.minx - grow, saved.miny - grow, saved.maxx + grow, saved.maxy + grow});
      paint.ResetCurrentPos();
      b.useGdiPlus = gpAllowed ? 1 : 0;
      BufferWorldPolyline(paint, pts);
      paint.FlushLineBuffer();
      b.useGdiPlus = 0;
      b.patternOn = 0;
      paint.SetWorldViewRect(saved);
      drawn = true;
    }
  }
  pen.Width = float(pack->fix ? pack->width : pack->width * ratio);
  if (!drawn && (pen.Style & 0xF) == kPenAurora) {
    pen.Color2 = 0xFFFFFF;
    pen.Alpha2 = 255;
    int32_t w = KwRound(MmToPx(pen.Width, dpi));
    if (w == 0) w = 1;
    // A line longer than the painter's point buffer goes in joined pieces, not cut short.
    std::vector<POINT> device;
    for (const auto& [first, count] : JoinedBatches(int32_t(n), VltPaintLineBuffer::kMaxPoints)) {
      device.clear();
      for (int32_t i = first; i < first + count; ++i) device.push_back(Device(paint, pts[size_t(i)]));
      DrawArcPenAurora(gp, *dc, pen, device.data(), int(device.size()), w);
    }
    drawn = true;
  }
  if (!drawn) {
    paint.ClearLineBuffer();
    paint.ResetCurrentPos();
    if (gp) {
      std::unique_ptr<gfx::GpPen> gpPen = pen.CreateGdipPen(dpi, true);
      gp->SelectPen(gpPen.get());
      paint.LineBuffer().useGdiPlus = 1;
      BufferWorldPolyline(paint, pts);
      paint.FlushLineBuffer();
      gp->SelectPen(nullptr);
      paint.LineBuffer().useGdiPlus = 0;
    } else {
      const gfx::Pen oldPen = dc->SelectObject(pen.CreateGdiPen(dpi));
      BufferWorldPolyline(paint, pts);
      paint.FlushLineBuffer();
      dc->SelectObject(gfx::Stock::BlackPen());
    }
  }
  if (withEnds) {
    KwGdiContext* context = paint.GetGdiContext();
    if (pack->arrowS != 0 && pack->arrowSS > 0) {
      const double s = MmToPx(ScaledMm(paint, pack->arrowSS, pack->fix, sub), dpi);
      if (s > 1) DrawDecoration(context, *dc, pack->arrowS, Device(paint, pts[1]), Device(paint, pts[0]), s, pen.Color);
    }
    if (pack->arrowE != 0 && pack->arrowES > 0) {
      const double s = MmToPx(ScaledMm(paint, pack->arrowES, pack->fix, sub), dpi);
      if (s > 1)
        DrawDecoration(context, *dc, pack->arrowE, Device(paint, pts[n - 2]), Device(paint, pts[n - 1]), s, pen.Color);
    }
  }
  const KwString label = FreeDrawingLabelText(e);
  _FPOINT at;
  const double* g = layer.GetGridScale();
  if (!label.empty() &&
      FindPolylineLabelPoint(pts.data(), int32_t(n), paint.GetWorldViewRect(), g ? g[0] : 1, g ? g[1] : 1, at))
    DrawLabel(paint, at, false, 0, label, sub, kAlignCentred);
}

// Fills and outlines the polygon buffer: the painter's filler first, then the outline
// (and, on the anti-aliased context, the fill) with the working styles.
void FillAndOutline(VltPaint& paint, const PolBrush& brush, const ArcPen& pen, bool hasPen) {
  gfx::DC& dc = *paint.GetDC();
  VltPolygonBuilder& pb = paint.PolygonBuilder();
  const VltPolygonBuilder saved = pb;
  pb.brush = &brush;
  pb.fillFlag = 1;
  pb.labelFlag = 0;
  pb.gdipOff = 0;
  paint.FlushPolygon();
  pb = saved;
  const VltPolygonBuffer& buffer = paint.PolygonBuffer();
  const POINT* pts = buffer.vertices.data();
  const int32_t count = buffer.count;
  const int32_t dpi = paint.GetLogicalDpi();
  if (GdipForPolygons(paint)) {
    KwGdiContext* gp = paint.GetGdiContext();
    if (brush.Pattern != PolBrush::kHollow)
      if (auto b = brush.CreateGdipBrush(pts, count, nullptr, paint.GetDpiRatio())) gp->FillPolygonWith(b.get(), pts, count);
    if (hasPen)
      if (auto p = pen.CreateGdipPen(dpi, true)) gp->DrawPolylineWith(p.get(), pts, count);
  } else if (hasPen) {
    dc.SelectObject(pen.CreateGdiPen(dpi));
    std::optional<gfx::Brush> b = PolBrush::CreateGdiBrush(&brush, 2, paint.GetDpiRatio());
    dc.SelectObject(b ? *b : gfx::Stock::NullBrush());
    dc.Polygon(pts, count);
    dc.SelectObject(gfx::Stock::NullBrush());
    dc.SelectObject(gfx::Stock::BlackPen());
  }
}

// Pen and brush of an area element; false when nothing is to be drawn.
bool AreaStyles(VltPaint& paint, RenderParams* params, const LinePack& ownLine, const FillPack& ownFill,
                const EShapeLayer* sub, ArcPen& pen, bool& hasPen, PolBrush& brush) {
  const LinePack* line = Resolve(ownLine, sub, &EShapeLayer::line);
  const FillPack* fill = Resolve(ownFill, sub, &EShapeLayer::fill);
  if (!line || !fill) return false;
  bool none = false;
  if (!WorkingPen(paint, params, *line, sub, pen, none)) return false;
  hasPen = !none;
  if (!WorkingBrush(paint, params, *fill, brush)) return false;
  return !(brush.Pattern == PolBrush::kHollow && !hasPen);
}

void DrawArea(VltPaint& paint, const VltEShapeElmArea& e, const EShapeLayer* sub, RenderParams* params) {
  ArcPen pen;
  PolBrush brush;
  bool hasPen = false;
  if (!paint.GetDC() || !AreaStyles(paint, params, e.line, e.fill, sub, pen, hasPen, brush)) return;
  const int32_t n = int32_t(e.points.GetSize());
  if (n < 2) return;
  paint.ResetPolygonBuffer();
  for (int32_t i = 0; i < n; ++i) paint.AddPolygonPoint(e.points[i], 0);
  paint.AddPolygonPoint(e.points[0], 0);
  if (paint.PolygonBuffer().count <= 3) return;
  FillAndOutline(paint, brush, pen, hasPen);
  const KwString label = FreeDrawingLabelText(e);
  if (label.empty()) return;
  const VltPolygonBuffer& buffer = paint.PolygonBuffer();
  PolyMaskToPnt finder;
  _FPOINT at;
  if (finder.FindLabelPoint(buffer.vertices.data(), nullptr, buffer.count, 0, at, nullptr) > 0)
    DrawLabel(paint, at, true, 0, label, sub, kAlignCentred);
}

void DrawEllipse(VltPaint& paint, const VltEShapeEllipse& e, const EShapeLayer* sub, RenderParams* params) {
  ArcPen pen;
  PolBrush brush;
  bool hasPen = false;
  gfx::DC* dc = paint.GetDC();
  if (!dc || !AreaStyles(paint, params, e.line, e.fill, sub, pen, hasPen, brush)) return;
  const POINT c = Device(paint, e.pts[0]), x = Device(paint, e.pts[1]), y = Device(paint, e.pts[2]);
  const bool special =
      brush.Pattern == PolBrush::kSymbol || brush.Pattern == PolBrush::kAurora || brush.Pattern == PolBrush::kBitmap;
  const int32_t dpi = paint.GetLogicalDpi();
  if (!special && std::abs(c.y - x.y) < 1) {
    const int32_t rx = std::abs(c.x - x.x), ry = std::abs(c.y - y.y);
    if (GdipForPolygons(paint)) {
      KwGdiContext* gp = paint.GetGdiContext();
      if (brush.Pattern != PolBrush::kHollow)
        if (auto b = brush.CreateGdipBrush(nullptr, 0, nullptr, paint.GetDpiRatio()))
          gp->FillEllipseWith(b.get(), c.x - rx, c.y - ry, 2 * rx, 2 * ry);
      if (hasPen)
        if (auto p = pen.CreateGdipPen(dpi, true)) gp->DrawEllipseWith(p.get(), c.x - rx, c.y - ry, 2 * rx, 2 * ry);
    } else {
      dc->SelectObject(hasPen ? pen.CreateGdiPen(dpi) : gfx::Stock::NullPen());
      std::optional<gfx::Brush> b = PolBrush::CreateGdiBrush(&brush, 2, paint.GetDpiRatio());
      dc->SelectObject(b ? *b : gfx::Stock::NullBrush());
      dc->Ellipse(c.x - rx, c.y - ry, c.x + rx, c.y + ry);
      dc->SelectObject(gfx::Stock::NullBrush());
      dc->SelectObject(gfx::Stock::BlackPen());
    }
  } else {
    // A turned ellipse, or a fill that needs a polygon: its outline points.
    const auto toF = [](POINT p) { return _FPOINT(p.x, p.y, 0); };
    KwArray<_FPOINT> outline;
    EllipsePoints(toF(c), toF(x), toF(y), toF(Device(paint, e.pts[3])), 1, 0, outline);
    const int32_t n = int32_t(outline.GetSize());
    if (n <= 3) return;
    VltPolygonBuffer& buffer = paint.MutablePolygonBuffer();
    if (!buffer.Reserve(n)) return;
    for (int32_t i = 0; i < n; ++i) {
      buffer.vertices[size_t(i)] = POINT{KwRound(outline[i].x), KwRound(outline[i].y)};
      buffer.tags[size_t(i)] = 0;
    }
    buffer.count = n;
    FillAndOutline(paint, brush, pen, hasPen);
  }
  const KwString label = FreeDrawingLabelText(e);
  if (!label.empty()) DrawLabel(paint, e.pts[0], false, 0, label, sub, kAlignCentred);
}

// ---- end decorations -----------------------------------------------------------------

void FillShape(KwGdiContext* gp, gfx::DC& dc, const POINT* pts, int count, COLORREF color) {
  if (gp) {
    if (auto brush = CreateGdipSolidBrush(KwColorRefToArgb(color, 255))) gp->FillPolygonWith(brush.get(), pts, count);
    return;
  }
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(color));
  const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::NullPen());
  dc.Polygon(pts, count);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

// Unit vector from a to b; false when they coincide.
bool Direction(POINT a, POINT b, double& ux, double& uy) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len <= 0) return false;
  ux = dx / len, uy = dy / len;
  return true;
}

}  // namespace

void DrawEndArrow(KwGdiContext* gp, gfx::DC& dc, POINT a, POINT b, double size, COLORREF color) {
  double ux = 0, uy = 0;
  if (!Direction(a, b, ux, uy)) return;
  const double h = size / 2;
  const double bx = b.x - ux * h, by = b.y - uy * h;  // centre of the base
  const POINT pts[3] = {{KwRound(b.x + ux * h), KwRound(b.y + uy * h)},
                        {KwRound(bx - uy * h), KwRound(by + ux * h)},
                        {KwRound(bx + uy * h), KwRound(by - ux * h)}};
  FillShape(gp, dc, pts, 3, color);
}

void DrawEndSquare(KwGdiContext* gp, gfx::DC& dc, POINT a, POINT b, double size, COLORREF color) {
  double ux = 0, uy = 0;
  if (!Direction(a, b, ux, uy)) return;
  const double h = 0.75 * size / 2;
  const double ax = ux * h, ay = uy * h, cx = -uy * h, cy = ux * h;
  const POINT pts[4] = {{KwRound(b.x + ax + cx), KwRound(b.y + ay + cy)},
                        {KwRound(b.x + ax - cx), KwRound(b.y + ay - cy)},
                        {KwRound(b.x - ax - cx), KwRound(b.y - ay - cy)},
                        {KwRound(b.x - ax + cx), KwRound(b.y - ay + cy)}};
  FillShape(gp, dc, pts, 4, color);
}

void DrawEndCircle(KwGdiContext* gp, gfx::DC& dc, POINT a, POINT b, double size, COLORREF color) {
  if (a.x == b.x && a.y == b.y) return;
  const int32_t r = int32_t(size / 2 + 0.5);
  if (gp) {
    if (auto brush = CreateGdipSolidBrush(KwColorRefToArgb(color, 255)))
      gp->FillEllipseWith(brush.get(), b.x - r, b.y - r, 2 * r, 2 * r);
    return;
  }
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(color));
  const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::NullPen());
  dc.Ellipse(b.x - r, b.y - r, b.x + r, b.y + r);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void DrawEndDiamond(KwGdiContext* gp, gfx::DC& dc, POINT a, POINT b, double size, COLORREF color) {
  double ux = 0, uy = 0;
  if (!Direction(a, b, ux, uy)) return;
  const double h = size / 2;
  const POINT pts[4] = {{int32_t(b.x + ux * h), int32_t(b.y + uy * h)},
                        {int32_t(b.x - uy * h), int32_t(b.y + ux * h)},
                        {int32_t(b.x - ux * h), int32_t(b.y - uy * h)},
                        {int32_t(b.x + uy * h), int32_t(b.y - ux * h)}};
  FillShape(gp, dc, pts, 4, color);
}

std::vector<std::pair<int32_t, int32_t>> JoinedBatches(int32_t count, int32_t limit) {
  std::vector<std::pair<int32_t, int32_t>> out;
  if (count <= 0 || limit < 2) return out;
  for (int32_t first = 0;;) {
    const int32_t n = std::min(limit, count - first);
    out.emplace_back(first, n);
    if (first + n >= count) break;
    first += n - 1;
  }
  return out;
}

int32_t FindPolylineLabelPoint(const _FPOINT* points, int32_t count, const _FRECT& clip, double gx, double gy,
                               _FPOINT& out) {
  // The visible runs: consecutive clipped segments that join end to start.
  std::vector<std::vector<_FPOINT>> runs;
  for (int32_t i = 0; i + 1 < count; ++i) {
    double x1 = points[i].x, y1 = points[i].y, x2 = points[i + 1].x, y2 = points[i + 1].y;
    if (!ClipSegmentToRect(x1, y1, x2, y2, clip)) continue;
    const bool joins = !runs.empty() && runs.back().back().x == x1 && runs.back().back().y == y1;
    if (!joins) {
      if (runs.size() == 100) break;
      runs.push_back({_FPOINT(x1, y1, 1)});
    }
    runs.back().push_back(_FPOINT(x2, y2, 1));
  }
  const auto length = [&](const _FPOINT& a, const _FPOINT& b) { return std::hypot((b.x - a.x) * gx, (b.y - a.y) * gy); };
  double best = 0;
  for (const auto& run : runs) {
    double total = 0;
    for (size_t i = 1; i < run.size(); ++i) total += length(run[i - 1], run[i]);
    if (total <= best) continue;
    best = total;
    double sum = 0;
    for (size_t i = 1; i < run.size(); ++i) {
      const double seg = length(run[i - 1], run[i]);
      if (sum + seg > total / 2 && seg > 0) {
        const double t = (total / 2 - sum) / seg;
        out = _FPOINT(run[i - 1].x + (run[i].x - run[i - 1].x) * t, run[i - 1].y + (run[i].y - run[i - 1].y) * t, 0);
        break;
      }
      sum += seg;
    }
  }
  return best > 0 ? 1 : 0;
}

KwString FreeDrawingLabelText(const VltEShapeElm& elm) {
  KwString text;
  bool first = true;
  for (const _EShapePair& key : elm.keys) {
    if (!(key.flags & 2)) continue;
    if (!first) text += u'\n';
    text += key.value;
    first = false;
  }
  return text;
}

void DrawFreeDrawing(VltPaint& paint, VltEShape& layer) {
  RenderParams* params = layer.GetRenderParams();
  if (!params) return;
  VltPaintProject* project = paint.GetProject();
  VltLayer* current = project ? project->GetCurrentLayer() : nullptr;
  if (current && !layer.IsSameSystem(*current, 0)) paint.UseCoordSystem(&layer, 0);
  const EShapeLayer* fallback = layer.GetLayer(0);
  const _FRECT& view = paint.GetWorldViewRect();
  for (int32_t id = 1; id <= layer.GetElmCount(); ++id) {
    VltEShapeElm* e = layer.GetElm(id);
    if (!e) continue;
    _FRECT extent{};
    if (!e->GetExtent(&extent) || RectOutsideRect(extent, view)) continue;
    const EShapeLayer* sub = layer.FindLayer(e->Layer);
    if (!sub) sub = fallback;
    if (!sub || !sub->IsVisible()) continue;
    switch (e->Type) {
      case kEShapePolyline:
      case kEShapePolylineArrow:
        DrawLine(paint, layer, static_cast<const VltEShapeElmLine&>(*e), sub, params, e->Type == kEShapePolylineArrow);
        break;
      case kEShapePolygon:
        DrawArea(paint, static_cast<const VltEShapeElmArea&>(*e), sub, params);
        break;
      case kEShapeEllipse:
        DrawEllipse(paint, static_cast<const VltEShapeEllipse&>(*e), sub, params);
        break;
      case kEShapeText:
        DrawText(paint, static_cast<const VltEShapeText&>(*e), sub);
        break;
      case kEShapePoint:
        DrawPoint(paint, static_cast<const VltEShapePoint&>(*e), sub, params);
        break;
      default:
        break;  // circles, fans, arcs, splines and groups are not drawn on the map
    }
  }
}

void DrawFreeDrawingStep(VltPaint& paint) {
  VltDispMode* mode = paint.GetDispMode();
  VltPaintProject* project = paint.GetProject();
  if (!mode || paint.IsLayersOnly() || !project || !mode->Block()[DispModeBlockAt::EShapes]) return;
  if (auto* layer = dynamic_cast<VltEShape*>(project->GetFreeDrawing())) DrawFreeDrawing(paint, *layer);
}
