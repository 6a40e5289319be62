#pragma once
// The file-system verbs every part of the program uses: existence tests, creating and
// deleting folder trees, deleting files outright or to the trash, moving, file times,
// sorted listings and free dated names.
//
// Here "read-only" is a file without its owner's write permission, and the recycle bin
// is the user's freedesktop trash. Folder trees are walked without following symbolic
// links: a link is removed or listed as itself, never entered.
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

// Flags of KwDeleteFile.
constexpr int kKwDeleteOutright = 0;
constexpr int kKwDeleteRecycle = 1;
constexpr int kKwDeleteRecycleOrOutright = 2;
constexpr int kKwDeleteClearReadOnly = 0x1000;

// One directory entry.
struct KwFileEntry {
  KwString name;
  bool isFolder = false;
  bool isLink = false;
  bool readOnly = false;
  uint64_t size = 0;
  FILETIME creation, access, write;
};

// False for an empty path and for drive letters, which do not exist here; true for
// every other path.
bool KwIsDriveReady(const char16_t* path);
bool KwPathExists(KwStringView path);
bool KwFileExists(KwStringView path, bool retry = false);
bool KwFindFile(KwStringView path, KwFileEntry* entry);
bool KwGetFileWriteTime(KwStringView path, uint64_t& fileTime);
bool KwIsFileNewer(KwStringView path, uint64_t fileTime);
bool KwIsDirectory(KwStringView path);
bool KwCreateDirectory(KwStringView path);
bool KwCreateDirectories(KwStringView path);
// True when everything in the tree was deleted; read-only files stay (and make it false).
bool KwDeleteDirectory(KwStringView folder);
// 0 failure, 1 done, 2 the trash failed and the outright delete succeeded (flag 2).
int KwDeleteFile(KwStringView path, int flags);
// Moves a file or folder into the user's trash with its restore information.
bool KwMoveToTrash(KwStringView path);
// Replaces an existing target; copies across file systems.
bool KwMoveFile(KwStringView from, KwStringView to);
// There is no move at the next restart here: always false.
bool KwMoveFileOnReboot(KwStringView from, const char16_t* to);
bool KwGetFileTime(KwStringView path, FILETIME* creation, FILETIME* access, FILETIME* write);
// The creation time cannot be set here and is ignored.
bool KwSetFileTime(KwStringView path, const FILETIME* creation, const FILETIME* access, const FILETIME* write);
bool KwTouchFile(KwStringView path);

// The entries matching a wildcard pattern ("*" and "?" in the name, letters compared
// without regard to case; "*.*" matches every name), in the order the system lists them.
int KwFindFileEntries(KwStringView pattern, std::vector<KwFileEntry>& entries, bool includeFolders);
// Appends drive + folder + name of the matches, sorted by code units; their number.
int KwFindFiles(KwStringView pattern, std::vector<KwString>& names, bool includeFolders);
// The same, descending into sub-folders while depth > 0; counts the first level only.
int KwFindFilesRecursive(KwStringView pattern, std::vector<KwString>& names, int depth);

// Creates (exclusively, so no other caller can take it) an empty file named after the
// present local time, "folder\YYYYMMDD-hhmmss-N.ext", and returns its name.
bool KwMakeDatedFileName(KwString& name, KwStringView folder, KwStringView extension);
