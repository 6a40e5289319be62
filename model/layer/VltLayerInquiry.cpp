// Searches for the attribute inquiry across coordinate systems.
#include <cmath>

#include "model/db/VltDb.h"
#include "model/layer/VltHitSink.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerServices.h"

namespace {

// Forwards hits with their points taken back into the caller's system and reports the
// tolerance of the searched layer's system.
class ConvertingSink final : public VltHitSink {
 public:
  ConvertingSink(VltHitSink& target, double tx, double ty, CoordInfo& from, CoordInfo& to)
      : m_target(target), m_tx(tx), m_ty(ty), m_from(from), m_to(to) {}
  double ToleranceX() const override { return m_tx; }
  double ToleranceY() const override { return m_ty; }
  int32_t GetCount() const override { return m_target.GetCount(); }
  void AddHit(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) override {
    m_target.AddHit(id, distance, Back(point), extra);
  }
  bool AddNearest(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) override {
    return m_target.AddNearest(id, distance, Back(point), extra);
  }

 private:
  // The layer's point in the current system (unchanged when a conversion fails).
  _FPOINT Back(const _FPOINT& p) {
    _FPOINT ll, out;
    if (m_from.NativeToLonLat(p, ll) > 0 && m_to.LonLatToNative(ll, out) > 0) return _FPOINT(out.x, out.y, p.z);
    return p;
  }
  VltHitSink& m_target;
  double m_tx, m_ty;
  CoordInfo& m_from;
  CoordInfo& m_to;
};

bool SameSystem(const CoordInfo& a, const CoordInfo& b) {
  if (a.GetSystemKind() != b.GetSystemKind()) return false;
  if (a.IsUtm()) return a.Data().UtmZone == b.Data().UtmZone;
  if (a.Data().Type == CoordInfoData::kTypePlane) return a.Data().RectKei == b.Data().RectKei;
  return true;
}

// The owner's current layer when its system differs from the layer's, else null.
VltLayer* ForeignCurrent(VltLayer& layer) {
  VltLayerServices* services = VltLayerServicesFind();
  VltLayer* current =
      services && services->projects ? services->projects->GetCurrentLayer(layer.GetOwnerId()) : nullptr;
  return current && current != &layer && !SameSystem(*current, layer) ? current : nullptr;
}

// Runs a search in the layer's own system; false when the point cannot be converted.
template <class Search>
int32_t SearchConverted(VltLayer& layer, VltLayer& current, const _FPOINT& q, VltHitSink& hits, Search&& search) {
  _FPOINT local;
  const VltLayer& cl = current;
  const bool planeZones = cl.Data().Type == CoordInfoData::kTypePlane && layer.Data().Type == CoordInfoData::kTypePlane;
  _FPOINT ll;
  if (planeZones) {
    if (current.ToOtherZone(q, layer.Data().RectKei, local) <= 0) return 0;
  } else if (current.NativeToLonLat(q, ll) <= 0 || layer.LonLatToNative(ll, local) <= 0) {
    return 0;
  }
  local.z = q.z;
  // The tolerance in ground metres at the point, then in the layer's lengths there.
  double mx = 0, my = 0, unused = 0, tx = hits.ToleranceX(), ty = hits.ToleranceY();
  if (current.NativeLengthToMetres(hits.ToleranceX(), &mx, &unused, &q) > 0 &&
      layer.MetresToNativeLength(mx, &tx, &unused, &local) <= 0)
    tx = hits.ToleranceX();
  if (current.NativeLengthToMetres(hits.ToleranceY(), &unused, &my, &q) > 0 &&
      layer.MetresToNativeLength(my, &unused, &ty, &local) <= 0)
    ty = hits.ToleranceY();
  ConvertingSink sink(hits, std::fabs(tx), std::fabs(ty), layer, current);
  return search(local, sink);
}

}  // namespace

int32_t VltLayer::FindNearestInCurrentSystem(const _FPOINT& q, int32_t kind, VltHitSink& hits, uint32_t options,
                                             double scale) {
  VltLayer* current = ForeignCurrent(*this);
  if (!current) return FindNearest(q, kind, hits, options | 0x10000000, scale);
  const uint32_t converted = options | 0x10000000 | (kind == kVltKindPnt ? 0x08 : 0);
  return SearchConverted(*this, *current, q, hits, [&](const _FPOINT& local, VltHitSink& sink) {
    return FindNearest(local, kind, sink, converted, scale);
  });
}

int32_t VltLayer::FindPolygonsInCurrentSystem(const _FPOINT& q, VltHitSink& hits) {
  VltLayer* current = ForeignCurrent(*this);
  if (!current) return FindNearestSimple(q, kVltKindPol, hits);
  return SearchConverted(*this, *current, q, hits, [&](const _FPOINT& local, VltHitSink& sink) {
    return FindNearestSimple(local, kVltKindPol, sink);
  });
}

bool VltLayer::IsExcludedFromInquiry(int32_t kind) const {
  if (NoAttrInq) return true;
  const VltDb* table = GetDb(kind);
  return table && table->GetKeyInt(u"AttrInq", 1) == 0;
}
