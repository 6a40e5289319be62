// The shape tool's preview: the shape being drawn with its rubber band to the cursor, or the
// ready shape with its handles and frame following a drag. It is composed on the tool's
// overlay (a copy of the view's picture) with translucent anti-aliased pens, so that the
// user sees the colours and widths the item will get; erasing shows the picture again.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <optional>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "foundation/KwNumFormat.h"
#include "graphics/KwDib.h"
#include "platform/gfx/Bitmap.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "model/layer/VltLayer.h"

namespace {

constexpr uint32_t kCursorFill = 0x4066CCCC;
constexpr uint32_t kCursorLine = 0xE666CCCC;
constexpr uint32_t kHandleFill = 0xC0FFFFFF;
constexpr uint32_t kHandleLine = 0xFF000000;
constexpr uint32_t kFrameLine = 0xDCFF6440;
constexpr uint32_t kPenSolid = 0x10100;
constexpr uint32_t kPenDotted = 0x10102;

// Draws the preview's parts on the overlay's context (nothing without one).
class PreviewPainter {
 public:
  PreviewPainter(KwGdiContext* g, const RECT& client, int32_t dpi)
      : g(g), client(client), h(7 * dpi / 96), handlePen(CreateGdipPen(kHandleLine, float(2 * dpi / 96), kPenSolid)),
        handleBrush(CreateGdipSolidBrush(kHandleFill)), cursorPen(CreateGdipPen(kCursorLine, float(2 * dpi / 96), kPenSolid)),
        cursorBrush(CreateGdipSolidBrush(kCursorFill)), framePen(CreateGdipPen(kFrameLine, float(3 * dpi / 96), kPenDotted)),
        dpi(dpi) {}

  bool Inside(const POINT& p) const { return p.x > client.left && p.x < client.right && p.y > client.top && p.y < client.bottom; }
  void Circle(const gfx::GpBrush* brush, const gfx::GpPen* pen, const POINT& p) {
    if (!g) return;
    if (brush) g->FillEllipseWith(brush, p.x - h, p.y - h, 2 * h, 2 * h);
    if (pen) g->DrawEllipseWith(pen, p.x - h, p.y - h, 2 * h, 2 * h);
  }
  void CursorHandle(const POINT& p) { Circle(cursorBrush.get(), cursorPen.get(), p); }
  // A vertex handle, when its centre is on the client area; true then.
  bool VertexHandle(const POINT& p) {
    if (!Inside(p)) return false;
    Circle(handleBrush.get(), handlePen.get(), p);
    Grow(p);
    return true;
  }
  void MidpointHandle(const POINT& p) {
    if (!Inside(p) || !g) return;
    g->FillRectangleWith(handleBrush.get(), p.x - h, p.y - h, 2 * h, 2 * h);
    g->DrawRectangleWith(handlePen.get(), p.x - h, p.y - h, 2 * h, 2 * h);
  }
  void Grow(const POINT& p) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  void Frame() {
    if (!g || box.left > box.right) return;
    const int32_t m = 3 * h;
    g->DrawRectangleWith(framePen.get(), box.left - m, box.top - m, box.right - box.left + 2 * m,
                         box.bottom - box.top + 2 * m);
  }
  std::unique_ptr<gfx::GpPen> ElementPen(AbgrColor color, double width) const {
    return CreateGdipPen(KwColorRefAToArgb(color), float(std::max(1, KwRound(width * dpi / 96))), kPenSolid);
  }
  std::unique_ptr<gfx::GpBrush> ElementBrush(AbgrColor color) const {
    return CreateGdipSolidBrush(KwColorRefAToArgb(color));
  }
  // Filled and outlined ring.
  void Ring(const std::vector<POINT>& ring, AbgrColor fill, AbgrColor line, double width) {
    if (!g || ring.size() < 2) return;
    g->FillPolygonWith(ElementBrush(fill).get(), ring.data(), int(ring.size()));
    g->DrawPolylineWith(ElementPen(line, width).get(), ring.data(), int(ring.size()));
  }

  KwGdiContext* g;
  RECT client;
  int32_t h;
  std::unique_ptr<gfx::GpPen> handlePen;
  std::unique_ptr<gfx::GpBrush> handleBrush;
  std::unique_ptr<gfx::GpPen> cursorPen;
  std::unique_ptr<gfx::GpBrush> cursorBrush;
  std::unique_ptr<gfx::GpPen> framePen;
  int32_t dpi;
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

POINT Dev(VltTrackView& v, const _FPOINT& p) {
  POINT d{};
  v.WorldToDevicePt(p, d);
  return d;
}

// The tip text of a size: no decimals, thousands grouped, then the unit.
KwString SizeText(double value, const char16_t* unit) { return KwFormatDoubleBuf(value, 0) + unit; }

uint32_t CircleMode(VltLayer* layer) { return layer && layer->IsDegree() ? 0 : 1; }

}  // namespace

void VltTrackDraw2::DrawMark(VltTrackView& v, const _FPOINT& p, int32_t erase) {
  if (!overlay || &v != Services().GetActiveMapView()) return;
  if (erase) {
    HideTip();
    overlay->RestoreView();
    DrawHairAndAperture(v, p);
    return;
  }
  DrawHairAndAperture(v, p);
  POINT c{};
  if (!v.WorldToDevicePt(p, c)) return;
  const int32_t dpi = Dpi();
  switch (GetShapeKind()) {
    case 1: PreviewMarker(v, p, c, dpi); break;
    case 3: PreviewPath(v, p, c, dpi, false); break;
    case 4: PreviewPath(v, p, c, dpi, true); break;
    case 5: PreviewCircle(v, p, c, dpi); break;
    case 6: PreviewCircleMarker(v, p, c, dpi); break;
    default: break;
  }
}

void VltTrackDraw2::PreviewMarker(VltTrackView& v, const _FPOINT& p, const POINT& c, int32_t dpi) {
  overlay->BeginFrame();
  PreviewPainter paint(overlay->Graphics(), v.GetClientRect(), dpi);
  POINT at = c;
  const TRShape::TRPoint& marker = dialog->point;
  if (shapeReady) {
    _FPOINT pos = marker.position;
    if (dragKind == 1) {
      pos.x += p.x - dragStart.x;
      pos.y += p.y - dragStart.y;
    }
    at = Dev(v, pos);
  }
  // The icon is loaded once per address: an address on the web would otherwise be fetched
  // at every mouse move.
  if (!iconLoaded || iconUrl != marker.iconUrl) {
    iconUrl = marker.iconUrl;
    icon = CAttrTrackMenuDlg::GetIconDib(iconUrl);
    iconLoaded = true;
  }
  const std::optional<gfx::DibView> view = ViewDib(&icon);
  const int32_t w = view ? view->Width() : 0, hgt = view ? view->Height() : 0;
  if (w > 0 && hgt > 0 && paint.g) {
    const double s = std::max(0.01, marker.iconScale) * dpi / 96;
    const int32_t dw = std::max(1, KwRound(w * s)), dh = std::max(1, KwRound(hgt * s));
    paint.g->DrawDibWhole(&icon, at.x - dw / 2, at.y - dh / 2, dw, dh, uint8_t(std::clamp(marker.alpha, 0, 255)),
                          0xFF000000u | 0xFFFFFF);
  } else {
    paint.CursorHandle(at);
  }
  overlay->PresentFrame();
}

void VltTrackDraw2::PreviewPath(VltTrackView& v, const _FPOINT& p, const POINT& c, int32_t dpi, bool closed) {
  overlay->BeginFrame();
  PreviewPainter paint(overlay->Graphics(), v.GetClientRect(), dpi);
  const AbgrColor lineColor = closed ? dialog->polygon.lineColor : dialog->line.color;
  const double width = closed ? dialog->polygon.width : dialog->line.width;
  if (shapeReady) {
    TRPointList world = closed ? dialog->polygon.points : dialog->line.points;
    if (dragKind == 3)
      for (_FPOINT& q : world) {
        q.x += p.x - dragStart.x;
        q.y += p.y - dragStart.y;
      }
    std::vector<POINT> dev;
    for (const _FPOINT& q : world) dev.push_back(Dev(v, q));
    if (dragKind == 1 && dragIndex >= 0 && size_t(dragIndex) < dev.size()) dev[size_t(dragIndex)] = c;
    if (dragKind == 2 && dragIndex >= 0 && size_t(dragIndex) + 1 < dev.size())
      dev.insert(dev.begin() + dragIndex + 1, c);
    const size_t n = dev.size();
    if (closed && n > 0) dev.push_back(dev.front());
    if (paint.g && dev.size() >= 2) {
      if (closed) paint.Ring(dev, dialog->polygon.fillColor, lineColor, width);
      else paint.g->DrawPolylineWith(paint.ElementPen(lineColor, width).get(), dev.data(), int(dev.size()));
    }
    if (n > 0) paint.Grow(dev.front());
    for (size_t i = n; i-- > 0;) paint.VertexHandle(dev[i]);
    for (size_t i = dev.size(); i-- > 1;)
      paint.MidpointHandle(POINT{(dev[i - 1].x + dev[i].x) / 2, (dev[i - 1].y + dev[i].y) / 2});
    paint.Frame();
  } else {
    paint.CursorHandle(c);
    if (!points.empty() && paint.g) {
      std::vector<POINT> dev{c};
      for (size_t i = points.size(); i-- > 0;) dev.push_back(Dev(v, points[i]));
      const auto pen = paint.ElementPen(lineColor, width);
      if (closed) {
        dev.push_back(c);
        const auto brush = paint.ElementBrush(dialog->polygon.fillColor);
        paint.g->FillPolygonWith(brush.get(), dev.data(), int(dev.size()));
        paint.Circle(brush.get(), nullptr, c);
      }
      paint.g->DrawPolylineWith(pen.get(), dev.data(), int(dev.size()));
      paint.Circle(nullptr, pen.get(), c);
    }
  }
  overlay->PresentFrame();
}

void VltTrackDraw2::PreviewCircle(VltTrackView& v, const _FPOINT& p, const POINT& c, int32_t dpi) {
  overlay->BeginFrame();
  PreviewPainter paint(overlay->Graphics(), v.GetClientRect(), dpi);
  VltLayer* layer = GetTargetLayer();
  const uint32_t circleMode = CircleMode(layer);
  const TRShape::TRCircle& element = dialog->circle;
  const POINT tipAt{c.x + paint.h, c.y - paint.h};
  TRPointList ring;
  if (shapeReady) {
    if (dragKind == 1) {
      MakeCirclePointsThrough(element.center, p, ring, 90, circleMode);
      ShowTip(v, tipAt, SizeText(DrawingGroundDistance(layer, element.center, p), u" m"));
    } else if (dragKind == 3) {
      MakeCirclePoints(_FPOINT(element.center.x + p.x - dragStart.x, element.center.y + p.y - dragStart.y),
                       element.radius, ring, 90, circleMode);
    } else {
      MakeCirclePoints(element.center, element.radius, ring, 90, circleMode);
    }
    std::vector<POINT> dev;
    for (const _FPOINT& q : ring) dev.push_back(Dev(v, q));
    paint.Ring(dev, element.fillColor, element.lineColor, element.width);
    if (!dev.empty()) paint.VertexHandle(dev[dev.size() / 8]);
    for (const POINT& d : dev) paint.Grow(d);
    paint.Frame();
  } else {
    paint.CursorHandle(c);
    if (points.empty()) {
      if (fixedRadius > 0) MakeCirclePoints(p, fixedRadius, ring, 90, circleMode);
    } else {
      MakeCirclePointsThrough(points.front(), p, ring, 90, circleMode);
      ShowTip(v, tipAt, SizeText(DrawingGroundDistance(layer, points.front(), p), u" m"));
    }
    if (!ring.empty()) {
      std::vector<POINT> dev;
      for (size_t i = ring.size(); i-- > 0;) dev.push_back(Dev(v, ring[i]));
      paint.Ring(dev, element.fillColor, element.lineColor, element.width);
      if (fixedRadius <= 0)
        paint.Circle(paint.ElementBrush(element.fillColor).get(), paint.ElementPen(element.lineColor, element.width).get(), c);
    }
  }
  overlay->PresentFrame();
}

void VltTrackDraw2::PreviewCircleMarker(VltTrackView& v, const _FPOINT& p, const POINT& c, int32_t dpi) {
  overlay->BeginFrame();
  PreviewPainter paint(overlay->Graphics(), v.GetClientRect(), dpi);
  const TRShape::TRCircleMarker& element = dialog->marker;
  _FPOINT centreWorld = element.center;
  if (dragKind == 3) {
    centreWorld.x += p.x - dragStart.x;
    centreWorld.y += p.y - dragStart.y;
  }
  const POINT centre = Dev(v, centreWorld);
  int32_t radius = KwRound(element.radius);
  if (dragKind == 1) {
    radius = int32_t(std::hypot(double(c.x - centre.x), double(c.y - centre.y)));
    ShowTip(v, POINT{c.x + paint.h, c.y - paint.h}, SizeText(radius, u" pixel"));
  }
  if (paint.g) {
    if (element.fillColor > 0xFFFFFF)
      paint.g->FillEllipseWith(paint.ElementBrush(element.fillColor).get(), centre.x - radius, centre.y - radius,
                               2 * radius, 2 * radius);
    if (element.lineColor > 0xFFFFFF)
      paint.g->DrawEllipseWith(paint.ElementPen(element.lineColor, element.width).get(), centre.x - radius,
                               centre.y - radius, 2 * radius, 2 * radius);
  }
  paint.VertexHandle(POINT{int32_t(centre.x + 0.7071 * radius), int32_t(centre.y - 0.7071 * radius)});
  overlay->PresentFrame();
}
