#include "ui/dialogs/KwFileDialog2.h"

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "ui/dialogs/KwFileDialog.h"
#include "ui/dialogs/KwFileFilter.h"

namespace {

KwString Text(const char16_t* text) { return text ? KwString(text) : KwString(); }

KwString ExtensionOf(KwStringView name) {
  KwString extension;
  KwSplitPathW(name, nullptr, nullptr, nullptr, &extension);
  return extension;
}

// The folder kept under the caller's section and key (the current folder when nothing is
// kept): a kept file gives its folder; empty when the result is no existing folder.
KwString RememberedFolder(KwProfile& profile) {
  const KwString current = KwCurrentFolder();
  KwString folder = profile.GetString(nullptr, current.c_str());
  if (KwFileExists(folder) && !KwIsDirectory(folder)) folder = KwSplitPath(folder).GetFolder();
  return KwIsDirectory(folder) ? folder : KwString();
}

void RememberFolderOf(KwProfile& profile, const KwString& path) {
  const KwString folder = KwSplitPath(path).GetFolder();
  profile.WriteString(folder.c_str(), nullptr);
}

// The "|" filter of a save dialog with the type of the name's extension first.
KwString SaveFilter(bool open, const KwString& name, const char16_t* filter) {
  if (open || name.empty() || !filter) return Text(filter);
  const KwString reordered = KwBarFilterBySubstring(filter, ExtensionOf(name));
  return reordered.empty() ? KwString(filter) : reordered;
}

int PlainDialog(bool open, const char16_t* defaultExtension, const KwString& name, const KwString& filter,
                const char16_t* title, const KwString& folder, uint32_t flags, void* parentWnd, KwString& path) {
  CFileDialog dialog(open, defaultExtension, name.c_str(), flags, filter.empty() ? nullptr : filter.c_str(),
                     parentWnd);
  if (title) dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.lpstrInitialDir = folder;
  const int result = dialog.DoModal();
  path = result == IDOK ? dialog.GetPathName() : KwString();
  return result;
}

}  // namespace

// The dialog's listener for one run: every event goes to the dialog's operations.
class KwFileDialog2::CDlgEventHandler : public KwFileDialogEvents {
 public:
  explicit CDlgEventHandler(KwFileDialog2& owner) : m_owner(owner) {}
  bool OnFileOk(KwFileDialogSite& site) override {
    KwSiteScope scope(m_owner.m_site, site);
    return m_owner.OnShellFileOk() == 0;
  }
  void OnSelectionChange(KwFileDialogSite& site) override {
    KwSiteScope scope(m_owner.m_site, site);
    m_owner.SelectTypeByName(nullptr);  // the type follows the name the user picked
    m_owner.OnShellSelectionChange();
  }
  void OnTypeChange(KwFileDialogSite& site) override {
    KwSiteScope scope(m_owner.m_site, site);
    m_owner.m_ofn.nFilterIndex = static_cast<uint32_t>(std::max(0, site.FileTypeIndex()));
    m_owner.ApplyTypeExtension();
    m_owner.OnShellTypeChange();
  }
  void OnButtonClicked(KwFileDialogSite& site, int32_t id) override {
    KwSiteScope scope(m_owner.m_site, site);
    m_owner.OnShellButtonClicked(id);
  }

 private:
  KwFileDialog2& m_owner;
};

KwFileDialog2::KwFileDialog2(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                             uint32_t flags, const char16_t* filter, void* parentWnd, uint32_t structSize)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parentWnd, structSize) {
  if (!m_open && fileName && *fileName) {
    const KwString reordered = KwRecordFilterBySubstring(m_ofn.lpstrFilter, ExtensionOf(fileName));
    if (!reordered.empty()) m_ofn.lpstrFilter = reordered;
  }
}

int KwFileDialog2::DoModal() {
  CDlgEventHandler handler(*this);
  return Run(MakeRequest(&handler));
}

int KwFileDialog2::DoModalMulti() { return m_open ? CFileDialog::DoModalMulti() : 0; }

int KwFileDialog2::GetPaths(std::vector<KwString>& paths) {
  if (!m_open || m_result.paths.empty()) return 0;
  for (const KwString& p : m_result.paths)
    if (!p.empty()) paths.push_back(p);
  if (!paths.empty()) m_folder = KwSplitPath(paths.front()).GetFolder();
  return static_cast<int>(paths.size());
}

int32_t KwFileDialog2::AddPushButton(int32_t id, const KwString& label) {
  for (const KwFileDialogButton& b : m_buttons)
    if (b.id == id) return kKwEInvalidArg;
  m_buttons.push_back(KwFileDialogButton{id, label});
  return 0;
}

KwString KwFileDialog2::CurrentName() const {
  return m_site ? m_site->FileName() : m_ofn.lpstrFile.substr(0, m_ofn.lpstrFile.find(u'\0'));
}

int KwFileDialog2::SelectTypeByName(const char16_t* name) {
  if (m_open) return -1;
  const KwString text = name ? KwString(name) : CurrentName();
  if (text.empty()) return -1;
  const KwString extension = ExtensionOf(text);
  if (extension.empty()) return 0;
  const int current = m_site ? m_site->FileTypeIndex() : std::max(1, static_cast<int>(m_ofn.nFilterIndex));
  const int index = KwTypeContaining(m_ofn.lpstrFilter, extension);
  if (index == 0) return 0;
  if (m_site) m_site->SetFileTypeIndex(index);
  else m_ofn.nFilterIndex = static_cast<uint32_t>(index);
  if (index != current) {
    OnTypeChange();
    OnShellTypeChange();
  }
  return index;
}

int KwFileDialog2::ApplyTypeExtension() {
  if (m_open) return 0;
  KwString name = CurrentName();
  if (name.empty()) return 0;
  const KwString extension = KwTypeExtension(m_ofn.lpstrFilter, static_cast<int>(m_ofn.nFilterIndex));
  if (!extension.empty()) name = KwSplitPath(name).MakePath(extension.c_str());
  if (m_site) m_site->SetFileName(name);
  else m_ofn.lpstrFile = name;
  return 1;
}

int KwGetFileDialogMode() { return KwGetProfileInt(u"FileDialog", u"Mode", 1); }

KwString KwShowFileDialog2(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                           const char16_t* filter, const char16_t* title, const char16_t* initialFolder,
                           const char16_t* section, const char16_t* key, uint32_t flags, void* parentWnd) {
  KwProfile profile(section, key);
  KwString folder = Text(initialFolder);
  if (folder.empty() && KwGetProfileInt(u"FileDialog", u"UIFolder", 1) != 0) folder = RememberedFolder(profile);
  KwString name = Text(fileName);
  if (!name.empty()) {
    const KwSplitPath split(name);
    if (KwIsDirectory(split.GetFolder())) {
      folder = split.GetFolder();
      name = split.GetFileName();
    }
  }
  flags = KwFileDialogFlags(flags);
  KwString path;
  if (KwGetFileDialogMode() == 9 || openFileDialog) {
    PlainDialog(openFileDialog, defaultExtension, name, SaveFilter(openFileDialog, name, filter), title, folder,
                flags, parentWnd, path);
  } else {
    KwFileDialog2 dialog(openFileDialog, defaultExtension, name.c_str(), flags, filter, parentWnd);
    if (title) dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() == IDOK) path = dialog.GetPathName();
  }
  if (!path.empty()) RememberFolderOf(profile, path);
  return path;
}

KwString KwGetOpenFileName2(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                            const char16_t* title, const char16_t* initialFolder, const char16_t* section,
                            const char16_t* key, uint32_t flags, void* parentWnd) {
  return KwShowFileDialog2(true, defaultExtension, fileName, filter, title, initialFolder, section, key, flags,
                           parentWnd);
}

KwString KwGetSaveFileName2(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                            const char16_t* title, const char16_t* initialFolder, const char16_t* section,
                            const char16_t* key, uint32_t flags, void* parentWnd) {
  return KwShowFileDialog2(false, defaultExtension, fileName, filter, title, initialFolder, section, key, flags,
                           parentWnd);
}

KwString KwShowFileDialogEx(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                            const char16_t* filter, const char16_t* title, const char16_t* initialFolder,
                            uint32_t flags, void* parentWnd) {
  const int mode = KwGetFileDialogMode();
  if (mode == 0)
    return KwShowFileDialog(openFileDialog, defaultExtension, fileName, filter, title, initialFolder, flags,
                            parentWnd);
  if (mode > 0)
    return KwShowFileDialog2(openFileDialog, defaultExtension, fileName, filter, title, initialFolder, nullptr,
                             nullptr, flags, parentWnd);
  // The plain dialog: the name's folder is where it starts.
  KwString name = Text(fileName), folder = Text(initialFolder);
  const KwSplitPath split(name);
  if (!split.GetFolder().empty()) {
    folder = split.GetFolder();
    name = split.GetFileName();
  }
  if (folder.empty()) folder = KwCurrentFolder();
  KwString path;
  PlainDialog(openFileDialog, defaultExtension, name, SaveFilter(openFileDialog, name, filter), title, folder,
              KwFileDialogFlags(flags), parentWnd, path);
  return path;
}

KwString KwGetOpenFileNameEx(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                             const char16_t* title, const char16_t* initialFolder, uint32_t flags, void* parentWnd) {
  return KwShowFileDialogEx(true, defaultExtension, fileName, filter, title, initialFolder, flags, parentWnd);
}

KwString KwGetSaveFileNameEx(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                             const char16_t* title, const char16_t* initialFolder, uint32_t flags, void* parentWnd) {
  return KwShowFileDialogEx(false, defaultExtension, fileName, filter, title, initialFolder, flags, parentWnd);
}

int KwGetOpenFileNamesEx(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* fileName,
                         const char16_t* filter, const char16_t* title, const char16_t* initialFolder, uint32_t flags,
                         void* parentWnd) {
  if (KwGetFileDialogMode() == 0)
    return KwGetOpenFileNames(paths, defaultExtension, fileName, filter, title, initialFolder, flags, parentWnd);
  return KwOpenSeveral<KwFileDialog2>(paths, defaultExtension, fileName, filter, title, initialFolder, flags, parentWnd);
}

int KwGetOpenFileNames2(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* fileName,
                        const char16_t* filter, const char16_t* title, const char16_t* initialFolder,
                        const char16_t* section, const char16_t* key, uint32_t flags, void* parentWnd) {
  KwProfile profile(section, key);
  KwString folder = Text(initialFolder);
  if (!folder.empty() && !KwIsDirectory(folder)) folder.clear();
  if (folder.empty()) folder = RememberedFolder(profile);
  const int count = KwGetOpenFileNamesEx(paths, defaultExtension, fileName, filter, title,
                                         folder.empty() ? nullptr : folder.c_str(), flags, parentWnd);
  // A cancelled dialog writes nothing, whatever the array held before.
  if (count > 0 && !paths.empty()) RememberFolderOf(profile, paths.front());
  return count;
}
