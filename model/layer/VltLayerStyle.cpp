// Which rendering-parameter set draws an item kind and which fields carry its style code.
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerRenderHooks.h"

VltLayerRenderHooks* VltLayerRenderHooksFind() {
  VltLayerServices* services = VltLayerServicesFind();
  return services ? services->render : nullptr;
}

const RenderParams* VltLayer::GetRenderParams(int32_t kind) const {
  if (kind < kVltKindArc || kind > kVltKindPnt) return nullptr;
  VltLayerRenderHooks* hooks = VltLayerRenderHooksFind();
  const KwString* name = GetRenderName(kind);
  if (!hooks || !name) return nullptr;
  if (GetOwnerId() != 0)
    if (const RenderParams* found = hooks->FindRenderParams(GetOwnerId(), *name)) return found;
  return hooks->FindRenderParams(0, *name);
}

namespace {
enum : int32_t { kClassInteger = 1, kClassReal = 4, kClassColour = 12, kClassSub14 = 14 };
enum : int32_t { kOutKey = 0, kOutReal = 1, kOutColour = 2, kOutSub14 = 3 };

int32_t SubKeySlot(int32_t storageClass) {
  switch (storageClass) {
    case kClassReal:
      return kOutReal;
    case kClassColour:
      return kOutColour;
    case kClassSub14:
      return kOutSub14;
    default:
      return -1;
  }
}
}  // namespace

int VltLayer::GetRenderKeyFields(int32_t kind, int32_t out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = -1;
  VltDb* db = VltItemTypeToIndex(kind) < 0 ? nullptr : GetDb(kind);
  if (!db) return 0;
  const int32_t n = db->GetFieldCount();
  std::vector<int32_t> state(size_t(n), 0), cls(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    const VltDbField* f = db->GetField(i);
    if (!f) continue;
    state[size_t(i)] = (f->RenderKey ? 1 : 0) + (f->RenderSubKey ? 2 : 0);
    cls[size_t(i)] = db->GetFieldType(i, true, 10);
  }
  // First pass: integer key fields and sub-key fields of their proper classes; later
  // fields replace earlier ones.
  for (int32_t i = 0; i < n; ++i) {
    int32_t& st = state[size_t(i)];
    if (st == 1 && cls[size_t(i)] == kClassInteger) {
      out[kOutKey] = i;
      st = 0;
    } else if (st == 2) {
      const int32_t slot = SubKeySlot(cls[size_t(i)]);
      if (slot >= 0) {
        out[slot] = i;
        st = 0;
      }
    }
  }
  // Second pass fills only what is still open: a real key field, then any leftover field
  // of a sub-key class.
  for (int32_t i = 0; i < n; ++i) {
    int32_t& st = state[size_t(i)];
    if (st == 1 && cls[size_t(i)] == kClassReal && out[kOutKey] < 0) {
      out[kOutKey] = i;
      st = 0;
    }
    if (st != 0) {
      const int32_t slot = SubKeySlot(cls[size_t(i)]);
      if (slot >= 0 && out[slot] < 0) {
        out[slot] = i;
        st = 0;
      }
    }
  }
  return 1;
}

namespace {
constexpr int32_t kMaxStyleEntries = 100;

int StyleVisibleAt(VltDb& db, int32_t record, int32_t keyField, const RenderParams* params, double scale, bool arcs) {
  if (scale <= 0 || !params || keyField < 0) return 1;
  VltLayerRenderHooks* hooks = VltLayerRenderHooksFind();
  if (!hooks) return 1;
  _DBFIELD_DATA ref;
  const int32_t code = db.GetValueRef(keyField, record, ref, 10) && ref.ValuePtr ? db.GetInt(keyField, record) : 1;
  ScaleDispControl found[kMaxStyleEntries];
  const int32_t n = arcs ? hooks->FindArcPens(*params, code, found, kMaxStyleEntries)
                         : hooks->FindPntPats(*params, code, found, kMaxStyleEntries);
  if (n <= 0) return 1;
  for (int32_t i = 0; i < std::min(n, kMaxStyleEntries); ++i)
    if (found[i].IsVisibleAt(scale)) return 1;
  return 0;
}
}  // namespace

int IsArcPenVisibleAt(VltDb& db, int32_t record, int32_t keyField, const RenderParams* params, double scale) {
  return StyleVisibleAt(db, record, keyField, params, scale, true);
}

int IsPntPatVisibleAt(VltDb& db, int32_t record, int32_t keyField, const RenderParams* params, double scale) {
  return StyleVisibleAt(db, record, keyField, params, scale, false);
}
