// Re-expressing a plane rectangular or UTM layer in longitude and latitude. The ellipsoid
// follows the target's datum (Bessel for the Tokyo datum, GRS80 otherwise) and no datum
// shift is ever applied: only the projection is undone.
#include "model/base/CoordConvert.h"
#include "model/layer/VltLayer.h"

int VltLayer::ConvertCoordSys(const CoordInfoData& target) {
  const bool utm = IsUtm();
  const int zone = utm ? Data().UtmZone : Data().RectKei;
  if (!utm && (!IsCoordType(CoordInfoData::kTypePlane) || zone < 1 || zone > 19)) return 0;
  const int grs80 = target.JGD == CoordInfoData::kDatumTokyo ? 0 : 1;
  const double centralMeridian = 6.0 * zone - 183;
  auto convert = [&](_FPOINT& p) {
    _FPOINT ll;
    if (utm)
      TmToLonLat(p, ll, centralMeridian, grs80);
    else
      PlaneRectToLonLat(zone, p, ll, grs80);
    p.x = ll.x;
    p.y = ll.y;
  };

  m_arcCurves->Prune();
  for (int32_t a = 1; a <= m_arcs.Count; ++a) {
    VltArc& arc = m_arcs.Items[a];
    if (!arc.IsLive()) continue;
    for (int32_t i = 0; i < arc.PointCount && arc.Points; ++i) convert(arc.Points[i]);
    if (arc.Label.z > 0) convert(arc.Label);
    if (ArcCurve* curve = m_arcCurves->Find(a))
      for (size_t i = 0; i < size_t(curve->Points.GetSize()); ++i) convert(curve->Points[i]);
  }
  for (int32_t n = 1; n <= m_nodes.Count; ++n)
    if (m_nodes.Items[n].IsLive()) convert(m_nodes.Items[n].Pos);
  for (int32_t p = 1; p <= m_pnts.Count; ++p)
    if (m_pnts.Items[p].IsLive()) convert(m_pnts.Items[p].Pos);
  for (int32_t p = 1; p <= m_pols.Count; ++p)
    if (m_pols.Items[p].IsLive() && m_pols.Items[p].Label.z > 0) convert(m_pols.Items[p].Label);
  for (int32_t p = 1; p <= m_nrmPnts.Count; ++p)
    if (m_nrmPnts.Items[p].IsLive()) convert(m_nrmPnts.Items[p].P);

  UpdateBounds();
  SetTimeStamps(0);
  SetModified(1);
  CoordInfo::SetCoordParam(target);
  return 1;
}

int VltLayer::ConvertToDegrees() {
  if (!IsUtm() && !IsCoordType(CoordInfoData::kTypePlane)) return 0;
  CoordInfo target(*this);
  if (!target.ConvertToDegree()) return 0;
  CoordInfoData data;
  target.GetData(data);
  return ConvertCoordSys(data);
}
