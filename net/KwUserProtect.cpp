#include "net/KwUserProtect.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KwCryptEx.h"
#include "foundation/KwPath.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwXdg.h"

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr char kMagic[4] = {'T', 'R', 'P', '1'};

using Key = std::array<uint8_t, kKeySize>;

bool ReadAllFd(int fd, uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd, out + done, count - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The user's key: read from the key file, or made once (exclusively, so two processes
// never end up with different keys) when there is none.
bool UserKey(Key& key) {
  KwString folder = KwAppConfigFolder(true);
  if (folder.empty()) return false;
  KwAddBackslash(folder);
  const std::string path = KwToNativePath(folder + kKwUserKeyFileName);
  if (path.empty()) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      struct stat st {};
      const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                      (st.st_mode & 077) == 0 && ReadAllFd(fd, key.data(), key.size());
      close(fd);
      return ok;
    }
    // Made beside the key file under a unique name and linked into place only when no key
    // exists: a second process making one at the same time keeps the first key.
    KwReplaceFile fresh(path);
    fresh.SetMode(0600);
    Key bytes{};
    if (!fresh.Open() || RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1 ||
        !fresh.Write(bytes.data(), bytes.size()))
      return false;
    if (!fresh.CommitIfAbsent() && KwGetLastError().code != EEXIST) return false;
  }
  return false;
}

bool Base64Decode(const std::string& text, std::vector<uint8_t>& out) {
  if (text.empty() || text.size() % 4 != 0) return false;
  out.resize(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return false;
  size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<size_t>(n) - padding);
  return true;
}

struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

KwString KwProtectForUser(const KwString& text) {
  Key key;
  if (!UserKey(key)) return KwString();
  std::vector<uint8_t> plain;
  for (char16_t c : text) {
    plain.push_back(static_cast<uint8_t>(c & 0xFF));
    plain.push_back(static_cast<uint8_t>(c >> 8));
  }
  std::vector<uint8_t> out(sizeof(kMagic) + kNonceSize + plain.size() + kTagSize);
  std::memcpy(out.data(), kMagic, sizeof(kMagic));
  uint8_t* nonce = out.data() + sizeof(kMagic);
  uint8_t* body = nonce + kNonceSize;
  if (RAND_bytes(nonce, kNonceSize) != 1) return KwString();
  CipherCtx c;
  int n = 0;
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const uint8_t*>(kMagic), sizeof(kMagic)) != 1 ||
      (!plain.empty() && EVP_EncryptUpdate(c.ctx, body, &n, plain.data(), static_cast<int>(plain.size())) != 1) ||
      EVP_EncryptFinal_ex(c.ctx, body + plain.size(), &n) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) != 1)
    return KwString();
  return KwUtf8ToUtf16(KwBase64Encode(out.data(), out.size()));
}

bool KwUnprotectForUser(const KwString& protectedText, KwString& text) {
  text.clear();
  std::vector<uint8_t> bytes;
  if (!Base64Decode(KwUtf16ToUtf8(protectedText), bytes) || bytes.size() < sizeof(kMagic) + kNonceSize + kTagSize ||
      std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
    return false;
  Key key;
  if (!UserKey(key)) return false;
  const uint8_t* nonce = bytes.data() + sizeof(kMagic);
  const uint8_t* body = nonce + kNonceSize;
  const size_t length = bytes.size() - sizeof(kMagic) - kNonceSize - kTagSize;
  std::vector<uint8_t> plain(length + 16);
  std::vector<uint8_t> tag(body + length, body + length + kTagSize);
  CipherCtx c;
  int n = 0;
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const uint8_t*>(kMagic), sizeof(kMagic)) != 1 ||
      (length > 0 && EVP_DecryptUpdate(c.ctx, plain.data(), &n, body, static_cast<int>(length)) != 1) ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(c.ctx, plain.data() + length, &n) != 1 || length % 2 != 0)
    return false;
  for (size_t i = 0; i + 1 < length; i += 2) text += static_cast<char16_t>(plain[i] | (plain[i + 1] << 8));
  return true;
}
