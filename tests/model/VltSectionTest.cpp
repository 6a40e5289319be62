#include <gtest/gtest.h>

#include "foundation/KwFile.h"
#include "model/ModelTestUtil.h"
#include "model/base/VltSection.h"
#include "platform/KwLastError.h"

using namespace model_test;

namespace {

// A record that stores a 32-bit number and a text.
class NumberRecord : public VltSectionRecord {
 public:
  int32_t number = 0;
  KwString text;
  int64_t sizeSeen = -1;
  int ReadBlock(CFile& file, int64_t size) override {
    sizeSeen = size;
    uint8_t b[4];
    if (!VltReadExact(file, b, 4)) return 0;
    number = int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    return ReadString(file, text, 0) > 0;
  }
  int WriteBlock(CFile& file) override {
    KwBinaryWriter out;
    out.WriteI32(number);
    VltWriteBuffer(file, out);
    WriteString(file, text, 0);
    return 1;
  }
};

}  // namespace

TEST(VltSection, FixedSectionsRoundTripScrambledWithoutTouchingTheCallersData) {
  KwMemFile file;
  file.Write("base", 4);
  const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  _FILEPTR plain, scrambled;
  ASSERT_EQ(WriteSection(file, plain, data, 2, 3, 4, 0), 1);
  ASSERT_EQ(WriteSection(file, scrambled, data, 3, 2, 4, kVltSectionScrambled), 1);
  EXPECT_EQ(plain.count, 3);
  EXPECT_EQ(plain.size, 6);
  EXPECT_EQ(plain.offset, 0);
  EXPECT_EQ(scrambled.offset, 6);
  EXPECT_EQ(data[0], 1);
  const std::vector<uint8_t> b = Bytes(file);
  EXPECT_NE(std::vector<uint8_t>(b.begin() + 10, b.end()), std::vector<uint8_t>(data, data + 6));

  uint8_t out[6] = {};
  EXPECT_EQ(ReadSection(file, scrambled, out, 3, 2, 4, kVltSectionScrambled), 1);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), std::vector<uint8_t>(data, data + 6));

  // An entry that says another count or size is not read: the buffer keeps its bytes.
  uint8_t kept[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(ReadSection(file, plain, kept, 3, 2, 4, 0), 0);
  EXPECT_EQ(kept[0], 9);
  // A section beyond the end zero-fills the whole buffer.
  _FILEPTR beyond = plain;
  beyond.offset = 100;
  EXPECT_EQ(ReadSection(file, beyond, kept, 2, 3, 4, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(kept, kept + 6), std::vector<uint8_t>(6, 0));

  _FILEPTR zero;
  zero.count = 5;
  EXPECT_EQ(WriteSection(file, zero, nullptr, 2, 3, 0, 0), 0);
  EXPECT_EQ(zero, _FILEPTR{});
  EXPECT_EQ(WriteSection(file, zero, data, 0x10000, 0x10000, 0, 0), 0);  // beyond 32 bits
}

TEST(VltSection, TextSectionsAndBareTexts) {
  KwMemFile file;
  _FILEPTR entry, empty;
  empty.count = 3;
  ASSERT_EQ(WriteSectionString(file, entry, u"地図abc", 0, kVltSectionScrambled), 1);
  EXPECT_EQ(entry.count, 5);
  EXPECT_EQ(entry.size, 14);
  EXPECT_EQ(WriteSectionString(file, empty, u"", 0, 0), 0);
  EXPECT_EQ(empty, _FILEPTR{});
  EXPECT_EQ(file.GetLength(), 14u);

  KwString text = u"old";
  EXPECT_EQ(ReadSectionString(file, entry, text, 0, kVltSectionScrambled), 1);
  EXPECT_EQ(text, u"地図abc");
  EXPECT_EQ(ReadSectionString(file, empty, text, 0, 0), 0);
  EXPECT_EQ(text, u"");

  // Bare texts whose count is 0, too large, or larger than the file read as empty.
  for (uint32_t count : {0u, 0x4000001u, 0xFFFFFFFFu, 8u}) {
    std::vector<uint8_t> b(4 + 6, 'a');
    PutU32(b, 0, count);
    ByteFile bare(b);
    KwString out = u"x";
    EXPECT_EQ(ReadString(bare, out, 0), 0) << count;
    EXPECT_TRUE(out.empty());
  }
}

TEST(VltSection, ObjectSectionsRoundTripPlainAndScrambled) {
  for (uint32_t flags : {0u, kVltSectionScrambled}) {
    KwMemFile file;
    file.Write("0123", 4);
    NumberRecord record;
    record.number = -77;
    record.text = u"区域";
    _FILEPTR entry;
    ASSERT_EQ(WriteSectionObject(file, entry, &record, 4, flags), 1);
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(entry.size, 4 + 4 + 4);
    EXPECT_EQ(entry.offset, 0);

    NumberRecord back;
    EXPECT_EQ(ReadSectionObject(file, entry, &back, 4, flags), 1);
    EXPECT_EQ(back.number, -77);
    EXPECT_EQ(back.text, u"区域");
    EXPECT_EQ(back.sizeSeen, 12);

    _FILEPTR tooLong = entry;
    tooLong.size = 1 << 30;  // more than the file holds: refused before anything is read
    EXPECT_EQ(ReadSectionObject(file, tooLong, &back, 4, flags), 0);
    EXPECT_EQ(ReadSectionObject(file, entry, nullptr, 4, flags), 0);
  }
}

TEST(VltSection, OlderEntriesReadWithTheirOwnKeys) {
  KwMemFile file;
  _FILEPTR_S entry;
  const uint8_t data[4] = {10, 20, 30, 40};
  ASSERT_EQ(WriteSectionV6(file, entry, data, 4, 1, 0, kVltSectionScrambled), 1);
  EXPECT_EQ(entry.size, 4);
  EXPECT_EQ(entry.count, 1);
  uint8_t out[4] = {};
  EXPECT_EQ(ReadSectionV6Key7(file, entry, out, 4, 1, 0, kVltSectionScrambled), 1);
  EXPECT_EQ(out[3], 40);
  // The older key does not undo what the current key did.
  EXPECT_EQ(ReadSectionV6(file, entry, out, 4, 1, 0, kVltSectionScrambled), 1);
  EXPECT_NE(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(data, data + 4));
}
