#include "model/eshape/VltEShape.h"

#include <algorithm>
#include <limits>
#include <new>

#include "foundation/KwIdRegistry.h"
#include "model/base/VltKeptObject.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapeElmLine.h"
#include "model/eshape/VltEShapeGroup.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/eshape/VltEShapeText.h"
#include "model/layer/VltLayer.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

struct EShapeServices {
  VltEShapeProjectHook* project = nullptr;
};

EShapeServices* Services() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<EShapeServices>() : nullptr;
}

KwIdRegistry* Registry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::VltEShape) : nullptr;
}

// Converts the stored points of the element kinds the painter draws from one system into
// another, through longitude and latitude; a point that cannot be converted stays.
void ConvertPoints(VltEShapeElm& elm, CoordInfo& from, CoordInfo& to) {
  auto convert = [&](_FPOINT& p) {
    _FPOINT ll, out;
    if (from.NativeToLonLat(p, ll) && to.LonLatToNative(ll, out)) p = out;
  };
  if (elm.IsPolyline() || elm.IsPolylineAlt() || elm.IsPolygon()) {
    if (auto* line = dynamic_cast<VltEShapeElmLine*>(&elm))
      for (_FPOINT& p : line->points) convert(p);
  } else if (elm.IsEllipse()) {
    if (auto* ellipse = dynamic_cast<VltEShapeEllipse*>(&elm))
      for (_FPOINT& p : ellipse->pts) convert(p);
  } else if (elm.IsText()) {
    if (auto* text = dynamic_cast<VltEShapeText*>(&elm)) convert(text->pos);
  } else if (elm.IsPoint()) {
    if (auto* point = dynamic_cast<VltEShapePoint*>(&elm)) convert(point->pos);
  }
}

}  // namespace

void VltEShapeSetProjectHook(VltEShapeProjectHook* hook) {
  if (EShapeServices* s = Services()) s->project = hook;
}

VltEShapeProjectHook* VltEShapeGetProjectHook() {
  EShapeServices* s = Services();
  return s ? s->project : nullptr;
}

void VltEShapeStartup(Runtime&) {
  VltRegisterHandoff(u"VltEShape", [] { return std::unique_ptr<VltBase>(new VltEShape()); });
}

// ---- construction and identity ---------------------------------------------------------

VltEShape::VltEShape() {
  if (KwIdRegistry* registry = Registry()) VltBase::SetId(registry->Register(this));
  SetName(KwFormat(u"EShape-%d", int32_t(GetId())).c_str());
  SetCoordType(CoordInfoData::kTypePlane);
  SetJGD(CoordInfoData::kDatumJgd2000);
  auto first = std::make_unique<EShapeLayer>();
  first->title = u"default";
  m_layers.push_back(std::move(first));
  SetModified(0);
}

VltEShape::~VltEShape() {
  if (KwIdRegistry* registry = Registry()) registry->Unregister(this);
}

VltEShape* VltEShape::FromId(uint32_t id) {
  KwIdRegistry* registry = Registry();
  return registry ? static_cast<VltEShape*>(static_cast<VltBase*>(registry->Find(id))) : nullptr;
}

void VltEShape::SetOwner(const VltBase* owner) {
  VltBase::SetOwner(owner);
  if (owner) AdoptOwnerCoordinates();
}

// ---- the element table -------------------------------------------------------------------

int VltEShape::Reserve(int32_t n) {
  const int64_t count = m_count, capacity = int64_t(m_slots.size());
  if (count + n < capacity) return 1;
  // A large step first, then the least that will do.
  for (const int64_t wanted : {int64_t(n) + count + capacity + 256, int64_t(n) + count + 4}) {
    if (wanted <= capacity || wanted > std::numeric_limits<int32_t>::max()) continue;
    try {
      m_slots.resize(size_t(wanted));
      return 1;
    } catch (const std::bad_alloc&) {
    }
  }
  return 0;
}

VltEShapeElm* VltEShape::GetElm(int32_t id) const {
  if (id < 1 || id > m_count) return nullptr;
  VltEShapeElm* elm = m_slots[size_t(id)].get();
  return elm && elm->Type != 0 ? elm : nullptr;
}

std::unique_ptr<VltEShapeElm>* VltEShape::GetElmSlot(int32_t id) {
  if (id <= 0 || id >= GetCapacity()) return nullptr;
  EndRead();
  return &m_slots[size_t(id)];
}

int VltEShape::PutElm(int32_t id, std::unique_ptr<VltEShapeElm> elm) {
  std::unique_ptr<VltEShapeElm>* slot = GetElmSlot(id);
  if (!slot) return 0;
  *slot = std::move(elm);
  m_count = std::max(m_count, id);
  return 1;
}

int32_t VltEShape::FindElmByUid(uint64_t uid) const {
  if (m_readUids) {
    auto it = m_readUids->find(uid);
    return it == m_readUids->end() ? 0 : it->second;
  }
  for (int32_t id = 1; id <= m_count; ++id)
    if (const VltEShapeElm* elm = m_slots[size_t(id)].get(); elm && elm->uID == uid) return id;
  return 0;
}

int32_t VltEShape::AddElm(std::unique_ptr<VltEShapeElm>&& elm) {
  if (!elm || !Reserve(1)) return 0;
  EndRead();
  elm->Recalc();
  m_slots[size_t(++m_count)] = std::move(elm);
  return m_count;
}

void VltEShape::AppendRead(std::unique_ptr<VltEShapeElm> elm) {
  const uint64_t uid = elm->uID;
  std::unique_ptr<std::unordered_map<uint64_t, int32_t>> index = std::move(m_readUids);
  const int32_t id = AddElm(std::move(elm));
  m_readUids = std::move(index);
  if (id > 0 && m_readUids) m_readUids->emplace(uid, id);
}

int VltEShape::DeleteElm(int32_t id, std::unique_ptr<VltEShapeElm>* taken) {
  if (id < 1 || id > m_count) return 0;
  EndRead();
  if (taken)
    *taken = std::move(m_slots[size_t(id)]);
  else
    m_slots[size_t(id)].reset();
  SetModified(1);
  return 1;
}

int VltEShape::GetElmExtent(int32_t id, _FRECT* rect) const {
  VltEShapeElm* elm = GetElm(id);
  return elm ? elm->GetExtent(rect) : 0;
}

int VltEShape::MoveElm(int32_t from, int32_t to) {
  if (from <= 0 || from > m_count) return 0;
  if (to < 0 || to > m_count) to = m_count;
  if (to == 0) to = 1;
  if (from == to) return 0;
  EndRead();
  // Where each old id goes: `from` to `to`, the ids between one step towards `from`.
  std::vector<int32_t> newId(size_t(m_count) + 1);
  for (int32_t i = 0; i <= m_count; ++i) newId[size_t(i)] = i;
  newId[size_t(from)] = to;
  if (from < to) {
    for (int32_t i = from + 1; i <= to; ++i) newId[size_t(i)] = i - 1;
    std::rotate(m_slots.begin() + from, m_slots.begin() + from + 1, m_slots.begin() + to + 1);
  } else {
    for (int32_t i = to; i < from; ++i) newId[size_t(i)] = i + 1;
    std::rotate(m_slots.begin() + to, m_slots.begin() + from, m_slots.begin() + from + 1);
  }
  auto renumber = [&](int32_t& id) {
    if (id >= 0 && id <= m_count) id = newId[size_t(id)];
  };
  for (int32_t id = 1; id <= m_count; ++id) {
    VltEShapeElm* elm = GetElm(id);
    if (!elm) continue;
    if (auto* group = dynamic_cast<VltEShapeGroup*>(elm))
      for (int32_t& m : group->members) renumber(m);
    renumber(elm->Par);
  }
  RecordMoveUndo(from, to);
  SetModified(1);
  return 1;
}

int VltEShape::RecordMoveUndo(int32_t from, int32_t to) {
  VltEShapeProjectHook* hook = VltEShapeGetProjectHook();
  if (!hook || GetOwnerId() == 0) return 0;
  return hook->RecordMove(GetOwnerId(), int32_t(GetId()), from, to);
}

// ---- sub-layers --------------------------------------------------------------------------

EShapeLayer* VltEShape::GetLayer(int32_t index) const {
  return index >= 0 && index < GetLayerCount() ? m_layers[size_t(index)].get() : nullptr;
}

EShapeLayer* VltEShape::FindLayer(int32_t id) const {
  for (const auto& layer : m_layers)
    if (layer->id == uint32_t(id)) return layer.get();
  return nullptr;
}

EShapeLayer* VltEShape::AddLayerNamed(int32_t id, const char16_t* title) {
  if (!title) return nullptr;
  auto layer = std::make_unique<EShapeLayer>();
  layer->id = uint32_t(id);
  layer->title = title;
  return AddLayer(std::move(layer));
}

EShapeLayer* VltEShape::AddLayer(std::unique_ptr<EShapeLayer> layer) {
  if (!layer) return nullptr;
  m_layers.push_back(std::move(layer));
  SetModified(1);
  return m_layers.back().get();
}

EShapeLayer* VltEShape::MergeLayerSettings(const EShapeLayer& read) {
  EShapeLayer* target = nullptr;
  uint32_t largest = 0;
  for (const auto& layer : m_layers) {
    if (layer->title == read.title) {
      target = layer.get();
      break;
    }
    largest = std::max(largest, layer->id);
  }
  if (!target) target = AddLayerNamed(int32_t(largest + 1), read.title.c_str());
  target->line = read.line;
  target->fill = read.fill;
  target->text = read.text;
  target->point = read.point;
  target->refScale = read.refScale;
  target->status = read.status;
  target->keys = read.keys;
  return target;
}

// ---- the owner project -------------------------------------------------------------------

VltLayer* VltEShape::GetOwnerCurrentLayer() const {
  VltEShapeProjectHook* hook = VltEShapeGetProjectHook();
  return hook && GetOwnerId() ? hook->GetCurrentLayer(GetOwnerId()) : nullptr;
}

RenderParams* VltEShape::GetRenderParams() const {
  VltEShapeProjectHook* hook = VltEShapeGetProjectHook();
  if (!hook) return nullptr;
  const KwString name = GetName();
  for (const uint32_t project : {GetOwnerId(), hook->GetSystemProjectId()}) {
    if (project == 0) continue;
    for (KwStringView wanted : {KwStringView(name), KwStringView(u"EShape")})
      if (RenderParams* params = hook->FindRenderParamsByName(project, wanted)) return params;
  }
  return nullptr;
}

void VltEShape::AdoptOwnerCoordinates() {
  if (VltLayer* current = GetOwnerCurrentLayer()) {
    if (current->GetSystemKind() != GetSystemKind())
      for (int32_t id = 1; id <= m_count; ++id)
        if (VltEShapeElm* elm = GetElm(id)) ConvertPoints(*elm, *this, *current);
    CoordInfoData data;
    SetCoordParam(current->GetCoordParam(data));
  }
  for (int32_t id = 1; id <= m_count; ++id) {
    VltEShapeElm* elm = GetElm(id);
    if (!elm) continue;
    elm->Recalc();
    if (auto* group = dynamic_cast<VltEShapeGroup*>(elm)) {
      group->members.Vector().erase(std::remove(group->members.begin(), group->members.end(), id),
                                    group->members.end());
      group->layerId = int32_t(GetId());
    }
  }
}

bool VltEShape::HasContent() const {
  if (GetLayerCount() > 1) return true;
  for (int32_t id = 1; id <= m_count; ++id)
    if (GetElm(id)) return true;
  return false;
}
