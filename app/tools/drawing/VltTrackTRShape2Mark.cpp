// The second drawing tool's feedback: the cursor handle, the element being placed and the
// figure with its vertex and midpoint handles and dotted frame. Each frame is composed on
// the tool's overlay from a clean copy of the map picture, so nothing of an earlier frame
// survives; the cross-hair and snap circle go on the view's feedback layer around it.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/DrawingCoords.h"
#include "app/tools/drawing/VltTrackTRShape2.h"
#include "foundation/KwNumFormat.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "model/base/CoordConvert.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiSystem.h"
#include "ui/html/CPPHtmlDrawer.h"

namespace {

constexpr uint32_t kPenSquare = 0x10100;  // geometric, square caps
constexpr uint32_t kPenDotted = 0x10102;  // the same, dotted

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
constexpr uint32_t kCursorFill = Argb(64, 102, 204, 204), kCursorLine = Argb(230, 102, 204, 204);
constexpr uint32_t kHandleFill = Argb(192, 255, 255, 255), kHandleLine = Argb(255, 0, 0, 0);
constexpr uint32_t kFrameLine = Argb(220, 255, 100, 64);

POINT Dev(VltTrackView& v, const _FPOINT& w) {
  POINT d{};
  v.WorldToDevicePt(w, d);
  return d;
}

// Draws on the overlay's work buffer at the view's resolution.
class Painter {
 public:
  Painter(KwGdiContext* g, int32_t dpi) : g(g), dpi(dpi), h(dpi * 7 / 96) {}

  float Width(double w) const { return float(std::max(1, int(std::lround(w)))); }
  void Disc(const POINT& c, int32_t r, uint32_t fill, uint32_t line) {
    if (fill >> 24) g->FillEllipseWith(CreateGdipSolidBrush(fill).get(), c.x - r, c.y - r, 2 * r, 2 * r);
    if (line >> 24) g->DrawEllipseWith(CreateGdipPen(line, Width(2.0 * dpi / 96), kPenSquare).get(), c.x - r, c.y - r, 2 * r, 2 * r);
  }
  void CursorHandle(const POINT& c) { Disc(c, h, kCursorFill, kCursorLine); }
  void VertexHandle(const POINT& c) { Disc(c, h, kHandleFill, kHandleLine); }
  void MidHandle(const POINT& c) {
    g->FillRectangleWith(CreateGdipSolidBrush(kHandleFill).get(), c.x - h, c.y - h, 2 * h, 2 * h);
    g->DrawRectangleWith(CreateGdipPen(kHandleLine, Width(2.0 * dpi / 96), kPenSquare).get(), c.x - h, c.y - h, 2 * h, 2 * h);
  }
  void Frame(const std::vector<POINT>& pts) {
    if (pts.empty()) return;
    int32_t l = INT32_MAX, r = INT32_MIN, t = INT32_MAX, b = INT32_MIN;
    for (const POINT& q : pts) l = std::min(l, q.x), r = std::max(r, q.x), t = std::min(t, q.y), b = std::max(b, q.y);
    const int32_t m = 3 * h;
    g->DrawRectangleWith(CreateGdipPen(kFrameLine, Width(3.0 * dpi / 96), kPenDotted).get(), l - m, t - m, r - l + 2 * m,
                         b - t + 2 * m);
  }
  void Polyline(const std::vector<POINT>& pts, AbgrColor color, double width) {
    if (pts.size() < 2 || !(color >> 24)) return;
    g->DrawPolylineWith(CreateGdipPen(KwColorRefAToArgb(color), Width(width * dpi / 96), kPenSquare).get(), pts.data(),
                        int(pts.size()));
  }
  void Ring(std::vector<POINT> pts, AbgrColor fill, AbgrColor line, double width) {
    if (pts.size() < 2) return;
    if (fill >> 24) g->FillPolygonWith(CreateGdipSolidBrush(KwColorRefAToArgb(fill)).get(), pts.data(), int(pts.size()));
    if (pts.front().x != pts.back().x || pts.front().y != pts.back().y) pts.push_back(pts.front());
    Polyline(pts, line, width);
  }
  void Ellipse(const POINT& c, int32_t r, AbgrColor fill, AbgrColor line, double width) {
    if (fill >> 24) g->FillEllipseWith(CreateGdipSolidBrush(KwColorRefAToArgb(fill)).get(), c.x - r, c.y - r, 2 * r, 2 * r);
    if (line >> 24)
      g->DrawEllipseWith(CreateGdipPen(KwColorRefAToArgb(line), Width(width * dpi / 96), kPenSquare).get(), c.x - r,
                         c.y - r, 2 * r, 2 * r);
  }
  // The disc and circle of radius H that mark the cursor while an element is being placed.
  void PlacingMark(const POINT& c, AbgrColor fill, AbgrColor line, double width) { Ellipse(c, h, fill, line, width); }

  KwGdiContext* g;
  int32_t dpi;
  int32_t h;
};

// Device points of a list in degrees.
std::vector<POINT> DevList(VltTrackView& v, VltMgr* project, const TRPointList& list) {
  std::vector<POINT> out;
  out.reserve(list.size() + 1);
  for (const _FPOINT& q : list) out.push_back(Dev(v, DrawingLonLatToView(project, q)));
  return out;
}

void Handles(Painter& p, const std::vector<POINT>& pts, bool closed) {
  for (const POINT& q : pts) p.VertexHandle(q);
  const size_t n = pts.size();
  const size_t segments = closed ? n : (n ? n - 1 : 0);
  for (size_t k = 0; k < segments; ++k) {
    const POINT& a = pts[k];
    const POINT& b = pts[(k + 1) % n];
    p.MidHandle(POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
  }
}

}  // namespace

void VltTrackTRShape2::DrawMark(VltTrackView& v, const _FPOINT& m, int32_t erase) {
  VltMgr* project = GetMgr();
  const VltSysEnv* env = project ? project->GetSysEnv() : nullptr;
  auto aids = [&] {
    if (env && env->CrossHair2) DrawCrossHair(v, m);
    if (env && env->DispAperture) DrawSnapCircle(v, m);
  };
  // Only the view the overlay was opened on shows the figure.
  VltTrackView* active = Services().GetActiveMapView();
  const bool composed = overlay && overlay->IsOpen() && active == &v && !(mode == 9 && !editing);
  if (erase == 0) {
    aids();
    if (composed) {
      overlay->BeginFrame();
      if (overlay->Graphics()) DrawFigure(v, m);
      overlay->PresentFrame();
    }
  } else {
    HideTip();
    if (composed) overlay->RestoreView();
    aids();
  }
}

void VltTrackTRShape2::DrawFigure(VltTrackView& v, const _FPOINT& m) {
  if (!dialog) return;
  Painter p(overlay->Graphics(), Dpi());
  const POINT c = Dev(v, m);
  const POINT start = Dev(v, dragStart);
  const POINT shift{c.x - start.x, c.y - start.y};
  const int32_t kind = GetEffectiveKind();
  switch (kind) {
    case 1:
    case 2: {
      const TRShape::TRPoint& point = dialog->point;
      POINT at = figure ? Dev(v, ToView(point.position)) : c;
      if (figure && dragKind == 1) at = POINT{at.x + shift.x, at.y + shift.y};
      const PackedDib* icon = nullptr;
      if (kind == 1 && !point.iconUrl.empty())
        if (TRShape* shape = GetShape()) icon = TRShape::GetIconDib(*shape, point.iconUrl, nullptr);
      const std::optional<gfx::DibView> dib = icon ? ViewDib(icon) : std::nullopt;
      if (dib) {
        const int w = int(dib->Width() * point.iconScale * p.dpi / 96), h = int(dib->Height() * point.iconScale * p.dpi / 96);
        p.g->DrawDibWhole(icon, at.x - w / 2, at.y - h / 2, w, h, uint8_t(std::clamp(point.alpha, 0, 255)), 0xFFFFFFFF);
      } else {
        p.CursorHandle(at);
      }
      if (kind == 2 && !point.html.empty() && html && overlay->WorkBuffer()) {
        // The text as it will show, measured first and drawn with its top-left at the position.
        p.g->Flush();
        gfx::CairoDC dc(overlay->WorkBuffer(), p.dpi);
        html->SetDpi(p.dpi);
        const RECT box{at.x, at.y, at.x + 4096, at.y + 4096};
        const SIZE size = html->DrawHtml(dc, point.html, box, HtmlLabelDrawer::kMeasureOnly);
        html->DrawHtml(dc, point.html, RECT{at.x, at.y, at.x + size.cx, at.y + size.cy}, 0);
      }
      break;
    }
    case 3:
    case 4: {
      if (!figure) {
        p.CursorHandle(c);
        if (clicked.empty()) break;
        std::vector<POINT> pts{c};
        for (auto it = clicked.rbegin(); it != clicked.rend(); ++it) pts.push_back(Dev(v, *it));
        if (kind == 3) {
          p.Polyline(pts, dialog->line.color, dialog->line.width);
          p.PlacingMark(pts.back(), 0, dialog->line.color, dialog->line.width);
        } else {
          pts.push_back(c);
          p.Ring(pts, dialog->polygon.fillColor, 0, 0);
          p.PlacingMark(c, dialog->polygon.fillColor, 0, 0);
          p.Polyline(pts, dialog->polygon.lineColor, dialog->polygon.width);
          p.PlacingMark(c, 0, dialog->polygon.lineColor, dialog->polygon.width);
        }
        break;
      }
      std::vector<POINT> pts = DevList(v, GetMgr(), kind == 3 ? dialog->line.points : dialog->polygon.points);
      if (pts.empty()) break;
      if (kind == 4) pts.push_back(pts.front());
      const size_t k = size_t(dragVertex);
      if (dragKind == 1 && k < pts.size()) {
        pts[k] = c;
        if (kind == 4 && k == 0) pts.back() = c;
      } else if (dragKind == 2 && k < pts.size()) {
        if (kind == 4 || k + 1 < pts.size()) pts.insert(pts.begin() + long(k) + 1, c);
      } else if (dragKind == 3) {
        for (POINT& q : pts) q = POINT{q.x + shift.x, q.y + shift.y};
      }
      if (kind == 3) {
        p.Polyline(pts, dialog->line.color, dialog->line.width);
        Handles(p, pts, false);
      } else {
        p.Ring(pts, dialog->polygon.fillColor, dialog->polygon.lineColor, dialog->polygon.width);
        pts.pop_back();
        Handles(p, pts, true);
      }
      p.Frame(pts);
      break;
    }
    case 41: {
      p.CursorHandle(c);
      if (clicked.empty()) break;
      const POINT a = Dev(v, clicked.front());
      const std::vector<POINT> box{a, POINT{a.x, c.y}, c, POINT{c.x, a.y}};
      p.Ring(box, dialog->polygon.fillColor, dialog->polygon.lineColor, dialog->polygon.width);
      p.PlacingMark(c, dialog->polygon.fillColor, dialog->polygon.lineColor, dialog->polygon.width);
      break;
    }
    case 5: {
      const TRShape::TRCircle& circle = dialog->circle;
      TRPointList outline;
      if (figure) {
        _FPOINT centre = circle.center;
        if (dragKind == 1) {
          const _FPOINT rim = ToLonLat(m);
          MakeCirclePointsThrough(centre, rim, outline, 90, 0);
          KwString text;
          KwFormatDoubleStr(text, EllipsoidDistance(centre.y, centre.x, rim.y, rim.x, kEllipsoidCodeGrs80), 0);
          ShowTip(v, m, text + u" m");
        } else {
          MakeCirclePoints(centre, circle.radius, outline, 90, 0);
        }
        std::vector<POINT> pts = DevList(v, GetMgr(), outline);
        if (dragKind == 3)
          for (POINT& q : pts) q = POINT{q.x + shift.x, q.y + shift.y};
        p.Ring(pts, circle.fillColor, circle.lineColor, circle.width);
        if (!pts.empty()) p.VertexHandle(pts[pts.size() / 8]);
        p.Frame(pts);
        break;
      }
      p.CursorHandle(c);
      if (clicked.empty() && givenRadius > 0) {
        MakeCirclePoints(ToLonLat(m), givenRadius, outline, 90, 0);
      } else if (!clicked.empty()) {
        const _FPOINT centre = ToLonLat(clicked.front()), rim = ToLonLat(m);
        MakeCirclePointsThrough(centre, rim, outline, 90, 0);
        KwString text;
        KwFormatDoubleStr(text, EllipsoidDistance(centre.y, centre.x, rim.y, rim.x, kEllipsoidCodeGrs80), 0);
        ShowTip(v, m, text + u" m");
      }
      if (!outline.empty()) p.Ring(DevList(v, GetMgr(), outline), circle.fillColor, circle.lineColor, circle.width);
      if (givenRadius <= 0 && !clicked.empty()) p.PlacingMark(c, circle.fillColor, circle.lineColor, circle.width);
      break;
    }
    case 6: {
      const TRShape::TRCircleMarker& marker = dialog->marker;
      if (figure) {
        POINT centre = Dev(v, ToView(marker.center));
        int32_t r = KwRound(marker.radius * p.dpi / 96);
        if (dragKind == 3) centre = POINT{centre.x + shift.x, centre.y + shift.y};
        if (dragKind == 1) {
          r = KwRound(std::hypot(double(c.x - centre.x), double(c.y - centre.y)));
          ShowTip(v, m, KwString(KwFormat(u"%d", r)) + u" pixel");
        }
        p.Ellipse(centre, r, marker.fillColor, marker.lineColor, marker.width);
        p.VertexHandle(POINT{centre.x + int(0.7071 * r), centre.y - int(0.7071 * r)});
        break;
      }
      p.CursorHandle(c);
      int32_t r = 0;
      POINT centre = c;
      if (clicked.empty() && givenRadius > 0) {
        r = KwRound(givenRadius);
      } else if (!clicked.empty()) {
        centre = Dev(v, clicked.front());
        r = KwRound(std::hypot(double(c.x - centre.x), double(c.y - centre.y)));
        ShowTip(v, m, KwString(KwFormat(u"%d", r)) + u" pixel");
      }
      if (r > 0) {
        p.Ellipse(centre, r, marker.fillColor, marker.lineColor, marker.width);
        if (givenRadius <= 0) p.PlacingMark(c, marker.fillColor, marker.lineColor, marker.width);
      }
      break;
    }
    default: break;
  }
}
