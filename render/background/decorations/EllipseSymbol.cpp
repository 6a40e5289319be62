#include "render/background/decorations/EllipseSymbol.h"

#include <cmath>
#include <memory>
#include <optional>

#include "foundation/KwArray.h"
#include "foundation/KwWinApi.h"
#include "geometry/core/RectOutcode.h"
#include "geometry/curve/CurvePoints.h"
#include "graphics/KwDibDraw.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/style/StyleRecords.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/engine/AuroraBand.h"
#include "render/engine/EngineSupport.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kEllipseOutlinePoints = 72;

// The aurora band's width in pixels: scaled with the map unless the fill is of fixed size.
int AuroraWidthPx(const VltPaint& paint, const PolBrush& fill) {
  double factor = 1.0;
  if (!fill.SizeFix && paint.GetSymbolScale() > 0) factor = paint.GetLayerScale() / paint.GetSymbolScale();
  return KwRound(fill.AuroraWidth / 25.4 * paint.GetLogicalDpi() * factor);
}

// The outline ellipse (L, T, R + 1, B + 1) with the line style's device pen and no fill.
void OutlineGdi(VltPaint& paint, gfx::DC& dc, POINT tl, POINT br, const ArcPen* line) {
  if (!line) return;
  dc.SelectObject(line->CreateGdiPen(paint.GetLogicalDpi()));
  dc.SelectObject(gfx::Stock::NullBrush());
  dc.Ellipse(tl.x, tl.y, br.x + 1, br.y + 1);
  dc.SelectObject(gfx::Stock::BlackPen());
}

void DrawGdip(VltPaint& paint, KwGdiContext& gp, gfx::DC& dc, POINT tl, POINT br, const PolBrush* fill,
              const ArcPen* line) {
  const int w = br.x - tl.x + 1, h = br.y - tl.y + 1;
  if (fill && fill->Pattern == PolBrush::kAurora) {
    DrawPolBrushAuroraEllipse(&gp, dc, *fill, tl.x, tl.y, w, h, AuroraWidthPx(paint, *fill));
  } else if (fill) {
    std::unique_ptr<gfx::GpBrush> brush;
    const POINT mid{(tl.x + br.x) / 2, (tl.y + br.y) / 2};
    if (fill->Mode >= 2) {
      const POINT* centre = fill->Mode == 3 || fill->Mode == 5 ? &mid : nullptr;
      if (fill->Mode == 4 || fill->Mode == 5) {
        // The gradient follows the ellipse's own outline, from its top point.
        KwArray<_FPOINT> pts;
        const _FPOINT c(mid.x, mid.y);
        EllipsePoints(c, _FPOINT(br.x + 1, mid.y), _FPOINT(mid.x, tl.y - 1), _FPOINT(mid.x, tl.y - 1), 1,
                      kEllipseOutlinePoints, pts);
        std::vector<POINT> outline;
        for (int i = 0; i < int(pts.GetSize()); ++i) outline.push_back(POINT{KwRound(pts[i].x), KwRound(pts[i].y)});
        if (!outline.empty()) outline.push_back(outline.front());
        brush = fill->CreateGdipBrush(outline.data(), int(outline.size()), centre, paint.GetDpiRatio());
      } else {
        const POINT box[2] = {{tl.x - 2, tl.y - 2}, {br.x + 2, br.y + 2}};
        brush = fill->CreateGdipBrush(box, 2, centre, paint.GetDpiRatio());
      }
    } else {
      brush = fill->CreateGdipBrush(nullptr, 0, nullptr, paint.GetDpiRatio());
    }
    if (brush) gp.FillEllipseWith(brush.get(), tl.x, tl.y, w, h);
  }
  if (line) {
    const std::unique_ptr<gfx::GpPen> pen = line->CreateGdipPen(paint.GetLogicalDpi(), true);
    if (pen) gp.DrawEllipseWith(pen.get(), tl.x, tl.y, w, h);
  }
}

void DrawGdi(VltPaint& paint, gfx::DC& dc, POINT tl, POINT br, const PolBrush* fill, const ArcPen* line) {
  const int w = br.x - tl.x + 1, h = br.y - tl.y + 1;
  const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::BlackPen());
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Stock::NullBrush());
  if (fill && fill->Pattern == PolBrush::kAurora) {
    DrawPolBrushAuroraEllipse(nullptr, dc, *fill, tl.x, tl.y, w, h, AuroraWidthPx(paint, *fill));
    OutlineGdi(paint, dc, tl, br, line);
  } else if (fill && fill->Mode == PolBrush::kModeTransparent) {
    // The hatch is painted off-screen on the background colour, which is then left out.
    const _FRECT& view = paint.GetDeviceRect();
    const int vw = int(view.maxx - view.minx + 1.5), vh = int(view.maxy - view.miny + 1.5);
    const bool small = w < vw && h < vh;
    const int bw = small ? w + 2 : vw, bh = small ? h + 2 : vh;
    if (bw > 0 && bh > 0) {
      auto bitmap = std::make_shared<gfx::Bitmap>(bw, bh, gfx::BitmapFormat::Rgb24);
      bitmap->Fill(fill->ColorTP & 0xFFFFFF);
      gfx::CairoDC mem(bitmap, dc.Dpi());
      if (std::optional<gfx::Brush> brush = PolBrush::CreateGdiBrush(fill, 3, paint.GetDpiRatio())) {
        mem.SelectObject(*brush);
        mem.SelectObject(gfx::Stock::NullPen());
        if (small)
          mem.Ellipse(0, 0, w + 1, h + 1);
        else
          mem.Ellipse(tl.x, tl.y, br.x + 1, br.y + 1);
      }
      DrawBitmapTransparent(dc, bitmap, small ? tl.x : 0, small ? tl.y : 0, bw, bh,
                            (fill->ColorTP & 0xFFFFFF) | 0x80000000u);
    }
    OutlineGdi(paint, dc, tl, br, line);
  } else {
    const int alpha = fill ? fill->Alpha : 0;
    const gfx::Pen pen = line ? line->CreateGdiPen(paint.GetLogicalDpi()) : gfx::Stock::NullPen();
    std::optional<gfx::Brush> brush;
    if (fill) brush = PolBrush::CreateGdiBrush(fill, 2, paint.GetDpiRatio());
    if (!brush) brush = gfx::Stock::NullBrush();
    if (alpha == 0 || alpha == 255) {
      dc.SelectObject(pen);
      dc.SelectObject(*brush);
      dc.Ellipse(tl.x, tl.y, br.x + 1, br.y + 1);
    } else if (w > 0 && h > 0) {
      // Blended through a white square, so the box's corners are paled as well.
      auto bitmap = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
      gfx::CairoDC mem(bitmap, dc.Dpi());
      mem.PatBlt(0, 0, w, h, gfx::WHITENESS);
      mem.SelectObject(*brush);
      mem.Ellipse(0, 0, w, h);
      AlphaBlendDC(dc, tl.x, tl.y, w, h, mem, 0, 0, uint8_t(alpha), false);
      dc.SelectObject(pen);
      dc.SelectObject(gfx::Stock::NullBrush());
      dc.Ellipse(tl.x, tl.y, br.x + 1, br.y + 1);
    }
  }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

// The parts of a circle-display value this drawing reads; the styles carry no images.
struct CircleValue {
  ArcPen line;
  PolBrush fill;
  double radius = 0;
  int32_t unit = 0;
};

bool ReadCircleValue(const uint8_t* c, size_t length, CircleValue& v) {
  if (!c || length < kVltCircleCellSize || VltCellU32(c, 0) != kVltCircleCellSize) return false;
  constexpr uint32_t kPen = 4 + 532, kBrush = 796 + 532;
  v.line.Style = VltCellU32(c, kPen);
  v.line.Pattern = VltCellI32(c, kPen + 4);
  v.line.Color = VltCellU32(c, kPen + 8);
  v.line.Width = VltCellF32(c, kPen + 12);
  v.line.DashCount = c[kPen + 16];
  v.line.GdiplusFlag = c[kPen + 17];
  v.line.AuroraFlag = c[kPen + 18];
  v.line.Alpha = c[kPen + 19];
  for (int i = 0; i < 12; ++i) v.line.DashStyle[size_t(i)] = VltCellF32(c, kPen + 20 + 4 * uint32_t(i));
  v.line.Line2D = VltCellI32(c, kPen + 68);
  v.fill.Color = VltCellU32(c, kBrush);
  v.fill.ColorTP = VltCellU32(c, kBrush + 4);
  v.fill.Pattern = c[kBrush + 8];
  v.fill.Mode = c[kBrush + 12];
  v.fill.Alpha2 = c[kBrush + 13];
  v.fill.Gamma = c[kBrush + 14];
  v.fill.GdiplusFlag = c[kBrush + 15];
  v.fill.SizeFix = c[kBrush + 28];
  v.fill.Alpha = c[kBrush + 29];
  v.fill.AuroraFlag = c[kBrush + 30];
  v.fill.WindingFill = c[kBrush + 31];
  v.fill.AuroraWidth = VltCellF32(c, kBrush + 32);
  v.radius = VltCellF64(c, 1512);
  v.unit = VltCellI32(c, 1520);
  return true;
}

}  // namespace

int32_t DrawEllipseSymbol(VltPaint& paint, POINT tl, POINT br, const PolBrush* fill, const ArcPen* line) {
  gfx::DC* dc = paint.GetDC();
  if (!dc || (!fill && !line)) return 1;
  KwGdiContext* gp = paint.GetGdiContext();
  if (engine::DrawsFills(gp))
    DrawGdip(paint, *gp, *dc, tl, br, fill, line);
  else
    DrawGdi(paint, *dc, tl, br, fill, line);
  return 1;
}

int32_t DrawCircleField(VltPaint& paint, int32_t record, const _FPOINT& world, VltDb* db, int32_t field) {
  if (!db) return 0;
  _DBFIELD_DATA ref;
  if (!db->GetValueRef(field, record, ref, 10) || ref.IsNull || !ref.ValuePtr) return 0;
  CircleValue v;
  if (!ReadCircleValue(static_cast<const uint8_t*>(ref.ValuePtr), size_t(ref.ValueLength), v)) return 0;
  POINT tl, br;
  if (v.unit == 1) {
    // Pixels as seen on the screen: a print keeps the circle's size on paper.
    POINT c;
    paint.WorldToDevicePt(world, c);
    int ref = KwGetDpi();
    if (ref <= 0 && paint.GetDC()) ref = paint.GetDC()->GetDeviceCaps(gfx::LOGPIXELSX);
    if (ref <= 0) return 0;
    const int r = int(v.radius * paint.GetLogicalDpi() / ref);
    tl = POINT{c.x - r, c.y - r};
    br = POINT{c.x + r, c.y + r};
  } else {
    VltLayer* layer = paint.GetCurrentDrawLayer();
    double dx = 0, dy = 0;
    if (!layer || !layer->MetresToNativeLength(v.radius, &dx, &dy, &world)) return 0;
    const _FPOINT c1(world.x - dx, world.y + dy), c2(world.x + dx, world.y - dy);
    const _FRECT& clip = paint.GetWorldViewRect();
    if (PointRectOutcode(c1, clip) & PointRectOutcode(c2, clip)) return 1;
    if (paint.GetRotation() != 0) {
      // Turned corners would squash the circle: its size comes from the centre's distance.
      _FPOINT p, q;
      paint.WorldToDevice(world, p);
      paint.WorldToDevice(c2, q);
      const double half = std::hypot(q.x - p.x, q.y - p.y) / std::sqrt(2.0);
      tl = POINT{int(p.x - half), int(p.y - half)};
      br = POINT{int(p.x + half), int(p.y + half)};
    } else {
      POINT a, b;
      paint.WorldToDevicePt(c1, a);
      paint.WorldToDevicePt(c2, b);
      tl = POINT{std::min(a.x, b.x), std::min(a.y, b.y)};
      br = POINT{std::max(a.x, b.x), std::max(a.y, b.y)};
    }
  }
  return DrawEllipseSymbol(paint, tl, br, &v.fill, &v.line);
}
