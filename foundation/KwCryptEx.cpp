#include "foundation/KwCryptEx.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/KwErrorText.h"
#include "foundation/KwLog.h"
#include "foundation/KwProgress.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwSha1.h"
#include "platform/CFile.h"

void KwRc4::SetKey(const uint8_t* key, size_t length) {
  for (int i = 0; i < 256; ++i) m_s[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (size_t i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + m_s[i] + key[i % length]);
    std::swap(m_s[i], m_s[j]);
  }
  m_i = m_j = 0;
}

void KwRc4::Process(uint8_t* data, size_t length) {
  for (size_t k = 0; k < length; ++k) {
    m_i = static_cast<uint8_t>(m_i + 1);
    m_j = static_cast<uint8_t>(m_j + m_s[m_i]);
    std::swap(m_s[m_i], m_s[m_j]);
    data[k] ^= m_s[static_cast<uint8_t>(m_s[m_i] + m_s[m_j])];
  }
}

// ---------------------------------------------------------------------------------------

KwCryptEx::KwCryptEx() = default;

KwCryptEx::KwCryptEx(const void* passPhrase, size_t length) { Init(passPhrase, length); }

KwCryptEx::~KwCryptEx() { Release(); }

int KwCryptEx::Init(const void* passPhrase, size_t length) {
  KwSha1 hash;
  if (!hash.ok()) {
    FormatError();
    KwLogPrint(u"KwCryptEx::Init CryptCreateHash error=<%s>", m_errorText);
    return 0;
  }
  hash.Add(passPhrase, passPhrase ? length : 0);
  uint8_t digest[kDigestLength];
  if (!hash.Finish(digest)) {
    FormatError();
    KwLogPrint(u"KwCryptEx::Init CryptHashData error=<%s>", m_errorText);
    return 0;
  }
  // A 128-bit RC4 key derived from a SHA-1 hash is the hash's first 16 bytes.
  std::copy_n(digest, kKeyLength, m_key.begin());
  OPENSSL_cleanse(digest, sizeof(digest));
  m_hasKey = true;
  m_messageOpen = false;
  m_errorText.clear();
  return 1;
}

int KwCryptEx::SetScrambleKey(const void* key, size_t length) {
  m_scrambler = std::make_unique<KwScrambler>(key, length, kKwScrambleDirEncode);
  return 1;
}

void KwCryptEx::Release() {
  OPENSSL_cleanse(m_key.data(), m_key.size());
  m_hasKey = false;
  m_messageOpen = false;
  m_errorText.clear();
  m_scrambler.reset();
}

void KwCryptEx::FormatError() { KwGetErrorText(m_errorText, 0); }

bool KwCryptEx::Step(bool, bool final, uint8_t* data, uint32_t length) {
  if (m_hasKey) {
    if (!m_messageOpen) {
      m_rc4.SetKey(m_key.data(), m_key.size());
      m_messageOpen = true;
    }
    m_rc4.Process(data, length);
    if (final) m_messageOpen = false;
    return true;
  }
  if (m_scrambler) {
    m_scrambler->Process(data, length);
    return true;
  }
  m_errorText = u"no key";
  return false;
}

int KwCryptEx::EncryptBlock(int, int final, int, uint8_t* data, uint32_t& length, uint32_t) {
  return Step(true, final != 0, data, length) ? 1 : 0;
}

int KwCryptEx::DecryptBlock(int, int final, int, uint8_t* data, uint32_t& length) {
  return Step(false, final != 0, data, length) ? 1 : 0;
}

uint32_t KwCryptEx::_Encrypt(uint8_t* data, uint32_t length, uint32_t bufferSize) {
  if (EncryptBlock(0, 1, 0, data, length, bufferSize)) return length;
  KwLogPrint(u"KwCryptEx::_Encrypt error=<%s>", m_errorText);
  return 0;
}

uint32_t KwCryptEx::_Decrypt(uint8_t* data, uint32_t length) {
  if (DecryptBlock(0, 1, 0, data, length)) return length;
  KwLogPrint(u"KwCryptEx::_Decrypt error=<%s>", m_errorText);
  return 0;
}

template <class Reader, class Writer>
uint64_t KwCryptEx::Run(bool encrypt, uint64_t amount, Reader read, Writer write, KwProgress* progress, bool fileRun) {
  KwSha1 hash;
  m_messageOpen = false;  // every run is a message of its own
  // The work buffer is made for streamed runs only: most ciphers handle one small block.
  if (m_work.size() < kWorkSize) m_work.resize(kWorkSize);
  uint64_t requested = 0;
  uint64_t written = 0;
  while (requested < amount) {
    const uint32_t ask = static_cast<uint32_t>(std::min<uint64_t>(kBlockSize, amount - requested));
    const bool final = requested + ask == amount;
    const uint32_t n = read(m_work.data(), ask, requested);
    if (n == 0) break;
    if (encrypt) hash.Add(m_work.data(), n);
    if (!Step(encrypt, final, m_work.data(), n)) {
      if (encrypt && !fileRun) KwLogPrint(u"KwCryptEx::Encrypt CryptEncrypt error=<%s>", m_errorText);
      return 0;
    }
    const uint32_t kept = write(m_work.data(), n, written);
    if (!encrypt && (m_hasKey || fileRun)) hash.Add(m_work.data(), kept);
    written += kept;
    requested += ask;
    if (progress) progress->SetPos(static_cast<int64_t>(requested), static_cast<int64_t>(amount));
  }
  hash.Finish(m_digest.data());
  return written;
}

uint64_t KwCryptEx::MemoryRun(bool encrypt, const void* in, uint64_t inLength, void* out, uint64_t capacity,
                              KwProgress* progress) {
  const auto* src = static_cast<const uint8_t*>(in);
  auto* dst = static_cast<uint8_t*>(out);
  return Run(
      encrypt, inLength,
      [&](uint8_t* block, uint32_t ask, uint64_t at) {
        std::memcpy(block, src + at, ask);
        return ask;
      },
      [&](const uint8_t* block, uint32_t n, uint64_t at) {
        // What does not fit is dropped.
        const uint32_t fits = static_cast<uint32_t>(at >= capacity ? 0 : std::min<uint64_t>(n, capacity - at));
        std::memcpy(dst + at, block, fits);
        return fits;
      },
      progress, false);
}

uint64_t KwCryptEx::Encrypt(const void* in, uint64_t inLength, void* out, uint64_t capacity, KwProgress* progress) {
  if (!out || capacity == 0) return inLength;
  if (!in) return 0;
  return MemoryRun(true, in, inLength, out, capacity, progress);
}

uint64_t KwCryptEx::Decrypt(const void* in, uint64_t inLength, void* out, uint64_t capacity, KwProgress* progress) {
  if (!out || capacity == 0 || !in) return 0;
  return MemoryRun(false, in, inLength, out, capacity, progress);
}

namespace {
uint64_t FileAmount(CFile& source, uint64_t limit) {
  const uint64_t length = source.GetLength();
  const uint64_t pos = source.GetPosition();
  const uint64_t rest = length > pos ? length - pos : 0;
  return limit ? std::min(rest, limit) : rest;
}
}  // namespace

uint64_t KwCryptEx::FileRun(bool encrypt, CFile* source, CFile* target, uint64_t limit, KwProgress* progress) {
  if (!source || !target) return 0;
  try {
    return Run(
        encrypt, FileAmount(*source, limit),
        [&](uint8_t* block, uint32_t ask, uint64_t) { return source->Read(block, ask); },
        [&](const uint8_t* block, uint32_t n, uint64_t) {
          target->Write(block, n);
          return n;
        },
        progress, true);
  } catch (const CFileException&) {
    FormatError();
    return 0;
  }
}

uint64_t KwCryptEx::EncryptFile(CFile* source, CFile* target, uint64_t limit, KwProgress* progress) {
  return FileRun(true, source, target, limit, progress);
}

uint64_t KwCryptEx::DecryptFile(CFile* source, CFile* target, uint64_t limit, KwProgress* progress) {
  return FileRun(false, source, target, limit, progress);
}

uint32_t KwCryptEx::DecryptToFile(uint8_t* data, uint32_t length, CFile* target, int final) {
  if (!data || !target || !DecryptBlock(0, final, 0, data, length)) return 0;
  try {
    target->Write(data, length);
  } catch (const CFileException&) {
    FormatError();
    return 0;
  }
  return length;
}

size_t KwCryptEx::EncryptToBase64(const void* in, size_t inLength, KwString& out) {
  out.clear();
  const uint64_t size = Encrypt(in, inLength, nullptr, 0, nullptr);
  if (size == 0) return 0;
  std::vector<uint8_t> cipher(static_cast<size_t>(size) + 4, 0);
  const uint64_t n = Encrypt(in, inLength, cipher.data(), size, nullptr);
  out = KwAsciiToString(KwBase64Encode(cipher.data(), static_cast<size_t>(n)));
  return out.size();
}

std::string KwBase64Encode(const void* bytes, size_t length) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  for (size_t i = 0; i < length; i += 3) {
    const uint32_t rest = static_cast<uint32_t>(std::min<size_t>(3, length - i));
    uint32_t v = static_cast<uint32_t>(p[i]) << 16;
    if (rest > 1) v |= static_cast<uint32_t>(p[i + 1]) << 8;
    if (rest > 2) v |= p[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += rest > 2 ? kAlphabet[v & 63] : '=';
  }
  return out;
}
