#pragma once
// The logic of the edits that replace plain dialog edits:
//  - KwBrowseFileEdit: a path field with a browse button opening the program's file dialog
//    (remembering its folder under a settings section and key) and taking a dropped file;
//  - KwBrowseDirEdit: a folder field with a browse button opening the folder chooser, with
//    folder memory only when both a section and a key are given;
//  - KwCalcEdit: a number field with the program's calculator popup; integer-only, it cuts
//    every text set into it at its first "." (typed text is left alone).
// They act on the field through KwEditSite; ui/controls/wx/KwEditControlsWnd.h holds the wx
// fields, tests a fake site.
#include <cstdint>
#include <vector>

#include "foundation/KwSystemInfo.h"
#include "platform/KwString.h"

class KwEditSite {
 public:
  virtual ~KwEditSite() = default;
  virtual KwString Text() const = 0;
  virtual void SetText(const KwString& text) = 0;
  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
  // Tells the field's owner that the text changed (the edit's change notification).
  virtual void AfterUpdate() = 0;
  // The window dialogs opened from the field belong to (a wxWindow*; null: the top window).
  virtual void* DialogParent() const = 0;
};

// Dropped paths: the first becomes the text, whatever it names.
void KwEditDropFiles(KwEditSite& site, const std::vector<KwString>& paths);

class KwBrowseFileEdit {
 public:
  // The filter ("説明|*.ext|...||"), title, default extension, settings section and key; null
  // texts keep the defaults (no title, section empty, key "@FilePath").
  void Init(const char16_t* filter, const char16_t* title, const char16_t* defaultExtension, const char16_t* section,
            const char16_t* key);
  void SetDefaultExt(const char16_t* extension) { m_defaultExt = extension ? extension : u""; }
  void SetOpenFlag(int open) { m_open = open; }
  int OpenFlag() const { return m_open; }
  const KwString& Section() const { return m_section; }
  const KwString& Key() const { return m_key; }
  const KwString& Title() const { return m_title; }
  const KwString& DefaultExt() const { return m_defaultExt; }
  const KwString& Filter() const { return m_filter; }

  // The name the dialog is offered for a field text: empty when the text's file-name part
  // (without folder and extension) is blank, so a folder is not offered as a file name.
  static KwString OfferedName(const KwString& text);
  // The browse button: the file dialog; a chosen path becomes the text, marked modified, and
  // the owner is told. Cancel changes nothing.
  void OnBrowse(KwEditSite& site) const;

 private:
  int m_open = 1;
  KwString m_section;
  KwString m_key = u"@FilePath";
  KwString m_title;
  KwString m_defaultExt;
  KwString m_filter;
};

class KwBrowseDirEdit {
 public:
  void Init(const char16_t* title, int option, const char16_t* section, const char16_t* key);
  const KwString& Section() const { return m_section; }
  const KwString& Key() const { return m_key; }
  const KwString& Title() const { return m_title; }
  // The browse button: the folder chooser on the field's text; a chosen folder becomes the
  // text (not marked modified, nobody told).
  void OnBrowse(KwEditSite& site) const;

 private:
  int m_option = 0;  // kept for callers, never read
  KwString m_title;
  KwString m_section;
  KwString m_key = u"@FolderPath";
};

// Text cut at its first "." (12.75 -> 12, -0.5 -> -0, .5 -> empty).
KwString KwCutAtDot(KwStringView text);

class KwCalcEdit {
 public:
  void SetIntegerOnly() { m_integerOnly = true; }
  bool IntegerOnly() const { return m_integerOnly; }
  // What a text set into the field becomes.
  KwString TextToSet(KwStringView text) const { return m_integerOnly ? KwCutAtDot(text) : KwString(text); }

 private:
  bool m_integerOnly = false;
};

// The calculator of the calculator popup: digits, ".", the four operations, "=", sign change,
// clear ("C") and back space ("\b"); the display shows the entry or the last result.
class KwCalculator {
 public:
  explicit KwCalculator(KwStringView start = {});
  // One key: '0'-'9', '.', '+', '-', '*', '/', '=', 'C', 'N' (sign), '\b'. Unknown keys are ignored.
  void Press(char16_t key);
  const KwString& Display() const { return m_display; }
  bool Error() const { return m_error; }

 private:
  double Current() const;
  void Apply();
  KwString m_display = u"0";
  double m_accumulator = 0;
  char16_t m_pending = 0;
  bool m_fresh = true;  // the next digit starts a new entry
  bool m_error = false;
};
