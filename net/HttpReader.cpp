#include "net/HttpReader.h"

#include <memory>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwCompress.h"
#include "foundation/KwCryptEx.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "net/KwHttpTransport.h"
#include "platform/KwFormat.h"

namespace {

constexpr size_t kReaderPiece = 65536;

std::vector<uint8_t> Utf16LeBytes(const KwString& text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// Reads one answer into the reader's output, deciphering and collecting as it goes.
class ReaderSink : public KwHttpSink {
 public:
  explicit ReaderSink(HttpReader& reader) : r(reader) {}

  bool Begin(int32_t status, int64_t contentLength) override {
    r.m_stage = HttpReader::kStatusRead;
    r.m_status = status;
    if (status != 200 || !r.m_output) return false;
    reading = true;
    r.m_stage = HttpReader::kReading;
    length = contentLength > 0 ? contentLength : 0;
    if (length == 0 && r.m_progress) r.m_progress->Print(u"HTTP_QUERY_CONTENT_LENGTH 0");
    const bool enciphered = r.m_cipherMode != HttpReader::kPlain;
    target = r.m_output;
    if (r.m_compressed) {
      intermediate = enciphered ? std::make_unique<KwFile>(KwFile::kMemory) : KwCreateTempFile(KwFile::kTempRemoveOnClose);
      target = intermediate.get();
    }
    if (enciphered) {
      const std::vector<uint8_t> key = Utf16LeBytes(r.m_keyText);
      if (r.m_cipherMode == HttpReader::kProvider) {
        if (!crypt.Init(key.data(), key.size())) {
          cipherFailed = true;
          return false;
        }
      } else {
        crypt.SetScrambleKey(key.data(), key.size());
      }
      if (length == 0) collecting = KwCreateTempFile(KwFile::kTempRemoveOnClose);
    }
    return true;
  }

  bool Piece(const uint8_t* data, size_t count) override {
    total += static_cast<int64_t>(count);
    if (collecting) {
      collecting->Write(data, static_cast<uint32_t>(count));
    } else if (r.m_cipherMode != HttpReader::kPlain) {
      work.assign(data, data + count);
      if (crypt.DecryptToFile(work.data(), static_cast<uint32_t>(count), target, total >= length ? 1 : 0) !=
          count) {
        writeFailed = true;
        return false;
      }
    } else {
      target->Write(data, static_cast<uint32_t>(count));
    }
    if (!r.m_progress) return true;
    if (length > 0) {
      if (r.m_progress->SetRatio(static_cast<double>(total) / static_cast<double>(length)) != 0) {
        hardCancel = true;
        return false;
      }
    } else {
      r.m_progress->SetText(KwFormat(u"  %d KB", static_cast<int32_t>(total / 1024)));
    }
    return r.m_progress->IsCancelled() == 0;
  }

  bool KeepGoing() override { return !r.m_progress || r.m_progress->IsCancelled() == 0; }

  HttpReader& r;
  bool reading = false;
  bool cipherFailed = false;
  bool hardCancel = false;
  bool writeFailed = false;
  int64_t length = 0;
  int64_t total = 0;
  CFile* target = nullptr;
  std::unique_ptr<KwFile> intermediate;
  std::unique_ptr<KwFile> collecting;
  KwCryptEx crypt;
  std::vector<uint8_t> work;
};

// Empties the caller's file so that no partial answer is taken for a whole one.
void DiscardOutput(CFile* output) {
  try {
    output->SetLength(0);
    output->SeekToBegin();
  } catch (const CFileException&) {
  }
}

}  // namespace

HttpReader::HttpReader(const char16_t* userAgent, const char16_t* userName, const char16_t* password)
    : m_userAgent(userAgent ? userAgent : u""),
      m_userName(userName ? userName : u""),
      m_password(password ? password : u"") {}

HttpReader::~HttpReader() = default;

bool HttpReader::IsHttpUrl() const { return KwHttpUrlKind(m_url) != 0; }

int32_t HttpReader::Request(CFile* output, KwProgress* progress) {
  if (!IsHttpUrl()) return 0;
  m_output = output;
  m_progress = progress;
  m_stage = kStarted;
  m_result = 0;
  return Run();
}

int32_t HttpReader::Run() {
  const int32_t result = Post();
  if (m_selfDelete) delete this;
  return result;
}

int32_t HttpReader::Post() {
  m_result = 0;
  m_stage = kStarted;
  if (!IsHttpUrl()) return 0;
  KwHttpTransferSetup setup;
  setup.url = m_url;
  setup.userAgent = m_userAgent;
  setup.user = m_userName;
  setup.password = m_password;
  setup.pieceSize = kReaderPiece;
  if (!m_params.empty()) {
    setup.post = true;
    setup.headers.push_back("accept-charset: UTF-8");
    setup.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    setup.body = KwWideToStdString(m_params, KwGetMultiByteCodePage());
  }
  // A transfer the user watches keeps the user's cancel in place of the time limit.
  if (m_progress) setup.timeLimitMs = -1;
  m_stage = kSent;
  ReaderSink sink(*this);
  KwHttpTransferResult transfer;
  try {
    transfer = KwHttpPerform(setup, sink);
  } catch (const CFileException&) {
    transfer.error = kKwHttpErrInternal;
    transfer.message = u"The answer could not be written.";
  }
  if (transfer.error != 0 || sink.writeFailed) {
    m_status = transfer.error != 0 ? transfer.error : kKwHttpErrInternal;
    if (m_progress) m_progress->Print(transfer.message.substr(0, 4096));
    if (sink.reading) DiscardOutput(m_output);
    return 0;
  }
  m_status = transfer.status;
  if (sink.cipherFailed) {
    m_status = kHttpReaderCipherUnavailable;
    if (m_progress) m_progress->Print(u"暗号化プロバイダー使用不可");
    return 0;
  }
  if (m_status != 200) return 0;
  if (!m_output) {
    m_result = 1;
    return m_result;
  }
  if (sink.hardCancel || !(transfer.bodyDone || transfer.stoppedBySink)) {
    DiscardOutput(m_output);
    return 0;
  }
  try {
    m_stage = kTransferred;
    if (sink.collecting) {
      sink.collecting->SeekToBegin();
      if (sink.total > 0 && sink.crypt.DecryptFile(sink.collecting.get(), sink.target, 0, nullptr) == 0) {
        DiscardOutput(m_output);
        return 0;
      }
      sink.collecting.reset();
    }
    m_stage = kDeciphered;
    if (sink.intermediate) {
      sink.intermediate->SeekToBegin();
      const int error = KwHttpInflateAnswer(m_output, sink.intermediate.get(), m_progress);
      sink.intermediate.reset();
      // A stopped or broken inflation is a failure: half an answer is no answer.
      if (error != 0) {
        DiscardOutput(m_output);
        return 0;
      }
    }
  } catch (const CFileException&) {
    DiscardOutput(m_output);
    return 0;
  }
  m_stage = kFinished;
  m_bytesRead = sink.total;
  m_result = 1;
  return m_result;
}
