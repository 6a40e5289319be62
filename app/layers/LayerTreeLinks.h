#pragma once
// What a layer or a group of the layer tree is tied to by title, kept in step when the user
// shows, hides, renames, makes transparent or unregisters it: the network-link entries of
// the web tile layer, the screen overlays, the pictures of the picture folder of the same
// title, the height-mesh manager, the rendering-parameter sets and folders, and the circle
// display records of its points. Nothing here reports: links that are not found are skipped.
#include <cstdint>

#include "app/layers/LayerTreeServices.h"
#include "model/project/VltProjectFolders.h"
#include "platform/KwString.h"

class VltMgr;
class VltLayer;
class VltDb;

void LtSetNetworkLinkShown(VltMgr& project, const KwString& title, int32_t shown);
void LtSetScreenOverlayShown(VltMgr& project, const KwString& title, int32_t shown);
// A negative `shown` toggles: it becomes 1 for a hidden layer, else 0, and is passed back.
void LtSetLayerShown(VltMgr& project, VltLayer* layer, int32_t& shown, LtServices& services);
void LtSetGroupShown(VltMgr& project, VltFolder<VltLayer>* folder, int32_t& shown, LtServices& services);
// Shows the group's overlays when at least one of its layers is shown; the mask of its
// layers (2 shown, 1 hidden, 3 mixed, 0 none).
int32_t LtSyncGroupOverlays(VltMgr& project, VltFolder<VltLayer>* folder);

void LtRenameNetworkLinks(VltMgr& project, const KwString& from, const KwString& to);
void LtRenameScreenOverlays(VltMgr& project, const KwString& from, const KwString& to);
// The group's rendering-parameter folder and its description key keep the old title.
void LtRenameGroup(VltMgr& project, VltFolder<VltLayer>* folder, const KwString& title);
void LtRenameLayer(VltMgr& project, VltLayer* layer, const KwString& name);

// The circle display record of a point: 0 none, 1 a record, 2 a record whose marker word
// is set. A cell counts only when it holds a whole record that begins with its size.
int32_t LtCircleMode(VltDb& db, int32_t field, int32_t record);
void LtSetCircleAlpha(VltLayer* layer, int32_t alpha);
// `folder` is the group that holds the layer.
void LtSetLayerAlpha(VltMgr& project, VltLayer* layer, VltFolder<VltLayer>* folder, int32_t alpha,
                     LtServices& services);
// `folder` is a group, or the layer root for the whole tree.
void LtSetGroupAlpha(VltMgr& project, VltFolder<VltLayer>* folder, int32_t alpha, LtServices& services);

// Removes and deletes the layer with its overlays, network links, meshes, picture folder
// and rendering parameters.
void LtRemoveLayerWithLinks(VltMgr& project, VltLayer* layer, LtServices& services);
// Removes and deletes a group folder of the layer root with its layers and what is titled
// like it; the last group's removal leaves the project file-less and unmodified.
void LtRemoveGroupWithLinks(VltMgr& project, VltFolder<VltLayer>* folder, LtServices& services);
// Undoes every recorded step and redoes them again, so that the recorded steps are checked
// against the project as it now is.
void LtReplayUndoHistory(VltMgr& project);
