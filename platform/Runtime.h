#pragma once
// The owner of the process-wide services. One Runtime is created first in main() (and in
// test fixtures that need the services) and destroyed last; the application object is
// built after it and destroyed before it. Nothing is started by static initialisation.
//
// Order: services are added by the start-up sequence of each library, in the order the
// program's start-up registrations give (resources, settings state, registry tree, HTTP
// client, path state, id and folder registries, ...), each library adding its own by an
// explicit call from main(). They are destroyed in exactly the reverse order of adding.
// The Runtime lives in the lowest library so that every library can reach it; it knows
// the services only by type, so it never includes a higher library.
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this process, or null before one is made and after it is gone.
  static Runtime* Current();

  // Hands a service over to the runtime; it lives until the runtime ends. Adding a second
  // service of the same type replaces nothing: the first one stays and the call fails.
  template <class T>
  T* Add(std::unique_ptr<T> service) {
    T* raw = service.get();
    if (!AddErased(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(service)))) return nullptr;
    return raw;
  }

  // The service of type T, or null when none was added.
  template <class T>
  T* Find() const {
    return static_cast<T*>(FindErased(std::type_index(typeid(T))));
  }

  // The service of type T; made with its default constructor on first use.
  template <class T>
  T& Get() {
    std::lock_guard lock(m_mutex);
    if (void* p = FindLocked(std::type_index(typeid(T)))) return *static_cast<T*>(p);
    auto service = std::make_shared<T>();
    T* raw = service.get();
    m_services.emplace_back(std::type_index(typeid(T)), std::move(service));
    return *raw;
  }

  // Number of services held, in the order they were added (for the start-up tests).
  size_t ServiceCount() const;

 private:
  bool AddErased(std::type_index type, std::shared_ptr<void> service);
  void* FindErased(std::type_index type) const;
  void* FindLocked(std::type_index type) const;

  mutable std::recursive_mutex m_mutex;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> m_services;
};
