// What a project holds besides its layers: databases, rendering-parameter sets and the
// system palette, display modes, background projects, pictures and their cache, height
// meshes, TIN surfaces, wide-area point clouds, drawings, print settings, panel items,
// path aliases and the server connection of a network project.
#include <algorithm>

#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwTempFile.h"
#include "model/base/GLLinkBase.h"
#include "model/base/VltBookMark.h"
#include "model/base/VltSection.h"
#include "model/eshape/VltEShape.h"
#include "model/project/VltMgr.h"
#include "net/NetConnectParams.h"
#include "platform/CFile.h"

// ---- single objects ----------------------------------------------------------------------

void VltMgr::ReplaceSysEnv(std::unique_ptr<VltSysEnv> env) {
  if (env) m_sysEnv = std::move(env);
}

void VltMgr::SetSysEnv(VltSysEnv& env) {
  if (&env != m_sysEnv.get()) m_sysEnv->Assign(env);
  SetModified(1);
}

void VltMgr::SetSavedBy(GLLinkBase* record) {
  if (record != m_savedBy.get()) m_savedBy.reset(record);
}

void VltMgr::SetScaleDispControl(const ScaleDispControl& control) {
  m_scale = control;
  SetModified(1);
}

namespace {

// Whether `target` is `holder` or sits anywhere below it, in its background projects or
// its area map (and theirs in turn).
bool HoldsProject(const VltMgr* holder, const VltMgr* target) {
  if (holder == target) return true;
  for (int32_t i = 0, n = holder->GetBkProjectCount(); i < n; ++i)
    if (const VltMgr* inner = holder->GetBkProject(i); inner && HoldsProject(inner, target)) return true;
  const VltMgr* area = holder->GetAreaMap();
  return area && HoldsProject(area, target);
}

}  // namespace

void VltMgr::SetAreaMap(VltMgr* project) {
  // A project that would hold itself, directly or through the projects it holds, would
  // be deleted by itself: it is refused.
  if (project == m_areaMap.get() || (project && HoldsProject(project, this))) return;
  m_areaMap.reset(project);
  if (project) PrepareLayers(project);
  SetModified(1);
}

namespace {

// Copies one held object into another through its stored body, so exactly what the file
// keeps is copied whatever class holds it.
bool CopyThroughBody(VltBase& from, VltBase& to) {
  CMemFile memory(1024);
  int32_t error = 0;
  if (!from.WriteBody(memory, &error, nullptr)) return false;
  const int64_t size = static_cast<int64_t>(memory.GetLength());
  memory.Seek(0, CFile::begin);
  if (auto* kept = dynamic_cast<VltKeptObject*>(&to)) kept->ExpectBodySize(size);
  return to.ReadBody(memory, &error, nullptr);
}

}  // namespace

void VltMgr::SetPrintInfo(VltPrintInfoItem* info) {
  if (!info || info == m_printInfo.get()) return;
  CopyThroughBody(*info, *m_printInfo);
  SetModified(1);
}

int32_t VltMgr::GetPanelItems(std::vector<VltBlockData*>& out) const {
  out.clear();
  for (const auto& item : m_panelItems) out.push_back(item.get());
  return static_cast<int32_t>(out.size());
}

void VltMgr::SetPanelItems(const std::vector<VltBlockData*>& items) {
  // Items the caller dropped from the list are the caller's to delete: release them all
  // first, then own what the new list names.
  for (auto& item : m_panelItems) item.release();
  m_panelItems.clear();
  for (VltBlockData* item : items) m_panelItems.emplace_back(item);
}

// ---- attribute databases -----------------------------------------------------------------

int32_t VltMgr::GetDbCount() const { return m_dbs->GetItemCount(kVltFolderWholeTree); }
VltDb* VltMgr::GetDb(int32_t index) const { return index < 0 ? nullptr : m_dbs->GetItemAt(index); }
VltDb* VltMgr::GetDbBy(int32_t key, bool byIndex) const { return byIndex ? GetDb(key) : GetDbById(uint32_t(key)); }
VltDb* VltMgr::GetDbById(uint32_t id) const { return m_dbs->FindItemById(id); }
VltDb* VltMgr::FindDbByName(const char16_t* name) const { return m_dbs->FindItemByTitle(name, kVltFolderWholeTree); }
VltDb* VltMgr::FindDb(const char16_t* text) const {
  if (VltDb* db = m_dbs->FindItemByPath(text)) return db;
  return FindDbByName(text);
}

uint32_t VltMgr::AddDb(VltDb* db) {
  if (!db || m_dbs->FindItemById(db->GetId())) return 0;
  m_dbs->AddItem(db);
  db->SetOwner(this);
  SetModified(1);
  return db->GetId();
}

int32_t VltMgr::RemoveDb(int32_t key, bool byIndex) {
  VltDb* db = GetDbBy(key, byIndex);
  if (!db || !m_dbs->RemoveItemById(db->GetId(), false)) return 0;
  SetModified(1);
  db->SetOwner(nullptr);
  return 1;
}

// ---- rendering-parameter sets ------------------------------------------------------------

int32_t VltMgr::GetRenderParamsCount() const { return m_renderParams->GetItemCount(kVltFolderWholeTree); }

RenderParams* VltMgr::GetRenderParams(int32_t index) {
  if (index == -1) return GetDefaultRenderParams(this);
  return index < 0 ? nullptr : m_renderParams->GetItemAt(index);
}

RenderParams* VltMgr::GetRenderParamsBy(int32_t key, bool byIndex) {
  if (key == -1) return GetDefaultRenderParams(this);
  return byIndex ? GetRenderParams(key) : m_renderParams->FindItemById(uint32_t(key));
}

RenderParams* VltMgr::FindRenderParamsByName(const char16_t* name) const {
  return m_renderParams->FindItemByTitle(name, kVltFolderWholeTree);
}

RenderParams* VltMgr::FindRenderParams(const char16_t* text) const {
  if (RenderParams* params = m_renderParams->FindItemByPath(text)) return params;
  return FindRenderParamsByName(text);
}

int32_t VltMgr::RemoveRenderParams(int32_t key, bool byIndex, bool doDelete) {
  if (key == -1) return 0;  // the system palette is never removed this way
  RenderParams* params = byIndex ? m_renderParams->GetItemAt(key) : m_renderParams->FindItemById(uint32_t(key));
  if (!params || !m_renderParams->RemoveItemById(params->GetId(), false)) return 0;
  if (doDelete) delete params;
  SetModified(1);
  return 1;
}

RenderParams* VltMgr::GetDefaultRenderParams(VltMgr* project) {
  if (!project) return nullptr;
  VltMgr* system = GetSystemProject();
  const bool isSystem = IsSystemProject(project);
  if (!project->m_palette && !isSystem && system) {
    RenderParams* source = GetDefaultRenderParams(system);
    project->m_palette.reset(source ? RenderParams::Dup(source) : nullptr);
    if (project->m_palette) project->m_palette->SetOwner(project);
  }
  // Entries the system palette has and this one lacks are added (bit 0: from the
  // built-in palette, which is the system project's own source).
  if (project->m_palette) project->m_palette->MergeSystemPalette(isSystem || !system ? 1 : 0);
  if (!project->m_palette) {
    project->m_palette.reset(RenderParams::LoadSystemPalette());
    if (!project->m_palette) project->m_palette = std::make_unique<RenderParams>();
    project->m_palette->SetOwner(project);
  }
  return project->m_palette.get();
}

void VltMgr::SetDefaultRenderParams(RenderParams* params) {
  if (!params || params == m_palette.get()) return;
  m_palette.reset(params);
  m_palette->SetOwner(this);
  SetModified(1);
}

VltFolder<RenderParams>* VltMgr::SetRenderParamsFolder(VltFolder<RenderParams>* folder) {
  if (!folder) return nullptr;
  VltFolder<RenderParams>* old = m_renderParams.release();
  m_renderParams.reset(folder);
  folder->SetTitle(GetName().c_str());
  folder->SetOwnerAll(this);
  folder->SetOwnsItemsAll(1);
  return old;
}

// ---- display modes -----------------------------------------------------------------------

int32_t VltMgr::GetDispModeCount() const { return m_dispModes->GetItemCount(kVltFolderWholeTree); }

VltDispMode* VltMgr::GetDispModeAt(int32_t index) const {
  if (index == -1) return m_dispMode.get();
  return index < 0 ? nullptr : m_dispModes->GetItemAt(index);
}

VltDispMode* VltMgr::GetDispModeBy(int32_t key, bool byIndex) const {
  if (key == -1) return m_dispMode.get();
  return byIndex ? GetDispModeAt(key) : m_dispModes->FindItemById(uint32_t(key));
}

VltDispMode* VltMgr::FindDispModeByName(const char16_t* name) const {
  return m_dispModes->FindItemByTitle(name, kVltFolderWholeTree);
}

int32_t VltMgr::AddDispMode(VltDispMode* mode, bool store) {
  if (!mode) return 0;
  if (store) mode->StoreFromProject(this, false);
  mode->SetOwner(this);
  m_dispModes->AddItem(mode);
  SetModified(1);
  return 1;
}

int32_t VltMgr::RemoveDispMode(int32_t key, bool byIndex, bool doDelete) {
  if (key == -1) return 0;
  VltDispMode* mode = GetDispModeBy(key, byIndex);
  if (!mode || !m_dispModes->RemoveItemById(mode->GetId(), false)) return 0;
  if (doDelete) delete mode;
  SetModified(1);
  return 1;
}

void VltMgr::RemoveAllDispModes(bool doDelete) {
  while (RemoveDispMode(0, true, doDelete)) {
  }
}

void VltMgr::CopyDispMode(VltMgr* project, VltDispMode* mode) {
  if (!project || !mode) return;
  // Only the settings and the draw order travel, not the per-layer entries.
  CMemFile memory(1024);
  mode->WriteBinary(memory, VltDispMode::kWriteDrawOrder);
  memory.Seek(0, CFile::begin);
  int32_t error = 0;
  project->m_dispMode->VltDispMode::ReadBody(memory, &error, nullptr);
  project->SetModified(1);
}

// ---- background projects -----------------------------------------------------------------

int32_t VltMgr::GetBkProjectCount() const { return m_backgrounds->GetItemCount(kVltFolderWholeTree); }
VltMgr* VltMgr::GetBkProject(int32_t index) const { return index < 0 ? nullptr : m_backgrounds->GetItemAt(index); }
VltMgr* VltMgr::GetBkProjectBy(int32_t key, bool byIndex) const {
  return byIndex ? GetBkProject(key) : m_backgrounds->FindItemById(uint32_t(key));
}

int32_t VltMgr::AddBkProject(VltMgr* project) {
  // A project that would hold itself, directly or through the projects it holds, would
  // be deleted twice and cleared without end: it is refused.
  if (!project || HoldsProject(project, this)) return 0;
  PrepareLayers(project);
  m_backgrounds->AddItem(project);
  SetModified(1);
  return 1;
}

int32_t VltMgr::RemoveBkProject(int32_t key, bool byIndex, bool doDelete) {
  VltMgr* project = GetBkProjectBy(key, byIndex);
  if (!project || !m_backgrounds->RemoveItemById(project->GetId(), false)) return 0;
  if (doDelete) delete project;
  SetModified(1);
  return 1;
}

void VltMgr::RemoveAllBkProjects(bool doDelete) {
  while (RemoveBkProject(0, true, doDelete)) {
  }
}

VltLayer* VltMgr::FindBkLayerById(uint32_t id) const {
  std::vector<VltMgr*> projects;
  m_backgrounds->CollectItems(projects);
  for (VltMgr* project : projects)
    if (VltLayer* layer = project ? project->GetLayerById(id) : nullptr) return layer;
  return nullptr;
}

// ---- pictures and their cache ------------------------------------------------------------

int32_t VltMgr::GetPictureCount() const { return m_pictures->GetItemCount(kVltFolderWholeTree); }

VltPictureItem* VltMgr::GetPictureBy(int32_t key, bool byIndex) const { return m_pictures->GetItem(key, byIndex); }

int32_t VltMgr::AddPicture(VltPictureItem* picture) { return m_pictures->AddItem(picture); }

int32_t VltMgr::RemovePicture(int32_t key, bool byIndex, bool doDelete) {
  return m_pictures->RemoveItem(key, byIndex, doDelete) ? 1 : 0;
}

int32_t VltMgr::GetPictureCacheLimit() const { return std::max(m_sysEnv->PictureCacheSize, 2); }

int32_t VltMgr::CachePicture(VltPictureItem* picture) {
  if (!picture) return 0;
  if (!picture->IsCacheMode()) return picture->LoadContent();
  const uint32_t id = picture->GetId();
  auto found = std::find(m_pictureCache.rbegin(), m_pictureCache.rend(), id);
  if (found != m_pictureCache.rend()) {
    m_pictureCache.erase(std::next(found).base());
    m_pictureCache.push_back(id);
    return picture->LoadContent();
  }
  if (static_cast<int32_t>(m_pictureCache.size()) >= GetPictureCacheLimit()) {
    // One entry leaves per call: the oldest.
    VltPictureItem* oldest = m_pictures->FindItemById(m_pictureCache.front());
    if (oldest && oldest != picture && oldest->IsCacheMode()) oldest->FreeCachedImage();
    m_pictureCache.erase(m_pictureCache.begin());
  }
  const int32_t result = picture->LoadContent();
  if (result) m_pictureCache.push_back(id);
  return result;
}

void VltMgr::UncachePicture(VltPictureItem* picture) {
  if (!picture || !picture->HasImage()) return;
  auto found = std::find(m_pictureCache.rbegin(), m_pictureCache.rend(), picture->GetId());
  if (found != m_pictureCache.rend()) m_pictureCache.erase(std::next(found).base());
  picture->FreeCachedImage();
}

void VltMgr::ReleasePictureCaches() {
  for (auto it = m_pictureCache.rbegin(); it != m_pictureCache.rend(); ++it)
    if (VltPictureItem* picture = m_pictures->FindItemById(*it); picture && picture->IsCacheMode())
      picture->FreeCachedImage();
  m_pictureCache.clear();
}

// ---- height meshes, TIN surfaces, wide-area point clouds ---------------------------------

namespace {

// Puts an object in the place of a folder tree's first item (or removes that item for
// null); with deleteOld the previous first item is deleted. True when something changed.
template <class T>
bool SetFirstItem(VltFolder<T>& folder, T* object, VltMgr* owner, bool deleteOld) {
  T* first = folder.GetItemAt(0);
  if (first && first == object) return false;
  if (first) {
    if (object) {
      if (!folder.ReplaceItem(first->GetId(), object)) return false;
      object->SetOwner(owner);
    } else if (!folder.RemoveItemById(first->GetId(), false)) {
      return false;
    }
    if (deleteOld) delete first;
    return true;
  }
  if (!object) return false;
  object->SetOwner(owner);
  folder.AddItem(object);
  return true;
}

}  // namespace

int32_t VltMgr::GetHMeshMgrCount() const { return m_hmeshes->GetItemCount(kVltFolderWholeTree); }
VltHMeshItem* VltMgr::GetHMeshMgrAt(int32_t index) const { return index < 0 ? nullptr : m_hmeshes->GetItemAt(index); }

int32_t VltMgr::AddHMeshMgr(VltHMeshItem* mesh) {
  if (!mesh) return 0;
  m_hmeshes->AddItem(mesh);
  SetModified(1);
  return 1;
}

void VltMgr::SetHMeshMgr(VltHMeshItem* mesh) {
  if (SetFirstItem(*m_hmeshes, mesh, this, false)) SetModified(1);
}

void VltMgr::ReplaceHMeshMgr(VltHMeshItem* mesh) {
  if (SetFirstItem(*m_hmeshes, mesh, this, true)) SetModified(1);
}

ScaleDispControl VltMgr::GetHMeshSettings() const {
  const VltHMeshItem* mesh = GetHMeshMgr();
  return mesh ? mesh->GetScaleDispControl() : m_hmeshScale;
}

int32_t VltMgr::GetTinCount() const { return m_tins->GetItemCount(kVltFolderWholeTree); }
VltTinItem* VltMgr::GetTinAt(int32_t index) const { return index < 0 ? nullptr : m_tins->GetItemAt(index); }

int32_t VltMgr::AddTin(VltTinItem* tin) {
  if (!tin) return 0;
  m_tins->AddItem(tin);
  SetModified(1);
  return 1;
}

void VltMgr::ReplaceTin(VltTinItem* tin) {
  if (SetFirstItem(*m_tins, tin, this, true)) SetModified(1);
}

ScaleDispControl VltMgr::GetTinSettings() const {
  const VltTinItem* tin = GetTin();
  return tin ? tin->GetScaleDispControl() : m_tinScale;
}

int32_t VltMgr::GetWClpCount() const { return m_wclps->GetItemCount(kVltFolderWholeTree); }
VltWClpItem* VltMgr::GetWClpAt(int32_t index) const { return index < 0 ? nullptr : m_wclps->GetItemAt(index); }

int32_t VltMgr::AddWClp(VltWClpItem* cloud) {
  if (!cloud) return 0;
  m_wclps->AddItem(cloud);
  SetModified(1);
  return 1;
}

// ---- drawings ----------------------------------------------------------------------------

namespace {

// By index (negative keys find nothing) or by id, the later of equal ids winning.
VltBase* FindInList(const VltHeldList& list, int32_t key, bool byIndex) {
  if (byIndex) {
    const auto index = static_cast<uint32_t>(key);
    return index < list.size() ? list[index].get() : nullptr;
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it && (*it)->GetId() == static_cast<uint32_t>(key)) return it->get();
  return nullptr;
}

}  // namespace

VltBase* VltMgr::FindShape(int32_t key, bool byIndex) const { return FindInList(m_held.shapes, key, byIndex); }

VltBase* VltMgr::FindObjectById(int32_t key, bool byIndex) const { return FindInList(m_held.cjShapes, key, byIndex); }

uint32_t VltMgr::AddShape(VltBase* shape) {
  if (!shape || FindInList(m_held.shapes, int32_t(shape->GetId()), false)) return 0;
  m_held.shapes.emplace_back(shape);
  SetModified(1);
  return shape->GetId();
}

int32_t VltMgr::RemoveShape(int32_t key, bool byIndex, bool doDelete) {
  VltBase* shape = FindShape(key, byIndex);
  if (!shape) return 0;
  auto it = std::find_if(m_held.shapes.begin(), m_held.shapes.end(),
                         [shape](const std::unique_ptr<VltBase>& held) { return held.get() == shape; });
  if (!doDelete) it->release();
  m_held.shapes.erase(it);
  SetModified(1);
  return 1;
}

VltEShape* VltMgr::GetEShape() const { return dynamic_cast<VltEShape*>(m_held.freeDrawing.get()); }

// ---- paths and the server connection -----------------------------------------------------

const KwString& VltMgr::UnaliasPath(KwString& out, const KwString& path) const {
  out = path;
  if (path.empty()) return out;
  for (size_t i = 0; i + 1 < m_pathAliases.size(); i += 2)
    if (KwAsciiEqualNoCase(m_pathAliases[i + 1], path)) {
      out = m_pathAliases[i];
      break;
    }
  return out;
}

NetConnectParams* VltMgr::GetNetParams(bool recreate) {
  if (recreate) m_netParams = std::make_unique<NetConnectParams>();
  return m_netParams.get();
}

bool VltMgr::IsNetProject() const { return m_netParams && m_netParams->IsConnected(); }

bool VltMgr::IsNetProjectEx() const { return m_netParams && m_netParams->IsRemoteWritable(); }

std::unique_ptr<KwFile> VltMgr::OpenNetFile(const char16_t* path, int32_t flags, KwProgress* progress) {
  if (!IsNetProject()) return nullptr;
  return m_netParams->GetFile(path, flags, progress);
}

int64_t VltMgr::FetchNetFile(const char16_t* path, KwString& out, int32_t flags, KwProgress* progress) {
  if (!IsNetProject()) return 0;
  std::unique_ptr<KwFile> source = OpenNetFile(path, flags, progress);
  if (!source) return 0;
  // Only the file name and extension of the server path are used: the copy stays in the
  // process's private temporary folder whatever the path names.
  KwString name, ext;
  KwSplitPathW(path ? KwString(path) : KwString(), nullptr, nullptr, &name, &ext);
  out = KwGetTempFolder() + name + ext;
  std::unique_ptr<KwFile> target = KwCreateFile(out);
  if (!target) return 0;
  const uint64_t length = source->GetLength();
  source->Seek(0, CFile::begin);
  KwCopyFileData(source.get(), target.get(), -1);
  target->Close();
  return static_cast<int64_t>(length);
}
