#include "online/tiles/CJHttpGet.h"

#include <unistd.h>

#include <memory>

#include "foundation/KwDirectory.h"
#include "foundation/KwThreadPool.h"
#include "net/KwHttpTransport.h"
#include "online/tiles/CJTileServices.h"
#include "platform/CFile.h"

namespace {

constexpr char16_t kUserAgent[] = u"TrHound2";
// One buffer's worth per piece: a tile arrives in one write.
constexpr size_t kPieceSize = 1048576;

class TargetSink : public KwHttpSink {
 public:
  TargetSink(CFile& target, const std::atomic<bool>* cancel) : m_target(target), m_cancel(cancel) {}
  bool Begin(int32_t status, int64_t) override { return status == 200; }
  bool Piece(const uint8_t* data, size_t length) override {
    m_target.Write(data, static_cast<uint32_t>(length));
    m_total += length;
    return KeepGoing();
  }
  bool KeepGoing() override {
    if ((m_cancel && m_cancel->load(std::memory_order_acquire)) || KwThreadPool::StopRequested()) m_stopAsked = true;
    return !m_stopAsked;
  }
  bool Cancelled() const { return m_stopAsked; }
  uint64_t Total() const { return m_total; }

 private:
  CFile& m_target;
  const std::atomic<bool>* m_cancel;
  uint64_t m_total = 0;
  bool m_stopAsked = false;
};

}  // namespace

CJHttpSettings CJHttpSettingsGet() {
  CJHttpSettings out;
  out.userAgent = kUserAgent;
  if (CJTileServices* services = CJTileServicesFind()) {
    std::lock_guard lock(services->httpSettingsLock);
    out.proxyName = services->httpProxyName;
    out.userName = services->httpUserName;
    out.password = services->httpPassword;
    out.acceptInvalidCert = services->allowInvalidCert.load(std::memory_order_acquire);
  }
  return out;
}

void CJHttpSettingsSetProxy(const KwString& proxyName, const KwString& userName, const KwString& password) {
  CJTileServices* services = CJTileServicesGet();
  if (!services) return;
  std::lock_guard lock(services->httpSettingsLock);
  services->httpProxyName = proxyName;
  services->httpUserName = userName;
  services->httpPassword = password;
}

void CJHttpSettingsSetInvalidCert(int32_t accept) {
  if (CJTileServices* services = CJTileServicesGet())
    services->allowInvalidCert.store(accept, std::memory_order_release);
}

int CJHttpGet(const KwString& url, CFile* target, uint64_t* bytes, const std::atomic<bool>* cancel) {
  if (bytes) *bytes = 0;
  const int32_t kind = KwHttpUrlKind(url);
  if (kind == kKwUrlKindNone || !target) return 0;
  const CJHttpSettings settings = CJHttpSettingsGet();
  KwHttpTransferSetup setup;
  setup.url = url;
  setup.userAgent = settings.userAgent;
  setup.user = settings.userName;
  setup.password = settings.password;
  setup.pieceSize = kPieceSize;
  // The switch relaxes certificate checks only; a plain http fetch has none to relax.
  setup.acceptInvalidCert = kind == kKwUrlKindHttps && settings.acceptInvalidCert != 0;
  if (settings.proxyName.empty()) {
    setup.proxySource = KwHttpTransferSetup::ProxySource::Environment;
  } else {
    setup.proxySource = KwHttpTransferSetup::ProxySource::Named;
    setup.proxy = settings.proxyName;
  }
  TargetSink sink(*target, cancel);
  KwHttpTransferResult result;
  try {
    result = KwHttpPerform(setup, sink);
  } catch (const CFileException&) {
    return -kKwHttpErrInternal;
  }
  if (result.stoppedBySink && sink.Cancelled()) return -kKwHttpErrCancelled;
  if (result.error != 0) return -result.error;
  if (result.status == 200 && bytes) *bytes = sink.Total();
  return result.status;
}

int CJHttpDownloadFile(const KwString& url, const KwString& path) {
  KwHttpImpl http;
  const int result = http.DownloadToFile(url, path, 0, nullptr);
  // An answer other than 200 leaves an empty file behind, which would pass for a tile.
  if (result > 0 && result != 200) KwDeleteFile(path, kKwDeleteOutright);
  return result;
}
