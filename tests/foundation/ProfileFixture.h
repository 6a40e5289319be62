#pragma once
// A fresh Runtime and private XDG folders for every settings test, so the store's
// process-wide state starts clean and nothing touches the user's own folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/KwProfile.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
      const char* old = std::getenv(name);
      m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::filesystem::create_directories(m_dir / "run");
    setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_dir / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    setenv("HOME", m_dir.path().c_str(), 1);
    m_runtime = std::make_unique<Runtime>();
  }
  void TearDown() override {
    m_runtime.reset();
    for (const auto& [name, value] : m_saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  // A settings file in the test folder, made the program settings path.
  KwString UseSettings(const std::string& name = "App.ini") {
    const KwString path = KwUtf8ToUtf16((m_dir / name).string());
    KwSetProfilePath(path.c_str());
    return path;
  }
  std::filesystem::path File(const std::string& name) const { return m_dir / name; }
  // The raw text a key holds in a settings file.
  static KwString Raw(const KwString& path, const char16_t* section, const char16_t* key) {
    KwString out;
    KwGetProfileString(out, section, key, u"<absent>", path.c_str());
    return out;
  }

  trh_test::TempDir m_dir;
  std::unique_ptr<Runtime> m_runtime;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
