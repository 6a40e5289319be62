#include "foundation/KwClassRegistry.h"

bool KwClassRegistry::Register(const KwRuntimeClass& info) {
  if (!info.create || info.name.empty()) return false;
  std::lock_guard lock(m_mutex);
  return m_classes.emplace(info.name, info).second;
}

const KwRuntimeClass* KwClassRegistry::Find(KwStringView name) const {
  std::lock_guard lock(m_mutex);
  auto it = m_classes.find(name);
  return it == m_classes.end() ? nullptr : &it->second;
}

std::unique_ptr<KwObject> KwClassRegistry::Create(KwStringView name, uint32_t schema) const {
  const KwRuntimeClass* info = Find(name);
  if (!info) return nullptr;
  const bool readable = schema == info->schema || (info->versionable && schema < info->schema);
  return readable ? info->create() : nullptr;
}

size_t KwClassRegistry::GetCount() const {
  std::lock_guard lock(m_mutex);
  return m_classes.size();
}
