#include "foundation/KwLog.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/KwCodePage.h"
#include "foundation/KwPath.h"
#include "platform/KwProcess.h"

namespace {

constexpr int kOpenAttempts = 20;

struct ProgramLog {
  std::mutex lock;
  std::string path;  // empty = off
  int32_t threshold = 0;
};

ProgramLog& Log() {
  static ProgramLog log;
  return log;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Opens with the C runtime, retrying after short pauses while another writer holds it.
FILE* OpenRetried(const std::string& path, const char* mode) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (FILE* f = std::fopen(path.c_str(), mode)) return f;
    if (attempt + 1 < kOpenAttempts) {
      const auto tick = std::chrono::steady_clock::now().time_since_epoch();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tick).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(ms % 64 + 1));
    }
  }
  return nullptr;
}

// Text mode of the stored files: every line feed is written as CR LF.
std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The collected text is kept in the program's multibyte (OEM) code page.
std::string ToMultiByte(const KwString& text) { return KwWideToStdString(text, kCpOem); }
KwString FromMultiByte(std::string_view bytes) { return KwMultiByteToStdWString(bytes, static_cast<int>(kCpOem)); }

}  // namespace

int32_t KwLogOpen(const char16_t* path, int32_t threshold) {
  ProgramLog& log = Log();
  std::lock_guard guard(log.lock);
  log.path = KwUtf16ToUtf8((path && *path) ? KwString(path) : KwGetModulePath(nullptr, u".log", true));
  if (log.path.size() > 4095) log.path.resize(4095);
  log.threshold = threshold;
  return 1;
}

int32_t KwLogClose() {
  ProgramLog& log = Log();
  std::lock_guard guard(log.lock);
  log.path.clear();
  return 1;
}

int32_t KwLogIsOn() {
  ProgramLog& log = Log();
  std::lock_guard guard(log.lock);
  return !log.path.empty() && log.threshold <= 1;
}

std::string KwLogLine(int32_t processId, const std::tm& t, std::string_view utf8) {
  return ToCrLf(KwFormatA("[%05d] %04d/%02d/%02d %02d:%02d:%02d  %s\n", processId, t.tm_year + 1900, t.tm_mon + 1,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, utf8));
}

int32_t KwLogWriteLine(std::string_view utf8) {
  ProgramLog& log = Log();
  std::lock_guard guard(log.lock);
  if (log.path.empty() || log.threshold > 1) return 0;
  const std::string line = KwLogLine(KwProcessId(), LocalNow(), utf8);
  FILE* f = OpenRetried(log.path, "ab");
  if (!f) return 0;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
  return 1;
}

int32_t KwLogWriteUtf8(const KwString& text) {
  if (!KwLogIsOn()) return 0;
  return KwLogWriteLine(KwUtf16ToUtf8(text));
}

// ---------------------------------------------------------------------------------------

KwLogHelper::KwLogHelper(int32_t timestamp, int32_t lineEnd) : m_timestamp(timestamp), m_lineEnd(lineEnd) {}

KwLogHelper::~KwLogHelper() = default;

void KwLogHelper::Append(const KwString& message) {
  std::string bytes;
  if (m_timestamp) {
    const std::tm t = LocalNow();
    bytes = KwFormatA("%04d/%02d/%02d %02d:%02d:%02d  ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
  }
  bytes += ToMultiByte(message);
  if (m_lineEnd) bytes += "\r\n";
  std::lock_guard guard(m_lock);
  m_text.Seek(0, CFile::end);
  m_text.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int32_t KwLogHelper::SaveAs(const KwString& path, const char* mode) {
  if (path.empty() || !mode) return 0;
  std::lock_guard guard(m_lock);
  // The C runtime has no text mode here; line feeds of the old file are left as they are
  // and the collected text is written unchanged.
  std::string cmode;
  for (const char* p = mode; *p; ++p)
    if (*p != 't') cmode += *p;
  FILE* f = OpenRetried(KwUtf16ToUtf8(path), cmode.c_str());
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  if (std::ftell(f) > 0) std::fwrite("\r\n", 1, 2, f);
  if (const uint8_t* text = m_text.GetBuffer()) std::fwrite(text, 1, static_cast<size_t>(m_text.GetLength()), f);
  std::fclose(f);
  return 1;
}

KwString& KwLogHelper::GetText(KwString& out) {
  std::lock_guard guard(m_lock);
  const uint8_t* text = m_text.GetBuffer();
  out = text ? FromMultiByte(std::string_view(reinterpret_cast<const char*>(text), m_text.GetLength()))
             : KwString();
  return out;
}
