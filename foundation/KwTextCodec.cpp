#include "foundation/KwTextCodec.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "foundation/KwCodePage.h"
#include "foundation/KwCompress.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwTextUtil.h"

namespace {

template <class Char>
std::basic_string<Char> LetterEncode(const uint8_t* bytes, size_t count, int lineWidth) {
  const int64_t n = static_cast<int64_t>(count);
  std::basic_string<Char> out;
  if constexpr (std::is_same_v<Char, char16_t>) {
    out.resize(static_cast<size_t>(KwBinToHexW(bytes, n, nullptr, lineWidth)));
    out.resize(static_cast<size_t>(KwBinToHexW(bytes, n, out.data(), lineWidth)) - 1);
  } else {
    out.resize(static_cast<size_t>(KwBinToHexA(bytes, n, nullptr, lineWidth)));
    out.resize(static_cast<size_t>(KwBinToHexA(bytes, n, out.data(), lineWidth)) - 1);
  }
  return out;
}

std::vector<uint8_t> LetterDecode(KwStringView text) {
  const KwString terminated(text);
  std::vector<uint8_t> out(static_cast<size_t>(KwHexToBin(terminated.c_str(), nullptr)));
  out.resize(static_cast<size_t>(KwHexToBin(terminated.c_str(), out.data())));
  return out;
}

std::vector<uint8_t> Deflate(const uint8_t* bytes, size_t count) {
  std::vector<uint8_t> out(static_cast<size_t>(KwCompressBound(count)));
  out.resize(static_cast<size_t>(KwCompress(out.data(), bytes, count, nullptr)));
  return out;
}

// The plain size is not stored, so a first pass into a guessed room tells the size when
// it did not fit (the memory writer counts every byte it had to drop).
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(std::max<size_t>(in.size() * 4, 4096));
  int status = 0;
  uint64_t size = KwInflateMem(in.data(), in.size(), out.data(), out.size(), nullptr, &status);
  if (status != 0) return {};
  if (size > out.size()) {
    out.resize(static_cast<size_t>(size));
    size = KwInflateMem(in.data(), in.size(), out.data(), out.size(), nullptr, &status);
    if (status != 0) return {};
  }
  out.resize(static_cast<size_t>(size));
  return out;
}

}  // namespace

void KwTextCodec::SetKey(const char16_t* key) {
  if (!key || !*key) {
    m_key.clear();
    m_scramble = 0;
    return;
  }
  m_key = KwStringToSjis(key);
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
