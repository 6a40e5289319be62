// The fills that need the polygon's coverage: the blended and transparent fills with the
// rings filled separately (holes stay empty, no bridge lines), and the label point found
// by the row search inside the drawn area.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/KwDib.h"
#include "graphics/mask/PolyMaskOp.h"
#include "graphics/style/StyleRecords.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/CoverageBlend.h"

namespace {

// The rings of a bridged buffer: a ring starts at every vertex tagged 1.
void SplitRings(const VltPolygonBuffer& buf, std::vector<int32_t>& counts) {
  counts.clear();
  for (int32_t i = 0; i < buf.count; ++i) {
    if (i == 0 || buf.tags[size_t(i)] == 1) counts.push_back(0);
    ++counts.back();
  }
}

}  // namespace

int32_t VltPaint::FillPolygonMasked() {
  VltPolygonBuffer& buf = m_polBuffer;
  VltPolygonBuilder& pb = m_polBuilder;
  const int32_t n = buf.count;
  if (n < 3) return 0;
  int32_t result = 0;
  if (pb.labelFlag) {
    RECT box{buf.vertices[0].x, buf.vertices[0].y, buf.vertices[0].x, buf.vertices[0].y};
    double sx = 0, sy = 0;
    for (int32_t i = 0; i < n; ++i) {
      const POINT& p = buf.vertices[size_t(i)];
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
      sx += p.x;
      sy += p.y;
    }
    const RECT clip{int32_t(m_clipDevice.minx), int32_t(m_clipDevice.miny), int32_t(m_clipDevice.maxx),
                    int32_t(m_clipDevice.maxy)};
    if (box.left > clip.right || box.right < clip.left || box.top > clip.bottom || box.bottom < clip.top) {
      pb.labelStatus = -1;
    } else {
      _FPOINT point;
      if (m_maskOp->FindInteriorPointDevice(buf.vertices.data(), buf.tags.data(), n, point, &clip)) {
        pb.labelPoint = {point.x, point.y, 0};
        pb.labelStatus = 1;
        result = 1;
      } else {
        // No inside found: the vertex average stands in for a polygon without children
        // (unless the setting bars it) and for a box at most one pixel wide or high.
        pb.labelStatus = 0;
        const bool thin = box.right - box.left <= 1 || box.bottom - box.top <= 1;
        if ((pb.itemChildCount == 0 && !m_settings.polCenterPointMode) || thin) {
          pb.labelPoint = {sx / n, sy / n, 0};
          pb.labelStatus = 1;
        }
      }
    }
  }
  const PolBrush* brush = pb.brush;
  if (!pb.fillFlag || !brush || !m_dc || brush->Pattern == PolBrush::kHollow || !IsInScaleRange(brush->Scale))
    return result;
  unsigned flags = brush->Mode == PolBrush::kModeTransparent ? 1u : 0u;
  if (m_settings.hatchMag >= 1) flags |= 2;
  if (m_settings.hatchMag >= 2) flags |= 4;
  // A bitmap pattern is brought to the paint's resolution before the brush is made.
  double scale = m_dpiRatio;
  PolBrush resampled;
  const PolBrush* source = brush;
  if (brush->Pattern == PolBrush::kBitmap && PolBrush::GetPatternKind(brush) == kImageDib && scale > 0 &&
      std::fabs(scale - 1) > 0.1) {
    if (const auto view = ViewDib(brush->PatternImage.get())) {
      const int w = view->Width(), h = std::abs(view->header.biHeight);
      PackedDib dib = ResampleDibAreaInt(KwRound(w * scale), KwRound(h * scale), 0, 0, w, h, brush->PatternImage.get());
      if (!dib.empty()) {
        resampled = *brush;
        resampled.PatternImage = std::make_shared<std::vector<uint8_t>>(std::move(dib));
        resampled.PatternSize = uint32_t(resampled.PatternImage->size());
        source = &resampled;
        scale = 1;
      }
    }
  }
  std::optional<gfx::Brush> gdiBrush = PolBrush::CreateGdiBrush(source, flags, scale * m_hatchRate);
  if (!gdiBrush) return result;
  std::vector<int32_t> counts;
  SplitRings(buf, counts);
  RECT box;
  if (!polygon_fill::LimitBox(buf.vertices.data(), n, m_clipDevice, m_device, m_printing != 0, false, box)) return 0;
  std::vector<POINT> local(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    local[size_t(i)] = {buf.vertices[size_t(i)].x - box.left, buf.vertices[size_t(i)].y - box.top};
  const std::vector<int> ringCounts(counts.begin(), counts.end());
  auto draw = [&](gfx::DC& mem, const gfx::Brush& b) {
    mem.SelectObject(b);
    mem.SelectObject(gfx::Stock::NullPen());
    return mem.PolyPolygon(local.data(), ringCounts.data(), int(ringCounts.size()));
  };
  // Transparent brushes (standard hatches aside) leave out their key colour.
  const bool standardHatch = brush->Pattern >= 2 && brush->Pattern <= 7;
  const int64_t key = brush->Mode != 0 && !standardHatch ? int64_t(brush->ColorTP & 0xFFFFFF) : -1;
  const int32_t drawn = polygon_fill::BlendCovered(
      *m_dc, box, brush->Alpha,
      [&](gfx::DC& mem) {
        // Pattern phases are anchored to the device origin, so neighbouring polygons meet.
        mem.SetBrushOrg(-box.left, -box.top);
        return draw(mem, *gdiBrush);
      },
      [&](gfx::DC& mem) { return draw(mem, gfx::Brush::Solid(0xFFFFFF)); }, key);
  return drawn ? 1 : result;
}
