#include "xml/KwXmlReader.h"

#include <fcntl.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/KwNumFormat.h"
#include "platform/KwFormat.h"
#include "xml/KwXmlParser.h"

namespace {

// libxml2 must never reach the network or a file named by a document.
xmlParserInputPtr NoExternalEntities(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void InstallSafeEntityLoader() {
  static const bool installed = [] {
    xmlSetExternalEntityLoader(NoExternalEntities);
    return true;
  }();
  (void)installed;
}

constexpr int kReaderOptions = XML_PARSE_NONET | XML_PARSE_COMPACT;

std::string Utf8Of(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

KwString FromUtf8(const xmlChar* s) {
  return s ? KwUtf8ToUtf16(reinterpret_cast<const char*>(s)) : KwString();
}

}  // namespace

struct KwXmlReader::Impl {
  ~Impl() {
    if (reader) xmlFreeTextReader(reader);
    if (fd >= 0) ::close(fd);
  }
  xmlTextReaderPtr reader = nullptr;
  int fd = -1;
  uint64_t size = 0;
  uint64_t position = 0;
  // Japanese multibyte documents: decoded by the program's converter, passed on as UTF-8.
  std::unique_ptr<KwXmlTextDecoder> decoder;
  std::vector<uint8_t> raw;
  std::string pending;
  size_t pendingAt = 0;
  bool endOfFile = false;
  bool declarationPending = false;
  bool onDeclaration = false;
  bool undeclaredPrefix = false;
  int openError = 0;
  std::string lastError;
  static constexpr size_t kReadBlock = 256 * 1024;

  static int Read(void* context, char* out, int length) {
    auto* self = static_cast<Impl*>(context);
    if (!self->decoder) {
      // libxml2 asks for a few KiB at a time: the file is read in large blocks and the
      // requests are served from the block.
      if (self->pendingAt >= self->pending.size()) {
        if (self->endOfFile) return 0;
        self->pending.resize(kReadBlock);
        self->pendingAt = 0;
        ssize_t n = ::read(self->fd, self->pending.data(), kReadBlock);
        if (n < 0) {
          self->pending.clear();
          return -1;
        }
        self->pending.resize(static_cast<size_t>(n));
        if (n == 0) {
          self->endOfFile = true;
          return 0;
        }
      }
      size_t count = std::min(self->pending.size() - self->pendingAt, static_cast<size_t>(length));
      std::memcpy(out, self->pending.data() + self->pendingAt, count);
      self->pendingAt += count;
      self->position += count;
      return static_cast<int>(count);
    }
    while (self->pendingAt >= self->pending.size() && !self->endOfFile) {
      self->pending.clear();
      self->pendingAt = 0;
      self->raw.resize(65536);
      ssize_t n = ::read(self->fd, self->raw.data(), self->raw.size());
      if (n < 0) return -1;
      self->position += static_cast<uint64_t>(n);
      KwString text;
      if (n == 0 || !self->decoder->Feed(self->raw.data(), static_cast<size_t>(n), text)) {
        self->decoder->Finish(text);
        self->endOfFile = true;
      }
      self->pending = KwUtf16ToUtf8(text);
    }
    size_t count = std::min(self->pending.size() - self->pendingAt, static_cast<size_t>(length));
    std::memcpy(out, self->pending.data() + self->pendingAt, count);
    self->pendingAt += count;
    return static_cast<int>(count);
  }

  static int Close(void*) { return 0; }

  static void OnError(void* context, xmlErrorPtr error) {
    auto* self = static_cast<Impl*>(context);
    if (!error) return;
    if (error->domain == XML_FROM_NAMESPACE && error->code == XML_NS_ERR_UNDEFINED_NAMESPACE)
      self->undeclaredPrefix = true;
    if (error->level >= XML_ERR_ERROR && self->lastError.empty() && error->message) {
      self->lastError = error->message;
      while (!self->lastError.empty() && self->lastError.back() == '\n') self->lastError.pop_back();
      self->lastError += " (line " + std::to_string(error->line) + ")";
    }
  }
};

KwXmlReader::KwXmlReader() = default;
KwXmlReader::~KwXmlReader() { Release(); }

int32_t KwXmlReader::IsAvailable() {
  static const char kProbe[] = "<a/>";
  xmlTextReaderPtr reader = xmlReaderForMemory(kProbe, 4, nullptr, nullptr, XML_PARSE_NONET);
  if (!reader) return 0;
  xmlFreeTextReader(reader);
  return 1;
}

int32_t KwXmlReader::Create() {
  if (m_created) return 1;
  InstallSafeEntityLoader();
  m_created = IsAvailable() != 0;
  return m_created ? 1 : 0;
}

void KwXmlReader::Release() {
  m_impl.reset();
  m_created = false;
}

int32_t KwXmlReader::DetectXmlCodePage(const uint8_t* bytes, size_t length) {
  if (!bytes || length <= 1 || bytes[0] == 0) return 0;
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) return 1200;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) return 1201;
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return 65001;
  if (KwXmlLooksUtf16(bytes, length)) return 1200;
  std::string_view name = KwXmlDeclaredEncoding(bytes, length);
  if (KwXmlEncodingIs(name, "UTF-8")) return 65001;
  if (KwXmlEncodingIs(name, "EUC-JP")) return 20932;
  if (KwXmlEncodingIs(name, "Shift_JIS") || KwXmlEncodingIs(name, "Shift-JIS")) return 932;
  return 0;
}

int32_t KwXmlReader::DetectFileCodePage(const KwString& path) {
  int fd = ::open(KwUtf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uint8_t head[4096] = {};
  ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n <= 0) return 0;
  head[4094] = head[4095] = 0;
  return DetectXmlCodePage(head, static_cast<size_t>(n));
}

int32_t KwXmlReader::Open(const KwString& path, int32_t codePage) {
  if (!m_created) return 0;
  m_impl = std::make_unique<Impl>();
  m_path = path.substr(0, 511);
  m_nodeType = kXmlNodeNone;
  m_nodeCount = 0;
  std::string name = KwUtf16ToUtf8(path);
  m_impl->fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_impl->fd < 0) {
    m_impl->openError = errno;
    m_status = kXmlReaderFileNotFound;
    return 0;
  }
  struct stat st {};
  if (::fstat(m_impl->fd, &st) == 0) m_impl->size = static_cast<uint64_t>(st.st_size);
  uint8_t head[64] = {};
  ssize_t got = ::pread(m_impl->fd, head, sizeof head, 0);
  size_t n = got > 0 ? static_cast<size_t>(got) : 0;
  // The declaration is reported as a node of its own before the first node libxml2 gives.
  size_t skip = (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) ? 3
                : (n >= 2 && (head[0] == 0xFF || head[0] == 0xFE))         ? 2
                                                                           : 0;
  static const uint8_t kLe[] = {'<', 0, '?', 0, 'x', 0, 'm', 0, 'l', 0};
  static const uint8_t kBe[] = {0, '<', 0, '?', 0, 'x', 0, 'm', 0, 'l'};
  m_impl->declarationPending = (n >= skip + 5 && std::memcmp(head + skip, "<?xml", 5) == 0) ||
                               (n >= skip + 10 && (std::memcmp(head + skip, kLe, 10) == 0 ||
                                                   std::memcmp(head + skip, kBe, 10) == 0));

  if (codePage == -1) codePage = DetectFileCodePage(path);
  const char* encoding = nullptr;
  int options = kReaderOptions;
  if (codePage % 1000 == 932) {
    m_impl->decoder = std::make_unique<KwXmlTextDecoder>(
        codePage == 20932 ? kXmlEncodingEucJp : kXmlEncodingShiftJis, false);
    encoding = "UTF-8";
    options |= XML_PARSE_IGNORE_ENC;
  }
  m_impl->reader = xmlReaderForIO(&Impl::Read, &Impl::Close, m_impl.get(), name.c_str(), encoding, options);
  if (!m_impl->reader) {
    m_status = kXmlReaderFailed;
    return 0;
  }
  xmlTextReaderSetStructuredErrorHandler(m_impl->reader, &Impl::OnError, m_impl.get());
  m_status = kXmlReaderOk;
  return 1;
}

uint32_t KwXmlReader::ReadNode() {
  m_emptyEndPending = false;
  if (!m_impl || !m_impl->reader) return m_status = kXmlReaderFailed;
  m_impl->onDeclaration = false;
  if (m_impl->declarationPending) {
    m_impl->declarationPending = false;
    m_impl->onDeclaration = true;
    m_nodeType = kXmlNodeXmlDeclaration;
    return m_status = kXmlReaderOk;
  }
  int r = xmlTextReaderRead(m_impl->reader);
  if (m_impl->undeclaredPrefix) return m_status = kXmlReaderUndeclaredPrefix;
  if (r == 0) {
    m_nodeType = kXmlNodeNone;
    return m_status = kXmlReaderEndOfDocument;
  }
  if (r < 0) return m_status = kXmlReaderFailed;
  int type = xmlTextReaderNodeType(m_impl->reader);
  if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
    m_nodeType = kXmlNodeDocumentType;
    return m_status = kXmlReaderDtdProhibited;
  }
  m_nodeType = type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ? kXmlNodeWhitespace : type;
  return m_status = kXmlReaderOk;
}

int32_t KwXmlReader::Parse() {
  if (!m_impl || !m_impl->reader) return 0;
  for (;;) {
    uint32_t status = ReadNode();
    ++m_nodeCount;
    if (status == kXmlReaderEndOfDocument) return 1;
    if (status == kXmlReaderUndeclaredPrefix) {
      m_errorText = u"未宣言のプレフィックス　エラー";
      return 0;
    }
    if (status != kXmlReaderOk) {
      SetErrorText();
      return 0;
    }
    int32_t result = 0;
    switch (m_nodeType) {
      case kXmlNodeXmlDeclaration: result = OnXmlDeclaration(); break;
      case kXmlNodeElement: result = OnElement(); break;
      case kXmlNodeText: result = OnText(); break;
      case kXmlNodeCData: result = OnCData(); break;
      case kXmlNodeProcessingInstruction: result = OnProcessingInstruction(); break;
      case kXmlNodeComment: result = OnComment(); break;
      default: break;
    }
    if (result < 0) return -1;
  }
}

int32_t KwXmlReader::ReadToNextElement() {
  if (m_emptyEndPending) {
    m_emptyEndPending = false;
    // Back from an attribute read, so that the end carries the element's name.
    xmlTextReaderMoveToElement(m_impl->reader);
    m_nodeType = kXmlNodeEndElement;
    return 2;
  }
  for (;;) {
    if (ReadNode() != kXmlReaderOk) return -1;
    if (m_nodeType == kXmlNodeElement) {
      m_emptyEndPending = m_emptyEnds && IsEmptyElement();
      return 1;
    }
    if (m_nodeType == kXmlNodeEndElement) return 2;
  }
}

int32_t KwXmlReader::SkipToEndElement() {
  for (;;) {
    if (ReadNode() != kXmlReaderOk) return -1;
    if (m_nodeType == kXmlNodeEndElement) return 2;
  }
}

int32_t KwXmlReader::ReadToNode(int32_t type, const KwString& name, int32_t localName) {
  std::string wanted = KwUtf16ToUtf8(name);
  for (bool first = true;; first = false) {
    if (!first && ReadNode() != kXmlReaderOk) return -1;
    if (first && m_status != kXmlReaderOk) return 0;
    if (m_nodeType != type) continue;
    const char* current = localName ? GetLocalNameUtf8() : GetQualifiedNameUtf8();
    if (!current) return -1;
    if (wanted == current) return 1;
  }
}

int32_t KwXmlReader::ReadToElement(const KwString& name, int32_t localName) {
  return ReadToNode(kXmlNodeElement, name, localName);
}

int32_t KwXmlReader::ReadToEndOf(const KwString& name, int32_t localName) {
  return ReadToNode(kXmlNodeEndElement, name, localName);
}

int32_t KwXmlReader::GetAttribute(const char16_t* name, KwString& out) {
  if (!m_impl || !m_impl->reader || m_impl->onDeclaration) return 0;
  std::string wanted = KwUtf16ToUtf8(name ? name : u"idref");
  for (int r = xmlTextReaderMoveToFirstAttribute(m_impl->reader); r == 1;
       r = xmlTextReaderMoveToNextAttribute(m_impl->reader)) {
    const xmlChar* n = xmlTextReaderConstName(m_impl->reader);
    if (n && wanted == reinterpret_cast<const char*>(n)) {
      out = FromUtf8(xmlTextReaderConstValue(m_impl->reader));
      return 1;
    }
  }
  return 0;
}

int32_t KwXmlReader::GetAttributesUtf8(std::vector<std::pair<std::string, std::string>>& out) {
  out.clear();
  if (!m_impl || !m_impl->reader || m_impl->onDeclaration) return 0;
  for (int r = xmlTextReaderMoveToFirstAttribute(m_impl->reader); r == 1;
       r = xmlTextReaderMoveToNextAttribute(m_impl->reader))
    out.emplace_back(Utf8Of(xmlTextReaderConstName(m_impl->reader)), Utf8Of(xmlTextReaderConstValue(m_impl->reader)));
  xmlTextReaderMoveToElement(m_impl->reader);
  return int32_t(out.size());
}

bool KwXmlReader::ReadTextNode(bool allowCData) {
  ReadNode();
  bool kind = m_nodeType == kXmlNodeText || (allowCData && m_nodeType == kXmlNodeCData);
  return kind && GetValueUtf8();
}

int32_t KwXmlReader::ReadText(KwString& out) {
  if (!ReadTextNode(false)) return 0;
  out = GetValue();
  return 1;
}

int32_t KwXmlReader::ReadTextOrCData(KwString& out) {
  if (!ReadTextNode(true)) return 0;
  out = GetValue();
  return 1;
}

bool KwXmlReader::IsEmptyElement() const {
  if (!m_impl || !m_impl->reader || m_impl->onDeclaration || m_nodeType != kXmlNodeElement) return false;
  // After GetAttribute the reader stands on an attribute; the question is about its element.
  xmlTextReaderMoveToElement(m_impl->reader);
  return xmlTextReaderIsEmptyElement(m_impl->reader) == 1;
}

int32_t KwXmlReader::ReadElementText(KwString& out, bool withCData) {
  out.clear();
  if (m_nodeType != kXmlNodeElement) return 0;
  if (IsEmptyElement()) {
    m_emptyEndPending = false;
    return 1;
  }
  std::string text;
  for (int depth = 0;;) {
    if (ReadNode() != kXmlReaderOk) {
      out = KwUtf8ToUtf16(text);
      return 0;
    }
    if (m_nodeType == kXmlNodeText || (withCData && m_nodeType == kXmlNodeCData)) {
      if (const char* value = GetValueUtf8()) text += value;
    } else if (m_nodeType == kXmlNodeElement) {
      if (!IsEmptyElement()) ++depth;
    } else if (m_nodeType == kXmlNodeEndElement) {
      if (depth-- == 0) break;
    }
  }
  out = KwUtf8ToUtf16(text);
  return 1;
}

int32_t KwXmlReader::ReadInt(int32_t& out) {
  if (!ReadTextNode(false)) return 0;
  // The number ends at the first character that is not ASCII, so the ASCII start of the
  // text is all that needs widening.
  const char* text = GetValueUtf8();
  char16_t buffer[64];
  size_t n = 0;
  while (n < sizeof buffer / sizeof buffer[0] && text[n] > 0) {
    buffer[n] = static_cast<char16_t>(text[n]);
    ++n;
  }
  out = n < sizeof buffer / sizeof buffer[0] ? KwWtol(KwStringView(buffer, n)) : KwWtol(GetValue());
  return 1;
}

int32_t KwXmlReader::ReadDouble(double& out) {
  if (!ReadTextNode(false)) return 0;
  out = KwAtof(GetValueUtf8());
  return 1;
}

uint64_t KwXmlReader::GetStreamPosition() { return m_impl && m_impl->fd >= 0 ? m_impl->position : 0; }
uint64_t KwXmlReader::GetStreamSize() { return m_impl && m_impl->fd >= 0 ? m_impl->size : 0; }

void KwXmlReader::SetErrorText() {
  if (m_impl && m_impl->openError) {
    m_errorText = KwUtf8ToUtf16(std::strerror(m_impl->openError));
  } else if (m_status == kXmlReaderDtdProhibited) {
    m_errorText = u"A document type declaration is not allowed in this document.";
  } else if (m_impl && !m_impl->lastError.empty()) {
    m_errorText = KwUtf8ToUtf16(m_impl->lastError);
  } else {
    m_errorText = KwFormat(u"XML read error 0x%08X", m_status);
  }
  m_errorText = m_errorText.substr(0, 4096);
}

const char* KwXmlReader::GetLocalNameUtf8() const {
  if (!m_impl || !m_impl->reader) return nullptr;
  if (m_impl->onDeclaration) return "xml";
  return reinterpret_cast<const char*>(xmlTextReaderConstLocalName(m_impl->reader));
}

const char* KwXmlReader::GetQualifiedNameUtf8() const {
  if (!m_impl || !m_impl->reader) return nullptr;
  if (m_impl->onDeclaration) return "xml";
  return reinterpret_cast<const char*>(xmlTextReaderConstName(m_impl->reader));
}

const char* KwXmlReader::GetValueUtf8() const {
  if (!m_impl || !m_impl->reader || m_impl->onDeclaration) return nullptr;
  return reinterpret_cast<const char*>(xmlTextReaderConstValue(m_impl->reader));
}

KwString KwXmlReader::GetLocalName() const { return FromUtf8(reinterpret_cast<const xmlChar*>(GetLocalNameUtf8())); }
KwString KwXmlReader::GetQualifiedName() const {
  return FromUtf8(reinterpret_cast<const xmlChar*>(GetQualifiedNameUtf8()));
}
KwString KwXmlReader::GetValue() const { return FromUtf8(reinterpret_cast<const xmlChar*>(GetValueUtf8())); }
