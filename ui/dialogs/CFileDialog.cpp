#include "ui/dialogs/CFileDialog.h"

#include <filesystem>
#include <system_error>

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "ui/dialogs/KwFileFilter.h"

CFileDialog::CFileDialog(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                         uint32_t flags, const char16_t* filter, void* parentWnd, uint32_t)
    : m_open(openFileDialog), m_parent(parentWnd) {
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK;
  if (defaultExtension) m_ofn.lpstrDefExt = defaultExtension;
  if (fileName) m_ofn.lpstrFile = fileName;
  if (filter) m_ofn.lpstrFilter = KwFilterToRecord(filter);
}

int CFileDialog::DoModal() { return Run(MakeRequest()); }

int CFileDialog::DoModalMulti() {
  m_ofn.Flags |= OFN_ALLOWMULTISELECT;
  return DoModal();
}

KwFileDialogRequest CFileDialog::MakeRequest(KwFileDialogEvents* events) const {
  KwFileDialogRequest r;
  r.save = !m_open;
  r.multiple = m_open && (m_ofn.Flags & OFN_ALLOWMULTISELECT);
  r.overwritePrompt = (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0;
  r.title = m_ofn.lpstrTitle;
  r.folder = m_ofn.lpstrInitialDir;
  r.fileName = m_ofn.lpstrFile.substr(0, m_ofn.lpstrFile.find(u'\0'));
  r.filter = KwFilterFromRecord(m_ofn.lpstrFilter);
  r.filterIndex = m_ofn.nFilterIndex ? static_cast<int>(m_ofn.nFilterIndex) : 1;
  r.defaultExtension = m_ofn.lpstrDefExt;
  r.buttons = m_buttons;
  r.events = events;
  r.parent = m_parent;
  return r;
}

namespace {

// The folder of a path, without its trailing separator ("/" stays).
KwString ParentOf(const KwString& path) {
  const size_t sep = path.find_last_of(u"\\/");
  if (sep == KwString::npos) return {};
  return sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
}

}  // namespace

int CFileDialog::Run(const KwFileDialogRequest& request) {
  m_result = KwGetUiServices().FileDialogs().Show(request);
  if (!m_result.ok) {
    m_result.paths.clear();
    return IDCANCEL;
  }
  m_ofn.nFilterIndex = static_cast<uint32_t>(std::max(1, m_result.filterIndex));
  // The selection as the file buffer holds it: one full path, or the folder the files share
  // followed by their names relative to it.
  const std::vector<KwString>& paths = m_result.paths;
  KwString buffer;
  if (paths.size() == 1) {
    buffer = paths.front() + u'\0';
  } else if (!paths.empty()) {
    KwString folder = ParentOf(paths.front());
    for (const KwString& p : paths)
      while (!folder.empty() && !(p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0 &&
                                  (KwIsPathSeparator(p[folder.size()]) || KwIsPathSeparator(folder.back()))))
        folder = folder.size() == 1 ? KwString() : ParentOf(folder);
    const size_t skip = folder.empty() ? 0 : folder.size() + (KwIsPathSeparator(folder.back()) ? 0 : 1);
    buffer = folder + u'\0';
    for (const KwString& p : paths) buffer += p.substr(skip) + u'\0';
  }
  m_ofn.lpstrFile = buffer + u'\0';
  return IDOK;
}

KwString CFileDialog::GetPathName() const { return m_ofn.lpstrFile.substr(0, m_ofn.lpstrFile.find(u'\0')); }

KwString CFileDialog::GetFileName() const { return KwSplitPath(GetPathName()).GetFileName(); }

KwString CFileDialog::GetFileExt() const {
  const KwString ext = KwSplitPath(GetPathName()).extension;
  return ext.empty() ? ext : ext.substr(1);
}

int KwRunOpenSeveral(CFileDialog& dialog, const char16_t* title, const char16_t* initialFolder) {
  KwString folder = initialFolder ? KwString(initialFolder) : KwCurrentFolder();
  if (!folder.empty() && !KwIsDirectory(folder)) folder = KwCurrentFolder();
  if (title) dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.lpstrInitialDir = folder;
  return dialog.DoModalMulti();
}

KwString KwCurrentFolder() {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? KwString() : KwUtf8ToUtf16(p.string());
}
