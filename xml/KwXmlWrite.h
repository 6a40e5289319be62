#pragma once
// The one XML text writer of the program. It writes to an open file line by line in
// Shift_JIS, UTF-8 or UTF-16LE, in a line style (the caller composes each line) or an
// element style (the writer decides when a start tag can go out, escapes attribute values
// and text, and picks the empty or long form). Beside it live the shared value formatters
// whose output the value readers read back, and XmlEscape.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwFormat.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "xml/KwXmlValue.h"

class CFile;

// Escapes text content: the five markup characters become entities; TAB and LF pass and
// CR becomes "&#13;" (a raw CR reads back as LF); a text of blanks only is written as
// references, so that it reads back as it was; characters no XML document may hold
// (other control characters, NUL included, U+FFFE, U+FFFF and lone surrogates) are
// dropped and the text after them is kept; surrogate pairs pass whole.
KwString XmlEscape(KwStringView text);
// The same for an attribute value, where TAB, LF and CR are written as character
// references so that a reader gets them back instead of spaces.
KwString XmlEscapeAttr(KwStringView text);

KwString FormatXmlDouble(double x);
KwString FormatXmlFloat(float x);
// "r,g,b" or, with a non-zero alpha, "r,g,b,a" of a 0xAABBGGRR colour.
KwString FormatColorText(uint32_t color);
// "a,r,g,b" of a 0xAABBGGRR colour.
KwString FormatArgbText(uint32_t color);
KwString Format5DoublesText(const Double5& d);
KwString FormatRectText(const _FRECT& r);

// The clock of the writers' time comments ("Generated on ..."): seconds since 1970, the
// system's time when none is set. Tests that compare written documents byte for byte pin it.
using KwXmlCommentClock = int64_t (*)();
void KwXmlSetCommentClock(KwXmlCommentClock clock);

class KwXmlWrite {
 public:
  KwXmlWrite();
  virtual ~KwXmlWrite();
  KwXmlWrite(const KwXmlWrite&) = delete;
  KwXmlWrite& operator=(const KwXmlWrite&) = delete;

  void SetFile(CFile* file) { m_file = file; }
  void SetEncoding(int kind) { m_encoding = kind; }
  void SetIndentChar(char16_t c) { m_indentChar = c; }
  void SetIndentChar(char c) { m_indentChar = static_cast<unsigned char>(c); }
  void SetFilePath(const KwString& path) { m_path = path; }
  void SetVersion(int major, int minor) {
    m_versionMajor = major;
    m_versionMinor = minor;
  }
  void SetLongEmptyElements(bool on) { m_longEmpty = on; }
  void SetOption(const KwString& name, int32_t value) { m_options[name] = value; }
  int32_t GetOption(const KwString& name) const;

  // ---- line style ----
  template <class... A>
  void PrintLine(int depth, const char16_t* format, const A&... args) {
    WriteLine(depth, KwFormat(format, args...));
  }
  void WriteLine(int depth, KwStringView text);
  void WriteText(KwStringView text);
  void WriteDeclaration();
  // The application name drops what a comment cannot hold: characters XML forbids, and
  // "--" becomes "-".
  void WriteGeneratedBy(const KwString& appName, bool withBuild);
  void WriteGeneratedOn();
  void WriteVltExVersion(int depth);
  // The text as a CDATA section one level deeper: the line " <![CDATA[", then the text
  // with the section closed right after it (see SetCData for what the section holds);
  // KwXmlGetTextMultiline reads the text back, with CR LF line ends; as it still reads
  // "\]\]" as "]]", the form earlier files stored "]]" in, those four characters in a
  // text come back as "]]".
  void WriteCData(int depth, KwStringView text);
  void WriteStringList(int depth, const std::vector<KwString>& items);
  void WriteIntList(int depth, const int32_t* values, size_t count);
  void WritePointList(int depth, const _FPOINT* points, size_t count);
  void WriteFont(int depth, const LOGFONTW& font, COLORREF color);
  void WriteBinary(const void* bytes, size_t length, bool compress, const KwString& key, int lineWidth);

  // ---- element style ----
  int BeginElement(const KwString& name);
  template <class... A>
  int AddAttr(const KwString& name, const char16_t* format, const A&... args) {
    return AddAttrText(name, KwFormat(format, args...));
  }
  template <class... A>
  int SetText(const char16_t* format, const A&... args) {
    return SetTextRaw(KwFormat(format, args...), false);
  }
  int SetTextRaw(const KwString& text, bool raw);
  // The element's text as CDATA, written so that it reads back as given: characters XML
  // forbids are dropped as XmlEscape drops them, "]]>" is split across two sections, and
  // in Shift_JIS a character the code page lacks goes between two sections as a character
  // reference. Line ends read back as LF (CR LF through the multi-line reader).
  int SetCData(KwStringView text);
  int EndElement(bool longForm = false);
  template <class... A>
  int WriteElement(const KwString& name, const char16_t* format, const A&... args) {
    BeginElement(name);
    SetText(format, args...);
    return EndElement(false);
  }

  // ---- helpers ----
  KwString GetFilePath() const;
  // The side folder "<name>.Images/" beside the written file, created on disk.
  KwString GetImagesFolder() const;
  static KwString GetAppVersionText(bool withBuild);

 private:
  struct Record {
    bool raw = false;
    bool startWritten = false;
    KwString name;
    KwString text;
    std::vector<KwString> attrNames;
    std::vector<KwString> attrValues;
  };
  int AddAttrText(const KwString& name, KwString value);
  void Flush(Record& record, int depth, int mode);
  KwString CDataMarkup(KwStringView text) const;
  void WriteBytes(const void* bytes, size_t count);
  void WriteLocalTimeComment(const KwString& head);

  CFile* m_file = nullptr;
  KwString m_path;
  char16_t m_indentChar = u'\t';
  int m_perLevel = 1;
  int m_encoding = 2;
  int m_versionMajor = 1;
  int m_versionMinor = 1;
  bool m_versionWritten = false;
  std::map<KwString, int32_t> m_options;
  bool m_longEmpty = false;
  std::vector<Record> m_stack;
};
