#pragma once
// The folder registry kinds of the object types a project keeps in folder trees. Included
// before any of these trees is instantiated.
#include "model/base/VltFolder.h"
#include "model/render/RenderParamsFolder.h"

class VltLayer;
class VltDb;
class RenderParams;
class VltDispMode;
class VltMgr;

template <>
struct VltFolderFamilyOf<VltLayer> {
  static constexpr KwFolderFamily value = KwFolderFamily::VltLayer;
};
template <>
struct VltFolderFamilyOf<VltDb> {
  static constexpr KwFolderFamily value = KwFolderFamily::VltDb;
};
template <>
struct VltFolderFamilyOf<VltDispMode> {
  static constexpr KwFolderFamily value = KwFolderFamily::VltDispMode;
};
template <>
struct VltFolderFamilyOf<VltMgr> {
  static constexpr KwFolderFamily value = KwFolderFamily::VltMgr;
};
