#include "geometry/index/DelaunayDriver.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

extern "C" {
#include "libqhull_r/qhull_ra.h"
}

#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "foundation/KwFile.h"

static_assert(sizeof(_FPOINT) == 3 * sizeof(coordT), "points are handed to qhull as 3-d coordinates");

namespace {

// Rounds to single precision. The store through a volatile float keeps the optimiser
// from folding the narrowing away (it does so in vectorised loops), which would keep
// points apart that are meant to merge.
double RoundToSingle(double v) {
  volatile float f = static_cast<float>(v);
  return f;
}

}  // namespace

int PrepareDelaunayInput(int count, _FPOINT* points) {
  if (!points || count < 3) return 0;
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, points[i].x);
    x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y);
    y1 = std::max(y1, points[i].y);
  }
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  for (int i = 0; i < count; ++i) {
    const double x = RoundToSingle(points[i].x - cx);
    const double y = RoundToSingle(points[i].y - cy);
    points[i] = _FPOINT(x, y, x * x + y * y);
  }
  return 1;
}

namespace {

// Receives the lower-hull facets as qhull walks them.
struct FacetSink {
  // 1, or 0 to stop the walk. Must not throw: it is called between qhull's frames.
  int (*put)(void* context, facetT* facet, const int* ids, int n);
  void* context;
};

constexpr int kMaxRecordVertices = 10;

// Everything that can end in qhull's error exit (a longjmp) runs in here; this function
// keeps only plain locals, so the jump skips no destructor. 0, qhull's exit code, or -1
// when the sink refused a record.
int RunQhull(qhT* qh, coordT* coords, int count, const FacetSink* sink) {
  int code = setjmp(qh->errexit);
  if (code) return code;
  qh->NOerrexit = False;
  qh_option(qh, "delaunay  Qbbound-last", NULL, NULL);
  qh->DELAUNAY = True;      // d
  qh->SCALElast = True;     // Qbb
  qh->KEEPcoplanar = True;  // Qc
  char command[] = "qhull";
  qh_initflags(qh, command);
  qh_init_B(qh, coords, count, 3, True);
  qh_qhull(qh);
  int ids[kMaxRecordVertices];
  for (facetT* facet = qh->facet_list; facet && facet->next; facet = facet->next) {
    setT* vertices = qh_facet3vertex(qh, facet);
    const int n = qh_setsize(qh, vertices);
    int refused = 0;
    if (n >= 3 && facet->normal && qh_inthresholds(qh, facet->normal, NULL)) {
      // A facet of more than 10 vertices (co-circular points) goes out as fans of at
      // most 10 vertices around its first vertex, so no triangle is lost.
      const int first = qh_pointid(qh, static_cast<vertexT*>(SETelem_(vertices, 0))->point);
      for (int start = 1; start < n - 1 && !refused;) {
        const int end = std::min(start + kMaxRecordVertices - 2, n - 1);
        int k = 0;
        ids[k++] = first;
        for (int v = start; v <= end; ++v)
          ids[k++] = qh_pointid(qh, static_cast<vertexT*>(SETelem_(vertices, v))->point);
        if (!sink->put(sink->context, facet, ids, k)) refused = 1;
        start = end;
      }
    }
    qh_settempfree(qh, &vertices);
    if (n < 0 || refused) {
      qh->NOerrexit = True;
      return -1;
    }
  }
  qh->NOerrexit = True;
  return 0;
}

// Writes the records to the triangle file and counts them.
struct TriangleWriter {
  CFile* file = nullptr;
  bool withNeighbours = false;
  int32_t facets = 0;
  int32_t triangles = 0;
  std::vector<char> used;
  KwBinaryWriter block;

  static int Put(void* context, facetT* facet, const int* ids, int n) {
    try {
      static_cast<TriangleWriter*>(context)->Record(facet, ids, n);
      return 1;
    } catch (const std::exception&) {
      return 0;
    }
  }

  void Record(facetT* facet, const int* ids, int n) {
    TriangleWriter* self = this;
    KwBinaryWriter& w = self->block;
    if (self->withNeighbours) w.WriteI32(static_cast<int32_t>(facet->id));
    w.WriteI32(n);
    for (int i = 0; i < n; ++i) {
      w.WriteI32(ids[i]);
      if (ids[i] >= 0 && static_cast<size_t>(ids[i]) < self->used.size()) self->used[ids[i]] = 1;
    }
    if (self->withNeighbours) {
      facetT *neighbor, **neighborp;
      int32_t m = 0;
      FOREACHneighbor_(facet)++ m;
      w.WriteI32(m);
      FOREACHneighbor_(facet) w.WriteI32(static_cast<int32_t>(neighbor->id));
    }
    ++self->facets;
    self->triangles += n - 2;
    if (w.Buffer().size() >= (1u << 20)) self->Flush();
  }

  void Flush() {
    const std::vector<uint8_t> bytes = block.TakeBuffer();
    if (!bytes.empty()) file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    block = KwBinaryWriter();
  }
};

}  // namespace

int InitQhull(qhT* qh, FILE* outStream, FILE* errStream) {
  qh_zero(qh, errStream);
  qh_meminit(qh, errStream);
  qh_initqhull_start(qh, NULL, outStream, errStream);
  return 1;
}

void FreeQhullMemory(qhT* qh, FILE* errStream) {
  int curlong = 0, totlong = 0;
  qh->NOerrexit = True;
  qh_freeqhull(qh, !qh_ALL);
  qh_memfreeshort(qh, &curlong, &totlong);
  if ((curlong || totlong) && errStream)
    std::fprintf(errStream, "qhull internal warning (main): did not free %d bytes of long memory(%d pieces)\n", totlong,
                 curlong);
}

int RunDelaunay(FILE* outStream, FILE* errStream, int count, _FPOINT* points, CFile* triangleFile, int withNeighbours,
                int* mergedPoints) {
  if (mergedPoints) *mergedPoints = 0;
  if (!points) return 0;
  if (count < 4 || !triangleFile) {
    std::free(points);
    return 0;
  }
  // qhull's state is large; it lives on the heap, one per run.
  auto* qh = static_cast<qhT*>(std::calloc(1, sizeof(qhT)));
  if (!qh) {
    std::free(points);
    return 0;
  }
  InitQhull(qh, outStream, errStream);
  TriangleWriter writer;
  writer.file = triangleFile;
  writer.withNeighbours = withNeighbours != 0;
  int code = -1;
  uint64_t start = 0;
  coordT* const coords = reinterpret_cast<coordT*>(points);
  try {
    writer.used.assign(static_cast<size_t>(count), 0);
    start = triangleFile->GetPosition();
    const int32_t zeros[2] = {0, 0};
    triangleFile->Write(zeros, sizeof zeros);
    const FacetSink sink{&TriangleWriter::Put, &writer};
    code = RunQhull(qh, coords, count, &sink);
    if (code == 0) {
      writer.Flush();
      triangleFile->Flush();
      KwBinaryWriter header;
      header.WriteI32(writer.facets);
      header.WriteI32(writer.triangles);
      triangleFile->Seek(static_cast<int64_t>(start), CFile::begin);
      triangleFile->Write(header.Buffer().data(), static_cast<uint32_t>(header.Buffer().size()));
      triangleFile->Flush();
      triangleFile->SeekToEnd();
    }
  } catch (const std::exception&) {
    code = -1;
  }
  // qhull frees the array it took over; an array it never received is freed here.
  if (qh->first_point != coords) std::free(coords);
  FreeQhullMemory(qh, errStream);
  std::free(qh);
  if (code != 0) return 0;
  const int merged = static_cast<int>(std::count(writer.used.begin(), writer.used.end(), 0));
  if (mergedPoints) *mergedPoints = merged;
  if (merged && errStream) std::fprintf(errStream, "Delaunay: %d input points merged with nearby points\n", merged);
  return 1;
}

std::vector<std::array<int32_t, 3>> DelaunayTriangles(const std::vector<_FPOINT>& points) {
  std::vector<std::array<int32_t, 3>> out;
  if (points.size() < 3) return out;
  if (points.size() == 3) {
    out.push_back({0, 1, 2});
    return out;
  }
  auto* heap = static_cast<_FPOINT*>(std::malloc(sizeof(_FPOINT) * points.size()));
  if (!heap) return out;
  std::copy(points.begin(), points.end(), heap);
  if (!PrepareDelaunayInput(int(points.size()), heap)) {
    std::free(heap);
    return out;
  }
  KwMemFile file;
  FILE* messages = std::tmpfile();
  // RunDelaunay takes the points over and frees them on every path.
  const int ok = RunDelaunay(nullptr, messages, int(points.size()), heap, &file, 0);
  if (messages) std::fclose(messages);
  if (!ok) return out;
  KwBinaryReader rd{std::span<const uint8_t>(file.GetBuffer(), size_t(file.GetLength()))};
  const int32_t facets = rd.I32();
  rd.I32();
  for (int32_t f = 0; f < facets && rd.ok(); ++f) {
    const int32_t n = rd.I32();
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < n && rd.ok(); ++i) ids.push_back(rd.I32());
    const int32_t count = int32_t(points.size());
    if (std::any_of(ids.begin(), ids.end(), [count](int32_t id) { return id < 0 || id >= count; })) continue;
    for (size_t i = 1; i + 1 < ids.size(); ++i) out.push_back({ids[0], ids[i], ids[i + 1]});
  }
  return out;
}
