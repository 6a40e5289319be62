#include "foundation/KwUrlFile.h"

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwUrlFetchService.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"

namespace {

bool HasScheme(const KwString& text, KwStringView scheme) {
  return text.size() > scheme.size() && KwAsciiStartsNoCase(text, scheme);
}

std::unique_ptr<CFile> Fetch(const KwString& url) {
  KwUrlFetchService* service = KwFindUrlFetchService();
  if (!service) {
    KwSetLastError(kKwErrNotAvailable, u"no network service is running to fetch " + url);
    return nullptr;
  }
  return service->Fetch(url);
}

}  // namespace

bool KwRegisterUrlFetchService(Runtime& runtime, std::unique_ptr<KwUrlFetchService> service) {
  return runtime.Add(std::move(service)) != nullptr;
}

KwUrlFetchService* KwFindUrlFetchService() {
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Find<KwUrlFetchService>() : nullptr;
}

std::unique_ptr<CFile> KwOpenHttpFile(const KwString& url) {
  if (!HasScheme(url, u"http:") && !HasScheme(url, u"https:")) return nullptr;
  return Fetch(url);
}

std::unique_ptr<CFile> KwOpenFtpFile(const KwString& url) {
  if (!HasScheme(url, u"ftp:")) return nullptr;
  return Fetch(url);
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
