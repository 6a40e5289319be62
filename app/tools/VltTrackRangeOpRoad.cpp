// The measuring tool's height profiles along road centre lines: mode 21 on the project's road
// layer, mode 22 on the road vector tiles with elevation tiles fetched on demand.
#include <algorithm>
#include <cmath>

#include "app/tools/VltNetRoute.h"
#include "app/tools/VltTrackRangeOp.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwFile.h"
#include "platform/KwFormat.h"
#include "foundation/KwProgress.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/CJXyzTile.h"

namespace {

const char16_t* const kRoadLayer = u"道路中心線";
const char16_t* const kArcZKey = u"@ARC.Z";
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr uint32_t kRoadPickKinds = 0x4003;
constexpr uint32_t kNoPickResource = 53383;
// One centimetre at 96 dots per inch.
constexpr double kRouteSearchPixels = 37.795275590551185;
constexpr int32_t kDemZoom = 14;

// Every live arc's vertices get their height from the elevation data; the layer remembers
// for how many arcs it did so.
void FillArcHeights(VltLayer& layer, VltProfilePort& port, VltMgr& project) {
  for (int32_t id = 1; id <= layer.Arcs().Count; ++id) {
    VltArc* arc = layer.GetArc(id);
    if (!arc) continue;
    for (int32_t i = 0; i < arc->PointCount; ++i) {
      double z = 0;
      if (port.HeightAt(project, arc->Points[i], z)) arc->Points[i].z = z;
    }
  }
  layer.SetKeyInt(kArcZKey, layer.CountArcs());
}

}  // namespace

int VltTrackRangeOp::RoadArcCost(void* context, VltLayer* layer, int32_t signedArc, double* cost) {
  auto* tool = static_cast<VltTrackRangeOp*>(context);
  const int32_t id = std::abs(signedArc);
  const VltArc* arc = layer ? layer->GetArc(id) : nullptr;
  if (!arc || !cost) return 0;
  double length = 0;
  if (!layer->GetArcLength(id, length)) return 0;
  const double weight = tool ? tool->settings.arcLenZFactor : 0;
  if (weight > 0) {
    double climb = 0;
    for (int32_t i = 0; i + 1 < arc->PointCount; ++i) climb += std::fabs(arc->Points[i].z - arc->Points[i + 1].z);
    length += weight * climb;
  }
  *cost = length;
  return 1;
}

int32_t VltTrackRangeOp::SplitAtPick(VltLayer& layer, const Pick& pick) {
  const VltArc* arc = layer.GetArc(pick.arcId);
  if (!arc) return 0;
  const int32_t last = arc->PointCount - 1;
  if (pick.kind == 1 && pick.index == 0) return arc->N1;
  if (pick.kind == 1 && pick.index == last) return arc->N2;
  if (pick.kind == 2) {
    if (pick.index >= last) return arc->N2;
    if (KwIsNear(layer, pick.point, arc->Points[pick.index])) {
      if (pick.index == 0) return arc->N1;
      return layer.MoveArcVertex(pick.arcId, pick.index, nullptr, nullptr, 0);
    }
    const _FPOINT inserted = pick.point;
    return layer.MoveArcVertex(pick.arcId, pick.index, &inserted, nullptr, 0);
  }
  return layer.MoveArcVertex(pick.arcId, pick.index, nullptr, nullptr, 0);
}

int32_t VltTrackRangeOp::NodeAtPick(VltLayer& layer, const Pick& pick) {
  const VltArc* arc = layer.GetArc(pick.arcId);
  if (!arc) return 0;
  if (pick.kind == 1 && pick.index == 0) return arc->N1;
  if (pick.kind == 1 && pick.index == arc->PointCount - 1) return arc->N2;
  return SplitAtPick(layer, pick);
}

// ---- mode 21: the project's road layer -----------------------------------------------------

void VltTrackRangeOp::PickRoadLayer(VltTrackView& v, const _FPOINT& point) {
  VltMgr* project = GetMgr();
  VltLayer* road = project ? project->FindLayerByName(kRoadLayer) : nullptr;
  if (!road) {
    Cancel();
    return;
  }
  const double pixels = (project->GetApertureSize() * Services().GetScreenDpi()) / 25.4;
  const _FPOINT size = v.PixelsToWorldSize(pixels);
  Pick pick;
  const int kind = road->PickItem(point, kRoadPickKinds, _FPOINT(size.x, size.y, 0), pick.arcId, pick.index, false,
                                  false, false, 0, false, &pick.point);
  if (kind < 0) return;
  if (kind == 0) {
    ShowResourceError(kNoPickResource);
    return;
  }
  pick.kind = kind;
  if (startPick.kind == 0) {
    startPick = pick;
    SetStatusText(u"道路中心線に沿っての縦断面計測  終点を指定 ");
    state = 1;
    return;
  }
  endPick = pick;
  ProfileAlongRoadLayer();
}

void VltTrackRangeOp::ProfileAlongRoadLayer() {
  VltMgr* project = GetMgr();
  VltLayer* road = project ? project->FindLayerByName(kRoadLayer) : nullptr;
  VltProfilePort* port = Services().GetProfilePort();
  if (!road || !port || !port->HasElevation(*project)) {
    Cancel();
    return;
  }
  Services().BeginWaitProgress();
  if (settings.arcLenZFactor > 0 && road->GetKeyInt(kArcZKey, 0) != road->CountArcs())
    FillArcHeights(*road, *port, *project);
  // The splits below are taken back with the step, so the road layer stays as it was.
  project->UndoBeginStep(nullptr, nullptr);
  const int32_t nodesBefore = road->Nodes().Count;
  const int32_t from = NodeAtPick(*road, startPick);
  if (from > nodesBefore && endPick.arcId == startPick.arcId && endPick.index > startPick.index) {
    endPick.arcId = road->Arcs().Count;
    endPick.index -= startPick.index;
  }
  const int32_t to = from ? NodeAtPick(*road, endPick) : 0;
  KwIntArray nodes;
  bool found = false;
  if (from && to) {
    std::unique_ptr<KwProgress> progress = Services().BeginProgress(17);
    double cost = 0;
    found = road->FindRoute(from, to, nodes, &cost, -1, 0, 0, 0, 0, 0, &RoadArcCost, this, progress.get());
  }
  std::vector<_FPOINT> routeLine;
  if (found) {
    KwIntArray arcs;
    road->NodePathToArcs(nodes, arcs, 0);
    for (intptr_t i = 0; i < arcs.GetSize(); ++i) road->AppendArcPointsCont(arcs[i], routeLine);
  }
  project->UndoNoRedo(nullptr, nullptr);
  Services().EndWaitProgress();
  if (!found) {
    Services().Beep();
    Services().MessageBox(u"指定の2点間は到達不可能です。", kMbIconInformation, 0);
    points.clear();
    state = 0;
    return;
  }
  startPick = Pick{};
  state = 0;
  MakeProfile(routeLine, 2);
  Cancel();
}

// ---- mode 22: road vector tiles and elevation tiles ----------------------------------------

bool VltTrackRangeOp::BeginNetwork() {
  VltMgr* project = GetMgr();
  if (!project) return false;
  if (!route) route = std::make_unique<VltNetRoute>();
  const KwString slot = project->GetKey(u"NetRouteWvec", kRoadLayer);
  return route->Init(project, slot, KwString(), 0);
}

void VltTrackRangeOp::PickRoadNetwork(VltTrackView& v, const _FPOINT& point) {
  if (!route) return;
  Services().BeginWaitProgress();
  const _FPOINT size = v.PixelsToWorldSize(kRouteSearchPixels);
  route->SetTolerance(size.x, size.y, 0);
  const bool near = route->PrepareAt(point, nullptr);
  Services().EndWaitProgress();
  if (!near) {
    Services().MessageBox(u"付近にネットワークが見つかりません", kMbIconWarning, 0);
    return;
  }
  if (state == 0) {
    firstPoint = point;
    state = 1;
    SetStatusText(u"次の位置を指定してください　右（キャンセル）");
    return;
  }
  routeEnd = point;
  DrawMarkOnViews(curPoint, 0);
  state = 0;
  ProfileAlongRoadNetwork();
}

int32_t VltTrackRangeOp::LoadElevationTiles(const std::vector<_FPOINT>& line) {
  VltMgr* project = GetMgr();
  VltProfilePort* port = Services().GetProfilePort();
  VltLayer* current = GetEditLayer();
  if (!project || !port || !current || line.empty()) return 0;
  // Tiles are numbered by longitude and latitude, whatever system the route is given in.
  std::vector<_FPOINT> ll(line);
  if (!current->IsDegree())
    for (_FPOINT& p : ll) current->NativeToLonLat(_FPOINT(p), p);
  _FRECT bounds{ll[0].x, ll[0].y, ll[0].x, ll[0].y};
  for (const _FPOINT& p : ll) {
    bounds.minx = std::min(bounds.minx, p.x);
    bounds.maxx = std::max(bounds.maxx, p.x);
    bounds.miny = std::min(bounds.miny, p.y);
    bounds.maxy = std::max(bounds.maxy, p.y);
  }
  const double hw = (bounds.maxx - bounds.minx) / 2, hh = (bounds.maxy - bounds.miny) / 2;
  bounds = _FRECT{bounds.minx - hw, bounds.miny - hh, bounds.maxx + hw, bounds.maxy + hh};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  LonLatToTile(bounds.minx, bounds.miny, kDemZoom, &x1, &y1);
  LonLatToTile(bounds.maxx, bounds.maxy, kDemZoom, &x2, &y2);
  const auto c0 = int32_t(std::floor(std::min(x1, x2))), c1 = int32_t(std::floor(std::max(x1, x2)));
  const auto r0 = int32_t(std::floor(std::min(y1, y2))), r1 = int32_t(std::floor(std::max(y1, y2)));
  port->EnsureElevation(*project);
  // Meshes are named by the tiles' addresses on the XYZ tile server (".../xyz/dem/z/x/y.txt").
  const KwString base = CJBKGetUrlBase(kCJUrlBaseXyz, nullptr);
  int32_t fetched = 0;
  for (int32_t row = r0; row <= r1; ++row) {
    for (int32_t col = c0; col <= c1; ++col) {
      const KwString name = base + KwFormat(u"dem/%d/%d/%d.txt", kDemZoom, col, row);
      if (port->HasElevationMesh(*project, name)) continue;
      KwMemFile file;
      CJFetchXyzTile(u"dem", kDemZoom, col, row, &file);
      ++fetched;
      std::string text;
      const auto size = static_cast<size_t>(file.GetLength());
      text.resize(size);
      file.SeekToBegin();
      if (size) text.resize(file.Read(text.data(), static_cast<uint32_t>(size)));
      _FRECT rect{};
      TileToLonLatRect(col, row, kDemZoom, &rect);
      port->AddElevationTile(*project, name, rect, text, kDemZoom, row);
    }
  }
  port->UpdateElevation(*project);
  return fetched;
}

void VltTrackRangeOp::ProfileAlongRoadNetwork() {
  Services().BeginWaitProgress();
  SetStatusText(u"ルート検索中です");
  std::unique_ptr<KwProgress> progress = Services().BeginProgress(17);
  const int32_t result = route->SearchRoute(firstPoint, routeEnd, nullptr, &RoadArcCost, this, progress.get());
  SetStatusText(KwString());
  if (result == VltNetRoute::kFound) {
    std::vector<_FPOINT> line(route->GetData(), route->GetData() + route->GetSize());
    LoadElevationTiles(line);
    VltMgr* project = GetMgr();
    VltProfilePort* port = Services().GetProfilePort();
    if (settings.arcLenZFactor > 0 && project && port && route->GetNetworkLayer()) {
      FillArcHeights(*route->GetNetworkLayer(), *port, *project);
      if (progress) progress->RestartStage();
      route->RemoveAll();
      route->SearchRoute(firstPoint, routeEnd, nullptr, &RoadArcCost, this, progress.get());
      line.assign(route->GetData(), route->GetData() + route->GetSize());
    }
    progress.reset();
    MakeProfile(line, 2);
  } else {
    progress.reset();
    switch (result) {
      case VltNetRoute::kTooFar: Services().MessageBox(u"2点間の距離が離れすぎています", kMbIconWarning, 0); break;
      case VltNetRoute::kNoStart:
        Services().MessageBox(u"起点側付近にネットワークが見つかりません", kMbIconWarning, 0);
        break;
      case VltNetRoute::kNoGoal:
        Services().MessageBox(u"終点側付近にネットワークが見つかりません", kMbIconWarning, 0);
        break;
      case VltNetRoute::kNoRoute:
        Services().MessageBox(u"起終点間をネットワークで接続できません", kMbIconInformation, 0);
        break;
      default: Services().MessageBox(u"起終点間をネットワークで接続できません(*)", kMbIconInformation, 0); break;
    }
  }
  Services().EndWaitProgress();
  Cancel();
}
