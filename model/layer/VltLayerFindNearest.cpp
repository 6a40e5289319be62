// The items of one kind under the cursor, for the view's hit list: only what the display
// shows of the layer can be picked, and the list decides whether it keeps every hit or only
// the nearest.
#include <vector>

#include "model/base/DispModeBlock.h"
#include "model/layer/VltHitSink.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerPick.h"

namespace {

enum : uint32_t {
  kNearBoundary = 0x1,
  kNearSkipFlagged = 0x2,
  kNearOnlyMarked = 0x4,
  kNearIgnoreDisplay = 0x8,
  kNearStyle = 0x10,
  kNearBoundaryInside = 0x20,
  kNearBoundaryNudge = 0x40,
  kNearAll = 0x10000000,
  kNearTopLevel = 0x20000000,
  kNearSiblings = 0x40000000,
  kNearExcluded = 0x80000000,
};
// The item flag the display leaves out when asked.
constexpr uint32_t kItemFlagSkip = 0x2;
// A keep-all search stops once the list holds more than this many hits.
constexpr int32_t kMaxAllHits = 10000;

// Containment flags of the polygon hit tests.
enum : int32_t {
  kHitBoundary = 0x1,
  kHitExcludedAsSelf = 0x8000,
  kHitWinding = 0x10000,
  kHitNudgeLeft = 0x40000,
  kHitBoundaryInside = 0x80000,
};

bool AnyOf(const std::array<uint8_t, 8>& bytes, int last) {
  for (int i = 0; i <= last; ++i)
    if (bytes[size_t(i)]) return true;
  return false;
}

// Whether the display draws the kind's shapes or its attribute labels. Polygons and mesh
// cells are always pickable.
bool KindShown(VltLayer& layer, int32_t kind, const DispModeBlock& mode, int32_t set) {
  if (kind != kVltKindNode && kind != kVltKindArc && kind != kVltKindPnt) return true;
  const uint8_t* f = mode.FlagSet(set == 0 ? DispModeBlockAt::Foreground : DispModeBlockAt::Background);
  const LayerDisp* disp = layer.GetLayerDisp(kind, set);
  if (!disp) return false;
  const auto& shape = disp->LDShape;
  const auto& attrib = disp->LDAttrib;
  switch (kind) {
    case kVltKindNode:
      return ((f[DispFlagAt::TNode] || f[DispFlagAt::JNode]) && AnyOf(shape, 2)) ||
             (f[DispFlagAt::NodeAttrib] && AnyOf(attrib, 1));
    case kVltKindArc:
      return ((f[DispFlagAt::ArcLine] || f[DispFlagAt::ArcVertex]) && AnyOf(shape, 3)) ||
             (f[DispFlagAt::ArcAttrib] && AnyOf(attrib, 4));
    default:
      return (f[DispFlagAt::Pnt] && AnyOf(shape, 1)) || (f[DispFlagAt::PntAttrib] && AnyOf(attrib, 1));
  }
}

// Hands hits to the list by the keep-all or keep-nearest rule and says when to stop.
struct HitFeed {
  VltHitSink& hits;
  int32_t layerId;
  int32_t kind;
  bool all;

  // False once a keep-all search has filled the list.
  bool Add(int32_t id, double distance, const _FPOINT& point) {
    _ITEMID ref;
    _ITEMID::Init(ref, layerId, kind, id);
    if (!all) {
      hits.AddNearest(ref, distance, point, 0);
      return true;
    }
    hits.AddHit(ref, distance, point, 0);
    return hits.GetCount() <= kMaxAllHits;
  }
  // The polygon searches' own choice of rule, whatever the list mode.
  void AddEvery(int32_t id, const _FPOINT& point) {
    _ITEMID ref;
    _ITEMID::Init(ref, layerId, kind, id);
    hits.AddHit(ref, 0, point, 0);
  }
  void AddOnlyNearest(int32_t id, const _FPOINT& point) {
    _ITEMID ref;
    _ITEMID::Init(ref, layerId, kind, id);
    hits.AddNearest(ref, 0, point, 0);
  }
};

// The item filters every kind shares: live, not flagged away, marked when asked.
struct ItemFilter {
  bool skipFlagged;
  bool onlyMarked;
  bool Passes(const VltItemHead* item) const {
    if (!item) return false;
    if (skipFlagged && (item->Flags & kItemFlagSkip)) return false;
    return !onlyMarked || (item->Flags & kVltFlagMark);
  }
};

template <class Store, class PosOf>
void FindPositions(const Store& store, const VltPickBox& pick, const ItemFilter& filter, const VltPickStyle& style,
                   HitFeed& feed, PosOf pos) {
  for (int32_t id = 1; id <= store.Count; ++id) {
    const auto& item = store.Items[id];
    if (!item.IsLive() || !filter.Passes(&item)) continue;
    const _FPOINT& p = pos(item);
    if (!pick.Accepts(p) || !style.Shown(id)) continue;
    if (!feed.Add(id, pick.Plain(p), p)) return;
  }
}

}  // namespace

int32_t VltLayer::FindNearest(const _FPOINT& q, int32_t kind, VltHitSink& hits, uint32_t options, double scale,
                              const DispModeBlock* mode) {
  if (kind < kVltKindArc || kind > kVltKindMeshCell) return 0;
  const uint32_t project = GetOwnerId();
  VltLayerProjectHooks* hooks = project != 0 ? Hooks() : nullptr;
  const bool round = hooks && hooks->GetApertureMode(project) == 1;
  const int32_t set = (!hooks || hooks->IsCurrentLayer(project, GetId())) ? 0 : 1;
  if (!mode && hooks) mode = hooks->GetDispModeBlock(project);
  const bool ignoreDisplay = (options & kNearIgnoreDisplay) != 0;
  if (mode && !ignoreDisplay && !KindShown(*this, kind, *mode, set)) return 0;

  const double tx = hits.ToleranceX(), ty = hits.ToleranceY();
  const ItemFilter filter{mode != nullptr && (options & kNearSkipFlagged) != 0, (options & kNearOnlyMarked) != 0};
  const bool styled = (options & kNearStyle) && !ignoreDisplay;
  HitFeed feed{hits, int32_t(GetId()), kind, (options & kNearAll) != 0};

  switch (kind) {
    case kVltKindNode:
    case kVltKindPnt: {
      const VltPickBox pick(q, tx, ty, round, 1);
      const VltPickStyle style(*this, kind, styled ? scale : 0);
      if (kind == kVltKindNode)
        FindPositions(m_nodes, pick, filter, style, feed, [](const VltNode& n) -> const _FPOINT& { return n.Pos; });
      else
        FindPositions(m_pnts, pick, filter, style, feed, [](const VltPnt& n) -> const _FPOINT& { return n.Pos; });
      break;
    }
    case kVltKindArc: {
      const VltPickBox pick(q, tx, ty, round, PickAxisFactor(q, tx));
      const VltPickStyle style(*this, kind, styled ? scale : 0);
      for (int32_t id = 1; id <= m_arcs.Count; ++id) {
        const VltArc* arc = GetArc(id);
        if (!filter.Passes(arc) || pick.BoxMisses(arc->Bounds)) continue;
        int styleState = 0;  // 0 not asked yet, 1 shown, -1 hidden
        for (int32_t i = 0; i + 1 < arc->PointCount; ++i) {
          const _FPOINT near = pick.Nearest(arc->Points[i], arc->Points[i + 1]);
          if (!pick.Accepts(near)) continue;
          if (styleState == 0) styleState = style.Shown(id) ? 1 : -1;
          if (styleState < 0) break;
          if (!feed.Add(id, pick.Plain(near), near)) return hits.GetCount();
        }
      }
      break;
    }
    case kVltKindPol: {
      if (m_pols.Count <= 0 || !m_pols.Items) return 0;
      int32_t flags = 0;
      if (options & kNearBoundary) flags |= kHitBoundary;
      if (options & kNearTopLevel) flags |= kHitWinding;
      if (options & kNearExcluded) flags |= kHitExcludedAsSelf;
      if (options & kNearBoundaryInside)
        flags |= kHitBoundaryInside;
      else if (options & kNearBoundaryNudge)
        flags |= kHitNudgeLeft;
      const bool withExcluded = (options & kNearExcluded) != 0;
      auto passes = [&](int32_t id, bool excludedAllowed) {
        const VltPol* pol = GetPol(id);
        return filter.Passes(pol) && (excludedAllowed || !(pol->Flags & kVltFlagExcluded));
      };
      if ((options & kNearTopLevel) || GetFlagWord() != 0) {
        const VltPol& root = m_pols.Items[0];
        if (root.PCHCount > 0) {
          const std::vector<int32_t> tops(root.PCH, root.PCH + root.PCHCount);
          for (int32_t top : tops) {
            if (!passes(top, withExcluded) || HitPolBox(q, top, flags) == 0) continue;
            const VltPol* pol = GetPol(top);
            const int32_t deepest = pol->PCHCount > 0 ? HitPolTree(q, top, flags) : 0;
            if (pol->PCHCount == 0 || deepest == top || deepest == 0) feed.AddOnlyNearest(top, q);
          }
        } else {
          for (int32_t id = 1; id <= m_pols.Count; ++id)
            if (passes(id, withExcluded) && HitPolBox(q, id, flags) != 0) feed.AddOnlyNearest(id, q);
        }
        break;
      }
      const int32_t hit = HitPol(q, 0, flags);
      if (hit <= 0) break;
      if (passes(hit, withExcluded)) feed.Add(hit, 0, q);
      if (options & kNearSiblings) {
        const int32_t parentId = GetPol(hit)->PAR;
        const VltPol* parent = parentId == 0 ? &m_pols.Items[0] : GetPol(parentId);
        if (!parent) break;
        const std::vector<int32_t> siblings(parent->PCH, parent->PCH + parent->PCHCount);
        for (int32_t child : siblings) {
          if (child == hit || !passes(child, false) || HitPolBox(q, child, flags) == 0) continue;
          const int32_t inner = HitPol(q, child, flags | kHitExcludedAsSelf);
          if (inner == child || inner == 0) feed.AddEvery(child, q);
        }
      }
      break;
    }
    case kVltKindMeshCell: {
      int32_t column = 0, row = 0;
      if (!MeshCellFromPoint(q, column, row)) break;
      const int32_t cell = FindMeshCell(column, row);
      if (cell >= 1) feed.Add(cell, 0, q);
      break;
    }
  }
  return hits.GetCount();
}

int32_t VltLayer::FindNearestSimple(const _FPOINT& q, int32_t kind, VltHitSink& hits) {
  return FindNearest(q, kind, hits, 0, 0, nullptr);
}
