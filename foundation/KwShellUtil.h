#pragma once
// Shell and installation helpers on Linux: file attributes (read-only is the owner's write
// permission), shortcuts as freedesktop ".desktop" files, starting a program and waiting
// for it, "registry" values in the per-user store, folder creation, folder copies with
// progress in 64 KB units (autorun files left out), tree deletion and the special folders,
// which are the XDG user folders here.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/KwString.h"

class KwProgress;

inline constexpr uint32_t kKwFileAttributeReadOnly = 0x1;
inline constexpr uint32_t kKwFileAttributeDirectory = 0x10;

// Special folder numbers the installation checks against.
enum KwCsidl : int32_t {
  kCsidlDesktop = 0, kCsidlPrograms = 2, kCsidlPersonal = 5, kCsidlStartMenu = 11, kCsidlMyMusic = 13,
  kCsidlMyVideo = 14, kCsidlDesktopDirectory = 16, kCsidlFonts = 20, kCsidlTemplates = 21,
  kCsidlCommonPrograms = 23, kCsidlAppData = 26, kCsidlLocalAppData = 28, kCsidlInternetCache = 32,
  kCsidlCommonAppData = 35, kCsidlWindows = 36, kCsidlSystem = 37, kCsidlProgramFiles = 38,
  kCsidlMyPictures = 39, kCsidlProfile = 40, kCsidlProgramFilesX86 = 42,
};

// Attributes: (attributes AND NOT clear) OR set; only the read-only bit can change here.
// 1, or 0 when the file's status cannot be read or written.
int32_t KwSetFileAttributeBits(const char16_t* path, uint32_t clear, uint32_t set);
// The same for every entry of a folder (links are not followed), recursing when asked.
void KwSetFolderAttributeBits(const char16_t* folder, uint32_t clear, uint32_t set, int32_t recurse);

// Writes a ".desktop" launcher (a ".lnk" name gets ".desktop" instead) that starts the
// target with the arguments, or opens it when it is not a program. True when saved.
bool KwCreateShortcut(const char16_t* target, const char16_t* linkPath, const char16_t* description,
                      const char16_t* arguments, const char16_t* iconFile, int32_t iconIndex,
                      const char16_t* workFolder);
// Writes the hidden ".desktop" entry that opens files of a MIME type with the program, which
// need not exist yet (a program installed later). True when saved.
bool KwCreateFileTypeLauncher(const char16_t* program, const char16_t* linkPath, const char16_t* name,
                              const std::string& mimeType);
// "<desktop folder>/<name>.desktop" with the name as its title.
bool KwCreateDesktopShortcut(const char16_t* target, const char16_t* name);

// Starts the command line (split as the original platform splits one, no shell) in the
// temporary folder. With an exit-code out it waits: every 25 ms, at most 1000 times; the
// code is stored when the process ended, 0 when the query failed, nothing after the last
// try. A program that needs no waiting is reaped in the background. 1 when it started.
int32_t KwRunProcess(const char16_t* commandLine, int32_t waitIdle, int32_t idleTimeoutMs, uint32_t* exitCode);
// The same with the time between exit-code queries given (for tests).
int32_t KwRunProcessPolling(const char16_t* commandLine, uint32_t* exitCode, int32_t intervalMs, int32_t tries);
// The arguments of a command line by the original platform's rules (quotes, backslashes).
std::vector<KwString> KwSplitCommandLine(KwStringView commandLine);

// "Registry" keys are sections of the per-user store: "Software\<key>\<sub>[\<third>]".
KwString KwOpenSoftwareKey(const char16_t* keyName, const char16_t* subKeyName);
KwString KwOpenAppKey(const char16_t* keyName, const char16_t* subKeyName, const char16_t* thirdName);
int32_t KwRegWriteString(const char16_t* keyName, const char16_t* subKeyName, const char16_t* thirdName,
                         const char16_t* valueName, const char16_t* text);
int32_t KwRegWriteValue(const char16_t* keyName, const char16_t* subKeyName, const char16_t* thirdName,
                        const char16_t* valueName, uint32_t value);
// Removes the key and every key below it.
void KwRegDeleteKeyTree2(const char16_t* subKeyPath);

// Makes every folder of the path; 0 for an empty path, a path with no form here (a drive
// letter) or when a folder cannot be made because one before it is missing; else 1.
int32_t KwCreateSharedFolder(const char16_t* path);
int32_t KwIsAutorunFile(const char16_t* path);
// 64 KB units of a byte count (at least 1).
int32_t KwCopyUnits(uint64_t bytes);
// Copies one file (through a sibling, so the target is never half-written); 1 when copied,
// skipped (autorun files) or cancelled, 0 on failure.
int32_t KwCopyFileProgress(const char16_t* source, const char16_t* target, const char16_t* targetFolder,
                           KwProgress* progress);
using KwCopyFilter = int32_t (*)(const char16_t* sourcePath);
int32_t KwCopyFolderProgress(const char16_t* source, const char16_t* target, KwProgress* progress,
                             KwCopyFilter filter, int32_t depth);
int32_t KwCopyFolder(const char16_t* source, const char16_t* target, KwProgress* progress, KwCopyFilter filter,
                     int32_t depth);
int32_t KwCountFolderUnits(const char16_t* folder, int32_t& units, KwCopyFilter filter, int32_t depth);
// 1 when every file was deleted; read-only files stay, with their folders.
int32_t KwDeleteFolderTree(const char16_t* folder);
int32_t KwDeleteFolder(const char16_t* folder);

// The path of a special folder, empty when it has none here.
KwString KwGetSpecialFolderPath(int32_t csidl);
// The special folder at that path, or -1.
int32_t KwGetSpecialFolderId(const char16_t* path);
