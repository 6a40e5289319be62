#include "model/project/VltMgr.h"

#include <algorithm>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwFile.h"
#include "foundation/KwIdRegistry.h"
#include "foundation/KwSystemInfo.h"
#include "model/base/GLLinkBase.h"
#include "model/base/VltBookMark.h"
#include "net/NetConnectParams.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

// The process-wide system project: the template of new projects.
struct VltSystemProject {
  VltMgr* project = nullptr;  // not owned
};

VltSystemProject* SystemProjectSlot() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<VltSystemProject>() : nullptr;
}

KwIdRegistry* ProjectRegistry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::VltMgr) : nullptr;
}

// Duplication registered by the project-file code (null until it is linked in).
struct VltDupTemplateSlot {
  VltMgr::DupTemplateFn hook = nullptr;
};

VltDupTemplateSlot* DupTemplateSlot() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<VltDupTemplateSlot>() : nullptr;
}

// A part whose class a later subsystem registers; none while that class is not linked in
// (an empty kept body would only write an empty section).
std::unique_ptr<VltBase> CreateRegistered(const char16_t* className, VltBase* owner) {
  std::unique_ptr<VltBase> object = VltCreateHandoff(className);
  if (!object || dynamic_cast<VltKeptObject*>(object.get())) return nullptr;
  object->SetOwner(owner);
  return object;
}

KwString ProjectWord() { return KwIsJapanese() ? KwString(u"プロジェクト") : KwString(u"Project"); }

}  // namespace

const KwRuntimeClass& VltMgr::ClassVltMgr() {
  static const KwRuntimeClass info{u"VltMgr", kSchema, false, &VltMgr::CreateObject};
  return info;
}

std::unique_ptr<KwObject> VltMgr::CreateObject() { return std::make_unique<VltMgr>(0); }

const KwRuntimeClass& VltMgr::GetRuntimeClass() const { return ClassVltMgr(); }

VltMgr::VltMgr(int32_t dbOwnsItems) {
  if (KwIdRegistry* registry = ProjectRegistry()) VltBase::SetId(registry->Register(this));
  VltBase::SetName(KwFormat(u"%s-%d", ProjectWord(), int32_t(GetId())).c_str());
  const KwString title = GetName();

  m_layers = std::make_unique<VltFolder<VltLayer>>();
  m_layers->SetOwnerAll(this);
  m_layers->SetTitle(title.c_str());

  m_dispModes = std::make_unique<VltFolder<VltDispMode>>();
  m_dispModes->SetOwnerAll(this);
  m_dispMode = std::make_unique<VltDispMode>();
  m_dispMode->SetOwner(this);

  m_dbs = std::make_unique<VltFolder<VltDb>>();
  m_dbs->SetOwnerAll(this);
  m_dbs->SetTitle(title.c_str());
  m_dbs->SetOwnsItems(dbOwnsItems);
  m_shadowDbs = std::make_unique<VltFolder<VltDb>>();
  m_shadowDbs->SetOwnerAll(this);
  m_renderParams = std::make_unique<VltFolder<RenderParams>>();
  m_renderParams->SetOwnerAll(this);
  m_renderParams->SetTitle(title.c_str());
  m_backgrounds = std::make_unique<VltFolder<VltMgr>>(VltFolder<VltMgr>::kNoCompanion);
  m_backgrounds->SetOwnerAll(this);

  // The palette starts as the system project's when there is one.
  if (VltMgr* system = GetSystemProject(); system && system != this && system->m_palette)
    m_palette.reset(RenderParams::Dup(system->m_palette.get()));
  if (!m_palette) m_palette = std::make_unique<RenderParams>();
  m_palette->SetOwner(this);

  m_sysEnv = std::make_unique<VltSysEnv>();
  m_hmeshes = std::make_unique<VltFolder<VltHMeshItem>>();
  m_hmeshes->SetOwnerAll(this);
  m_tins = std::make_unique<VltFolder<VltTinItem>>();
  m_tins->SetOwnerAll(this);
  m_wclps = std::make_unique<VltFolder<VltWClpItem>>();
  m_wclps->SetOwnerAll(this);
  m_pictures = std::make_unique<VltFolder<VltPictureItem>>();
  m_pictures->SetOwnerAll(this);
  m_printInfo = VltMakeProjectItem<VltPrintInfoItem>();
  m_printInfo->SetOwner(this);
  m_printSets = std::make_unique<VltFolder<VltPrintInfoItem>>();
  m_printSets->SetOwnerAll(this);
  m_bookmarks = std::make_unique<VltBookMarkList>();
  m_held.wideAreaImages = CreateRegistered(u"VltWai", this);
  m_held.wideAreaLines = CreateRegistered(u"VltWaLine", this);
  m_held.quickShapes = CreateRegistered(u"VltQShape", this);
  m_held.freeDrawing = CreateRegistered(u"VltEShape", this);
  m_held.webTiles = CreateRegistered(u"VltCJBK", this);

  // A new project is not a change of anyone's data.
  VltMgr::ClearModified();
}

VltMgr::~VltMgr() {
  if (IsSystemProject(this)) SetSystemProject(nullptr);
  if (KwIdRegistry* registry = ProjectRegistry()) registry->Unregister(this);
  // Layers hold tables that may be linked from the database folder: layers go first.
  ReleaseClpCatalog2();
  m_areaMap.reset();
  m_layers.reset();
  m_backgrounds.reset();
  m_renderParams.reset();
  m_shadowDbs.reset();
  m_dbs.reset();
  m_dispMode.reset();
  m_dispModes.reset();
  m_palette.reset();
  m_sysEnv.reset();
  m_hmeshes.reset();
  m_tins.reset();
  m_wclps.reset();
  m_pictures.reset();
  m_printInfo.reset();
  m_printSets.reset();
  m_bookmarks.reset();
  m_netParams.reset();
  m_panelItems.clear();
  m_paletteWindows.clear();
  m_held = VltMgrHeld();
  m_savedBy.reset();
}

// ---- creation and identity ---------------------------------------------------------------

VltMgr* VltMgr::NewPlain() { return new VltMgr(0); }

void VltMgr::SetDupTemplateHook(DupTemplateFn hook) {
  if (VltDupTemplateSlot* slot = DupTemplateSlot()) slot->hook = hook;
}

VltMgr* VltMgr::CreateProject() {
  VltMgr* system = GetSystemProject();
  VltDupTemplateSlot* slot = DupTemplateSlot();
  VltMgr* copy = IsLive(system) && slot && slot->hook ? slot->hook(system, 0x30) : nullptr;
  // Without a system project, or when it cannot be copied, the user still gets a project.
  if (!copy) return NewPlain();
  CopyDispMode(copy, system->GetDispMode());
  const KwString name = KwFormat(u"%s-%d", ProjectWord(), int32_t(copy->GetId()));
  copy->VltBase::SetName(name.c_str());
  // Each title change marks its folder.
  copy->m_layers->SetTitle(name.c_str());
  copy->m_dbs->SetTitle(name.c_str());
  copy->m_renderParams->SetTitle(name.c_str());
  return copy;
}

VltMgr* VltMgr::FromId(uint32_t id) {
  KwIdRegistry* registry = ProjectRegistry();
  return registry ? dynamic_cast<VltMgr*>(registry->Find(id)) : nullptr;
}

int32_t VltMgr::CollectAll(std::vector<VltMgr*>& out) {
  if (KwIdRegistry* registry = ProjectRegistry()) {
    std::vector<KwIdObject*> objects;
    registry->ListObjects(objects);
    for (KwIdObject* object : objects)
      if (auto* project = dynamic_cast<VltMgr*>(object)) out.push_back(project);
  }
  return static_cast<int32_t>(out.size());
}

bool VltMgr::IsLive(const VltMgr* project) { return project && FromId(project->GetId()) == project; }

VltMgr* VltMgr::GetSystemProject() {
  VltSystemProject* slot = SystemProjectSlot();
  return slot ? slot->project : nullptr;
}

void VltMgr::SetSystemProject(VltMgr* project) {
  if (VltSystemProject* slot = SystemProjectSlot()) slot->project = project;
}

bool VltMgr::IsSystemProject(const VltMgr* project) { return project && project == GetSystemProject(); }

void VltMgr::SetId(uint32_t id) {
  KwIdRegistry* registry = ProjectRegistry();
  if (registry && !registry->ChangeId(this, id)) return;
  VltBase::SetId(id);
}

namespace {

// A new title that leaves the folder's modified state (whole depth) as it was.
template <class T>
void RetitleKeepingState(VltFolder<T>* folder, const KwString& title) {
  if (!folder) return;
  const bool modified = folder->IsModifiedTree(kVltFolderWholeTree);
  folder->SetTitle(title.c_str());
  if (!modified) folder->ClearModifiedTree();
}

}  // namespace

void VltMgr::SetName(const char16_t* text) {
  VltBase::SetName(text);
  const KwString name = GetName();
  RetitleKeepingState(m_layers.get(), name);
  RetitleKeepingState(m_dbs.get(), name);
  RetitleKeepingState(m_renderParams.get(), name);
  RetitleKeepingState(m_dispModes.get(), name);
  RetitleKeepingState(m_pictures.get(), name);
}

// ---- project-wide state ------------------------------------------------------------------

bool VltMgr::IsModified() const {
  if (IsReadOnly()) return false;
  if (VltBase::IsModified()) return true;
  if (m_layers->IsModifiedTree(kVltFolderWholeTree) || m_dbs->IsModifiedTree(kVltFolderWholeTree) ||
      m_shadowDbs->IsModifiedTree(kVltFolderWholeTree) || m_renderParams->IsModifiedTree(kVltFolderWholeTree) ||
      m_dispMode->IsModified() || m_dispModes->IsModifiedTree(kVltFolderWholeTree) ||
      m_pictures->IsModifiedTree(kVltFolderWholeTree) || m_printInfo->IsModified() ||
      m_printSets->IsModifiedTree(kVltFolderWholeTree))
    return true;
  for (const VltBase* part : {m_held.quickShapes.get(), m_held.freeDrawing.get()})
    if (part && part->IsModified()) return true;
  // The background projects' own changes are theirs, not this project's.
  if (m_backgrounds->IsModifiedTree(-1)) return true;
  for (const VltBase* part : {m_held.webTiles.get(), m_held.webTiles2.get()})
    if (part && part->IsModified()) return true;
  if (m_tins->IsModifiedTree(kVltFolderWholeTree) || m_hmeshes->IsModifiedTree(kVltFolderWholeTree)) return true;
  for (const VltHeldList* list : {&m_held.cjShapes, &m_held.shapes})
    for (const auto& shape : *list)
      if (shape && shape->IsModified()) return true;
  return m_palette->IsModified();
}

void VltMgr::SetModified(int32_t flag) {
  if (IsReadOnly()) return;
  const bool was = VltBase::IsModified();
  VltBase::SetModified(flag);
  if (was != (flag != 0)) NotifyModelEvent(1, int32_t(GetId()), int32_t(GetId()), 1, 0, 0);
}

void VltMgr::ClearModified() {
  VltMgr::SetModified(0);
  m_layers->ClearModifiedTree();
  m_dbs->ClearModifiedTree();
  m_shadowDbs->ClearModifiedTree();
  m_renderParams->ClearModifiedTree();
  m_dispMode->ClearModified();
  m_dispModes->ClearModifiedTree();
  m_pictures->ClearModifiedTree();
  m_printInfo->ClearModified();
  m_printSets->ClearModifiedTree();
  for (VltBase* part : {m_held.quickShapes.get(), m_held.freeDrawing.get()})
    if (part) part->ClearModified();
  // Clearing reaches into the background projects, though their changes do not count.
  m_backgrounds->ClearModifiedTree();
  for (VltBase* part : {m_held.webTiles.get(), m_held.webTiles2.get()})
    if (part) part->ClearModified();
  m_tins->ClearModifiedTree();
  m_hmeshes->ClearModifiedTree();
  for (VltHeldList* list : {&m_held.cjShapes, &m_held.shapes})
    for (auto& shape : *list)
      if (shape) shape->ClearModified();
  m_palette->ClearModified();
}

uint32_t VltMgr::GetChangeSerial() const {
  uint32_t serial = VltBase::GetChangeSerial();
  auto take = [&serial](const VltBase* object) {
    if (object) serial = std::max(serial, object->GetChangeSerial());
  };
  auto takeAll = [&take](const auto& folder) {
    using Item = std::remove_pointer_t<typename std::decay_t<decltype(folder.GetOwnItems())>::value_type>;
    std::vector<Item*> items;
    folder.CollectItems(items);
    for (Item* item : items) take(item);
  };
  takeAll(*m_layers);
  takeAll(*m_dbs);
  takeAll(*m_shadowDbs);
  takeAll(*m_renderParams);
  take(m_dispMode.get());
  takeAll(*m_dispModes);
  take(m_printInfo.get());
  takeAll(*m_printSets);
  take(m_held.quickShapes.get());
  take(m_held.freeDrawing.get());
  take(m_held.webTiles.get());
  take(m_held.webTiles2.get());
  takeAll(*m_tins);
  takeAll(*m_hmeshes);
  take(m_palette.get());
  return serial;
}

namespace {

template <class Apply>
void ForProjectParts(VltMgr& project, Apply apply) {
  for (VltLayer* layer : project.CollectLayers()) apply(*layer);
  std::vector<VltDb*> dbs;
  project.GetDbFolder()->CollectItems(dbs);
  for (VltDb* db : dbs)
    if (db) apply(*db);
}

}  // namespace

// The project's own required level gates the whole change: a caller below it changes no
// layer, even one whose own requirement is lower.
void VltMgr::SetAllowedA(uint8_t level, int32_t allow) {
  if (level < GetRequiredLevel(1)) return;
  VltBase::SetAllowedA(level, allow);
  ForProjectParts(*this, [&](VltBase& part) { part.SetAllowedA(level, allow); });
}

void VltMgr::SetAllowedB(uint8_t level, int32_t allow) {
  if (level < GetRequiredLevel(2)) return;
  VltBase::SetAllowedB(level, allow);
  ForProjectParts(*this, [&](VltBase& part) { part.SetAllowedB(level, allow); });
}

void VltMgr::SetDenyFlags(uint8_t level, int32_t flags) {
  if (level < GetRequiredLevel(3)) return;
  VltBase::SetDenyFlags(level, flags);
  ForProjectParts(*this, [&](VltBase& part) { part.SetDenyFlags(level, flags); });
}

bool VltMgr::LoadLinked(int32_t /*ignored*/, KwProgress* /*ignored*/) {
  // Layers from the last to the first, then the tables the same way.
  int32_t result = 0;
  const std::vector<VltLayer*> layers = CollectLayers();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) result |= (*it)->LoadLinked(0, nullptr) ? 1 : 0;
  std::vector<VltDb*> dbs;
  m_dbs->CollectItems(dbs);
  for (auto it = dbs.rbegin(); it != dbs.rend(); ++it)
    if (*it) result |= (*it)->LoadLinked(0, nullptr) ? 1 : 0;
  return result != 0;
}

uint32_t VltMgr::AddRenderParams(RenderParams* params) {
  if (!params) return 0;
  if (!m_renderParams->AddItem(params)) return 0;
  SetModified(1);
  return params->GetId();
}
