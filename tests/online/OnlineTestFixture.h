#pragma once
// Every web tile test: private XDG folders, a settings file of its own (and a folder for
// "CJBKDef.txt" beside it), a fresh Runtime with the foundation, model and online start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/project/VltModelStartup.h"
#include "online/OnlineStartup.h"
#include "platform/CFile.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env.push_back(std::make_unique<trh_test::ScopedEnv>("XDG_CONFIG_HOME", (m_dir / "config").string()));
    m_env.push_back(std::make_unique<trh_test::ScopedEnv>("XDG_CACHE_HOME", (m_dir / "cache").string()));
    m_env.push_back(std::make_unique<trh_test::ScopedEnv>("HOME", m_dir.path().string()));
    m_runtime = std::make_unique<Runtime>();
    KwFoundationStartup(*m_runtime);
    VltModelStartup(*m_runtime);
    VltOnlineStartup(*m_runtime);
    m_settings = KwUtf8ToUtf16((m_dir / "App.ini").string());
    KwSetProfilePath(m_settings.c_str());
  }
  void TearDown() override {
    m_runtime.reset();
    KwSetProfilePath(u"@None");
    m_env.clear();
  }
  std::filesystem::path File(const std::string& name) const { return m_dir / name; }

  trh_test::TempDir m_dir;
  std::unique_ptr<Runtime> m_runtime;
  KwString m_settings;
  std::vector<std::unique_ptr<trh_test::ScopedEnv>> m_env;
};

// The bytes of a memory file from its start.
inline std::vector<uint8_t> FileBytes(CMemFile& file) {
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), uint32_t(bytes.size()));
  return bytes;
}
