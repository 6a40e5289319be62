#include "model/layer/ArcCurveStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/curve/CurvePoints.h"
#include "model/layer/VltLayer.h"
#include "platform/CFile.h"

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutF64(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(bits >> (8 * i));
}
double GetF64(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

uint32_t StampOf(int64_t time) { return time <= 0 ? VltItemTimeNow() : static_cast<uint32_t>(time); }

// Fields of a record head; the point count is checked by the callers.
struct Head {
  int32_t arcId, kind, count;
  uint32_t time, direction;
};
bool ParseHead(const uint8_t* b, Head& h) {
  if (GetU32(b) != ArcCurve::kMagic) return false;
  h.arcId = int32_t(GetU32(b + 4));
  h.kind = int32_t(GetU32(b + 8));
  h.time = GetU32(b + 12);
  h.count = int32_t(GetU32(b + 16));
  h.direction = GetU32(b + 20);
  return true;
}
void ApplyHead(ArcCurve& c, const Head& h, const uint8_t* points) {
  c.ArcId = h.arcId;
  c.Kind = h.kind;
  c.Time = h.time;
  c.Direction = h.direction ? 1 : 0;
  c.Points.SetSize(h.count);
  for (int32_t i = 0; i < h.count; ++i) {
    const uint8_t* p = points + size_t(i) * ArcCurve::kPointSize;
    c.Points[i] = _FPOINT{GetF64(p), GetF64(p + 8), GetF64(p + 16)};
  }
}

}  // namespace

bool ArcCurve::IsValid() const {
  const intptr_t n = Points.GetSize();
  switch (Kind) {
    case 1:
    case 2:
    case 3:
    case 12:
    case 20:
      return n > 3;
    case 10:
      return n > 1;
    case 11:
    case 13:
      return n > 2;
    case 21:
      return n > 5;
    default:
      return false;
  }
}

uint32_t ArcCurve::ToBlock(uint8_t* b) const {
  const uint32_t size = GetBlockSize();
  std::memset(b, 0, kHeadSize);
  PutU32(b, kMagic);
  PutU32(b + 4, uint32_t(ArcId));
  PutU32(b + 8, uint32_t(Kind));
  PutU32(b + 12, Time);
  PutU32(b + 16, uint32_t(Points.GetSize()));
  PutU32(b + 20, Direction ? 1 : 0);
  for (intptr_t i = 0; i < Points.GetSize(); ++i) {
    uint8_t* p = b + kHeadSize + size_t(i) * kPointSize;
    PutF64(p, Points[i].x);
    PutF64(p + 8, Points[i].y);
    PutF64(p + 16, Points[i].z);
  }
  return size;
}

int ArcCurve::FromBlock(ArcCurve& curve, const uint8_t* block, size_t size) {
  Head h{};
  if (!block || size < kHeadSize || !ParseHead(block, h) || h.count < 0) return 0;
  if (size != kHeadSize + uint64_t(h.count) * kPointSize) return 0;
  ApplyHead(curve, h, block + kHeadSize);
  return 1;
}

uint32_t ArcCurve::Write(CFile& file) const {
  std::vector<uint8_t> block(GetBlockSize());
  const uint32_t n = ToBlock(block.data());
  file.Write(block.data(), n);
  return n;
}

int ArcCurve::Read(ArcCurve& curve, CFile& file) {
  uint8_t head[kHeadSize];
  if (file.Read(head, kHeadSize) != kHeadSize) return 0;
  Head h{};
  if (!ParseHead(head, h) || h.count < 0) return 0;
  const uint64_t bytes = uint64_t(h.count) * kPointSize;
  const uint64_t length = file.GetLength(), position = file.GetPosition();
  if (position > length || bytes > length - position) return 0;
  std::vector<uint8_t> points(static_cast<size_t>(bytes));
  if (bytes && file.Read(points.data(), static_cast<uint32_t>(bytes)) != bytes) return 0;
  ApplyHead(curve, h, points.data());
  return 1;
}

std::unique_ptr<ArcCurve> ArcCurve::Clone() const {
  std::vector<uint8_t> block(GetBlockSize());
  ToBlock(block.data());
  auto copy = std::make_unique<ArcCurve>();
  FromBlock(*copy, block.data(), block.size());
  return copy;
}

int ArcCurve::Reverse(int64_t time) {
  const intptr_t n = Points.GetSize();
  auto swap = [&](intptr_t i, intptr_t j) {
    if (i < n && j < n) std::swap(Points[i], Points[j]);
  };
  if (Kind >= 0 && Kind <= 9) {
    std::reverse(Points.begin(), Points.end());
  } else if (Kind == 10 || Kind == 20) {
    Direction ^= 1;
  } else if (Kind == 11 || Kind == 13) {
    swap(0, 2);
    Direction ^= 1;
  } else if (Kind == 12) {
    swap(1, 2);
    Direction ^= 1;
  } else if (Kind == 21) {
    swap(3, 4);
    Direction ^= 1;
  } else {
    return 0;
  }
  Time = StampOf(time);
  return 1;
}

void ArcCurve::SetCircle(ArcCurve& c, const _FPOINT& centre, const _FPOINT& onCircle, uint8_t direction) {
  c.Kind = 10;
  c.Points.RemoveAll();
  c.Points.Add(centre);
  c.Points.Add(onCircle);
  c.Direction = direction ? 1 : 0;
}

void ArcCurve::SetEllipse(ArcCurve& c, const _FPOINT& centre, const _FPOINT& axis1, const _FPOINT& axis2,
                          const _FPOINT& start, uint8_t direction) {
  c.Kind = 20;
  c.Points.RemoveAll();
  for (const _FPOINT* p : {&centre, &axis1, &axis2, &start}) c.Points.Add(*p);
  c.Direction = direction ? 1 : 0;
}

int ArcCurve::SplinePoints(const KwArray<_FPOINT>& points, KwArray<_FPOINT>& out, double tolerance, int steps) {
  return SplineInterpolateArr(points, out, tolerance, steps);
}
int ArcCurve::SmoothPoints(const KwArray<_FPOINT>& points, KwArray<_FPOINT>& out, double tolerance, int steps,
                           int flags) {
  return SmoothPolyline(points, out, tolerance, steps, flags);
}
int ArcCurve::SampledPoints(const KwArray<_FPOINT>& control, KwArray<_FPOINT>& out, double step) {
  return SampleCurveByStep(control, out, step);
}
int ArcCurve::ArcPointsOf(const _FPOINT& centre, double radius, int count, double start, double end,
                          KwArray<_FPOINT>& out) {
  return ArcPoints(centre, radius, count, start, end, out);
}
int ArcCurve::EllipsePointsOf(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, int count, double t0, double t1,
                              KwArray<_FPOINT>& out) {
  return EllipseArcPoints(c, a, b, count, t0, t1, out);
}

_FPOINT* KwArrayFPointAt(KwArray<_FPOINT>& points, int64_t index) {
  return index < 0 || index >= points.GetSize() ? nullptr : &points[static_cast<intptr_t>(index)];
}

// ---- the store ------------------------------------------------------------------------------

int ArcCurveStore::Set(std::unique_ptr<ArcCurve> curve) {
  if (!curve || !curve->IsValid()) return 0;
  const int32_t id = curve->ArcId;
  m_curves[id] = std::move(curve);
  return 1;
}

int ArcCurveStore::Put(int32_t arcId, const KwArray<_FPOINT>& points, int32_t kind, int64_t time) {
  auto& slot = m_curves[arcId];
  if (!slot) slot = std::make_unique<ArcCurve>();
  slot->ArcId = arcId;
  slot->Kind = kind;
  slot->Time = StampOf(time);
  slot->Points.Copy(points);
  if (slot->IsValid()) return 1;
  m_curves.erase(arcId);
  return 0;
}

ArcCurve* ArcCurveStore::Find(int32_t arcId) {
  auto it = m_curves.find(arcId);
  return it == m_curves.end() ? nullptr : it->second.get();
}

const ArcCurve* ArcCurveStore::Find(int32_t arcId) const {
  auto it = m_curves.find(arcId);
  return it == m_curves.end() ? nullptr : it->second.get();
}

ArcCurve* ArcCurveStore::FindCurrent(int32_t arcId, int64_t time) {
  ArcCurve* c = Find(arcId);
  return c && int64_t(c->Time) >= time ? c : nullptr;
}

int ArcCurveStore::SetTime(int32_t arcId, int64_t time) {
  const ArcCurve* c = Find(arcId);
  if (!c) return 0;
  if (int64_t(c->Time) >= time) return 1;
  m_curves.erase(arcId);
  return 0;
}

int ArcCurveStore::Remove(int32_t arcId) { return m_curves.erase(arcId) > 0 ? 1 : 0; }

void ArcCurveStore::Prune() {
  std::vector<int32_t> drop;
  for (const auto& [id, c] : m_curves) {
    const VltArc* arc = m_layer ? m_layer->GetArc(id) : nullptr;
    if (!c || !c->IsValid() || !arc || c->Time < arc->TM) drop.push_back(id);
  }
  for (int32_t id : drop) m_curves.erase(id);
}

int ArcCurveStore::ReverseArc(int32_t arcId, int64_t time) {
  ArcCurve* c = Find(arcId);
  if (!c) return 0;
  c->Reverse(time);
  return 1;
}

int32_t ArcCurveStore::ListIds(std::vector<int32_t>& out) const {
  out.clear();
  for (const auto& entry : m_curves) out.push_back(entry.first);
  return static_cast<int32_t>(out.size());
}

void ArcCurveStore::SetAllTimes(int64_t time) {
  const uint32_t t = StampOf(time);
  for (auto& entry : m_curves) entry.second->Time = t;
}

void ArcCurveStore::Renumber(const std::vector<int32_t>& table) {
  if (!m_layer || m_curves.empty()) return;
  const int32_t count = m_layer->Arcs().Count;
  std::map<int32_t, std::unique_ptr<ArcCurve>> renumbered;
  for (auto& [id, c] : m_curves) {
    if (id < 1 || id > count || size_t(id) >= table.size()) continue;
    const int32_t to = table[size_t(id)];
    if (to <= 0) continue;
    c->ArcId = to;
    renumbered[to] = std::move(c);
  }
  m_curves = std::move(renumbered);
}

int ArcCurveStore::Write(CFile& file) const {
  uint8_t header[kHeaderSize] = {};
  PutU32(header, kHeaderSize);
  PutU32(header + 16, uint32_t(m_curves.size()));
  PutU32(header + 20, kHeaderSize);
  file.Write(header, kHeaderSize);
  for (const auto& entry : m_curves) entry.second->Write(file);
  return 1;
}

int ArcCurveStore::Read(CFile& file) {
  Clear();
  const uint64_t start = file.GetPosition();
  uint8_t header[kHeaderSize];
  if (file.Read(header, kHeaderSize) != kHeaderSize || GetU32(header) != kHeaderSize) return 0;
  const int32_t count = int32_t(GetU32(header + 16));
  file.Seek(int64_t(start + GetU32(header + 20)), CFile::begin);
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t at = file.GetPosition();
    if (at >= file.GetLength()) break;
    auto c = std::make_unique<ArcCurve>();
    if (ArcCurve::Read(*c, file)) {
      const int32_t id = c->ArcId;
      m_curves[id] = std::move(c);
    } else {
      file.Seek(int64_t(at + ArcCurve::kHeadSize), CFile::begin);
    }
  }
  return 1;
}

int ArcCurveStore::ReadOld(CFile& file, VltLayer& layer) {
  if (!Read(file)) return 0;
  for (auto& entry : m_curves)
    for (_FPOINT& p : entry.second->Points) {
      const _LPOINT g{int32_t(std::lround(p.x)), int32_t(std::lround(p.y)), int32_t(std::lround(p.z))};
      layer.GridToNative(g, p);
    }
  return 1;
}
