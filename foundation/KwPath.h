#pragma once
// The rules for paths: splitting (a \\server\share prefix counts as the drive; surrogate
// pairs are never cut), folder lists, full paths, relative paths, the path beside the
// program, and finding a stored path again after a project has moved.
//
// Paths that files from the original platform stored keep their form here (drive
// letters, backslashes, UNC names): the splitters and combiners accept "\" and "/"
// alike. Only KwToNativePath, used where a path meets the operating system, turns a
// path into a native one; a path that names a drive letter or a network share has no
// native form.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/KwString.h"

// The native (UTF-8, "/"-separated) form of a path, or "" when it names a drive letter,
// a network share or a long-path prefix, which do not exist here.
std::string KwToNativePath(KwStringView path);
// The path with every symbolic link and "." or ".." step resolved, for a file that exists
// (or, when it does not, for its folder, with the name kept); "" when neither exists or the
// path has no native form.
KwString KwResolveLinks(KwStringView path);
// The separator a path of this form uses: "\" for drive-letter, UNC and backslash-only
// paths, "/" otherwise.
char16_t KwPathSeparatorFor(KwStringView path);
inline bool KwIsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
// Not relative: rooted ("\", "/"), a drive letter with a colon, or a URL.
bool KwPathIsRelative(KwStringView path);

// Native paths are made absolute against the working folder; drive-letter and UNC paths
// are folded in their own form and get the long-path prefix from 260 characters.
KwString KwGetFullPath(KwStringView path);

// Any out may be null. KwSplitPathW treats \\server\share as the drive; KwWSplitPath is
// the C runtime's splitter (a drive is "X:" only).
void KwSplitPathW(KwStringView path, KwString* drive, KwString* folder, KwString* name, KwString* extension);
void KwWSplitPath(KwStringView path, KwString* drive, KwString* folder, KwString* name, KwString* extension);

class KwSplitPath {
 public:
  explicit KwSplitPath(KwStringView path = {}, int useRuntime = 0) { Split(path, useRuntime); }
  void Split(KwStringView path, int useRuntime = 0);
  KwString GetFileName() const { return name + extension; }
  KwString GetFolder() const { return drive + folder; }
  KwString MakePath(const char16_t* newExtension) const;

  KwString drive, folder, name, extension;
};

// Appends the path's separator to a non-empty text that does not end in one.
bool KwAddBackslash(KwString& text);
// The same on a terminated buffer with room for one more character.
char16_t* KwAppendBackslash(char16_t* buffer);
// The parts between separators (runs give no empty part); the list's size.
int KwSplitFolders(KwStringView path, std::vector<KwString>& parts);
// Pieces cut before every separator but a leading one; joined they give the path back.
int KwSplitFolderList(KwStringView path, std::vector<KwString>& pieces);

// 0 null or empty, 1 a local path, 2 http(s), 3 ftp, 4 file.
int KwUrlScheme(const char16_t* path);

// Stages of path resolution: 0x1, 0x2, 0x4, 0x8 as the stored-path search has always
// had them, 0x10 matching names without regard to case; exactly 256 = the relative
// join only. Start value -1 (all).
void KwSetPathFlags(int32_t flags);
int32_t KwGetPathFlags();
void KwAddSearchFolder(KwStringView folder);
void KwClearSearchFolders();

// Candidates already tried during one resolution, in the order they were tried.
struct KwPathTried {
  std::unordered_set<KwString> seen;
  std::vector<KwString> order;
};

// One attempt against one base; true when `result` names an existing file or folder.
bool KwResolvePath(KwStringView path, KwStringView base, KwString& result, KwPathTried& tried);
// The stored path found again: against the base, then against each search folder.
KwString KwMakeFullPath(KwStringView path, KwStringView base);
// The path made absolute against the folder of the base, ".." folded.
KwString KwCombinePath(KwStringView path, KwStringView base);
KwString KwResolveExisting(KwStringView path, KwStringView base, bool combineFirst);
// The relative path from `from` to `to` in the stored form ("c\d.png"), without leading
// ".\"; `to` unchanged when there is none (different drives or roots).
KwString KwMakeRelativePath(const char16_t* from, bool fromIsFolder, const char16_t* to, bool toIsFolder);

void KwSetModulePath(const char16_t* path);
// Drive and folder of the module path (or of the program file) + name (null: the
// module's own name) + extension.
KwString KwGetModulePath(const char16_t* name, const char16_t* extension, bool useProgram);
