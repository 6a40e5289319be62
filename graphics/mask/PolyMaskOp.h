#pragma once
// Scanline work on a polygon in integer device coordinates: the 1-bit stencil mask of the
// pattern fills, the trapezoids the painter fills as one poly-polygon, and the searches
// for a point inside a polygon (by rows or by bands, in device or in map units).
//
// Polygon input: n entries of points and an optional flag byte per entry; a flag of 1
// separates rings, rings close implicitly, and all rings together are filled even-odd.
// y is the raster row and grows downwards.
//
// Every bit of state lives in the object: one object serves one call at a time, and
// separate objects may be used on separate threads at once. Its work stores grow as
// polygons need and are kept between calls.
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/mask/PolyEdge.h"
#include "graphics/mask/PolyPolygonBuf.h"
#include "platform/KwRecords.h"

// The raster resolution used when the settings give none ("PolyMask"/"DD").
constexpr int32_t kPolyMaskDefaultResolution = 8192;

class PolyMaskOp {
 public:
  // Reads the raster resolution of the interior-point searches from the settings.
  PolyMaskOp();
  virtual ~PolyMaskOp();
  PolyMaskOp(const PolyMaskOp&) = delete;
  PolyMaskOp& operator=(const PolyMaskOp&) = delete;

  // Placement mode (0 central, 1 to 9 a cell of a 3 x 3 grid, others central) and
  // density (thinning of rows and spans in the row search, 0 automatic).
  void SetMode(int32_t mode, int32_t density) {
    m_mode = mode;
    m_density = density;
  }
  int32_t Mode() const { return m_mode; }
  int32_t Density() const { return m_density; }
  int32_t RasterResolution() const { return m_rasterResolution; }
  int32_t WorkCapacity() const { return m_workCapacity; }

  // Sets the polygon's bits in a mask of width x height pixels whose rows are padded to
  // 16-bit words (the caller clears it). With a label, the widest of the middle spans gives
  // ((x0 + x1) / 2, y, 1). The clip (left, top, right, bottom) is inclusive. 1 when a bit
  // was set.
  int FillMask(const POINT* points, const uint8_t* flags, int32_t n, int32_t width, int32_t height, uint8_t* mask,
               _FPOINT* label, const RECT* clip);

  // Appends the polygon's trapezoids, clipped and with x limited to the x range (only its
  // left and right are read), to the buffer as five-point polygons. Returns the buffer's
  // polygon count, polygons held before the call included.
  int32_t ComputeSpans(const POINT* points, const uint8_t* flags, int32_t n, const RECT* clip, const RECT* xRange,
                       PolyPolygonBuf& buffer);

  // A point inside a polygon in map units: the polygon is scaled so that its bounding box
  // spans the resolution (256 or less: the object's raster resolution) and searched by
  // rows; the resolution is raised fourfold while no span shows, up to 65536. Only x and y
  // of the point are written. 1 when found.
  int FindInteriorPoint(const _FPOINT* points, const uint8_t* flags, int32_t n, _FPOINT& point, const _FRECT* clip,
                        int32_t resolution);
  // The same after the convex shortcut, with the band search.
  int FindInteriorPointFast(const _FPOINT* points, const uint8_t* flags, int32_t n, _FPOINT& point, const _FRECT* clip,
                            int32_t resolution);
  // The row search on a device polygon; a polygon much wider than tall is searched mirrored
  // about y = x, so that its long side runs along the sampled rows' direction.
  int FindInteriorPointDevice(const POINT* points, const uint8_t* flags, int32_t n, _FPOINT& point, const RECT* clip);
  // Samples rows (thinned by the row step and density), records their spans and chooses
  // the best scored one; its middle is the point.
  int FindInteriorPointRows(const POINT* points, const uint8_t* flags, int32_t n, _FPOINT& point, const RECT* clip);
  // One record per band (its widest span), at most 16 bands; the widest of the middle
  // records gives the point.
  int FindInteriorPointBands(const POINT* points, const uint8_t* flags, int32_t n, _FPOINT& point, const RECT* clip);

 private:
  // Work stores sized for n entries and the vertex order filled (sorted by y when asked).
  // False when the polygon is refused (fewer than 3 entries, too many, no memory).
  bool Prepare(const POINT* points, const uint8_t* flags, int32_t n, bool sortByY);
  // Samples x of every active edge into the sample store, sorted ascending, and advances
  // the edges by one row.
  void SampleRow();
  // Grows the span store to the capacity; false when it cannot.
  bool GrowSpans(int64_t capacity);
  void EmitTrapezoid(int64_t top, int64_t bottom, int32_t xlT, int32_t xrT, int32_t xlB, int32_t xrB, const RECT* clip,
                     const RECT* xRange, PolyPolygonBuf& buffer);
  using DeviceSearch = int (PolyMaskOp::*)(const POINT*, const uint8_t*, int32_t, _FPOINT&, const RECT*);
  int SearchScaled(const _FPOINT* points, const uint8_t* flags, int32_t n, _FPOINT& point, const _FRECT* clip,
                   int32_t resolution, DeviceSearch search);

  std::vector<int32_t> m_vertexOrder;
  std::vector<PolyEdge> m_edges;
  std::vector<double> m_samples;
  int32_t m_workCapacity = 0;
  std::vector<MaskSpan> m_spans;
  int32_t m_spanCapacity = 0;
  int32_t m_mode = 0;
  int32_t m_density = 0;
  int32_t m_rasterResolution = kPolyMaskDefaultResolution;
};
