#pragma once
// Process-wide id registries through which model objects find one another by id instead
// of by pointer. There is one registry per family of model objects; ids are unique within
// a family only and are handed out as last id + 1 from 1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// What a registry needs of the objects it holds: their id, kept in the object. The
// model's base object implements it; 0 stands for "no id".
class KwIdObject {
 public:
  virtual ~KwIdObject() = default;
  virtual uint32_t GetId() const = 0;
  virtual void SetId(uint32_t id) = 0;
};

// Maps ids to live objects of one family. The objects are not owned. Every operation
// holds the registry's lock from start to end, so objects may be created, destroyed and
// looked up from any thread; Find gives no lifetime guarantee beyond that.
class KwIdRegistry {
 public:
  KwIdRegistry() = default;
  KwIdRegistry(const KwIdRegistry&) = delete;
  KwIdRegistry& operator=(const KwIdRegistry&) = delete;

  // Enters the object under a new id and returns it. An id still held (one given to an
  // object through ChangeId) is passed over, so no live entry is ever overwritten.
  uint32_t Register(KwIdObject* object);
  // The object under the id, or null.
  KwIdObject* Find(uint32_t id) const;
  // Removes the entry under the id the object reports, but only when that entry holds
  // this very object: a stale or foreign id never evicts another object.
  void Unregister(const KwIdObject* object);
  // Moves the object's entry to newId. When newId is already held by another object
  // nothing changes (the object stays under its old id) and the call returns false; the
  // caller then keeps the object's old id. The last id is not changed.
  bool ChangeId(KwIdObject* object, uint32_t newId);
  // Appends every registered object in ascending id order; returns the array's new size.
  size_t ListObjects(std::vector<KwIdObject*>& out) const;
  size_t GetCount() const;
  uint32_t GetLastId() const;

 private:
  mutable std::mutex m_mutex;
  uint32_t m_lastId = 0;
  std::map<uint32_t, KwIdObject*> m_objects;
};

// The sixteen families of model objects that keep an id registry.
enum class KwIdFamily {
  CJShape,
  TRShape,
  VltDb,
  VltDispMode,
  VltEShape,
  VltHMeshMgr,
  VltImage,
  VltLayer,
  VltMetafile,
  VltMgr,
  VltPicture,
  VltPrintInfo,
  VltQShape,
  RenderParams,
  VltTin,
  VltWLayer,
};
inline constexpr size_t kIdFamilyCount = 16;

// One registry per member of a family enumeration.
template <class Family, size_t Count>
class KwIdRegistrySet {
 public:
  KwIdRegistry& Of(Family family) { return m_registries[static_cast<size_t>(family)]; }
  const KwIdRegistry& Of(Family family) const { return m_registries[static_cast<size_t>(family)]; }

 private:
  std::array<KwIdRegistry, Count> m_registries;
};

// The registries of all families, owned by the Runtime and made before any model
// object exists.
class KwIdRegistries : public KwIdRegistrySet<KwIdFamily, kIdFamilyCount> {};

// The registry of a family in the current Runtime; throws std::logic_error when no
// Runtime holds the registries (a model object made outside a started program).
KwIdRegistry& KwIdRegistryOf(KwIdFamily family);
