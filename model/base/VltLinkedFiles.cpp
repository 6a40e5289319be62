#include "model/base/VltLinkedFiles.h"

#include "foundation/KwPath.h"
#include "model/base/VltFileError.h"

namespace {
VltLinkApproval g_linkApproval = nullptr;

bool IsRemoteName(const KwString& path) {
  if (path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/')) return true;
  return path.find(u"://") != KwString::npos;
}

KwString FolderOf(const KwString& path) {
  const size_t cut = path.find_last_of(u"/\\");
  return cut == KwString::npos ? KwString() : path.substr(0, cut + 1);
}
}  // namespace

VltLinkApproval VltSetLinkApproval(VltLinkApproval approval) {
  VltLinkApproval old = g_linkApproval;
  g_linkApproval = approval;
  return old;
}

bool VltMayReadLinked(const KwString& projectPath, const KwString& linkedPath) {
  if (linkedPath.empty() || IsRemoteName(linkedPath)) return false;
  const KwString folder = FolderOf(KwCombinePath(projectPath, projectPath));
  const KwString full = KwCombinePath(linkedPath, projectPath);
  // Where the file really is: symbolic links inside the folder may lead out of it.
  KwString realFolder = folder.empty() ? KwString() : KwResolveLinks(folder);
  if (!realFolder.empty() && realFolder.back() != u'/') realFolder += u'/';
  const KwString realFull = KwResolveLinks(full);
  auto under = [](const KwString& path, const KwString& root) {
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0;
  };
  const bool inside = !realFolder.empty() && !realFull.empty()
                          ? under(realFull, realFolder)
                          : under(full, folder) && full.find(u"..") == KwString::npos;
  if (inside) return true;
  return g_linkApproval && g_linkApproval(projectPath, realFull.empty() ? full : realFull);
}

bool VltMayReadLinked(const KwString& projectPath, const KwString& linkedPath, int32_t* error) {
  return VltMayReadLinked(projectPath, linkedPath) || VltRefuseLinked(error, linkedPath);
}

int VltRefuseLinked(int32_t* error, const KwString& linkedPath) {
  return VltFail(error, kVltErrCannotOpen,
                 u"the linked file " + linkedPath +
                     u" lies outside the opened file's folder (or on another machine) and was not read");
}
