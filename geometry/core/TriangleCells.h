#pragma once
// A piecewise-affine map over triangles: each cell holds a triangle's three source
// vertices and the affine map x' = a x + b y + c, y' = d x + e y + f fixed by their
// destinations. Lookups first try the cell that took the previous point, since the
// points of one item usually fall in the same or a nearby triangle.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"

// 1 when (x, y) lies inside the triangle, 0 otherwise, by an exact count of the edges
// above the point along its vertical. A vertex, a point on a vertical edge and a point on
// an edge the triangle lies above count as inside; a point on an edge the triangle lies
// below does not, so that a point on an edge shared by two cells belongs to one of them.
int PointInTriangle(const _FPOINT vertex[3], double x, double y);

struct TriangleCell {
  _FPOINT P[3];  // source vertices (z: the triangulation's vertex id)
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};

class TriangleCellList {
 public:
  void Add(const TriangleCell& cell) {
    m_cells.push_back(cell);
    m_grid.clear();
  }
  int32_t GetCount() const { return static_cast<int32_t>(m_cells.size()); }
  const TriangleCell& Get(int32_t i) const { return m_cells[size_t(i)]; }
  // The first cell, in list order, whose triangle holds the point; -1 for none.
  int32_t FindCell(double x, double y) const;
  // 1 with the mapped point when a cell holds (x, y); 0 (outputs untouched) otherwise.
  int Map(double x, double y, double& outX, double& outY);

 private:
  // A bucket grid over the cells' bounds, built on the first search of a long list: each
  // bucket lists, in list order, the cells whose bounds reach into it, so that the first
  // holding cell of a bucket is the first of the whole list.
  void BuildGrid() const;
  int32_t Column(double x) const;
  int32_t Row(double y) const;

  std::vector<TriangleCell> m_cells;
  int32_t m_last = -1;
  mutable std::vector<std::vector<int32_t>> m_grid;
  mutable int32_t m_gridSide = 0;
  mutable double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0, m_stepX = 0, m_stepY = 0;
};
