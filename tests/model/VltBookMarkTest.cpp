#include <gtest/gtest.h>

#include "ModelTestUtil.h"
#include "foundation/KwStartup.h"
#include "model/base/VltBookMark.h"
#include "model/base/VltKeptObject.h"
#include "platform/Runtime.h"

using namespace model_test;

namespace {

std::unique_ptr<VltBookMark> Mark(const char16_t* name, double cx) {
  auto mark = std::make_unique<VltBookMark>();
  mark->Name = name;
  mark->Rect = {cx, 2, 3, 4, 0.5};
  mark->Flag1 = 1;
  mark->Flag3 = 0x101;  // stored as one byte
  mark->Setting = 9;
  mark->Value = 12.5;
  mark->Text2 = u"二";
  mark->Text3 = u"三";
  return mark;
}

// Writes the list after 8 bytes of something else (the base is not the file's start).
std::vector<uint8_t> WriteList(const VltBookMarkList& list, _FILEPTR& entry) {
  KwMemFile file;
  const uint8_t lead[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  file.Write(lead, 8);
  list.WriteSection(file, entry, 4);
  return Bytes(file);
}

// A display mode as a later subsystem would make it: a body of its own.
struct DispMode : VltBase {
  int32_t value = 0;
  bool WriteBody(CFile& file, int32_t*, KwProgress*) override {
    file.Write(&value, 4);
    return true;
  }
  bool ReadBody(CFile& file, int32_t*, KwProgress*) override { return file.Read(&value, 4) == 4; }
};

class BookMarks : public ::testing::Test {
 protected:
  void SetUp() override { KwFoundationStartup(runtime); }
  Runtime runtime;
};

}  // namespace

TEST_F(BookMarks, TheTreeRoundTrips) {
  VltBookMarkList root;
  root.SetName(u"ルート");
  root.Add(Mark(u"東京駅", 1));
  root.Add(Mark(u"", 2));  // an empty name is not written
  VltBookMarkList* sub = root.AddList(std::make_unique<VltBookMarkList>());
  sub->SetName(u"sub");
  sub->Add(Mark(u"大阪", 3));
  EXPECT_EQ(root.GetCount(false), 2);
  EXPECT_EQ(root.GetCount(true), 3);

  _FILEPTR entry;
  const std::vector<uint8_t> bytes = WriteList(root, entry);
  EXPECT_EQ(entry.count, 3);
  EXPECT_EQ(entry.offset, 4);
  EXPECT_EQ(entry.size, int64_t(bytes.size()) - 8);
  EXPECT_EQ(U32At(bytes, 8), 96u);
  EXPECT_EQ(U32At(bytes, 12), 2u);
  EXPECT_EQ(U32At(bytes, 16), 1u);

  ByteFile file(bytes);
  VltBookMarkList back;
  ASSERT_TRUE(back.ReadSection(file, entry, 4));
  EXPECT_EQ(back.GetName(), u"ルート");
  ASSERT_EQ(back.GetBookMarkCount(), 2u);
  const VltBookMark* first = back.GetBookMark(0);
  const VltBookMark* original = root.GetBookMark(0);
  EXPECT_EQ(first->Name, u"東京駅");
  EXPECT_EQ(first->Rect.cx, 1);
  EXPECT_EQ(first->Rect.angle, 0.5);
  EXPECT_EQ(first->Flag1, 1);
  EXPECT_EQ(first->Flag3, 1);
  EXPECT_EQ(first->Setting, 9);
  EXPECT_EQ(first->Value, 12.5);
  EXPECT_EQ(first->Created, original->Created);
  EXPECT_EQ(first->Text2, u"二");
  EXPECT_EQ(first->Text3, u"三");
  EXPECT_FALSE(first->DispMode);
  EXPECT_FALSE(first->PrintInfo);
  EXPECT_NE(first->GetId(), original->GetId());  // ids are never stored
  EXPECT_TRUE(back.GetBookMark(1)->Name.empty());
  ASSERT_EQ(back.GetListCount(), 1u);
  EXPECT_EQ(back.GetList(0)->GetName(), u"sub");
  ASSERT_EQ(back.GetList(0)->GetBookMarkCount(), 1u);
  EXPECT_EQ(back.GetList(0)->GetBookMark(0)->Name, u"大阪");
}

TEST_F(BookMarks, AListWhoseBookmarksAreAllInSubListsIsWritten) {
  VltBookMarkList root;
  root.AddList(std::make_unique<VltBookMarkList>())->Add(Mark(u"only", 1));
  root.AddList(std::make_unique<VltBookMarkList>());  // empty: not stored, dropped on reading
  _FILEPTR entry;
  const std::vector<uint8_t> bytes = WriteList(root, entry);
  EXPECT_EQ(entry.count, 2);
  ByteFile file(bytes);
  VltBookMarkList back;
  ASSERT_TRUE(back.ReadSection(file, entry, 4));
  ASSERT_EQ(back.GetListCount(), 1u);
  EXPECT_EQ(back.GetCount(true), 1);

  VltBookMarkList empty;
  empty.AddList(std::make_unique<VltBookMarkList>());
  _FILEPTR untouched;
  untouched.count = 77;
  EXPECT_EQ(WriteList(empty, untouched).size(), 8u);
  EXPECT_EQ(untouched.count, 77);
  EXPECT_FALSE(back.ReadSection(file, _FILEPTR{}, 4));
}

TEST_F(BookMarks, DisplayModesTravelThroughTheirSubsystemOrAreKeptAsTheyAre) {
  VltBookMark mark;
  auto mode = std::make_unique<DispMode>();
  mode->value = 0x12345678;
  mark.DispMode = std::move(mode);
  KwMemFile first;
  mark.Write(first);

  // No display-mode subsystem: the body is kept and written back byte for byte.
  first.SeekToBegin();
  VltBookMark kept;
  ASSERT_TRUE(kept.Read(first));
  auto* body = dynamic_cast<VltKeptObject*>(kept.DispMode.get());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetBody().size(), 4u);
  kept.Created = mark.Created;
  KwMemFile second;
  kept.Write(second);
  EXPECT_EQ(Bytes(second), Bytes(first));

  VltRegisterHandoff(u"VltDispMode", [] { return std::unique_ptr<VltBase>(new DispMode()); });
  first.SeekToBegin();
  VltBookMark real;
  ASSERT_TRUE(real.Read(first));
  VltRegisterHandoff(u"VltDispMode", nullptr);
  auto* readMode = dynamic_cast<DispMode*>(real.DispMode.get());
  ASSERT_NE(readMode, nullptr);
  EXPECT_EQ(readMode->value, 0x12345678);
}

TEST_F(BookMarks, OlderAndDamagedRecords) {
  VltBookMark mark;
  mark.Text3 = u"three";
  mark.Value = 4;
  KwMemFile file;
  mark.Write(file);
  std::vector<uint8_t> bytes = Bytes(file);
  EXPECT_EQ(U32At(bytes, 80 + 4), 0u);  // no display mode: count 0
  EXPECT_EQ(U32At(bytes, 112 + 4), 0u);

  std::vector<uint8_t> noExtras = bytes;
  noExtras[7] = 0;
  ByteFile a(noExtras);
  VltBookMark readA;
  ASSERT_TRUE(readA.Read(a));
  EXPECT_TRUE(readA.Text3.empty());
  EXPECT_EQ(readA.Value, 0);

  std::vector<uint8_t> otherCount = bytes;
  PutU32(otherCount, 128 + 16 + 4, 15);  // extra entry 1 with a count other than 16
  ByteFile b(otherCount);
  VltBookMark readB;
  ASSERT_TRUE(readB.Read(b));
  EXPECT_EQ(readB.Text3, u"three");
  EXPECT_EQ(readB.Value, 0);

  std::vector<uint8_t> badHead = bytes;
  PutU32(badHead, 0, 127);
  ByteFile c(badHead);
  VltBookMark readC;
  EXPECT_FALSE(readC.Read(c));
  ByteFile d(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
  EXPECT_FALSE(readC.Read(d));
}

TEST_F(BookMarks, ASectionThatContainsItselfIsNotFollowed) {
  VltBookMarkList root;
  root.Add(Mark(u"a", 1));
  root.AddList(std::make_unique<VltBookMarkList>())->Add(Mark(u"b", 2));
  _FILEPTR entry;
  std::vector<uint8_t> bytes = WriteList(root, entry);
  // Point the sub-list entry (after the head and one bookmark offset) at the list itself.
  const size_t subEntry = 8 + 96 + 4;
  PutU32(bytes, subEntry + 16, uint32_t(entry.offset));
  PutU32(bytes, subEntry + 20, 0);
  ByteFile file(bytes);
  VltBookMarkList back;
  ASSERT_TRUE(back.ReadSection(file, entry, 4));
  EXPECT_EQ(back.GetBookMarkCount(), 1u);
  EXPECT_EQ(back.GetListCount(), 0u);

  // Counts that the bytes cannot hold are refused before anything is allocated.
  std::vector<uint8_t> huge = WriteList(root, entry);
  PutU32(huge, 8 + 4, 0x7FFFFFFF);
  ByteFile hugeFile(huge);
  VltBookMarkList none;
  EXPECT_FALSE(none.ReadSection(hugeFile, entry, 4));
}

TEST_F(BookMarks, TheOlderFormReadsSixteenByteEntries) {
  // An older section by hand: the head and one bookmark offset, no sub-lists.
  KwMemFile file;
  VltBookMark mark;
  mark.Name = u"old";
  std::vector<uint8_t> head(96 + 4, 0);
  PutU32(head, 0, 96);
  PutU32(head, 4, 1);
  PutU32(head, 96, 100);
  file.Write(head.data(), uint32_t(head.size()));
  mark.Write(file);
  ByteFile in(Bytes(file));
  _FILEPTR_S entry;
  entry.count = 1;
  entry.size = int32_t(file.GetLength());
  VltBookMarkList list;
  ASSERT_TRUE(list.ReadSectionV6(in, entry, 0));
  ASSERT_EQ(list.GetBookMarkCount(), 1u);
  EXPECT_EQ(list.GetBookMark(0)->Name, u"old");
}
