#pragma once
// Reads ZIP archives (list entries, extract one or all into the temporary folder, into a
// given file or into a memory file) and writes the one-entry archives of zipped layer
// files. Whatever a reader extracted into the temporary folder is removed when the reader
// is destroyed. Entry names come from outside: a name with a drive, an absolute path or a
// ".." segment is never extracted, a target must lie inside its folder, and links are
// skipped.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CFile.h"
#include "platform/KwString.h"

class KwUnzip {
 public:
  explicit KwUnzip(int32_t flag = 0);
  virtual ~KwUnzip();
  KwUnzip(const KwUnzip&) = delete;
  KwUnzip& operator=(const KwUnzip&) = delete;

  virtual void Close();
  // The number of entries, keeping the archive open; 0 (and closed) when it cannot be
  // opened or holds no entries. The password is multibyte text or null.
  virtual int32_t Open(const KwString& path, const char* password = nullptr);
  // The same from a file descriptor the caller opened for reading (the caller keeps it).
  virtual int32_t OpenHandle(int fd, const char* password = nullptr);
  // Appends the entry names in archive order (without dangerous prefixes); the count,
  // or 0 when closed.
  virtual int32_t GetEntryNames(std::vector<KwString>& names);
  // Extracts the first entry of that name (any case) into the temporary folder; 1 with
  // the extracted path, else 0.
  virtual int32_t ExtractEntryToTemp(const KwString& entryName, KwString& outPath);
  // Extracts the entry to the caller's path; 1 on success.
  virtual int32_t ExtractEntry(const KwString& entryName, const KwString& targetPath);
  // Extracts every entry into the temporary folder (and nested ".zip" archives while
  // depth > 0, each into a folder of its own named after it), appending the paths; 1 on
  // success, 0 at the first entry that fails. What one call may write in all is capped
  // (see KwInputLimits.h).
  virtual int32_t ExtractToTemp(std::vector<KwString>& paths, int32_t depth);
  // The only entry of a one-entry archive as a memory file (a temporary file when it is
  // larger than the memory cap), or null; a declared size the archive cannot hold gives
  // null and the last error.
  virtual std::unique_ptr<CFile> ExtractToMemFile(const KwString& archivePath, const char* password = nullptr);

  // Writes a one-entry archive of `source` and deletes the source (see KwZipFile).
  int32_t KwZipFileAndDelete(const KwString& source, const KwString& archive);

  bool IsOpen() const { return m_archive != nullptr; }

 private:
  struct Entry {
    KwString name;   // as presented: dangerous prefixes cut off
    KwString path;   // relative path to extract to, '/' separated; empty when refused
    bool link = false;
    bool folder = false;
    uint64_t size = 0;            // as declared by the archive
    uint64_t compressedSize = 0;  // as declared; bounds what `size` can truthfully be
    uint64_t posInDir = 0;
    uint64_t numFile = 0;
  };
  int32_t OpenArchive(const std::string& nativePath, const char* password);
  const Entry* Find(const KwString& name) const;
  bool ExtractTo(const Entry& entry, const std::string& nativeTarget);
  bool ExtractToBuffer(const Entry& entry, uint8_t* buffer, uint64_t size);
  KwString TempTarget(const Entry& entry) const;
  // True when the entry's declared size is believable and fits what is left of the
  // extraction budget, which it is then charged; else sets the last error.
  bool Admit(const Entry& entry);
  bool Believable(const Entry& entry);
  // Sets up the budget of a top-level extraction (none when an outer reader's is in force).
  class BudgetScope;
  // A folder name (relative to the temporary folder, '/' ended) for the entries of the
  // nested archive at `relativePath`, clear of this archive's own entries and of the disk.
  KwString NestedFolder(const KwString& relativePath) const;

  int32_t m_removeOnDestroy = 1;
  int32_t m_flag;
  std::vector<KwString> m_recorded;
  void* m_archive = nullptr;
  KwString m_path;
  std::string m_password;
  bool m_hasPassword = false;
  std::vector<Entry> m_entries;
  uint64_t m_archiveSize = 0;    // the real size of the open archive
  KwString m_subFolder;          // where in the temporary folder entries go ('/' ended)
  uint64_t m_ownBudget = 0;      // bytes one extraction may still write
  uint64_t* m_budget = nullptr;  // the budget in force: our own or the outer reader's
  bool m_overLimit = false;      // the last extraction stopped at a limit
};

// Writes a new archive at `archive` (replacing one there only once the new one is
// complete) holding `source`, then deletes the source; 1 on success, else 0 and the
// source is kept. An archive whose extension ends in "zz" names its entry after itself
// (Roads.navzz holds roads.nav); others use the source's file name.
int32_t KwZipFile(const KwString& source, const KwString& archive);
// The same with the entry named `entryName`, whatever the source's name.
int32_t KwZipFileAs(const KwString& source, const KwString& archive, const KwString& entryName);
// The entry name KwZipFile gives `source` in `archive`.
KwString KwZipEntryName(const KwString& source, const KwString& archive);
