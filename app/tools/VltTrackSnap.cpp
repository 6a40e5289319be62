// Point constraints and snapping of the map tools: a point forced onto a line (horizontal or
// vertical from a start, a direction, one or two directions of a shape), or replaced by a
// nearby item, vertex, line point, crossing of two lines, grid line or crossing, or image
// line. Candidates from layers in different systems are compared by ground metres.
#include <algorithm>
#include <cmath>

#include "app/tools/SnapGeometry.h"
#include "app/tools/VltSnapGrid.h"
#include "app/tools/VltSnapSources.h"
#include "app/tools/VltTrack.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "geometry/core/PointInPolygon.h"
#include "model/project/VltMgr.h"

namespace {

double Dot(const _FPOINT& u, const _FPOINT& p) { return u.x * p.x + u.y * p.y; }

// Where an arc met by the snap search lives: a project layer, or a registration of the
// wide-area vector set.
struct ArcRef {
  VltLayer* layer = nullptr;
  int32_t arcId = 0;
  bool wideArea = false;
  int32_t slot = 0, entry = 0;
};

// The best candidate of one search: ground distance, point and the item it came from.
struct SnapCandidates {
  _FPOINT p0;
  double best = 1e10;
  bool found = false;
  _FPOINT point;
  _ITEMID ref;
  bool Offer(double metres, const _FPOINT& p) {
    if (!(metres < best)) return false;
    best = metres;
    found = true;
    point = p;
    return true;
  }
};

}  // namespace

// ---- constraints ---------------------------------------------------------------------------

_FPOINT VltTrack::ConstrainByCoordInfo(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  _FPOINT out;
  VltLayer* layer = GetEditLayer();
  if (layer && layer->IsDegree()) {
    _FPOINT pa, pb, pc;
    layer->DegToTm(a, pa, -1);
    layer->DegToTm(b, pb, -1);
    layer->DegToTm(c, pc, -1);
    ProjectPointOnLine(out, pa, pb, pc);
    layer->TmToDeg(out, out, -1);
    return out;
  }
  return ProjectPointOnLine(out, a, b, c);
}

bool VltTrack::ConstrainPoint(const _FPOINT& s, _FPOINT& d, uint32_t flags) {
  d = s;
  if (!orthoOn && !angleOn && shapeMode == 0) return false;
  if (orthoOn && (flags & kConstrainOrtho)) {
    const _FPOINT& o = orthoOrigin;
    d = std::fabs(s.x - o.x) >= std::fabs(s.y - o.y) ? _FPOINT(s.x, o.y, s.z) : _FPOINT(o.x, s.y, s.z);
    return true;
  }
  if (angleOn && (flags & kConstrainAngle)) {
    _FPOINT p = s;
    VltLayer* layer = GetEditLayer();
    const bool plane = layer && layer->IsDegree();
    // The direction and its origin are kept as plane values for a layer in degrees.
    if (plane) layer->DegToTm(s, p, -1);
    const _FPOINT& u = angleDir;
    const _FPOINT& o = angleOrigin;
    const double t = Dot(u, p) - Dot(u, o);
    d = _FPOINT(o.x + u.x * t, o.y + u.y * t, s.z);
    if (plane) layer->TmToDeg(d, d, -1);
    return true;
  }
  if (shapeMode == 2 && (flags & kConstrainShape)) {
    const _FPOINT& o = shapeOrigin;
    const double e = Dot(shapeDir1, s) - Dot(shapeDir1, o);
    const double f = Dot(shapeDir2, s) - Dot(shapeDir2, o);
    const _FPOINT c1(o.x + shapeDir1.x * e, o.y + shapeDir1.y * e);
    const _FPOINT c2(o.x + shapeDir2.x * f, o.y + shapeDir2.y * f);
    const _FPOINT f1 = ConstrainByCoordInfo(c1, o, s);
    const _FPOINT f2 = ConstrainByCoordInfo(c2, o, s);
    const double d1 = std::hypot(s.x - f1.x, s.y - f1.y);
    const double d2 = std::hypot(s.x - f2.x, s.y - f2.y);
    d = d2 > d1 ? c1 : c2;
    return true;
  }
  if (shapeMode == 1 && (flags & kConstrainShape)) {
    const _FPOINT& o = shapeOrigin;
    const double e = Dot(shapeDir1, s) - Dot(shapeDir1, o);
    d = _FPOINT(o.x + shapeDir1.x * e, o.y + shapeDir1.y * e, s.z);
    return true;
  }
  return false;
}

// ---- snapping ------------------------------------------------------------------------------

bool VltTrack::SnapPoint(VltTrackView& target, _FPOINT& p, int32_t flagsIn, int32_t messageMode, _ITEMID* ref) {
  VltMgr* project = GetMgr();
  snapLayerId = 0;
  snapInBackground = 0;
  bool found = false;
  VltDispMode* mode = project ? project->GetDispMode() : nullptr;
  if (project && mode) {
    const VltSysEnv* env = project->GetSysEnv();
    const uint32_t flags = flagsIn == -1 ? (env ? env->SnapFlag : 0) : uint32_t(flagsIn);
    const bool ellipse = env && env->ApertureMode == 1;
    const _FPOINT size = GetSnapSize(target);
    found = SnapItems(*project, *mode, target, size, ellipse, p, flags, ref);

    const uint8_t backProject = mode->Block()[DispModeBlockAt::BackProject];
    if (!found && (flags & kSnapBackProjects) && (backProject & 1)) {
      for (int32_t i = 0; i < project->GetBkProjectCount() && !found; ++i) {
        VltMgr* back = project->GetBkProject(i);
        if (!back || back->GetStatus() == 0 || back->GetLayerCount() < 1) continue;
        VltDispMode* backMode = (backProject & 2) && back->GetDispMode() ? back->GetDispMode() : mode;
        // Grid snapping never reaches into a background project.
        if (SnapItems(*back, *backMode, target, size, ellipse, p, flags & ~(kSnapGridLines | kSnapGridCrossings),
                      ref))
          found = true, snapInBackground = 1;
      }
    }
    auto imageSnapped = [&] {
      if (ref) *ref = _ITEMID{};
      return true;
    };
    VltTrackServices& services = Services();
    if (!found && (flags & kSnapCurrentImage))
      if (VltLayer* layer = project->GetCurrentLayer()) {
        std::unique_ptr<VltSnapRaster> image = services.LayerSnapRaster(*layer);
        if (SnapImageLines(image.get(), p, size, ellipse)) found = imageSnapped();
      }
    if (!found && (flags & kSnapLayerImages)) {
      for (int32_t i = 0; i < project->GetLayerCount() && !found; ++i) {
        VltLayer* layer = project->GetLayerBy(i);
        _FRECT extent;
        if (!layer || !layer->GetExtent(extent)) continue;
        if (p.x < extent.minx || p.x > extent.maxx || p.y < extent.miny || p.y > extent.maxy) continue;
        std::unique_ptr<VltSnapRaster> image = services.LayerSnapRaster(*layer);
        if (SnapImageLines(image.get(), p, size, ellipse)) found = imageSnapped();
      }
    }
    if (!found && (flags & kSnapWideAreaImages) && services.SnapWideAreaRasters(*this, *project, p, size, ellipse))
      found = imageSnapped();
  }
  if (found) return true;
  if (messageMode == 2) Services().Beep();
  if (messageMode == 1 || messageMode == 2) ShowErrorMessage(u"スナップできません");
  return false;
}

bool VltTrack::SnapItems(VltMgr& project, VltDispMode& mode, VltTrackView& target, const _FPOINT& size,
                         bool ellipse, _FPOINT& p, uint32_t flags, _ITEMID* ref) {
  if (!(flags & 0x3FF)) return false;
  SnapCandidates c;
  c.p0 = p;
  const _FPOINT p0 = p;
  // Every layer is searched with the caller's reference (it may name an item to leave out);
  // the reference of the winning candidate is handed back.
  const _ITEMID callerRef = ref ? *ref : _ITEMID{};
  bool refSet = false;
  std::vector<ArcRef> arcs;
  const bool scaleCheck = mode.Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::ScaleCtrl] != 0;
  double scale = 0;
  target.GetScale(scale);
  const double searchScale = scaleCheck ? scale : 0;
  VltLayer* current = project.GetCurrentLayer();

  // One layer's nearest item and, for intersections, its nearest arc.
  auto searchLayer = [&](VltLayer& layer, uint32_t kinds, double layerScale, int32_t layerIdOnWin, ArcRef arcRef) {
    _FPOINT candidate;
    double distance = 0;
    _ITEMID found = callerRef;
    if (layer.FindSnapPoint(kinds, p0, size.x, size.y, ellipse, &candidate, &distance, ref ? &found : nullptr,
                            layerScale)) {
      double metres = distance;
      layer.NativeLengthToMetres(distance, &metres, nullptr, &p0);
      if (c.Offer(metres, candidate)) {
        snapLayerId = layerIdOnWin;
        c.ref = found;
        refSet = true;
      }
    }
    if (flags & kSnapIntersections) {
      _ITEMID fresh;
      _FPOINT onArc;
      if (layer.FindSnapPoint(kSnapOnArc, p0, size.x, size.y, ellipse, &onArc, &distance, &fresh, layerScale) &&
          fresh.Kind == kVltKindArc && fresh.ItemId > 0) {
        arcRef.arcId = fresh.ItemId;
        arcs.push_back(arcRef);
      }
    }
  };

  // The grid of the display mode, made for this one search.
  if ((flags & (kSnapGridLines | kSnapGridCrossings))) {
    VltLayer grid;
    if (current) {
      CoordInfoData data;
      grid.SetCoordParam(current->GetCoordParam(data));
    }
    if (AddGrid(grid, mode, project, target) && (grid.HasArcs() || grid.HasPnts())) {
      const uint32_t kinds = ((flags & kSnapGridLines) ? uint32_t(kSnapOnArc) : 0u) |
                             ((flags & kSnapGridCrossings) ? uint32_t(kSnapPoints) : 0u);
      _FPOINT candidate;
      double distance = 0;
      _ITEMID found = callerRef;
      if (grid.FindSnapPoint(kinds, p0, size.x, size.y, ellipse, &candidate, &distance, ref ? &found : nullptr, 0)) {
        double metres = distance;
        (current ? static_cast<CoordInfo&>(*current) : static_cast<CoordInfo&>(grid))
            .NativeLengthToMetres(distance, &metres, nullptr, &p0);
        if (c.Offer(metres, candidate)) {
          snapLayerId = 0;
          c.ref = found;
          refSet = true;
        }
      }
    }
  }

  if (flags & 0xFF) {
    if (current && (flags & (kSnapAllLayers | kSnapCurrentLayer)))
      searchLayer(*current, flags, searchScale, int32_t(current->GetId()), ArcRef{current});
    bool firstPassed = false;
    for (int32_t i = 0; i < project.GetLayerCount(); ++i) {
      VltLayer* layer = project.GetLayerBy(i);
      if (!layer || (current && layer->GetId() == current->GetId())) continue;
      if (layer->GetStatus() == 0 || (scaleCheck && !layer->IsVisibleAtScale(scale))) continue;
      const bool first = !firstPassed;
      firstPassed = true;
      const bool search = first ? (flags & (kSnapAllLayers | kSnapFirstOtherLayer | kSnapOtherLayers)) != 0
                                : (flags & (kSnapAllLayers | kSnapOtherLayers)) != 0;
      if (search) searchLayer(*layer, flags, searchScale, int32_t(layer->GetId()), ArcRef{layer});
    }
  }

  // The wide-area vector layers, from the last slot and registration to the first.
  VltSnapWideAreaLines* wide = (flags & kSnapWideAreaLines) && mode.Block()[DispModeBlockAt::WaLine]
                                   ? Services().GetWideAreaLines(project)
                                   : nullptr;
  if (wide) {
    auto overlaps = [&](const _FRECT& e) {
      return e.minx <= p0.x + std::fabs(size.x) && e.maxx >= p0.x - std::fabs(size.x) &&
             e.miny <= p0.y + std::fabs(size.y) && e.maxy >= p0.y - std::fabs(size.y);
    };
    for (int32_t slot = wide->GetSlotCount() - 1; slot >= 0; --slot) {
      if (wide->GetEntryCount(slot) <= 0) continue;
      const KwString bound = wide->GetBoundLayerName(slot);
      VltLayer* boundLayer = bound.empty() ? nullptr : project.FindLayerByName(bound.c_str());
      if (boundLayer) {
        if (boundLayer->GetStatus() == 0 || boundLayer->NoAttrInq || (scaleCheck && !boundLayer->IsVisibleAtScale(scale)))
          continue;
      } else if (wide->GetSlotStatus(slot) == 0 || (wide->GetSlotOptions(slot) & 1) ||
                 (scaleCheck && !wide->GetSlotScale(slot).IsVisibleAt(scale))) {
        continue;
      }
      for (int32_t entry = wide->GetEntryCount(slot) - 1; entry >= 0; --entry) {
        if (!wide->IsEntryEnabled(slot, entry)) continue;
        const KwString source = wide->GetEntrySourceName(slot, entry);
        if (!source.empty() && source[0] == u'$') continue;
        if (scaleCheck && !wide->GetEntryScale(slot, entry).IsVisibleAt(scale)) continue;
        _FRECT extent;
        if (!wide->GetEntryExtent(slot, entry, extent) || !overlaps(extent)) continue;
        VltLayer* layer = wide->LoadLayer(slot, entry);
        if (!layer || !layer->GetExtent(extent) || !overlaps(extent)) continue;
        searchLayer(*layer, flags, searchScale, 0, ArcRef{layer, 0, true, slot, entry});
      }
    }
  }

  // Crossings of the arcs met in different layers. Only crossings inside the snap area count:
  // two lines that merely pass near the cursor may meet far away.
  for (size_t i = 0; arcs.size() > 1 && i < arcs.size(); ++i)
    for (size_t j = i + 1; j < arcs.size(); ++j) {
      const VltArc* a = arcs[i].layer->GetArc(arcs[i].arcId);
      const VltArc* b = arcs[j].layer->GetArc(arcs[j].arcId);
      if (!a || !b) continue;
      std::vector<_FPOINT> crossings;
      if (!PolylineIntersections(a->Points, a->PointCount, b->Points, b->PointCount, crossings)) continue;
      for (const _FPOINT& x : crossings) {
        if (std::fabs(x.x - p0.x) > std::fabs(size.x) || std::fabs(x.y - p0.y) > std::fabs(size.y)) continue;
        double metres = std::hypot(p0.x - x.x, p0.y - x.y);
        if (arcs[j].layer->IsDegree()) arcs[j].layer->DegLengthToMetresAxis(metres, &metres, true);
        if (c.Offer(metres, x)) {
          snapLayerId = 0;
          c.ref = _ITEMID{};
          refSet = true;
        }
      }
    }

  if (!c.found) return false;
  p = c.point;
  if (ref && refSet) *ref = c.ref;
  return true;
}

bool VltTrack::SnapImageLines(VltSnapRaster* image, _FPOINT& p, const _FPOINT& size, bool ellipse) {
  if (!image || image->GetBitCount() != 1) return false;
  int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  image->WorldToPixel(_FPOINT(p.x - size.x, p.y + size.y), c0, r0);
  image->WorldToPixel(_FPOINT(p.x + size.x, p.y - size.y), c1, r1);
  const int32_t left = std::max(0, std::min(c0, c1) - 10);
  const int32_t top = std::max(0, std::min(r0, r1) - 10);
  const int32_t right = std::min(image->GetWidth() - 1, std::max(c0, c1) + 10);
  const int32_t bottom = std::min(image->GetHeight() - 1, std::max(r0, r1) + 10);
  if (right < left || bottom < top) return false;
  std::unique_ptr<VltSnapRaster> crop = image->Crop(left, top, right, bottom);
  if (!crop) return false;
  crop->Thin(crop->GetHeight() + 16);
  std::unique_ptr<VltLayer> traced = crop->TraceToLayer(0x2000, 0.3, 0.3, 0.3);
  if (!traced) return false;
  _FPOINT found;
  double distance = 0;
  if (!traced->FindSnapPoint(kSnapOnArc, p, size.x, size.y, ellipse, &found, &distance, nullptr, 0)) return false;
  p = found;
  return true;
}
