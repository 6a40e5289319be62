// Duplicating a project: it is written and read back into a new project, through a
// temporary file first and through memory when that fails. The template mode copies the
// layers and tables that the section mask leaves out object by object, with their trees,
// and the embed mode stores linked objects inside the copy. Also the reading of a
// network-linked project.
#include <deque>

#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwTempFile.h"
#include "model/base/VltFileError.h"
#include "model/project/VltMgr.h"
#include "model/project/VltNetConsent.h"
#include "model/project/file/VltProjectFile.h"
#include "model/project/file/VltProjectFolderIo.h"
#include "net/NetConnectParams.h"
#include "platform/KwLastError.h"

namespace {

// Puts an object's path and modified state back when the duplication is done with it.
struct SavedObjectState {
  VltBase* object;
  KwString path;
  bool modified;
};

template <class T>
void PrepareForWrite(const std::vector<T*>& items, bool embed, const KwString& projectPath,
                     std::vector<SavedObjectState>& saved) {
  for (T* item : items) {
    if (!item) continue;
    saved.push_back({item, item->GetPathName(), item->VltBase::IsModified()});
    // A link whose file cannot be read stays a link: embedding it would store an empty object.
    const bool unreadable = embed && item->GetLinkMode() == VltBase::kLinkNotLoaded && !item->LoadLinked(0, nullptr);
    if (embed && !unreadable) {
      item->SetPathName(u"");
    } else if (!item->GetPathName().empty()) {
      item->SetPathName(KwCombinePath(item->GetPathName(), projectPath));
    }
  }
}

// Copies a folder tree: titles and shape, attached objects, and copies of the items made
// by `copy`, named as their originals. The source tree's folder flags are cleared by the
// titles pass.
template <class T, class Copy>
std::unique_ptr<VltFolder<T>> CopyTree(VltFolder<T>& source, VltMgr& owner, Copy copy) {
  std::vector<T*> items;
  source.CollectItems(items);
  std::deque<T*> copies;
  for (T* item : items) {
    T* duplicate = item ? copy(*item) : nullptr;
    if (duplicate) duplicate->VltBase::SetName(item->GetName().c_str());
    copies.push_back(duplicate);
  }
  KwMemFile titles(1024), bodies(1024);
  VltMgr::WriteFolderTitles(source, titles);
  VltMgr::WriteFolderBodies(source, bodies);
  auto root = std::make_unique<VltFolder<T>>();
  titles.Seek(0, CFile::begin);
  bodies.Seek(0, CFile::begin);
  VltMgr::ReadFolderTitles(*root, titles, copies);
  VltMgr::ReadFolderBodies(*root, bodies);
  for (T* left : copies) delete left;  // copies the titles did not place
  root->SetTitle(source.GetTitle().c_str());
  root->SetOwnerAll(&owner);
  root->SetOwnsItemsAll(1);
  root->SetModifiedTree(0, false, kVltFolderWholeTree);
  return root;
}

}  // namespace

int32_t VltMgr::WriteLayerSet(CFile& file, int32_t embed, int32_t mask) {
  const KwString projectPath = GetPathName();
  std::vector<SavedObjectState> saved;
  if (mask & kVltBitLayers) PrepareForWrite(CollectLayers(), embed != 0, projectPath, saved);
  if (mask & kVltBitDbs) {
    std::vector<VltDb*> dbs;
    m_dbs->CollectItems(dbs);
    PrepareForWrite(dbs, embed != 0, projectPath, saved);
  }
  if (mask & kVltBitRenderParams) {
    std::vector<RenderParams*> sets;
    m_renderParams->CollectItems(sets);
    PrepareForWrite(sets, embed != 0, projectPath, saved);
  }
  if (mask & kVltBitDispModes) {
    std::vector<VltDispMode*> modes;
    m_dispModes->CollectItems(modes);
    PrepareForWrite(modes, embed != 0, projectPath, saved);
  }
  const bool modified = VltBase::IsModified();
  const KwString password = GetPassword();
  const int32_t kind = GetPasswordKind();
  SetPassword(nullptr, 0);
  const int32_t relative = m_relativePaths;
  m_relativePaths = 0;

  const int32_t ok = _Write(file, nullptr, nullptr, uint32_t(mask));

  m_relativePaths = relative;
  if (!password.empty()) SetPassword(password.c_str(), kind);
  VltBase::SetModified(modified ? 1 : 0);
  for (const SavedObjectState& state : saved) {
    state.object->SetPathName(state.path);
    state.object->VltBase::SetModified(state.modified ? 1 : 0);
  }
  return ok ? 1 : 0;
}

VltMgr* VltMgr::DupFromFile(int32_t mask, int32_t mode, CFile* file) {
  if (!file) return nullptr;
  VltNotifyLevelScope quiet(0);
  const bool modified = VltBase::IsModified();
  const KwString password = GetPassword();
  const int32_t kind = GetPasswordKind();
  SetPassword(nullptr, 0);
  int32_t ok = 0;
  try {
    ok = WriteLayerSet(*file, mode & 1, mask);
  } catch (const CFileException&) {
    ok = 0;
  }
  if (!password.empty()) SetPassword(password.c_str(), kind);
  VltBase::SetModified(modified ? 1 : 0);
  if (!ok) return nullptr;

  auto copy = std::make_unique<VltMgr>(0);
  try {
    file->Seek(0, CFile::begin);
    copy->ReadBody(*file, nullptr, nullptr);
  } catch (const CFileException&) {
    // What was read stays in the copy.
  }
  if ((mode & 2) && !(mask & kVltBitLayers)) {
    copy->m_layers = CopyTree(*m_layers, *copy, [](VltLayer& layer) { return layer.Dup(1).release(); });
    copy->UpdateLayerOrder();
  }
  if ((mode & 2) && !(mask & kVltBitDbs))
    copy->m_dbs = CopyTree(*m_dbs, *copy, [](VltDb& db) { return VltDb::Dup(&db, 0).release(); });
  copy->SetModified(1);
  return copy.release();
}

VltMgr* VltMgr::Dup(int32_t mask, int32_t mode) {
  KwString name;
  std::unique_ptr<CFile> temp = KwCreateTempFileNamed(name, 0);
  if (temp && !name.empty()) {
    VltMgr* copy = DupFromFile(mask, mode, temp.get());
    KwDeleteFileAndClose(std::move(temp), name.c_str());
    if (copy) return copy;
    KwLogPrint(u"VltMgr::Dup(%s)(%s) failed & retry.\n", GetName(), name);
  } else {
    // A memory file in place of the temporary file is no second attempt of its own.
    KwLogPrint(u"VltMgr::Dup(%s) OpenTemp(%s) failed & retry.\n", GetName(), name);
  }
  KwMemFile memory;
  if (VltMgr* copy = DupFromFile(mask, mode, &memory)) return copy;
  KwLogPrint(u"VltMgr::Dup(%s) failed [KwMemFile]\n", GetName());
  return nullptr;
}

VltMgr* VltMgr::DupEx(int32_t embed, int32_t mask) { return Dup(mask, embed ? 1 : 0); }

VltMgr* VltMgr::DupTemplate(int32_t mask) { return Dup(mask, 2); }

int32_t VltMgr::ReadLinkedProject(CFile& file, int32_t* error, KwProgress* progress) {
  const int64_t start = int64_t(file.GetPosition());
  if (!_Read(file, error, nullptr, 0)) return 0;
  // The server and path come from the file: nothing is fetched unless the user agrees.
  const NetConnectParams* params = GetNetParams(false);
  if (!params || !VltAskNetConsent(params->m_serverUrl, params->m_refPath))
    return VltFail(error, kVltErrCannotOpen,
                   u"project file: a server project is opened from its server only on request");
  std::unique_ptr<KwFile> server = OpenNetFile(nullptr, 0, progress);
  if (!server) return VltFail(error, kVltErrReadFailed);
  const int32_t ok = _Read(*server, error, progress, kVltMaskAll);
  server.reset();
  if (!ok) return 0;
  if (!IsNetProjectEx()) {
    // The parts the network form keeps in the local file.
    file.Seek(start, CFile::begin);
    _Read(file, nullptr, nullptr, 0x5510008);
  }
  ClearModified();
  return 1;
}
