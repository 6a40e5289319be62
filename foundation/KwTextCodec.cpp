#include "foundation/KwTextCodec.h"

#include <zlib.h>

#include <cstring>

#include "foundation/KwScrambler.h"

namespace {

// Letter text as the program writes it everywhere: "A" + high half, "A" + low half, CR LF
// once a line holds `lineWidth` letters and after a last non-empty line.
template <class Char>
std::basic_string<Char> LetterEncode(const uint8_t* bytes, size_t count, int lineWidth) {
  std::basic_string<Char> out;
  out.reserve(count * 2 + (lineWidth > 0 ? (count * 2 / static_cast<size_t>(lineWidth) + 1) * 2 : 0));
  int line = 0;
  for (size_t i = 0; i < count; ++i) {
    out.push_back(static_cast<Char>('A' + (bytes[i] >> 4)));
    out.push_back(static_cast<Char>('A' + (bytes[i] & 15)));
    line += 2;
    if (lineWidth > 0 && line >= lineWidth) {
      out.push_back(Char('\r'));
      out.push_back(Char('\n'));
      line = 0;
    }
  }
  if (lineWidth > 0 && line > 0) {
    out.push_back(Char('\r'));
    out.push_back(Char('\n'));
  }
  return out;
}

// Letters "A" to "P" in pairs; everything else is passed over, an unpaired last letter dropped.
std::vector<uint8_t> LetterDecode(KwStringView text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  int high = -1;
  for (char16_t c : text) {
    if (c < u'A' || c > u'P') continue;
    const int v = c - u'A';
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

// A plain zlib stream (RFC 1950) at the default level; the output is sized with
// compressBound so it always fits.
std::vector<uint8_t> Deflate(const uint8_t* bytes, size_t count) {
  uLongf size = compressBound(static_cast<uLong>(count));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes, static_cast<uLong>(count), Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  out.resize(size);
  return out;
}

// Inflates one complete zlib stream; an incomplete or damaged stream gives nothing.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  std::vector<uint8_t> out;
  uint8_t chunk[4096];
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  int status = Z_OK;
  while (status == Z_OK) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    status = inflate(&zs, Z_NO_FLUSH);
    if (status == Z_OK || status == Z_STREAM_END) out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    if (status == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) status = Z_BUF_ERROR;
  }
  inflateEnd(&zs);
  if (status != Z_STREAM_END) return {};
  return out;
}

// The key's bytes in the multibyte code page. Keys are ASCII pass phrases in practice;
// characters outside ASCII are kept as their UTF-8 bytes.
std::string KeyBytes(KwStringView key) { return KwUtf16ToUtf8(key); }

}  // namespace

void KwTextCodec::SetKey(const char16_t* key) {
  if (!key || !*key) {
    m_key.clear();
    m_scramble = 0;
    return;
  }
  m_key = KeyBytes(key);
  m_scramble = 1;
}

std::vector<uint8_t> KwTextCodec::Prepare(const void* bytes, int64_t count) const {
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::vector<uint8_t> data = m_compress ? Deflate(p, static_cast<size_t>(count))
                                         : std::vector<uint8_t>(p, p + count);
  if (m_scramble) KwScrambleBytes(data.data(), data.size(), m_key);
  return data;
}

KwString KwTextCodec::EncodeW(const void* bytes, int64_t count, int lineWidth) const {
  if (!bytes || count <= 0) return {};
  const auto data = Prepare(bytes, count);
  return LetterEncode<char16_t>(data.data(), data.size(), lineWidth);
}

std::string KwTextCodec::EncodeA(const void* bytes, int64_t count, int lineWidth) const {
  if (!bytes || count <= 0) return {};
  const auto data = Prepare(bytes, count);
  return LetterEncode<char>(data.data(), data.size(), lineWidth);
}

bool KwTextCodec::EncodeToString(const void* bytes, int64_t count, KwString& out, int lineWidth) const {
  KwString text = EncodeW(bytes, count, lineWidth);
  if (text.empty()) return false;
  out = std::move(text);
  return true;
}

std::string KwTextCodec::Utf16LeBytes(KwStringView text) {
  std::string le(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    le[2 * i] = static_cast<char>(text[i] & 0xFF);
    le[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return le;
}

std::vector<uint8_t> KwTextCodec::Decode(KwStringView text) const {
  std::vector<uint8_t> data = LetterDecode(text);
  if (data.empty()) return {};
  if (m_scramble) KwUnscrambleBytes(data.data(), data.size(), m_key);
  if (m_compress) return Inflate(data);
  return data;
}

void KwEncodeKeyed(KwString& out, const char16_t* text, const char* key) {
  out.clear();
  if (!text || !key) return;
  const KwStringView view(text, std::char_traits<char16_t>::length(text) + 1);  // with its terminator
  std::string bytes = KwTextCodec::Utf16LeBytes(view);
  KwScrambleBytes(bytes.data(), bytes.size(), key, std::strlen(key));
  out = LetterEncode<char16_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
}

void KwDecodeKeyed(KwString& out, const char16_t* text, const char* key) {
  out.clear();
  if (!text || !key) return;
  std::vector<uint8_t> bytes = LetterDecode(text);
  if (bytes.empty()) return;
  KwUnscrambleBytes(bytes.data(), bytes.size(), key, std::strlen(key));
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (c == 0) break;
    out.push_back(c);
  }
}
