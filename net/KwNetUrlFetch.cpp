#include "net/KwNetUrlFetch.h"

#include <new>

#include "net/KwHttpTransport.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"

namespace {

constexpr uint32_t kDownloadGrowStep = 1024;

// Takes any answer's body into memory; the status is judged after the transfer.
class MemorySink : public KwHttpSink {
 public:
  bool Begin(int32_t, int64_t) override { return true; }
  bool Piece(const uint8_t* data, size_t length) override {
    try {
      body->Write(data, static_cast<uint32_t>(length));
      return true;
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      return false;
    }
  }
  std::unique_ptr<CMemFile> body = std::make_unique<CMemFile>(kDownloadGrowStep);
  bool outOfMemory = false;
};

}  // namespace

std::unique_ptr<CFile> KwNetUrlFetch::Fetch(const KwString& url) {
  KwHttpTransferSetup setup;
  setup.url = url;
  setup.allowFtp = true;
  MemorySink sink;
  const KwHttpTransferResult result = KwHttpPerform(setup, sink);
  const bool http = KwHttpUrlKind(url) != kKwUrlKindNone;
  if (result.error != 0) {
    KwSetLastError(kKwErrNetwork, KwFormat(u"%s: %s", url, result.message));
    return nullptr;
  }
  if (sink.outOfMemory) {
    KwSetLastError(kKwErrTooLarge, KwFormat(u"%s: the answer does not fit in memory", url));
    return nullptr;
  }
  if ((http && result.status != 200) || !result.bodyDone) {
    KwSetLastError(kKwErrNetwork, KwFormat(u"%s: the server answered with status %d", url, result.status));
    return nullptr;
  }
  sink.body->SeekToBegin();
  return std::move(sink.body);
}
