#include "model/project/undo/VltUndoMgr.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <type_traits>

#include "foundation/KwProfile.h"
#include "model/base/VltBase.h"
#include "model/db/VltDb.h"
#include "model/eshape/VltEShape.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/Runtime.h"

namespace {

static_assert(std::is_trivially_copyable_v<VltNode> && std::is_trivially_copyable_v<VltArc> &&
              std::is_trivially_copyable_v<VltPol> && std::is_trivially_copyable_v<VltPnt> &&
              std::is_trivially_copyable_v<VltNrmPnt> && std::is_trivially_copyable_v<VltUnion>);

constexpr size_t kHeadSize = sizeof(_UNDOHDR);
static_assert(kHeadSize == 24);

// Item codes of model event 35.
constexpr int32_t kEventArc = 1, kEventPol = 3, kEventPnt = 4;

struct UndoServices {
  VltUndoShapeLink* shapes = nullptr;
};

UndoServices* Services() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<UndoServices>() : nullptr;
}

// A list of `count` entries of T that follows a record in the payload; null when the
// payload is too short for it.
template <class T>
const T* ListAt(const uint8_t* payload, size_t size, size_t offset, int64_t count) {
  if (count < 0 || offset > size || uint64_t(count) > (size - offset) / sizeof(T)) return nullptr;
  return reinterpret_cast<const T*>(payload + offset);
}

// A fresh copy of a stored list, or null when it is empty or cannot be allocated.
template <class T>
T* NewList(const uint8_t* payload, size_t size, size_t& offset, int32_t& count) {
  const T* from = ListAt<T>(payload, size, offset, count);
  if (!from || count == 0) {
    if (!from) count = 0;
    return nullptr;
  }
  T* list = static_cast<T*>(VltLayer::AllocBlock(sizeof(T) * size_t(count)));
  if (!list) {
    count = 0;
    return nullptr;
  }
  std::memcpy(list, from, sizeof(T) * size_t(count));
  offset += sizeof(T) * size_t(count);
  return list;
}

template <class T>
T ReadRecord(const uint8_t* payload) {
  T record;
  std::memcpy(static_cast<void*>(&record), payload, sizeof(T));
  return record;
}

int64_t LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return int64_t(timegm(&local));
}

}  // namespace

VltUndoShapeLink* VltUndoSetShapeLink(VltUndoShapeLink* link) {
  UndoServices* services = Services();
  if (!services) return nullptr;
  VltUndoShapeLink* previous = services->shapes;
  services->shapes = link;
  return previous;
}

VltUndoShapeLink* VltUndoGetShapeLink() {
  UndoServices* services = Services();
  return services ? services->shapes : nullptr;
}

VltUndoMgr::VltUndoMgr(VltMgr* project) : m_project(project) { Reset(); }

VltUndoMgr::~VltUndoMgr() = default;

void VltUndoMgr::Reset() {
  std::vector<uint8_t>().swap(m_buffer);
  m_steps.clear();
  m_used = 0;
  m_on = true;
  // The settings come from a hand-edited file: keep them to sizes a history can hold.
  const int32_t mib = KwGetProfileInt(u"SystemEnvMgr", u"UndoVecSize", 16);
  const int32_t steps = KwGetProfileInt(u"SystemEnvMgr", u"UndoVecNum", 50);
  m_byteLimit = int64_t(std::clamp(mib, kMinSizeMiB, kMaxSizeMiB)) * kMiB;
  m_stepLimit = std::clamp(steps, kMinSteps, kMaxSteps);
}

// ---- steps ---------------------------------------------------------------------------------

void VltUndoMgr::Trim() {
  if (m_steps.empty()) return;
  if (m_used <= m_byteLimit && int64_t(m_steps.size()) < m_stepLimit) return;
  if (m_steps.size() == 1) {
    m_used = 0;
    m_steps.clear();
    return;
  }
  const int64_t s = m_steps[1].start;
  std::memmove(m_buffer.data(), m_buffer.data() + s, size_t(m_used - s));
  m_steps.erase(m_steps.begin());
  for (UndoInfo& step : m_steps) step.start -= s;
  m_used -= s;
}

bool VltUndoMgr::BeginStep(const UndoInfo* info) {
  if (!m_on) return false;
  Trim();
  UndoInfo step = info ? *info : UndoInfo();
  step.start = m_used;
  m_steps.push_back(std::move(step));
  return true;
}

bool VltUndoMgr::PopStep(UndoInfo* out) {
  if (m_steps.empty()) return false;
  if (out) *out = m_steps.back();
  m_steps.pop_back();
  return true;
}

bool VltUndoMgr::GetLastTitle(KwString* out) const {
  if (m_steps.empty()) return false;
  if (out) *out = m_steps.back().title;
  return true;
}

// ---- appending -----------------------------------------------------------------------------

bool VltUndoMgr::AppendParts(_UNDOHDR head, const std::vector<std::pair<const void*, size_t>>& parts) {
  if (!m_on) return false;
  uint64_t total = kHeadSize;
  for (const auto& part : parts) total += part.second;
  if (total > uint64_t(std::numeric_limits<int32_t>::max())) return false;  // no size field holds it
  head.size = int32_t(total);
  const int64_t needed = m_used + int64_t(total);
  if (needed >= int64_t(m_buffer.size())) {
    try {
      m_buffer.resize(size_t(needed + kGrowStep));
    } catch (const std::bad_alloc&) {
      m_on = false;
      return false;
    } catch (const std::length_error&) {
      m_on = false;
      return false;
    }
  }
  uint8_t* at = m_buffer.data() + m_used;
  std::memcpy(at, &head, kHeadSize);
  at += kHeadSize;
  for (const auto& part : parts) {
    if (part.second) std::memcpy(at, part.first, part.second);
    at += part.second;
  }
  m_used = needed;
  return true;
}

bool VltUndoMgr::Append(const _UNDOHDR& head, const void* payload, size_t size) {
  return AppendParts(head, {{payload, size}});
}

VltLayer* VltUndoMgr::FindLayer(int32_t layerId) const {
  return m_project && layerId > 0 ? m_project->GetLayerById(uint32_t(layerId)) : nullptr;
}

// ---- recording -----------------------------------------------------------------------------

namespace {

void RaiseItemEvent(VltLayer& layer, const VltMgr* project, int32_t code, int32_t id) {
  if (layer.GetUserValue() & 1)
    NotifyModelEvent35(int32_t(layer.GetId()), project ? int32_t(project->GetId()) : 0, code, id);
}

}  // namespace

bool VltUndoMgr::SaveNode(int32_t layerId, int32_t nodeId) {
  if (!m_on) return false;
  VltLayer* layer = FindLayer(layerId);
  VltNode* node = layer ? layer->GetNode(nodeId, true) : nullptr;
  if (!node) return false;
  VltNode copy = *node;
  copy.Arcs = nullptr;
  if (!node->Arcs || node->ArcCount < 0) copy.ArcCount = 0;
  const size_t listBytes = node->IsLive() ? sizeof(int32_t) * size_t(copy.ArcCount) : 0;
  return AppendParts({kUndoNode, layerId, 0, nodeId, 0, 0}, {{&copy, sizeof copy}, {node->Arcs, listBytes}});
}

bool VltUndoMgr::SaveArc(int32_t layerId, int32_t arcId) {
  if (!m_on || arcId <= 0) return false;
  VltLayer* layer = FindLayer(layerId);
  VltArc* arc = layer ? layer->GetArc(arcId, true) : nullptr;
  if (!arc) return false;
  RaiseItemEvent(*layer, m_project, kEventArc, arcId);
  VltArc copy = *arc;
  copy.Points = nullptr;
  if (!arc->Points || arc->PointCount < 0) copy.PointCount = 0;
  if (!arc->IsLive()) return Append({kUndoArc, layerId, 0, arcId, 0, 0}, &copy, sizeof copy);
  std::vector<uint8_t> curve;
  if (const ArcCurve* c = layer->GetArcCurves().Find(arcId)) {
    curve.resize(c->GetBlockSize());
    curve.resize(c->ToBlock(curve.data()));
  }
  const int32_t curveLength = int32_t(curve.size());
  return AppendParts({kUndoArc, layerId, 0, arcId, 0, 0}, {{&copy, sizeof copy},
                                                          {arc->Points, sizeof(_FPOINT) * size_t(copy.PointCount)},
                                                          {&curveLength, sizeof curveLength},
                                                          {curve.data(), curve.size()}});
}

bool VltUndoMgr::SavePnt(int32_t layerId, int32_t pntId) {
  if (!m_on) return false;
  VltLayer* layer = FindLayer(layerId);
  VltPnt* pnt = layer ? layer->GetPnt(pntId, true) : nullptr;
  if (!pnt) return false;
  RaiseItemEvent(*layer, m_project, kEventPnt, pntId);
  return Append({kUndoPnt, layerId, 0, pntId, 0, 0}, pnt, sizeof *pnt);
}

bool VltUndoMgr::SaveNrmPnt(int32_t layerId, int32_t nrmPntId) {
  if (!m_on) return false;
  VltLayer* layer = FindLayer(layerId);
  VltNrmPnt* point = layer ? layer->GetNrmPnt(nrmPntId, true) : nullptr;
  if (!point) return false;
  return Append({kUndoNrmPnt, layerId, 0, nrmPntId, 0, 0}, point, sizeof *point);
}

bool VltUndoMgr::SavePol(int32_t layerId, int32_t polId) {
  if (!m_on) return false;
  VltLayer* layer = FindLayer(layerId);
  VltPol* pol = layer ? layer->GetPol(polId, true) : nullptr;
  if (!pol) return false;
  RaiseItemEvent(*layer, m_project, kEventPol, polId);
  VltPol copy = *pol;
  copy.PBA = nullptr;
  copy.PCH = nullptr;
  if (!pol->PBA || pol->PBACount < 0) copy.PBACount = 0;
  if (!pol->PCH || pol->PCHCount < 0) copy.PCHCount = 0;
  const bool live = pol->IsLive();
  const size_t boundary = live ? sizeof(int32_t) * size_t(copy.PBACount) : 0;
  const size_t children = live || polId == 0 ? sizeof(int32_t) * size_t(copy.PCHCount) : 0;
  return AppendParts({kUndoPol, layerId, 0, polId, 0, 0},
                     {{&copy, sizeof copy}, {pol->PBA, boundary}, {pol->PCH, children}});
}

bool VltUndoMgr::SaveUnion(int32_t layerId, int32_t memberKind, int32_t unionId) {
  if (!m_on) return false;
  VltLayer* layer = FindLayer(layerId);
  VltUnion* u = layer ? layer->GetUnion(memberKind, unionId, true) : nullptr;
  if (!u) return false;
  VltUnion copy = *u;
  copy.Members = nullptr;
  if (!u->Members || u->MemberCount < 0) copy.MemberCount = 0;
  const size_t listBytes = u->IsLive() ? sizeof(int32_t) * size_t(copy.MemberCount) : 0;
  return AppendParts({kUndoUnion, layerId, memberKind, unionId, 0, 0},
                     {{&copy, sizeof copy}, {u->Members, listBytes}});
}

bool VltUndoMgr::SaveQShapeElm(int32_t index) {
  if (!m_on || !m_project) return false;
  VltUndoShapeLink* link = VltUndoGetShapeLink();
  if (!link) return false;
  int32_t type = 0;
  std::vector<uint8_t> bytes;
  if (!link->GetQShapeElement(*m_project, index, type, bytes)) {
    type = 0;
    bytes.clear();
  }
  return Append({kUndoQShapeElm, type, 0, index, 0, 0}, bytes.data(), bytes.size());
}

namespace {

VltDb* FindRecordDb(int32_t objectId, int32_t itemKind) {
  if (objectId <= 0) return nullptr;
  if (itemKind == 0) return VltDb::FromId(uint32_t(objectId));
  VltLayer* layer = VltLayer::FromId(uint32_t(objectId));
  return layer ? layer->GetDb(itemKind) : nullptr;
}

}  // namespace

bool VltUndoMgr::SaveDbRecord(int32_t objectId, int32_t itemKind, int32_t record,
                              const std::vector<int32_t>* fields) {
  if (!m_on) return false;
  VltDb* db = nullptr;
  if (itemKind == 0) {
    db = FindRecordDb(objectId, 0);
  } else if (VltLayer* layer = FindLayer(objectId)) {
    db = layer->GetDb(itemKind);
  }
  if (!db) return false;
  std::unique_ptr<std::vector<uint8_t>> block = db->GetExtRecordList(record, fields);
  if (!block || block->empty()) return false;
  return Append({kUndoDbRecord, objectId, itemKind, record, 0, 0}, block->data(), block->size());
}

namespace {

VltEShape* FindEShape(int32_t eshapeId) { return eshapeId > 0 ? VltEShape::FromId(uint32_t(eshapeId)) : nullptr; }

// The element in a slot of the layer (of any type), or null.
VltEShapeElm* EShapeSlotElm(VltEShape& layer, int32_t id) {
  std::unique_ptr<VltEShapeElm>* slot = id <= layer.GetElmCount() ? layer.GetElmSlot(id) : nullptr;
  return slot ? slot->get() : nullptr;
}

std::vector<uint8_t> MemBytes(const CMemFile& file) {
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

}  // namespace

bool VltUndoMgr::SaveEShapeHead(int32_t eshapeId, int32_t id) {
  if (!m_on) return false;
  VltEShape* layer = FindEShape(eshapeId);
  VltEShapeElm* elm = layer ? layer->GetElm(id) : nullptr;
  if (!elm) return false;
  CMemFile file;
  if (!elm->WriteBinary(file)) return false;
  const std::vector<uint8_t> bytes = MemBytes(file);
  return Append({kUndoEShapeHead, eshapeId, 0, id, 0, 0}, bytes.data(), bytes.size());
}

bool VltUndoMgr::SaveEShapeElm(int32_t eshapeId, int32_t id) {
  if (!m_on) return false;
  VltEShape* layer = FindEShape(eshapeId);
  VltEShapeElm* elm = layer ? EShapeSlotElm(*layer, id) : nullptr;
  if (!elm) return false;
  CMemFile file;
  if (!elm->Write(file)) return false;
  const std::vector<uint8_t> bytes = MemBytes(file);
  return Append({kUndoEShapeElm, eshapeId, 0, id, 0, 0}, bytes.data(), bytes.size());
}

bool VltUndoMgr::SaveEShapeElmAdded(int32_t eshapeId, int32_t id) {
  if (!m_on) return false;
  VltEShape* layer = FindEShape(eshapeId);
  if (!layer || id < 1 || id > layer->GetElmCount()) return false;
  return Append({kUndoEShapeElmAdded, eshapeId, 0, id, 0, 0}, nullptr, 0);
}

bool VltUndoMgr::SaveEShapeMove(int32_t eshapeId, int32_t from, int32_t to) {
  if (!m_on || !FindEShape(eshapeId)) return false;
  return Append({kUndoEShapeMove, eshapeId, 0, from, to, 0}, nullptr, 0);
}

bool VltUndoMgr::SaveNodeAdded(int32_t layerId, int32_t nodeId) {
  return Append({kUndoNodeAdded, layerId, 0, nodeId, 0, 0}, nullptr, 0);
}

bool VltUndoMgr::SaveArcAdded(int32_t layerId, int32_t arcId) {
  if (!Append({kUndoArcAdded, layerId, 0, arcId, 0, 0}, nullptr, 0)) return false;
  VltLayer* layer = layerId > 0 ? VltLayer::FromId(uint32_t(layerId)) : nullptr;
  if (layer && (layer->GetUserValue() & 1))
    NotifyModelEvent33(layerId, m_project ? int32_t(m_project->GetId()) : 0, kEventArc, arcId);
  return true;
}

bool VltUndoMgr::SaveNrmPntAdded(int32_t layerId, int32_t nrmPntId) {
  return Append({kUndoNrmPntAdded, layerId, 0, nrmPntId, 0, 0}, nullptr, 0);
}

bool VltUndoMgr::SaveUnionAdded(int32_t layerId, int32_t memberKind, int32_t unionId) {
  return Append({kUndoUnionAdded, layerId, memberKind, unionId, 0, 0}, nullptr, 0);
}

bool VltUndoMgr::SaveQShapeElmAdded(int32_t index) {
  return Append({kUndoQShapeElmAdded, 0, 0, index, 0, 0}, nullptr, 0);
}

// ---- replay --------------------------------------------------------------------------------

namespace {

// Makes the restored polygon a child of its parent again when the parent's list lost it.
void RelinkParent(VltLayer& layer, int32_t polId) {
  if (polId == 0) return;
  VltPol* pol = layer.GetPol(polId, true);
  if (!pol) return;
  const int32_t p = pol->PAR;
  if (p < 0 || p > layer.MaxPolId()) return;
  VltPol* parent = layer.GetPol(p, true);
  if (!parent || (p != 0 && !parent->IsLive())) return;
  const int32_t count = parent->PCH ? std::max(parent->PCHCount, 0) : 0;
  if (std::find(parent->PCH, parent->PCH + count, polId) != parent->PCH + count) return;
  auto* grown = static_cast<int32_t*>(VltLayer::AllocBlock(sizeof(int32_t) * size_t(count + 1)));
  if (!grown) return;
  if (count) std::memcpy(grown, parent->PCH, sizeof(int32_t) * size_t(count));
  grown[count] = polId;
  layer.FreeBlock(parent->PCH);
  parent->PCH = grown;
  parent->PCHCount = count + 1;
}

}  // namespace

bool VltUndoMgr::Apply(const _UNDOHDR& head, const uint8_t* payload, size_t size, VltUndoMgr* other) {
  const int32_t id = head.item;
  switch (head.kind) {
    case kUndoNode:
    case kUndoNodeAdded: {
      VltLayer* layer = FindLayer(head.objectId);
      VltNode* node = layer ? layer->GetNode(id, true) : nullptr;
      if (!node || (head.kind == kUndoNode && size < sizeof(VltNode))) return false;
      if (other) other->SaveNode(head.objectId, id);
      if (node->IsLive() || head.kind == kUndoNodeAdded) layer->FreeBlock(node->Arcs);
      if (head.kind == kUndoNodeAdded) {
        node->State = 0;
        node->ArcCount = 0;
        node->Arcs = nullptr;
      } else {
        *node = ReadRecord<VltNode>(payload);
        node->Arcs = nullptr;
        size_t offset = sizeof(VltNode);
        if (node->IsLive())
          node->Arcs = NewList<int32_t>(payload, size, offset, node->ArcCount);
        else
          node->ArcCount = 0;
      }
      layer->SetModified(1);
      return true;
    }
    case kUndoArc:
    case kUndoArcAdded: {
      VltLayer* layer = FindLayer(head.objectId);
      VltArc* arc = layer && id > 0 ? layer->GetArc(id, true) : nullptr;
      if (!arc || (head.kind == kUndoArc && size < sizeof(VltArc))) return false;
      if (other) other->SaveArc(head.objectId, id);
      if (arc->IsLive() || head.kind == kUndoArcAdded) layer->FreeBlock(arc->Points);
      if (head.kind == kUndoArcAdded) {
        arc->State = 0;
        arc->PointCount = 0;
        arc->Points = nullptr;
        layer->GetArcCurves().Remove(id);
      } else {
        *arc = ReadRecord<VltArc>(payload);
        arc->Points = nullptr;
        size_t offset = sizeof(VltArc);
        if (arc->IsLive()) {
          arc->Points = NewList<_FPOINT>(payload, size, offset, arc->PointCount);
          int32_t curveLength = 0;
          if (const int32_t* length = ListAt<int32_t>(payload, size, offset, 1)) {
            curveLength = *length;
            offset += sizeof(int32_t);
          }
          if (curveLength > 0 && ListAt<uint8_t>(payload, size, offset, curveLength)) {
            auto curve = std::make_unique<ArcCurve>();
            if (ArcCurve::FromBlock(*curve, payload + offset, size_t(curveLength))) {
              curve->ArcId = id;
              layer->GetArcCurves().Set(std::move(curve));
            }
          }
        } else {
          arc->PointCount = 0;
        }
      }
      layer->SetModified(1);
      return true;
    }
    case kUndoPnt: {
      VltLayer* layer = FindLayer(head.objectId);
      VltPnt* pnt = layer ? layer->GetPnt(id, true) : nullptr;
      if (!pnt || size < sizeof(VltPnt)) return false;
      if (other) other->SavePnt(head.objectId, id);
      *pnt = ReadRecord<VltPnt>(payload);
      layer->SetModified(1);
      return true;
    }
    case kUndoNrmPnt:
    case kUndoNrmPntAdded: {
      VltLayer* layer = FindLayer(head.objectId);
      VltNrmPnt* point = layer ? layer->GetNrmPnt(id, true) : nullptr;
      if (!point || (head.kind == kUndoNrmPnt && size < sizeof(VltNrmPnt))) return false;
      if (other) other->SaveNrmPnt(head.objectId, id);
      if (head.kind == kUndoNrmPntAdded)
        point->State = 0;
      else
        *point = ReadRecord<VltNrmPnt>(payload);
      layer->SetModified(1);
      return true;
    }
    case kUndoPol: {
      VltLayer* layer = FindLayer(head.objectId);
      VltPol* pol = layer ? layer->GetPol(id, true) : nullptr;
      if (!pol || size < sizeof(VltPol)) return false;
      if (other) other->SavePol(head.objectId, id);
      if (pol->IsLive() || id == 0) {
        layer->FreeBlock(pol->PBA);
        layer->FreeBlock(pol->PCH);
      }
      *pol = ReadRecord<VltPol>(payload);
      pol->PBA = nullptr;
      pol->PCH = nullptr;
      size_t offset = sizeof(VltPol);
      if (pol->IsLive())
        pol->PBA = NewList<int32_t>(payload, size, offset, pol->PBACount);
      else
        pol->PBACount = 0;
      if (pol->IsLive() || id == 0)
        pol->PCH = NewList<int32_t>(payload, size, offset, pol->PCHCount);
      else
        pol->PCHCount = 0;
      RelinkParent(*layer, id);
      layer->SetModified(1);
      return true;
    }
    case kUndoUnion:
    case kUndoUnionAdded: {
      VltLayer* layer = FindLayer(head.objectId);
      if (!layer) return false;
      VltUnion* u = layer->GetUnion(head.subKind, id, true);
      if (!u || (head.kind == kUndoUnion && size < sizeof(VltUnion))) return true;
      if (other) other->SaveUnion(head.objectId, head.subKind, id);
      if (u->IsLive() || head.kind == kUndoUnionAdded) layer->FreeBlock(u->Members);
      if (head.kind == kUndoUnionAdded) {
        u->State = 0;
        u->MemberCount = 0;
        u->Members = nullptr;
      } else {
        *u = ReadRecord<VltUnion>(payload);
        u->Members = nullptr;
        size_t offset = sizeof(VltUnion);
        if (u->IsLive())
          u->Members = NewList<int32_t>(payload, size, offset, u->MemberCount);
        else
          u->MemberCount = 0;
      }
      layer->SetModified(1);
      return true;
    }
    case kUndoQShapeElm: {
      VltUndoShapeLink* link = VltUndoGetShapeLink();
      if (!link || !m_project || size == 0) return false;
      if (other) other->SaveQShapeElmAdded(id);
      link->InsertQShapeElement(*m_project, id, payload, size);
      return true;
    }
    case kUndoQShapeElmAdded: {
      VltUndoShapeLink* link = VltUndoGetShapeLink();
      if (!link || !m_project) return false;
      if (other) other->SaveQShapeElm(id);
      link->RemoveQShapeElement(*m_project, id);
      return true;
    }
    case kUndoDbRecord: {
      VltDb* db = FindRecordDb(head.objectId, head.subKind);
      if (!db || size < 16) return false;
      int32_t blockRecord = 0, entries = 0;
      std::memcpy(&blockRecord, payload + 8, 4);
      std::memcpy(&entries, payload + 12, 4);
      if (blockRecord != head.item) return false;
      if (other) {
        // The reverse names the fields the block holds.
        std::vector<int32_t> fields;
        size_t offset = 16;
        for (int32_t i = 0; i < entries && offset + 8 <= size; ++i) {
          int32_t field = 0, length = 0;
          std::memcpy(&field, payload + offset, 4);
          std::memcpy(&length, payload + offset + 4, 4);
          fields.push_back(field);
          if (length < 0 || uint64_t(length) > size - offset - 8) break;
          offset += 8 + size_t(length);
        }
        other->SaveDbRecord(head.objectId, head.subKind, head.item, &fields);
      }
      if (db->ApplyExtRecords(head.item, payload, size)) db->SetModified(1);
      return true;
    }
    case kUndoEShapeHead: {
      VltEShape* layer = FindEShape(head.objectId);
      VltEShapeElm* elm = layer ? EShapeSlotElm(*layer, id) : nullptr;
      if (!elm || size == 0) return false;
      if (other) other->SaveEShapeHead(head.objectId, id);
      std::vector<uint8_t> bytes(payload, payload + size);
      CMemFile file(bytes.data(), bytes.size(), 0);
      const int32_t type = elm->Type;
      elm->ReadBinary(file);
      if (!VltEShapeTypeFits(*elm, elm->Type)) elm->Type = type;
      layer->SetModified(1);
      return true;
    }
    case kUndoEShapeElm: {
      VltEShape* layer = FindEShape(head.objectId);
      if (!layer || size == 0 || !layer->GetElmSlot(id)) return false;
      std::vector<uint8_t> bytes(payload, payload + size);
      CMemFile file(bytes.data(), bytes.size(), 0);
      std::unique_ptr<VltEShapeElm> elm = VltEShapeReadElm(file);
      if (!elm) return false;
      // Restoring into an empty slot is undone by deleting the element again.
      if (other && EShapeSlotElm(*layer, id))
        other->SaveEShapeElm(head.objectId, id);
      else if (other)
        other->SaveEShapeElmAdded(head.objectId, id);
      layer->PutElm(id, std::move(elm));
      layer->SetModified(1);
      return true;
    }
    case kUndoEShapeElmAdded: {
      VltEShape* layer = FindEShape(head.objectId);
      if (!layer || !EShapeSlotElm(*layer, id)) return false;
      if (other) other->SaveEShapeElm(head.objectId, id);
      layer->DeleteElm(id);
      return true;
    }
    case kUndoEShapeMove: {
      VltEShape* layer = FindEShape(head.objectId);
      if (!layer) return false;
      if (other) other->SaveEShapeMove(head.objectId, head.second, head.item);
      layer->MoveElm(head.second, head.item);
      return true;
    }
    default:
      return false;
  }
}

int VltUndoMgr::Replay(std::vector<_UNDOHDR>* headers, VltUndoMgr* other, UndoInfo* info) {
  if (!m_on || m_steps.empty()) return 0;
  const UndoInfo step = m_steps.back();
  std::vector<int64_t> positions;
  for (int64_t at = step.start; at + int64_t(kHeadSize) <= m_used;) {
    _UNDOHDR head;
    std::memcpy(&head, m_buffer.data() + at, kHeadSize);
    if (head.size < int32_t(kHeadSize) || at + head.size > m_used) break;
    positions.push_back(at);
    at += head.size;
  }
  if (positions.empty()) {
    m_steps.pop_back();
    return 0;
  }
  // The records are applied from a copy: nothing recorded while they are applied may move them.
  const std::vector<uint8_t> records(m_buffer.begin() + step.start, m_buffer.begin() + m_used);
  if (info) *info = step;
  bool opened = false;
  if (other) opened = other->BeginStep(&step);
  int applied = 0;
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    _UNDOHDR head;
    const uint8_t* at = records.data() + (*it - step.start);
    std::memcpy(&head, at, kHeadSize);
    if (headers) headers->push_back(head);
    const uint8_t* payload = at + kHeadSize;
    if (Apply(head, payload, size_t(head.size) - kHeadSize, opened ? other : nullptr)) ++applied;
  }
  m_used = step.start;
  m_steps.pop_back();
  if (applied == 0 && opened) other->PopStep(nullptr);
  return applied;
}

UndoInfo VltUndoMakeInfo(const char16_t* title, const _ROTRECT* view) {
  UndoInfo info;
  if (title) info.title = title;
  if (view) info.view = *view;
  info.time = LocalNow();
  return info;
}
