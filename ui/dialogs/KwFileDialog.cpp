#include "ui/dialogs/KwFileDialog.h"

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "ui/dialogs/KwFileFilter.h"

namespace {

// Folds every run of separators in a folder into one, scanning from the end as the dialog
// always did; true when something changed.
bool FoldSeparators(KwString& folder) {
  bool changed = false;
  for (size_t i = folder.size(); i-- > 1;)
    if (KwIsPathSeparator(folder[i]) && KwIsPathSeparator(folder[i - 1])) {
      folder.erase(i, 1);
      changed = true;
    }
  return changed;
}

}  // namespace

class KwFileDialog::Events : public KwFileDialogEvents {
 public:
  explicit Events(KwFileDialog& dialog) : m_dialog(dialog) {}
  void OnSelectionChange(KwFileDialogSite& site) override {
    KwSiteScope scope(m_dialog.m_site, site);
    m_dialog.OnFileNameChange();
  }
  void OnTypeChange(KwFileDialogSite& site) override {
    KwSiteScope scope(m_dialog.m_site, site);
    m_dialog.OnTypeChange();
  }
  void OnButtonClicked(KwFileDialogSite& site, int32_t id) override {
    KwSiteScope scope(m_dialog.m_site, site);
    if (id == kKwFileDialogOptionButton && m_dialog.m_templateInUse) m_dialog.OnOptionButton();
  }

 private:
  KwFileDialog& m_dialog;
};

KwFileDialog::KwFileDialog(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                           uint32_t flags, const char16_t* filter, void* parentWnd, uint32_t structSize,
                           int32_t templateId)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parentWnd, structSize) {
  const KwString barFilter = filter ? KwString(filter) : KwString();
  m_filterPairs = KwFilterPairCount(barFilter);
  KwString name = fileName ? KwString(fileName) : KwString();
  if (!name.empty()) {
    KwString drive, folder, base, extension;
    KwSplitPathW(name, &drive, &folder, &base, &extension);
    bool changed = FoldSeparators(folder);
    if (!base.empty() && KwIsPathSeparator(base.front())) {
      base.erase(0, 1);
      changed = true;
    }
    if (changed) name = m_ofn.lpstrFile = drive + folder + base + extension;
    const KwString reordered = KwFilterByExtension(barFilter, extension);
    if (!reordered.empty()) m_ofn.lpstrFilter = KwFilterToRecord(reordered);
    // An open dialog offers only a file that is there.
    if (m_open && (!KwFileExists(m_ofn.lpstrFile) || KwIsDirectory(m_ofn.lpstrFile))) m_ofn.lpstrFile.clear();
    // A rewritten name that was cleared gives no folder either.
    const KwString& from = changed ? m_ofn.lpstrFile : name;
    if (m_ofn.lpstrInitialDir.empty()) {
      m_initialFolder = KwSplitPath(from).GetFolder();
      m_ofn.lpstrInitialDir = m_initialFolder;
    }
  }
  m_ofn.Flags |= OFN_LONGNAMES | OFN_ENABLESIZING;
  if (templateId) {
    m_ofn.lpTemplateName = templateId;
    m_templateInUse = true;
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
  }
}

int KwFileDialog::DoModal() {
  // The extra template's control 2301 is the option button; without it the template is unused.
  m_buttons.clear();
  if (m_templateInUse) {
    std::optional<KwDialogTable> table = KwDialogTables::Get().Make(m_ofn.lpTemplateName);
    const KwControlDef* option = nullptr;
    if (table)
      for (const KwControlDef& c : table->controls)
        if (c.id == kKwFileDialogOptionButton) option = &c;
    if (option) m_buttons.push_back(KwFileDialogButton{kKwFileDialogOptionButton, option->text});
    else m_templateInUse = false;
  }
  Events events(*this);
  KwFileDialogRequest request = MakeRequest(&events);
  // A relative initial folder is taken from the current folder.
  if (!request.folder.empty() && KwPathIsRelative(request.folder)) {
    KwString current = KwCurrentFolder();
    KwAddBackslash(current);
    request.folder = current + request.folder;
  }
  m_items.clear();
  m_multiFolder.clear();
  m_fileCount = -1;
  const int result = Run(request);
  m_ran = result == IDOK;
  return result;
}

int KwFileDialog::GetFileCount() {
  if (m_fileCount >= 0) return m_fileCount;
  if (!m_ran) return 0;
  // The items of the file buffer up to the first empty one.
  const char16_t separator = (m_ofn.Flags & OFN_EXPLORER) ? u'\0' : u' ';
  std::vector<KwString> items;
  const KwString& buffer = m_ofn.lpstrFile;
  for (size_t start = 0; start < buffer.size();) {
    size_t end = start;
    while (end < buffer.size() && buffer[end] != u'\0' && buffer[end] != separator) ++end;
    if (end == start) break;
    items.push_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  if (items.empty()) return 0;
  // The dialog ran in the toolkit's (shell) form: the first item is the folder.
  m_multiFolder = items.front();
  items.erase(items.begin());
  KwAddBackslash(m_multiFolder);
  m_items = std::move(items);
  m_fileCount = static_cast<int>(m_items.size());
  if (m_fileCount == 0) m_fileCount = GetPathName().empty() ? 0 : 1;
  return m_fileCount;
}

KwString KwFileDialog::GetPathAt(int index) {
  if (index < 0 || index >= GetFileCount()) return {};
  if (!m_items.empty()) return m_multiFolder + m_items[static_cast<size_t>(index)];
  return index == 0 ? GetPathName() : KwString();
}

int KwFileDialog::GetPaths(std::vector<KwString>& paths) {
  const int count = GetFileCount();
  paths.assign(static_cast<size_t>(count), KwString());
  for (int i = 0; i < count; ++i) paths[static_cast<size_t>(i)] = GetPathAt(i);
  return count;
}

void KwFileDialog::SelectTypeByName(const KwString& name) {
  const int index = KwLastTypeOfName(KwFilterFromRecord(m_ofn.lpstrFilter), name);
  if (index < 0 || !m_site || index + 1 == m_site->FileTypeIndex() || index >= m_filterPairs) return;
  ++m_selecting;
  m_site->SetFileTypeIndex(index + 1);
  --m_selecting;
}

void KwFileDialog::ApplyTypeExtension() {
  if (!m_site || m_open || m_selecting) return;
  const int index = m_site->FileTypeIndex() - 1;
  if (index < 0) return;
  const KwString name = m_site->FileName().substr(0, 260);
  const KwString renamed = KwNameWithTypeExtension(KwFilterFromRecord(m_ofn.lpstrFilter), index, name);
  if (renamed != name) m_site->SetFileName(renamed);
}

void KwFileDialog::OnTypeChange() {
  if (!m_selecting) ApplyTypeExtension();
}

void KwFileDialog::OnFileNameChange() {
  if (!m_site) return;
  const KwString name = KwFirstQuotedName(m_site->FileName());
  if (!m_open) SelectTypeByName(name);
}

KwString KwShowFileDialog(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                          const char16_t* filter, const char16_t* title, const char16_t* initialFolder,
                          uint32_t flags, void* parentWnd) {
  const KwString folder = initialFolder ? KwString(initialFolder) : KwCurrentFolder();
  flags = KwFileDialogFlags(flags);
  if (!folder.empty()) {
    KwFileDialog dialog(openFileDialog, defaultExtension, fileName, flags, filter, parentWnd);
    if (title) dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder;
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : KwString();
  }
  CFileDialog dialog(openFileDialog, defaultExtension, fileName, flags, filter, parentWnd);
  if (title) dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.lpstrInitialDir.clear();
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : KwString();
}

KwString KwGetOpenFileName(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                           const char16_t* title, const char16_t* initialFolder, uint32_t flags, void* parentWnd) {
  return KwShowFileDialog(true, defaultExtension, fileName, filter, title, initialFolder, flags, parentWnd);
}

KwString KwGetSaveFileName(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                           const char16_t* title, const char16_t* initialFolder, uint32_t flags, void* parentWnd) {
  return KwShowFileDialog(false, defaultExtension, fileName, filter, title, initialFolder, flags, parentWnd);
}

int KwGetOpenFileNames(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* fileName,
                       const char16_t* filter, const char16_t* title, const char16_t* initialFolder, uint32_t flags,
                       void* parentWnd) {
  return KwOpenSeveral<KwFileDialog>(paths, defaultExtension, fileName, filter, title, initialFolder, flags, parentWnd);
}
