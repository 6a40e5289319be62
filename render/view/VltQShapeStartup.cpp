#include "render/view/VltQShapeStartup.h"

#include <memory>
#include <vector>

#include "model/base/CoordInfo.h"
#include "model/base/VltKeptObject.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/undo/VltUndoMgr.h"
#include "platform/CFile.h"
#include "platform/Runtime.h"
#include "render/view/VltQShape.h"

namespace {

// The project's own set, when it is a real one (a kept body of an unknown class is not).
VltQShape* SetOf(VltMgr& project) { return dynamic_cast<VltQShape*>(project.GetQShape()); }

class QShapeProjectLink final : public VltQShapeOwner, public VltUndoShapeLink {
 public:
  // ---- owner services of the sets ----
  int RecordAddedQShape(uint32_t ownerId, uint32_t setId, int32_t position) override {
    VltMgr* project = VltMgr::FromId(ownerId);
    // The history names elements by their place in the project's set: a set the project
    // does not hold (a copy being built, a replaced one) records nothing.
    VltQShape* set = project ? SetOf(*project) : nullptr;
    if (!set || set->GetId() != setId) return 0;
    return project->UndoAddedQShapeElm(position);
  }

  bool GetCurrentLayerSystem(uint32_t ownerId, CoordInfo& out) override {
    VltMgr* project = VltMgr::FromId(ownerId);
    VltLayer* layer = project ? project->GetCurrentLayer() : nullptr;
    if (!layer) return false;
    out = static_cast<const CoordInfo&>(*layer);
    return true;
  }

  // ---- the undo histories ----
  bool GetQShapeElement(VltMgr& project, int32_t index, int32_t& type, std::vector<uint8_t>& bytes) override {
    VltQShape* set = SetOf(project);
    const QShapeElm* element = set ? set->GetElement(index) : nullptr;
    if (!element) return false;
    CMemFile file;
    element->Write(file);
    bytes.assign(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    type = element->Type;
    return true;
  }

  bool InsertQShapeElement(VltMgr& project, int32_t index, const uint8_t* bytes, size_t size) override {
    VltQShape* set = SetOf(project);
    if (!set || !bytes || size == 0) return false;
    std::vector<uint8_t> copy(bytes, bytes + size);
    CMemFile file(copy.data(), copy.size(), 0);
    std::unique_ptr<QShapeElm> element = ReadQShapeElm(file);
    // An element the set refuses is discarded with the unique pointer.
    return element && set->InsertElement(index, std::move(element)) != 0;
  }

  bool RemoveQShapeElement(VltMgr& project, int32_t index) override {
    VltQShape* set = SetOf(project);
    return set && set->RemoveElement(index, 1) != 0;
  }

  int32_t GetQShapeCount(VltMgr& project) override {
    VltQShape* set = SetOf(project);
    return set ? set->GetCount() : -1;
  }
};

}  // namespace

void VltQShapeStartup(Runtime& runtime) {
  QShapeProjectLink* link = runtime.Add(std::make_unique<QShapeProjectLink>());
  if (!link) return;  // already connected in this Runtime
  VltRegisterHandoff(u"VltQShape", [] { return std::unique_ptr<VltBase>(new VltQShape()); });
  VltSetQShapeOwner(link);
  VltUndoSetShapeLink(link);
}
