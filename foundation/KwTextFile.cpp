#include "foundation/KwTextFile.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwUrlFile.h"

namespace {
constexpr uint8_t kEndOfFileMark = 0x1A;

bool IsTrailByte(int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
}  // namespace

KwTextFile::KwTextFile(std::unique_ptr<CFile> file) : m_buffer(kBufferSize) {
  if (file) Attach(std::move(file));
}

KwTextFile::~KwTextFile() {
  if (!m_file) return;
  try {
    Flush();
    m_file->Close();
  } catch (const CFileException& e) {
    // A destructor cannot throw safely; callers that must know call Close() first.
    KwLogPrint(u"KwTextFile: %s was not written completely (cause %d)", m_file->GetFilePath(), e.m_cause);
  }
}

std::unique_ptr<CFile> KwTextFile::Attach(std::unique_ptr<CFile> file) {
  std::unique_ptr<CFile> previous = std::move(m_file);
  m_file = std::move(file);
  m_readCount = m_writeFill = m_readPos = 0;
  if (!m_file || m_file->GetLength() == 0 || m_file->GetPosition() != 0) return previous;
  uint8_t mark[3] = {};
  const uint32_t got = m_file->Read(mark, 2);
  if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
    m_encoding = kUtf16Le;
  } else if (got == 2 && mark[0] == 0xFE && mark[1] == 0xFF) {
    m_encoding = kUtf16Be;
  } else if (got == 2 && mark[0] == 0xEF && mark[1] == 0xBB && m_file->Read(mark + 2, 1) == 1 && mark[2] == 0xBF) {
    m_encoding = kUtf8;
  } else {
    m_encoding = kMultiByte;
    m_file->Seek(0, CFile::begin);
  }
  return previous;
}

std::unique_ptr<CFile> KwTextFile::Close() {
  Flush();
  m_readCount = m_readPos = 0;
  return std::move(m_file);
}

void KwTextFile::Flush() {
  if (m_file && m_writeFill > 0) {
    const int32_t fill = m_writeFill;
    m_writeFill = 0;
    m_file->Write(m_buffer.data(), static_cast<uint32_t>(fill));
  }
}

void KwTextFile::DropBuffer() { m_readCount = m_readPos = 0; }

int64_t KwTextFile::Seek(int64_t offset, uint32_t from) {
  if (!m_file) return -1;
  Flush();
  if (from == CFile::current) {
    offset += static_cast<int64_t>(GetPosition());
    from = CFile::begin;
  }
  DropBuffer();
  return m_file->Seek(offset, from);
}

uint64_t KwTextFile::GetPosition() const {
  if (!m_file) return 0;
  const uint64_t pos = m_file->GetPosition();
  if (m_writeFill > 0) return pos + static_cast<uint64_t>(m_writeFill);
  return pos - static_cast<uint64_t>(m_readCount - m_readPos);
}

int KwTextFile::NextByte() {
  if (m_readPos >= m_readCount) {
    if (!m_file) return -1;
    m_readCount = static_cast<int32_t>(m_file->Read(m_buffer.data(), kBufferSize));
    m_readPos = 0;
    if (m_readCount <= 0) {
      m_readCount = 0;
      return -1;
    }
  }
  return m_buffer[static_cast<size_t>(m_readPos++)];
}

int KwTextFile::PeekByte() {
  const int b = NextByte();
  if (b >= 0) --m_readPos;
  return b;
}

int32_t KwTextFile::Read(void* destination, int32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  for (int32_t i = 0; i < count; ++i) {
    if (m_readPos >= m_readCount) {
      const int b = NextByte();
      if (b < 0) return 0;
      out[i] = static_cast<uint8_t>(b);
      continue;
    }
    const int32_t n = std::min(count - i, m_readCount - m_readPos);
    std::memcpy(out + i, m_buffer.data() + m_readPos, static_cast<size_t>(n));
    m_readPos += n;
    i += n - 1;
  }
  return 1;
}

int32_t KwTextFile::ReadLineA(char* destination, int32_t capacity) {
  if (capacity - 1 < 1) return 0;
  const int32_t singleLimit = std::max(capacity - 2, 1);
  int32_t length = 0;
  bool escape = false;
  bool inQuotes = false;
  for (;;) {
    const int b = PeekByte();
    if (b < 0) break;
    if (m_encoding == kMultiByte && KwIsLeadByte(static_cast<uint8_t>(b))) {
      // A double-byte character stays whole: it goes to the next call when it does not fit.
      // A buffer that can never hold one takes the lead byte alone; the trail byte comes next.
      if (length + 2 > capacity - 1) {
        if (length > 0) break;
        NextByte();
        destination[length++] = static_cast<char>(b);
        break;
      }
      NextByte();
      destination[length++] = static_cast<char>(b);
      // Only a real trail byte joins the lead byte: a line feed after a lone lead byte
      // (UTF-8 text read as multibyte) still ends the line.
      const int trail = PeekByte();
      if (IsTrailByte(trail)) {
        destination[length++] = static_cast<char>(NextByte());
        escape = false;
        if (length >= capacity - 1) break;
        continue;
      }
      escape = false;
      if (length >= singleLimit) break;
      continue;
    }
    NextByte();
    destination[length++] = static_cast<char>(b);
    if (b == '\\') {
      escape = !escape;
    } else if (b == '"') {
      if (!escape) inQuotes = !inQuotes;
      escape = false;
    } else if (b == '\n') {
      escape = false;
      const bool quoted = m_quoteMode && inQuotes;
      const bool bare = m_crLfOnly && !(length >= 2 && destination[length - 2] == '\r');
      if (!quoted && !bare) {
        --length;
        if (length > 0 && destination[length - 1] == '\r') --length;
        destination[length] = 0;
        return 1;
      }
    } else {
      escape = false;
    }
    if (length >= singleLimit) break;
  }
  destination[length] = 0;
  if (length == 1 && static_cast<uint8_t>(destination[0]) == kEndOfFileMark && PeekByte() < 0) {
    destination[0] = 0;
    return 0;
  }
  return length > 0 ? 1 : 0;
}

int32_t KwTextFile::ReadLineW(char16_t* destination, int32_t capacity) {
  if (capacity <= 0) return 0;
  int32_t length = 0;
  for (;;) {
    if (length >= capacity - 1) {
      destination[length] = 0;
      return length;
    }
    const int lo = NextByte();
    if (lo < 0) break;
    const int hi = NextByte();
    if (hi < 0) break;  // a final odd byte is ignored
    const char16_t unit = m_encoding == kUtf16Be ? static_cast<char16_t>((lo << 8) | hi)
                                                 : static_cast<char16_t>((hi << 8) | lo);
    if (unit == u'\n' && (!m_crLfOnly || (length > 0 && destination[length - 1] == u'\r'))) {
      if (length > 0 && destination[length - 1] == u'\r') --length;
      destination[length] = 0;
      return length + 1;
    }
    destination[length++] = unit;
  }
  destination[length] = 0;
  if (length == 1 && destination[0] == kEndOfFileMark) {
    destination[0] = 0;
    return 0;
  }
  return length;
}

int32_t KwTextFile::ReadMultiByteLine(KwString& text, int32_t capacity) {
  text.clear();
  if (static_cast<int32_t>(m_conversion.size()) < capacity)
    m_conversion.resize(static_cast<size_t>(capacity) + 2 * m_conversion.size());
  if (!ReadLineA(m_conversion.data(), capacity)) return 0;
  const std::string_view bytes(m_conversion.data());
  if (m_encoding == kUtf8 || (m_utf8Auto && KwIsUtf8(bytes.data(), static_cast<ptrdiff_t>(bytes.size())))) {
    KwDecodeCodePage(kCpUtf8, bytes, text, false);
  } else if (!bytes.empty() && !KwDecodeCodePage(kCpOem, bytes, text, true)) {
    // Bytes the multibyte code page cannot read: most likely UTF-8 after all.
    KwDecodeCodePage(kCpUtf8, bytes, text, false);
  }
  if (text.size() > static_cast<size_t>(capacity - 1)) text.resize(static_cast<size_t>(capacity - 1));
  return 1;
}

int32_t KwTextFile::ReadLine(char16_t* destination, int32_t capacity) {
  if (capacity <= 0) return 1;
  if (m_encoding == kUtf16Le || m_encoding == kUtf16Be) return ReadLineW(destination, capacity);
  const int32_t result = ReadMultiByteLine(m_wideLine, capacity);
  std::copy_n(m_wideLine.data(), m_wideLine.size(), destination);
  destination[m_wideLine.size()] = 0;
  return result;
}

int32_t KwTextFile::ReadLine(KwString& line, int32_t capacity) {
  if (capacity <= 0) {
    line.clear();
    return 1;
  }
  if (m_encoding != kUtf16Le && m_encoding != kUtf16Be) return ReadMultiByteLine(line, capacity);
  if (m_wideLine.size() < static_cast<size_t>(capacity)) m_wideLine.resize(static_cast<size_t>(capacity));
  const int32_t result = ReadLineW(m_wideLine.data(), capacity);
  line.assign(m_wideLine.data());
  return result;
}

bool KwTextFile::ReadValueLine(KwString& line, int32_t capacity) {
  if (!ReadLine(line, capacity)) return false;
  if (line.empty() && !ReadLine(line, capacity)) return false;
  return true;
}

int32_t KwTextFile::WriteBytes(const void* bytes, int32_t count) {
  const auto* in = static_cast<const uint8_t*>(bytes);
  if (m_readCount > 0 || m_readPos > 0) {
    // Switching from reading to writing: continue at the logical position.
    Seek(0, CFile::current);
  }
  while (count > 0) {
    const int32_t n = std::min(count, kBufferSize - m_writeFill);
    std::memcpy(m_buffer.data() + m_writeFill, in, static_cast<size_t>(n));
    m_writeFill += n;
    in += n;
    count -= n;
    if (m_writeFill >= kBufferSize) Flush();
  }
  return 1;
}

int32_t KwTextFile::WriteString(const char16_t* text) {
  if (!text) return 0;
  if (!*text) return 1;
  const std::string bytes = KwWideToStdString(text, m_encoding == kUtf8 ? kCpUtf8 : kCpOem);
  return WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t KwTextFile::WriteStringA(const char* text) {
  if (!text) return 0;
  return WriteBytes(text, static_cast<int32_t>(std::strlen(text)));
}

// ---------------------------------------------------------------------------------------

int32_t KwDetectTextEncoding(const uint8_t* b, int64_t n) {
  if (!b || n <= 6) return 0;
  auto cont = [&](int64_t at, int count) {
    for (int k = 1; k <= count; ++k)
      if (b[at + k] < 0x80 || b[at + k] > 0xBF) return false;
    return true;
  };
  // Every offset up to n - 7 has at least six bytes after it, enough for any sequence.
  for (int64_t i = 0; i <= n - 7; ++i) {
    const uint8_t c = b[i];
    if (c == 0) return (i & 1) ? 1 : -1;
    if (c < 0x80) continue;
    if (c >= 0xF0 && c <= 0xF7 && cont(i, 3)) return 2;
    if (c >= 0xF8 && c <= 0xFB && cont(i, 4)) return 2;
    if (c >= 0xF0 && c <= 0xFD && cont(i, 5)) return 2;
    if (c <= 0xC1) return 3;
    if (c >= 0xE0 && c <= 0xEF && cont(i, 2)) return 2;
  }
  return 0;
}

namespace {

// Undecided text without a mark: the XML declaration, an HTML meta charset, or the bytes.
int32_t SniffKind(std::string_view raw) {
  // The declaration and meta tests see the bytes as a zero-terminated text.
  const std::string_view head = raw.substr(0, std::min(raw.find('\0'), raw.size()));
  const size_t xml = head.find("<?xml");
  const size_t enc = head.find("encoding=");
  if (xml != std::string_view::npos && enc != std::string_view::npos && enc + 9 < head.size()) {
    const char quote = head[enc + 9];
    const size_t start = enc + 10;
    const size_t end = head.find(quote, start);
    if (end != std::string_view::npos && end - start <= 999 && KwAsciiEqualNoCase(head.substr(start, end - start), "UTF-8"))
      return kKwTextKindUtf8;
  }
  if (head.find("<meta") != std::string_view::npos && head.find("charset=") != std::string_view::npos) {
    for (const char* name : {"UTF-8", "utf-8", "UTF8", "utf8"})
      if (head.find(name) != std::string_view::npos) return kKwTextKindUtf8;
  }
  const int32_t detected =
      KwDetectTextEncoding(reinterpret_cast<const uint8_t*>(raw.data()), static_cast<int64_t>(raw.size()));
  if (detected == 1) return kKwTextKindUtf16;
  if (detected == 2) return kKwTextKindUtf8;
  return kKwTextKindMultiByte;
}

}  // namespace

std::unique_ptr<CFile> KwConvertToUnicode(std::unique_ptr<CFile> file, int32_t* kind) {
  if (!file) return nullptr;
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t mark[3] = {};
  if (file->Read(mark, 2) < 2) return file;
  int32_t found = -1;
  bool bigEndian = false;
  size_t markSize = 0;
  if (mark[0] == 0xFF && mark[1] == 0xFE) {
    if (kind) *kind = kKwTextKindUtf16;
    return file;
  }
  if (mark[0] == 0xFE && mark[1] == 0xFF) {
    found = kKwTextKindUtf16;
    bigEndian = true;
    markSize = 2;
  } else if (mark[0] == 0xEF && mark[1] == 0xBB && file->Read(mark + 2, 1) == 1 && mark[2] == 0xBF) {
    found = kKwTextKindUtf8Bom;
    markSize = 3;
  }
  if (found < 0) {
    file->Seek(start, CFile::begin);
    std::string head(1023, '\0');
    head.resize(file->Read(head.data(), 1023));
    found = SniffKind(head);
  }

  file->Seek(start, CFile::begin);
  const uint64_t length = file->GetLength() - static_cast<uint64_t>(start);
  std::vector<uint8_t> block(static_cast<size_t>(length) + 256, 0);
  if (KwFileReadBlocks(file.get(), block.data(), length) < length) return nullptr;
  if (bigEndian)
    for (size_t i = 0; i + 1 < length; i += 2) std::swap(block[i], block[i + 1]);
  const uint8_t* text = block.data() + markSize;
  const size_t size = static_cast<size_t>(length) - markSize;

  auto out = std::make_unique<KwMemFile>(true);
  if (found == kKwTextKindUtf16) {
    out->Write(text, static_cast<uint32_t>(size));
  } else {
    KwString wide;
    KwDecodeCodePage(found == kKwTextKindMultiByte ? kCpOem : kCpUtf8,
                     std::string_view(reinterpret_cast<const char*>(text), size), wide, false);
    wide.push_back(u'\0');
    const std::string le = [&] {
      std::string bytes(wide.size() * 2, '\0');
      for (size_t i = 0; i < wide.size(); ++i) {
        bytes[2 * i] = static_cast<char>(wide[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(wide[i] >> 8);
      }
      return bytes;
    }();
    KwFileWriteBlocks(out.get(), le.data(), le.size());
  }
  out->Seek(0, CFile::begin);
  if (kind) *kind = found;
  return out;
}

std::unique_ptr<CFile> KwOpenTextAsUnicode(const KwString& pathOrUrl, uint32_t flags) {
  std::unique_ptr<CFile> file = KwOpenFile(pathOrUrl, flags);
  if (!file) return nullptr;
  return KwConvertToUnicode(std::move(file));
}

int64_t KwReadTextFile(const KwString& pathOrUrl, KwString& text, uint32_t flags) {
  text.clear();
  std::unique_ptr<CFile> file = KwOpenTextAsUnicode(pathOrUrl, flags);
  if (!file) return 0;
  file->Seek(0, CFile::begin);
  const uint64_t length = file->GetLength();
  std::string bytes(static_cast<size_t>(length), '\0');
  const uint64_t got = KwFileReadBlocks(file.get(), bytes.data(), length);
  text.reserve(static_cast<size_t>(got / 2));
  for (size_t i = 0; i + 1 < got; i += 2) {
    const char16_t c = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return static_cast<int64_t>(got);
}
