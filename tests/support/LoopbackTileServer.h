#pragma once
// A tile server on 127.0.0.1 for the web tile tests (never the internet). Header-only, so
// that only the test programs that include it link cpp-httplib, OpenSSL and the image
// codecs; such a program compiles with CPPHTTPLIB_OPENSSL_SUPPORT (the way Debian builds
// the library).
//
// What it serves:
// - "/xyz/<id>/<z>/<x>/<y>.<ext>": an 8 x 8 tile in TileColour(z, x, y) whose top-left
//   2 x 2 pixels are kKeyColour. ".jpg" is a JPEG; ".txt" the text "z,x,y\n"; ".csv" the
//   text "<id>,地図,z\n"; ".png" by
//   the id: containing "png8t" an 8-bit PNG whose key entry (index 1) is transparent,
//   "png8" the same without transparency, "png24t" a 24-bit PNG whose tRNS names the key
//   colour, anything else a 24-bit PNG without transparency.
// - "/files/<name>": the file of that name in the fixture folder (404 when missing).
// - Faults, scripted per path (Script): each request of the path takes the next one;
//   Ok (or an empty script) serves normally; ServerError answers 500 with a short text.
// - Basic authentication when a user is set: other requests get 401.
// - A log of every request (method, target as sent, Authorization header), written
//   before the request is answered. A request through this server as a proxy arrives with
//   the absolute URL as its target.
// - An HTTPS twin (Options::https) with a self-signed certificate for 127.0.0.1 made at
//   start through OpenSSL's API.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/KwDib.h"
#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwImageStream.h"
#include "graphics/image/KwWIC.h"

namespace trh_test {

class LoopbackTileServer {
 public:
  enum class Fault { Ok, NotFound, Busy, Empty, Slow, Cut, ServerError };
  struct Options {
    bool https = false;
    std::string user, password;  // Basic authentication when the user is not empty
    std::filesystem::path fixtures;
    uint32_t tileSize = kTileSize;  // the served tiles' width and height
  };
  struct Request {
    std::string method, target, authorization;
    std::string body;  // a POST's body as sent
  };
  static constexpr uint32_t kTileSize = 8;
  // 0x00BBGGRR; red and blue differ, so a swapped byte order keys out another colour.
  static constexpr uint32_t kKeyColour = 0x0028C8F0;  // red 0xF0, green 0xC8, blue 0x28

  // The tile's colour, 0x00BBGGRR: red 16 z + 8, green x, blue y (low bytes).
  static uint32_t TileColour(int z, int x, int y) {
    return uint32_t((z * 16 + 8) & 0xFF) | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF) << 16;
  }

  // Options for the HTTPS twin, and for Basic authentication.
  static Options Https() {
    Options o;
    o.https = true;
    return o;
  }
  static Options WithUser(Options o, std::string user, std::string password) {
    o.user = std::move(user);
    o.password = std::move(password);
    return o;
  }

  LoopbackTileServer() : LoopbackTileServer(Options()) {}
  explicit LoopbackTileServer(Options options) : m_options(std::move(options)) {
    if (m_options.https) {
      MakeCertificate();
      m_server = std::make_unique<httplib::SSLServer>(m_cert, m_key);
    } else {
      m_server = std::make_unique<httplib::Server>();
    }
    m_server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(m_mutex);
        m_log.push_back({req.method, req.target, req.get_header_value("Authorization"), req.body});
        m_changed.notify_all();  // WaitForRequests
      }
      // A POST's body is read only after routing: its handler below answers it.
      if (req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
      return Answer(req, res) ? httplib::Server::HandlerResponse::Handled
                              : httplib::Server::HandlerResponse::Unhandled;
    });
    m_server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(m_mutex);
        for (auto it = m_log.rbegin(); it != m_log.rend(); ++it)
          if (it->method == "POST" && it->target == req.target && it->body.empty()) {
            it->body = req.body;
            break;
          }
      }
      if (!Answer(req, res)) res.status = 404;
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackTileServer() {
    ReleaseSlow();
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
    if (m_cert) X509_free(m_cert);
    if (m_key) EVP_PKEY_free(m_key);
  }
  LoopbackTileServer(const LoopbackTileServer&) = delete;
  LoopbackTileServer& operator=(const LoopbackTileServer&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>" (or https) followed by the path.
  std::string Url(const std::string& path) const {
    return std::string(m_options.https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
  }
  // The faults the next requests of `path` (without query) get, in order.
  void Script(const std::string& path, std::vector<Fault> faults) {
    std::lock_guard lock(m_mutex);
    m_script[path].assign(faults.begin(), faults.end());
  }
  // A fixed answer (status 200) for every request of `path` (without query), any method.
  void SetAnswer(const std::string& path, std::string body, std::string type) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = {std::move(body), std::move(type)};
  }
  // Lets every request held by a Slow fault go on (and every later one pass at once).
  void ReleaseSlow() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }
  // Waits until `count` requests arrived in all (a ceiling keeps a broken test going).
  bool WaitForRequests(size_t count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_log.size() >= count; });
  }
  std::vector<Request> Log() const {
    std::lock_guard lock(m_mutex);
    return m_log;
  }
  size_t Count(const std::string& target) const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const Request& r : m_log) n += r.target == target;
    return n;
  }

  // ---- tile images ----
  // The tile as a bottom-up DIB of `bits` (8: a table of tile colour and key; 24).
  static PackedDib TileDib(int z, int x, int y, int bits, uint32_t size = kTileSize) {
    const uint32_t c = TileColour(z, x, y);
    const uint8_t table[8] = {Blue(c), Green(c), Red(c), 0, Blue(kKeyColour), Green(kKeyColour), Red(kKeyColour), 0};
    PackedDib dib = NewDib(nullptr, size, size, bits, bits == 8 ? table : nullptr, bits == 8 ? 2 : 0, 0);
    for (uint32_t row = 0; row < size; ++row) {
      uint8_t* p = DibRow(dib, static_cast<int>(row));
      for (uint32_t col = 0; col < size; ++col) {
        const bool key = row >= size - 2 && col < 2;  // top-left of a bottom-up picture
        if (bits == 8) {
          p[col] = key ? 1 : 0;
        } else {
          const uint32_t v = key ? kKeyColour : c;
          p[3 * col] = Blue(v);
          p[3 * col + 1] = Green(v);
          p[3 * col + 2] = Red(v);
        }
      }
    }
    return dib;
  }
  // PNG bytes of the tile: 8-bit indexed or 24-bit, with the key transparent or not.
  static std::string TilePng(int z, int x, int y, int bits, bool keyed, uint32_t side = kTileSize) {
    const uint32_t c = TileColour(z, x, y);
    std::string raw;
    for (uint32_t row = 0; row < side; ++row) {
      raw += '\0';
      for (uint32_t col = 0; col < side; ++col) {
        const bool key = row < 2 && col < 2;
        if (bits == 8) {
          raw += char(key ? 1 : 0);
        } else {
          const uint32_t v = key ? kKeyColour : c;
          raw += char(Red(v));
          raw += char(Green(v));
          raw += char(Blue(v));
        }
      }
    }
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr = Be32(side) + Be32(side) + char(8) + char(bits == 8 ? 3 : 2) + std::string(3, '\0');
    Chunk(out, "IHDR", ihdr);
    if (bits == 8) {
      Chunk(out, "PLTE", std::string{char(Red(c)), char(Green(c)), char(Blue(c)), char(Red(kKeyColour)),
                                     char(Green(kKeyColour)), char(Blue(kKeyColour))});
      if (keyed) Chunk(out, "tRNS", std::string{char(255), char(0)});
    } else if (keyed) {
      Chunk(out, "tRNS", std::string{0, char(Red(kKeyColour)), 0, char(Green(kKeyColour)), 0, char(Blue(kKeyColour))});
    }
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    packed.resize(size);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", "");
    return out;
  }
  static std::string TileJpeg(int z, int x, int y, uint32_t size = kTileSize) {
    const PackedDib dib = TileDib(z, x, y, 24, size);
    KwMemoryStream stream;
    KwWIC wic;
    wic.SaveStream(&dib, stream, KwImageCodec::Jpeg, 0.95);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
  }

 private:
  static uint8_t Red(uint32_t c) { return uint8_t(c); }
  static uint8_t Green(uint32_t c) { return uint8_t(c >> 8); }
  static uint8_t Blue(uint32_t c) { return uint8_t(c >> 16); }
  static std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
  static void Chunk(std::string& out, const char* type, const std::string& data) {
    out += Be32(static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    out += Be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  }
  static std::string Base64(const std::string& in) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
      uint32_t v = uint8_t(in[i]) << 16;
      if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
      if (i + 2 < in.size()) v |= uint8_t(in[i + 2]);
      out += digits[v >> 18 & 63];
      out += digits[v >> 12 & 63];
      out += i + 1 < in.size() ? digits[v >> 6 & 63] : '=';
      out += i + 2 < in.size() ? digits[v & 63] : '=';
    }
    return out;
  }

  void MakeCertificate() {
    m_key = EVP_EC_gen("P-256");
    m_cert = X509_new();
    X509_set_version(m_cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(m_cert), 3600);
    X509_set_pubkey(m_cert, m_key);
    X509_NAME* name = X509_get_subject_name(m_cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(m_cert, name);
    X509_sign(m_cert, m_key, EVP_sha256());
  }

  Fault NextFault(const std::string& path) {
    std::lock_guard lock(m_mutex);
    auto it = m_script.find(path);
    if (it == m_script.end() || it->second.empty()) return Fault::Ok;
    const Fault f = it->second.front();
    it->second.pop_front();
    return f;
  }

  // Basic authentication when a user is set, then Serve.
  bool Answer(const httplib::Request& req, httplib::Response& res) {
    if (!m_options.user.empty() &&
        req.get_header_value("Authorization") != "Basic " + Base64(m_options.user + ":" + m_options.password)) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"tiles\"");
      return true;
    }
    return Serve(req, res);
  }
  // Answers the request; false leaves it to the server (404).
  bool Serve(const httplib::Request& req, httplib::Response& res) {
    switch (NextFault(req.path)) {
      case Fault::NotFound: res.status = 404; return true;
      case Fault::Busy: res.status = 503; return true;
      case Fault::ServerError: res.status = 500; res.set_content("failed", "text/plain"); return true;
      case Fault::Empty: res.status = 200; res.set_content("", "image/png"); return true;
      case Fault::Slow: {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; });
        break;
      }
      case Fault::Cut: {
        res.set_content_provider(4096, "image/png", [](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset > 0) return false;  // the connection closes half-way
          const std::string half(2048, 'x');
          return sink.write(half.data(), half.size());
        });
        return true;
      }
      case Fault::Ok: break;
    }
    std::string body, type;
    if (!Content(req.path, body, type)) return false;
    res.status = 200;
    res.set_content(body, type);
    return true;
  }

  bool Content(const std::string& path, std::string& body, std::string& type) const {
    {
      std::lock_guard lock(m_mutex);
      if (auto it = m_answers.find(path); it != m_answers.end()) {
        body = it->second.first, type = it->second.second;
        return true;
      }
    }
    int z = 0, x = 0, y = 0;
    char id[64] = {}, ext[8] = {};
    if (std::sscanf(path.c_str(), "/xyz/%63[^/]/%d/%d/%d.%7s", id, &z, &x, &y, ext) == 5) {
      const std::string map = id, e = ext;
      if (e == "jpg") {
        body = TileJpeg(z, x, y, m_options.tileSize), type = "image/jpeg";
      } else if (e == "csv") {
        body = map + ",\xE5\x9C\xB0\xE5\x9B\xB3," + std::to_string(z) + "\n", type = "text/csv";  // "地図"
      } else if (e == "txt") {
        body = std::to_string(z) + "," + std::to_string(x) + "," + std::to_string(y) + "\n", type = "text/plain";
      } else if (e == "png") {
        const bool eight = map.find("png8") != std::string::npos;
        const bool keyed = map.find(eight ? "png8t" : "png24t") != std::string::npos;
        body = TilePng(z, x, y, eight ? 8 : 24, keyed, m_options.tileSize), type = "image/png";
      } else {
        return false;
      }
      return true;
    }
    if (path.rfind("/files/", 0) == 0 && path.find("..") == std::string::npos && !m_options.fixtures.empty()) {
      std::ifstream in(m_options.fixtures / path.substr(7), std::ios::binary);
      if (!in) return false;
      body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      type = "application/octet-stream";
      return true;
    }
    return false;
  }

  Options m_options;
  std::map<std::string, std::pair<std::string, std::string>> m_answers;  // SetAnswer
  X509* m_cert = nullptr;
  EVP_PKEY* m_key = nullptr;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  int m_port = 0;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_released = false;
  std::vector<Request> m_log;
  std::map<std::string, std::deque<Fault>> m_script;
};

}  // namespace trh_test
