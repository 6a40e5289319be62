#include "foundation/KwCryptEx.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <random>

#include "KwProgressDouble.h"
#include "foundation/KwFile.h"
#include "platform/KwFormat.h"
#include "support/TestSupport.h"

namespace {

std::string Bytes(size_t n, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

std::string Cipher(KwCryptEx& crypt, bool encrypt, const std::string& in, size_t capacity = 0) {
  std::string out(capacity ? capacity : in.size(), '\0');
  const uint64_t n = encrypt ? crypt.Encrypt(in.data(), in.size(), out.data(), out.size(), nullptr)
                             : crypt.Decrypt(in.data(), in.size(), out.data(), out.size(), nullptr);
  out.resize(n);
  return out;
}

const std::string kPhrase = "a pass phrase";

}  // namespace

TEST(KwRc4, MatchesTheKnownVector) {
  // The classic test vector: key "Key", plain text "Plaintext".
  KwRc4 rc4;
  rc4.SetKey(reinterpret_cast<const uint8_t*>("Key"), 3);
  std::string data = "Plaintext";
  rc4.Process(reinterpret_cast<uint8_t*>(data.data()), data.size());
  EXPECT_EQ(KwBase64Encode(data.data(), data.size()), "u/MW6NlArwrT");  // BB F3 16 E8 D9 40 AF 0A D3
}

TEST(KwCryptEx, RoundTripsWithTheSameDigestOnBothSides) {
  const std::string plain = Bytes(200000);
  KwCryptEx sender(kPhrase.data(), kPhrase.size());
  KwCryptEx receiver(kPhrase.data(), kPhrase.size());
  const std::string cipher = Cipher(sender, true, plain);
  EXPECT_NE(cipher, plain);
  EXPECT_EQ(Cipher(sender, true, plain), cipher);  // every run starts the key stream afresh
  EXPECT_EQ(Cipher(receiver, false, cipher), plain);
  EXPECT_EQ(sender.GetDigest(), receiver.GetDigest());

  std::array<uint8_t, 20> sha{};
  unsigned int size = 0;
  EVP_Digest(plain.data(), plain.size(), sha.data(), &size, EVP_sha1(), nullptr);
  EXPECT_EQ(sender.GetDigest(), sha);
}

TEST(KwCryptEx, SizesAndCapacities) {
  KwCryptEx crypt(kPhrase.data(), kPhrase.size());
  const std::string plain = Bytes(1000);
  EXPECT_EQ(crypt.Encrypt(plain.data(), plain.size(), nullptr, 0, nullptr), 1000u);
  const std::string cipher = Cipher(crypt, true, plain);
  EXPECT_EQ(Cipher(crypt, false, cipher, 10), plain.substr(0, 10));
  EXPECT_EQ(crypt.Decrypt(cipher.data(), cipher.size(), nullptr, 0, nullptr), 0u);

  KwCryptEx none;
  std::string out(10, '\0');
  EXPECT_EQ(none.Encrypt(plain.data(), 10, out.data(), 10, nullptr), 0u);

  // Exactly one block is one message: the same as a single-block call.
  const std::string block = Bytes(KwCryptEx::kBlockSize);
  std::string single = block;
  ASSERT_EQ(crypt._Encrypt(reinterpret_cast<uint8_t*>(single.data()), KwCryptEx::kBlockSize, KwCryptEx::kBlockSize),
            KwCryptEx::kBlockSize);
  EXPECT_EQ(Cipher(crypt, true, block), single);
}

TEST(KwCryptEx, ScramblerKeyStreamRunsOnAcrossRuns) {
  KwCryptEx crypt;
  crypt.SetScrambleKey("key", 3);
  const std::string plain = Bytes(5000);
  const std::string first = Cipher(crypt, true, plain);
  const std::string second = Cipher(crypt, true, plain);
  EXPECT_NE(first, plain);
  EXPECT_NE(first, second);
  KwCryptEx back;
  back.SetScrambleKey("key", 3);
  EXPECT_EQ(Cipher(back, false, first), plain);
}

TEST(KwCryptEx, FileRunsStopAtTheLimitOrTheEnd) {
  const std::string plain = Bytes(150000);
  KwCryptEx crypt(kPhrase.data(), kPhrase.size());
  KwMemFile source(true), cipher(true), back(true);
  source.Write(plain.data(), static_cast<uint32_t>(plain.size()));
  source.Seek(100, CFile::begin);
  KwProgressDouble progress;
  EXPECT_EQ(crypt.EncryptFile(&source, &cipher, 1 << 30, &progress), plain.size() - 100);
  EXPECT_DOUBLE_EQ(progress.ratios.back(), 1.0);
  cipher.SeekToBegin();
  EXPECT_EQ(crypt.DecryptFile(&cipher, &back, 0, nullptr), plain.size() - 100);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetBuffer()), plain.size() - 100), plain.substr(100));
  EXPECT_EQ(crypt.EncryptFile(nullptr, &cipher, 0, nullptr), 0u);

  // Deciphering in pieces gives the same bytes when the last piece carries the final flag.
  std::string memoryCipher = Cipher(crypt, true, plain);
  KwMemFile pieces(true);
  EXPECT_EQ(crypt.DecryptToFile(reinterpret_cast<uint8_t*>(memoryCipher.data()), 1000, &pieces, 0), 1000u);
  EXPECT_EQ(crypt.DecryptToFile(reinterpret_cast<uint8_t*>(memoryCipher.data()) + 1000,
                                static_cast<uint32_t>(plain.size() - 1000), &pieces, 1),
            plain.size() - 1000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pieces.GetBuffer()), plain.size()), plain);
}

TEST(KwCryptEx, Base64OfTheCipher) {
  EXPECT_EQ(KwBase64Encode("", 0), "");
  EXPECT_EQ(KwBase64Encode("f", 1), "Zg==");
  EXPECT_EQ(KwBase64Encode("fo", 2), "Zm8=");
  EXPECT_EQ(KwBase64Encode("foobar", 6), "Zm9vYmFy");
  KwCryptEx crypt(kPhrase.data(), kPhrase.size());
  KwString text;
  EXPECT_EQ(crypt.EncryptToBase64("hello", 5, text), 8u);
  const std::string cipher = Cipher(crypt, true, "hello");
  EXPECT_EQ(text, KwAsciiToString(KwBase64Encode(cipher.data(), cipher.size())));
}

TEST(KwCryptEx, CipherEqualsOpensslRc4WithTheDerivedKey) {
  if (std::system("openssl enc -rc4 -K 00112233445566778899aabbccddeeff -nosalt -provider legacy -provider default "
                  "-in /dev/null >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "openssl with the legacy provider is not available";
  trh_test::TempDir dir;
  const std::string plain = Bytes(300000, 3);
  trh_test::WriteFileBytes(dir / "plain.bin", plain);
  std::array<uint8_t, 20> sha{};
  unsigned int size = 0;
  EVP_Digest(kPhrase.data(), kPhrase.size(), sha.data(), &size, EVP_sha1(), nullptr);
  std::string hex;
  for (size_t i = 0; i < KwCryptEx::kKeyLength; ++i) hex += KwFormatA("%02x", sha[i]);
  const std::string p = dir.path().string();
  ASSERT_EQ(std::system(("openssl enc -rc4 -K " + hex + " -nosalt -provider legacy -provider default -in " + p +
                         "/plain.bin -out " + p + "/theirs.bin")
                            .c_str()),
            0);
  KwCryptEx crypt(kPhrase.data(), kPhrase.size());
  EXPECT_EQ(Cipher(crypt, true, plain), trh_test::ReadFileBytes(dir / "theirs.bin"));
}
