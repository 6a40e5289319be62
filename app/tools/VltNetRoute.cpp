#include "app/tools/VltNetRoute.h"

#include <algorithm>
#include <cmath>

#include "app/tools/VltTrackServices.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "model/project/VltMgr.h"

namespace {

constexpr uint32_t kPickFlags = 0x8003;  // vertices and segments, the nearer by distance

// Whether the frame misses the box: both corners beyond the same side.
bool FrameMisses(const _FRECT& frame, const _FRECT& box) {
  return (frame.minx < box.minx && frame.maxx < box.minx) || (frame.minx > box.maxx && frame.maxx > box.maxx) ||
         (frame.miny < box.miny && frame.maxy < box.miny) || (frame.miny > box.maxy && frame.maxy > box.maxy);
}

bool Contains(const _FRECT& outer, const _FRECT& inner) {
  return inner.minx >= outer.minx && inner.maxx <= outer.maxx && inner.miny >= outer.miny && inner.maxy <= outer.maxy;
}

// Up to three picks, the tolerance doubled after each miss.
int PickNear(VltLayer& layer, const _FPOINT& p, _FPOINT tolerance, int32_t& arcId, int32_t& index, _FPOINT& hit) {
  for (int round = 0; round < 3; ++round) {
    const int kind = layer.PickItem(p, kPickFlags, tolerance, arcId, index, false, false, false, 0, false, &hit);
    if (kind > 0) return kind;
    tolerance.x *= 2;
    tolerance.y *= 2;
  }
  return 0;
}

}  // namespace

VltNetRoute::VltNetRoute() {
  MaxArc = KwGetProfileInt(u"NetRoute", u"MaxArc", 100000);
  MaxMesh = KwGetProfileInt(u"NetRoute", u"MaxMesh", 1024);
  KwGetProfileString(Wvec, u"NetRoute", u"Wvec", u"@NetRoute@");
}

VltNetRoute::~VltNetRoute() = default;

void VltNetRoute::DropNetwork() {
  m_owned.reset();
  m_network = nullptr;
  m_extent = _FRECT{};
}

bool VltNetRoute::Init(VltMgr* project, const KwString& slot, const KwString& layerName, int32_t mode) {
  if (!project) return false;
  m_project = project;
  if (!layerName.empty()) {
    if (VltLayer* layer = project->FindLayerByName(layerName.c_str())) {
      layer->LoadLinked(0, nullptr);
      DropNetwork();
      m_ownership = mode | 1;
      if (mode == 0 || mode == 1) {
        m_owned = layer->Dup(1);
        m_network = m_owned.get();
      } else {
        m_network = layer;
      }
      if (!m_network) return false;
      m_coordKind = m_network->Data().Type;
      m_layerName = layerName;
      return m_coordKind != CoordInfoData::kTypePaper;
    }
  }
  if (!slot.empty()) Wvec = slot;
  return InitMeshes(project, VltGetTrackServices().OpenNetMeshes(*project, Wvec));
}

bool VltNetRoute::InitMeshes(VltMgr* project, std::unique_ptr<VltNetMeshSource> meshes) {
  if (!project || !meshes || meshes->Count() < 1) return false;
  m_project = project;
  DropNetwork();
  m_ownership = 0;
  m_meshes = std::move(meshes);
  m_coordKind = m_meshes->FirstSystem().Type;
  return m_coordKind != CoordInfoData::kTypePaper;
}

CoordInfo* VltNetRoute::CurrentSystem() { return m_project ? m_project->GetCurrentLayer() : nullptr; }

_FPOINT VltNetRoute::ToNetwork(const _FPOINT& p) {
  CoordInfo* current = CurrentSystem();
  _FPOINT out = p;
  if (!current) return out;
  if (m_network) {
    current->TransformPoints(&p, *m_network, &out, 1);
  } else if (m_meshes) {
    CoordInfo first;
    first.SetCoordParam(m_meshes->FirstSystem());
    current->TransformPoints(&p, first, &out, 1);
  }
  return out;
}

void VltNetRoute::ClearRoute() { RemoveAll(); }

std::vector<int32_t> VltNetRoute::CollectMeshes(const _FRECT& box, double& total) {
  std::vector<int32_t> found;
  total = 0;
  if (!m_meshes) return found;
  for (int32_t i = 0; i < m_meshes->Count(); ++i) {
    _FRECT frame{};
    if (!m_meshes->Frame(i, frame) || FrameMisses(frame, box)) continue;
    found.push_back(i);
    total += m_meshes->ItemCount(i);
  }
  return found;
}

int32_t VltNetRoute::BuildNetwork(const _FRECT& box, const std::vector<int32_t>& meshes, bool search,
                                  KwProgress* progress, double* arcs) {
  auto layer = std::make_unique<VltLayer>();
  CoordInfoData system = m_meshes->FirstSystem();
  layer->SetCoordParam(system);
  double arcTotal = 0;
  for (size_t k = 0; k < meshes.size(); ++k) {
    if (progress && progress->SetPos(int64_t(k), int64_t(meshes.size()))) break;
    std::shared_ptr<VltLayer> mesh = m_meshes->Load(meshes[k]);
    if (!mesh) continue;
    if (search) {
      mesh->FixupItems(0xFFFF);
      layer->FixupItems(0xFFFF);
      layer->Merge(mesh.get(), 1, nullptr);
      arcTotal += mesh->CountArcs();
    } else {
      layer->Merge(mesh.get(), 0x10000001, nullptr);
    }
  }
  if (progress && progress->IsCancelled()) return 0;
  if (search) layer->BuildNodes(0, nullptr);
  double tolerance = 0;
  layer->PaperLengthToNative(0.1, &tolerance, true);
  layer->SimplifyLines(0, tolerance, progress);
  if (progress && progress->IsCancelled()) return 0;
  if (VltLayer* current = m_project ? m_project->GetCurrentLayer() : nullptr) layer->Data().JGD = current->Data().JGD;
  m_owned = std::move(layer);
  m_network = m_owned.get();
  m_extent = box;
  m_ownership = 0;
  if (arcs) *arcs = arcTotal;
  return 1;
}

bool VltNetRoute::PrepareAt(const _FPOINT& point, KwProgress* progress) {
  const _FPOINT p = ToNetwork(point);
  const double half = m_coordKind == CoordInfoData::kTypeDegrees ? 1.0 / 360 : 100;
  const _FRECT box{p.x - half, p.y - half, p.x + half, p.y + half};
  if (m_ownership == 0 && m_network &&
      !(p.x >= m_extent.minx && p.x <= m_extent.maxx && p.y >= m_extent.miny && p.y <= m_extent.maxy))
    DropNetwork();
  if (!m_network) {
    if (!m_meshes) return false;
    double total = 0;
    if (!BuildNetwork(box, CollectMeshes(box, total), false, progress, nullptr)) {
      DropNetwork();
      return false;
    }
  }
  int32_t arcId = 0, index = 0;
  _FPOINT hit;
  return PickNear(*m_network, p, m_tolerance, arcId, index, hit) > 0;
}

int32_t VltNetRoute::NextExpansion(int32_t k, double arcs, int32_t maxArc) {
  if (k == 0) return arcs < maxArc / 10 ? 2 : 1;
  if (arcs < maxArc / 5) return k * 4;
  if (arcs < maxArc) return k * 2;
  return -1;
}

_FRECT VltNetRoute::SearchBox(const _FPOINT& a, const _FPOINT& b, int32_t k, bool degrees) {
  const double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
  const double hw = std::fabs(a.x - b.x), hh = std::fabs(a.y - b.y);  // half of the doubled box
  const double mx = degrees ? k * 7.5 / 60 : k * 1000.0;
  const double my = degrees ? k * 5.0 / 60 : k * 1000.0;
  return _FRECT{cx - hw - mx, cy - hh - my, cx + hw + mx, cy + hh + my};
}

int32_t VltNetRoute::FindNode(const _FPOINT& p) {
  if (!m_network) return 0;
  VltLayer& net = *m_network;
  int32_t arcId = 0, index = 0;
  _FPOINT hit;
  const int kind = PickNear(net, p, m_tolerance, arcId, index, hit);
  const VltArc* arc = kind > 0 ? net.GetArc(arcId) : nullptr;
  if (!arc) return 0;
  const int32_t last = arc->PointCount - 1;
  if (kind == 1 && index == 0) return arc->N1;
  if (kind == 1 && index == last) return arc->N2;
  if (m_ownership <= 1) {
    // An owned network is split at the hit, so the route starts where the user clicked.
    const int32_t node = kind == 1 ? net.MoveArcVertex(arcId, index, nullptr, nullptr, 0)
                                   : net.MoveArcVertex(arcId, index, &hit, nullptr, 0);
    if (node) return node;
  }
  // A project layer used in place is not changed: the nearer end node by length along the arc.
  double before = 0, after = 0;
  for (int32_t i = 0; i < last; ++i) {
    const double d = KwDistance2D(arc->Points[i], arc->Points[i + 1]);
    if (i < index) before += d;
    else if (i > index) after += d;
    else if (kind == 2) {
      before += KwDistance2D(arc->Points[i], hit);
      after += KwDistance2D(hit, arc->Points[i + 1]);
    } else {
      after += d;
    }
  }
  return after >= before ? arc->N1 : arc->N2;
}

int32_t VltNetRoute::SearchRoute(const _FPOINT& startIn, const _FPOINT& goalIn, double* length,
                                 VltLayer::RouteCostFn cost, void* costContext, KwProgress* progress) {
  _FPOINT start = startIn, goal = goalIn;
  if (m_network || m_meshes) {
    start = ToNetwork(startIn);
    goal = ToNetwork(goalIn);
  }
  const bool degrees = m_coordKind == CoordInfoData::kTypeDegrees;
  int32_t k = 0;
  double arcs = 0;
  size_t meshesUsed = 0;  // meshes of the network that failed last (0: none yet)
  KwIntArray nodes;
  for (;;) {
    if (m_ownership == 0) {
      const _FRECT box = SearchBox(start, goal, k, degrees);
      if (m_network && !Contains(m_extent, box)) {
        DropNetwork();
        arcs = 0;
      }
      if (!m_network) {
        if (!m_meshes) return kNoStart;
        double total = 0;
        const std::vector<int32_t> meshes = CollectMeshes(box, total);
        if (total > MaxArc && int32_t(meshes.size()) > MaxMesh) return kTooFar;
        // A wider window that brings no further mesh cannot connect the points either; without
        // this a slot smaller than MaxArc arcs would widen the window for ever.
        if (meshesUsed && meshes.size() <= meshesUsed) return kNoRoute;
        meshesUsed = 0;
        if (!BuildNetwork(box, meshes, true, progress, &arcs)) {
          DropNetwork();
          return kCancelled;
        }
      }
    }
    if (!m_network) return kNoStart;
    const int32_t from = FindNode(start);
    if (!from) return kNoStart;
    const int32_t to = FindNode(goal);
    if (!to) return kNoGoal;
    std::unique_ptr<KwProgress> sub(progress ? progress->CreateChild() : nullptr);
    nodes.RemoveAll();
    double routeCost = 0;
    if (m_network->FindRoute(from, to, nodes, &routeCost, -1, 0, 0, 0, 0, 0, cost, costContext, sub.get())) break;
    if (progress && progress->IsCancelled()) return kCancelled;
    if (m_ownership >= 1) return kNoRoute;
    {
      double ignored = 0;
      meshesUsed = CollectMeshes(m_extent, ignored).size();
    }
    k = NextExpansion(k, arcs, MaxArc);
    if (k < 0) return kNoRoute;
  }
  m_routeArcs.RemoveAll();
  if (nodes.GetSize() >= 2 && !m_network->NodePathToArcs(nodes, m_routeArcs, 0)) return kNoRoute;
  KwPointArray raw;
  for (intptr_t i = 0; i < m_routeArcs.GetSize(); ++i) m_network->AppendArcPoints(m_routeArcs[i], raw);
  std::vector<_FPOINT> kept;
  for (intptr_t i = 0; i < raw.GetSize(); ++i)
    if (kept.empty() || !KwIsNear(*m_network, kept.back(), raw[i])) kept.push_back(raw[i]);
  ClearRoute();
  CoordInfo* current = CurrentSystem();
  for (const _FPOINT& p : kept) {
    _FPOINT q = p;
    if (current) m_network->TransformPoints(&p, *current, &q, 1);
    Add(q);
  }
  if (length) {
    *length = 0;
    if (current && GetSize() >= 2) current->PolylineLength(GetData(), size_t(GetSize()), length, nullptr, 1);
  }
  return kFound;
}
