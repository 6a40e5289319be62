// The shape tool's two searches: which handle of the ready shape a press hit, and which item
// of the edit layer lies under a click in select mode. Both count in device pixels of the
// view, with tolerances given for 96 dpi and scaled by the screen's resolution.
#include <algorithm>
#include <cstdint>
#include <cmath>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "render/view/VltHitListSink.h"

namespace {

bool Within(const POINT& a, const POINT& b, double t) { return std::hypot(double(a.x - b.x), double(a.y - b.y)) <= t; }

// Inside the points' bounding box enlarged by three tolerances (left and top inclusive).
HandleHit HitBox(const std::vector<POINT>& dev, const POINT& c, double t) {
  if (dev.empty()) return {};
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const POINT& p : dev) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  const auto grow = int32_t(3 * t);
  if (c.x >= box.left - grow && c.x < box.right + grow && c.y >= box.top - grow && c.y < box.bottom + grow)
    return {HandleHit::kBody, 0};
  return {};
}

// Vertices, then midpoints from the last segment back (a closed ring's closing segment
// first), then the enlarged box.
HandleHit HitPath(const std::vector<POINT>& dev, const POINT& c, double t, bool closed) {
  for (size_t i = 0; i < dev.size(); ++i)
    if (Within(dev[i], c, t)) return {HandleHit::kVertex, int32_t(i)};
  std::vector<POINT> ring = dev;
  if (closed && !ring.empty()) ring.push_back(ring.front());
  for (size_t i = ring.size(); i-- > 1;) {
    const POINT m{(ring[i - 1].x + ring[i].x) / 2, (ring[i - 1].y + ring[i].y) / 2};
    if (Within(m, c, t)) return {HandleHit::kMidpoint, int32_t(i - 1)};
  }
  return HitBox(dev, c, t);
}

std::vector<POINT> ToDevicePoints(VltTrackView& view, const TRPointList& list) {
  std::vector<POINT> out;
  out.reserve(list.size());
  for (const _FPOINT& p : list) {
    POINT d{};
    view.WorldToDevicePt(p, d);
    out.push_back(d);
  }
  return out;
}

}  // namespace

HandleHit VltTrackDraw2::HitTestHandles(const _FPOINT& p) {
  VltTrackView* v = Services().GetActiveMapView();
  if (!shapeReady || !dialog || !v) return {};
  const double r = Dpi();
  double t = 8 * r / 96;
  POINT c{};
  if (!v->WorldToDevicePt(p, c)) return {};
  switch (GetShapeKind()) {
    case 1: {
      t = 12 * r / 96;
      if (dialog->point.iconScale > 1) t *= dialog->point.iconScale;
      POINT m{};
      v->WorldToDevicePt(dialog->point.position, m);
      return Within(m, c, t) ? HandleHit{HandleHit::kVertex, 0} : HandleHit{};
    }
    case 3: return HitPath(ToDevicePoints(*v, dialog->line.points), c, t, false);
    case 4: return HitPath(ToDevicePoints(*v, dialog->polygon.points), c, t, true);
    case 5: {
      TRPointList ring;
      VltLayer* layer = GetTargetLayer();
      MakeCirclePoints(dialog->circle.center, dialog->circle.radius, ring, 90, layer && layer->IsDegree() ? 0 : 1);
      const std::vector<POINT> dev = ToDevicePoints(*v, ring);
      if (dev.empty()) return {};
      if (Within(dev[dev.size() / 8], c, t)) return {HandleHit::kVertex, 0};
      return HitBox(dev, c, t);
    }
    case 6: {
      _FPOINT centre, click;
      if (!v->WorldToDevice(dialog->marker.center, centre) || !v->WorldToDevice(p, click)) return {};
      const double rad = dialog->marker.radius;
      const _FPOINT handle(centre.x + 0.7071 * rad, centre.y - 0.7071 * rad);
      if (std::hypot(click.x - handle.x, click.y - handle.y) <= t) return {HandleHit::kVertex, 0};
      if (std::hypot(click.x - centre.x, click.y - centre.y) <= rad) return {HandleHit::kBody, 0};
      return {};
    }
  }
  return {};
}

int32_t VltTrackDraw2::PickItem(const _FPOINT& p, VltTrackView& v, TrackTarget& target) {
  VltLayer* layer = GetTargetLayer();
  VltMgr* project = GetMgr();
  if (!layer || !project) return 0;
  const double r = Dpi();
  const _FPOINT size = v.PixelsToWorldSize(project->GetApertureSize() * r / 25.4);
  double scale = 0;
  v.GetScale(scale);
  auto search = [&](int32_t kind, uint32_t options, _ITEMID& hit) {
    VltHitList list;
    list.toleranceX = size.x;
    list.toleranceY = size.y;
    VltHitListSink sink(list);
    if (layer->FindNearest(p, kind, sink, options, scale) <= 0 || list.GetCount() <= 0) return false;
    list.SortByDistance();
    return list.GetHit(0, hit);
  };
  const auto layerId = int32_t(layer->GetId());
  _ITEMID hit{};
  if (search(4, 0, hit)) {
    target.kind = 4;
    target.layerId = layerId;
    target.itemId = hit.ItemId;
    return 4;
  }
  if (search(1, 0, hit)) {
    target.kind = 1;
    target.layerId = layerId;
    target.itemId = hit.ItemId;
    // A line that bounds a polygon on its left stands for that polygon.
    if (const VltArc* arc = layer->GetArc(hit.ItemId); arc && arc->LA > 0 && layer->GetPol(arc->LA)) {
      target.kind = 3;
      target.itemId = arc->LA;
    }
    return target.kind;
  }
  if (search(3, 0x80000000u, hit)) {
    target.kind = 3;
    target.layerId = layerId;
    target.itemId = hit.ItemId;
    return 3;
  }
  VltDb* db = layer->GetDb(4);
  const int32_t field = db ? db->FindField(u"@Circle") : -1;
  if (field < 0) return 0;
  target.kind = 4;
  target.layerId = layerId;
  target.itemId = 0;
  double best = 1e30;
  _FPOINT click;
  v.WorldToDevice(p, click);
  const int32_t count = layer->GetItemCount(4, true);
  for (int32_t id = 1; id <= count; ++id) {
    const VltPnt* pnt = layer->GetPnt(id);
    _DBFIELD_DATA ref;
    CircleRecord record;
    if (!pnt || !db->GetValueRef(field, id, ref, 10) || ref.IsNull || !record.Assign(ref.ValuePtr, CircleRecord::kSize))
      continue;
    _FPOINT at;
    v.WorldToDevice(pnt->Pos, at);
    const double d = std::hypot(at.x - click.x, at.y - click.y);
    if (record.IsMarker()) {
      if (d < record.Radius() && d < best) {
        target.itemId = id;
        target.subKind = 2;
        best = d;
      }
    } else if (DrawingGroundDistance(layer, pnt->Pos, p) < record.Radius() && d <= best) {
      target.itemId = id;
      target.subKind = 1;
      best = d;
    }
  }
  return target.itemId > 0 ? 4 : 0;
}
