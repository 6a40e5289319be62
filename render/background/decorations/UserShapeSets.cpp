#include "render/background/decorations/UserShapeSets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/core/RectOutcode.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "model/base/CoordInfo.h"
#include "model/layer/VltLayer.h"
#include "model/shapes/CJShape.h"
#include "model/shapes/TRShape.h"
#include "platform/gfx/DC.h"
#include "render/background/decorations/EllipseSymbol.h"
#include "render/engine/PntPatDraw.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"

namespace {

constexpr uint32_t kPenSolid = 0x10100, kPenNull = 0x10105;

// What one set's drawing shares between its elements: one pen, one brush and one font
// record, each element setting every field it uses.
struct ShapeRun {
  VltPaint& paint;
  gfx::DC& dc;
  KwGdiContext* gp;
  int32_t dpi;
  ArcPen pen;
  PolBrush brush;
  LOGFONTW font;
};

uint8_t AlphaOf(uint32_t color) { return uint8_t(color >> 24); }
COLORREF RgbOf(uint32_t color) { return color & 0xFFFFFF; }

void SetPen(ShapeRun& run, double widthPx, uint32_t color, bool shown) {
  run.pen.Style = shown ? kPenSolid : kPenNull;
  run.pen.Width = float(widthPx * 25.4 / 96);
  run.pen.Color = RgbOf(color);
  run.pen.Alpha = AlphaOf(color);
}

void SetBrush(ShapeRun& run, uint8_t pattern, uint8_t mode, uint32_t color) {
  run.brush.Pattern = pattern;
  run.brush.Mode = mode;
  run.brush.ColorTP = 0xFFFFFF;
  run.brush.Color = RgbOf(color);
  run.brush.Alpha = AlphaOf(color);
}

POINT Device(VltPaint& paint, const _FPOINT& world) {
  POINT d{};
  paint.WorldToDevicePt(world, d);
  return d;
}

// Pen of the run selected for the line buffer; undone by EndLinePen.
void BeginLinePen(ShapeRun& run, std::unique_ptr<gfx::GpPen>& gpPen) {
  if (run.gp) {
    gpPen = run.pen.CreateGdipPen(run.dpi, true);
    run.gp->SelectPen(gpPen.get());
    run.paint.LineBuffer().useGdiPlus = 1;
  } else {
    run.dc.SelectObject(run.pen.CreateGdiPen(run.dpi));
    run.dc.SetBkMode(gfx::TRANSPARENT);
  }
}

void EndLinePen(ShapeRun& run) {
  if (run.gp) {
    run.paint.LineBuffer().useGdiPlus = 0;
    run.gp->SelectPen(nullptr);
  } else {
    run.dc.SelectObject(gfx::Stock::BlackPen());
  }
}

// One polyline into the buffer (the caller clears and flushes).
void BufferPolyline(VltPaint& paint, const std::vector<_FPOINT>& points) {
  const size_t n = points.size();
  if (n < 2) return;
  paint.ResetCurrentPos();
  paint.SetCurrentPos(points[0]);
  for (size_t i = 1; i + 1 < n; ++i) paint.LineToIfMoved(points[i]);
  paint.LineToClipped(points[n - 1]);
}

// Polylines through the painter's line buffer with the run's pen, one flush for them all.
void DrawPolylines(ShapeRun& run, const std::vector<const std::vector<_FPOINT>*>& parts) {
  std::unique_ptr<gfx::GpPen> gpPen;
  BeginLinePen(run, gpPen);
  run.paint.ClearLineBuffer();
  for (const auto* part : parts) BufferPolyline(run.paint, *part);
  run.paint.FlushLineBuffer();
  EndLinePen(run);
}

// A closed area through the polygon buffer with the run's pen and brush.
void DrawArea(ShapeRun& run, const std::vector<_FPOINT>& ring, bool outline, bool fill) {
  if (ring.size() < 2) return;
  VltPaint& paint = run.paint;
  paint.ResetPolygonBuffer();
  for (const _FPOINT& p : ring) paint.AddPolygonPoint(p, 0);
  paint.AddPolygonPoint(ring[0], 0);
  const VltPolygonBuffer& buffer = paint.PolygonBuffer();
  const POINT* pts = buffer.vertices.data();
  const int32_t count = buffer.count;
  if (count < 2) return;
  if (run.gp) {
    if (fill)
      if (auto brush = run.brush.CreateGdipBrush(pts, count, nullptr, paint.GetDpiRatio()))
        run.gp->FillPolygonWith(brush.get(), pts, count);
    if (outline)
      if (auto pen = run.pen.CreateGdipPen(run.dpi, true)) run.gp->DrawPolylineWith(pen.get(), pts, count);
    return;
  }
  run.dc.SelectObject(outline ? run.pen.CreateGdiPen(run.dpi) : gfx::Stock::NullPen());
  std::optional<gfx::Brush> brush;
  if (fill) brush = PolBrush::CreateGdiBrush(&run.brush, 2, paint.GetDpiRatio());
  run.dc.SelectObject(brush ? *brush : gfx::Stock::NullBrush());
  run.dc.SetBkMode(gfx::TRANSPARENT);
  run.dc.Polygon(pts, count);
  run.dc.SelectObject(gfx::Stock::BlackPen());
  run.dc.SelectObject(gfx::Stock::NullBrush());
}

// Width of a packed DIB (0 when it cannot be read).
int32_t DibWidth(const PackedDib& dib) {
  const auto v = ViewDib(&dib);
  return v ? int32_t(v->Width()) : 0;
}

// An icon as a bitmap point symbol centred on the device point. Palette and 24-bit icons
// have no alpha channel: their transparent colour keys their background out.
void DrawIcon(ShapeRun& run, const PackedDib& dib, COLORREF transparent, double scale, uint8_t alpha, POINT at) {
  const auto v = ViewDib(&dib);
  if (!v) return;
  PntPat pat;
  // The set's icon cache owns the image for the length of the call.
  PntPat::SetImage(&pat, StyleBlob(std::shared_ptr<void>(), const_cast<PackedDib*>(&dib)));
  pat.ImageSize = uint32_t(dib.size());
  pat.ColorTP = transparent;
  pat.tpMode = v->BitCount() < 32 ? 1 : 0;
  pat.Spot = {double(int32_t(v->Width()) / 2), double(int32_t(v->Height()) / 2)};
  pat.Factor = float(scale);
  pat.Alpha = alpha == 255 ? 0 : alpha;
  DrawPntPat(run.gp, run.dc, pat, at, run.dpi / 96.0, run.dpi, 0, 1.0, kNoOverrideColor, 0);
}

// A vector point symbol of the palette as a point's icon, at the point's scale; answers its
// width in pixels at 96 dpi, before the scale, as a picture's width is counted.
int32_t DrawVectorIcon(ShapeRun& run, const PntPat& palette, double scale, uint8_t alpha, POINT at) {
  PntPat pat;
  PntPat::CopyFrom(&pat, &palette);
  pat.Factor = float(palette.Factor * scale);
  if (alpha != 255) pat.Alpha = alpha;
  DrawPntPat(run.gp, run.dc, pat, at, 1.0, run.dpi, 0, 1.0, kNoOverrideColor, 0);
  VSymbolHeader head;
  if (!head.Read(BlobBytes(palette.Image))) return 0;
  return int32_t(std::lround(std::fabs(head.Rect[2] - head.Rect[0]) * palette.Factor * 96 / 25.4));
}

// ---- web-map drawings ------------------------------------------------------------------

void DrawTRPoint(ShapeRun& run, TRShape& set, const TRShape::TRPoint& e, int32_t flags) {
  if (e.alpha == 0) return;
  const POINT p = Device(run.paint, e.position);
  COLORREF transparent = 0xFFFFFF;
  int32_t iconWidth = -1;
  if (!e.iconUrl.empty())
    if (const PackedDib* dib = TRShape::GetIconDib(set, e.iconUrl, &transparent)) {
      DrawIcon(run, *dib, transparent, e.iconScale, uint8_t(std::clamp(e.alpha, 0, 255)), p);
      iconWidth = DibWidth(*dib);
    } else if (const PntPat* pat = TRShape::GetIconVectorPattern(set, e.iconUrl)) {
      iconWidth = DrawVectorIcon(run, *pat, e.iconScale, uint8_t(std::clamp(e.alpha, 0, 255)), p);
    }
  int32_t h = -int32_t(std::lround(run.dpi * e.textScale * 10 / 96));
  if (std::abs(h) <= 1) h = -2;
  LOGFONTW log = run.font;
  log.lfHeight = h;
  const gfx::Font oldFont = run.dc.SelectObject(gfx::Font(log));
  run.dc.SetTextColor(RgbOf(e.textColor));
  run.dc.SetBkMode(gfx::TRANSPARENT);
  run.dc.SetTextAlign(0);
  if (e.html.empty()) {
    if (!e.name.empty() && (flags & kTRShapeDrawNames) && std::abs(h) > 2) {
      int32_t x = p.x + 2;
      if (iconWidth >= 0) x = int32_t(std::trunc(p.x + 2 + run.dpi / 96.0 * (iconWidth / 2 + 4)));
      const SIZE size = run.dc.GetTextExtent(e.name);
      run.dc.TextOut(x, p.y - size.cy / 2, e.name);
    }
  } else {
    POINT quad[4]{};
    run.paint.TextPainter().DrawTextBlock(run.dc, p, e.html, log, 0, 0, 0, 0, 0.0, kLabelAlignMiddle, 1, quad, 0, 0,
                                          1, 0, 0, nullptr);
  }
  run.dc.SelectObject(oldFont);
}

void DrawTRElement(ShapeRun& run, TRShape& set, const TRShape::TRElm& elm, int32_t flags) {
  switch (elm.type) {
    case TRShape::kLine: {
      const auto& e = static_cast<const TRShape::TRLine&>(elm);
      SetPen(run, e.width, e.color, e.width > 0 && AlphaOf(e.color) != 0);
      if (AlphaOf(e.color) != 0) DrawPolylines(run, {&e.points});
      break;
    }
    case TRShape::kMLine: {
      const auto& e = static_cast<const TRShape::TRMLine&>(elm);
      std::vector<const std::vector<_FPOINT>*> parts;
      for (const auto& part : e.parts) parts.push_back(&part);
      SetPen(run, e.widthF, e.colorF, e.widthF > 0 && AlphaOf(e.colorF) != 0);
      const uint32_t frontStyle = run.pen.Style;
      if (e.widthB > 0 && AlphaOf(e.colorB) != 0) {
        // The back line keeps the front's style: an invisible front hides it too.
        SetPen(run, e.widthB, e.colorB, true);
        run.pen.Style = frontStyle;
        DrawPolylines(run, parts);
        SetPen(run, e.widthF, e.colorF, true);
        run.pen.Style = frontStyle;
      }
      DrawPolylines(run, parts);
      break;
    }
    case TRShape::kPolygon: {
      const auto& e = static_cast<const TRShape::TRPolygon&>(elm);
      const bool outline = e.width > 0 && AlphaOf(e.lineColor) != 0, fill = AlphaOf(e.fillColor) != 0;
      SetPen(run, e.width, e.lineColor, outline);
      SetBrush(run, fill ? PolBrush::kSolid : PolBrush::kHollow, 0, e.fillColor);
      DrawArea(run, e.points, outline, fill);
      break;
    }
    case TRShape::kCircle: {
      const auto& e = static_cast<const TRShape::TRCircle&>(elm);
      _FRECT box{};
      if (!e.GetBounds(box)) break;
      const POINT a = Device(run.paint, _FPOINT(box.minx, box.miny)), b = Device(run.paint, _FPOINT(box.maxx, box.maxy));
      const double d = std::hypot(double(b.x - a.x), double(b.y - a.y));
      TRPointList ring;
      MakeCirclePoints(e.center, e.radius, ring, TRCircleVertexCount(d), 0);
      const bool outline = e.width > 0 && AlphaOf(e.lineColor) != 0, fill = AlphaOf(e.fillColor) != 0;
      SetPen(run, e.width, e.lineColor, outline);
      SetBrush(run, fill ? PolBrush::kSolid : PolBrush::kHollow, 0, e.fillColor);
      DrawArea(run, ring, outline, fill);
      break;
    }
    case TRShape::kCircleMarker: {
      const auto& e = static_cast<const TRShape::TRCircle&>(elm);
      const POINT c = Device(run.paint, e.center);
      const int32_t r = int32_t(e.radius * run.dpi / 96);
      const bool outline = e.width > 0 && AlphaOf(e.lineColor) != 0, fill = AlphaOf(e.fillColor) != 0;
      SetPen(run, e.width, e.lineColor, outline);
      SetBrush(run, fill ? PolBrush::kSolid : PolBrush::kHollow, 0, e.fillColor);
      DrawEllipseSymbol(run.paint, POINT{c.x - r, c.y - r}, POINT{c.x + r, c.y + r}, &run.brush, &run.pen);
      break;
    }
    case TRShape::kPoint:
      DrawTRPoint(run, set, static_cast<const TRShape::TRPoint&>(elm), flags);
      break;
    default:
      break;
  }
}

// ---- older drawings --------------------------------------------------------------------

void DrawCJText(ShapeRun& run, const CJShape::CJText& e) {
  VltPaint& paint = run.paint;
  const POINT p = Device(paint, e.position);
  const double h = -0.2362204724409449 * run.dpi * e.size;
  if (std::fabs(h) <= 2) return;
  LOGFONTW log = run.font;
  log.lfHeight = int32_t(std::lround(h));
  log.lfWeight = (e.tflag & 1) ? 800 : 400;
  const double angle = paint.GetSysEnv().rotText ? paint.GetRotationDeg() : 0.0;
  log.lfEscapement = log.lfOrientation = int32_t(std::lround(angle * 10));
  gfx::DC& dc = run.dc;
  const gfx::Font oldFont = dc.SelectObject(gfx::Font(log));
  dc.SetTextColor(RgbOf(e.color));
  dc.SetBkColor(RgbOf(e.bkColor));
  dc.SetBkMode(AlphaOf(e.bkColor) != 0 ? gfx::OPAQUE : gfx::TRANSPARENT);
  dc.SetTextAlign(0);
  const int32_t side = int32_t(e.name.size()) * std::abs(log.lfHeight);
  RECT rc{p.x, p.y, p.x + side, p.y + side};
  // The drawing layer never takes "&" as a mnemonic prefix.
  dc.DrawText(e.name, rc, gfx::DT_NOCLIP);
  dc.SelectObject(oldFont);
}

// The fill is always drawn (a hollow pattern draws nothing); the outline only with a width.
void DrawCJArea(ShapeRun& run, const std::vector<_FPOINT>& ring, int32_t lineStyle, double width, uint32_t lineColor,
                int32_t fillStyle, uint32_t fillColor) {
  SetPen(run, width, lineColor, true);
  CJSetPenStyle(lineStyle, run.pen);
  if (width <= 0) run.pen.Style = kPenNull;
  SetBrush(run, 0, PolBrush::kModeTransparent, fillColor);
  CJSetBrushStyle(fillStyle, run.brush);
  DrawArea(run, ring, width > 0, true);
}

void DrawCJElement(ShapeRun& run, CJShape& set, const CJShape::CJElm& elm) {
  switch (elm.type) {
    case CJShape::kLine: {
      const auto& e = static_cast<const CJShape::CJLine&>(elm);
      SetPen(run, 0, e.color, true);
      CJSetPenStyle(e.lineStyle, run.pen);
      run.pen.Width = float(e.width * 25.4 / 96);
      DrawPolylines(run, {&e.points});
      break;
    }
    case CJShape::kPolygon: {
      const auto& e = static_cast<const CJShape::CJPolygon&>(elm);
      DrawCJArea(run, e.ring, e.lineStyle, e.width, e.lineColor, e.fillStyle, e.fillColor);
      break;
    }
    case CJShape::kCircle: {
      const auto& e = static_cast<const CJShape::CJCircle&>(elm);
      DrawCJArea(run, e.ring, e.lineStyle, e.width, e.lineColor, e.fillStyle, e.fillColor);
      break;
    }
    case CJShape::kPoint: {
      const auto& e = static_cast<const CJShape::CJPoint&>(elm);
      if (const PackedDib* dib = set.GetIconDib(e.icon))
        DrawIcon(run, *dib, 0xFFFFFF, e.scale, 0, Device(run.paint, e.position));
      break;
    }
    case CJShape::kText:
      DrawCJText(run, static_cast<const CJShape::CJText&>(elm));
      break;
    default:
      break;
  }
}

// The shared start of both drawers: the current layer, or null when nothing is drawn.
VltLayer* StartSet(VltPaint& paint, bool anyVisible) {
  if (paint.CheckCancel() || !anyVisible || !paint.GetDC()) return nullptr;
  VltPaintProject* project = paint.GetProject();
  return project ? project->GetCurrentLayer() : nullptr;
}

ShapeRun MakeRun(VltPaint& paint) {
  ShapeRun run{paint, *paint.GetDC(), paint.GetGdiContext(), paint.GetLogicalDpi(), ArcPen{}, PolBrush{}, LOGFONTW{}};
  run.pen.Style = kPenSolid;
  run.brush.ColorTP = 0xFFFFFF;
  run.font = gfx::Stock::DefaultGuiFont().Log();
  run.font.lfWidth = 0;
  run.font.lfCharSet = 1;
  return run;
}

bool Outside(const _FRECT& extent, VltPaint& paint) { return RectOutsideRect(extent, paint.GetWorldViewRect()) != 0; }

}  // namespace

int32_t TRCircleVertexCount(double diagonalPixels) {
  return int32_t(std::clamp(std::lround(diagonalPixels / 10), 64L, 360L));
}

void CJSetPenStyle(int32_t lineStyle, ArcPen& pen) {
  static constexpr uint32_t kStyles[] = {0x10100, 0x10102, 0x10101, 0x10103, 0x10104, 0x10105};
  pen.Style = lineStyle >= 0 && lineStyle <= 5 ? kStyles[lineStyle] : kPenSolid;
}

void CJSetBrushStyle(int32_t fillStyle, PolBrush& brush) {
  static constexpr uint8_t kPatterns[] = {8, 0, 2, 5, 3, 4, 6, 7};
  brush.Pattern = fillStyle >= 0 && fillStyle <= 7 ? kPatterns[fillStyle] : PolBrush::kSolid;
}

void DrawTRShape(VltPaint& paint, TRShape* set, int32_t flags) {
  VltLayer* layer = StartSet(paint, set && TRShape::CountVisibleElements(set) > 0);
  if (!layer) return;
  // The drawings' colours carry their opacity, which only the anti-aliased context draws:
  // a painter drawing through the plain device context is lent one for the set, unless the
  // anti-aliased drawing is switched off for lines and areas alike.
  std::unique_ptr<KwGdiContext> lent;
  if (!paint.GetGdiContext())
    if (KwGdiLib* lib = KwGdiLib::GetInstance();
        lib && lib->IsEnabled() && (lib->UseForLines() || lib->UseForPolygons()))
      lent = KwGdiLib::CreateContext(*paint.GetDC());
  if (lent) paint.PushGdiContext(lent.get());
  // The drawings are kept in longitude and latitude: other layers see them converted.
  const bool converted = !layer->IsDegree() && !layer->IsPaper();
  if (converted) {
    CoordInfo degrees;
    degrees.SetCoordType(CoordInfoData::kTypeDegrees);
    degrees.SetJGD(1);
    paint.UseCoordSystem(&degrees);
  } else {
    paint.SetCurrentLayer(layer);
  }
  ShapeRun run = MakeRun(paint);
  for (int32_t i = 1; i <= set->GetElementCount(); ++i) {
    const TRShape::TRElm* e = set->GetVisibleElement(i);
    if (!e || e->visible != 1 || e->selected == 1 || (e->flags & 1)) continue;
    _FRECT extent{};
    if (!e->GetBounds(extent) || Outside(extent, paint)) continue;
    DrawTRElement(run, *set, *e, flags);
  }
  if (converted) paint.SetCurrentLayer(layer);
  if (lent) paint.ResumeGdiContext();
}

void DrawCJShape(VltPaint& paint, CJShape* set) {
  VltLayer* layer = StartSet(paint, set && set->CountVisibleElements() > 0);
  if (!layer) return;
  paint.SetCurrentLayer(layer);
  ShapeRun run = MakeRun(paint);
  for (int32_t i = 1; i <= set->GetElementCount(); ++i) {
    const CJShape::CJElm* e = set->GetVisibleElement(i);
    if (!e || e->visible != 1) continue;
    _FRECT extent{};
    if (!e->GetBounds(extent) || Outside(extent, paint)) continue;
    DrawCJElement(run, *set, *e);
  }
}
