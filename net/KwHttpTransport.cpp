#include "net/KwHttpTransport.h"

#include <curl/curl.h>

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "foundation/KwCodePage.h"
#include "foundation/KwCompress.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"

namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int32_t MapCurlError(CURLcode code) {
  switch (code) {
    case CURLE_OK: return 0;
    case CURLE_OPERATION_TIMEDOUT: return kKwHttpErrTimeout;
    case CURLE_URL_MALFORMAT: return kKwHttpErrInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL: return kKwHttpErrUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kKwHttpErrNameNotResolved;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: return kKwHttpErrCancelled;
    case CURLE_COULDNT_CONNECT: return kKwHttpErrCannotConnect;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return kKwHttpErrConnectionAborted;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return kKwHttpErrInvalidCA;
    case CURLE_TOO_MANY_REDIRECTS: return kKwHttpErrRedirectFailed;
    case CURLE_SSL_CONNECT_ERROR: return kKwHttpErrSecureChannel;
    default: return kKwHttpErrInternal;
  }
}

// Proxy bypass lists are separated by ";" or spaces; libcurl wants commas.
std::string BypassList(const KwString& bypass) {
  std::string out;
  for (char c : KwUtf16ToUtf8(bypass)) out += (c == ';' || c == ' ') ? ',' : c;
  return out;
}

struct Transfer {
  KwHttpSink* sink = nullptr;
  CURL* curl = nullptr;
  size_t pieceSize = 1;
  std::vector<uint8_t> buffer;
  bool begun = false;
  bool skipping = false;
  bool stopped = false;
  int32_t status = 0;
  int64_t contentLength = -1;
  // Limits: the body's bytes so far against the size limit, and the deadline.
  int64_t received = 0;
  int64_t sizeLimit = 0;
  bool hasDeadline = false;
  std::chrono::steady_clock::time_point deadline{};
  bool overSize = false;
  bool overTime = false;

  bool PastDeadline() {
    if (hasDeadline && std::chrono::steady_clock::now() >= deadline) overTime = true;
    return overTime;
  }
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<Transfer*>(user);
    if (self->PastDeadline()) return 1;
    // The sink polls its cancel with every piece; when pieces stop coming, it is asked here.
    const auto now = std::chrono::steady_clock::now();
    if (now - self->lastPiece < std::chrono::seconds(1)) return 0;
    if (!self->sink->KeepGoing()) {
      self->stopped = true;
      return 1;
    }
    return 0;
  }
  std::chrono::steady_clock::time_point lastPiece = std::chrono::steady_clock::now();

  void BeginIfNeeded() {
    if (begun) return;
    begun = true;
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    status = static_cast<int32_t>(code);
    contentLength = length;
    skipping = !sink->Begin(status, contentLength);
  }
  bool Flush() {
    if (buffer.empty() || skipping) return true;
    const bool go = sink->Piece(buffer.data(), buffer.size());
    buffer.clear();
    lastPiece = std::chrono::steady_clock::now();
    if (!go) stopped = true;
    return go;
  }
  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const size_t total = size * count;
    self->BeginIfNeeded();
    if (self->skipping) return 0;  // the body is not wanted: end the transfer here
    // Checked before the bytes go on: an announced or actual body past the size limit,
    // or a body still dripping at the deadline, stops here.
    self->received += static_cast<int64_t>(total);
    if (self->received > self->sizeLimit || self->contentLength > self->sizeLimit) {
      self->overSize = true;
      return 0;
    }
    if (self->PastDeadline()) return 0;
    size_t done = 0;
    while (done < total) {
      const size_t take = std::min(total - done, self->pieceSize - self->buffer.size());
      self->buffer.insert(self->buffer.end(), data + done, data + done + take);
      done += take;
      if (self->buffer.size() == self->pieceSize && !self->Flush()) return 0;
    }
    return total;
  }
};

int32_t SettingSeconds(const char16_t* key, int32_t def) {
  const int32_t value = KwGetProfileInt(kKwHttpExSection, key, def);
  return value < 1 ? def : value;
}

int64_t SettingMiB(const char16_t* key, int32_t def) { return int64_t{SettingSeconds(key, def)} << 20; }

// Reads a compressed answer from its file, with the progress and cancel of a file source.
uint32_t AnswerReader(uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  const uint32_t n = c.sourceFile->Read(buffer, count);
  c.taken += n;
  if (c.progress) {
    c.progress->SetPos(static_cast<int64_t>(c.sourceFile->GetPosition()),
                       static_cast<int64_t>(c.sourceFile->GetLength()));
    if (c.progress->IsCancelled()) {
      c.cancelled = true;
      return 0;
    }
  }
  return n;
}

struct InflatedTooLarge {};

// Writes inflated bytes, never past the capacity (the inflation limit).
void CappedWriter(const uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  if (c.produced + count > c.capacity) throw InflatedTooLarge{};
  c.targetFile->Write(buffer, count);
  c.produced += count;
}

}  // namespace

void LoadInternetSessionSettings(int32_t& accessType, KwString& proxyName, KwString& proxyBypass, int32_t& flags) {
  accessType = KwGetProfileInt(kKwHttpSessionSection, u"AccessType", 0);
  KwGetProfileString(proxyName, kKwHttpSessionSection, u"ProxyName", u"");
  KwGetProfileString(proxyBypass, kKwHttpSessionSection, u"ProxyBypass", u"");
  flags = KwGetProfileInt(kKwHttpSessionSection, u"Flags", 0);
}

int32_t KwHttpUrlKind(const KwString& url) {
  if (KwAsciiStartsNoCase(url, u"http://") && url.size() > 7) return kKwUrlKindHttp;
  if (KwAsciiStartsNoCase(url, u"https://") && url.size() > 8) return kKwUrlKindHttps;
  return kKwUrlKindNone;
}

bool KwHttpCredentialsAllowed(const KwString& url) {
  if (KwHttpUrlKind(url) == kKwUrlKindHttps) return true;
  return KwGetProfileInt(kKwHttpExSection, kKwHttpAllowPlainCredentialsKey, 0) != 0;
}

KwHttpTransferResult KwHttpPerform(const KwHttpTransferSetup& setup, KwHttpSink& sink) {
  KwHttpTransferResult result;
  const bool ftp = setup.allowFtp && KwAsciiStartsNoCase(setup.url, u"ftp://") && setup.url.size() > 6;
  const int32_t kind = ftp ? kKwUrlKindNone : KwHttpUrlKind(setup.url);
  if (kind == kKwUrlKindNone && !ftp) {
    result.error = kKwHttpErrUnrecognizedScheme;
    result.message = u"Only http and https URLs are served.";
    return result;
  }
  GlobalInitOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    result.error = kKwHttpErrInternal;
    result.message = u"The HTTP transport could not be set up.";
    return result;
  }
  CURL* h = curl.get();
  char errorText[CURL_ERROR_SIZE] = {};
  const std::string url = KwUtf16ToUtf8(setup.url);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, ftp ? "ftp" : "http,https");
  // A request that began over https never follows a redirect to plain http.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, ftp ? "ftp" : kind == kKwUrlKindHttps ? "https" : "http,https");
  if (ftp) curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);  // binary, passive by default
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);  // reload: no connection or answer kept

  // Time-outs are always set: a silent server never holds a caller for ever.
  long connectMs = SettingSeconds(kKwHttpConnectTimeoutKey, kKwHttpConnectTimeoutDefault) * 1000L;
  long lowSpeedSeconds = SettingSeconds(kKwHttpLowSpeedTimeKey, kKwHttpLowSpeedTimeDefault);
  if (auto it = setup.options.find(kKwHttpOptionConnectTimeout); it != setup.options.end() && it->second > 0)
    connectMs = static_cast<long>(it->second);
  if (auto it = setup.options.find(kKwHttpOptionReceiveTimeout); it != setup.options.end() && it->second > 0)
    lowSpeedSeconds = std::max(1L, static_cast<long>(it->second / 1000));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);

  // Proxy from the session settings.
  int32_t accessType = 0, sessionFlags = 0;
  KwString proxyName, proxyBypass;
  LoadInternetSessionSettings(accessType, proxyName, proxyBypass, sessionFlags);
  const std::string proxy = KwUtf16ToUtf8(proxyName);
  const std::string bypass = BypassList(proxyBypass);
  if (setup.proxySource == KwHttpTransferSetup::ProxySource::Named) {
    const std::string named = KwUtf16ToUtf8(setup.proxy);
    curl_easy_setopt(h, CURLOPT_PROXY, named.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
  } else if (setup.proxySource == KwHttpTransferSetup::ProxySource::Environment) {
    // libcurl reads http_proxy, https_proxy and no_proxy itself.
  } else if (accessType == kKwHttpAccessDirect) {
    curl_easy_setopt(h, CURLOPT_PROXY, "");
  } else if (accessType == kKwHttpAccessProxy && !proxy.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    if (!bypass.empty()) curl_easy_setopt(h, CURLOPT_NOPROXY, bypass.c_str());
  }

  // Certificates are checked unless the caller was told to accept invalid ones.
  uint32_t security = 0;
  if (auto it = setup.options.find(kKwHttpOptionSecurityFlags); it != setup.options.end()) security = it->second;
  const bool relaxed = setup.acceptInvalidCert ||
                       (security & (kKwHttpSecurityIgnoreUnknownCA | kKwHttpSecurityIgnoreCertDate |
                                    kKwHttpSecurityIgnoreCertName)) != 0;
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, relaxed ? 0L : 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, relaxed ? 0L : 2L);

  const std::string user = KwUtf16ToUtf8(setup.user);
  const std::string password = KwUtf16ToUtf8(setup.password);
  if (!setup.user.empty() && KwHttpCredentialsAllowed(setup.url)) {
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
  }

  curl_slist* headers = nullptr;
  const std::string agent = KwUtf16ToUtf8(setup.userAgent);
  if (!setup.userAgent.empty()) headers = curl_slist_append(headers, ("User-Agent: " + agent).c_str());
  for (const std::string& header : setup.headers) headers = curl_slist_append(headers, header.c_str());
  headers = curl_slist_append(headers, "Expect:");
  headers = curl_slist_append(headers, "Accept:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (setup.post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, setup.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body.size()));
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  Transfer transfer;
  transfer.sink = &sink;
  transfer.curl = h;
  transfer.pieceSize = std::max<size_t>(1, setup.pieceSize);
  transfer.sizeLimit = setup.sizeLimit > 0 ? setup.sizeLimit : SettingMiB(kKwHttpSizeLimitKey, kKwHttpSizeLimitDefault);
  const int64_t timeLimitMs = setup.timeLimitMs != 0
                                  ? setup.timeLimitMs
                                  : int64_t{SettingSeconds(kKwHttpTimeLimitKey, kKwHttpTimeLimitDefault)} * 1000;
  if (timeLimitMs > 0) {
    transfer.hasDeadline = true;
    transfer.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
  }
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  const CURLcode code = curl_easy_perform(h);
  if (char* type = nullptr; curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
    result.contentType = KwUtf8ToUtf16(type);
  if (transfer.overSize || transfer.overTime) {
    // A limit is a failure of its own, whatever libcurl made of the stop.
    result.overSize = transfer.overSize;
    result.overTime = !transfer.overSize;
    if (result.overSize) {
      result.error = kKwHttpErrInternal;
      result.message = KwFormat(u"The answer is larger than the download limit of %I64d MiB (setting \"%s\" / \"%s\").",
                                transfer.sizeLimit >> 20, kKwHttpExSection, kKwHttpSizeLimitKey);
      KwSetLastError(kKwErrTooLarge, result.message);
    } else {
      result.error = kKwHttpErrTimeout;
      result.message = KwFormat(u"The transfer did not finish within the time limit of %I64d s (setting \"%s\" / \"%s\").",
                                timeLimitMs / 1000, kKwHttpExSection, kKwHttpTimeLimitKey);
      KwSetLastError(kKwErrNetwork, result.message);
    }
    result.status = transfer.status;
    result.contentLength = transfer.contentLength;
    return result;
  }
  if (code == CURLE_OK || ((code == CURLE_WRITE_ERROR || code == CURLE_ABORTED_BY_CALLBACK) &&
                            (transfer.skipping || transfer.stopped))) {
    transfer.BeginIfNeeded();
    // A stop between pieces keeps what came, as a stop at a piece does.
    if (code == CURLE_ABORTED_BY_CALLBACK && !transfer.skipping) transfer.Flush();
    if (code == CURLE_OK) {
      transfer.Flush();
      result.bodyDone = !transfer.skipping && !transfer.stopped;
    }
    result.stoppedBySink = transfer.stopped;
  } else {
    result.error = MapCurlError(code);
    result.message = KwUtf8ToUtf16(errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    transfer.status = static_cast<int32_t>(status);
  }
  result.status = transfer.status;
  result.contentLength = transfer.contentLength;
  return result;
}

// ---- KwHttpClientRequest ----

namespace {

constexpr size_t kClientPiece = 1048576;

class ClientRequestSink : public KwHttpSink {
 public:
  explicit ClientRequestSink(KwHttpClientRequest& request) : m_request(request) {}
  bool Begin(int32_t status, int64_t contentLength) override {
    m_request.m_status = status;
    if (!((status == 200 || status > 1000) && m_request.m_output)) return false;
    m_reading = true;
    m_length = contentLength > 0 ? contentLength : 0;
    if (m_request.m_progress && m_length == 0) m_request.m_progress->End();
    return true;
  }
  bool Piece(const uint8_t* data, size_t length) override {
    m_request.m_output->Write(data, static_cast<uint32_t>(length));
    m_total += static_cast<int64_t>(length);
    KwProgress* progress = m_request.m_progress;
    if (!progress) return true;
    if (m_length > 0) {
      if (progress->SetPos(m_total, m_length) != 0) {
        m_hardCancel = true;
        return false;
      }
    } else {
      progress->SetText(KwFormat(u"  %d KB", static_cast<int32_t>(m_total / 1024)));
    }
    return progress->IsCancelled() == 0;
  }
  bool KeepGoing() override { return !m_request.m_progress || m_request.m_progress->IsCancelled() == 0; }
  bool m_reading = false;
  bool m_hardCancel = false;
  int64_t m_total = 0;
  int64_t m_length = 0;

 private:
  KwHttpClientRequest& m_request;
};

}  // namespace

KwHttpClientRequest::KwHttpClientRequest(const char16_t* userAgent) : m_userAgent(userAgent ? userAgent : u"") {}

int32_t KwHttpClientRequest::Post() {
  m_completed = 0;
  if (KwHttpUrlKind(m_url) == 0) return 0;
  KwHttpTransferSetup setup;
  setup.url = m_url;
  setup.userAgent = m_userAgent;
  setup.pieceSize = kClientPiece;
  if (!m_formText.empty()) {
    setup.post = true;
    setup.body = KwWideToStdString(m_formText, KwGetMultiByteCodePage());
    setup.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    // An empty agent still goes out as an empty header on a post.
    if (m_userAgent.empty()) setup.headers.push_back("User-Agent;");
  }
  // A transfer the user watches keeps the user's cancel in place of the time limit.
  if (m_progress) setup.timeLimitMs = -1;
  ClientRequestSink sink(*this);
  KwHttpTransferResult result;
  try {
    result = KwHttpPerform(setup, sink);
  } catch (const CFileException&) {
    result.error = kKwHttpErrInternal;
    result.message = u"The answer could not be written.";
  }
  if (result.error != 0) {
    if (m_progress) m_progress->Print(result.message.substr(0, 4096));
    m_lastError = result.message.substr(0, 4096);
    m_status = kKwHttpStatusTransportFailed;
    return m_completed;
  }
  m_status = result.status;
  if (sink.m_reading && !sink.m_hardCancel && (result.bodyDone || result.stoppedBySink)) {
    m_bytesRead = sink.m_total;
    m_completed = 1;
  }
  return m_completed;
}

int32_t KwHttpClientRequest::Run() {
  const int32_t result = Post();
  if (m_selfDelete) delete this;
  return result;
}

int32_t HttpPostText(const KwString& url, const KwString* formText, const char16_t* userAgent, CFile* output,
                     int32_t* status, KwProgress* progress) {
  if (KwHttpUrlKind(url) == 0) return 0;
  KwHttpClientRequest request(userAgent);
  request.m_url = url;
  if (formText) request.m_formText = *formText;
  request.m_output = output;
  request.m_progress = progress;
  const int32_t completed = request.Post();
  if (status) *status = request.m_status;
  return completed;
}

bool SetSessionOptionDword(KwHttpTransferSetup& session, uint32_t option, uint32_t value, uint32_t /*flags*/) {
  session.options[option] = value;
  return true;
}

bool SetRequestOptionDword(KwHttpTransferSetup& request, uint32_t option, uint32_t value, uint32_t /*flags*/) {
  request.options[option] = value;
  return true;
}

// ---- KwHttpImpl ----

namespace {

class FileSink : public KwHttpSink {
 public:
  explicit FileSink(CFile& file) : m_file(file) {}
  bool Begin(int32_t status, int64_t) override { return status == 200; }
  bool Piece(const uint8_t* data, size_t length) override {
    m_file.Write(data, static_cast<uint32_t>(length));
    m_total += static_cast<int64_t>(length);
    return true;
  }
  int64_t m_total = 0;

 private:
  CFile& m_file;
};

}  // namespace

KwHttpImpl::KwHttpImpl() : m_invalidCert(KwGetProfileInt(kKwHttpExSection, u"EnableInvalidCert", 0)) {}

int32_t KwHttpImpl::DownloadToFile(const KwString& url, const KwString& path, int32_t /*reserved*/, int64_t* bytes) {
  if (bytes) *bytes = 0;
  if (url.empty() || path.empty() || KwHttpUrlKind(url) == 0) return 0;
  std::unique_ptr<KwFile> file = KwCreateFile(path);
  if (!file) return kKwHttpDownloadNoFile;
  KwHttpTransferSetup setup = m_options;
  setup.url = url;
  setup.post = false;
  setup.pieceSize = kClientPiece;
  setup.acceptInvalidCert = KwHttpUrlKind(url) == 2 && m_invalidCert != 0;
  FileSink sink(*file);
  KwHttpTransferResult result;
  // A broken or stopped download leaves nothing behind that could pass for the file.
  auto discard = [&] {
    file->Abort();
    KwDeleteFile(path, kKwDeleteOutright);
  };
  try {
    result = KwHttpPerform(setup, sink);
    if (result.error != 0) {
      discard();
      return -result.error;
    }
    file->Close();
  } catch (const CFileException&) {
    discard();
    return -kKwHttpErrInternal;
  }
  if (bytes) *bytes = sink.m_total;
  return result.status;
}

int KwHttpInflateAnswer(CFile* target, CFile* source, KwProgress* progress) {
  KwZStreamContext c;
  c.sourceFile = source;
  c.targetFile = target;
  c.progress = progress;
  c.capacity = static_cast<uint64_t>(SettingMiB(kKwHttpInflateLimitKey, kKwHttpInflateLimitDefault));
  try {
    return KwInflateStream(AnswerReader, CappedWriter, c);
  } catch (const InflatedTooLarge&) {
    KwSetLastError(kKwErrTooLarge,
                   KwFormat(u"The compressed answer inflates past the limit of %I64u MiB (setting \"%s\" / \"%s\").",
                            c.capacity >> 20, kKwHttpExSection, kKwHttpInflateLimitKey));
    return Z_MEM_ERROR;
  }
}

int32_t KwHttpImpl::DownloadWithHelper(const KwString&, const KwString&, int32_t, int64_t* bytes) {
  if (bytes) *bytes = 0;
  return 0;
}

int32_t IsDotNetInstalled(const char16_t*, uint32_t* install, uint32_t* servicePack, char* versionText) {
  if (install) *install = 0;
  if (servicePack) *servicePack = 0;
  if (versionText) versionText[0] = 0;
  return 0;
}
