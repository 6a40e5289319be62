// Small layer-wide operations several subsystems share: dropping repeated point items,
// keeping a longitude-latitude layer from straddling the 180th meridian, and giving
// polygons the records of their boundary arcs.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "geometry/core/PointHash.h"
#include "geometry/core/SegmentGeometry.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"

int VltLayer::RemoveDuplicatePoints() {
  PointHash hash;
  hash.Init(IsDegree(), 0x40000, nullptr, 0);
  for (int32_t id = 1; id <= m_pnts.Count; ++id) {
    const VltPnt* pnt = GetPnt(id);
    if (!pnt) continue;
    if (hash.FindOrAdd(pnt->Pos)) DeletePnt(id);
  }
  return 0;
}

int32_t VltLayer::UnwrapLongitudes(int32_t mode) {
  if (!IsDegree()) return 0;
  if (IsLinked()) LoadLinked(0, nullptr);
  int64_t negative = 0, positive = 0;
  double smallest = 0, largest = 0;
  auto see = [&](double x) {
    if (x < 0) ++negative;
    if (x > 0) ++positive;
    smallest = std::min(smallest, x);
    largest = std::max(largest, x);
  };
  for (int32_t id = 1; id <= m_arcs.Count; ++id)
    if (const VltArc* arc = GetArc(id); arc && arc->Points)
      for (int32_t k = 0; k < arc->PointCount; ++k) see(arc->Points[k].x);
  for (int32_t id = 1; id <= m_pnts.Count; ++id)
    if (const VltPnt* pnt = GetPnt(id)) see(pnt->Pos.x);
  bool eastward;
  if (mode == -1) {
    if (largest - smallest <= 180) return 0;
    eastward = positive >= negative;
  } else {
    eastward = (mode & 1) == 0;
  }
  if (negative == 0 || positive == 0) return 0;

  int32_t changed = 0;
  auto wrap = [&](_FPOINT& p) { changed += WrapLongitude(p, eastward) ? 1 : 0; };
  for (int32_t id = 1; id <= m_nodes.Count; ++id)
    if (VltNode* node = GetNode(id)) wrap(node->Pos);
  for (int32_t id = 1; id <= m_arcs.Count; ++id)
    if (VltArc* arc = GetArc(id)) {
      for (int32_t k = 0; arc->Points && k < arc->PointCount; ++k) wrap(arc->Points[k]);
      if (arc->Label.z > 0) wrap(arc->Label);
    }
  for (int32_t id = 1; id <= m_pols.Count; ++id)
    if (VltPol* pol = GetPol(id); pol && pol->Label.z > 0) wrap(pol->Label);
  for (int32_t id = 1; id <= m_pnts.Count; ++id)
    if (VltPnt* pnt = GetPnt(id)) wrap(pnt->Pos);
  if (changed) {
    UpdateBounds();
    _FRECT r;
    if (GetExtent(0, false, 0, r) > 0) {
      _ROTRECT frame;
      frame.cx = (r.minx + r.maxx) / 2;
      frame.cy = (r.miny + r.maxy) / 2;
      frame.width = r.maxx - r.minx;
      frame.height = r.maxy - r.miny;
      SetFrame(frame);
    }
    SetModified(1);
  }
  return changed;
}

int32_t VltLayer::PolDbFromArcs() {
  VltDb* arcs = GetDb(kVltKindArc);
  if (!arcs) return 0;
  std::unique_ptr<VltDb> table = VltDb::Dup(arcs, 0);
  if (!table) return 0;
  table->SetName(u"");
  if (!table->SetRecordCount(m_pols.Count)) return 0;
  int32_t given = 0;
  table->SetTouchHold(1);
  table->CopyRecordFrom(0, 0, *arcs);
  for (int32_t id = 1; id <= m_pols.Count; ++id) {
    const VltPol* pol = GetPol(id);
    if (!pol || !pol->PBA || pol->PBACount < 1) continue;
    if (table->CopyRecordFrom(id, std::abs(pol->PBA[0]), *arcs)) ++given;
  }
  table->SetTouchHold(0);
  // Render keys only stay on fields whose values can key a symbol: integers and colours.
  for (int32_t f = 0; f < table->GetFieldCount(); ++f)
    if (VltDbField* field = table->GetField(f)) {
      const int32_t storage = field->GetStorageClass();
      if (storage != 1 && storage != 12) field->RenderKey = 0;
    }
  SetDb(kVltKindPol, table.release(), 3);
  return given;
}
