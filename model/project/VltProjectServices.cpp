// The project as the model's other objects reach it: the owner lookup of model objects and
// the project hooks of layers, tables and rendering-parameter sets, installed in the
// Runtime at start-up.
#include <memory>

#include "model/eshape/VltEShape.h"
#include "model/layer/VltLayerServices.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "model/project/VltNetConsent.h"
#include "model/shapes/CJShape.h"
#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeIcons.h"
#include "platform/Runtime.h"

namespace {

class VltProjectServices final : public VltOwnerLookup,
                                 public VltLayerProjectHooks,
                                 public VltDbProjectLink,
                                 public RenderParamsProjectHook,
                                 public VltEShapeProjectHook,
                                 public TRShapeProjectLink {
 public:
  // ---- drawing-shape icons ----
  RenderParams* SystemSymbols() override {
    VltMgr* system = VltMgr::GetSystemProject();
    return system ? system->FindRenderParams(u"TrHound2") : nullptr;
  }
  VltDb* SystemTable(const char16_t* name) override {
    VltMgr* system = VltMgr::GetSystemProject();
    return system ? system->FindDb(name) : nullptr;
  }
  bool AskNetConsent(const KwString& server, const KwString& path) override { return VltAskNetConsent(server, path); }

  // ---- owner lookup ----
  VltMgr* FromId(uint32_t id) override { return VltMgr::FromId(id); }
  KwString GetBasePath(uint32_t id) override {
    VltMgr* project = VltMgr::FromId(id);
    return project ? project->GetPathName() : KwString();
  }

  // ---- layers and tables ----
  VltBase* GetProjectBase(uint32_t projectId) override { return VltMgr::FromId(projectId); }
  bool IsCurrentLayer(uint32_t projectId, uint32_t layerId) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project && layerId && project->IsCurrentLayer(static_cast<int32_t>(layerId), false);
  }
  const DispModeBlock* GetDispModeBlock(uint32_t projectId) override {
    VltMgr* project = VltMgr::FromId(projectId);
    const VltDispMode* mode = project ? project->GetDispMode() : nullptr;
    return mode ? &mode->Block() : nullptr;
  }
  // The layer's undo hooks go to the project's undo history (the layer's UndoRecordX is
  // the project's UndoSaveX and UndoAddedX).
  int UndoRecordItem(uint32_t projectId, uint32_t layerId, int32_t kind, int32_t id) override {
    VltMgr* project = VltMgr::FromId(projectId);
    if (!project) return 0;
    const auto layer = static_cast<int32_t>(layerId);
    switch (kind) {
      case kVltKindArc:
        return project->UndoSaveArc(layer, id);
      case kVltKindNode:
        return project->UndoSaveNode(layer, id);
      case kVltKindPol:
        return project->UndoSavePol(layer, id);
      case kVltKindPnt:
        return project->UndoSavePnt(layer, id);
      case kVltKindNrmPnt:
        return project->UndoSaveNrmPnt(layer, id);
      default:
        return 0;
    }
  }
  int UndoRecordUnion(uint32_t projectId, uint32_t layerId, int32_t memberKind, int32_t unionId) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->UndoSaveUnion(static_cast<int32_t>(layerId), memberKind, unionId) : 0;
  }
  int UndoRecordDbCells(uint32_t projectId, uint32_t layerId, int32_t itemKind, int32_t record,
                        const std::vector<int32_t>* fields) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->UndoSaveDbRecord(static_cast<int32_t>(layerId), itemKind, record, fields) : 0;
  }
  int UndoRecordNodeAdded(uint32_t projectId, uint32_t layerId, int32_t id) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->UndoAddedNode(static_cast<int32_t>(layerId), id) : 0;
  }
  int UndoRecordArcAdded(uint32_t projectId, uint32_t layerId, int32_t id) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->UndoAddedArc(static_cast<int32_t>(layerId), id) : 0;
  }
  int UndoRecordNrmPntAdded(uint32_t projectId, uint32_t layerId, int32_t id) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->UndoAddedNrmPnt(static_cast<int32_t>(layerId), id) : 0;
  }
  int UndoRecordUnionAdded(uint32_t projectId, uint32_t layerId, int32_t memberKind, int32_t unionId) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->UndoAddedUnion(static_cast<int32_t>(layerId), memberKind, unionId) : 0;
  }
  void ClearUndo(uint32_t projectId) override {
    if (VltMgr* project = VltMgr::FromId(projectId)) project->ResetUndo();
  }
  bool EnableUndo(uint32_t projectId, bool on) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project && project->EnableUndo(on);
  }
  std::vector<KwString> GetLayerPaths(uint32_t projectId) override {
    std::vector<KwString> paths;
    if (VltMgr* project = VltMgr::FromId(projectId))
      for (VltLayer* layer : project->CollectLayers())
        paths.push_back(project->GetLayerRoot()->GetItemPath(layer->GetId()));
    return paths;
  }

  VltDb* FindDb(uint32_t projectId, KwStringView name) override {
    VltMgr* project = VltMgr::FromId(projectId);
    if (!project) return nullptr;
    const KwString text(name);
    if (VltDb* db = project->GetDbFolder()->FindItemByPath(text.c_str())) return db;
    return FindDbByName(projectId, name);
  }
  VltDb* FindDbByName(uint32_t projectId, KwStringView name) override {
    VltMgr* project = VltMgr::FromId(projectId);
    const KwString text(name);
    return project ? project->GetDbFolder()->FindItemByTitle(text.c_str(), kVltFolderWholeTree) : nullptr;
  }
  KwString GetDbItemPath(uint32_t projectId, const VltDb& db) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->GetDbFolder()->GetItemPath(db.GetId()) : KwString();
  }
  KwString GetLayerItemPath(uint32_t projectId, const VltDbOwnerLayer& owner) override {
    VltMgr* project = VltMgr::FromId(projectId);
    const auto* layer = dynamic_cast<const VltLayer*>(&owner);
    return project && layer ? project->GetLayerRoot()->GetItemPath(layer->GetId()) : KwString();
  }
  int ListLayers(std::vector<VltDbOwnerLayer*>& out, bool /*withWideArea*/, KwProgress* /*progress*/) override {
    std::vector<VltMgr*> projects;
    VltMgr::CollectAll(projects);
    for (VltMgr* project : projects)
      for (VltLayer* layer : project->CollectLayers()) out.push_back(layer);
    return 1;
  }

  // ---- rendering parameters ----
  bool IsSystemProject(uint32_t projectId) override { return VltMgr::IsSystemProject(VltMgr::FromId(projectId)); }
  RenderParams* GetSystemDefaultRenderParams() override {
    VltMgr* system = VltMgr::GetSystemProject();
    return system ? system->GetSystemPalette() : nullptr;
  }

  // ---- the free-drawing layer (and the layers' own current-layer hook) ----
  VltLayer* GetCurrentLayer(uint32_t projectId) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->GetCurrentLayer() : nullptr;
  }
  RenderParams* FindRenderParamsByName(uint32_t projectId, KwStringView name) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->FindRenderParamsByName(KwString(name).c_str()) : nullptr;
  }
  uint32_t GetSystemProjectId() override {
    VltMgr* system = VltMgr::GetSystemProject();
    return system ? system->GetId() : 0;
  }
  int RecordMove(uint32_t projectId, int32_t layerId, int32_t from, int32_t to) override {
    VltMgr* project = VltMgr::FromId(projectId);
    return project ? project->UndoSaveEShapeMove(layerId, from, to) : 0;
  }
};

}  // namespace

void VltProjectStartup(Runtime& runtime) {
  VltProjectServices* services = runtime.Add(std::make_unique<VltProjectServices>());
  if (!services) return;  // already installed in this Runtime
  if (!runtime.Find<VltOwnerLookups>()) runtime.Add(std::make_unique<VltOwnerLookups>());
  runtime.Find<VltOwnerLookups>()->SetProjectLookup(services);
  if (VltLayerServices* layers = VltLayerServicesFind()) layers->projects = services;
  if (VltDbServices* dbs = VltDbServicesFind()) dbs->projects = services;
  RenderParamsSetProjectHook(services);
  // Projects make and read their free-drawing layer from here on.
  VltEShapeSetProjectHook(services);
  VltEShapeStartup(runtime);
  // Projects keep their drawing-shape sets (the older ones too) as real sets; their icons come from the system
  // project's palette and tables, and addresses are fetched only with the user's consent.
  TRShapeStartup(runtime);
  CJShapeStartup(runtime);
  TRShapeSetProjectLink(services);
  // New projects are copies of the system project made by the template duplication.
  VltMgr::SetDupTemplateHook([](VltMgr* source, int32_t mask) { return source->DupTemplate(mask); });
}
