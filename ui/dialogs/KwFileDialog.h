#pragma once
// The file open and save dialog of the importers, exporters and settings dialogs, and its
// entry functions. Before the run it prepares its arguments: the name is cleaned of doubled
// separators, the filter pair that lists the name's extension becomes the first (preselected)
// type, an open dialog does not offer a name that does not exist, and the name's folder is the
// initial folder. After the run the selection (one path, or a folder and names) is read as
// full paths. An extra template's control 2301 becomes a push button that calls OnOptionButton.
//
// How later code uses it:
//   KwString path = KwGetSaveFileName(u"shp", name.c_str(), u"図形 (*.shp)|*.shp||", nullptr, nullptr, 0, parent);
//   std::vector<KwString> files;
//   int n = KwGetOpenFileNames(files, nullptr, nullptr, filter, title, folder, 0, parent);
#include <cstdint>
#include <vector>

#include "ui/dialogs/CFileDialog.h"

// The control of an extra template that becomes the option button.
inline constexpr int32_t kKwFileDialogOptionButton = 2301;

class KwFileDialog : public CFileDialog {
 public:
  // Callers pass flags 4 (OFN_HIDEREADONLY) to open and 6 (with OFN_OVERWRITEPROMPT) to save,
  // structure size 0 and no template; they may then set m_ofn.lpstrTitle and
  // m_ofn.lpstrInitialDir.
  KwFileDialog(bool openFileDialog, const char16_t* defaultExtension = nullptr, const char16_t* fileName = nullptr,
               uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char16_t* filter = nullptr,
               void* parentWnd = nullptr, uint32_t structSize = 0, int32_t templateId = 0);

  // IDOK when the user confirmed, IDCANCEL otherwise; never 0.
  int DoModal() override;

  // The number of chosen files (0 before a confirmed run), parsed once.
  int GetFileCount();
  // The full path of chosen file `index`; empty unless the index is below the count.
  KwString GetPathAt(int index);
  // Exactly the chosen full paths, in selection order; their number.
  int GetPaths(std::vector<KwString>& paths);

  // While the dialog runs: selects the last type that lists the name's extension.
  void SelectTypeByName(const KwString& name);
  // While a save dialog runs: gives the name the extension of the chosen type.
  void ApplyTypeExtension();
  void OnTypeChange() override;
  // Called when the option button is clicked.
  virtual void OnOptionButton() {}

  // The folder derived from the file name at construction (empty when it has none).
  const KwString& InitialFolder() const { return m_initialFolder; }
  // The folder of a selection of several files, ending in a separator.
  const KwString& MultiFolder() const { return m_multiFolder; }
  bool TemplateInUse() const { return m_templateInUse; }

 private:
  class Events;
  void OnFileNameChange();

  int m_filterPairs = 0;
  KwString m_initialFolder;
  KwString m_multiFolder;
  int m_selecting = 0;
  bool m_templateInUse = false;
  std::vector<KwString> m_items;
  int m_fileCount = -1;
  bool m_ran = false;                  // a confirmed run has filled the selection
  KwFileDialogSite* m_site = nullptr;  // the running dialog, during its events
};

// ---- entry functions (texts may be null; flags 0 mean 6)

// The chosen full path, or empty text when cancelled. A null initial folder is the current
// folder; an empty one runs the plain dialog without any preparation.
KwString KwShowFileDialog(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                          const char16_t* filter, const char16_t* title, const char16_t* initialFolder,
                          uint32_t flags, void* parentWnd);
KwString KwGetOpenFileName(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                           const char16_t* title, const char16_t* initialFolder, uint32_t flags, void* parentWnd);
KwString KwGetSaveFileName(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                           const char16_t* title, const char16_t* initialFolder, uint32_t flags, void* parentWnd);
// The number of chosen files, whose full paths fill `paths`; 0 when cancelled. A missing initial
// folder, or one that does not exist, is the current folder.
int KwGetOpenFileNames(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* fileName,
                       const char16_t* filter, const char16_t* title, const char16_t* initialFolder, uint32_t flags,
                       void* parentWnd);
