// The symbol fill: copies of a vector point symbol laid on a grid anchored at the device
// rectangle's corner (so that neighbouring polygons share it), drawn over a copy of the
// map under the polygon's box and composed onto the device where the polygon covers it.
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/StyleRecords.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "render/engine/VSymbolDraw.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/CoverageBlend.h"
#include "render/paint/polygons/SymbolGridPhase.h"

int32_t VltPaint::FillPolygonSymbols() {
  VltPolygonBuilder& pb = m_polBuilder;
  const PolBrush* brush = pb.brush;
  const bool wantFill = pb.fillFlag && brush && brush->Pattern == PolBrush::kSymbol;
  if (!pb.labelFlag && !wantFill) return 1;
  if (!brush || PolBrush::GetPatternKind(brush) != kImageVSymbol) return 1;

  // The label point, found the way the masked fill finds it.
  int32_t result = 1;
  if (pb.labelFlag) {
    const int32_t fill = pb.fillFlag;
    pb.fillFlag = 0;
    result = FillPolygonMasked();
    pb.fillFlag = fill;
    if (!result) return 0;
  }
  if (!wantFill || !m_dc) return 1;

  const VltPolygonBuffer& buf = m_polBuffer;
  const int32_t n = buf.count;
  _FPOINT size;
  PolBrush::GetPatternSize(brush, m_logicalDpi, &size);
  const double factor = brush->Factor > 0 ? brush->Factor : 1.0;
  double sx = size.x * factor, sy = size.y * factor;
  if (sx <= 0.1 || sy <= 0.1) return 0;
  const double magnification = brush->SizeFix || m_scale <= 0 ? 1.0 : m_layerScale / m_scale;
  sx *= magnification;
  sy *= magnification;
  if (sx <= 0.1 || sy <= 0.1) return 0;
  const double wMm = sx * 25.4 / m_logicalDpi, hMm = sy * 25.4 / m_logicalDpi;
  PntPat pat;
  pat.Factor = float(factor * magnification);
  PntPat::SetImage(&pat, brush->PatternImage);
  pat.ImageSize = brush->PatternSize;
  const bool gdipFree = brush->GdiplusFlag & 1;

  if (m_settings.polSymMode == 1) {
    // Direct drawing through a clip of the polygon; rows and columns start at multiples
    // of the rounded cell and step by the exact cell.
    const int32_t isx = KwRound(sx), isy = KwRound(sy);
    if (isx < 1 || isy < 1) return 0;
    RECT all;
    if (!polygon_fill::VertexBox(buf.vertices.data(), n, all)) return 0;
    const std::optional<gfx::Region> dcClip = m_dc->GetClipRegion();
    const bool viaGdip = m_gdip && !gdipFree;
    if (viaGdip) {
      m_gdip->SetClipPolygon(buf.vertices.data(), n, 0);
    } else {
      const gfx::Region region = gfx::Region::FromPolygon(buf.vertices.data(), n, gfx::ALTERNATE);
      m_dc->SelectClipRgn(&region, gfx::RGN_COPY);
    }
    const double startX = double((all.left / isx) * isx), startY = double((all.top / isy) * isy);
    for (double y = startY;; y += sy) {
      for (double x = startX;; x += sx) {
        DrawVSymbol(m_gdip, *m_dc, pat, gfx::PointF{float(x), float(y)}, wMm, 0, nullptr, nullptr, m_logicalDpi, hMm, 0,
                    1);
        if (x >= all.right) break;
      }
      if (y >= all.bottom) break;
    }
    // The clip as it was found.
    m_dc->SelectClipRgn(dcClip ? &*dcClip : nullptr, gfx::RGN_COPY);
    if (viaGdip) {
      m_gdip->ResetClip();
      if (m_clipRect.right > m_clipRect.left && m_clipRect.bottom > m_clipRect.top) SetClipRect(m_clipRect);
    }
    return 1;
  }

  RECT box;
  if (pb.holesFlag) {
    if (!polygon_fill::VertexBox(buf.vertices.data(), n, box)) return 0;
  } else if (!polygon_fill::LimitBox(buf.vertices.data(), n, m_clipDevice, m_device, m_printing != 0, false, box)) {
    return 0;
  }
  if (box.right <= box.left || box.bottom <= box.top) return 0;
  const int w = box.right - box.left, h = box.bottom - box.top;
  const double x0 = SymbolGridPhase(int32_t(m_device.minx), box.left, sx);
  const double y0 = SymbolGridPhase(int32_t(m_device.miny), box.top, sy);
  const int cols = int(std::ceil((w - 1) / sx + 1.5)), rows = int(std::ceil((h - 1) / sy + 1.5));
  std::vector<POINT> local(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    local[size_t(i)] = {buf.vertices[size_t(i)].x - box.left, buf.vertices[size_t(i)].y - box.top};
  gfx::DC& dc = *m_dc;
  auto paint = [&](gfx::DC& mem) {
    if (!mem.BitBlt(0, 0, w, h, dc, box.left, box.top, gfx::SRCCOPY)) return false;
    std::unique_ptr<KwGdiContext> gp = m_gdip && !gdipFree ? KwGdiLib::CreateContext(mem) : nullptr;
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= cols; ++i)
        DrawVSymbol(gp.get(), mem, pat, gfx::PointF{float(x0 + i * sx), float(y0 + j * sy)}, wMm, 0, nullptr, nullptr,
                    m_logicalDpi, hMm, 0, 1);
    if (gp) gp->Flush();
    return true;
  };
  auto cover = [&](gfx::DC& mem) {
    mem.SelectObject(gfx::Brush::Solid(0xFFFFFF));
    mem.SelectObject(gfx::Stock::NullPen());
    return mem.Polygon(local.data(), n);
  };
  const int32_t r = polygon_fill::BlendCovered(dc, box, brush->Alpha, paint, cover);
  return r;
}
