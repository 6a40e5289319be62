#include "app/layers/LayerTreeLinks.h"

#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "render/view/VltScreenOverlay.h"

namespace {

void SetPicturesShown(VltMgr& project, const KwString& title, int32_t shown) {
  VltFolder<VltPictureItem>* folder = VltFolder<VltPictureItem>::FindByPath(project.GetPictureFolder(), title.c_str());
  if (!folder) return;
  std::vector<VltPictureItem*> pictures;
  folder->CollectItems(pictures);
  for (VltPictureItem* picture : pictures)
    if (picture) picture->SetStatus(shown);
}

void SetTitledShown(VltMgr& project, const KwString& title, int32_t shown) {
  LtSetNetworkLinkShown(project, title, shown);
  LtSetScreenOverlayShown(project, title, shown);
  SetPicturesShown(project, title, shown);
}

}  // namespace

void LtSetNetworkLinkShown(VltMgr& project, const KwString& title, int32_t shown) {
  auto* tiles = dynamic_cast<VltCJBK*>(project.GetCJBK());
  if (!tiles) return;
  for (auto it = tiles->networkLinks.rbegin(); it != tiles->networkLinks.rend(); ++it)
    if (it->title == title) it->shown = shown;
}

void LtSetScreenOverlayShown(VltMgr& project, const KwString& title, int32_t shown) {
  std::vector<VltBlockData*> items;
  project.GetPanelItems(items);
  bool changed = false;
  for (VltBlockData* item : items)
    if (auto* overlay = dynamic_cast<VltScreenOverlay*>(item); overlay && overlay->GetName() == title) {
      overlay->enabled = shown;
      changed = true;
    }
  if (changed) project.SetPanelItems(items);
}

void LtSetLayerShown(VltMgr& project, VltLayer* layer, int32_t& shown, LtServices& services) {
  (void)services;
  if (!layer) return;
  if (shown < 0) shown = layer->GetStatus() ? 0 : 1;
  layer->SetStatus(shown);
  const KwString link = layer->GetKey(u"NetworkLink", u"");
  if (!link.empty()) LtSetNetworkLinkShown(project, link, shown);
  if (layer->GetKeyInt(u"ScreenOverlay", 0) > 0) LtSetScreenOverlayShown(project, layer->GetName(), shown);
  if (layer->GetKeyInt(u"VltPicuture", 0) > 0) SetPicturesShown(project, layer->GetName(), shown);
  const auto* folder = project.GetLayerRoot()->FindFolderOfItem(layer->GetId());
  if (folder && folder->GetItemCount(kVltFolderWholeTree) == 1)
    SetTitledShown(project, folder->GetTitle(), shown);
}

void LtSetGroupShown(VltMgr& project, VltFolder<VltLayer>* folder, int32_t& shown, LtServices& services) {
  if (!folder) return;
  for (int32_t j = 0, count = folder->GetItemCount(kVltFolderWholeTree); j < count; ++j)
    LtSetLayerShown(project, folder->GetItemAt(j), shown, services);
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
