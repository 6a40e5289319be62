#pragma once
// The one place through which the program reads the resources built into it: data
// resources (projects, templates, workspace, code tables, pages) and the string table.
// A resource whose type ends in "-CPZ" holds one zlib stream and is handed out inflated;
// any other is handed out as stored, in place, without a copy. Cursors, icons, bitmaps
// and image lists belong to the user interface and are loaded there.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class CFile;

// One resource as a module stores it; names and types match regardless of case.
struct KwResourceEntry {
  const char16_t* name;
  const char16_t* type;
  const uint8_t* data;
  size_t size;
};

struct KwStringEntry {
  uint32_t id;
  const char16_t* text;
};

// A table of resources and strings, such as the resource packer generates. The tables
// are not copied and must outlive the module.
class KwResourceModule {
 public:
  KwResourceModule(const KwResourceEntry* entries, size_t entryCount, const KwStringEntry* strings,
                   size_t stringCount);
  const KwResourceEntry* Find(KwStringView name, KwStringView type) const;
  const char16_t* FindString(uint32_t id) const;
  size_t GetCount() const { return m_entryCount; }

 private:
  const KwResourceEntry* m_entries;
  size_t m_entryCount;
  const KwStringEntry* m_strings;
  size_t m_stringCount;
};

// True for a type longer than four characters whose last four are "-CPZ" in any case.
bool KwIsCompressedResourceType(KwStringView type);

// Searches its added modules from the last added to the first, then the program's own
// module; the first module that has a resource answers.
class KwResourceModules {
 public:
  static constexpr size_t kStringBufferSize = 8192;

  // The program's own resources, asked after every added module.
  void SetProgramModule(const KwResourceModule* module) { m_program = module; }
  // Modules are not owned (the program itself adds none).
  void AddModule(const KwResourceModule* module);
  void FreeAll() { m_modules.clear(); }

  // The stored bytes of a resource (read-only, valid for the life of the module), or
  // null; size is set only when the resource exists.
  const uint8_t* FindResource(KwStringView name, KwStringView type, size_t* size = nullptr) const;
  const uint8_t* LockResource(KwStringView name, KwStringView type, size_t* size = nullptr) const {
    return FindResource(name, type, size);
  }
  // The resource as a memory file positioned at 0 that the caller owns. The type is
  // tried as given, then a compressed type without its "-CPZ" and a plain type with
  // "-CPZ" added. A compressed resource is inflated into the file; one that does not
  // inflate is not handed out (null, and a line in the program log). A stored resource is
  // read in place and must not be written.
  std::unique_ptr<CFile> OpenResource(KwStringView name, KwStringView type) const;
  // Writes what OpenResource gives to a new file at path (through a temporary name, so an
  // existing file is replaced only by a whole one). 1 on success, 0 otherwise.
  int ExtractResource(KwStringView name, KwStringView type, const KwString& path) const;
  // Copies the string into the buffer (cut to fit, terminated); true at the first module
  // that has it with at least one character.
  bool LoadStringBuf(uint32_t id, char16_t* buffer, size_t capacity) const;
  // Empty when no module has the id.
  KwString LoadString(uint32_t id) const;

 private:
  template <class Fn>
  auto Search(Fn fn) const -> decltype(fn(static_cast<const KwResourceModule*>(nullptr)));

  std::vector<const KwResourceModule*> m_modules;
  const KwResourceModule* m_program = nullptr;
};
