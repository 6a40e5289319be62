#pragma once
// The folder trees of rendering-parameter sets: their registry kind, and copies of a tree
// (the download-package import keeps the package's own tree beside the project's).
#include <memory>

#include "model/base/VltFolder.h"

class RenderParams;

template <>
struct VltFolderFamilyOf<RenderParams> {
  static constexpr KwFolderFamily value = KwFolderFamily::RenderParams;
};

// A new tree with the folder's title and owner holding, in order, the folder's sets (deep: a
// duplicate of each, given the source set's owner; otherwise the same objects) and a copy of
// every subfolder made the same way. The attached settings record is copied; the new tree is
// not marked modified and owns its sets exactly when deep is set.
std::unique_ptr<VltFolder<RenderParams>> DuplicateRenderParamsFolder(const VltFolder<RenderParams>& folder, bool deep);
