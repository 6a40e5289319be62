#pragma once
// The lowest layer of the program's HTTP traffic: single synchronous requests on the
// calling thread, all made through one libcurl-based transfer (KwHttpPerform) so that
// proxy settings, certificate checking, credentials and time-outs are applied the same
// way everywhere. Two request paths sit on it: KwHttpClientRequest (a form POST or a GET
// read into a caller's file, for the file service) and KwHttpImpl (a GET into a path, for
// the tile code). Only http and https URLs are ever served.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/KwString.h"

class CFile;
class KwProgress;

// Transport failure numbers. Callers have always compared a failed request's status
// against these values, so the transport keeps them: KwHttpClientRequest and HttpReader
// report them as the status, KwHttpImpl::DownloadToFile as their negative.
inline constexpr int32_t kKwHttpErrTimeout = 12002;           // connect or low-speed time-out
inline constexpr int32_t kKwHttpErrInternal = 12004;          // any failure not listed here
inline constexpr int32_t kKwHttpErrInvalidUrl = 12005;        // the URL does not parse
inline constexpr int32_t kKwHttpErrUnrecognizedScheme = 12006;
inline constexpr int32_t kKwHttpErrNameNotResolved = 12007;   // host or proxy name unknown
inline constexpr int32_t kKwHttpErrCancelled = 12017;         // stopped by the caller
inline constexpr int32_t kKwHttpErrCannotConnect = 12029;
inline constexpr int32_t kKwHttpErrConnectionAborted = 12030; // the peer closed or broke off
inline constexpr int32_t kKwHttpErrInvalidCA = 12045;         // certificate not trusted
inline constexpr int32_t kKwHttpErrRedirectFailed = 12156;    // too many or refused redirects
inline constexpr int32_t kKwHttpErrSecureChannel = 12157;     // TLS handshake failed
// The status a KwHttpClientRequest reports after any transport failure.
inline constexpr int32_t kKwHttpStatusTransportFailed = 999;
// KwHttpImpl::DownloadToFile when the output file cannot be created.
inline constexpr int32_t kKwHttpDownloadNoFile = -4;

// Options of KwHttpImpl's transfers that the tile code may set (values as they were).
inline constexpr uint32_t kKwHttpOptionConnectTimeout = 2;   // milliseconds
inline constexpr uint32_t kKwHttpOptionReceiveTimeout = 6;   // milliseconds without data
inline constexpr uint32_t kKwHttpOptionSecurityFlags = 31;
// Bits of the security-flags option that relax certificate checking.
inline constexpr uint32_t kKwHttpSecurityIgnoreUnknownCA = 0x100;
inline constexpr uint32_t kKwHttpSecurityIgnoreCertDate = 0x2000;
inline constexpr uint32_t kKwHttpSecurityIgnoreCertName = 0x1000;

// Settings of the transport.
inline constexpr char16_t kKwHttpSessionSection[] = u"InternetSession";
inline constexpr char16_t kKwHttpExSection[] = u"KwHttpEx";
// Access types of "InternetSession"/"AccessType".
inline constexpr int32_t kKwHttpAccessSystem = 0;  // proxy from the environment
inline constexpr int32_t kKwHttpAccessDirect = 1;  // no proxy at all
inline constexpr int32_t kKwHttpAccessProxy = 3;   // "ProxyName", bypassing "ProxyBypass"
// "KwHttpEx" keys: time-outs in seconds (always applied; a value below 1 takes the default).
inline constexpr char16_t kKwHttpConnectTimeoutKey[] = u"ConnectTimeout";
inline constexpr int32_t kKwHttpConnectTimeoutDefault = 30;
inline constexpr char16_t kKwHttpLowSpeedTimeKey[] = u"LowSpeedTime";  // seconds below 1 byte/s
inline constexpr int32_t kKwHttpLowSpeedTimeDefault = 60;
// "KwHttpEx" keys: limits on one transfer. The whole transfer's time in seconds, for
// transfers the user cannot cancel (a foreground transfer with a progress keeps its
// cancel instead); the answer body's size and a compressed answer's inflated size, in MiB.
inline constexpr char16_t kKwHttpTimeLimitKey[] = u"TransferTimeLimit";
inline constexpr int32_t kKwHttpTimeLimitDefault = 1800;
inline constexpr char16_t kKwHttpSizeLimitKey[] = u"MaxDownloadMB";
inline constexpr int32_t kKwHttpSizeLimitDefault = 8192;
inline constexpr char16_t kKwHttpInflateLimitKey[] = u"MaxInflatedMB";
inline constexpr int32_t kKwHttpInflateLimitDefault = 8192;
// "KwHttpEx" key: 1 lets user names and passwords go over plain http (default 0).
inline constexpr char16_t kKwHttpAllowPlainCredentialsKey[] = u"AllowPlainHttpCredentials";

// The four "InternetSession" settings.
void LoadInternetSessionSettings(int32_t& accessType, KwString& proxyName, KwString& proxyBypass, int32_t& flags);
// True when credentials may be sent to this URL: https, or "AllowPlainHttpCredentials" set.
bool KwHttpCredentialsAllowed(const KwString& url);
// Kinds of URL KwHttpUrlKind tells apart (values as callers have always compared them).
inline constexpr int32_t kKwUrlKindNone = 0;  // not a URL we serve
inline constexpr int32_t kKwUrlKindHttp = 1;
inline constexpr int32_t kKwUrlKindHttps = 2;
int32_t KwHttpUrlKind(const KwString& url);

// ---- The one transfer under every request path ----

struct KwHttpTransferSetup {
  KwString url;
  bool post = false;
  std::string body;  // bytes of a POST body
  std::vector<std::string> headers;
  KwString userAgent;  // empty: no "User-Agent" header
  KwString user, password;  // basic authentication when the user is not empty
  // Where the proxy comes from: the "InternetSession" settings (Session), exactly `proxy`
  // with no bypass list (Named), or libcurl's environment variables (Environment).
  enum class ProxySource { Session, Named, Environment };
  ProxySource proxySource = ProxySource::Session;
  KwString proxy;  // host and port, for ProxySource::Named
  bool acceptInvalidCert = false;
  // Option values set by SetRequestOptionDword / SetSessionOptionDword.
  std::map<uint32_t, uint32_t> options;
  // The body is handed on in pieces of this size (the last may be shorter).
  size_t pieceSize = 65536;
  // Limits of this transfer: 0 takes the "KwHttpEx" setting; a time limit below 0 means
  // none (the caller offers the user a cancel).
  int64_t timeLimitMs = 0;
  int64_t sizeLimit = 0;
  // An ftp URL is fetched too (the file layer's URL reads); never set for requests whose
  // credentials or body would then go out in the clear.
  bool allowFtp = false;
};

// Receives one answer. Every call may return false to stop the transfer at once.
class KwHttpSink {
 public:
  virtual ~KwHttpSink() = default;
  // Once the final status is known, before any body byte; contentLength -1 when the
  // answer has none. Returning false skips the body (not a failure).
  virtual bool Begin(int32_t status, int64_t contentLength) = 0;
  // One piece of the body. Returning false stops the transfer (the caller's own stop).
  virtual bool Piece(const uint8_t* data, size_t length) = 0;
  // Asked while the transfer waits or runs, also between pieces: false stops it, so a
  // user's cancel works on a server that sends too slowly to fill a piece.
  virtual bool KeepGoing() { return true; }
};

struct KwHttpTransferResult {
  int32_t status = 0;        // HTTP status of the final answer, 0 when none came
  int32_t error = 0;         // 0, or one of the kKwHttpErr numbers
  bool stoppedBySink = false;
  bool bodyDone = false;     // the whole body reached the sink
  int64_t contentLength = -1;
  KwString message;          // text of the failure
  KwString contentType;      // the final answer's Content-Type header, empty when it had none
  bool overTime = false;     // stopped at the time limit (error kKwHttpErrTimeout)
  bool overSize = false;     // stopped at the size limit (error kKwHttpErrInternal)
};

// A limit hit also sets the thread's last error (kKwErrNetwork or kKwErrTooLarge).
KwHttpTransferResult KwHttpPerform(const KwHttpTransferSetup& setup, KwHttpSink& sink);

// Inflates a compressed answer from `source` into `target`, refusing to produce more than
// the "MaxInflatedMB" setting allows: 0 (Z_OK) or a failing zlib status; past the limit
// Z_MEM_ERROR with the last error set.
int KwHttpInflateAnswer(CFile* target, CFile* source, KwProgress* progress);

// ---- Request paths ----

// One request whose answer body goes into the caller's file.
class KwHttpClientRequest {
 public:
  explicit KwHttpClientRequest(const char16_t* userAgent);
  int32_t Post();
  int32_t Run();

  KwString m_url;
  KwString m_formText;
  KwString m_userAgent;
  int32_t m_status = 0;
  int32_t m_completed = 0;
  int64_t m_bytesRead = 0;
  CFile* m_output = nullptr;
  int32_t m_queryFlags = 0;
  KwProgress* m_progress = nullptr;
  int32_t m_selfDelete = 0;
  KwString m_lastError;
};

// A one-shot post; the completed flag (0 for other schemes, or without an output file).
int32_t HttpPostText(const KwString& url, const KwString* formText, const char16_t* userAgent, CFile* output,
                     int32_t* status, KwProgress* progress);

// Session and request option setters: the handle is the option table of a transfer.
bool SetSessionOptionDword(KwHttpTransferSetup& session, uint32_t option, uint32_t value, uint32_t flags);
bool SetRequestOptionDword(KwHttpTransferSetup& request, uint32_t option, uint32_t value, uint32_t flags);

// A GET of one URL into a file path.
class KwHttpImpl {
 public:
  KwHttpImpl();
  virtual ~KwHttpImpl() = default;
  // The status, or a failure's negative number; a failed download leaves no file at `path`.
  int32_t DownloadToFile(const KwString& url, const KwString& path, int32_t reserved, int64_t* bytes);
  // There is no external https helper: TLS is the transport's own.
  bool FindHttpsHelper() { return false; }
  // Always 0 (the helper cannot be started, there is none).
  int32_t DownloadWithHelper(const KwString& url, const KwString& path, int32_t flags, int64_t* bytes);
  // Options applied to every download of this object (e.g. time-outs of the tile code).
  KwHttpTransferSetup& Options() { return m_options; }

  int32_t m_invalidCert = 0;

 private:
  KwHttpTransferSetup m_options;
};

// The framework-version probe has nothing to find here: always 0 with zero outputs.
int32_t IsDotNetInstalled(const char16_t* versionFolder, uint32_t* install, uint32_t* servicePack,
                          char* versionText);
