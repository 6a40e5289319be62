// The layer tree of a project: flat indexing, the current layer and its repair, the
// drawing order, and the preparation of layers after a project was read.
#include <algorithm>

#include "foundation/KwTypes.h"
#include "model/project/VltMgr.h"

std::vector<VltLayer*> VltMgr::CollectLayers() const {
  std::vector<VltLayer*> layers;
  m_layers->CollectItems(layers);
  return layers;
}

int32_t VltMgr::GetLayerCount() const { return m_layers->GetItemCount(kVltFolderWholeTree); }

VltLayer* VltMgr::GetLayer(int32_t index) {
  if (index < 0) return GetCurrentLayer();
  return m_layers->GetItemAt(index);
}

VltLayer* VltMgr::GetLayerBy(int32_t key, bool byIndex) {
  return byIndex ? GetLayer(key) : GetLayerById(static_cast<uint32_t>(key));
}

VltLayer* VltMgr::GetLayerBy(int32_t index) const { return m_layers->GetItemAt(index); }

VltLayer* VltMgr::GetLayerById(uint32_t id) const { return m_layers->FindItemById(id); }

int32_t VltMgr::GetLayerIndexById(uint32_t id) const { return m_layers->IndexOf(id == 0 ? m_currentLayerId : id); }

VltLayer* VltMgr::FindLayerByName(const char16_t* name) const {
  return m_layers->FindItemByTitle(name, kVltFolderWholeTree);
}

VltLayer* VltMgr::FindLayer(const char16_t* text) const {
  if (VltLayer* layer = m_layers->FindItemByPath(text)) return layer;
  return FindLayerByName(text);
}

uint32_t VltMgr::AttachLayer(VltLayer* layer) {
  if (!layer) return 0;
  layer->SetOwner(this);
  m_layers->AddItem(layer);
  // The project takes over a rendering-parameter set an importer left on the layer.
  if (std::unique_ptr<VltBase> pending = layer->TakePendingRenderParams()) {
    if (auto* params = dynamic_cast<RenderParams*>(pending.get())) {
      pending.release();
      if (!AddRenderParams(params)) delete params;
    }
  }
  return layer->GetId();
}

uint32_t VltMgr::AddLayer(VltLayer* layer) {
  const uint32_t id = AttachLayer(layer);
  if (!id) return 0;
  SetModified(1);
  UpdateLayerOrder();
  return id;
}

int32_t VltMgr::ExchangeLayer(uint32_t id, VltLayer* layer) {
  if (id == 0) return AddLayer(layer) ? 1 : 0;
  if (!layer) return 0;
  const uint32_t currentId = m_currentLayerId;
  VltLayer* old = GetLayerById(id);
  if (!m_layers->ReplaceItem(id, layer)) return 0;
  layer->SetOwner(this);
  if (old) {
    layer->SetStatus(old->GetStatus());
    layer->SetDenyFlags(old->GetRequiredLevel(3), old->GetDenyFlags());
  }
  if (id == currentId) m_currentLayerId = layer->GetId();
  UpdateLayerOrder();
  SetModified(1);
  return 1;
}

namespace {

// The first folder from this one up whose subtree holds a layer gives its first layer.
VltLayer* FirstLayerUpward(const VltFolder<VltLayer>* folder) {
  for (; folder; folder = folder->GetParent())
    if (VltLayer* layer = folder->FirstItem()) return layer;
  return nullptr;
}

}  // namespace

int32_t VltMgr::RemoveLayerRaw(int32_t key, bool byIndex, bool doDelete) {
  VltLayer* layer = m_layers->GetItem(key, byIndex);
  if (!layer) return 0;
  const uint32_t id = layer->GetId();
  const VltFolder<VltLayer>* holder = id == GetCurrentLayerId() ? m_layers->FindFolderOfItem(id) : nullptr;
  layer->SetOwner(nullptr);
  const bool removed = m_layers->RemoveItemById(id, doDelete);
  if (holder)
    if (VltLayer* next = FirstLayerUpward(holder)) m_currentLayerId = next->GetId();
  return removed ? 1 : 0;
}

int32_t VltMgr::RemoveLayer(int32_t key, bool byIndex, bool doDelete) {
  const int32_t removed = RemoveLayerRaw(key, byIndex, doDelete);
  if (removed) {
    SetModified(1);
    UpdateLayerOrder();
  }
  return removed;
}

int32_t VltMgr::SetCurrentLayer(int32_t key, bool byIndex) {
  VltLayer* layer = m_layers->GetItem(key, byIndex);
  if (!layer) return 0;
  if (layer->GetId() != m_currentLayerId) {
    // A layer kept in its own file is loaded when it becomes current.
    layer->LoadLinked(0, nullptr);
    m_currentLayerId = layer->GetId();
    SetModified(1);
    UpdateLayerOrder();
  }
  return 1;
}

bool VltMgr::IsCurrentLayer(int32_t key, bool byIndex) const {
  VltLayer* layer = m_layers->GetItem(key, byIndex);
  return layer && layer->GetId() == m_currentLayerId;
}

VltLayer* VltMgr::GetCurrentLayer() {
  // Any live layer of the process still counts: one taken out of the tree without being
  // deleted stays current until the id is repaired against the tree.
  VltLayer* layer = m_currentLayerId ? VltLayer::FromId(m_currentLayerId) : nullptr;
  if (!layer) {
    layer = m_layers->FirstItem();
    SetModified(1);
  }
  if (layer) m_currentLayerId = layer->GetId();
  return layer;
}

uint32_t VltMgr::GetCurrentLayerId() {
  if (m_currentLayerId && GetLayerById(m_currentLayerId)) return m_currentLayerId;
  VltLayer* first = m_layers->FirstItem();
  SetModified(1);
  m_currentLayerId = first ? first->GetId() : 0;
  return m_currentLayerId;
}

int32_t VltMgr::GetCurrentLayerIndex() {
  const uint32_t id = GetCurrentLayerId();
  return id ? m_layers->IndexOf(id) : -1;
}

void VltMgr::UpdateLayerOrder() {
  GetCurrentLayerId();
  std::vector<VltLayer*> layers = CollectLayers();
  for (VltLayer* layer : layers) layer->SetOwner(this);
  // Larger order keys are drawn first; equal keys keep the tree's order.
  std::stable_sort(layers.begin(), layers.end(),
                   [](const VltLayer* a, const VltLayer* b) { return a->GetOrder() > b->GetOrder(); });
  m_layerOrder.resize(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) m_layerOrder[i] = layers[i]->GetId();
  RefreshClpCatalog();
}

int32_t VltMgr::GetLayerOrder(std::vector<uint32_t>& out) {
  if (static_cast<int32_t>(m_layerOrder.size()) != GetLayerCount()) UpdateLayerOrder();
  out = m_layerOrder;
  return static_cast<int32_t>(out.size());
}

int32_t VltMgr::PrepareLayers(VltMgr* project) {
  if (!IsLive(project) || project->m_preparing) return 0;
  project->m_preparing = true;
  for (VltLayer* layer : project->CollectLayers()) layer->FixupItems(0xFFFF);
  for (VltFolder<VltDb>* folder : {project->m_dbs.get(), project->m_shadowDbs.get()}) {
    std::vector<VltDb*> dbs;
    folder->CollectItems(dbs);
    for (VltDb* db : dbs)
      if (db) db->FixupFields(0xFFFF);
  }
  std::vector<VltMgr*> backgrounds;
  project->m_backgrounds->CollectItems(backgrounds);
  for (VltMgr* background : backgrounds) PrepareLayers(background);
  project->m_dispMode->StoreFromProject(project, false);
  project->m_preparing = false;
  return 1;
}

// ---- what the display modes read ---------------------------------------------------------

KwString VltMgr::GetItemPath(int32_t index) const {
  VltLayer* layer = m_layers->GetItemAt(index);
  return layer ? m_layers->GetItemPath(layer->GetId()) : KwString();
}

VltLayer* VltMgr::FindLayer(KwStringView title) const {
  const KwString text(title);
  if (VltLayer* layer = m_layers->FindItemByPath(text.c_str())) return layer;
  for (VltLayer* layer : CollectLayers())
    if (KwAsciiEqualNoCase(layer->GetName(), text)) return layer;
  return nullptr;
}

int32_t VltMgr::GetRootFolderCount() const { return m_layers->GetChildCount(); }

// ---- full extent -------------------------------------------------------------------------

namespace {

// Converts a layer's frame corners into the current layer's system; false when the pair
// of systems has no conversion. `zone` carries the plane-rectangular zone of the pass:
// when the current layer has none, the first conversion from degrees fixes it.
bool CornersInto(VltLayer& layer, VltLayer& current, int kind, int& zone, _FPOINT corners[4]) {
  if (kind == CoordInfo::kKindPaper)
    return layer.IsCoordType(CoordInfoData::kTypePlane) || layer.IsCoordType(CoordInfoData::kTypePaper);
  if (kind != CoordInfo::kKindDegrees && kind != CoordInfo::kKindPlane && kind != CoordInfo::kKindUtm) return false;
  const bool degrees = layer.IsDegree();
  const bool utm = !degrees && layer.IsUtm();
  const bool plane = !degrees && !utm && layer.IsCoordType(CoordInfoData::kTypePlane);
  if (!degrees && !utm && !plane) return false;
  if (degrees && kind == CoordInfo::kKindDegrees) return true;
  if (plane && kind == CoordInfo::kKindPlane && zone > 0 && layer.Data().RectKei == zone) return true;
  for (int i = 0; i < 4; ++i) {
    _FPOINT ll = corners[i];
    if (!degrees && !layer.NativeToLonLat(corners[i], ll)) return false;
    if (kind == CoordInfo::kKindDegrees) {
      corners[i] = ll;
    } else if (kind == CoordInfo::kKindPlane) {
      if (!current.LonLatToNative(ll, corners[i], &zone)) return false;
    } else if (!current.LonLatToNative(ll, corners[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t VltMgr::GetFullExtent(VltMgr* project, _ROTRECT& out) {
  if (!project) return 0;
  VltLayer* current = project->GetCurrentLayer();
  if (!current) return 0;
  current->Recalc();
  _FPOINT corners[4];
  current->GetCorners(corners);
  double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  auto widen = [&](const _FPOINT* points) {
    for (int i = 0; i < 4; ++i) {
      minX = std::min(minX, points[i].x);
      maxX = std::max(maxX, points[i].x);
      minY = std::min(minY, points[i].y);
      maxY = std::max(maxY, points[i].y);
    }
  };
  widen(corners);
  const int kind = current->GetSystemKind();
  const int32_t rectZone = current->Data().RectKei;
  int zone = rectZone >= 1 && rectZone <= 19 ? rectZone : 0;
  const uint32_t currentId = project->GetCurrentLayerId();
  for (VltLayer* layer : project->CollectLayers()) {
    const bool isCurrent = layer->GetId() == currentId;
    if (!isCurrent && layer->GetStatus() == 0) continue;
    if (!isCurrent && layer->GetKeyInt(u"@NoViewFit", 0) > 0) continue;
    layer->Recalc();
    _FPOINT layerCorners[4];
    layer->GetCorners(layerCorners);
    if (!CornersInto(*layer, *current, kind, zone, layerCorners)) continue;
    widen(layerCorners);
  }
  out.cx = (minX + maxX) / 2;
  out.cy = (minY + maxY) / 2;
  out.width = maxX - minX;
  out.height = maxY - minY;
  out.angle = 0;
  return 1;
}
