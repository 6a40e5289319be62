#include "app/layers/LayerTreeLinks.h"

#include <cstring>

#include "app/layers/LayerTreeModel.h"
#include "app/tools/drawing/DrawingValues.h"
#include "model/db/VltDb.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "online/tiles/VltCJBK.h"
#include "render/view/VltScreenOverlay.h"

namespace {

// Places in the circle display record: the opacity of its line and fill styles, its flag word.
constexpr size_t kCircleLineAlphaAt = 555, kCircleFillAlphaAt = 1357, kCircleFlagAt = 1520;

VltFolder<VltPictureItem>* PictureFolderOf(VltMgr& project, const KwString& title) {
  return VltFolder<VltPictureItem>::FindByPath(project.GetPictureFolder(), title.c_str());
}

std::vector<VltPictureItem*> PicturesOf(VltMgr& project, const KwString& title) {
  std::vector<VltPictureItem*> pictures;
  if (auto* folder = PictureFolderOf(project, title)) folder->CollectItems(pictures);
  return pictures;
}

void SetPicturesShown(VltMgr& project, const KwString& title, int32_t shown) {
  for (VltPictureItem* picture : PicturesOf(project, title))
    if (picture) picture->SetStatus(shown);
}

void SetTitledShown(VltMgr& project, const KwString& title, int32_t shown) {
  LtSetNetworkLinkShown(project, title, shown);
  LtSetScreenOverlayShown(project, title, shown);
  SetPicturesShown(project, title, shown);
}

VltCJBK* TilesOf(VltMgr& project) { return dynamic_cast<VltCJBK*>(project.GetCJBK()); }

// Applies `change` to every overlay titled `title` and stores the list back when one matched.
template <class Change>
void ForOverlaysTitled(VltMgr& project, const KwString& title, Change change) {
  std::vector<VltBlockData*> items;
  project.GetPanelItems(items);
  bool changed = false;
  for (VltBlockData* item : items)
    if (auto* overlay = dynamic_cast<VltScreenOverlay*>(item); overlay && overlay->GetName() == title) {
      change(*overlay);
      changed = true;
    }
  if (changed) project.SetPanelItems(items);
}

// Deletes every overlay titled `title` (last first).
void RemoveOverlaysTitled(VltMgr& project, const KwString& title) {
  std::vector<VltBlockData*> items;
  project.GetPanelItems(items);
  bool removed = false;
  for (size_t i = items.size(); i-- > 0;)
    if (auto* overlay = dynamic_cast<VltScreenOverlay*>(items[i]); overlay && overlay->GetName() == title) {
      items.erase(items.begin() + std::ptrdiff_t(i));
      delete overlay;
      removed = true;
    }
  if (removed) project.SetPanelItems(items);
}

void SetNetworkLinkAlpha(VltMgr& project, const KwString& title, int32_t alpha) {
  if (VltCJBK* tiles = TilesOf(project))
    for (CJNetworkLink& link : tiles->networkLinks)
      if (link.title == title) link.opacity = alpha;
}

void SetRenderAlpha(RenderParams& params, int32_t alpha) {
  const auto a = uint8_t(alpha);
  for (int i = 0, n = params.GetArcPenCount(); i < n; ++i)
    if (ArcPen* pen = params.GetArcPen(i, 0, nullptr)) pen->Alpha = pen->Alpha2 = a;
  for (int i = 0, n = params.GetPolBrushCount(); i < n; ++i)
    if (PolBrush* brush = params.GetPolBrush(i, 0, nullptr)) brush->Alpha = brush->Alpha2 = a;
  for (int i = 0, n = params.GetPntPatCount(); i < n; ++i)
    if (PntPat* pat = params.GetPntPat(i, 0, nullptr)) pat->Alpha = a;
}

RenderParams* RenderSetOf(VltMgr& project, VltLayer& layer, int32_t kind) {
  const KwString* name = layer.GetRenderName(kind);
  return name && !name->empty() ? project.FindRenderParams(name->c_str()) : nullptr;
}

// The parts of a layer's transparency that do not depend on its group.
void SetLayerOwnAlpha(VltMgr& project, VltLayer& layer, int32_t alpha) {
  if (IsNetworkLinkLayer(&layer)) SetNetworkLinkAlpha(project, layer.GetKey(u"NetworkLink", u""), alpha);
  LtSetCircleAlpha(&layer, alpha);
  if (IsScreenOverlayLayer(&layer))
    ForOverlaysTitled(project, layer.GetName(), [alpha](VltScreenOverlay& o) { o.Alpha = alpha; });
  if (layer.HasImage()) {
    layer.GetLayerBkImage().AlphaFlag = 1;
    layer.GetLayerBkImage().Alpha = uint8_t(alpha);
  }
}

void SetPicturesAlpha(VltMgr& project, const KwString& title, int32_t alpha, LtServices& services) {
  for (VltPictureItem* picture : PicturesOf(project, title))
    if (picture) services.pictures->SetAlpha(*picture, alpha);
}

}  // namespace

// ---- display state ------------------------------------------------------------------------------

void LtSetNetworkLinkShown(VltMgr& project, const KwString& title, int32_t shown) {
  VltCJBK* tiles = TilesOf(project);
  if (!tiles) return;
  for (auto it = tiles->networkLinks.rbegin(); it != tiles->networkLinks.rend(); ++it)
    if (it->title == title) it->shown = shown;
}

void LtSetScreenOverlayShown(VltMgr& project, const KwString& title, int32_t shown) {
  ForOverlaysTitled(project, title, [shown](VltScreenOverlay& o) { o.enabled = shown; });
}

void LtSetLayerShown(VltMgr& project, VltLayer* layer, int32_t& shown, LtServices& services) {
  if (!layer) return;
  if (shown < 0) shown = layer->GetStatus() ? 0 : 1;
  layer->SetStatus(shown);
  if (IsNetworkLinkLayer(layer)) LtSetNetworkLinkShown(project, layer->GetKey(u"NetworkLink", u""), shown);
  if (IsScreenOverlayLayer(layer)) LtSetScreenOverlayShown(project, layer->GetName(), shown);
  if (IsPictureLayer(layer)) SetPicturesShown(project, layer->GetName(), shown);
  if (IsHMeshLayer(layer) && services.meshes->HasManager(project)) services.meshes->SetDrawImage(project, shown != 0);
  const auto* folder = project.GetLayerRoot()->FindFolderOfItem(layer->GetId());
  if (folder && folder->GetItemCount(kVltFolderWholeTree) == 1) SetTitledShown(project, folder->GetTitle(), shown);
}

void LtSetGroupShown(VltMgr& project, VltFolder<VltLayer>* folder, int32_t& shown, LtServices& services) {
  if (!folder) return;
  for (int32_t j = 0, count = folder->GetItemCount(kVltFolderWholeTree); j < count; ++j)
    LtSetLayerShown(project, folder->GetItemAt(j), shown, services);
  // A toggle over an empty group has nothing to decide it.
  if (shown >= 0) SetTitledShown(project, folder->GetTitle(), shown);
}

int32_t LtSyncGroupOverlays(VltMgr& project, VltFolder<VltLayer>* folder) {
  if (!folder) return 0;
  int32_t mask = 0;
  for (int32_t j = 0, count = folder->GetItemCount(kVltFolderWholeTree); j < count; ++j)
    if (VltLayer* layer = folder->GetItemAt(j)) mask |= layer->GetStatus() ? 2 : 1;
  LtSetScreenOverlayShown(project, folder->GetTitle(), mask > 1 ? 1 : 0);
  return mask;
}

// ---- titles ---------------------------------------------------------------------------------------

void LtRenameNetworkLinks(VltMgr& project, const KwString& from, const KwString& to) {
  if (VltCJBK* tiles = TilesOf(project))
    for (CJNetworkLink& link : tiles->networkLinks)
      if (link.title == from) link.title = to;
}

void LtRenameScreenOverlays(VltMgr& project, const KwString& from, const KwString& to) {
  ForOverlaysTitled(project, from, [&to](VltScreenOverlay& o) { o.SetName(to); });
}

void LtRenameGroup(VltMgr& project, VltFolder<VltLayer>* folder, const KwString& title) {
  if (!folder) return;
  const KwString old = folder->GetTitle();
  LtRenameNetworkLinks(project, old, title);
  LtRenameScreenOverlays(project, old, title);
  if (auto* pictures = PictureFolderOf(project, old)) pictures->SetTitle(title.c_str());
  folder->SetTitle(title.c_str());
}

void LtRenameLayer(VltMgr& project, VltLayer* layer, const KwString& name) {
  if (!layer) return;
  const KwString old = layer->GetName();
  if (IsScreenOverlayLayer(layer)) LtRenameScreenOverlays(project, old, name);
  if (IsPictureLayer(layer))
    if (auto* pictures = PictureFolderOf(project, old)) pictures->SetTitle(name.c_str());
  auto* folder = const_cast<VltFolder<VltLayer>*>(project.GetLayerRoot()->FindFolderOfItem(layer->GetId()));
  if (folder && folder->GetItemCount(kVltFolderWholeTree) == 1) LtRenameGroup(project, folder, name);
  layer->SetName(name.c_str());
}

// ---- opacity --------------------------------------------------------------------------------------

int32_t LtCircleMode(VltDb& db, int32_t field, int32_t record) {
  _DBFIELD_DATA ref;
  CircleRecord circle;
  if (field < 0 || !db.GetValueRef(field, record, ref, 10) || ref.IsNull ||
      !circle.Assign(ref.ValuePtr, ref.ValueLength))
    return 0;
  uint32_t flag = 0;
  std::memcpy(&flag, circle.bytes.data() + kCircleFlagAt, 4);
  return flag == 1 ? 2 : 1;
}

void LtSetCircleAlpha(VltLayer* layer, int32_t alpha) {
  if (!layer || !layer->HasPnts()) return;
  VltDb* db = layer->GetDb(4);
  const int32_t field = db ? db->FindField(u"@Circle") : -1;
  if (field < 0) return;
  for (int32_t record = db->GetCount(0); record >= 1; --record) {
    _DBFIELD_DATA ref;
    CircleRecord circle;
    if (!db->GetValueRef(field, record, ref, 10) || ref.IsNull || !circle.Assign(ref.ValuePtr, ref.ValueLength))
      continue;
    circle.bytes[kCircleLineAlphaAt] = uint8_t(alpha);
    circle.bytes[kCircleFillAlphaAt] = uint8_t(alpha);
    db->SetValue(field, record, circle.bytes.data(), 0, CircleRecord::kSize);
  }
}

void LtSetLayerAlpha(VltMgr& project, VltLayer* layer, VltFolder<VltLayer>* folder, int32_t alpha,
                     LtServices& services) {
  if (!layer) return;
  if (folder && project.GetRenderParamsFolder()->FindFolderByTitle(folder->GetTitle().c_str(), 0))
    for (int32_t kind : {1, 3, 4})
      if (RenderParams* params = RenderSetOf(project, *layer, kind)) SetRenderAlpha(*params, alpha);
  SetLayerOwnAlpha(project, *layer, alpha);
  if (folder) SetPicturesAlpha(project, folder->GetTitle(), alpha, services);
}

void LtSetGroupAlpha(VltMgr& project, VltFolder<VltLayer>* folder, int32_t alpha, LtServices& services) {
  if (!folder) return;
  if (auto* params = project.GetRenderParamsFolder()->FindFolderByTitle(folder->GetTitle().c_str(), 0)) {
    std::vector<RenderParams*> sets;
    params->CollectItems(sets);
    for (RenderParams* set : sets)
      if (set) SetRenderAlpha(*set, alpha);
  }
  for (int32_t j = 0, count = folder->GetItemCount(kVltFolderWholeTree); j < count; ++j)
    if (VltLayer* layer = folder->GetItemAt(j)) SetLayerOwnAlpha(project, *layer, alpha);
  ForOverlaysTitled(project, folder->GetTitle(), [alpha](VltScreenOverlay& o) { o.Alpha = alpha; });
  SetPicturesAlpha(project, folder->GetTitle(), alpha, services);
}

// ---- removal --------------------------------------------------------------------------------------

void LtRemoveLayerWithLinks(VltMgr& project, VltLayer* layer, LtServices& services) {
  if (!layer) return;
  const KwString name = layer->GetName();
  RemoveOverlaysTitled(project, name);
  if (IsNetworkLinkLayer(layer))
    if (VltCJBK* tiles = TilesOf(project)) {
      const KwString link = layer->GetKey(u"NetworkLink", u"");
      for (size_t i = tiles->networkLinks.size(); i-- > 0;)
        if (tiles->networkLinks[i].title == link) tiles->networkLinks.erase(tiles->networkLinks.begin() + std::ptrdiff_t(i));
    }
  if (IsHMeshLayer(layer) && services.meshes->HasManager(project) &&
      services.meshes->RemoveMeshesNamed(project, layer->GetKey(u"HMeshMgr", u"")))
    project.ReplaceHMeshMgr(nullptr);
  VltFolder<VltPictureItem>* pictureRoot = project.GetPictureFolder();
  if (auto* pictures = pictureRoot->FindFolderByTitle(name.c_str(), 0))
    pictureRoot->RemoveSubfolderById(pictures->GetId(), true);
  VltFolder<RenderParams>* renderRoot = project.GetRenderParamsFolder();
  for (int32_t kind : {1, 3, 4}) {
    RenderParams* params = RenderSetOf(project, *layer, kind);
    if (!params) continue;
    const auto* holder = renderRoot->FindFolderOfItem(params->GetId());
    if (!holder)
      project.RemoveRenderParams(int32_t(params->GetId()), false, true);
    else if (holder != renderRoot)
      renderRoot->RemoveSubfolderById(holder->GetId(), true);
    // A set lying in the root folder may serve other layers: it stays.
  }
  project.RemoveLayer(int32_t(layer->GetId()), false, true);
}

void LtRemoveGroupWithLinks(VltMgr& project, VltFolder<VltLayer>* folder, LtServices& services) {
  if (!folder) return;
  for (int32_t j = folder->GetItemCount(kVltFolderWholeTree) - 1; j >= 0; --j)
    LtRemoveLayerWithLinks(project, folder->GetItemAt(j), services);
  const KwString title = folder->GetTitle();
  RemoveOverlaysTitled(project, title);
  auto* pictures = project.GetPictureFolder()->FindFolderByTitle(title.c_str(), 0);
  auto* params = project.GetRenderParamsFolder()->FindFolderByTitle(title.c_str(), 0);
  VltFolder<VltLayer>* root = project.GetLayerRoot();
  root->RemoveSubfolderById(folder->GetId(), true);
  if (pictures) project.GetPictureFolder()->RemoveSubfolderById(pictures->GetId(), true);
  if (params) project.GetRenderParamsFolder()->RemoveSubfolderById(params->GetId(), true);
  if (root->GetChildCount() == 0) {
    project.ClearModified();
    project.SetPathName(u"");
  }
}

void LtReplayUndoHistory(VltMgr& project) {
  int32_t steps = 0;
  // A step that cannot be undone would otherwise stay the last one for ever.
  while (project.GetUndoTitle(nullptr) && project.Undo(nullptr, nullptr) > 0) ++steps;
  for (int32_t i = 0; i < steps; ++i)
    if (project.Redo(nullptr, nullptr) <= 0) break;
}
