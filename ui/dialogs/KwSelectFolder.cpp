#include "ui/dialogs/KwSelectFolder.h"

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/CFileDialog.h"

KwString KwSelectFolder(const char16_t* initialFolder, const char16_t* title, uint32_t flags, void* parentWnd) {
  KwString start = initialFolder ? KwString(initialFolder) : KwString();
  // The chooser is given only a folder that is there: the browse family falls back to the
  // current folder, the picker to its own choice.
  if (!KwIsDirectory(start)) start = (flags & kKwSelectFolderBrowse) ? KwCurrentFolder() : KwString();
  KwString folder = KwGetUiServices().FileDialogs().SelectFolder(title ? KwString(title) : KwString(), start, parentWnd);
  KwAddBackslash(folder);
  return folder;
}

KwString KwSelectFolder2(const char16_t* initialFolder, const char16_t* title, const char16_t* section,
                         const char16_t* key, uint32_t flags, void* parentWnd) {
  KwProfile profile(section, key);
  KwString start = initialFolder ? KwString(initialFolder) : KwString();
  if (!start.empty() && !KwIsDirectory(start)) start.clear();
  if (start.empty() && KwGetProfileInt(u"FileDialog", u"UIFolder", 1) != 0) {
    const KwString current = KwCurrentFolder();
    start = profile.GetString(nullptr, current.c_str());
  }
  const KwString folder = KwSelectFolder(start.c_str(), title, flags, parentWnd);
  if (!folder.empty()) profile.WriteString(folder.c_str(), nullptr);
  return folder;
}
