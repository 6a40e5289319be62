#pragma once
// Label points: for a polygon (outer ring and holes) a point well inside it, far from
// every edge, with its clearance. Square cells cover the polygon's bounding box and are
// refined where they could still hold a better point (a pole-of-inaccessibility search).
#include <vector>

#include "foundation/KwTypes.h"

using KwLabelRings = std::vector<std::vector<_FPOINT>>;

// The edges of a ring set made ready for many distance queries: each edge with a box that
// surely holds the point the distance routine picks on it (rounding included), so a cell
// evaluates exactly only the edges that can lie within its reach; and each ring closed for
// the inside test. Built once per search, shared by all its cells.
struct KwLabelEdges {
  struct Edge {
    _FPOINT p1, p2;
    double minx, miny, maxx, maxy;
    size_t ring;
  };
  std::vector<Edge> edges;
  KwLabelRings closed;
  double magnitude = 0;  // the largest |coordinate| of any edge box

  void Build(const KwLabelRings& rings);
};

// One square search cell.
struct KwLabelCell {
  _FPOINT centre;
  double half = 0;       // half the side length
  double distance = 0;   // signed distance of the centre to the nearest edge (+ inside)
  double potential = 0;  // distance + half * sqrt(2): the best any point of the cell can do
  const KwLabelRings* rings = nullptr;
  // The prepared edges of rings; without them each distance prepares its own.
  const KwLabelEdges* edges = nullptr;

  // Sets distance and potential; returns the distance, or -1 (cell unchanged) when no
  // edge lies within reach after twelve doublings of the search radius.
  double ComputeDistance();
  // Appends the four quarter cells, each with its distance computed.
  void Split(std::vector<KwLabelCell>& cells) const;
};

class KwLabelPoint {
 public:
  void SetScale(double sx, double sy) {
    m_sx = sx;
    m_sy = sy;
  }
  // Refinement stops where a cell can improve the best distance by no more than the
  // starting cell size / divisor.
  void SetPrecision(double divisor) { m_divisor = divisor; }

  // Ring 0 is the outer boundary, the others holes; rings may be open or closed. Writes
  // x and y of p and, when asked, the clearance and every cell visited. true when a
  // label point was found (the centroid too, when nothing beats it).
  bool Find(const KwLabelRings& rings, _FPOINT& p, double* clearance = nullptr,
            std::vector<KwLabelCell>* cells = nullptr);
  // One search: the number of improvements of the best cell (1 when the centroid itself
  // is the best point), 0 when no point inside was found, -1 past the cell limit.
  int Search(const KwLabelRings& rings, _FPOINT& p, double* clearance = nullptr,
             std::vector<KwLabelCell>* cells = nullptr);

 private:
  double m_sx = 1;
  double m_sy = 1;
  double m_divisor = 1000;
  KwLabelRings m_scaled;
  // Reused across searches so a run over many polygons allocates once.
  KwLabelEdges m_edges;
  std::vector<KwLabelCell> m_queue;
};

// The point of segment p1-p2 nearest to r's centre, with y differences weighted by k in
// the projection; out = (|q.x - c.x|, |q.y - c.y|, 0). Returns out.
double* SegmentNearestToRectCenterScaled(double out[3], const _FPOINT& p1, const _FPOINT& p2, const _FRECT& r, double k,
                                         _FPOINT* nearest = nullptr);
