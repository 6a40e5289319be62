#include "foundation/KwUrlFile.h"

#include <curl/curl.h>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"

namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 60;
constexpr uint32_t kDownloadGrowStep = 1024;

bool HasScheme(const KwString& text, KwStringView scheme) {
  if (text.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* file = static_cast<CMemFile*>(user);
  try {
    file->Write(data, static_cast<uint32_t>(size * count));
  } catch (const std::bad_alloc&) {
    return 0;  // ends the transfer with an error
  }
  return size * count;
}

// Fetches the URL with libcurl; the protocols allowed are those of the scheme asked for,
// and redirects stay within them. Null unless the transfer ended with `wantStatus`.
std::unique_ptr<CFile> Fetch(const KwString& url, const char* protocols, bool http) {
  CURL* curl = curl_easy_init();
  if (!curl) return nullptr;
  auto body = std::make_unique<CMemFile>(kDownloadGrowStep);
  const std::string narrow = KwUtf16ToUtf8(url);
  curl_easy_setopt(curl, CURLOPT_URL, narrow.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);  // always reload, never a cached answer
  if (!http) curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);  // binary, passive by default
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body.get());
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) return nullptr;
  if (http && status != 200) return nullptr;
  body->Seek(0, CFile::begin);
  return body;
}

}  // namespace

std::unique_ptr<CFile> KwOpenHttpFile(const KwString& url) {
  if (!HasScheme(url, u"http:") && !HasScheme(url, u"https:")) return nullptr;
  return Fetch(url, "http,https", true);
}

std::unique_ptr<CFile> KwOpenFtpFile(const KwString& url) {
  if (!HasScheme(url, u"ftp:")) return nullptr;
  return Fetch(url, "ftp", false);
}

std::unique_ptr<CFile> KwOpenUrl(const KwString& url) {
  if (auto file = KwOpenHttpFile(url)) return file;
  return KwOpenFtpFile(url);
}

std::unique_ptr<CFile> KwOpenLocalFile(const KwString& path) {
  if (!KwFileExists(path)) return nullptr;
  return KwOpenFileEx(path, KwFile::kPlain);
}

std::unique_ptr<CFile> KwOpenFile(const KwString& pathOrUrl, uint32_t flags) {
  if (pathOrUrl.empty()) return nullptr;
  if (flags & kKwOpenAllowUrl) {
    if (auto file = KwOpenUrl(pathOrUrl)) return file;
  }
  return KwOpenLocalFile(pathOrUrl);
}
