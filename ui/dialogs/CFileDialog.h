#pragma once
// The plain file dialog under the program's own ones: its record (the OPENFILENAMEW fields the
// program sets and reads), one run through the file-dialog service, and the chosen path.
// Nothing here prepares the arguments; KwFileDialog and KwFileDialog2 add that.
//
// How later code uses it:
//   CFileDialog dlg(true, u"shp", nullptr, OFN_HIDEREADONLY, u"図形|*.shp||", parent);
//   dlg.m_ofn.lpstrTitle = u"開く";
//   if (dlg.DoModal() == IDOK) path = dlg.GetPathName();
#include <cstdint>
#include <vector>

#include "platform/KwString.h"
#include "ui/base/KwControlTable.h"
#include "ui/base/KwUiServices.h"

// The record's flags the program uses.
inline constexpr uint32_t OFN_READONLY = 0x00000001;
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr uint32_t OFN_ENABLEHOOK = 0x00000020;
inline constexpr uint32_t OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr uint32_t OFN_EXPLORER = 0x00080000;
inline constexpr uint32_t OFN_LONGNAMES = 0x00200000;
inline constexpr uint32_t OFN_ENABLESIZING = 0x00800000;

struct OPENFILENAMEW {
  uint32_t Flags = 0;
  KwString lpstrFilter;      // description and pattern strings, each ended by NUL, one more NUL
  uint32_t nFilterIndex = 0;  // 1-based; 0 is the first type
  // The name offered; after a confirmed run the selection: one full path, or the folder
  // followed by the names, each ended by NUL. Its length has no limit.
  KwString lpstrFile;
  KwString lpstrInitialDir;  // empty: none
  KwString lpstrTitle;       // empty: the toolkit's own title
  KwString lpstrDefExt;      // without the dot
  int32_t lpTemplateName = 0;  // an extra template's id (with OFN_ENABLETEMPLATE)
};

class CFileDialog {
 public:
  // Texts may be null. The record gets OFN_EXPLORER and OFN_ENABLEHOOK, as the dialog always
  // runs in its explorer style.
  CFileDialog(bool openFileDialog, const char16_t* defaultExtension = nullptr, const char16_t* fileName = nullptr,
              uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char16_t* filter = nullptr,
              void* parentWnd = nullptr, uint32_t structSize = 0);
  virtual ~CFileDialog() = default;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK when the user confirmed, IDCANCEL otherwise.
  virtual int DoModal();
  // The same with several files allowed (IDOK or IDCANCEL; 0 when the dialog cannot do that).
  virtual int DoModalMulti();
  // The chosen path (the selection's first item); the offered name before a run.
  KwString GetPathName() const;
  KwString GetFileName() const;  // name and extension
  KwString GetFileExt() const;   // without the dot
  bool IsOpenDialog() const { return m_open; }

  // Called when the file type changes while the dialog runs.
  virtual void OnTypeChange() {}

  OPENFILENAMEW m_ofn;

 protected:
  // The request of the record, with the push buttons and the events of a run.
  KwFileDialogRequest MakeRequest(KwFileDialogEvents* events = nullptr) const;
  // Shows the request and keeps its answer: on OK the record's file buffer and type follow
  // the choice. IDOK or IDCANCEL.
  int Run(const KwFileDialogRequest& request);
  // The push buttons the dialog adds to the toolkit's (in order).
  std::vector<KwFileDialogButton> m_buttons;
  // The answer of the last run (no paths before it or after a cancel).
  KwFileDialogResult m_result;
  bool m_open;
  void* m_parent;
};

// Points a dialog at the running dialog's site while one of its events runs.
class KwSiteScope {
 public:
  KwSiteScope(KwFileDialogSite*& slot, KwFileDialogSite& site) : m_slot(slot), m_saved(slot) { slot = &site; }
  ~KwSiteScope() { m_slot = m_saved; }
  KwSiteScope(const KwSiteScope&) = delete;
  KwSiteScope& operator=(const KwSiteScope&) = delete;

 private:
  KwFileDialogSite*& m_slot;
  KwFileDialogSite* m_saved;
};

// The current folder (empty when it cannot be read).
KwString KwCurrentFolder();

// The flags of an entry function: 0 means OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT.
inline uint32_t KwFileDialogFlags(uint32_t flags) { return flags ? flags : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT; }

// Runs an open dialog of class `Dialog` for several files as the entry functions do: a missing
// initial folder, or one that is not there, is the current folder (empty text stays empty).
// The number of chosen files, whose paths the dialog's GetPaths puts in `paths`; 0 when
// cancelled.
int KwRunOpenSeveral(CFileDialog& dialog, const char16_t* title, const char16_t* initialFolder);
template <class Dialog>
int KwOpenSeveral(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* fileName,
                  const char16_t* filter, const char16_t* title, const char16_t* initialFolder, uint32_t flags,
                  void* parentWnd) {
  Dialog dialog(true, defaultExtension, fileName, KwFileDialogFlags(flags), filter, parentWnd);
  return KwRunOpenSeveral(dialog, title, initialFolder) == IDOK ? dialog.GetPaths(paths) : 0;
}
