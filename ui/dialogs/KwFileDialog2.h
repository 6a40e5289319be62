#pragma once
// The file dialog most of the user interface asks for a file with, and its entry functions.
// A save dialog's type starts on the one whose pattern holds the name's extension, the name's
// extension follows the chosen type and the type follows the name the user picks; several
// files come from the dialog's result list; derived dialogs add push buttons and override the
// event operations. The entry functions remember the folder of the chosen file under a
// section and key of the caller's ("UIFolder" of "FileDialog" switches the memory of the
// single-file ones off), or choose the dialog family by "Mode" of "FileDialog":
// 0 KwFileDialog, positive this dialog (9: the plain dialog also for saving), negative the
// plain dialog.
//
// How later code uses it:
//   KwString path = KwGetOpenFileName2(nullptr, nullptr, filter, title, nullptr, u"OPENFILEUI", u"Csv", 0, parent);
//   KwString out = KwGetSaveFileNameEx(u"png", name.c_str(), filter, title, nullptr, 0, parent);
#include <cstdint>
#include <vector>

#include "ui/dialogs/CFileDialog.h"

class KwFileDialog2 : public CFileDialog {
 public:
  KwFileDialog2(bool openFileDialog, const char16_t* defaultExtension = nullptr, const char16_t* fileName = nullptr,
                uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char16_t* filter = nullptr,
                void* parentWnd = nullptr, uint32_t structSize = 0);

  // IDOK or IDCANCEL.
  int DoModal() override;
  // Several files (open dialogs); a save dialog answers 0 without showing anything.
  int DoModalMulti() override;
  // Appends the chosen paths; the number of entries in `paths` afterwards, 0 for a save
  // dialog or when nothing was chosen.
  int GetPaths(std::vector<KwString>& paths);
  // The folder of the first chosen file (set by GetPaths).
  const KwString& Folder() const { return m_folder; }
  // Adds a push button before the run; 0 (S_OK), or E_INVALIDARG for an id already used.
  int32_t AddPushButton(int32_t id, const KwString& label);

  // The event operations; derived dialogs override them. Non-zero from OnShellFileOk keeps
  // the dialog open. The folder, share-violation and overwrite events and those of other
  // controls than push buttons are never reported by the toolkit's chooser.
  virtual int OnShellFileOk() { return 0; }
  virtual void OnShellFolderChanging(const KwString& /*folder*/) {}
  virtual void OnShellFolderChange() {}
  virtual void OnShellSelectionChange() {}
  virtual int OnShellShareViolation(const KwString& /*path*/) { return 0; }
  virtual void OnShellTypeChange() {}
  virtual int OnShellOverwrite(const KwString& /*path*/, int /*response*/) { return 1; }
  // Gives a save dialog's name the extension of its type; 1 when the name was written, 0
  // otherwise (and always for an open dialog).
  virtual int ApplyTypeExtension();
  // Selects a save dialog's type from a name's extension (null: the dialog's current name):
  // the 1-based type, 0 when none lists it or the name has no extension, -1 for no name or
  // an open dialog.
  virtual int SelectTypeByName(const char16_t* name);
  virtual void OnShellItemSelected(int32_t /*control*/, int32_t /*item*/) {}
  virtual void OnShellButtonClicked(int32_t /*control*/) {}
  virtual void OnShellCheckButtonToggled(int32_t /*control*/, bool /*checked*/) {}
  virtual void OnShellControlActivating(int32_t /*control*/) {}

 private:
  class CDlgEventHandler;
  KwString CurrentName() const;

  KwString m_folder;
  KwFileDialogSite* m_site = nullptr;  // the running dialog, during its events
};

inline constexpr int32_t kKwEInvalidArg = static_cast<int32_t>(0x80070057);

// "Mode" of "FileDialog", default 1.
int KwGetFileDialogMode();

// ---- entry functions (texts may be null; flags 0 mean 6; a null section keeps nothing)

KwString KwShowFileDialog2(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                           const char16_t* filter, const char16_t* title, const char16_t* initialFolder,
                           const char16_t* section, const char16_t* key, uint32_t flags, void* parentWnd);
KwString KwGetOpenFileName2(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                            const char16_t* title, const char16_t* initialFolder, const char16_t* section,
                            const char16_t* key, uint32_t flags, void* parentWnd);
KwString KwGetSaveFileName2(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                            const char16_t* title, const char16_t* initialFolder, const char16_t* section,
                            const char16_t* key, uint32_t flags, void* parentWnd);
KwString KwShowFileDialogEx(bool openFileDialog, const char16_t* defaultExtension, const char16_t* fileName,
                            const char16_t* filter, const char16_t* title, const char16_t* initialFolder,
                            uint32_t flags, void* parentWnd);
KwString KwGetOpenFileNameEx(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                             const char16_t* title, const char16_t* initialFolder, uint32_t flags, void* parentWnd);
KwString KwGetSaveFileNameEx(const char16_t* defaultExtension, const char16_t* fileName, const char16_t* filter,
                             const char16_t* title, const char16_t* initialFolder, uint32_t flags, void* parentWnd);
int KwGetOpenFileNamesEx(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* fileName,
                         const char16_t* filter, const char16_t* title, const char16_t* initialFolder, uint32_t flags,
                         void* parentWnd);
int KwGetOpenFileNames2(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* fileName,
                        const char16_t* filter, const char16_t* title, const char16_t* initialFolder,
                        const char16_t* section, const char16_t* key, uint32_t flags, void* parentWnd);
