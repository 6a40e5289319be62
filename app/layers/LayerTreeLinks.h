#pragma once
// Showing and hiding a layer or a group together with what is tied to it by title: the
// network-link entries of the web tile layer, the screen overlays and the pictures of the
// picture folder of the same title.
#include <cstdint>

#include "app/layers/LayerTreeServices.h"
#include "model/project/VltProjectFolders.h"
#include "platform/KwString.h"

class VltMgr;
class VltLayer;

void LtSetNetworkLinkShown(VltMgr& project, const KwString& title, int32_t shown);
void LtSetScreenOverlayShown(VltMgr& project, const KwString& title, int32_t shown);
// A negative `shown` toggles: it becomes 1 for a hidden layer, else 0, and is passed back.
void LtSetLayerShown(VltMgr& project, VltLayer* layer, int32_t& shown, LtServices& services);
void LtSetGroupShown(VltMgr& project, VltFolder<VltLayer>* folder, int32_t& shown, LtServices& services);
// Shows the group's overlays when at least one of its layers is shown; the mask of its
// layers (2 shown, 1 hidden, 3 mixed, 0 none).
int32_t LtSyncGroupOverlays(VltMgr& project, VltFolder<VltLayer>* folder);
