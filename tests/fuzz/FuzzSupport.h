#pragma once
// What every fuzz target shares: a private folder for the whole run (temporary files,
// settings, home and XDG folders all point into it, so a target never writes elsewhere),
// a Runtime for the process-wide services, and small helpers to hand the input to a
// reader as a memory file or a file in that folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "platform/CFile.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"

namespace trh_fuzz {

class Environment {
 public:
  Environment() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trh-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    m_dir = pattern;
    m_owner = ::getpid();
    for (const char* sub : {"tmp", "config", "cache", "data"}) std::filesystem::create_directories(m_dir / sub);
    setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
    setenv("HOME", m_dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_dir / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    setenv("TRH_TEST", "1", 1);
    m_runtime = std::make_unique<Runtime>();
    KwSetTempFolderForTesting(KwUtf8ToUtf16((m_dir / "tmp").string()));
    const KwString settings = KwUtf8ToUtf16((m_dir / "App.ini").string());
    KwSetProfilePath(settings.c_str());
  }
  ~Environment() {
    m_runtime.reset();
    if (::getpid() == m_owner) {
      std::error_code ec;
      std::filesystem::remove_all(m_dir, ec);
    }
  }
  const std::filesystem::path& Dir() const { return m_dir; }
  // A path in the private folder.
  KwString Path(const char* name) const { return KwUtf8ToUtf16((m_dir / name).string()); }
  // Writes the input to a file of that name in the private folder and returns its path.
  KwString WriteFile(const char* name, const uint8_t* data, size_t size) const {
    const std::filesystem::path p = m_dir / name;
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return KwUtf8ToUtf16(p.string());
  }

 private:
  std::filesystem::path m_dir;
  pid_t m_owner = 0;
  std::unique_ptr<Runtime> m_runtime;
};

// Made on the first call, removed at exit.
inline Environment& Env() {
  static Environment env;
  return env;
}

// The input as a read-only memory file over a private copy.
class InputFile {
 public:
  InputFile(const uint8_t* data, size_t size) : m_bytes(data, data + size) {
    if (m_bytes.empty()) m_bytes.push_back(0);
    m_file = std::make_unique<CMemFile>(m_bytes.data(), size, 0);
  }
  CFile* get() { return m_file.get(); }

 private:
  std::vector<uint8_t> m_bytes;
  std::unique_ptr<CMemFile> m_file;
};

// Takes small parameters off the front of the input.
class Splitter {
 public:
  Splitter(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() {
    if (m_size == 0) return 0;
    --m_size;
    return *m_data++;
  }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
};

}  // namespace trh_fuzz
