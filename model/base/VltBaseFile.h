#pragma once
// Process-wide settings of the VltBase file lifecycle (VltBaseFile.cpp): how a save
// disposes of the file it replaces, which names are zipped files, and the seam through
// which tests make a save fail (or end the process) at each of its steps.
#include <cstdint>

#include "platform/KwString.h"

// A zip name: an extension longer than 3 characters (with its dot) that ends in "ZZ"
// (".navzz"), or ".atav"; letters in any case. The file inside is the object's ordinary file.
bool VltIsZipName(KwStringView path);

// The old-file disposal mode: 0 at start. When it is not 0 and a save keeps no generation,
// the replaced file goes through KwDeleteFile with these flags (kKwDeleteRecycle: to the
// trash) once the new file is in place.
int32_t VltGetOldFileDisposal();
void VltSetOldFileDisposal(int32_t mode);

// Sets the disposal mode for a scope and restores the previous one.
class VltOldFileDisposalScope {
 public:
  explicit VltOldFileDisposalScope(int32_t mode) : m_saved(VltGetOldFileDisposal()) { VltSetOldFileDisposal(mode); }
  ~VltOldFileDisposalScope() { VltSetOldFileDisposal(m_saved); }
  VltOldFileDisposalScope(const VltOldFileDisposalScope&) = delete;
  VltOldFileDisposalScope& operator=(const VltOldFileDisposalScope&) = delete;

 private:
  int32_t m_saved;
};

// The steps of a save, in order. Before each, an installed hook is asked; true makes the
// step fail as if the system had refused it.
enum class VltSaveStep : int32_t {
  kCreateTemp = 0,  // the unique temporary file beside the target
  kWriteBody = 1,   // the body written into it
  kKeepOld = 2,     // the old file given its generation name (or kept for disposal)
  kReplace = 3,     // the temporary file renamed over the target
  kCount = 4,
};
using VltSaveFaultHook = bool (*)(VltSaveStep step);
// Tests only. Returns the previous hook; null removes it.
VltSaveFaultHook VltSetSaveFaultHook(VltSaveFaultHook hook);
