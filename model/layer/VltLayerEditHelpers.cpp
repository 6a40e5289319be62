// Small helpers the editing operations share: keeping an arc's derived data (bounds, label
// point, its polygons' bounds and label points) in step after its shape changed, ring
// areas of signed arc lists and the layer's control points.
#include <cmath>
#include <cstdlib>

#include "model/base/ControlPoints.h"
#include "model/layer/VltLayer.h"

int VltLayer::RefreshArc(int32_t arcId, bool withPols) {
  VltArc* arc = arcId >= 1 ? GetArc(arcId) : nullptr;
  if (!arc) return 0;
  UpdateArcBounds(*arc);
  if (!withPols) return 1;
  SnapArcCP(arcId);
  arc = GetArc(arcId);
  for (const int32_t p : {arc->RA, arc->LA}) {
    VltPol* pol = p >= 1 && p <= m_pols.Count ? GetPol(p) : nullptr;
    if (!pol) continue;
    UpdatePolBounds(*pol);
    SetArcTime(*pol, 0);
    if (pol->Label.z != 1) continue;
    _FPOINT at;
    if (!PolLabelPoint(p, at, 0, 0) || (at.x == pol->Label.x && at.y == pol->Label.y)) continue;
    UndoSavePol(p);
    pol = GetPol(p);
    pol->Label = _FPOINT(at.x, at.y, 1);
  }
  return 1;
}

double VltLayer::PolListArea(const int32_t* arcs, int32_t count) const {
  if (!arcs || count <= 0) return 0;
  double area = 0;
  TracedRingArea(arcs, count, area);
  return area;
}

intptr_t VltLayer::GetControlPoints(KwArray<_BPOS>& out) const {
  KwArray<_BPOS> points;
  for (int32_t id = 1; id <= m_nrmPnts.Count; ++id) {
    const VltNrmPnt& n = m_nrmPnts.Items[id];
    _BPOS b;
    b.status = n.State;
    b.coordType = n.Mark;
    b.flags = n.Flags;
    b.time = int32_t(n.TM);
    b.pos = n.P;
    b.ref = n.R;
    b.weight = n.W;
    points.Add(b);
  }
  out.RemoveAll();
  return BuildControlPointCrossings(points, out, nullptr);
}
