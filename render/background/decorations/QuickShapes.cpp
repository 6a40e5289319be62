#include "render/background/decorations/QuickShapes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <memory>
#include <vector>

#include "foundation/KwProfile.h"
#include "geometry/core/RectOutcode.h"
#include "graphics/arrow/ArcArrow.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "model/shapes/CJShape.h"
#include "model/shapes/TRShape.h"
#include "platform/gfx/DC.h"
#include "render/background/decorations/TextHeightLimits.h"
#include "render/background/decorations/UserShapeSets.h"
#include "render/engine/LinePatternRegions.h"
#include "render/engine/PntPatDraw.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"
#include "render/paint/arcs/ArcMarks.h"
#include "render/view/VltQShape.h"

namespace {

// What one DrawQuickShapes call shares between its elements.
struct QuickShapeRun {
  VltPaint& paint;
  gfx::DC& dc;
  KwGdiContext* gp;
  int32_t dpi;
  int32_t arrowFix;
  const RenderParams* params;
  ArcPen pen;
  PolBrush brush;
  LOGFONTW font;
};

// Sizes of a `Fix` 0 element follow the map from the layer's reference scale.
double SizeFactor(const VltPaint& paint, const QShapeElm& e) {
  return e.Fix == 0 && paint.GetScale() > 0 ? paint.GetLayerScale() / paint.GetScale() : 1.0;
}

bool KindShown(int32_t filter, int32_t bit) { return !(filter & kQShapeFilterOn) || (filter & bit); }

POINT Device(VltPaint& paint, const _FPOINT& world) {
  POINT d{};
  paint.WorldToDevicePt(world, d);
  return d;
}

// The GDI pen of the working style, or the null pen for an outline of width 0.
gfx::Pen OutlinePen(const QuickShapeRun& run, const QShapeV& v) {
  return v.Width > 0 ? run.pen.CreateGdiPen(run.dpi) : gfx::Stock::NullPen();
}

gfx::Brush FillBrush(const QuickShapeRun& run, const QShapeV& v) {
  if (v.FillType >= 0)
    if (std::optional<gfx::Brush> b = PolBrush::CreateGdiBrush(&run.brush, 2, run.paint.GetDpiRatio())) return *b;
  return gfx::Stock::NullBrush();
}

void DrawLineElement(QuickShapeRun& run, const QShapeV& v, double k) {
  VltPaint& paint = run.paint;
  std::unique_ptr<gfx::GpPen> gpPen;
  if (run.gp) {
    gpPen = run.pen.CreateGdipPen(run.dpi, true);
    run.gp->SelectPen(gpPen.get());
    paint.LineBuffer().useGdiPlus = 1;
  } else {
    run.dc.SelectObject(run.pen.CreateGdiPen(run.dpi));
    run.dc.SetBkMode(gfx::TRANSPARENT);
  }
  const int32_t n = int32_t(v.points.GetSize());
  paint.ClearLineBuffer();
  paint.ResetCurrentPos();
  paint.SetCurrentPos(v.points[0]);
  for (int32_t i = 1; i + 1 < n; ++i) paint.LineToIfMoved(v.points[size_t(i)]);
  paint.LineToClipped(v.points[size_t(n - 1)]);

  VltPaintLineBuffer& b = paint.LineBuffer();
  const int32_t current = b.polylineCount ? b.lengths[size_t(b.polylineCount - 1)] : b.pointCount;
  if (v.Type == 5 && current >= 2) {
    const double w = v.Width / 25.4 * run.dpi * k, a = v.Arrow * run.dpi / 25.4 * k;
    const double pull = a * 0.6;
    const POINT e = Device(paint, v.points[size_t(n - 1)]), p = Device(paint, v.points[size_t(n - 2)]);
    const POINT s = Device(paint, v.points[0]), s2 = Device(paint, v.points[1]);
    const int32_t first = b.pointCount - current;
    if (run.arrowFix) {
      POINT end = e;
      PullPointBack(end, p, pull);
      b.points[size_t(b.pointCount - 1)] = end;
      if (v.ArrowFlag & 1) {
        POINT start = s;
        PullPointBack(start, s2, pull);
        b.points[size_t(first)] = start;
      }
    }
    paint.FlushLineBuffer();
    ArcArrow head(2, v.Color, double(KwRound(w)));
    if (run.gp) head.SetGdiContext(run.gp->Graphics());
    const double offset = run.arrowFix ? 0 : -2 * w;
    head.Draw(&run.dc, a, p.x, p.y, e.x, e.y, 0, offset);
    if (v.ArrowFlag & 1) head.Draw(&run.dc, a, s2.x, s2.y, s.x, s.y, 0, offset);
  } else {
    paint.FlushLineBuffer();
  }
  if (run.gp) {
    paint.LineBuffer().useGdiPlus = 0;
    run.gp->SelectPen(nullptr);
  } else {
    run.dc.SelectObject(gfx::Stock::BlackPen());
  }
}

void DrawCircleElement(QuickShapeRun& run, const QShapeV& v) {
  const POINT c = Device(run.paint, v.points[0]), rim = Device(run.paint, v.points[1]);
  const int32_t r = int32_t(PointDistance(c, rim) + 0.5);
  if (run.gp) {
    if (v.FillType >= 0)
      if (auto brush = run.brush.CreateGdipBrush(nullptr, 0, nullptr, run.paint.GetDpiRatio()))
        run.gp->FillEllipseWith(brush.get(), c.x - r, c.y - r, 2 * r, 2 * r);
    if (v.Width > 0)
      if (auto pen = run.pen.CreateGdipPen(run.dpi, true)) run.gp->DrawEllipseWith(pen.get(), c.x - r, c.y - r, 2 * r, 2 * r);
    return;
  }
  run.dc.SelectObject(OutlinePen(run, v));
  run.dc.SelectObject(FillBrush(run, v));
  run.dc.Ellipse(c.x - r, c.y - r, c.x + r + 1, c.y + r + 1);
  run.dc.SelectObject(gfx::Stock::BlackPen());
  run.dc.SelectObject(gfx::Stock::NullBrush());
}

void DrawAreaElement(QuickShapeRun& run, const QShapeV& v) {
  VltPaint& paint = run.paint;
  paint.ResetPolygonBuffer();
  if (v.Type == 2) {
    const _FPOINT& a = v.points[0];
    const _FPOINT& c = v.points[1];
    for (const _FPOINT& p : {a, _FPOINT(a.x, c.y), c, _FPOINT(c.x, a.y), a}) paint.AddPolygonPoint(p, 0);
  } else {
    for (const _FPOINT& p : v.points) paint.AddPolygonPoint(p, 0);
    paint.AddPolygonPoint(v.points[0], 0);
  }
  const VltPolygonBuffer& buffer = paint.PolygonBuffer();
  const POINT* pts = buffer.vertices.data();
  const int32_t count = buffer.count;
  if (count < 2) return;
  if (run.gp) {
    if (v.FillType >= 0)
      if (auto brush = run.brush.CreateGdipBrush(pts, count, nullptr, paint.GetDpiRatio()))
        run.gp->FillPolygonWith(brush.get(), pts, count);
    if (v.Width > 0)
      if (auto pen = run.pen.CreateGdipPen(run.dpi, true)) run.gp->DrawPolylineWith(pen.get(), pts, count);
    return;
  }
  run.dc.SelectObject(OutlinePen(run, v));
  run.dc.SelectObject(FillBrush(run, v));
  run.dc.SetBkMode(gfx::TRANSPARENT);
  run.dc.Polygon(pts, count);
  run.dc.SelectObject(gfx::Stock::BlackPen());
  run.dc.SelectObject(gfx::Stock::NullBrush());
}

void DrawVectorElement(QuickShapeRun& run, const QShapeV& v, int32_t filter) {
  const double k = SizeFactor(run.paint, v);
  static constexpr uint32_t kStyles[] = {0x10100, 0x10101, 0x10102, 0x10103, 0x10104, 0x10105};
  run.pen.Style = v.LineType >= 1 && v.LineType <= 5 ? kStyles[v.LineType] : kStyles[0];
  run.pen.Width = float(v.Width * k);
  run.pen.Color = v.Color;
  run.brush.Pattern = uint8_t(v.FillType >= 0 ? v.FillType : PolBrush::kHollow);
  run.brush.Mode = v.FillType >= 1 ? PolBrush::kModeTransparent : 0;
  run.brush.Color = v.FillColor;
  run.brush.Alpha = uint8_t(int32_t(v.Alpha * 255));
  if (v.Type == 1 || v.Type == 5) {
    if (KindShown(filter, kQShapeFilterLines)) DrawLineElement(run, v, k);
  } else if (v.Type == 3) {
    if (KindShown(filter, kQShapeFilterAreas)) DrawCircleElement(run, v);
  } else if (v.Type == 2 || v.Type == 4) {
    if (KindShown(filter, kQShapeFilterAreas)) DrawAreaElement(run, v);
  }
}

bool InView(VltPaint& paint, const _FPOINT& p) { return PointRectOutcode(p, paint.GetWorldViewRect()) == 0; }

void DrawSymbolElement(QuickShapeRun& run, const QShapeS& s) {
  const double k = SizeFactor(run.paint, s);
  const POINT p = Device(run.paint, s.Pos);
  const int32_t size = KwRound(s.Size * run.dpi / 25.4 * k), half = size / 2, quarter = size / 4;
  std::vector<POINT> poly;
  if (s.Type == 13)
    poly = {{p.x - half, p.y}, {p.x, p.y - half}, {p.x + half, p.y}, {p.x, p.y + half}, {p.x - half, p.y}};
  else if (s.Type == 14)
    poly = {{p.x - half, p.y + quarter}, {p.x, p.y - half}, {p.x + half, p.y + quarter}, {p.x - half, p.y + quarter}};
  else if (s.Type == 15)
    poly = {{p.x - half, p.y - quarter}, {p.x, p.y + half}, {p.x + half, p.y - quarter}, {p.x - half, p.y - quarter}};
  else if (s.Type != 11 && s.Type != 12)
    return;
  const int32_t penWidth = KwRound(0.3 * run.dpi / 25.4 * k);
  if (run.gp) {
    const uint32_t argb = KwColorRefAToArgb(s.Color);
    if (s.Open) {
      auto pen = CreateGdipPen(argb, float(penWidth), 0);
      if (s.Type == 11) run.gp->DrawRectangleWith(pen.get(), p.x - half, p.y - half, size, size);
      else if (s.Type == 12) run.gp->DrawEllipseWith(pen.get(), p.x - half, p.y - half, size, size);
      else run.gp->DrawPolylineWith(pen.get(), poly.data(), int(poly.size()));
    } else {
      auto brush = CreateGdipSolidBrush(argb);
      if (s.Type == 11) run.gp->FillRectangleWith(brush.get(), p.x - half, p.y - half, size, size);
      else if (s.Type == 12) run.gp->FillEllipseWith(brush.get(), p.x - half, p.y - half, size, size);
      else run.gp->FillPolygonWith(brush.get(), poly.data(), int(poly.size()));
    }
    return;
  }
  gfx::DC& dc = run.dc;
  const gfx::Pen oldPen =
      dc.SelectObject(s.Open ? gfx::Pen::Create(gfx::PS_SOLID, penWidth, s.Color) : gfx::Stock::NullPen());
  const gfx::Brush oldBrush = dc.SelectObject(s.Open ? gfx::Stock::NullBrush() : gfx::Brush::Solid(s.Color));
  if (s.Type == 11) dc.Rectangle(p.x - half, p.y - half, p.x + half + 1, p.y + half + 1);
  else if (s.Type == 12) dc.Ellipse(p.x - half, p.y - half, p.x + half + 1, p.y + half + 1);
  else dc.Polygon(poly.data(), int(poly.size()));
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void DrawTextElement(QuickShapeRun& run, const QShapeT& t) {
  VltPaint& paint = run.paint;
  double h = -t.Height / 25.4 * run.dpi * SizeFactor(paint, t);
  if (paint.Settings().logPointAdj) h *= 1.3333333333333333;
  const VltPaintSysEnv& env = paint.GetSysEnv();
  if (!ApplyTextHeightLimits(env, run.dpi, h)) return;
  LOGFONTW log = run.font;
  log.lfHeight = KwRound(h);
  const double r = env.rotText ? paint.GetRotationDeg() : 0.0;
  log.lfEscapement = log.lfOrientation = KwRound(r * 10);
  gfx::DC& dc = run.dc;
  const gfx::Font oldFont = dc.SelectObject(gfx::Font(log));
  RECT rc{0, 0, 0, 0};
  dc.DrawText(t.Text, rc, gfx::DT_CALCRECT);
  const POINT p = Device(paint, t.Pos);
  const int32_t w = rc.right - rc.left, height = rc.bottom - rc.top;
  rc = RECT{p.x, p.y, p.x + w, p.y + height};
  int32_t dx = 0, dy = 0;
  if (t.Align & 0x1) dx = w / 2;
  else if (t.Align & 0x2) dx = w;
  if (t.Align & 0x4) dy = height / 2;
  else if (t.Align & 0x8) dy = height;
  rc = RECT{rc.left - dx, rc.top - dy, rc.right - dx, rc.bottom - dy};
  const bool noBox = (t.ColorBk >> 24) != 0;
  dc.SetBkColor(t.ColorBk & 0xFFFFFF);
  dc.SetBkMode(noBox ? gfx::TRANSPARENT : gfx::OPAQUE);
  dc.SetTextColor(t.Color);
  const auto drawAt = [&](int32_t ox, int32_t oy) {
    RECT moved{rc.left + ox, rc.top + oy, rc.right + ox, rc.bottom + oy};
    dc.DrawText(t.Text, moved, gfx::DT_NOCLIP);
  };
  drawAt(0, 0);
  if (t.BkMode & 0x3) {
    dc.SetBkMode(gfx::TRANSPARENT);
    const double fontHeight = std::abs(log.lfHeight);
    if (t.BkMode & 0x2) {
      const int32_t n = int32_t(fontHeight * 2.5 / 50 + 1.5);
      for (int32_t j = n; j >= 1; --j) {
        const int32_t g = 0x40 + (0xC0 - 0x40) * j / n;
        dc.SetTextColor(COLORREF(g | g << 8 | g << 16));
        drawAt(j, j);
      }
    }
    if (t.BkMode & 0x1) {
      dc.SetTextColor(HaloColor(t.Color));
      const int32_t m = int32_t(fontHeight / 50 + 1);
      for (int32_t ox = -m; ox <= m; ++ox)
        for (int32_t oy = -m; oy <= m; ++oy) drawAt(ox, oy);
    }
    dc.SetTextColor(t.Color);
    drawAt(0, 0);
  }
  dc.SelectObject(oldFont);
}

// Width plus height of a packed DIB, halved (0 when the header is short).
int32_t HalfDibExtent(std::span<const uint8_t> dib) {
  if (dib.size() < 12) return 0;
  int32_t w = 0, h = 0;
  std::memcpy(&w, dib.data() + 4, 4);
  std::memcpy(&h, dib.data() + 8, 4);
  return (std::abs(w) + std::abs(h)) / 2;
}

void DrawPatternElement(QuickShapeRun& run, const QShapePat& e) {
  VltPaint& paint = run.paint;
  if (!run.params) return;
  const PntPat* stored = const_cast<RenderParams*>(run.params)->GetPntPat(e.RenderID, 1, nullptr);
  if (!stored || !paint.IsInScaleRange(stored->Scale)) return;
  // The drawing works on a private copy: nothing of it goes back to the stored symbol.
  PntPat copy;
  PntPat::CopyFrom(&copy, stored);
  const int32_t kind = PntPat::GetImageKind(&copy) & 3;
  KwGdiContext* gp = (copy.GdiplusFlag & 1) ? nullptr : run.gp;
  const double ratio = SizeFactor(paint, e);
  const POINT p = Device(paint, e.Pos);
  if (kind == kImageVSymbol) {
    const double rotation = paint.GetSysEnv().rotSymbol ? paint.GetRotationDeg() : 0.0;
    if (e.Size > 0) {
      VSymbolHeader header;
      if (!header.Read(BlobBytes(copy.Image))) return;
      const double extent =
          (std::fabs(header.Rect[2] - header.Rect[0]) + std::fabs(header.Rect[3] - header.Rect[1])) / 2;
      if (extent > 0) copy.Factor = float(e.Size / extent);
    }
    copy.Factor = float(copy.Factor * ratio);
    DrawPntPat(gp, run.dc, copy, p, 1.0, run.dpi, 0, 1.0, kNoOverrideColor, rotation);
  } else if (kind == kImageDib) {
    double scale = run.dpi / 96.0;
    if (e.Size > 0) {
      const int32_t half = HalfDibExtent(BlobBytes(copy.Image));
      if (half <= 0) return;
      scale = (e.Size * run.dpi / 25.4) / half * ratio;
    }
    DrawPntPat(gp, run.dc, copy, p, scale, run.dpi, 0, 1.0, kNoOverrideColor, 0);
  }
}

}  // namespace

void DrawQuickShapes(VltPaint& paint, const VltQShape* set, int32_t filter, const RenderParams* params) {
  if (paint.CheckCancel() || !set || set->GetCount() == 0) return;
  VltPaintProject* project = paint.GetProject();
  VltLayer* layer = project ? project->GetCurrentLayer() : nullptr;
  gfx::DC* dc = paint.GetDC();
  if (!layer || !dc) return;
  paint.SetCurrentLayer(layer);
  if (!params) params = project->FindRenderParams(set->GetName());
  QuickShapeRun run{paint, *dc, paint.GetGdiContext(), paint.GetLogicalDpi(),
                    KwGetProfileInt(u"SystemEnvMgr", u"ArrowFix", 1), params, ArcPen{}, PolBrush{}, LOGFONTW{}};
  run.pen.Style = 0x10100;
  run.brush.ColorTP = 0xFFFFFF;
  run.font = gfx::Stock::DefaultGuiFont().Log();
  run.font.lfWidth = 0;
  run.font.lfCharSet = 1;
  for (int32_t i = 1; i <= set->GetCount(); ++i) {
    const QShapeElm* e = set->GetElement(i);
    if (!e || e->Hide == 1) continue;
    if (e->IsVector()) {
      DrawVectorElement(run, static_cast<const QShapeV&>(*e), filter);
    } else if (e->IsSymbol()) {
      const auto& s = static_cast<const QShapeS&>(*e);
      if (KindShown(filter, kQShapeFilterSymbols) && InView(paint, s.Pos)) DrawSymbolElement(run, s);
    } else if (e->IsPattern()) {
      const auto& s = static_cast<const QShapePat&>(*e);
      if (KindShown(filter, kQShapeFilterSymbols) && InView(paint, s.Pos)) DrawPatternElement(run, s);
    } else if (e->IsText()) {
      const auto& s = static_cast<const QShapeT&>(*e);
      if (KindShown(filter, kQShapeFilterTexts) && InView(paint, s.Pos)) DrawTextElement(run, s);
    }
  }
}

void DrawUserShapesStep(VltPaint& paint) {
  VltPaintProject* project = paint.GetProject();
  VltDispMode* mode = paint.GetDispMode();
  if (!mode || paint.IsLayersOnly() || !project) return;
  VltLayer* layer = project->GetCurrentLayer();
  if (!layer) return;
  paint.SetCurrentLayer(layer);
  const uint8_t quick = mode->Block()[DispModeBlockAt::QuickShape];
  if (quick != 0) {
    DrawQuickShapes(paint, dynamic_cast<const VltQShape*>(project->GetQShape()), quick, nullptr);
    const std::vector<VltBase*> older = project->GetDrawings(0);
    for (auto it = older.rbegin(); it != older.rend(); ++it)
      if (auto* set = dynamic_cast<CJShape*>(*it); set && set->GetStatus() != 0) DrawCJShape(paint, set);
  }
  const uint8_t shapes = mode->Block()[DispModeBlockAt::ShapeFlags];
  if (shapes != 0) {
    const std::vector<VltBase*> drawings = project->GetDrawings(1);
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it)
      if (auto* set = dynamic_cast<TRShape*>(*it); set && set->GetStatus() != 0) DrawTRShape(paint, set, shapes);
  }
}
