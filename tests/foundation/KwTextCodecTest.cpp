#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/KwScrambler.h"
#include "foundation/KwTextCodec.h"

namespace {

std::vector<uint8_t> Sample(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7) % 13);  // compresses well
  return v;
}

// Stands in for the file classes: the codec needs only their Write.
struct RecordingFile {
  std::string bytes;
  void Write(const void* p, uint32_t n) { bytes.append(static_cast<const char*>(p), n); }
};

}  // namespace

TEST(KwTextCodec, PlainCodecWritesTheLetterText) {
  const uint8_t bytes[] = {0x00, 0xFF, 0x4A};
  KwTextCodec codec;
  EXPECT_EQ(codec.EncodeW(bytes, 3, 0), u"AAPPEK");
  EXPECT_EQ(codec.EncodeA(bytes, 3, 0), "AAPPEK");
  EXPECT_EQ(codec.EncodeW(bytes, 3, 4), u"AAPP\r\nEK\r\n");
  EXPECT_EQ(codec.EncodeW(bytes, 3, 3), u"AAPP\r\nEK\r\n") << "the break follows a whole byte";
  EXPECT_EQ(codec.EncodeW(nullptr, 3, 0), u"");
  EXPECT_EQ(codec.EncodeW(bytes, 0, 0), u"");
  EXPECT_TRUE(codec.Decode(u"").empty());
  EXPECT_EQ(codec.Decode(u"AA\r\nPP"), (std::vector<uint8_t>{0x00, 0xFF}));
  EXPECT_EQ(codec.Decode(u"AAP"), (std::vector<uint8_t>{0x00})) << "an unpaired letter is dropped";
  EXPECT_EQ(codec.Decode(u"aAxA"), (std::vector<uint8_t>{0x00})) << "other characters are passed over";
}

TEST(KwTextCodec, RoundTripsWithEveryCombinationOfStages) {
  const auto data = Sample(10000);
  for (int compress : {0, 1}) {
    for (const char16_t* key : {static_cast<const char16_t*>(nullptr), u"secret"}) {
      KwTextCodec codec;
      codec.m_compress = compress;
      codec.SetKey(key);
      const KwString text = codec.EncodeW(data.data(), static_cast<int64_t>(data.size()), 76);
      EXPECT_EQ(codec.Decode(text), data) << compress << (key ? " keyed" : "");
      if (compress) {
        EXPECT_LT(text.size(), data.size());
      }
      KwTextCodec again;
      again.m_compress = compress;
      again.SetKey(key);
      EXPECT_EQ(again.EncodeW(data.data(), static_cast<int64_t>(data.size()), 76), text) << "deterministic";
    }
  }
}

TEST(KwTextCodec, ScramblingUsesTheKeyStreamFromItsStart) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  KwTextCodec codec;
  codec.SetKey(u"k");
  EXPECT_EQ(codec.m_scramble, 1);
  std::vector<uint8_t> expected(bytes, bytes + 4);
  KwScrambleBytes(expected.data(), expected.size(), "k");
  KwTextCodec plain;
  EXPECT_EQ(codec.EncodeW(bytes, 4, 0), plain.EncodeW(expected.data(), 4, 0));
  codec.SetKey(u"");
  EXPECT_EQ(codec.m_scramble, 0);
  EXPECT_TRUE(codec.Key().empty());
}

TEST(KwTextCodec, DamagedCompressedTextDecodesToNothing) {
  const auto data = Sample(100);
  KwTextCodec codec;
  codec.m_compress = 1;
  KwString text = codec.EncodeW(data.data(), 100, 0);
  text.resize(text.size() - 8);
  EXPECT_TRUE(codec.Decode(text).empty());
  EXPECT_TRUE(codec.Decode(u"PPPPPPPP").empty());
}

TEST(KwTextCodec, EncodesIntoStringsAndFiles) {
  const uint8_t bytes[] = {0x4A};
  KwTextCodec codec;
  KwString out = u"keep";
  EXPECT_FALSE(codec.EncodeToString(bytes, 0, out, 0));
  EXPECT_EQ(out, u"keep");
  EXPECT_TRUE(codec.EncodeToString(bytes, 1, out, 0));
  EXPECT_EQ(out, u"EK");

  RecordingFile file;
  EXPECT_TRUE(codec.EncodeToFileA(bytes, 1, file, 0));
  EXPECT_TRUE(codec.EncodeToFileW(bytes, 1, file, 0));
  EXPECT_FALSE(codec.EncodeToFileW(bytes, 0, file, 0));
  EXPECT_EQ(file.bytes, std::string("EKE\0K\0", 6));
}

TEST(KwTextCodec, KeyedTextRoundTripsWithItsTerminator) {
  KwString out;
  KwEncodeKeyed(out, u"", "pass");
  EXPECT_EQ(out.size(), 4u) << "the terminating zero is encoded";
  KwEncodeKeyed(out, u"日本 text", "@pass@");
  EXPECT_EQ(out.size(), (7u + 1) * 4);
  EXPECT_EQ(out.find_first_not_of(u"ABCDEFGHIJKLMNOP"), KwString::npos);
  KwString back;
  KwDecodeKeyed(back, out.c_str(), "@pass@");
  EXPECT_EQ(back, u"日本 text");
  KwEncodeKeyed(out, nullptr, "k");
  EXPECT_TRUE(out.empty());
  KwDecodeKeyed(back, u"xyz", "k");
  EXPECT_TRUE(back.empty());
}
