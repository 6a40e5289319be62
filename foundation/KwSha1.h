#pragma once
// A SHA-1 digest in progress (FIPS 180-1), for the stored formats that carry one.
#include <cstddef>
#include <cstdint>

typedef struct evp_md_ctx_st EVP_MD_CTX;

class KwSha1 {
 public:
  static constexpr size_t kLength = 20;

  KwSha1();
  ~KwSha1();
  KwSha1(const KwSha1&) = delete;
  KwSha1& operator=(const KwSha1&) = delete;

  void Add(const void* data, size_t length);
  // Writes the 20-byte digest; false when the digest library failed at any step.
  bool Finish(uint8_t* out);
  bool ok() const { return m_ok; }

 private:
  EVP_MD_CTX* m_ctx;
  bool m_ok;
};
