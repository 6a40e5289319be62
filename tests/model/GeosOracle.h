#pragma once
// GEOS polygonize (through its C API) over the live arcs of a layer: the areas of the
// polygons it makes, as the oracle of the polygon rebuild. Empty with `available` false
// when the tests were built without GEOS.
#include <vector>

#include "model/layer/VltLayer.h"

#ifndef TRH_NO_GEOS
#include <geos_c.h>
#endif

namespace geos_oracle {

inline std::vector<double> PolygonizeAreas(VltLayer& layer, bool* available) {
  std::vector<double> areas;
#ifdef TRH_NO_GEOS
  *available = false;
  (void)layer;
#else
  *available = true;
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> lines;
  for (int32_t id = 1; id <= layer.Arcs().Count; ++id) {
    const VltArc* arc = layer.GetArc(id);
    if (!arc || arc->PointCount < 2) continue;
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(arc->PointCount), 2);
    for (int32_t i = 0; i < arc->PointCount; ++i)
      GEOSCoordSeq_setXY_r(h, seq, unsigned(i), arc->Points[i].x, arc->Points[i].y);
    lines.push_back(GEOSGeom_createLineString_r(h, seq));
  }
  GEOSGeometry* result = GEOSPolygonize_r(h, lines.data(), unsigned(lines.size()));
  for (int i = 0; result && i < GEOSGetNumGeometries_r(h, result); ++i) {
    double a = 0;
    GEOSArea_r(h, GEOSGetGeometryN_r(h, result, i), &a);
    areas.push_back(a);
  }
  if (result) GEOSGeom_destroy_r(h, result);
  for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
#endif
  return areas;
}

}  // namespace geos_oracle
