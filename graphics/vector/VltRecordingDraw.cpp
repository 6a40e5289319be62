#include "graphics/vector/VltRecordingDraw.h"

std::vector<VltRecordingDraw::Primitive> VltRecordingDraw::Primitives(Kind kind) const {
  std::vector<Primitive> out;
  for (const Primitive& p : m_out)
    if (p.kind == kind) out.push_back(p);
  return out;
}

void VltRecordingDraw::OutlinePolygon(const _FPOINT* points, int count, const void* data, const VltGdiPenState& pen) {
  m_out.push_back({Kind::OutlinePolygon, std::vector<_FPOINT>(points, points + count), 0, data, pen, {}});
}

void VltRecordingDraw::OutputPolyline(const _FPOINT* points, int count, const VltGdiPenState& pen) {
  m_out.push_back({Kind::Polyline, std::vector<_FPOINT>(points, points + count), 0, nullptr, pen, {}});
}

void VltRecordingDraw::FillPolygon(const _FPOINT* points, int count, const void* data, const VltGdiBrushState& brush) {
  m_out.push_back({Kind::FillPolygon, std::vector<_FPOINT>(points, points + count), 0, data, {}, brush});
}

void VltRecordingDraw::OutlineCircle(const _FPOINT& centre, double radius, const VltGdiPenState& pen) {
  m_out.push_back({Kind::OutlineCircle, {centre}, radius, nullptr, pen, {}});
}

void VltRecordingDraw::FillCircle(const _FPOINT& centre, double radius, const VltGdiBrushState& brush) {
  m_out.push_back({Kind::FillCircle, {centre}, radius, nullptr, {}, brush});
}
