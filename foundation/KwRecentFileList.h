#pragma once
// The list of most recently used files: kept in the settings store (one section, keys made
// from an entry format such as "FILE%d" and 1, 2, ...) and shown as the file's name followed
// by its folder in parentheses. The file menu binds its items to MenuItems; the list itself
// holds no widgets.
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

class KwRecentFileList {
 public:
  // The application makes one with (0, "RecentList", "FILE%d", 10, 30).
  KwRecentFileList(int32_t start, const char16_t* section, const char16_t* entryFormat, int32_t size,
                   int32_t maxDisplayLength);
  virtual ~KwRecentFileList() = default;

  int32_t GetSize() const { return static_cast<int32_t>(m_names.size()); }
  const KwString& operator[](int32_t index) const { return m_names[static_cast<size_t>(index)]; }

  // Puts the file (made a full path) first; an entry for the same file moves up instead of
  // repeating, else the last entry drops off. False for an empty path or one of 260
  // characters or more, which is refused.
  virtual bool Add(const char16_t* path);
  // Empties the entry, moves every later one up and empties the last.
  virtual void Remove(int32_t index);
  void Clear();
  virtual void ReadList();
  // Removes the whole section first, so emptied entries leave no key behind.
  virtual void WriteList();
  // " name.ext  (folder)" of an entry; 0 for an empty entry. A file directly in the current
  // folder (ending with its separator) is shown with that folder; a long path is shortened
  // to the display length with "..." after its root, down to the bare name.
  virtual int32_t GetDisplayName(KwString& out, int32_t index, const KwString& currentFolder,
                                 int32_t currentFolderLength, int32_t atLeastName) const;
  // The texts of the menu items in order (" &1 " for 1 to 9, "10 " from 10 on, "&" doubled);
  // empty when the first entry is empty, which disables the menu item.
  virtual std::vector<KwString> MenuItems(const KwString& currentFolder) const;

 private:
  int32_t m_start;
  KwString m_section;
  KwString m_entryFormat;
  int32_t m_maxDisplayLength;
  std::vector<KwString> m_names;
};

// The framework's path abbreviation: the path itself when it fits `maxLength`, else the root,
// "..." and as many trailing parts as fit, else (with `atLeastName`) the bare name.
KwString KwAbbreviateName(KwStringView path, int32_t maxLength, bool atLeastName);
