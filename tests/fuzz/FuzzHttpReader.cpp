// The command-service HTTP form reader: a form POST whose answer (status line, headers and
// body straight from the input) comes from a server in this process, then is deciphered
// and inflated into the caller's file as the first input byte asks. The server is also the
// proxy of every request, so a redirect in the answer never leaves the process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "fuzz/FuzzSupport.h"
#include "net/HttpReader.h"
#include "net/KwHttpTransport.h"

namespace {

class AnswerServer {
 public:
  AnswerServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      std::abort();
    m_port = ntohs(address.sin_port);
    std::thread([this] { Serve(); }).detach();
  }
  int Port() const { return m_port; }
  void SetAnswer(std::string answer) {
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
  }

 private:
  void Serve() {
    for (;;) {
      const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ReadRequest(client);
      std::string answer;
      {
        std::lock_guard lock(m_mutex);
        answer = m_answer;
      }
      for (size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::shutdown(client, SHUT_WR);
      ::close(client);
    }
  }
  // Reads the whole request (headers and a counted body) so that closing sends no reset.
  static void ReadRequest(int client) {
    std::string request;
    size_t needed = std::string::npos;
    char buffer[4096];
    while (request.size() < (1u << 20)) {
      if (needed != std::string::npos && request.size() >= needed) return;
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
      const size_t end = request.find("\r\n\r\n");
      if (end != std::string::npos && needed == std::string::npos) {
        size_t body = 0;
        for (const char* name : {"Content-Length:", "content-length:"}) {
          const size_t at = request.find(name);
          if (at != std::string::npos && at < end) body = std::strtoul(request.c_str() + at + 15, nullptr, 10);
        }
        needed = end + 4 + body;
      }
    }
  }

  int m_listener = -1;
  int m_port = 0;
  std::mutex m_mutex;
  std::string m_answer;
};

AnswerServer& Server() {
  static AnswerServer* server = [] {
    trh_fuzz::Env();
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy",
                             "no_proxy", "NO_PROXY"})
      unsetenv(name);
    auto* s = new AnswerServer();
    const KwString proxy = KwUtf8ToUtf16("127.0.0.1:" + std::to_string(s->Port()));
    KwWriteProfileInt(kKwHttpSessionSection, u"AccessType", kKwHttpAccessProxy);
    KwWriteProfileString(kKwHttpSessionSection, u"ProxyName", proxy.c_str());
    KwWriteProfileInt(kKwHttpExSection, kKwHttpConnectTimeoutKey, 5);
    KwWriteProfileInt(kKwHttpExSection, kKwHttpLowSpeedTimeKey, 5);
    return s;
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnswerServer& server = Server();
  trh_fuzz::Splitter in(data, size);
  const uint8_t mode = in.Byte();
  server.SetAnswer(std::string(reinterpret_cast<const char*>(in.data()), in.size()));
  HttpReader reader(u"fuzz", nullptr, nullptr);
  reader.m_url = u"http://service.invalid/form";
  reader.m_params = (mode & 8) ? KwString() : KwString(u"a=1&b=%E3%81%82");
  reader.m_cipherMode = mode % 3;
  reader.m_compressed = (mode >> 2) & 1;
  reader.m_keyText = u"fuzz-key";
  KwMemFile output(true);
  reader.Request(&output, nullptr);
  return 0;
}
