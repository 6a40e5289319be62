#pragma once
// The route between two map points along a line network, for the measuring tool's profiles
// along road centre lines. The network is one vector layer of the project (a duplicate, or the
// layer itself), or is assembled on demand from the meshes (registered layers) of one slot of
// the project's wide-area vector set around the two points, and grown step by step when no
// route is found. The least-cost search itself is the layer's FindRoute; this class owns the
// network's assembly, the snapping of the points onto it, the growing window and the result.
// The object is itself the route's point list (the current layer's system).
#include <cstdint>
#include <memory>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "app/tools/VltNetMeshSource.h"
#include "model/layer/VltLayer.h"
#include "platform/KwString.h"

class KwProgress;
class VltMgr;

class VltNetRoute : public KwArray<_FPOINT> {
 public:
  // Results of SearchRoute.
  enum : int32_t { kFound = 1, kCancelled = 0, kTooFar = -1, kNoStart = -2, kNoGoal = -3, kNoRoute = -4 };

  VltNetRoute();
  ~VltNetRoute();

  // A project layer (layer name; mode 0 or 1 a duplicate, 2 or more the layer itself) or the
  // slot of that name (none: the stored one) found through the tools' services.
  bool Init(VltMgr* project, const KwString& slot, const KwString& layer, int32_t mode);
  // The same for a slot given directly (tests and callers that hold the meshes).
  bool InitMeshes(VltMgr* project, std::unique_ptr<VltNetMeshSource> meshes);
  void SetTolerance(double x, double y, double z) { m_tolerance = _FPOINT(x, y, z); }
  bool PrepareAt(const _FPOINT& point, KwProgress* progress);
  int32_t SearchRoute(const _FPOINT& start, const _FPOINT& goal, double* length, VltLayer::RouteCostFn cost,
                      void* costContext, KwProgress* progress);

  // The next expansion level after a failed search with `arcs` arcs in the network, or -1
  // when the window may not grow any more.
  static int32_t NextExpansion(int32_t level, double arcs, int32_t maxArc);
  // The window of expansion level k around two points (the network's coordinates).
  static _FRECT SearchBox(const _FPOINT& a, const _FPOINT& b, int32_t level, bool degrees);
  // The node of the network at a point: an end node of the arc hit, or (owned networks) a new
  // node where the arc is split; 0 when no arc is near.
  int32_t FindNode(const _FPOINT& point);

  VltLayer* GetNetworkLayer() const { return m_network; }
  const KwIntArray& RouteArcs() const { return m_routeArcs; }
  int32_t Ownership() const { return m_ownership; }
  int32_t CoordKind() const { return m_coordKind; }
  const _FRECT& Extent() const { return m_extent; }

  int32_t MaxArc = 100000;
  int32_t MaxMesh = 1024;
  KwString Wvec;

 private:
  // The meshes overlapping the box, with the running total of their counts.
  std::vector<int32_t> CollectMeshes(const _FRECT& box, double& total);
  // Builds the network for the box; 0 cancelled, 1 built. `search` does the fix-up, node
  // rebuild and counting of the route search.
  int32_t BuildNetwork(const _FRECT& box, const std::vector<int32_t>& meshes, bool search, KwProgress* progress,
                       double* arcs);
  void DropNetwork();
  CoordInfo* CurrentSystem();
  // Converts between the current layer's system and the network's (or the first mesh's).
  _FPOINT ToNetwork(const _FPOINT& p);
  void ClearRoute();

  VltMgr* m_project = nullptr;
  _FPOINT m_tolerance;
  VltLayer* m_network = nullptr;
  std::unique_ptr<VltLayer> m_owned;
  _FRECT m_extent{};
  KwString m_layerName;
  int32_t m_coordKind = 2;
  int32_t m_ownership = 0;
  std::unique_ptr<VltNetMeshSource> m_meshes;
  KwIntArray m_routeArcs;
};

// The meshes of the project's first wide-area slot of that name holding a registered layer.
std::unique_ptr<VltNetMeshSource> VltOpenSlotMeshes(VltMgr& project, const KwString& slot);
