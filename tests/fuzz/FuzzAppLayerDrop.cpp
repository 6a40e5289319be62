// The layers panel's drop of a move record, which another window or process hands over: the
// input's first two bytes pick the drop node and the flags, the rest is the record. With
// flag bit 2 the record's layer and folder ids are mapped onto the fixture's, so moves
// really happen; every drop leaves a consistent tree behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/layers/LayerTreeModel.h"
#include "foundation/KwStartup.h"
#include "fuzz/FuzzSupport.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"

namespace {

struct Fixture {
  std::unique_ptr<VltMgr> project;
  std::vector<uint32_t> layerIds, folderIds;
  std::unique_ptr<LayerTreeModel> model;

  Fixture() {
    project.reset(VltMgr::NewPlain());
    for (int g = 0; g < 3; ++g) {
      auto* folder = new VltFolder<VltLayer>();
      folder->SetTitle(g == 0 ? u"A" : g == 1 ? u"B" : u"C");
      project->GetLayerRoot()->AddFolder(folder);
      folderIds.push_back(folder->GetId());
      for (int l = 0; l < 3; ++l) {
        auto* layer = new VltLayer();
        layer->SetName(u"L");
        folder->AddItem(layer);
        layerIds.push_back(layer->GetId());
      }
    }
    model = std::make_unique<LayerTreeModel>();
    model->BuildTree(project.get());
  }
};

void CollectNodes(LtNode* node, std::vector<LtNode*>& out) {
  for (auto& child : node->children) {
    out.push_back(child.get());
    CollectNodes(child.get(), out);
  }
}

void Put(std::vector<uint8_t>& record, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) record[at + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  static const bool started = [] {
    KwFoundationStartup(*Runtime::Current());
    VltModelStartup(*Runtime::Current());
    return true;
  }();
  (void)started;
  if (size < 2) return 0;
  static Fixture fixture;
  std::vector<LtNode*> nodes;
  CollectNodes(fixture.model->Root(), nodes);
  LtNode* target = nodes.empty() ? nullptr : nodes[data[0] % nodes.size()];
  const uint8_t flags = data[1];
  std::vector<uint8_t> record(data + 2, data + size);
  if ((flags & 4) && record.size() >= 12) {
    Put(record, 4, record[4] & 1 ? fixture.layerIds[record[5] % fixture.layerIds.size()] : 0);
    Put(record, 8, fixture.folderIds[record[9] % fixture.folderIds.size()]);
  }
  fixture.model->Drop(record.data(), record.size(), target, flags & 1, flags & 2);
  // Nine layers in three groups whatever moved.
  if (fixture.project->GetLayerRoot()->GetItemCount(kVltFolderWholeTree) != 9) __builtin_trap();
  if (fixture.project->GetLayerRoot()->GetChildCount() != 3) __builtin_trap();
  return 0;
}
