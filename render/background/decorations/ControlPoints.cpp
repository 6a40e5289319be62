#include "render/background/decorations/ControlPoints.h"

#include <cmath>
#include <cstring>
#include <span>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwFormat.h"
#include "geometry/core/RectOutcode.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/DC.h"
#include "render/engine/PntPatDraw.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int32_t kSymbolCode = 311, kMarkPen = 101, kGridPen = 143;
constexpr uint32_t kHidden = 0x2, kMarked = 0x20001, kWhite = 0x10000000, kLayersOnly = 0x20000000;
constexpr uint8_t kKindPlane = 1, kKindDegrees = 2, kKindGridX = 4, kKindGridY = 5;
constexpr const char16_t* kSection = u"SystemEnvMgr";

KwString Num(double v) { return KwFormatDouble(v, 3); }

KwString PointName(double number) {
  static const char16_t* const kJapanese[] = {u"左下", u"左上", u"右上", u"右下"};
  static const char16_t* const kEnglish[] = {u"LB", u"LT", u"RT", u"RB"};
  const int32_t m = KwRound(number);
  if (m >= -4 && m <= -1) return (KwIsJapanese() ? kJapanese : kEnglish)[-m - 1];
  return Num(number);
}

// Calls `draw` for every control point the step shows, polling for a break now and then.
template <class Draw>
void EachShown(VltPaint& paint, VltLayer& layer, Draw draw) {
  for (int32_t id = 1; id <= layer.NrmPnts().Count; ++id) {
    if ((id & 255) == 1 && paint.CheckCancel()) break;
    const VltNrmPnt* p = layer.GetNrmPnt(id, true);
    if (!p || !p->IsLive() || (p->Flags & kHidden)) continue;
    if (paint.IsLayersOnly() && !(p->Flags & kLayersOnly)) continue;
    POINT d;
    paint.WorldToDevicePt(p->P, d);
    draw(*p, d);
  }
}

void DrawSymbols(VltPaint& paint, gfx::DC& dc, VltLayer& layer) {
  RenderParams* params = const_cast<RenderParams*>(paint.GetDefaultRenderParams());
  if (!params) return;
  const PntPat* found = params->GetPntPat(kSymbolCode, 1, nullptr);
  if (!found) return;
  const PntPat& symbol = *found;
  const int kind = PntPat::GetImageKind(&symbol) & 3;
  if (kind == 0) return;
  const int dpi = paint.GetLogicalDpi();
  const std::optional<gfx::Pen> markPen = paint.SelectArcPen(kMarkPen);
  paint.ClearLineBuffer();
  paint.ResetCurrentPos();
  const _FRECT& clip = paint.GetClipDeviceRect();
  EachShown(paint, layer, [&](const VltNrmPnt& p, POINT d) {
    RECT r{};
    double scale = 1.0;
    const std::span<const uint8_t> image = BlobBytes(symbol.Image);
    if (kind == 2) {
      VSymbolHeader head;
      if (!head.Read(image)) return;
      const double s = symbol.Factor * dpi / 25.4;
      const double minX = head.Rect[0], minY = head.Rect[1], maxX = head.Rect[2], maxY = head.Rect[3];
      r = RECT{int(d.x - (symbol.Spot.x - minX) * s), int(d.y - (maxY - symbol.Spot.y) * s),
               int(d.x + (maxX - symbol.Spot.x) * s), int(d.y + (symbol.Spot.y - minY) * s)};
    } else {
      if (image.size() < 12) return;
      int32_t bw = 0, bh = 0;  // the packed DIB's width and height
      std::memcpy(&bw, image.data() + 4, 4);
      std::memcpy(&bh, image.data() + 8, 4);
      const int w = bw * dpi / 96, h = std::abs(bh) * dpi / 96;
      r = RECT{d.x - w, d.y - h, d.x + w, d.y + h};
      scale = dpi / 96.0;
    }
    if (RectOutsideRect(_FRECT{double(r.left), double(r.top), double(r.right), double(r.bottom)}, clip)) return;
    DrawPntPatGdi(dc, symbol, d, scale, dpi, (p.Flags & kWhite) ? 1 : 0, 1.0);
    if (p.Flags & kMarked) {
      dc.SelectObject(gfx::Stock::NullBrush());
      if (markPen) dc.SelectObject(*markPen);
      dc.Rectangle(r.left, r.top, r.right, r.bottom);
    }
  });
  dc.SelectObject(gfx::Stock::BlackPen());

  std::vector<VltNrmPnt> derived;
  std::vector<_FPOINT> lines;
  layer.BuildObliqueGrid(derived, lines);
  if (lines.size() < 2) return;
  const ArcPen* gridStyle = params->GetArcPen(kGridPen, 1, nullptr);
  gfx::LogBrush red;
  red.style = gfx::BS_SOLID;
  red.color = 0x0000C0;
  dc.SelectObject(gridStyle ? gridStyle->CreateGdiPen(96) : gfx::Pen::CreateExt(gfx::PS_DOT, 1, red));
  if (gridStyle) dc.SetBkMode(gfx::TRANSPARENT);
  std::unique_ptr<KwGdiContext> gp;
  std::unique_ptr<gfx::GpPen> gpPen;
  if (KwGdiLib::GetInstance()->IsEnabled()) {
    gp = KwGdiLib::CreateContext(dc);
    if (gp && gridStyle) gpPen = gridStyle->CreateGdipPen(96, true);
  }
  for (size_t k = 0; k + 1 < lines.size(); k += 2) {
    POINT a, b;
    paint.WorldToDevicePt(lines[k], a);
    paint.WorldToDevicePt(lines[k + 1], b);
    if (gp && gpPen) {
      gp->DrawLineWith(gpPen.get(), a.x, a.y, b.x, b.y);
    } else {
      dc.MoveTo(a.x, a.y);
      dc.LineTo(b.x, b.y);
    }
  }
  if (gp) gp->Flush();
  gp.reset();
  dc.SelectObject(gfx::Stock::BlackPen());
  // The derived points get a smaller symbol of their own, the same size on paper and screen.
  for (const VltNrmPnt& p : derived) {
    POINT d;
    paint.WorldToDevicePt(p.P, d);
    DrawPntPatGdi(dc, symbol, d, 0.75, 96, 0, 1.0);
  }
}

void DrawLabels(VltPaint& paint, gfx::DC& dc, VltLayer& layer) {
  if (KwGetProfileInt(kSection, u"GCPDispMask", 0) & 1) return;
  const int dpi = paint.GetLogicalDpi();
  LOGFONTW lf = gfx::Stock::DefaultGuiFont().Log();
  lf.lfHeight = -std::abs(lf.lfHeight) * dpi / 96;
  lf.lfWidth = 0;
  const int32_t size = KwGetProfileInt(kSection, u"GCPFontSize", 0);
  if (size > 0) lf.lfHeight = int32_t(-size * 96.0 / 72 * dpi / 96);
  dc.SelectObject(gfx::Font(lf));
  dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  dc.SetBkMode(gfx::TRANSPARENT);
  const int32_t decimals = KwGetProfileInt(kSection, u"GCPDegDisp", 0);
  const COLORREF colour = KwGetProfileColor(kSection, u"GCPTextColor", 0x800000);
  EachShown(paint, layer, [&](const VltNrmPnt& p, POINT d) {
    dc.SetTextColor((p.Flags & kWhite) ? 0xFFFFFF : colour);
    dc.TextOut(d.x, d.y, ControlPointLabel(p, decimals));
  });
  dc.SelectObject(gfx::Stock::SystemFont());
  dc.SetTextColor(0);
}

}  // namespace

KwString ControlPointLabel(const VltNrmPnt& p, int32_t decimals) {
  const KwString name = PointName(p.W);
  const double x = p.R.x, y = p.R.y, z = p.R.z;
  switch (p.Mark) {
    case kKindDegrees:
      if (decimals <= 0)
        return KwFormat(u"%s %s (%s)", KwFormatLatLonDms(_FPOINT(x, y), 1), Num(z), name);
      return KwFormat(u"%s %s %s [%s]", KwFormatDouble(y, decimals), KwFormatDouble(x, decimals), Num(z), name);
    case kKindPlane:
      return KwFormat(u"%s %s %s (%s)", Num(y), Num(x), Num(z), name);
    case kKindGridX:
      return KwFormat(u"斜方眼X=%s", Num(y));
    case kKindGridY:
      return KwFormat(u"斜方眼Y=%s", Num(x));
    default:
      return KwFormat(u"%s %s %s (%s)", Num(x), Num(y), Num(z), name);
  }
}

void DrawControlPoints(VltPaint& paint, int32_t code) {
  gfx::DC* dc = paint.GetDC();
  VltLayer* layer = paint.GetCurrentDrawLayer();
  if (!dc || !layer || layer->NrmPnts().Count <= 0) return;
  if (code == 1991)
    DrawSymbols(paint, *dc, *layer);
  else if (code == 1992)
    DrawLabels(paint, *dc, *layer);
}
