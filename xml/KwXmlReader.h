#pragma once
// The streaming reader under every importer of large XML and GML files. It pulls one
// node at a time from libxml2's text reader and either walks the whole document, handing
// each node of interest to a virtual handler, or lets the derived reader pull nodes with
// a few positioning helpers. Nothing of the document stays in memory beyond the current
// node.
//
// Shift_JIS (code page 932, so NEC and IBM rows such as "①" read) and EUC-JP documents are
// decoded by the program's own converter and handed on as UTF-8; a document type
// declaration fails the read (no entity is ever expanded or loaded), and the network is
// never used.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/KwString.h"

class KwXmlTextDecoder;

// Node types, numbered as the handlers expect them.
enum : int32_t {
  kXmlNodeNone = 0,
  kXmlNodeElement = 1,
  kXmlNodeText = 3,
  kXmlNodeCData = 4,
  kXmlNodeProcessingInstruction = 7,
  kXmlNodeComment = 8,
  kXmlNodeDocumentType = 10,
  kXmlNodeWhitespace = 13,
  kXmlNodeEndElement = 15,
  kXmlNodeXmlDeclaration = 17,
};

// Status codes (HRESULT values) of the last call.
inline constexpr uint32_t kXmlReaderOk = 0;
inline constexpr uint32_t kXmlReaderEndOfDocument = 1;
inline constexpr uint32_t kXmlReaderFailed = 0x80004005u;
inline constexpr uint32_t kXmlReaderFileNotFound = 0x80070002u;
inline constexpr uint32_t kXmlReaderDtdProhibited = 0xC00CEE3Au;
inline constexpr uint32_t kXmlReaderUndeclaredPrefix = 0xC00CEE65u;

class KwXmlReader {
 public:
  KwXmlReader();
  virtual ~KwXmlReader();
  KwXmlReader(const KwXmlReader&) = delete;
  KwXmlReader& operator=(const KwXmlReader&) = delete;

  // 1 when a reader can be made on this system.
  static int32_t IsAvailable();
  int32_t Create();
  // Opens the file; code page -1 detects it from the first bytes. 932 and 20932 (EUC-JP)
  // are decoded by the program's converter; any other value lets the document decide.
  int32_t Open(const KwString& path, int32_t codePage = -1);
  // 1 at the end of the document, -1 when a handler stopped, 0 on a read error.
  int32_t Parse();

  // The next element start (1) or end (2); -1 at the end of the input or on an error.
  // With SetEmptyElementEnds an element written "<a/>" is followed by an end of its own,
  // so that readers that wait for an element's end see one.
  virtual int32_t ReadToNextElement();
  void SetEmptyElementEnds(bool on) { m_emptyEnds = on; }
  int32_t SkipToEndElement();
  int32_t ReadToElement(const KwString& name, int32_t localName);
  int32_t ReadToEndOf(const KwString& name, int32_t localName);
  // The value of the current element's attribute of that qualified name ("idref" when
  // null); leaves the reader on the attribute.
  int32_t GetAttribute(const char16_t* name, KwString& out);
  // Every attribute of the current element as UTF-8 (qualified name, value), in document
  // order; the reader stays on the element.
  int32_t GetAttributesUtf8(std::vector<std::pair<std::string, std::string>>& out);
  int32_t ReadInt(int32_t& out);
  int32_t ReadDouble(double& out);
  int32_t ReadText(KwString& out);
  int32_t ReadTextOrCData(KwString& out);
  // True when the element start the reader stands on was written "<name/>": no end node
  // follows it, so a reader waiting for one must not wait.
  bool IsEmptyElement() const;
  // The whole text of the element start the reader stands on: its text and CDATA nodes
  // and those of nested elements (not the blank runs between markup), read up to the
  // element's end so that no node after it is consumed; an empty element gives "". 1 when
  // the end was reached, 0 when the input ended or failed first (out then holds what was
  // read). Without withCData only plain text counts.
  int32_t ReadElementText(KwString& out, bool withCData = true);
  uint64_t GetStreamPosition();
  uint64_t GetStreamSize();
  static int32_t DetectFileCodePage(const KwString& path);
  static int32_t DetectXmlCodePage(const uint8_t* bytes, size_t length);
  void SetErrorText();
  void Release();

  // The node the reader stands on.
  int32_t GetNodeType() const { return m_nodeType; }
  KwString GetLocalName() const;
  KwString GetQualifiedName() const;
  KwString GetValue() const;
  // UTF-8 views valid until the next read, for fast comparisons in importers.
  const char* GetLocalNameUtf8() const;
  const char* GetQualifiedNameUtf8() const;
  const char* GetValueUtf8() const;

  uint32_t GetLastStatus() const { return m_status; }
  const KwString& GetErrorText() const { return m_errorText; }
  const KwString& GetPath() const { return m_path; }
  int32_t GetNodeCount() const { return m_nodeCount; }

 protected:
  virtual int32_t OnXmlDeclaration() { return 0; }
  virtual int32_t OnElement() { return 0; }
  virtual int32_t OnText() { return 0; }
  virtual int32_t OnCData() { return 0; }
  virtual int32_t OnProcessingInstruction() { return 0; }
  virtual int32_t OnComment() { return 0; }

  // Reads the next node; the status (0 a node, 1 the end, else a failure).
  uint32_t ReadNode();

 private:
  bool ReadTextNode(bool allowCData);
  int32_t ReadToNode(int32_t type, const KwString& name, int32_t localName);
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  int32_t m_nodeType = kXmlNodeNone;
  uint32_t m_status = kXmlReaderOk;
  KwString m_path;
  int32_t m_nodeCount = 0;
  KwString m_errorText;
  bool m_created = false;
  bool m_emptyEnds = false;
  bool m_emptyEndPending = false;
};
