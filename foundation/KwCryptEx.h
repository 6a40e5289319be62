#pragma once
// Enciphers and deciphers memory blocks and files with a key derived from a pass phrase,
// and keeps the SHA-1 digest of the plain data of its last run. Two back ends: RC4 keyed
// with the first 16 bytes of the SHA-1 of the pass phrase (the stored cache and model
// formats depend on exactly this), or the program's key-stream scrambler when a caller
// asks for it. Each multi-block run is one RC4 message; every run starts the key stream
// afresh. Pass phrases are the callers' business.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/KwString.h"

class CFile;
class KwProgress;
class KwScrambler;

// RC4 as the stored formats use it (128-bit key).
class KwRc4 {
 public:
  void SetKey(const uint8_t* key, size_t length);
  void Process(uint8_t* data, size_t length);

 private:
  std::array<uint8_t, 256> m_s{};
  uint8_t m_i = 0;
  uint8_t m_j = 0;
};

class KwCryptEx {
 public:
  static constexpr uint32_t kBlockSize = 65536;
  static constexpr uint32_t kWorkSize = 65536 + 4096;
  static constexpr size_t kKeyLength = 16;
  static constexpr size_t kDigestLength = 20;

  KwCryptEx();
  KwCryptEx(const void* passPhrase, size_t length);
  ~KwCryptEx();
  KwCryptEx(const KwCryptEx&) = delete;
  KwCryptEx& operator=(const KwCryptEx&) = delete;

  // Derives the RC4 key from the raw bytes of the pass phrase (callers holding text pass
  // its UTF-16LE code units or single-byte text). 1 on success.
  int Init(const void* passPhrase, size_t length);
  // Uses the key-stream scrambler keyed with these bytes instead. Returns 1.
  int SetScrambleKey(const void* key, size_t length);
  void Release();
  // Sets the error text from the calling thread's last system error.
  void FormatError();

  // One block in place through the back end in force; nonzero on success. After a block
  // with `final` set the next block starts a new RC4 message.
  int EncryptBlock(int hash, int final, int flags, uint8_t* data, uint32_t& length, uint32_t bufferSize);
  int DecryptBlock(int hash, int final, int flags, uint8_t* data, uint32_t& length);
  // One complete message in place: the length, or 0 on failure.
  uint32_t _Encrypt(uint8_t* data, uint32_t length, uint32_t bufferSize);
  uint32_t _Decrypt(uint8_t* data, uint32_t length);

  // Bytes written to out (what does not fit is dropped). Encrypt with no out buffer or a
  // capacity of 0 returns the size the output would have and changes nothing.
  uint64_t Encrypt(const void* in, uint64_t inLength, void* out, uint64_t capacity, KwProgress* progress);
  uint64_t Decrypt(const void* in, uint64_t inLength, void* out, uint64_t capacity, KwProgress* progress);
  // From the source's position to its end (or `limit` bytes when not 0); bytes written.
  uint64_t EncryptFile(CFile* source, CFile* target, uint64_t limit, KwProgress* progress);
  uint64_t DecryptFile(CFile* source, CFile* target, uint64_t limit, KwProgress* progress);
  // Deciphers one block in place and writes it; the caller sets `final` on the last piece.
  uint32_t DecryptToFile(uint8_t* data, uint32_t length, CFile* target, int final);
  // Encrypts and writes standard Base64 ("=" padding, no line breaks); the text's length.
  size_t EncryptToBase64(const void* in, size_t inLength, KwString& out);

  const std::array<uint8_t, kDigestLength>& GetDigest() const { return m_digest; }
  const KwString& GetErrorText() const { return m_errorText; }
  bool HasKey() const { return m_hasKey; }

 private:
  bool Step(bool encrypt, bool final, uint8_t* data, uint32_t length);
  uint64_t MemoryRun(bool encrypt, const void* in, uint64_t inLength, void* out, uint64_t capacity,
                     KwProgress* progress);
  uint64_t FileRun(bool encrypt, CFile* source, CFile* target, uint64_t limit, KwProgress* progress);
  template <class Reader, class Writer>
  uint64_t Run(bool encrypt, uint64_t amount, Reader read, Writer write, KwProgress* progress, bool fileRun);

  std::array<uint8_t, kDigestLength> m_digest{};
  bool m_hasKey = false;
  std::array<uint8_t, kKeyLength> m_key{};
  KwRc4 m_rc4;
  bool m_messageOpen = false;
  KwString m_errorText;
  std::vector<uint8_t> m_work;
  std::unique_ptr<KwScrambler> m_scrambler;
};

// Standard Base64 (RFC 4648, "=" padding, no line breaks).
std::string KwBase64Encode(const void* bytes, size_t length);
