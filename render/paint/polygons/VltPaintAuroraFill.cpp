// The aurora fill: a colour band along the inside and/or the outside of the outline, each
// pass clipped to its side of the polygon; the clip the caller had is given back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/StyleRecords.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "render/engine/AuroraBand.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/SymbolGridPhase.h"

namespace {
constexpr int kGdipReplace = 0, kGdipIntersect = 1;
}

double SymbolGridPhase(int32_t reference, int32_t corner, double cell) {
  if (!(cell > 0)) return 0;
  const double d = std::fmod(std::fabs(double(corner) - double(reference)), cell);
  return corner >= reference ? -d : d - cell;
}

int32_t VltPaint::FillPolygonAurora() {
  VltPolygonBuilder& pb = m_polBuilder;
  const PolBrush* brush = pb.brush;
  if (!m_dc) return 1;
  const bool useGdip = m_gdip && !pb.gdipOff && !(brush && (brush->GdiplusFlag & 1)) && KwGdiLib::GetInstance() &&
                       KwGdiLib::GetInstance()->UseForPolygons();
  if (!pb.labelFlag && (!pb.fillFlag || !brush || brush->Pattern != PolBrush::kAurora)) return 1;
  if (!brush || brush->Pattern != PolBrush::kAurora) return 1;
  const VltPolygonBuffer& buf = m_polBuffer;
  const int32_t n = buf.count;
  const double magnification = brush->SizeFix || m_scale <= 0 ? 1.0 : m_layerScale / m_scale;
  int32_t width = KwRound(brush->AuroraWidth / 25.4 * m_logicalDpi * magnification);
  if (width == 0) width = 1;

  const RECT remembered = m_clipRect;
  const bool rememberedEmpty = remembered.right <= remembered.left || remembered.bottom <= remembered.top;
  const std::optional<gfx::Region> dcClip = m_dc->GetClipRegion();
  auto clipTo = [&](const gfx::Region& region) {
    if (useGdip)
      m_gdip->SetClipRegion(&region, rememberedEmpty ? kGdipReplace : kGdipIntersect);
    else
      m_dc->SelectClipRgn(&region, rememberedEmpty ? gfx::RGN_COPY : gfx::RGN_AND);
  };
  auto restore = [&] {
    m_dc->SelectClipRgn(dcClip ? &*dcClip : nullptr, gfx::RGN_COPY);
    if (!m_gdip) return;
    if (rememberedEmpty)
      m_gdip->ResetClip();
    else
      m_gdip->SetClipRect(remembered.left, remembered.top, remembered.right - remembered.left,
                          remembered.bottom - remembered.top, kGdipReplace);
  };
  const gfx::FillMode rule = brush->WindingFill ? gfx::WINDING : gfx::ALTERNATE;
  const int sides = brush->AuroraFlag & 3;
  PolBrush pass = *brush;
  if (sides != 1) {
    clipTo(gfx::Region::FromPolygon(buf.vertices.data(), n, rule));
    pass.AuroraFlag = uint8_t(brush->AuroraFlag & ~3);
    DrawPolBrushAurora(useGdip ? m_gdip : nullptr, *m_dc, pass, buf.vertices.data(), n, width);
  }
  if (sides != 0) {
    restore();
    const RECT outer{
        int32_t(std::max(m_device.minx, m_clipDevice.minx)), int32_t(std::max(m_device.miny, m_clipDevice.miny)),
        int32_t(std::min(m_device.maxx, m_clipDevice.maxx)), int32_t(std::min(m_device.maxy, m_clipDevice.maxy))};
    gfx::Region outside = gfx::Region::FromRect(outer);
    outside.Combine(gfx::Region::FromPolygon(buf.vertices.data(), n, rule), gfx::RGN_XOR);
    clipTo(outside);
    pass.AuroraFlag = uint8_t((brush->AuroraFlag & ~3) | 1);
    DrawPolBrushAurora(useGdip ? m_gdip : nullptr, *m_dc, pass, buf.vertices.data(), n, width);
  }
  restore();  // the clip as it was found
  m_clipRect = remembered;
  return 1;
}
