#pragma once
// GEOS (through its C API) as a test oracle: polygonize over the live arcs of a layer
// (the areas of the polygons it makes, for the polygon rebuild) and the Delaunay
// triangulation of a point set (for the rubber-sheet transform). Empty with `available`
// false when the tests were built without GEOS.
#include <array>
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

// The triangles of GEOS's Delaunay triangulation of the points, as corner coordinates.
inline std::vector<std::array<_FPOINT, 3>> DelaunayTriangles(const std::vector<_FPOINT>& points, bool* available) {
  std::vector<std::array<_FPOINT, 3>> out;
#ifdef TRH_NO_GEOS
  *available = false;
  (void)points;
#else
  *available = true;
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> geoms;
  for (const _FPOINT& p : points) geoms.push_back(GEOSGeom_createPointFromXY_r(h, p.x, p.y));
  GEOSGeometry* multi = GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, geoms.data(), unsigned(geoms.size()));
  GEOSGeometry* tri = GEOSDelaunayTriangulation_r(h, multi, 0, 0);
  for (int i = 0; tri && i < GEOSGetNumGeometries_r(h, tri); ++i) {
    const GEOSGeometry* ring = GEOSGetExteriorRing_r(h, GEOSGetGeometryN_r(h, tri, i));
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, ring);
    std::array<_FPOINT, 3> t{};
    for (unsigned k = 0; k < 3; ++k) GEOSCoordSeq_getXY_r(h, seq, k, &t[k].x, &t[k].y);
    out.push_back(t);
  }
  if (tri) GEOSGeom_destroy_r(h, tri);
  GEOSGeom_destroy_r(h, multi);
  GEOS_finish_r(h);
#endif
  return out;
}

}  // namespace geos_oracle
