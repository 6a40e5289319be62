#pragma once
// Every HTTP test: private XDG folders, a settings file of its own, a fresh Runtime and an
// in-process server on 127.0.0.1 that the test fills with handlers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/KwCompress.h"
#include "foundation/KwCryptEx.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "net/KwHttpTransport.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

// A door server handlers wait at until the test opens it (after the client gave up), so
// a silent server needs no sleep. Opened for good; a ceiling keeps a broken test from
// hanging the server.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

// Sends one bare request to the local port and reads the answer to its end.
inline void AskOnce(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const char request[] = "OPTIONS / HTTP/1.0\r\n\r\n";
    if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request - 1)) {
      char buffer[512];
      while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
      }
    }
  }
  ::close(fd);
}

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"}) {
      const char* old = std::getenv(name);
      m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_dir / "cache").c_str(), 1);
    setenv("HOME", m_dir.path().c_str(), 1);
    m_runtime = std::make_unique<Runtime>();
    m_settings = KwUtf8ToUtf16((m_dir / "App.ini").string());
    KwSetProfilePath(m_settings.c_str());
    // Straight to the local server, whatever proxy the environment names.
    KwWriteProfileInt(kKwHttpSessionSection, u"AccessType", kKwHttpAccessDirect);
  }
  void TearDown() override {
    m_gate.Open();
    StopServer();
    m_runtime.reset();
    KwSetProfilePath(u"@None");
    for (const auto& [name, value] : m_saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  void StartServer() {
    m_port = m_server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(m_port, 0);
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // The socket already listens; the first answer shows the accept loop runs (and that
    // a later stop() will end it).
    AskOnce(m_port);
  }
  void StopServer() {
    m_gate.Open();
    if (m_thread.joinable()) {
      m_server.stop();
      m_thread.join();
    }
  }
  KwString Url(const std::string& path) const {
    return KwUtf8ToUtf16("http://127.0.0.1:" + std::to_string(m_port) + path);
  }
  KwString Path(const std::string& name) const { return KwUtf8ToUtf16((m_dir / name).string()); }

  trh_test::TempDir m_dir;
  std::unique_ptr<Runtime> m_runtime;
  KwString m_settings;
  httplib::Server m_server;
  Gate m_gate;
  std::thread m_thread;
  int m_port = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A progress object that records what it was told and can ask to stop.
class RecordingProgress : public KwProgress {
 public:
  int32_t SetPos(int64_t done, int64_t total) override {
    positions.push_back({done, total});
    return stopAtPos && done >= stopAtPos ? 1 : 0;
  }
  int32_t SetRatio(double fraction) override {
    ratios.push_back(fraction);
    return stopAtRatio > 0 && fraction >= stopAtRatio ? 1 : 0;
  }
  void SetText(const KwString& text) override { texts.push_back(text); }
  void Print(const KwString& text) override { printed.push_back(text); }
  void End() override { ++ends; }
  int32_t IsCancelled() override { return cancel; }

  std::vector<std::pair<int64_t, int64_t>> positions;
  std::vector<double> ratios;
  std::vector<KwString> texts, printed;
  int ends = 0;
  int64_t stopAtPos = 0;
  double stopAtRatio = 0;
  int32_t cancel = 0;
};

// Plain bytes of a known pattern.
inline std::string PatternBytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

// The whole contents of a file, read from its start.
inline std::string FileText(KwFile& file) {
  file.SeekToBegin();
  std::string out(file.GetLength(), '\0');
  if (!out.empty()) file.Read(out.data(), static_cast<uint32_t>(out.size()));
  return out;
}

inline std::string Deflate(const std::string& plain) {
  std::string out(KwCompressBound(plain.size()), '\0');
  out.resize(KwCompress(out.data(), plain.data(), plain.size(), nullptr));
  return out;
}

// Enciphered as a service does it: cipher mode 1 (derived key) or 2 (scrambler), keyed
// with the key text's UTF-16LE bytes.
inline std::string Encipher(const std::string& plain, const KwString& key, int mode) {
  std::vector<uint8_t> keyBytes;
  for (char16_t c : key) {
    keyBytes.push_back(static_cast<uint8_t>(c & 0xFF));
    keyBytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  KwCryptEx crypt;
  if (mode == 1) crypt.Init(keyBytes.data(), keyBytes.size());
  else crypt.SetScrambleKey(keyBytes.data(), keyBytes.size());
  std::string out(plain.size(), '\0');
  if (!plain.empty()) crypt.Encrypt(plain.data(), plain.size(), out.data(), out.size(), nullptr);
  return out;
}
