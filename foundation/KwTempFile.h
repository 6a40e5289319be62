#pragma once
// Temporary names and files. Temporary files live in a private folder of this process
// (mode 0700, made on first use, removed with its contents when the process ends), never
// under predictable names in the shared temporary folder.
#include <cstdint>
#include <memory>

#include "platform/CFile.h"
#include "platform/KwString.h"

class KwFile;

// The temporary folder, with a trailing '/'. Empty when no private folder can be made.
KwString KwGetTempFolder();
// Tests only: makes `folder` the temporary folder (empty: the private folder again).
void KwSetTempFolderForTesting(const KwString& folder);
// The sum of the process id and the thread id: every thread starts from its own names.
uint32_t KwTempNameSeed();

// Makes a new empty file with a unique name ("VLT" + random + ".TMP") in the temporary
// folder, as the system's unique-name service does; false when none can be made.
bool KwMakeUniqueTempFile(KwString& name);
// A free name (neither it nor it followed by "-" exists) in `folder` (null or empty: the
// temporary folder) made of prefix (default "vlt") + seed, a number and the extension
// (default ".tmp"). Empty when none was found.
KwString& KwMakeTempName(KwString& name, const char16_t* folder, const char16_t* prefix, const char16_t* extension);
KwString& KwMakeTempNameDefault(KwString& name, const char16_t* prefix, const char16_t* extension);
// Makes a free name and creates the file there: keep < 0 removes it when closed,
// otherwise a buffered file that stays. When no file can be made: a memory file, and
// `name` is emptied.
std::unique_ptr<CFile> KwCreateNamedTempFile(const char16_t* prefix, const char16_t* extension, KwString& name,
                                             int32_t keep);
// The same with a unique name made by the system ("VLT" + random + ".TMP").
std::unique_ptr<CFile> KwCreateTempFileNamed(KwString& name, int32_t keep);
// A file created at path that is removed when it is closed; null on failure.
std::unique_ptr<KwFile> KwCreateTempFileAt(const KwString& path);
// True for a ".tmp" name (any case) or a file directly in the temporary folder.
bool KwIsTempFile(const KwString& path);
// Closes and deletes the file object, then deletes the named file when a name is given.
void KwDeleteFileAndClose(std::unique_ptr<CFile> file, const char16_t* path);
