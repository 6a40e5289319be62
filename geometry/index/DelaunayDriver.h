#pragma once
// Delaunay triangulation of plane points through qhull: the points are lifted onto the
// paraboloid z = x^2 + y^2, qhull builds their convex hull (options d Qbb Qc), and the
// lower-hull facets are written as the triangle file a TIN surface reads
// (DelaunayTriangleFile: facet count, triangle count, then one record per facet).
//
// Plain record: n, then n vertex ids (0-based input indexes, qhull's 3-d order).
// Neighbour record: facet id, n, the n vertex ids, m, then m neighbouring facet ids.
// Every record has 3 to 10 vertices; a larger co-circular facet is written as several
// fans of at most 10 vertices that share its first vertex.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/KwTypes.h"

class CFile;
struct qhT;

// Centres the points on their bounding box, rounds x and y to single precision and sets
// z = x^2 + y^2. 1, or 0 for no array or fewer than 3 points.
int PrepareDelaunayInput(int count, _FPOINT* points);

// Triangulates count prepared points into triangleFile (at its position; the two counts
// are patched when all records are out). Takes over `points`, which must come from
// malloc: it is freed on every path, so the caller never uses or frees it afterwards.
// qhull writes its messages to errStream (outStream gets none). mergedPoints, when
// given, receives the number of input points that became no vertex (points nearer
// than single precision resolves merge into one); the number is also written to
// errStream when it is not 0. Returns 1 when the file was written, 0 on any qhull error,
// a failed write, or fewer than 4 points. Runs of different threads do not share state.
int RunDelaunay(FILE* outStream, FILE* errStream, int count, _FPOINT* points, CFile* triangleFile, int withNeighbours,
                int* mergedPoints = nullptr);

// The steps RunDelaunay takes, for callers that drive qhull themselves.
int InitQhull(qhT* qh, FILE* outStream, FILE* errStream);
void FreeQhullMemory(qhT* qh, FILE* errStream);

// The triangles (index triples into points) of the Delaunay triangulation of the points,
// larger co-circular facets split into fans. Three points give their one triangle (which
// may have no area); fewer points, or a run qhull refuses (all points collinear), none.
std::vector<std::array<int32_t, 3>> DelaunayTriangles(const std::vector<_FPOINT>& points);
