// The drawing tool's feedback: what the next press will do (a disc, the line or polygon so
// far, the circle being sized), the selected element at its dragged place and the preview of
// a finished element while its dialog is open. Everything is composed on the tool's overlay
// (a copy of the view's picture), so the map is never redrawn for it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/DrawingCoords.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "ui/base/KwResourceImages.h"

namespace {

constexpr uint32_t kPenSolid = 0x10100;  // geometric, square caps

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

POINT Dev(VltTrackView& v, const _FPOINT& p) {
  POINT d{};
  v.WorldToDevicePt(p, d);
  return d;
}

// Device points of a list in degrees.
std::vector<POINT> DevList(VltTrackView& v, VltMgr* project, const TRPointList& list, POINT shift = {}) {
  std::vector<POINT> out;
  out.reserve(list.size() + 1);
  for (const _FPOINT& q : list) {
    POINT d = Dev(v, DrawingLonLatToView(project, q));
    out.push_back(POINT{d.x + shift.x, d.y + shift.y});
  }
  return out;
}

void Ring(KwGdiContext* g, std::vector<POINT> ring, uint32_t fill, uint32_t line, float width) {
  if (!g || ring.size() < 2) return;
  g->FillPolygonWith(CreateGdipSolidBrush(fill).get(), ring.data(), int(ring.size()));
  ring.push_back(ring.front());
  g->DrawPolylineWith(CreateGdipPen(line, width, kPenSolid).get(), ring.data(), int(ring.size()));
}

void Disc(KwGdiContext* g, const POINT& c, uint32_t fill, uint32_t line) {
  if (!g) return;
  g->FillEllipseWith(CreateGdipSolidBrush(fill).get(), c.x - 5, c.y - 5, 10, 10);
  g->DrawEllipseWith(CreateGdipPen(line, 2, kPenSolid).get(), c.x - 5, c.y - 5, 10, 10);
}

void MarkerCircle(KwGdiContext* g, const _FPOINT& c, double r, uint32_t fill, uint32_t line, float width) {
  if (!g) return;
  const int x = int(c.x - r), y = int(c.y - r), d = int(2 * r + 0.5);
  g->FillEllipseWith(CreateGdipSolidBrush(fill).get(), x, y, d, d);
  g->DrawEllipseWith(CreateGdipPen(line, width, kPenSolid).get(), x, y, d, d);
}

const uint32_t kCyanFill = Argb(64, 102, 204, 204), kCyanLine = Argb(220, 102, 204, 204);
const uint32_t kCyanHalf = Argb(128, 102, 204, 204);
const uint32_t kOrangeFill = Argb(128, 241, 165, 31), kOrangeLine = Argb(220, 241, 165, 31);

}  // namespace

void VltTrackTRShape::DrawMark(VltTrackView& v, const _FPOINT& point, int32_t erase) {
  VltMgr* project = GetMgr();
  const VltSysEnv* env = project ? project->GetSysEnv() : nullptr;
  auto hairAndCircle = [&] {
    if (env && env->CrossHair2) DrawCrossHair(v, point);
    if (env && env->DispAperture) DrawSnapCircle(v, point);
  };
  if (erase == 0) hairAndCircle();
  // The edit mode's outline of the element being edited, in every phase.
  if (mode == 10 && state > 0) {
    _FRECT b;
    if (GetElementBounds(v, selected, b)) {
      TrackOverlay outline;
      if (outline.OpenXor(v, 5, 0x23BFFF)) {
        const POINT a = Dev(v, _FPOINT(b.minx, b.maxy)), c = Dev(v, _FPOINT(b.maxx, b.miny));
        const POINT five[5] = {{a.x, a.y}, {c.x, a.y}, {c.x, c.y}, {a.x, c.y}, {a.x, a.y}};
        outline.Polyline(five, 5);
        outline.CloseXor();
      }
    }
  }
  if (erase == 1 && overlay) overlay->RestoreView();
  if (erase == 0) DrawSections(v, point);
  if (erase != 0) hairAndCircle();
}

void VltTrackTRShape::DrawSections(VltTrackView& v, const _FPOINT& point) {
  if (!overlay || !overlay->IsOpen()) return;
  KwGdiContext* g = overlay->Graphics();
  const POINT c = Dev(v, point);
  bool drawn = true;
  overlay->BeginFrame();
  switch (mode) {
    case 0: {
      TRShape* shape = GetShape();
      TRShape::TRElm* e = shape && selected > 0 && state > 0 ? shape->GetElement(selected) : nullptr;
      if (!e || (e->type != TRShape::kPoint && e->type != TRShape::kLine && e->type != TRShape::kPolygon)) {
        drawn = false;
        break;
      }
      POINT delta{};
      if (state != 3) {
        const POINT s = Dev(v, startPoint);
        delta = POINT{c.x - s.x, c.y - s.y};
      }
      if (delta.x == 0 && delta.y == 0) {
        _FRECT b;
        if (GetElementBounds(v, selected, b) && g) {
          const POINT a = Dev(v, _FPOINT(b.minx, b.maxy)), z = Dev(v, _FPOINT(b.maxx, b.miny));
          g->DrawRectangleWith(CreateGdipPen(Argb(220, 0, 0, 255), 2, kPenSolid).get(), std::min(a.x, z.x),
                               std::min(a.y, z.y), std::abs(z.x - a.x), std::abs(z.y - a.y));
        }
      }
      if (e->type == TRShape::kPoint) {
        DrawPointAt(v, *shape, *static_cast<TRShape::TRPoint*>(e), delta);
      } else if (e->type == TRShape::kLine) {
        auto* l = static_cast<TRShape::TRLine*>(e);
        std::vector<POINT> pts = DevList(v, GetMgr(), l->points, delta);
        if (g && pts.size() > 1)
          g->DrawPolylineWith(CreateGdipPen(KwColorRefAToArgb(l->color), float(l->width), kPenSolid).get(), pts.data(),
                              int(pts.size()));
      } else if (e->type == TRShape::kPolygon) {
        auto* pg = static_cast<TRShape::TRPolygon*>(e);
        Ring(g, DevList(v, GetMgr(), pg->points, delta), KwColorRefAToArgb(pg->fillColor), KwColorRefAToArgb(pg->lineColor),
             float(pg->width));
      }
      break;
    }
    case 1: Disc(g, c, kCyanFill, kCyanLine); break;
    case 11: Disc(g, c, Argb(64, 64, 64, 128), Argb(220, 32, 64, 32)); break;
    case 3:
    case 4:
      if (vertices.empty()) {
        if (state == 0) Disc(g, c, kCyanFill, kCyanLine);
        else drawn = false;
        break;
      }
      {
        std::vector<POINT> pts;
        if (state == 0) pts.push_back(c);
        for (auto it = vertices.rbegin(); it != vertices.rend(); ++it) pts.push_back(Dev(v, *it));
        if (mode == 3) {
          if (g && pts.size() > 1) g->DrawPolylineWith(CreateGdipPen(kCyanLine, 2, kPenSolid).get(), pts.data(), int(pts.size()));
        } else {
          Ring(g, pts, kCyanHalf, kCyanLine, 2);
        }
        Disc(g, c, kCyanHalf, kCyanLine);
      }
      break;
    case 5:
      if (state == 1 || fixedRadius > 0) {
        TRPointList ring;
        if (fixedRadius > 0) MakeCirclePoints(ToLonLat(point), fixedRadius, ring, 90, 0);
        else MakeCirclePointsThrough(ToLonLat(startPoint), ToLonLat(point), ring, 90, 0);
        Ring(g, DevList(v, GetMgr(), ring), kOrangeFill, kOrangeLine, 2);
        cursor = IDC_SIZEALL;
      } else {
        drawn = false;
      }
      break;
    case 51:
      if (state == 1 || fixedRadius > 0) {
        _FPOINT centre, here;
        v.WorldToDevice(fixedRadius > 0 ? point : startPoint, centre);
        v.WorldToDevice(point, here);
        MarkerCircle(g, centre, fixedRadius > 0 ? fixedRadius : KwDistance2D(centre, here), kOrangeFill, kOrangeLine, 2);
        cursor = IDC_SIZEALL;
      } else {
        drawn = false;
      }
      break;
    default: drawn = false; break;
  }
  if (drawn) overlay->PresentFrame();
}

void VltTrackTRShape::DrawPointAt(VltTrackView& v, TRShape& shape, const TRShape::TRPoint& pt, POINT delta) {
  KwGdiContext* g = overlay ? overlay->Graphics() : nullptr;
  if (!g) return;
  const POINT p = Dev(v, ToView(pt.position));
  const POINT at{p.x + delta.x, p.y + delta.y};
  const int32_t dpi = Services().GetScreenDpi() > 0 ? Services().GetScreenDpi() : 96;
  COLORREF transparent = 0xFFFFFF;
  const PackedDib* icon = pt.iconUrl.empty() ? nullptr : TRShape::GetIconDib(shape, pt.iconUrl, &transparent);
  const std::optional<gfx::DibView> view = icon ? ViewDib(icon) : std::nullopt;
  int32_t iconWidth = -1;
  if (view && view->Width() > 0) {
    // The icon at the point's scale for the screen, centred; icons without alpha key their
    // background colour out.
    iconWidth = int32_t(view->Width());
    const double k = pt.iconScale * dpi / 96.0;
    const int32_t w = std::max(1, int32_t(std::lround(view->Width() * k)));
    const int32_t h = std::max(1, int32_t(std::lround(view->Height() * k)));
    const uint32_t key = view->BitCount() < 32 ? 0xFF000000u | uint32_t(GetRValue(transparent)) << 16 |
                                                     uint32_t(GetGValue(transparent)) << 8 | GetBValue(transparent)
                                               : 0;
    g->DrawDibWhole(icon, at.x - w / 2, at.y - h / 2, w, h, 255, key);
  }
  NameBox name;
  if (!PointName(v, pt, iconWidth, name)) return;
  const COLORREF c = pt.textColor & 0xFFFFFF;
  g->DrawText(name.font, CreateGdipSolidBrush(Argb(255, GetRValue(c), GetGValue(c), GetBValue(c))).get(),
              float(at.x + name.box.left), float(at.y + name.box.top), pt.name);
}

void VltTrackTRShape::Preview(const CTRShapeMenuDlg& dialog, const _FPOINT* c, const _FPOINT* p) {
  VltTrackView* v = Services().GetActiveMapView();
  if (!overlay || !overlay->IsOpen() || !v) {
    ShowMark();
    return;
  }
  KwGdiContext* g = overlay->Graphics();
  overlay->BeginFrame();
  switch (dialog.kind) {
    case 3: {
      std::vector<POINT> pts = DevList(*v, GetMgr(), dialog.line.points);
      if (g && pts.size() > 1)
        g->DrawPolylineWith(CreateGdipPen(KwColorRefAToArgb(dialog.line.color), float(dialog.line.width), kPenSolid).get(),
                            pts.data(), int(pts.size()));
      break;
    }
    case 4:
      Ring(g, DevList(*v, GetMgr(), dialog.polygon.points), KwColorRefAToArgb(dialog.polygon.fillColor),
           KwColorRefAToArgb(dialog.polygon.lineColor), float(dialog.polygon.width));
      break;
    case 5:
      if (c && p) {
        TRPointList ring;
        MakeCirclePointsThrough(ToLonLat(*c), ToLonLat(*p), ring, 90, 0);
        Ring(g, DevList(*v, GetMgr(), ring), KwColorRefAToArgb(dialog.circle.fillColor), KwColorRefAToArgb(dialog.circle.lineColor),
             float(dialog.circle.width));
      }
      break;
    case 6:
      if (c && p) {
        _FPOINT a, b;
        v->WorldToDevice(*c, a);
        v->WorldToDevice(*p, b);
        MarkerCircle(g, a, KwDistance2D(a, b), KwColorRefAToArgb(dialog.marker.fillColor),
                     KwColorRefAToArgb(dialog.marker.lineColor), float(dialog.marker.width));
      }
      break;
    default: break;
  }
  overlay->PresentFrame();
}
