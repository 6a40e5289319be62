#pragma once
// The buffered line reader and writer of every line-oriented text file (settings, CSV
// and delimited imports, CAD and survey text, lists, scripts, line-by-line exports), over
// any CFile. It recognises UTF-16 and UTF-8 byte-order marks, reads lines as UTF-16 text
// whatever the encoding, keeps a double-quoted CSV field with embedded line breaks in one
// line, and writes UTF-8 or the program's multibyte code page. Beside it, the whole-file
// helpers that turn a text file into UTF-16 in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwString.h"

class KwTextFile {
 public:
  static constexpr int32_t kBufferSize = 0x40000;
  // Encodings of an attached file.
  static constexpr int32_t kMultiByte = 0;
  static constexpr int32_t kUtf16Le = 1;
  static constexpr int32_t kUtf16Be = -1;
  static constexpr int32_t kUtf8 = 2;

  explicit KwTextFile(std::unique_ptr<CFile> file = nullptr);
  // Writes pending output and closes a file that is still attached. A write failure is
  // logged here; callers that must know call Close() and close the file themselves.
  ~KwTextFile();
  KwTextFile(const KwTextFile&) = delete;
  KwTextFile& operator=(const KwTextFile&) = delete;

  // Attaches a file, returns the one attached before and decides the encoding from a
  // byte-order mark when the new file is positioned at its non-empty start.
  std::unique_ptr<CFile> Attach(std::unique_ptr<CFile> file);
  // Writes pending output and hands the file back without closing it.
  std::unique_ptr<CFile> Close();
  void Flush();
  int64_t Seek(int64_t offset, uint32_t from);
  uint64_t GetPosition() const;

  // Raw bytes through the buffer: 1 when all came, 0 when the file ended first.
  int32_t Read(void* destination, int32_t count);
  // One line as UTF-16 text (capacity in characters, terminator included); nonzero when
  // a line, possibly empty, was read; 0 at the end of the file.
  int32_t ReadLine(char16_t* destination, int32_t capacity);
  // The same into a string, with the same capacity rule.
  int32_t ReadLine(KwString& line, int32_t capacity = 0x10000);
  // One value line of a small numeric file: a line, and when it is empty the next one (a
  // blank line before a value is passed over once). False at the end of the file.
  bool ReadValueLine(KwString& line, int32_t capacity);
  // One line as bytes (capacity in bytes, terminator included); 1 or 0 at the end.
  int32_t ReadLineA(char* destination, int32_t capacity);
  // One line of a UTF-16 file: length + 1 when a line end was found, the length when
  // the capacity or the end of the file stopped it, 0 at the end of the file.
  int32_t ReadLineW(char16_t* destination, int32_t capacity);

  // Writes text as UTF-8 (encoding 2) or in the multibyte code page; null gives 0.
  int32_t WriteString(const char16_t* text);
  int32_t WriteString(const KwString& text) { return WriteString(text.c_str()); }
  int32_t WriteStringA(const char* text);
  int32_t WriteBytes(const void* bytes, int32_t count);
  template <class... A>
  int32_t Printf(const char16_t* format, const A&... args) {
    if (!format) throw CInvalidArgException();
    return WriteString(KwFormat(format, args...));
  }
  template <class... A>
  int32_t PrintfA(const char* format, const A&... args) {
    if (!format) throw CInvalidArgException();
    return WriteStringA(KwFormatA(format, args...).c_str());
  }

  void SetUtf8Auto(int32_t on) { m_utf8Auto = on; }
  void SetCrLfOnly(int32_t on) { m_crLfOnly = on; }
  void SetQuoteMode(int32_t on) { m_quoteMode = on; }
  int32_t GetEncoding() const { return m_encoding; }
  void SetEncoding(int32_t encoding) { m_encoding = encoding; }
  CFile* GetFile() const { return m_file.get(); }

 private:
  // The next byte (refilling the buffer), or -1 at the end of the file.
  int NextByte();
  // A multibyte line (encoding 0 or 2) decoded into `text`; 0 at the end of the file.
  int32_t ReadMultiByteLine(KwString& text, int32_t capacity);
  int PeekByte();
  void DropBuffer();

  std::vector<uint8_t> m_buffer;
  int32_t m_readCount = 0;
  int32_t m_writeFill = 0;
  int32_t m_readPos = 0;
  std::unique_ptr<CFile> m_file;
  std::vector<char> m_conversion;
  KwString m_wideLine;
  int32_t m_encoding = kMultiByte;
  int32_t m_utf8Auto = 0;
  int32_t m_crLfOnly = 0;
  int32_t m_quoteMode = 1;
};

// Encodings from the bytes alone: 0 undecided, 1 UTF-16LE, -1 UTF-16BE, 2 UTF-8,
// 3 another multibyte code page.
int32_t KwDetectTextEncoding(const uint8_t* bytes, int64_t count);

// Kinds reported by KwConvertToUnicode.
inline constexpr int32_t kKwTextKindMultiByte = 0;
inline constexpr int32_t kKwTextKindUtf16 = 1;
inline constexpr int32_t kKwTextKindUtf8Bom = 3;
inline constexpr int32_t kKwTextKindUtf8 = 5;

// The text from the file's position on as UTF-16LE: the same file when it is already
// UTF-16LE with a mark (positioned after it) or holds fewer than 2 bytes, else a new memory
// file at position 0 holding the converted text and a terminating zero character. Null
// when the file cannot be read whole.
std::unique_ptr<CFile> KwConvertToUnicode(std::unique_ptr<CFile> file, int32_t* kind = nullptr);
// Opens a path (or, with kKwOpenAllowUrl in flags, a URL) and converts it.
std::unique_ptr<CFile> KwOpenTextAsUnicode(const KwString& pathOrUrl, uint32_t flags = 0);
// The whole text of a file up to its first zero character; returns the converted byte
// count (0 when the file cannot be opened or read).
int64_t KwReadTextFile(const KwString& pathOrUrl, KwString& text, uint32_t flags = 0);
