#include <gtest/gtest.h>

#include "foundation/KwFile.h"
#include "model/ModelTestUtil.h"
#include "model/base/VltTextHeap.h"
#include "platform/KwLastError.h"

using namespace model_test;

namespace {

// A memory file that remembers where it was asked to seek.
class SeekLog : public KwMemFile {
 public:
  int64_t Seek(int64_t offset, uint32_t from) override {
    if (from == CFile::begin) seeks.push_back(offset);
    return KwMemFile::Seek(offset, from);
  }
  std::vector<int64_t> seeks;
};

}  // namespace

TEST(VltTextHeap, TextsGetEvenHandlesFromFourAndGrowByTheRule) {
  VltTextHeap heap;
  EXPECT_EQ(heap.GetUsed(), 4u);
  EXPECT_EQ(heap.GetCapacity(), 16u);
  EXPECT_EQ(heap.AddText(static_cast<const char16_t*>(nullptr)), 0u);
  EXPECT_EQ(heap.AddText(u""), 4u);
  EXPECT_EQ(heap.GetText(4), u"");

  VltTextHeap fresh;
  EXPECT_EQ(fresh.AddText(u"abcde"), 4u);  // 12 bytes make used 16, not below 16: grow first
  EXPECT_EQ(fresh.GetCapacity(), 16u + 4u + 12u + 1024u);
  EXPECT_EQ(fresh.GetUsed(), 16u);
  const uint32_t second = fresh.AddText(u"道路");
  EXPECT_EQ(second, 16u);
  EXPECT_EQ(fresh.GetText(4), u"abcde");
  EXPECT_EQ(fresh.GetText(second), u"道路");
  EXPECT_EQ(fresh.GetText(0), u"");
  EXPECT_EQ(fresh.GetText(5), u"");  // not a handle
  EXPECT_EQ(fresh.GetText(4096), u"");

  // A copy of a text taken from the heap survives the heap moving while it grows.
  VltTextHeap self;
  const uint32_t h = self.AddText(u"0123456");
  for (int i = 0; i < 200; ++i) self.AddText(self.GetText(h));
  EXPECT_EQ(self.GetText(self.AddText(self.GetText(h))), u"0123456");

  fresh.Reset();
  EXPECT_EQ(fresh.GetUsed(), 4u);
  EXPECT_EQ(fresh.GetCapacity(), 16u);
}

TEST(VltTextHeap, CellsTakeSixteenByteBlocks) {
  struct Case {
    uint32_t length;
    uint64_t takes;
  } cases[] = {{1, 16}, {12, 16}, {13, 32}, {28, 32}, {29, 48}};
  for (const Case& c : cases) {
    VltTextHeap heap = VltTextHeap::VltCellHeap();
    EXPECT_EQ(heap.GetUsed(), 16u);
    std::vector<uint8_t> data(c.length, 0xAB);
    EXPECT_EQ(heap.AddCell(data.data(), c.length), 1u) << c.length;
    EXPECT_EQ(heap.GetUsed(), 16u + c.takes) << c.length;
  }
  VltTextHeap heap = VltTextHeap::VltCellHeap();
  const uint8_t a[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(heap.AddCell(a, 13), 1u);
  EXPECT_EQ(heap.AddCell(a, 1), 3u);
  EXPECT_EQ(heap.AddCell(nullptr, 4), 0u);
  EXPECT_EQ(heap.AddCell(a, 0), 0u);
  uint32_t length = 99;
  EXPECT_EQ(heap.GetCell(0, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(heap.GetCell(4, &length), nullptr);
  const uint8_t* cell = heap.GetCell(1, &length);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(length, 13u);
  EXPECT_EQ(cell[12], 12);

  EXPECT_EQ(heap.SetCell(1, a + 1, 5), 1u);  // fits: same index
  EXPECT_EQ(heap.GetCell(1, &length)[0], 1);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(heap.SetCell(1, a, 13), 4u);  // longer than the cell now holds: a new one
  EXPECT_EQ(heap.SetCell(0, a, 2), 6u);
}

TEST(VltTextHeap, TextSectionRoundTripsWithItsHeadLayout) {
  VltTextHeap heap;
  const uint32_t handles[5] = {heap.AddText(u"北海道"), 0, heap.AddText(u""), heap.AddText(u"x"), 12345};
  KwMemFile file;
  ASSERT_EQ(heap.WriteTexts(file, handles, 5, nullptr), 1);
  const std::vector<uint8_t> b = Bytes(file);
  ASSERT_EQ(b.size(), 64u + (2 + 6) + 2 + 2 + (2 + 2) + 2);
  EXPECT_EQ(U32At(b, 0), 64u);
  EXPECT_EQ(U32At(b, 4), 1u);
  EXPECT_EQ(U32At(b, 8), 5u);
  EXPECT_EQ(U32At(b, 12), 0u);
  EXPECT_EQ(b[64], 3);
  EXPECT_EQ(b[65], 0);

  file.Write("tail", 4);
  file.Seek(0, CFile::begin);
  VltTextHeap back;
  uint32_t read[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(back.ReadTexts(file, read, 6, nullptr), 5);
  EXPECT_EQ(back.GetText(read[0]), u"北海道");
  EXPECT_EQ(read[1], 0u);  // missing and empty texts both come back as no value
  EXPECT_EQ(read[2], 0u);
  EXPECT_EQ(back.GetText(read[3]), u"x");
  EXPECT_EQ(read[4], 0u);
  EXPECT_EQ(read[5], 0u);
  EXPECT_EQ(file.GetPosition(), b.size());  // right after the last text, not the buffer
}

TEST(VltTextHeap, EncipheredSectionsNeedTheirPassword) {
  VltTextHeap heap;
  const uint32_t handles[3] = {heap.AddText(u"Secret one"), 0, heap.AddText(u"二つ目")};
  KwMemFile file;
  ASSERT_EQ(heap.WriteTexts(file, handles, 3, "abc"), 1);
  const std::vector<uint8_t> b = Bytes(file);
  EXPECT_EQ(U32At(b, 12), 1u);
  const uint8_t sha1Abc[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                               0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 16, b.begin() + 36), std::vector<uint8_t>(sha1Abc, sha1Abc + 20));
  EXPECT_EQ(b[64], 10);  // counts stay plain
  EXPECT_NE(b[66], 'S');

  struct Case {
    const char* password;
    int32_t result;
  } cases[] = {{nullptr, -1}, {"", -1}, {"abd", -1}, {"abc", 3}};
  for (const Case& c : cases) {
    file.Seek(0, CFile::begin);
    VltTextHeap back;
    uint32_t read[3] = {};
    EXPECT_EQ(back.ReadTexts(file, read, 3, c.password), c.result);
    EXPECT_NE(read[0], 0u);
    EXPECT_EQ(read[1], 0u);
    EXPECT_EQ(back.GetText(read[0]), c.result == 3 ? u"Secret one" : u"");
    EXPECT_EQ(back.GetText(read[2]), c.result == 3 ? u"二つ目" : u"");
  }
}

TEST(VltTextHeap, TextsLongerThanTheSixteenBitCountAreRefusedNotTruncated) {
  VltTextHeap heap;
  const uint32_t handles[2] = {heap.AddText(u"short"), heap.AddText(KwString(70000, u'a'))};
  KwMemFile file;
  KwClearLastError();
  EXPECT_EQ(heap.WriteTexts(file, handles, 2, nullptr), 0);
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_EQ(KwGetLastError().code, kKwErrTooLarge);

  const uint32_t longest = heap.AddText(KwString(65535, u'b'));
  ASSERT_EQ(heap.WriteTexts(file, &longest, 1, "pw"), 1);  // larger than the output buffer
  file.Seek(0, CFile::begin);
  VltTextHeap back;
  uint32_t read = 0;
  EXPECT_EQ(back.ReadTexts(file, &read, 1, "pw"), 1);
  EXPECT_EQ(back.GetText(read), KwString(65535, u'b'));
}

TEST(VltTextHeap, OlderEightBitTextsAreConvertedFromTheCodePage) {
  std::vector<uint8_t> b(64, 0);
  PutU32(b, 0, 64);
  PutU32(b, 4, 0);
  PutU32(b, 8, 1);
  for (uint8_t c : {4, 0, 0x93, 0xFA, 0x96, 0x7B}) b.push_back(c);  // "日本" in Shift_JIS
  ByteFile file(b);
  VltTextHeap heap;
  uint32_t read = 0;
  EXPECT_EQ(heap.ReadTexts(file, &read, 1, nullptr), 1);
  EXPECT_EQ(heap.GetText(read), u"日本");
}

TEST(VltTextHeap, CellSectionKeepsEveryCellIncludingOnesStartingWithZero) {
  VltTextHeap heap = VltTextHeap::VltCellHeap();
  const uint8_t blob[5] = {0, 0, 7, 0, 9};
  const uint8_t big[40] = {1};
  const uint32_t handles[4] = {heap.AddCell(blob, 5), 0, heap.AddCell(big, 40), 999};
  KwMemFile file;
  ASSERT_EQ(heap.WriteCells(file, handles, 4), 1);
  const std::vector<uint8_t> b = Bytes(file);
  ASSERT_EQ(b.size(), 64u + (4 + 5) + 4 + (4 + 40) + 4);
  EXPECT_EQ(U32At(b, 0), 64u);
  EXPECT_EQ(U32At(b, 4), 0u);
  EXPECT_EQ(U32At(b, 8), 4u);
  EXPECT_EQ(U32At(b, 64), 5u);

  file.Seek(0, CFile::begin);
  VltTextHeap back = VltTextHeap::VltCellHeap();
  uint32_t read[4] = {};
  EXPECT_EQ(back.ReadCells(file, read, 4), 4);
  uint32_t length = 0;
  const uint8_t* cell = back.GetCell(read[0], &length);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(cell, cell + length), std::vector<uint8_t>(blob, blob + 5));
  EXPECT_EQ(read[1], 0u);
  EXPECT_NE(back.GetCell(read[2], &length), nullptr);
  EXPECT_EQ(length, 40u);
  EXPECT_EQ(read[3], 0u);
}

TEST(VltTextHeap, TruncatedAndOversizedSectionsStopAtTheFirstValueThatIsNotThere) {
  VltTextHeap heap = VltTextHeap::VltCellHeap();
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint32_t handles[3] = {heap.AddCell(data, 8), heap.AddCell(data, 3), heap.AddCell(data, 8)};
  KwMemFile file;
  heap.WriteCells(file, handles, 3);
  const std::vector<uint8_t> good = Bytes(file);
  for (size_t length = 0; length < good.size(); ++length) {
    ByteFile cut(std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(length)));
    VltTextHeap back = VltTextHeap::VltCellHeap();
    uint32_t read[3] = {9, 9, 9};
    const int32_t n = back.ReadCells(cut, read, 3);
    EXPECT_EQ(n, length < 64 ? 0 : 3) << length;
    if (length >= 64) {
      EXPECT_EQ(read[2], 0u) << length;
    }
  }
  std::vector<uint8_t> huge = good;
  PutU32(huge, 64 + 4 + 8, 0xFFFFFFF0u);  // the second cell claims 4 GB
  ByteFile file2(huge);
  VltTextHeap back = VltTextHeap::VltCellHeap();
  uint32_t read[3] = {};
  EXPECT_EQ(back.ReadCells(file2, read, 3), 3);
  EXPECT_NE(read[0], 0u);
  EXPECT_EQ(read[1], 0u);
  EXPECT_EQ(read[2], 0u);

  ByteFile badHead(std::vector<uint8_t>(64, 0));
  EXPECT_EQ(back.ReadCells(badHead, read, 3), 0);
}

TEST(VltTextHeap, StreamingReadsOneValueAndSeeksBackToKnownPositions) {
  VltTextHeap heap;
  std::vector<uint32_t> handles;
  for (int i = 0; i < 8; ++i) handles.push_back(i == 3 ? 0 : heap.AddText(KwString(size_t(i + 1), char16_t(u'a' + i))));
  SeekLog file;
  ASSERT_EQ(heap.WriteTexts(file, handles.data(), 8, nullptr), 1);
  file.Seek(0, CFile::begin);

  VltTextHeap stream;
  EXPECT_EQ(stream.GetText(stream.ReadTextsStream(file, 5)), u"ffffff");
  file.seeks.clear();
  EXPECT_EQ(stream.GetText(stream.ReadTextsStream(file, 2)), u"ccc");
  // Value 2's length field: head, then values of 1 and 2 units.
  ASSERT_FALSE(file.seeks.empty());
  EXPECT_EQ(file.seeks.front(), 64 + (2 + 2) + (2 + 4));
  EXPECT_EQ(stream.ReadTextsStream(file, 3), 0u);  // an empty value
  EXPECT_EQ(stream.ReadTextsStream(file, 8), 0u);  // past the end
  EXPECT_EQ(stream.GetText(stream.ReadTextsStream(file, 7)), u"hhhhhhhh");

  VltTextHeap cells = VltTextHeap::VltCellHeap();
  const uint8_t data[20] = {0, 1, 2};
  const uint32_t cellHandles[3] = {cells.AddCell(data, 20), cells.AddCell(data, 4), cells.AddCell(data, 2)};
  KwMemFile cellFile;
  cells.WriteCells(cellFile, cellHandles, 3);
  cellFile.Seek(0, CFile::begin);
  VltTextHeap cellStream = VltTextHeap::VltCellHeap();
  const uint32_t first = cellStream.ReadCellsStream(cellFile, 0);
  uint32_t length = 0;
  ASSERT_NE(cellStream.GetCell(first, &length), nullptr);
  EXPECT_EQ(length, 20u);
  EXPECT_EQ(cellStream.ReadCellsStream(cellFile, 2), first);  // reuses the streamed cell
  EXPECT_EQ(cellStream.GetCell(first, &length)[1], 1);
  EXPECT_EQ(length, 2u);
}

TEST(VltTextHeap, StreamingAnEncipheredSectionGivesNoValue) {
  VltTextHeap heap;
  const uint32_t handle = heap.AddText(u"hidden");
  KwMemFile file;
  heap.WriteTexts(file, &handle, 1, "pw");
  file.Seek(0, CFile::begin);
  VltTextHeap stream;
  EXPECT_EQ(stream.ReadTextsStream(file, 0), 0u);
}
