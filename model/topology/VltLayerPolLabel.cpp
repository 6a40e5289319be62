// The label point of one polygon: a point inside the polygon and outside its holes, by
// the cheapest search that gives one (the area centroid, the raster label finder, the mask
// search, the label search over the rings with holes), each answer checked against the
// polygon tree.
#include <cmath>

#include "geometry/core/KwLabelPoint.h"
#include "geometry/core/PolygonMeasure.h"
#include "graphics/mask/PolyMaskOp.h"
#include "graphics/mask/PolyMaskToPnt.h"
#include "model/layer/VltLayer.h"
#include "model/topology/PolLabelSwitch.h"

int32_t& PolLabelMaskSearch() {
  static int32_t on = 1;
  return on;
}

namespace {

constexpr int32_t kHitHoleAsSelf = 0x8000;

// Mode 11's search: the outer ring with its holes through the label search.
int LabelSearch(VltLayer& layer, int32_t polId, _FPOINT& out) {
  std::vector<_FPOINT> outer;
  if (!layer.GetPolRing(polId, outer, false)) return -1;
  if (std::fabs(PolygonSignedAreaVec(outer)) < 1e-15) {
    // A ring without area has no centroid (the routine answers the origin); its first
    // point lies on the polygon, which is what callers place the label at.
    if (outer.empty()) return -1;
    out = _FPOINT(outer[0].x, outer[0].y, out.z);
    return 1;
  }
  KwLabelRings rings;
  rings.push_back(std::move(outer));
  layer.GetPolRegion(polId, rings, true);
  KwLabelPoint finder;
  const double* scale = layer.GetGridScale();
  finder.SetScale(scale[0], scale[1]);
  finder.SetPrecision(1000);
  _FPOINT p;
  if (!finder.Find(rings, p)) return 0;
  out = _FPOINT(p.x, p.y, out.z);
  return 1;
}

}  // namespace

// The mode comes in the third argument; the fourth is unused.
bool VltLayer::PolLabelPoint(int32_t polId, _FPOINT& out, int32_t mode, int32_t) {
  if (polId < 1 || polId > m_pols.Count || !GetPol(polId)) return false;
  if (mode == 11) {
    const int r = LabelSearch(*this, polId, out);
    if (r < 0) return false;
    if (r > 0) return true;
    mode = 0;
  }
  KwPointArray outline;
  if (!GetPolPointsParts(polId, outline, true, false, nullptr) || outline.GetSize() < 3) return false;
  const VltPol* pol = GetPol(polId);
  if (!pol) return false;
  const bool hasChildren = pol->PCHCount > 0;
  if (mode == 0 && !hasChildren) {
    // A repeated closing point adds nothing to the centroid.
    std::vector<_FPOINT> ring(outline.GetData(), outline.GetData() + outline.GetSize());
    _FPOINT c;
    if (PolygonCentroid(ring, &c) && c.z != 0 && HitPol(c, 0, kHitHoleAsSelf) == polId) {
      out = _FPOINT(c.x, c.y, 1);
      return true;
    }
  }
  const int32_t n = int32_t(outline.GetSize());
  int32_t& maskSearch = PolLabelMaskSearch();
  _FPOINT p;
  bool found = false;
  if (maskSearch && !hasChildren) {
    PolyMaskToPnt finder;
    finder.SetPrecision(0);
    const double* scale = GetGridScale();
    found = FindPolygonLabelPoint(finder, outline.GetData(), nullptr, n, mode, p, nullptr, scale[0], scale[1]) > 0;
  } else {
    PolyMaskOp maskOp;
    maskOp.SetMode(mode, 0);
    found = maskOp.FindInteriorPoint(outline.GetData(), nullptr, n, p, nullptr, 0) != 0;
  }
  if (maskSearch && (!found || HitPol(p, 0, kHitHoleAsSelf) != polId)) {
    found = false;
    _FPOINT retry;
    if (mode != 5) {
      const int32_t saved = maskSearch;
      maskSearch = 0;
      found = PolLabelPoint(polId, retry, 5, 0);
      maskSearch = saved;
    } else {
      found = PolLabelPoint(polId, retry, 11, 0);
    }
    if (found) p = retry;
  }
  if (found) out = _FPOINT(p.x, p.y, out.z);
  return found;
}
