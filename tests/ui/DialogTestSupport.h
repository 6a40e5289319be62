#pragma once
// What the dialog-library tests share: the session's Runtime, a fake installed in one of its
// services for one test (the previous service comes back afterwards), settings sections cleared
// before and after, and a current folder of the test's own.
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "foundation/KwProfile.h"
#include "support/TestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwUiServices.h"

namespace ui_test {

template <class Fake, class Service>
class ScopedFake {
 public:
  explicit ScopedFake(std::unique_ptr<Service>& slot) : m_slot(slot), m_saved(std::move(slot)) {
    m_fake = &KwInstallFake<Fake>(slot);
  }
  ~ScopedFake() { m_slot = std::move(m_saved); }
  Fake& operator*() { return *m_fake; }
  Fake* operator->() { return m_fake; }

 private:
  std::unique_ptr<Service>& m_slot;
  std::unique_ptr<Service> m_saved;
  Fake* m_fake = nullptr;
};

inline KwUiServices& Services() { return KwUiServicesOf(UiSession::Get().runtime()); }

// Removes settings sections now and when the test ends.
class ScopedSections {
 public:
  ScopedSections(std::initializer_list<const char16_t*> sections) : m_sections(sections) { Clear(); }
  ~ScopedSections() { Clear(); }

 private:
  void Clear() {
    for (const char16_t* s : m_sections) KwWriteProfileString(s, nullptr, nullptr);
  }
  std::vector<const char16_t*> m_sections;
};

// Makes a folder the current one for the test's lifetime.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() { std::filesystem::current_path(m_old); }

 private:
  std::filesystem::path m_old;
};

inline KwString U16(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

}  // namespace ui_test
