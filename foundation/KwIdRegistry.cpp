#include "foundation/KwIdRegistry.h"

#include <stdexcept>

#include "platform/Runtime.h"

uint32_t KwIdRegistry::Register(KwIdObject* object) {
  std::lock_guard lock(m_mutex);
  uint32_t id = m_lastId + 1;
  // Skips 0 after a wrap as well as ids that ChangeId has taken ahead of the counter.
  while (id == 0 || m_objects.count(id)) ++id;
  m_lastId = id;
  m_objects[id] = object;
  return id;
}

KwIdObject* KwIdRegistry::Find(uint32_t id) const {
  std::lock_guard lock(m_mutex);
  auto it = m_objects.find(id);
  return it == m_objects.end() ? nullptr : it->second;
}

void KwIdRegistry::Unregister(const KwIdObject* object) {
  if (!object) return;
  std::lock_guard lock(m_mutex);
  auto it = m_objects.find(object->GetId());
  if (it != m_objects.end() && it->second == object) m_objects.erase(it);
}

bool KwIdRegistry::ChangeId(KwIdObject* object, uint32_t newId) {
  if (!object) return false;
  std::lock_guard lock(m_mutex);
  auto held = m_objects.find(newId);
  if (held != m_objects.end()) return held->second == object;
  auto old = m_objects.find(object->GetId());
  if (old != m_objects.end() && old->second == object) m_objects.erase(old);
  m_objects[newId] = object;
  return true;
}

size_t KwIdRegistry::ListObjects(std::vector<KwIdObject*>& out) const {
  std::lock_guard lock(m_mutex);
  for (const auto& [id, object] : m_objects) out.push_back(object);
  return out.size();
}

size_t KwIdRegistry::GetCount() const {
  std::lock_guard lock(m_mutex);
  return m_objects.size();
}

uint32_t KwIdRegistry::GetLastId() const {
  std::lock_guard lock(m_mutex);
  return m_lastId;
}

KwIdRegistry& KwIdRegistryOf(KwIdFamily family) {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  if (!registries) throw std::logic_error("KwIdRegistryOf: the id registries have not been started");
  return registries->Of(family);
}
