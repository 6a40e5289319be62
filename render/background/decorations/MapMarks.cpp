#include "render/background/decorations/MapMarks.h"

#include <cmath>

#include "geometry/core/RectOutcode.h"
#include "graphics/style/StyleRecords.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "render/engine/PntPatDraw.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int32_t kVertexSymbol = 301, kKindOneSymbol = 302;

// The project's symbol of that code as a working copy, with the scale it is drawn at:
// bitmaps grow with the dpi, vector symbols carry their own size. False when the project
// has no such symbol or it holds no drawable image.
struct MarkSymbol {
  PntPat pat;
  double scale = 1.0;
  bool ok = false;
};

MarkSymbol FindSymbol(VltPaint& paint, int32_t code) {
  MarkSymbol s;
  auto* params = const_cast<RenderParams*>(paint.GetDefaultRenderParams());
  const PntPat* found = params ? params->GetPntPat(code, 1, nullptr) : nullptr;
  if (!found) return s;
  PntPat::CopyFrom(&s.pat, found);
  const int kind = PntPat::GetImageKind(&s.pat) & 3;
  if (kind == kImageDib) {
    s.scale = paint.GetLogicalDpi() / 96.0;
  } else if (kind != kImageVSymbol) {
    return s;
  }
  s.ok = true;
  return s;
}

void DrawSymbolAt(VltPaint& paint, const MarkSymbol& s, POINT p, int32_t whiteOut) {
  gfx::DC* dc = paint.GetDC();
  if (!dc) return;
  DrawPntPat(paint.GetGdiContext(), *dc, s.pat, p, s.scale, paint.GetLogicalDpi(), whiteOut ? 1 : 0, 1.0,
             kNoOverrideColor, 0);
}

bool InClip(VltPaint& paint, const _FLAGMARK& m) {
  return PointRectOutcode(_FPOINT{m.x, m.y, 0}, paint.GetWorldViewRect()) == 0;
}

POINT ToDevice(VltPaint& paint, double x, double y) {
  _FPOINT d;
  paint.WorldToDevice(_FPOINT{x, y, 0}, d);
  return POINT{KwRound(d.x), KwRound(d.y)};
}

// The rounded box of a balloon as a polygon: quarter ellipses of `ew` x `eh` at the corners.
std::vector<POINT> RoundedBox(int l, int t, int r, int b, int ew, int eh) {
  std::vector<POINT> pts;
  const double rx = std::min(ew, r - l) / 2.0, ry = std::min(eh, b - t) / 2.0;
  const double cx[4] = {r - rx, l + rx, l + rx, r - rx}, cy[4] = {t + ry, t + ry, b - ry, b - ry};
  constexpr int kSteps = 6;
  constexpr double kQuarter = 3.14159265358979323846 / 2;
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= kSteps; ++k) {
      const double a = kQuarter * (c + double(k) / kSteps);
      pts.push_back(POINT{int(std::lround(cx[c] + rx * std::cos(a))), int(std::lround(cy[c] - ry * std::sin(a)))});
    }
  return pts;
}

}  // namespace

void DrawVertexMarkAt(VltPaint& paint, POINT device, int32_t whiteOut) {
  const MarkSymbol s = FindSymbol(paint, kVertexSymbol);
  if (s.ok) DrawSymbolAt(paint, s, device, whiteOut);
}

void DrawVertexMarkList(VltPaint& paint, const std::vector<POINT>& points, int32_t whiteOut) {
  if (points.empty() || paint.CheckCancel()) return;
  const MarkSymbol s = FindSymbol(paint, kVertexSymbol);
  if (!s.ok) return;
  for (const POINT& p : points) DrawSymbolAt(paint, s, p, whiteOut);
}

void DrawFlagBalloon(gfx::DC& dc, POINT pt, KwStringView text, int32_t dpi) {
  const SIZE ext = dc.GetTextExtent(text);
  const int stem = KwRound(3 * dpi / 25.4), pad = KwRound(1 * dpi / 25.4);
  const int left = pt.x - (ext.cx + pad) / 2, top = pt.y - stem - 2 - ext.cy;
  const std::vector<POINT> box = RoundedBox(left - 2, top - 2, left + ext.cx + pad + 4, pt.y - stem + 2, 3 * pad, 3 * pad);
  dc.Polygon(box.data(), int(box.size()));
  dc.MoveTo(pt.x, pt.y - stem + 2);
  dc.LineTo(pt.x, pt.y + 1);
  dc.Rectangle(pt.x - 1, pt.y - 1, pt.x + 2, pt.y + 2);
  dc.TextOut(left + pad / 2, top, text);
}

void DrawFlagMarkList(VltPaint& paint) {
  const std::vector<_FLAGMARK>& marks = paint.GetFlagMarks();
  gfx::DC* dc = paint.GetDC();
  if (!dc || paint.CheckCancel() || marks.empty()) return;
  const MarkSymbol plain = FindSymbol(paint, kVertexSymbol), kindOne = FindSymbol(paint, kKindOneSymbol);

  for (size_t i = 0; i < marks.size(); ++i) {
    const _FLAGMARK& m = marks[i];
    if (m.number != 0) continue;
    if (InClip(paint, m)) {
      const MarkSymbol& s = m.kind == 1 ? kindOne : plain;
      if (!s.ok) continue;  // a mark without its symbol does not count towards the poll
      DrawSymbolAt(paint, s, ToDevice(paint, m.x, m.y), 0);
    }
    if (i % 256 == 1 && paint.CheckCancel()) return;
  }

  const int dpi = paint.GetLogicalDpi();
  LOGFONTW lf = gfx::Stock::DefaultGuiFont().Log();
  lf.lfHeight = int32_t(-12.0 * dpi / 72);
  lf.lfWidth = 0;
  lf.lfWeight = 900;
  const gfx::Font font(lf);
  const gfx::Brush brush = gfx::Brush::Solid(0xDCFFFF);
  const gfx::Pen pen = gfx::Pen::Create(gfx::PS_SOLID, KwRound(0.15 * dpi / 25.4), 0);
  dc->SelectObject(font);
  dc->SelectObject(brush);
  dc->SelectObject(pen);
  dc->SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  dc->SetBkMode(gfx::TRANSPARENT);
  for (size_t i = 0; i < marks.size(); ++i) {
    const _FLAGMARK& m = marks[i];
    if (m.number != 0 && InClip(paint, m)) {
      dc->SetTextColor(m.kind == 0 ? 0x400000 : 0x0000FF);
      DrawFlagBalloon(*dc, ToDevice(paint, m.x, m.y), KwFormat(u"%02d", m.number), dpi);
    }
    if (m.number != 0 && i % 256 == 1 && paint.CheckCancel()) break;
  }
  dc->SelectObject(gfx::Stock::NullBrush());
  dc->SelectObject(gfx::Stock::BlackPen());
  dc->SelectObject(gfx::Stock::SystemFont());
}

void DrawNumberedPoints(VltPaint& paint) {
  VltLayer* layer = paint.GetMarkedPointLayer();
  gfx::DC* dc = paint.GetDC();
  if (!dc || paint.CheckCancel() || !layer || !layer->HasPnts()) return;
  const int dpi = paint.GetLogicalDpi();
  const int32_t count = layer->Pnts().Count;
  for (int32_t i = 1; i <= count; ++i) {
    const VltPnt* p = layer->GetPnt(i, true);
    if (p && p->IsLive() && PointRectOutcode(p->Pos, paint.GetWorldViewRect()) == 0) {
      POINT d;
      paint.WorldToDevicePt(p->Pos, d);
      DrawFlagBalloon(*dc, d, KwFormat(u"%d", i), dpi);
    }
    if (i % 256 == 1 && paint.CheckCancel()) break;
  }
}
