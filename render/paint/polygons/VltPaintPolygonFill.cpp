// Filling the buffered polygon: the way of filling follows the brush, the device and the
// settings (anti-aliased path, symbol and aurora fills, masked fill, plain device fill),
// and a label point is found on request.
#include <algorithm>
#include <vector>

#include "foundation/KwArray.h"
#include "geometry/core/PolygonClip.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/StyleRecords.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr uint8_t kModeNone = 0, kModeTransparent = 1, kModePathEc = 3, kModeSurf = 4, kModeSurfEc = 5;

bool UsesGdipForPolygons(const KwGdiContext* gdip) {
  const KwGdiLib* lib = KwGdiLib::GetInstance();
  return gdip && lib && lib->UseForPolygons();
}

}  // namespace

int32_t VltPaint::FlushPolygon() {
  VltPolygonBuffer& buf = m_polBuffer;
  VltPolygonBuilder& pb = m_polBuilder;
  int32_t n = buf.count;
  const PolBrush* brush = pb.brush;
  if (n <= 0) return 0;
  if (n <= 2) {
    if (pb.labelFlag) {
      const POINT& a = buf.vertices[0];
      const POINT& b = buf.vertices[size_t(n - 1)];
      pb.labelPoint =
          n == 1 ? _FPOINT{double(a.x), double(a.y), 0} : _FPOINT{double((a.x + b.x) / 2), double((a.y + b.y) / 2), 0};
      pb.labelStatus = 1;
    }
    if (!brush || !m_dc) return 0;
    for (int32_t i = 0; i < n; ++i) m_dc->SetPixel(buf.vertices[size_t(i)].x, buf.vertices[size_t(i)].y, brush->Color);
    return 0;
  }
  if (m_overPrintOn[size_t(kOverPrintPolygon - 1)] || m_overPrintActive) {
    std::vector<_LPOINT> ring(size_t(n) + 1);
    for (int32_t i = 0; i < n; ++i) ring[size_t(i)] = {buf.vertices[size_t(i)].x, buf.vertices[size_t(i)].y, 0};
    ring[size_t(n)] = ring[0];
    KwArray<_LPOINT> out;
    const int m = ClipLPolygonToRect(ring.data(), n + 1, m_clipDevice, out);
    if (m <= 0) return 0;
    if (!buf.Reserve(m)) return 0;
    for (int i = 0; i < m; ++i) {
      buf.vertices[size_t(i)] = {out[i].x, out[i].y};
      buf.tags[size_t(i)] = 0;  // the clipped ring is one plain ring
    }
    buf.count = n = m;
  }

  const bool gdipFill =
      pb.fillFlag && brush && UsesGdipForPolygons(m_gdip) && !(brush->GdiplusFlag & 1) && brush->CanUseGdip();
  if (gdipFill) pb.fillFlag = 0;

  if (pb.labelFlag) {
    if (brush && brush->Pattern == PolBrush::kSymbol) return FillPolygonSymbols();
    if (brush && brush->Pattern == PolBrush::kAurora) {
      pb.brush = nullptr;
      const int32_t r = FillPolygonMasked();
      pb.brush = brush;
      if (!pb.fillFlag) return r;
    } else {
      const int32_t r = FillPolygonMasked();
      if (!gdipFill) return r;
    }
  }

  if (gdipFill) {
    std::vector<POINT> corners;
    const POINT* pts = nullptr;
    int count = 0;
    double scale = 0;
    if (brush->Mode == kModeNone || brush->Mode == kModeTransparent) {
      scale = m_settings.hatchMag ? m_dpiRatio * m_hatchRate : 0;
    } else if (brush->Mode == kModeSurf || brush->Mode == kModeSurfEc) {
      pts = buf.vertices.data();
      count = n;
    } else {
      const _FRECT& bx = pb.itemBox;
      const _FPOINT c[4] = {{bx.minx, bx.miny, 0}, {bx.minx, bx.maxy, 0}, {bx.maxx, bx.maxy, 0}, {bx.maxx, bx.miny, 0}};
      POINT lo{}, hi{};
      for (int i = 0; i < 4; ++i) {
        POINT d;
        WorldToDevicePt(c[i], d);
        lo = i ? POINT{std::min(lo.x, d.x), std::min(lo.y, d.y)} : d;
        hi = i ? POINT{std::max(hi.x, d.x), std::max(hi.y, d.y)} : d;
      }
      corners = {lo, hi};
      pts = corners.data();
      count = 2;
    }
    POINT centre{};
    const POINT* centrePtr = nullptr;
    if (brush->Mode == kModePathEc || brush->Mode == kModeSurfEc) {
      if (pb.anchor.z != 0) {
        WorldToDevicePt(_FPOINT{pb.anchor.x, pb.anchor.y, 0}, centre);
        centrePtr = &centre;
      } else if (pb.labelFlag) {
        centre = {KwRound(pb.labelPoint.x), KwRound(pb.labelPoint.y)};
        centrePtr = &centre;
      }
    }
    std::unique_ptr<gfx::GpBrush> gp = brush->CreateGdipBrush(pts, count, centrePtr, scale);
    const int savedSmoothing = m_gdip->GetSmoothingMode();
    if (brush->GdiplusFlag & 2) m_gdip->SetSmoothingMode(3);
    const int32_t winding = brush->WindingFill ? 1 : 0;
    if ((brush->Mode == kModeNone || brush->Mode == kModeTransparent) && brush->AlphaBitmap == 1)
      FillPolygonAlphaGdip(gp.get(), buf.vertices.data(), n, winding, 255);
    else
      m_gdip->FillPolygonWithMode(gp.get(), buf.vertices.data(), n, winding);
    if (brush->GdiplusFlag & 2) m_gdip->SetSmoothingMode(savedSmoothing);
    return 1;
  }

  if (brush) {
    if (brush->Pattern == PolBrush::kSymbol) return FillPolygonSymbols();
    if (brush->Pattern == PolBrush::kAurora) return FillPolygonAurora();
    const bool standardHatch = brush->Pattern >= 2 && brush->Pattern <= 7;
    if (brush->Mode == kModeTransparent && !standardHatch) return FillPolygonMasked();
    if (!UsesGdipForPolygons(m_gdip) && brush->Alpha > 0 && brush->Alpha < 255) return FillPolygonMasked();
  }

  if (!brush || !m_dc || brush->Pattern == PolBrush::kHollow || !IsInScaleRange(brush->Scale) || n < 2) return 0;
  unsigned flags = 0;
  if (m_settings.hatchMag >= 1) flags |= 2;
  if (m_settings.hatchMag >= 2) flags |= 4;
  std::optional<gfx::Brush> gdiBrush = PolBrush::CreateGdiBrush(brush, flags, m_dpiRatio * m_hatchRate);
  if (!gdiBrush) return 0;
  m_dc->SetPolyFillMode(brush->WindingFill ? gfx::WINDING : gfx::ALTERNATE);
  if (brush->AlphaBitmap == 1) {
    // A polygon without area leaves nothing to blend and is still a fill issued.
    FillPolygonAlpha(*gdiBrush, buf.vertices.data(), n, brush->Alpha);
    return 1;
  }
  const gfx::Brush previous = m_dc->SelectObject(*gdiBrush);
  // The device's own answer: a fill it refused is not counted as drawn.
  const bool drawn = m_dc->Polygon(buf.vertices.data(), n);
  m_dc->SelectObject(previous);
  return drawn ? 1 : 0;
}
