#include "foundation/KwSha1.h"

#include <openssl/evp.h>

KwSha1::KwSha1() : m_ctx(EVP_MD_CTX_new()) {
  m_ok = m_ctx && EVP_DigestInit_ex(m_ctx, EVP_sha1(), nullptr) == 1;
}

KwSha1::~KwSha1() { EVP_MD_CTX_free(m_ctx); }

void KwSha1::Add(const void* data, size_t length) {
  if (m_ok && length) m_ok = EVP_DigestUpdate(m_ctx, data, length) == 1;
}

bool KwSha1::Finish(uint8_t* out) {
  unsigned int size = 0;
  return m_ok && EVP_DigestFinal_ex(m_ctx, out, &size) == 1 && size == kLength;
}
