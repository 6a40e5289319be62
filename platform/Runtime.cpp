#include "platform/Runtime.h"

#include <atomic>

namespace {
std::atomic<Runtime*> g_current{nullptr};
}

Runtime::Runtime() {
  Runtime* expected = nullptr;
  g_current.compare_exchange_strong(expected, this);
}

Runtime::~Runtime() {
  // Reverse order of adding: later services may use earlier ones while they shut down.
  std::unique_lock lock(m_mutex);
  while (!m_services.empty()) {
    auto last = std::move(m_services.back().second);
    m_services.pop_back();
    lock.unlock();
    last.reset();
    lock.lock();
  }
  Runtime* expected = this;
  g_current.compare_exchange_strong(expected, nullptr);
}

Runtime* Runtime::Current() { return g_current.load(); }

bool Runtime::AddErased(std::type_index type, std::shared_ptr<void> service) {
  std::lock_guard lock(m_mutex);
  if (FindLocked(type)) return false;
  m_services.emplace_back(type, std::move(service));
  return true;
}

void* Runtime::FindErased(std::type_index type) const {
  std::lock_guard lock(m_mutex);
  return FindLocked(type);
}

void* Runtime::FindLocked(std::type_index type) const {
  for (const auto& [t, p] : m_services)
    if (t == type) return p.get();
  return nullptr;
}

size_t Runtime::ServiceCount() const {
  std::lock_guard lock(m_mutex);
  return m_services.size();
}
