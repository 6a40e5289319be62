#pragma once
// Web tile tests that talk to the loopback tile server: the online start-up, a private
// cache root, and no environment proxy between the fetches and 127.0.0.1.
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "OnlineTestFixture.h"
#include "support/LoopbackTileServer.h"

class TileWebTest : public OnlineTest {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      m_env.push_back(std::make_unique<trh_test::ScopedEnv>(name, ""));
    m_env.push_back(std::make_unique<trh_test::ScopedEnv>("no_proxy", ""));
    OnlineTest::SetUp();
  }
  static KwString U(const std::string& text) { return KwUtf8ToUtf16(text); }
  static std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Sets a file's access and write times, in seconds since 1970.
  static void SetTimes(const std::filesystem::path& path, time_t access, time_t write) {
    const struct timespec times[2] = {{access, 0}, {write, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  static struct stat Stat(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
  }
  // Files in a folder (siblings of replaced files included), recursively.
  static size_t FileCount(const std::filesystem::path& folder) {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      n += it->is_regular_file();
    return n;
  }
};
