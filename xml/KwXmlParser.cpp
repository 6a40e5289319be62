#include "xml/KwXmlParser.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "foundation/KwProgress.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "foundation/KwCodePage.h"
#include "foundation/KwFile.h"
#include "foundation/KwUrlFile.h"

// ---- encoding detection --------------------------------------------------------------

namespace {

bool ContainsAscii(const uint8_t* bytes, size_t length, std::string_view what) {
  return std::search(bytes, bytes + length, what.begin(), what.end()) != bytes + length;
}

}  // namespace

bool KwXmlLooksUtf16(const uint8_t* bytes, size_t length) {
  static const uint8_t kUtf16Decl[] = {'<', 0, '?', 0, 'x', 0, 'm', 0, 'l', 0};
  size_t probe = std::min<size_t>(length, 2000);
  return std::search(bytes, bytes + probe, std::begin(kUtf16Decl), std::end(kUtf16Decl)) != bytes + probe;
}

std::string_view KwXmlDeclaredEncoding(const uint8_t* bytes, size_t length) {
  if (!ContainsAscii(bytes, length, "<?xml")) return {};
  static constexpr std::string_view kKey = "encoding=";
  const uint8_t* at = std::search(bytes, bytes + length, kKey.begin(), kKey.end());
  if (at == bytes + length) return {};
  const uint8_t* p = at + kKey.size();
  if (p >= bytes + length) return {};
  uint8_t quote = *p++;
  const uint8_t* limit = std::min<const uint8_t*>(bytes + length, p + 999);
  const uint8_t* close = std::find(p, limit, quote);
  if (close == limit) return {};
  return std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(close - p));
}

bool KwXmlEncodingIs(std::string_view name, std::string_view wanted) { return KwAsciiEqualNoCase(name, wanted); }

int DetectXmlEncoding(uint8_t* bytes, size_t length) {
  if (!bytes || length <= 1 || bytes[0] == 0) return kXmlEncodingUnknown;
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) return kXmlEncodingUtf16;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
    for (size_t i = 0; i + 1 < length; i += 2) std::swap(bytes[i], bytes[i + 1]);
    return kXmlEncodingUtf16;
  }
  if (KwXmlLooksUtf16(bytes, length)) return kXmlEncodingUtf16;
  std::string_view name = KwXmlDeclaredEncoding(bytes, length);
  if (name.empty()) return kXmlEncodingUnknown;
  if (KwAsciiEqualNoCase(name, "UTF-8")) return kXmlEncodingUtf8;
  if (KwAsciiEqualNoCase(name, "UTF-16")) return kXmlEncodingUtf16;
  if (KwAsciiEqualNoCase(name, "EUC-JP")) return kXmlEncodingEucJp;
  if (KwAsciiEqualNoCase(name, "Shift_JIS") || KwAsciiEqualNoCase(name, "Shift-JIS")) return kXmlEncodingShiftJis;
  return kXmlEncodingUnknown;
}

KwString DecodeXmlBuffer(uint8_t* bytes, size_t length) {
  KwString out;
  if (!bytes || length == 0) return out;
  int kind = DetectXmlEncoding(bytes, length);  // swaps a big-endian buffer in place
  KwXmlTextDecoder decoder(kind, false);
  out.reserve(kind == kXmlEncodingUtf16 ? length / 2 : length);
  decoder.Feed(bytes, length, out);
  decoder.Finish(out);
  return out;
}

// ---- decoder -------------------------------------------------------------------------

namespace {

// UTF-8 to UTF-16: runs of ASCII are widened in place, and only the runs of other bytes
// go through the full decoder (a malformed sequence never takes an ASCII byte with it, so
// decoding the runs apart gives the same text).
// Widens the bytes below 0x80 at the start of `bytes` into `out`, sixteen at a time where
// the processor can; returns how many there were.
size_t WidenAscii(const uint8_t* bytes, size_t count, char16_t* out) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(v) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; i < count && bytes[i] < 0x80; ++i) out[i] = bytes[i];
  return i;
}

// Whole UTF-8 sequences to UTF-16: runs of ASCII widened in place, other runs decoded by
// the common converter (which also decides what an invalid sequence becomes).
void AppendUtf8(const uint8_t* bytes, size_t count, KwString& out) {
  const size_t at = out.size();
  out.resize(at + count);  // never more units than bytes
  char16_t* o = out.data() + at;
  size_t i = 0;
  while (i < count) {
    const size_t ascii = WidenAscii(bytes + i, count - i, o);
    i += ascii;
    o += ascii;
    size_t other = i;
    while (other < count && bytes[other] >= 0x80) ++other;
    if (other > i) {
      const KwString wide =
          KwUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes + i), other - i));
      o = std::copy(wide.begin(), wide.end(), o);
      i = other;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

}  // namespace

KwXmlTextDecoder::KwXmlTextDecoder(int kind, bool bigEndian)
    : m_kind(kind == kXmlEncodingUnknown ? kXmlEncodingUtf8 : kind), m_bigEndian(bigEndian) {}

bool KwXmlTextDecoder::Feed(const uint8_t* bytes, size_t count, KwString& out) {
  if (m_ended) return false;
  size_t start = out.size();
  // A zero byte ends the data (a zero unit for UTF-16).
  size_t usable = count;
  if (m_kind == kXmlEncodingUtf16) {
    for (size_t i = (m_carry.size() & 1) ? 1 : 0; i + 1 < count; i += 2) {
      if (bytes[i] == 0 && bytes[i + 1] == 0) {
        usable = i;
        m_ended = true;
        break;
      }
    }
    if (!m_ended && (m_carry.size() & 1) && count > 0 && m_carry.back() == 0 && bytes[0] == 0) {
      usable = 0;
      m_ended = true;
    }
  } else if (const void* zero = std::memchr(bytes, 0, count)) {
    usable = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
    m_ended = true;
  }
  switch (m_kind) {
    case kXmlEncodingUtf16: DecodeUtf16(bytes, usable, out); break;
    case kXmlEncodingShiftJis:
    case kXmlEncodingEucJp: DecodeMultiByte(bytes, usable, out); break;
    default: DecodeUtf8(bytes, usable, out); break;
  }
  if (m_atStart && out.size() > start) {
    if (out[start] == 0xFEFF) out.erase(start, 1);
    m_atStart = false;
  }
  if (m_ended) Finish(out);
  return !m_ended;
}

void KwXmlTextDecoder::Finish(KwString& out) {
  if (m_kind == kXmlEncodingShiftJis || m_kind == kXmlEncodingEucJp) {
    if (!m_carry.empty()) {
      m_carry.clear();
      out.push_back(0xFFFD);
    }
    return;
  }
  if (!m_carry.empty()) {
    m_carry.clear();
    out.push_back(0xFFFD);
  }
}

void KwXmlTextDecoder::DecodeUtf8(const uint8_t* bytes, size_t count, KwString& out) {
  // Complete the sequence cut at the end of the last piece first.
  size_t i = 0;
  if (!m_carry.empty()) {
    uint8_t lead = m_carry[0];
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    while (m_carry.size() < need && i < count && (bytes[i] & 0xC0) == 0x80) m_carry.push_back(bytes[i++]);
    if (m_carry.size() < need && i >= count) return;  // still cut
    out += KwUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(m_carry.data()), m_carry.size()));
    m_carry.clear();
  }
  // Keep back a sequence that the end of this piece cuts.
  size_t end = count;
  for (size_t back = 1; back <= 3 && back <= count - i; ++back) {
    uint8_t b = bytes[count - back];
    if ((b & 0xC0) == 0x80) continue;
    if (b >= 0xC0) {
      size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      if (need > back) end = count - back;
    }
    break;
  }
  AppendUtf8(bytes + i, end - i, out);
  m_carry.assign(bytes + end, bytes + count);
}

void KwXmlTextDecoder::DecodeUtf16(const uint8_t* bytes, size_t count, KwString& out) {
  size_t i = 0;
  auto unit = [this](uint8_t a, uint8_t b) {
    return static_cast<char16_t>(m_bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  if (!m_carry.empty() && count > 0) {
    out.push_back(unit(m_carry[0], bytes[0]));
    m_carry.clear();
    i = 1;
  }
  for (; i + 1 < count; i += 2) out.push_back(unit(bytes[i], bytes[i + 1]));
  if (i < count) m_carry.push_back(bytes[i]);
}

// ---- parser with hooks ---------------------------------------------------------------

KwXmlParser::KwXmlParser() = default;
KwXmlParser::~KwXmlParser() = default;

int KwXmlParser::OnBeginElement(COXParserElement*, int) { return 0; }
int KwXmlParser::OnElement(COXParserElement*, int) { return 0; }
void KwXmlParser::OnEndElement(COXParserElement*, int) {}

void KwXmlParser::EnterElement(COXParserElement* element, int depth) {
  if (m_skip) return;
  if (OnBeginElement(element, depth)) {
    m_skip = true;
    m_skipOwner = element;
  }
  // Names of closed elements lend their storage to the next ones opened.
  if (!m_spareNames.empty()) {
    m_names.push_back(std::move(m_spareNames.back()));
    m_spareNames.pop_back();
    m_names.back() = element->GetName();
  } else {
    m_names.push_back(element->GetName());
  }
}

bool KwXmlParser::AcceptChild(COXParserElement* child, int depth) { return OnElement(child, depth) == 0; }

void KwXmlParser::LeaveElement(COXParserElement* element, int depth) {
  if (m_skipOwner == element) {
    m_skip = false;
    m_skipOwner = nullptr;
  }
  if (m_skip) return;
  OnEndElement(element, depth);
  if (!m_names.empty()) {
    m_spareNames.push_back(std::move(m_names.back()));
    m_names.pop_back();
  }
}

int KwXmlParser::IsInElement(KwStringView name, int count) const {
  for (int i = 0; i < count && i < static_cast<int>(m_names.size()); ++i)
    if (m_names[m_names.size() - 1 - i] == name) return 1;
  return 0;
}

void KwXmlParser::EmptyLog() {
  if (!m_log) return;
  m_log->SetLength(0);
  m_log->SeekToBegin();
}

int KwXmlParser::ReportError(int code, KwStringView message, int line, int column) {
  if (!m_log) return 0;
  KwString text;
  if (code >= kOxErrNullBuffer && code <= kOxErrMissingBracket)
    text = KwFormat(u"XMLParser: Error (%d) at line %d, col %d: %s\r\n", code, line, column, message);
  else if (code == kOxWarnUnexpectedEndTag)
    text = KwFormat(u"XMLParser: Warning (%d) at line %d, col %d: %s\r\n", code, line, column, message);
  else
    text = KwFormat(u"XMLParser: line %d, col %d: %s\r\n", line, column, message);
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  m_log->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return 0;
}

void KwXmlParser::BeginParse() {
  m_names.clear();
  m_spareNames.clear();
  m_skipOwner = nullptr;
  EmptyLog();
}

int KwXmlParser::ParseString(KwStringView text) {
  BeginParse();
  return Parse(text);
}

int KwXmlParser::ParseText(const char16_t* text) { return text ? ParseString(text) : 0; }

int KwXmlParser::ParseBuffer(uint8_t* bytes, size_t length) {
  if (!bytes || length == 0) return 0;
  KwString text = DecodeXmlBuffer(bytes, length);
  return ParseString(text);
}

int KwXmlParser::ParseStream(CFile* file, uint64_t length) {
  if (!file) return 0;
  if (length == 0) length = file->GetLength();
  if (length == 0) return 0;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(length + 256);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  uint64_t done = 0;
  while (done < length) {
    uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(length - done, 0x40000000));
    uint32_t got = file->Read(bytes.data() + done, piece);
    if (got == 0) break;
    done += got;
  }
  if (done < length) return 0;
  return ParseBuffer(bytes.data(), length);
}

int KwXmlParser::ParseFile(const KwString& path) {
  std::unique_ptr<CFile> file = KwOpenFile(path, kKwOpenAllowUrl);
  if (!file) return 0;
  return ParseStream(file.get(), 0);
}

// ---- streaming -----------------------------------------------------------------------

KwXmlParserEx::KwXmlParserEx() = default;
KwXmlParserEx::~KwXmlParserEx() = default;

int KwXmlParserEx::ParseFileStream(const KwString& path) {
  m_file = KwOpenFile(path, kKwOpenAllowUrl);
  if (!m_file) return 0;
  m_fileLength = m_file->GetLength();
  uint8_t head[1024];
  uint32_t headLength = m_file->Read(head, static_cast<uint32_t>(std::min<uint64_t>(m_fileLength, sizeof head)));
  bool bigEndian = headLength >= 2 && head[0] == 0xFE && head[1] == 0xFF;
  int kind = DetectXmlEncoding(head, headLength);
  m_file->SeekToBegin();
  m_decoder = std::make_unique<KwXmlTextDecoder>(kind, bigEndian);
  m_chars.clear();
  m_chars.reserve(kChunkBytes + kKeepChars + 16);
  m_bytes.resize(kChunkBytes);
  m_endOfData = false;
  m_fileRead = 0;

  BeginParse();
  ResetParser();
  m_buf = m_chars.data();
  m_len = m_idx = 0;
  m_streaming = true;
  int result = ParseRoot();
  m_streaming = false;
  m_buf = nullptr;
  m_len = m_idx = 0;
  m_file.reset();
  m_decoder.reset();
  KwString().swap(m_chars);
  return result;
}

bool KwXmlParserEx::Refill() {
  if (!m_streaming || m_endOfData) return false;
  // Keep the unread characters and up to kKeepChars before them.
  size_t keepFrom = m_idx > kKeepChars ? m_idx - kKeepChars : 0;
  m_chars.erase(0, keepFrom);
  m_idx -= keepFrom;
  size_t before = m_chars.size();
  while (m_chars.size() == before && !m_endOfData) {
    uint32_t got = m_file->Read(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
    m_fileRead += got;
    if (KwProgress* progress = GetProgressObject(); progress && m_fileLength > 0)
      progress->SetRatio(static_cast<double>(m_fileRead) / static_cast<double>(m_fileLength));
    if (got == 0) {
      m_decoder->Finish(m_chars);
      m_endOfData = true;
    } else if (!m_decoder->Feed(m_bytes.data(), got, m_chars)) {
      m_endOfData = true;
    }
  }
  m_buf = m_chars.data();
  m_len = m_chars.size();
  return m_len > m_idx;
}

int64_t KwXmlParserEx::ConsumedChars() const { return m_streaming ? static_cast<int64_t>(m_fileRead) : COXParser::ConsumedChars(); }
int64_t KwXmlParserEx::TotalChars() const { return m_streaming ? static_cast<int64_t>(m_fileLength) : COXParser::TotalChars(); }

// ---- Japanese multibyte pieces -------------------------------------------------------

namespace {

// Bytes a character takes from its first byte on.
size_t MultiByteLength(int kind, uint8_t b) {
  if (kind == kXmlEncodingShiftJis) return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
  if (b == 0x8F) return 3;
  return (b & 0x80) ? 2 : 1;
}


}  // namespace

void KwXmlTextDecoder::DecodeMultiByte(const uint8_t* bytes, size_t count, KwString& out) {
  // Whole characters only; a character cut at the end waits for the next piece.
  m_staging.assign(m_carry.begin(), m_carry.end());
  m_staging.insert(m_staging.end(), bytes, bytes + count);
  m_carry.clear();
  size_t i = 0;
  while (i < m_staging.size()) {
    size_t n = MultiByteLength(m_kind, m_staging[i]);
    if (i + n > m_staging.size()) break;
    i += n;
  }
  m_carry.assign(m_staging.begin() + static_cast<ptrdiff_t>(i), m_staging.end());
  m_staging.resize(i);
  if (m_staging.empty()) return;
  if (m_kind == kXmlEncodingEucJp) {
    std::vector<uint8_t> sjis(m_staging.size() + 4);
    sjis.resize(KwEucToSjis(reinterpret_cast<const char*>(m_staging.data()), m_staging.size(),
                            reinterpret_cast<char*>(sjis.data())));
    m_staging.swap(sjis);
  }
  KwString text;
  KwDecodeCodePage(kCp932, std::string_view(reinterpret_cast<const char*>(m_staging.data()), m_staging.size()), text);
  out += text;
}
