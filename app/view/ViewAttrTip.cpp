#include "app/view/ViewAttrTip.h"

#include <algorithm>
#include <cmath>

#include "app/tools/VltTrackMAttr.h"
#include "app/tools/drawing/DrawingCoords.h"
#include "app/view/AttrTipHtml.h"
#include "app/view/CTrHoundView.h"
#include "app/view/ViewLinks.h"
#include "foundation/KwProfile.h"
#include "geometry/core/PointInPolygon.h"
#include "geometry/core/RectOutcode.h"
#include "model/base/CoordConvert.h"
#include "model/base/DispModeBlock.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "model/render/VltDispMode.h"
#include "model/shapes/TRShape.h"
#include "render/view/VltHitList.h"
#include "render/view/VltHitListSink.h"
#include "ui/controls/KwToolTip.h"

namespace {

constexpr int kEllipsoidGrs80 = 1;
constexpr double kNearTolerance = 1e-10, kBetterTolerance = 1e-6;
constexpr uint32_t kNearestOptions = 18;

double Scaled(double dx, double dy, double ax, double ay) {
  return std::sqrt((ax > 0 ? dx * dx / (ax * ax) : 0) + (ay > 0 ? dy * dy / (ay * ay) : 0));
}

bool Overlap(const _FRECT& a, const _FRECT& b) { return RectOutsideRect(a, b) == 0; }

int32_t ShowTip(CTrHoundView& view, KwToolTip& tip, POINT screen, const KwString& text, const VltBase* keys,
                const _ITEMID* item) {
  if (text.empty()) return 0;
  double scale = 0;
  view.GetScale(scale);
  if (AttrTipOutsideScale(keys, scale) || KwGetProfileInt(u"ToolTip", u"Hide", 0) == 1) return -1;
  tip.autoHide = ApplyAttrTipLook(tip, keys);
  tip.ShowAt(screen, text);
  tip.currentItem = item ? *item : _ITEMID{};
  return 1;
}

}  // namespace

void HitTestShapeElements(const _FPOINT& p, double ax, double ay, TRShape& set, int32_t setIndex,
                          std::vector<DrawingHit>& hits, double& best, POINT (*toDevice)(void*, const _FPOINT&),
                          void* context, VltMgr* project) {
  const _FRECT aperture{p.x - ax, p.y - ay, p.x + ax, p.y + ay};
  double running = std::min(std::sqrt(ax * ax + ay * ay), best);
  const auto replaceWith = [&](int32_t n, double d) {
    hits.assign(1, DrawingHit{setIndex, n});
    if (d < running - kBetterTolerance) running = d;
  };
  const auto append = [&](int32_t n) { hits.push_back(DrawingHit{setIndex, n}); };
  const auto edges = [&](const std::vector<_FPOINT>& pts, bool closed, int32_t n) {
    bool near = false;
    const size_t count = pts.size();
    for (size_t j = 0; j + 1 < count + (closed ? 1 : 0); ++j) {
      const _FPOINT& a = pts[j];
      const _FPOINT& b = pts[(j + 1) % count];
      double off[3];
      SegmentNearestToRectCenter(off, a, b, aperture);
      const double d = std::hypot(off[0], off[1]);
      if (Scaled(off[0], off[1], ax, ay) <= 1 && d < running + kNearTolerance) {
        replaceWith(n, d);
        near = true;
      }
    }
    return near;
  };
  // The elements' extents in the world.
  const auto bounds = [&](const TRShape::TRElm& e, _FRECT& box) {
    if (e.GetBounds(box) == 0) return false;
    box = DrawingLonLatRectToView(project, box);
    return true;
  };
  for (int32_t n = 1; n <= set.GetElementCount(); ++n) {
    const TRShape::TRElm* e = set.GetVisibleElement(n);
    if (!e) continue;
    if (e->type == TRShape::kPoint) {
      const _FPOINT q = DrawingLonLatToView(project, static_cast<const TRShape::TRPoint&>(*e).position);
      const double dx = q.x - p.x, dy = q.y - p.y;
      if (Scaled(dx, dy, ax, ay) < 1) {
        const double d = std::hypot(dx, dy);
        if (d < running + kNearTolerance) {
          if (d < running - kBetterTolerance) replaceWith(n, d);
          else append(n);
          continue;
        }
      }
      _FRECT box{};
      if (hits.empty() && bounds(*e, box) && Overlap(box, aperture)) append(n);
      continue;
    }
    if (e->type == TRShape::kMLine) continue;
    _FRECT box{};
    const bool boxed = bounds(*e, box);
    if (e->type != TRShape::kCircleMarker && (!boxed || !Overlap(box, aperture))) continue;
    switch (e->type) {
      case TRShape::kLine:
        edges(DrawingLonLatToView(project, static_cast<const TRShape::TRLine&>(*e).points), false, n);
        break;
      case TRShape::kPolygon: {
        const std::vector<_FPOINT> pts =
            DrawingLonLatToView(project, static_cast<const TRShape::TRPolygon&>(*e).points);
        if (!edges(pts, true, n) && hits.empty() && pts.size() >= 3 && PointInPolygonVec(p, pts))
          append(n);
        break;
      }
      case TRShape::kCircle: {
        const auto& c = static_cast<const TRShape::TRCircle&>(*e);
        const _FPOINT ll = DrawingViewToLonLat(project, p);
        if (EllipsoidDistance(ll.y, ll.x, c.center.y, c.center.x, kEllipsoidGrs80) < c.radius) append(n);
        break;
      }
      case TRShape::kCircleMarker: {
        const auto& c = static_cast<const TRShape::TRCircle&>(*e);
        if (!toDevice) break;
        const POINT a = toDevice(context, p), b = toDevice(context, DrawingLonLatToView(project, c.center));
        if (std::hypot(double(a.x - b.x), double(a.y - b.y)) < c.radius) append(n);
        break;
      }
      default:
        break;
    }
  }
  best = running;
}

int32_t ShowAttrTipOnHover(CTrHoundView& view, KwToolTip& tip, POINT client, int screenDpi) {
  VltMgr* project = view.GetMgr();
  if (!project || !project->GetSysEnv() || project->GetSysEnv()->AttrTip == 0) return 0;
  return ShowAttrTipAt(view, tip, client, screenDpi);
}

int32_t ShowAttrTipAt(CTrHoundView& view, KwToolTip& tip, POINT client, int screenDpi) {
  VltMgr* project = view.GetMgr();
  if (!project) return 0;
  const VltSysEnv* env = project->GetSysEnv();
  _FPOINT world{};
  if (!view.DevicePtToWorld(client, world)) return 0;
  const POINT screen = view.ClientToScreen(client);
  VltDispMode* mode = view.GetDispMode();
  double scale = 0;
  view.GetScale(scale);

  // The user's drawing elements, when they and their pop-ups are shown.
  const uint8_t shapeFlags = mode ? mode->Block()[DispModeBlockAt::ShapeFlags] : 0;
  if ((shapeFlags & 0x01) && (shapeFlags & 0x04)) {
    const double aperture = (env ? env->ApertureSize : 3.0) * screenDpi / 25.4;
    const _FPOINT half = view.PixelsToWorldSize(aperture);
    std::vector<DrawingHit> hits;
    double best = 1e10;
    const auto toDevice = [](void* v, const _FPOINT& w) {
      POINT d{};
      static_cast<CTrHoundView*>(v)->WorldToDevicePt(w, d);
      return d;
    };
    std::vector<TRShape*> sets;
    for (int32_t i = 0;; ++i) {
      VltBase* base = project->FindShape(i, true);
      if (!base) break;
      sets.push_back(dynamic_cast<TRShape*>(base));
    }
    for (int32_t i = int32_t(sets.size()) - 1; i >= 0; --i)
      if (sets[size_t(i)] && sets[size_t(i)]->GetStatus() != 0)
        HitTestShapeElements(world, half.x, half.y, *sets[size_t(i)], i, hits, best, toDevice, &view, project);
    if (hits.size() > 1) {
      std::vector<_ITEMID> items;
      for (const DrawingHit& h : hits) {
        _ITEMID id{};
        id.Kind = VltTrackMAttr::kShapeElementKind;
        id.LayerId = int32_t(sets[size_t(h.set)]->GetId());
        id.ItemId = h.element;
        items.push_back(id);
      }
      if (StartMultiAttrChooser(view, world, items)) return 1;
    }
    if (!hits.empty()) {
      const TRShape::TRElm* e = sets[size_t(hits[0].set)]->GetVisibleElement(hits[0].element);
      if (e && ShowTip(view, tip, screen, DrawingElementTipText(*e), project, nullptr) == 1) return 1;
    }
  }

  // The layers' items, kind by kind.
  const std::array<int32_t, 4> kinds = env ? env->Tip : std::array<int32_t, 4>{4, 2, 1, 3};
  const std::vector<VltLayer*> candidates =
      ViewSearchLayers(*project, mode, scale, !env || env->AttrTipBk != 0, true);
  const _FPOINT tolerance = view.PixelsToWorldSize(screenDpi * 5 / 25.4);
  for (int32_t kind : kinds) {
    if (kind == 0) continue;
    if (kind == 5) kind = kVltKindPol;
    VltHitList hits;
    hits.toleranceX = tolerance.x;
    hits.toleranceY = tolerance.y;
    VltHitListSink sink(hits);
    for (VltLayer* layer : candidates) layer->FindNearest(world, kind, sink, kNearestOptions, scale);
    hits.SortByDistance();
    std::vector<AttrTipItem> items;
    std::vector<_ITEMID> ids;
    _ITEMID first{};
    const VltBase* keys = nullptr;
    for (int32_t i = 0; i < hits.GetCount(); ++i) {
      _ITEMID id{};
      if (!hits.GetHit(i, id)) continue;
      VltLayer* layer = project->GetLayerById(uint32_t(hits.Hit(i).layerId));
      VltDb* db = layer ? layer->GetDb(hits.Hit(i).kind) : nullptr;
      if (!db) continue;
      if (items.empty()) {
        first = id;
        keys = db;
      }
      items.push_back(AttrTipItem{db, hits.Hit(i).itemId});
      ids.push_back(id);
    }
    if (items.empty()) continue;
    if (ids.size() > 1 && StartMultiAttrChooser(view, world, ids)) return 1;
    AttrTipOptions options;
    options.noFieldNames = keys && keys->GetKeyInt(u"AttrTipNoField", 0) == 1;
    options.maxPictures = KwGetProfileInt(u"AppEnv", u"NumOfPopupImage", 1);
    options.pictureWidth = KwGetProfileInt(u"AppEnv", u"PrevImageWidth", 300);
    const KwString text = BuildAttrTipTable(items, options);
    if (text.empty()) continue;
    if (ShowTip(view, tip, view.ClientToScreen(client), text, keys, &first) == 1) return 1;
  }
  return 0;
}

int32_t StartMultiAttrChooser(CTrHoundView& view, const _FPOINT& world, const std::vector<_ITEMID>& items) {
  if (items.size() < 2 || dynamic_cast<VltTrackMAttr*>(VltTrack::GetActive())) return 0;
  std::unique_ptr<KwTrack> made = KwTrack::Create(u"VltTrackMAttr");
  auto* chooser = dynamic_cast<VltTrackMAttr*>(made.get());
  if (!chooser || KwTrack::Activate(chooser) != 1) return 0;
  made.release();
  chooser->ShowAttrTip(view, world, items);
  chooser->Begin();
  return 1;
}

int32_t ShowAttrTipForItem(CTrHoundView& view, KwToolTip& tip, POINT screen, const _ITEMID& item) {
  VltMgr* project = view.GetMgr();
  if (!project) return 0;
  if (item.Kind == VltTrackMAttr::kShapeElementKind) {
    auto* set = dynamic_cast<TRShape*>(project->FindShape(item.LayerId, false));
    const TRShape::TRElm* e = set ? set->GetVisibleElement(item.ItemId) : nullptr;
    return e && ShowTip(view, tip, screen, DrawingElementTipText(*e), project, nullptr) == 1 ? 1 : 0;
  }
  VltLayer* layer = project->GetLayerById(uint32_t(item.LayerId));
  VltDb* db = layer ? layer->GetDb(item.Kind) : nullptr;
  if (!db) return 0;
  AttrTipOptions options;
  options.noFieldNames = db->GetKeyInt(u"AttrTipNoField", 0) == 1;
  options.maxPictures = KwGetProfileInt(u"AppEnv", u"NumOfPopupImage", 1);
  options.pictureWidth = KwGetProfileInt(u"AppEnv", u"PrevImageWidth", 300);
  return ShowTip(view, tip, screen, BuildAttrTipTable({AttrTipItem{db, item.ItemId}}, options), db, &item) == 1 ? 1 : 0;
}
