#pragma once
// The link from a project to the process-wide point-cloud registry, which lives with the
// point clouds above the model. That library installs its registry here at start-up;
// without one a project has no catalogue entry.
#include <cstdint>

class VltMgr;

class VltClpRegistryLink {
 public:
  virtual ~VltClpRegistryLink() = default;
  // The entry of the catalogue built from the project's catalogue layers (kept when it
  // still fits, else opened anew), or -1.
  virtual int32_t OpenProjectCatalog(VltMgr& project) = 0;
  // Whether the project is among the users of the entry.
  virtual bool IsUser(int32_t entry, const VltMgr& project) = 0;
  // Drops the project's use; the registry deletes the entry's manager after its last user.
  virtual void DropUser(int32_t entry, VltMgr& project) = 0;
};

// Installs (or, with null, removes) the registry of the current Runtime.
void VltSetClpRegistryLink(VltClpRegistryLink* link);
VltClpRegistryLink* VltGetClpRegistryLink();
