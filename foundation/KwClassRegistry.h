#pragma once
// Classes that files name: an archive stores a class name and schema number, and
// reading it creates the object through this registry. Classes are registered by an
// explicit call at start-up (never by static self-registration, which a static library
// would drop).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/KwString.h"

// Base of the objects the registry creates.
class KwObject {
 public:
  virtual ~KwObject() = default;
};

struct KwRuntimeClass {
  KwString name;
  uint32_t schema = 0;
  // A versionable class also reads archives written with an older schema number.
  bool versionable = false;
  std::unique_ptr<KwObject> (*create)() = nullptr;
};

class KwClassRegistry {
 public:
  // False (and nothing changes) when the name is already registered or has no factory.
  bool Register(const KwRuntimeClass& info);
  const KwRuntimeClass* Find(KwStringView name) const;
  // The new object for an archive that names this class and schema; null for an unknown
  // class or a schema the class does not read.
  std::unique_ptr<KwObject> Create(KwStringView name, uint32_t schema) const;
  size_t GetCount() const;

 private:
  mutable std::mutex m_mutex;
  std::map<KwString, KwRuntimeClass, std::less<>> m_classes;
};
