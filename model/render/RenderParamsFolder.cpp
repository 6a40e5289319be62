#include "model/render/RenderParamsFolder.h"

#include <vector>

#include "foundation/KwFile.h"
#include "model/render/RenderParams.h"

namespace {

std::unique_ptr<VltFolder<RenderParams>> Copy(const VltFolder<RenderParams>& folder, bool deep) {
  auto copy = std::make_unique<VltFolder<RenderParams>>();
  for (RenderParams* item : folder.GetOwnItems()) {
    const uint32_t owner = item->GetOwnerId();
    RenderParams* entry = deep ? RenderParams::Dup(item) : item;
    if (!entry) continue;
    copy->AddItem(entry);
    entry->SetOwnerId(owner);
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i)
    if (const VltFolder<RenderParams>* child = folder.GetChild(i)) copy->AddFolder(Copy(*child, deep).release());
  copy->SetTitle(folder.GetTitle().c_str());
  if (RenderParams* record = folder.GetCompanion(); record && copy->GetCompanion()) {
    KwMemFile memory;
    int32_t code = 0;
    record->WriteBody(memory, &code, nullptr);
    memory.SeekToBegin();
    copy->GetCompanion()->ReadBody(memory, &code, nullptr);
  }
  return copy;
}

}  // namespace

std::unique_ptr<VltFolder<RenderParams>> DuplicateRenderParamsFolder(const VltFolder<RenderParams>& folder, bool deep) {
  // Shared sets stay with their own tree: only the copied folders take the owner.
  std::vector<RenderParams*> shared;
  if (!deep) folder.CollectItems(shared);
  std::vector<uint32_t> owners;
  for (RenderParams* item : shared) owners.push_back(item->GetOwnerId());
  std::unique_ptr<VltFolder<RenderParams>> copy = Copy(folder, deep);
  copy->SetOwnerAll(folder.GetOwner());
  for (size_t i = 0; i < shared.size(); ++i) shared[i]->SetOwnerId(owners[i]);
  copy->SetOwnsItemsAll(deep ? 1 : 0);
  copy->SetModifiedTree(0, false, kVltFolderWholeTree);
  return copy;
}
