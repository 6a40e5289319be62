#include "model/project/VltMgr.h"

#include <algorithm>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwIdRegistry.h"
#include "foundation/KwSystemInfo.h"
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

  // A new project is not a change of anyone's data.
  VltMgr::ClearModified();
}

VltMgr::~VltMgr() {
  if (IsSystemProject(this)) SetSystemProject(nullptr);
  if (KwIdRegistry* registry = ProjectRegistry()) registry->Unregister(this);
  // Layers hold tables that may be linked from the database folder: layers go first.
  m_layers.reset();
  m_backgrounds.reset();
  m_renderParams.reset();
  m_shadowDbs.reset();
  m_dbs.reset();
  m_dispMode.reset();
  m_dispModes.reset();
  m_palette.reset();
}

// ---- creation and identity ---------------------------------------------------------------

VltMgr* VltMgr::NewPlain() { return new VltMgr(0); }

VltMgr* VltMgr::CreateProject() {
  // Copying the system project's contents waits for project duplication; a new project
  // already starts from the system project's palette.
  return NewPlain();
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

void VltMgr::SetName(const char16_t* text) {
  VltBase::SetName(text);
  const KwString name = GetName();
  if (m_dispModes) m_dispModes->SetTitle(name.c_str());
}

// ---- project-wide state ------------------------------------------------------------------

bool VltMgr::IsModified() const {
  if (VltBase::IsModified()) return true;
  if (m_layers->IsModifiedTree(kVltFolderWholeTree) || m_dbs->IsModifiedTree(kVltFolderWholeTree) ||
      m_shadowDbs->IsModifiedTree(kVltFolderWholeTree) || m_renderParams->IsModifiedTree(kVltFolderWholeTree) ||
      m_dispModes->IsModifiedTree(kVltFolderWholeTree))
    return true;
  // The background projects' own changes are theirs, not this project's.
  if (m_backgrounds->IsModifiedTree(-1)) return true;
  return m_dispMode->IsModified() || m_palette->IsModified();
}

void VltMgr::SetModified(int32_t flag) { VltBase::SetModified(flag); }

void VltMgr::ClearModified() {
  VltBase::ClearModified();
  m_layers->ClearModifiedTree();
  m_dbs->ClearModifiedTree();
  m_shadowDbs->ClearModifiedTree();
  m_renderParams->ClearModifiedTree();
  m_dispModes->ClearModifiedTree();
  m_backgrounds->SetModifiedTree(0, false, -1);
  m_dispMode->ClearModified();
  m_palette->ClearModified();
}

uint32_t VltMgr::GetChangeSerial() const {
  uint32_t serial = VltBase::GetChangeSerial();
  auto take = [&serial](const VltBase* object) {
    if (object) serial = std::max(serial, object->GetChangeSerial());
  };
  for (VltLayer* layer : CollectLayers()) take(layer);
  std::vector<VltDb*> dbs;
  m_dbs->CollectItems(dbs);
  m_shadowDbs->CollectItems(dbs);
  for (VltDb* db : dbs) take(db);
  std::vector<RenderParams*> params;
  m_renderParams->CollectItems(params);
  for (RenderParams* set : params) take(set);
  take(m_dispMode.get());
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

void VltMgr::SetAllowedA(uint8_t level, int32_t allow) {
  VltBase::SetAllowedA(level, allow);
  ForProjectParts(*this, [&](VltBase& part) { part.SetAllowedA(level, allow); });
}

void VltMgr::SetAllowedB(uint8_t level, int32_t allow) {
  VltBase::SetAllowedB(level, allow);
  ForProjectParts(*this, [&](VltBase& part) { part.SetAllowedB(level, allow); });
}

void VltMgr::SetDenyFlags(uint8_t level, int32_t flags) {
  VltBase::SetDenyFlags(level, flags);
  ForProjectParts(*this, [&](VltBase& part) { part.SetDenyFlags(level, flags); });
}

bool VltMgr::LoadLinked(int32_t ignored, KwProgress* progress) {
  int32_t result = 0;
  ForProjectParts(*this, [&](VltBase& part) { result |= part.LoadLinked(ignored, progress) ? 1 : 0; });
  return result != 0;
}

uint32_t VltMgr::AddRenderParams(RenderParams* params) {
  if (!params) return 0;
  if (!m_renderParams->AddItem(params)) return 0;
  VltBase::SetModified(1);
  return params->GetId();
}
