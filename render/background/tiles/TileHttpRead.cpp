#include "render/background/tiles/TileHttpRead.h"

#include "net/KwHttpTransport.h"
#include "platform/CFile.h"

namespace {

constexpr char16_t kAgent[] = u"TrHound2";
constexpr size_t kFileChunk = 1048576;
constexpr size_t kMemoryChunk = 65536;
constexpr size_t kErrorTextLimit = 4096;

// Writes the body of a 200 answer into the file; anything else is skipped.
class FileSink : public KwHttpSink {
 public:
  explicit FileSink(CFile& file, std::function<bool()> keepGoing = {})
      : m_file(file), m_keepGoing(std::move(keepGoing)) {}
  bool KeepGoing() override { return !m_keepGoing || m_keepGoing(); }
  bool Begin(int32_t status, int64_t) override { return status == 200; }
  bool Piece(const uint8_t* data, size_t length) override {
    m_file.Write(data, static_cast<uint32_t>(length));
    m_total += length;
    return true;
  }
  uint64_t Total() const { return m_total; }

 private:
  CFile& m_file;
  std::function<bool()> m_keepGoing;
  uint64_t m_total = 0;
};

KwHttpTransferSetup Setup(const KwString& url, size_t chunk) {
  KwHttpTransferSetup setup;
  setup.url = url;
  setup.userAgent = kAgent;
  setup.proxySource = KwHttpTransferSetup::ProxySource::Session;
  setup.pieceSize = chunk;
  return setup;
}

}  // namespace

int32_t _HttpRead(const KwString& url, CFile& file, uint64_t* bytes, const std::function<bool()>& keepGoing) {
  if (bytes) *bytes = 0;
  if (KwHttpUrlKind(url) == kKwUrlKindNone) return 0;
  FileSink sink(file, keepGoing);
  KwHttpTransferResult result;
  try {
    result = KwHttpPerform(Setup(url, kFileChunk), sink);
  } catch (const CFileException&) {
    return kHttpReadFailed;
  }
  if (result.error != 0 || (result.status == 200 && !result.bodyDone)) return kHttpReadFailed;
  if (result.status == 200 && bytes) *bytes = sink.Total();
  return result.status;
}

int32_t _HttpReadEx(const KwString& url, CMemFile& out, KwString& error, uint32_t, const KwString& user,
                    const KwString& password) {
  if (KwHttpUrlKind(url) == kKwUrlKindNone) return 0;
  KwHttpTransferSetup setup = Setup(url, kMemoryChunk);
  if (!user.empty()) setup.user = user;
  if (!password.empty()) setup.password = password;
  // The body goes to the memory file only once it has arrived whole.
  CMemFile body;
  FileSink sink(body);
  KwHttpTransferResult result;
  try {
    result = KwHttpPerform(setup, sink);
  } catch (const CFileException&) {
    error = u"write failed";
    return 0;
  }
  if (result.error != 0) {
    error = result.message.substr(0, kErrorTextLimit);
    return 0;
  }
  if (result.status != 200 || !result.bodyDone) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(body.GetLength()));
  body.SeekToBegin();
  if (!bytes.empty()) body.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return 1;
}
