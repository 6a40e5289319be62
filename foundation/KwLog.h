#pragma once
// The program log (one shared text file; each line carries the process id and the local
// date and time and is appended with one open-append-close, so running instances can
// share the file) and KwLogHelper, which collects a long command's messages in memory.
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/KwFile.h"
#include "platform/KwFormat.h"
#include "platform/KwString.h"

// Switches the log on: a null or empty path means the program's own path with ".log".
// Lines are written while the threshold is at most 1. Returns 1.
int32_t KwLogOpen(const char16_t* path, int32_t threshold);
// Switches the log off. Returns 1.
int32_t KwLogClose();
// Appends one UTF-8 line; 1 when it was written, 0 when the log is off or the file could
// not be opened within 20 attempts.
int32_t KwLogWriteLine(std::string_view utf8);
// The same for wide text.
int32_t KwLogWriteUtf8(const KwString& text);
// 1 while lines are written.
int32_t KwLogIsOn();
// Formats printf-style and appends the line.
template <class... A>
int32_t KwLogPrint(const char16_t* format, const A&... args) {
  if (!format || !KwLogIsOn()) return 0;
  return KwLogWriteUtf8(KwFormat(format, args...));
}
// The bytes of one log line as the file receives them: "[%05d] %04d/%02d/%02d
// %02d:%02d:%02d  %s" with every line feed written as CR LF, as text mode does.
std::string KwLogLine(int32_t processId, const std::tm& local, std::string_view utf8);

// Collects messages in memory (in the program's multibyte code page) and saves them to a
// file or hands them back as text at the end. Safe to feed from several threads.
class KwLogHelper {
 public:
  KwLogHelper(int32_t timestamp, int32_t lineEnd);
  virtual ~KwLogHelper();

  template <class... A>
  void Printf(const char16_t* format, const A&... args) {
    if (!format) return;
    Append(KwFormat(format, args...));
  }
  void Append(const KwString& message);
  // Writes the collected text to `path`, opened with the C runtime `mode` ("wt", "at");
  // an append to a non-empty file is separated from the old text by CR LF.
  int32_t SaveAs(const KwString& path, const char* mode);
  KwString& GetText(KwString& out);

  int32_t m_timestamp;
  int32_t m_lineEnd;

 private:
  KwMemFile m_text{true};
  std::mutex m_lock;
};
