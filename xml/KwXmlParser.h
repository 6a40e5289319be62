#pragma once
// The event parser the model, importers and settings readers derive from. It reads a
// whole document into a tree of elements and calls three hooks while doing so: a hook can
// skip an element's content or drop a finished child, so a derived parser can handle each
// record of a large file and keep memory flat. KwXmlParserEx adds a streaming mode that
// decodes the file chunk by chunk instead of loading it whole.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/KwString.h"
#include "xml/COXParser.h"

class CFile;
class KwProgress;

// Encoding kinds of DetectXmlEncoding.
enum : int {
  kXmlEncodingUnknown = 0,
  kXmlEncodingShiftJis = 1,
  kXmlEncodingUtf8 = 2,
  kXmlEncodingUtf16 = 3,
  kXmlEncodingEucJp = 4,
};

// The encoding kind of a document from its first bytes and its declaration. A buffer that
// starts FE FF is byte-swapped in place (every pair exchanged) and reported as UTF-16.
int DetectXmlEncoding(uint8_t* bytes, size_t length);
// Helpers of the encoding detection shared with the streaming reader: whether the first
// 2000 bytes hold "<?xml" as UTF-16LE, the name after "encoding=" (exactly so, within
// its quotes; empty when absent), and a case-insensitive name comparison.
bool KwXmlLooksUtf16(const uint8_t* bytes, size_t length);
std::string_view KwXmlDeclaredEncoding(const uint8_t* bytes, size_t length);
bool KwXmlEncodingIs(std::string_view name, std::string_view wanted);
// The document as UTF-16 text, decoded by its detected kind (an unknown kind reads as
// UTF-8). May byte-swap the buffer as DetectXmlEncoding does. A zero byte ends the text.
KwString DecodeXmlBuffer(uint8_t* bytes, size_t length);

// Turns the bytes of one encoding kind into UTF-16 text piece by piece; a character cut
// at the end of one piece is completed by the next. A leading byte-order mark is dropped.
class KwXmlTextDecoder {
 public:
  KwXmlTextDecoder(int kind, bool bigEndian);
  // Appends the characters of `bytes`; false once a zero byte has ended the data.
  bool Feed(const uint8_t* bytes, size_t count, KwString& out);
  // Flushes a cut character left at the very end as U+FFFD.
  void Finish(KwString& out);

 private:
  void DecodeUtf8(const uint8_t* bytes, size_t count, KwString& out);
  void DecodeUtf16(const uint8_t* bytes, size_t count, KwString& out);
  void DecodeMultiByte(const uint8_t* bytes, size_t count, KwString& out);
  int m_kind;
  bool m_bigEndian;
  bool m_ended = false;
  bool m_atStart = true;
  std::vector<uint8_t> m_carry;
  std::vector<uint8_t> m_staging;
};

class KwXmlParser : public COXParser {
 public:
  KwXmlParser();
  ~KwXmlParser() override;

  // Opens a path or URL (KwOpenFile) and parses the whole file; 0 when it cannot be opened.
  int ParseFile(const KwString& path);
  // Reads `length` bytes (0 = the file's length) and parses them.
  int ParseStream(CFile* file, uint64_t length = 0);
  int ParseBuffer(uint8_t* bytes, size_t length);
  int ParseText(const char16_t* text);
  int ParseString(KwStringView text);

  // 1 when one of the `count` innermost open elements is named `name`.
  int IsInElement(KwStringView name, int count) const;
  const std::vector<KwString>& GetNameStack() const { return m_names; }

  void SetLogFile(CFile* log) { m_log = log; }
  void SetProgress(KwProgress* progress) { SetProgressObject(progress); }

  int ReportError(int code, KwStringView message, int line, int column) override;

  // Hooks. A non-zero OnBeginElement skips the element's content; a non-zero OnElement
  // drops the finished child instead of attaching it. Depth 0 is the "[Root]" container.
  virtual int OnBeginElement(COXParserElement* element, int depth);
  virtual int OnElement(COXParserElement* child, int depth);
  virtual void OnEndElement(COXParserElement* element, int depth);

 protected:
  void EnterElement(COXParserElement* element, int depth) override;
  bool AcceptChild(COXParserElement* child, int depth) override;
  void LeaveElement(COXParserElement* element, int depth) override;
  // Empties the name stack and the error log before a parse.
  void BeginParse();
  void EmptyLog();

 private:
  std::vector<KwString> m_names;
  std::vector<KwString> m_spareNames;
  CFile* m_log = nullptr;
  COXParserElement* m_skipOwner = nullptr;
};

class KwXmlParserEx : public KwXmlParser {
 public:
  KwXmlParserEx();
  ~KwXmlParserEx() override;

  // Streams a path or URL through the parser in decoded chunks; result as ParseString.
  int ParseFileStream(const KwString& path);

  static constexpr size_t kChunkBytes = 65536;
  static constexpr size_t kKeepChars = 10;

 protected:
  bool Refill() override;
  int64_t ConsumedChars() const override;
  int64_t TotalChars() const override;
  bool IsStreaming() const override { return m_streaming; }

 private:
  bool m_streaming = false;
  std::unique_ptr<CFile> m_file;
  std::unique_ptr<KwXmlTextDecoder> m_decoder;
  KwString m_chars;
  std::vector<uint8_t> m_bytes;
  bool m_endOfData = false;
  uint64_t m_fileLength = 0;
  uint64_t m_fileRead = 0;
};
