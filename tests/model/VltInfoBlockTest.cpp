#include <gtest/gtest.h>

#include <set>

#include "foundation/KwFile.h"
#include "foundation/KwScrambler.h"
#include "model/ModelTestUtil.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"

using namespace model_test;

namespace {

// A block written as the application writes it (application id "TrHound").
class InfoBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { VltSetInfoBlockAppId(u"TrHound"); }
  std::vector<uint8_t> Written(const VltInfoBlock& block) {
    KwMemFile file;
    EXPECT_EQ(block.Write(&file), 1);
    return Bytes(file);
  }
  Runtime m_runtime;
};

}  // namespace

TEST(VltFrameRecords, DirectoryEntriesAndStampHaveTheirFileLayouts) {
  _FILEPTR e;
  e.count = -2;
  e.size = 0x0102030405060708;
  e.offset = -3;
  KwBinaryWriter out;
  e.Write(out);
  const std::vector<uint8_t> b = out.Buffer();
  ASSERT_EQ(b.size(), _FILEPTR::kSize);
  EXPECT_EQ(U32At(b, 0), 0xFFFFFFFEu);
  EXPECT_EQ(U32At(b, 4), 0u);
  EXPECT_EQ(U64At(b, 8), 0x0102030405060708u);
  EXPECT_EQ(U64At(b, 16), uint64_t(-3));

  _FILEPTR_S s;
  s.size = -5;
  s.count = 7;
  s.offset = 0x1122334455;
  KwBinaryWriter outS;
  s.Write(outS);
  const std::vector<uint8_t> bs = outS.Buffer();
  ASSERT_EQ(bs.size(), _FILEPTR_S::kSize);
  EXPECT_EQ(U32At(bs, 0), uint32_t(-5));
  EXPECT_EQ(U32At(bs, 4), 7u);
  EXPECT_EQ(U64At(bs, 8), 0x1122334455u);
  const _FILEPTR wide = s.ToFilePtr();
  EXPECT_EQ(wide.size, -5);  // widened with its sign
  EXPECT_EQ(wide.count, 7);
  EXPECT_EQ(wide.offset, 0x1122334455);

  FileStamp stamp{1, 2, 3, 4, 0xA0B0C0D0};
  KwBinaryWriter outStamp;
  stamp.Write(outStamp);
  EXPECT_EQ(outStamp.Buffer(), (std::vector<uint8_t>{1, 2, 3, 4, 0xD0, 0xC0, 0xB0, 0xA0}));
}

TEST(VltFrameRecords, StampsOrderByBytesThenNumberUnsigned) {
  EXPECT_EQ(FileStamp::Compare({1, 0, 0, 0, 9}, {1, 0, 0, 0, 9}), 0);
  EXPECT_EQ(FileStamp::Compare({1, 0, 0, 0, 9}, {2, 0, 0, 0, 0}), -1);
  EXPECT_EQ(FileStamp::Compare({0, 0, 0, 200, 0}, {0, 0, 0, 100, 5}), 1);
  EXPECT_EQ(FileStamp::Compare({0, 0, 0, 0, 0x80000000u}, {0, 0, 0, 0, 1}), 1);
}

TEST_F(InfoBlockTest, LayerBlockIs986BytesWithEntries0_1_10_18AndItsChecksum) {
  const std::vector<uint8_t> b = Written(VltInfoBlock(VltInfoBlock::kKindLayer));
  ASSERT_EQ(b.size(), 986u + 8u);
  EXPECT_EQ(U32At(b, 0), 96u);
  EXPECT_EQ(U32At(b, 4), 2u);
  EXPECT_EQ(U32At(b, 8), 1792u);
  EXPECT_EQ(U32At(b, 12), 32u);
  EXPECT_EQ(U32At(b, 16), 986u);
  for (size_t i = 20; i < 96; ++i) EXPECT_EQ(b[i], 0) << i;

  std::set<int> present;
  for (int i = 0; i < 32; ++i) {
    const size_t at = 96 + size_t(i) * 24;
    if (U32At(b, at) != 0 || U64At(b, at + 8) != 0) present.insert(i);
  }
  EXPECT_EQ(present, (std::set<int>{0, 1, 10, 18}));
  // Entry 10: the application id, 7 units at 864 + 64 + 8 (head, directory, values, stamp).
  EXPECT_EQ(U32At(b, 96 + 10 * 24), 7u);
  EXPECT_EQ(U64At(b, 96 + 10 * 24 + 8), 18u);
  EXPECT_EQ(U64At(b, 96 + 10 * 24 + 16), 936u);
  EXPECT_EQ(U32At(b, 936), 7u);
  EXPECT_EQ(b[940], 'T');
  EXPECT_EQ(U64At(b, 96 + 18 * 24 + 16), 954u);  // the reserved values close the block

  uint64_t sum = 0;
  for (size_t i = 0; i < 986; ++i) sum += b[i] & 0xE7;
  EXPECT_EQ(U64At(b, 986), sum);

  ByteFile file(b);
  VltInfoBlock read;
  int32_t error = 0;
  ASSERT_EQ(read.Read(&file, &error), 1);
  EXPECT_EQ(read.GetKind(), 2u);
  EXPECT_EQ(read.GetFormat(), 1792u);
  EXPECT_EQ(read.GetText(0), u"TrHound");
  EXPECT_EQ(file.GetPosition(), b.size());
}

TEST_F(InfoBlockTest, EveryFieldAndThePasswordRoundTripAndThePasswordIsNotStoredInClear) {
  VltInfoBlock block(VltInfoBlock::kKindProject);
  block.SetPassword(u"Secret地図");
  for (int i = 1; i < 8; ++i) {
    if (i != VltInfoBlock::kTextPassword) block.SetText(i, KwString(u"text") + char16_t(u'0' + i));
  }
  for (int i = 0; i < 16; ++i) block.Values()[size_t(i)] = -i * 1000;
  block.SetStamp({7, 1, 2, 3, 4567});
  block.Reserved() = {1, 0xFFFFFFFFFFFFFFFFull, 3, 4};

  KwMemFile file;
  file.Write("0123456789", 10);  // the frame starts at a base position, not at 0
  ASSERT_EQ(block.Write(&file), 1);
  const std::vector<uint8_t> b = Bytes(file);
  const std::u16string_view needle = u"Secret";
  const auto* raw = reinterpret_cast<const char*>(b.data());
  EXPECT_EQ(std::string_view(raw, b.size())
                .find(std::string_view(reinterpret_cast<const char*>(needle.data()), needle.size() * 2)),
            std::string_view::npos);

  file.Seek(10, CFile::begin);
  VltInfoBlock read;
  ASSERT_EQ(read.Read(&file), 1);
  EXPECT_EQ(read.GetKind(), 1u);
  EXPECT_EQ(read.GetPassword(), u"Secret地図");
  for (int i = 1; i < 8; ++i) {
    if (i != VltInfoBlock::kTextPassword) {
      EXPECT_EQ(read.GetText(i), KwString(u"text") + char16_t(u'0' + i));
    }
  }
  EXPECT_EQ(read.GetValues(), block.GetValues());
  EXPECT_EQ(read.GetStamp(), block.GetStamp());
  EXPECT_EQ(read.GetReserved(), block.GetReserved());
}

TEST_F(InfoBlockTest, ValuesMarkedUnsetReadAsZero) {
  VltInfoBlock block(VltInfoBlock::kKindLayer);
  block.Values().fill(int32_t(0xCCCCCCCC));
  block.Values()[5] = 5;
  const std::vector<uint8_t> b = Written(block);
  ByteFile file(b);
  VltInfoBlock read;
  ASSERT_EQ(read.Read(&file), 1);
  for (int32_t v : read.GetValues()) EXPECT_EQ(v, 0);
}

TEST_F(InfoBlockTest, AChangedByteGives1006AndLeavesTheCorruptFlagUnlessOnlyBits3And4Changed) {
  const std::vector<uint8_t> good = Written(VltInfoBlock(VltInfoBlock::kKindLayer));
  struct Case {
    size_t at;
    uint8_t xorMask;
    int result;
  } cases[] = {{985, 0x01, 0}, {940, 0x20, 0}, {20, 0x80, 0}, {985, 0x18, 1}, {940, 0x08, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    b[c.at] ^= c.xorMask;
    ByteFile file(b);
    VltInfoBlock read;
    int32_t error = 0;
    KwClearLastError();
    EXPECT_EQ(read.Read(&file, &error), c.result) << c.at;
    if (c.result == 0) {
      EXPECT_EQ(error, kVltErrChecksum);
      EXPECT_EQ(read.GetCorrupt(), 1);
      EXPECT_EQ(read.GetKind(), 0u);  // defaults restored
      EXPECT_EQ(KwGetLastError().status, kVltErrChecksum);
    }
  }
}

TEST_F(InfoBlockTest, BrokenHeadsTruncationsAndOversizedTotalsAreRefusedWithoutReadingPastTheData) {
  const std::vector<uint8_t> good = Written(VltInfoBlock(VltInfoBlock::kKindLayer));
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int32_t error;
  } cases[] = {
      {"total 96", 16, 96, kVltErrBroken},
      {"total 0", 16, 0, kVltErrBroken},
      {"head size", 0, 95, kVltErrBroken},
      {"total past the end", 16, 987, kVltErrReadFailed},
      {"huge total", 16, 0xFFFFFF00u, kVltErrReadFailed},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    PutU32(b, c.at, c.value);
    ByteFile file(b);
    VltInfoBlock read;
    int32_t error = 0;
    EXPECT_EQ(read.Read(&file, &error), 0) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  for (size_t length = 0; length < good.size(); ++length) {
    ByteFile file(std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(length)));
    VltInfoBlock read;
    int32_t error = 0;
    EXPECT_EQ(read.Read(&file, &error), 0) << length;
    EXPECT_EQ(error, kVltErrReadFailed) << length;
  }
}

TEST_F(InfoBlockTest, ABlockWithAWrongEntryCountFailsToParseWith1003) {
  std::vector<uint8_t> b = Written(VltInfoBlock(VltInfoBlock::kKindLayer));
  // Change the entry count and keep the checksum right.
  PutU32(b, 12, 33);
  uint64_t sum = 0;
  for (size_t i = 0; i < 986; ++i) sum += b[i] & 0xE7;
  for (int i = 0; i < 8; ++i) b[986 + size_t(i)] = uint8_t(sum >> (8 * i));
  ByteFile file(b);
  VltInfoBlock read;
  int32_t error = 0;
  EXPECT_EQ(read.Read(&file, &error), 0);
  EXPECT_EQ(error, kVltErrBroken);
}

namespace {

// An older-form block as older writers laid it out: head, 32 compact entries, the values,
// the application id and the password scrambled with the older key.
std::vector<uint8_t> OlderBlock(uint32_t kind) {
  KwMemFile body;
  std::array<_FILEPTR_S, 32> dir{};
  KwBinaryWriter zeros;
  zeros.WriteZeros(96 + 512);
  VltWriteBuffer(body, zeros);
  int32_t values[16] = {42};
  WriteSectionV6(body, dir[0], values, 4, 16, 0, 0);
  WriteSectionStringV6(body, dir[10], u"Vlt6App", 0, 0);
  const int64_t at = int64_t(body.GetPosition());
  KwBinaryWriter pw;
  pw.WriteI32(2);
  pw.WriteU16(u'p');
  pw.WriteU16(u'w');
  std::vector<uint8_t> pwBytes = pw.TakeBuffer();
  KwScrambleBytes(pwBytes.data() + 4, 4, kVltSectionKeyV6);
  body.Write(pwBytes.data(), uint32_t(pwBytes.size()));
  dir[14].count = 2;
  dir[14].size = 8;
  dir[14].offset = at;
  const uint32_t total = uint32_t(body.GetLength());
  KwBinaryWriter head;
  head.WriteU32(96);
  head.WriteU32(kind);
  head.WriteU32(1538);
  head.WriteU32(32);
  head.WriteU32(total);
  head.WriteZeros(76);
  for (const auto& e : dir) e.Write(head);
  body.Seek(0, CFile::begin);
  VltWriteBuffer(body, head);
  std::vector<uint8_t> b = Bytes(body);
  const uint64_t sum = VltInfoBlock::Checksum(b.data(), b.size());
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(sum >> (8 * i)));
  return b;
}

}  // namespace

TEST_F(InfoBlockTest, AnOlderFormBlockIsRejectedByFormatAndAcceptedByTheOlderReader) {
  const std::vector<uint8_t> b = OlderBlock(VltInfoBlock::kKindDatabase);
  {
    ByteFile file(b);
    VltInfoBlock current;
    const int ok = current.Read(&file);
    // Either the checksum passes and the format gives it away, or the parse fails.
    EXPECT_TRUE(ok == 0 || current.GetFormat() == 1538);
  }
  ByteFile file(b);
  VltInfoBlock any;
  int32_t error = 0;
  ASSERT_EQ(VltReadInfoBlockAny(file, VltInfoBlock::kKindDatabase, any, &error), kVltFrameOlder);
  EXPECT_EQ(error, kVltErrOtherKind);
  EXPECT_EQ(any.GetFormat(), 1538u);
  EXPECT_EQ(any.GetText(0), u"Vlt6App");
  EXPECT_EQ(any.GetPassword(), u"pw");
  EXPECT_EQ(any.GetValues()[0], 42);
  EXPECT_EQ(file.GetPosition(), b.size());
}

TEST_F(InfoBlockTest, TheFrameReaderTakesItsOwnKindOnlyAndGoesBackToTheBase) {
  KwMemFile file;
  file.Write("xyz", 3);
  VltInfoBlock(VltInfoBlock::kKindLayer).Write(&file);
  file.Seek(3, CFile::begin);
  VltInfoBlock block;
  int32_t error = 0;
  EXPECT_EQ(VltReadInfoBlockAny(file, VltInfoBlock::kKindDatabase, block, &error), kVltFrameNone);
  EXPECT_EQ(error, kVltErrOtherKind);
  EXPECT_EQ(file.GetPosition(), 3u);
  EXPECT_EQ(VltReadInfoBlockAny(file, VltInfoBlock::kKindLayer, block, &error), kVltFrameCurrent);
}

TEST(VltInfoBlockDefaults, WithoutStartUpTheApplicationIdIsTheLibraryDefault) {
  EXPECT_EQ(VltInfoBlock().GetText(0), u"Vlt7App");
  EXPECT_EQ(VltInfoBlockV6().GetText(0), u"Vlt6App");
  EXPECT_EQ(VltInfoBlockV6().GetFormat(), 1538u);
}
