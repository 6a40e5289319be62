#pragma once
// Objects of later subsystems that a project keeps in folder trees: height meshes, TIN
// surfaces, wide-area point clouds, pictures and saved print settings. Each family has an
// item base of its own so that its tree is a VltFolder of its own kind. The base keeps
// the object's stored body unchanged (VltKeptObject) until the subsystem that owns the
// class links it in; that subsystem derives its class from the family's item base,
// overrides the body and the operations the project calls, and registers a factory under
// the class name (VltRegisterHandoff), so project readers make the real object.
#include <cstdint>
#include <memory>

#include "foundation/KwIdRegistry.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltProjectFolders.h"

class VltProjectItem : public VltKeptObject {
 public:
  // Items take an id from their family's registry (wide-area point clouds, which have
  // none, from a counter of their own), so folder trees can tell them apart.
  VltProjectItem(KwStringView className, KwFolderFamily family);
  ~VltProjectItem() override;
  void SetId(uint32_t id) override;

  // Height meshes and TIN surfaces: the scale range in which the object is drawn.
  virtual ScaleDispControl GetScaleDispControl() const { return m_scale; }
  virtual void SetScaleDispControl(const ScaleDispControl& control) { m_scale = control; }

  // Pictures: whether the loaded image is only a cache, loading the content (nonzero on
  // success), freeing the cached image (only in cache mode) and whether an image is held.
  virtual bool IsCacheMode() const { return false; }
  virtual int32_t LoadContent() { return 0; }
  virtual void FreeCachedImage() {}
  virtual bool HasImage() const { return false; }

 private:
  KwIdRegistry* Registry() const;

  KwFolderFamily m_family;
  ScaleDispControl m_scale;
};

constexpr const char16_t* VltProjectItemClassName(KwFolderFamily family) {
  switch (family) {
    case KwFolderFamily::VltHMeshMgr:
      return u"VltHMeshMgr";
    case KwFolderFamily::VltTin:
      return u"VltTin";
    case KwFolderFamily::VltWClp:
      return u"VltWClp";
    case KwFolderFamily::VltPicture:
      return u"VltPicture";
    case KwFolderFamily::VltPrintInfo:
      return u"VltPrintInfo";
    default:
      return u"";
  }
}

template <KwFolderFamily F>
class VltProjectItemOf : public VltProjectItem {
 public:
  VltProjectItemOf() : VltProjectItem(VltProjectItemClassName(F), F) {}
};

using VltHMeshItem = VltProjectItemOf<KwFolderFamily::VltHMeshMgr>;
using VltTinItem = VltProjectItemOf<KwFolderFamily::VltTin>;
using VltWClpItem = VltProjectItemOf<KwFolderFamily::VltWClp>;
using VltPictureItem = VltProjectItemOf<KwFolderFamily::VltPicture>;
using VltPrintInfoItem = VltProjectItemOf<KwFolderFamily::VltPrintInfo>;

template <KwFolderFamily F>
struct VltFolderFamilyOf<VltProjectItemOf<F>> {
  static constexpr KwFolderFamily value = F;
};

// A new item of the family: the class registered under the family's class name when there is
// one (so projects make the owning subsystem's real objects), else the keeping item.
template <class Item>
std::unique_ptr<Item> VltMakeProjectItem() {
  std::unique_ptr<VltBase> made = VltCreateHandoff(VltProjectItemClassName(VltFolderFamilyOf<Item>::value));
  if (auto* item = dynamic_cast<Item*>(made.get())) {
    made.release();
    return std::unique_ptr<Item>(item);
  }
  return std::make_unique<Item>();
}
