#include <gtest/gtest.h>

#include <filesystem>

#include "ModelTestUtil.h"
#include "foundation/KwFile.h"
#include "model/base/VltBase.h"
#include "model/base/VltFileError.h"
#include "model/base/VltSign.h"
#include "support/TestSupport.h"

using namespace model_test;

namespace {

// A model object whose body is a text large enough to span several cipher blocks.
struct TextObject : VltBase {
  KwString text;
  bool WriteBody(CFile& file, int32_t*, KwProgress*) override {
    WriteString(file, text, 0);
    return true;
  }
  bool ReadBody(CFile& file, int32_t*, KwProgress*) override { return ReadString(file, text, 0) > 0; }
};

KwString LongText() {
  KwString text;
  for (int i = 0; i < 40000; ++i) text += char16_t(u'ア' + i % 80);
  return text;
}

struct Signed : ::testing::Test {
  trh_test::TempDir dir;
  KwString path = KwUtf8ToUtf16((dir / "town.nav").string());

  std::unique_ptr<KwFile> Open() { return KwOpenFileEx(path, KwFile::kPlain); }
  int32_t ReadWith(TextObject& into, const char16_t* password, int32_t* error) {
    std::unique_ptr<KwFile> file = Open();
    return into.ReadSignedFile(file.get(), password, 0, error, nullptr);
  }
};

}  // namespace

TEST_F(Signed, RoundTripWithThePasswordAndRefusalsWithout) {
  TextObject object;
  object.text = LongText();
  object.SetPassword(u"合言葉", 0);
  int32_t error = 0;
  ASSERT_TRUE(object.WriteSignedFile(path, 0, &error, nullptr));
  ASSERT_NE(object.GetSignList(), nullptr);
  EXPECT_EQ(object.GetSignList()->GetRecords().size(), 1u);
  const std::string bytes = trh_test::ReadFileBytes(dir / "town.nav");
  EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("%6-al#*\0", 8));

  TextObject back;
  EXPECT_EQ(ReadWith(back, u"合言葉", &error), 1);
  EXPECT_EQ(back.text, object.text);
  ASSERT_NE(back.GetSignList(), nullptr);
  EXPECT_EQ(*back.GetSignList(), *object.GetSignList());

  TextObject refused;
  EXPECT_EQ(ReadWith(refused, nullptr, &error), -1);
  EXPECT_EQ(ReadWith(refused, u"", &error), -1);
  EXPECT_EQ(ReadWith(refused, u"wrong", &error), -2);
  EXPECT_EQ(refused.GetSignList(), nullptr);

  std::string tampered = bytes;
  tampered[1000] ^= 0x20;
  trh_test::WriteFileBytes(dir / "town.nav", tampered);
  error = 0;
  EXPECT_EQ(ReadWith(refused, u"合言葉", &error), -4);
  EXPECT_EQ(error, kVltErrSignature);
  EXPECT_TRUE(refused.text.empty());  // the body reader never ran
}

TEST_F(Signed, FilesThatAreNotSignedOrAreTooShortAreNotTakenForSigned) {
  TextObject object;
  for (const std::string& content : {std::string("plain body of a model file"), std::string("%6-al#*"),
                                     std::string(8, '\xff') + std::string("%6-al#*\0", 8)}) {
    trh_test::WriteFileBytes(dir / "town.nav", content);
    const int32_t result = ReadWith(object, u"pw", nullptr);
    if (content.size() == 16)
      EXPECT_EQ(result, -2);  // a sign part longer than the file is never sought
    else
      EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(object.ReadSignedFile(nullptr, u"pw", 0, nullptr, nullptr), 0);
}

TEST_F(Signed, WritingWithoutAPasswordFailsAndLeavesNoFile) {
  TextObject object;
  int32_t error = 0;
  EXPECT_FALSE(object.WriteSignedFile(path, 0, &error, nullptr));
  EXPECT_EQ(error, kVltErrPassword);
  EXPECT_FALSE(std::filesystem::exists(dir / "town.nav"));
  struct Broken : TextObject {
    bool WriteBody(CFile&, int32_t* error, KwProgress*) override { return VltFail(error, kVltErrWriteFailed); }
  } broken;
  broken.SetPassword(u"pw", 0);
  trh_test::WriteFileBytes(dir / "town.nav", "old");
  EXPECT_FALSE(broken.WriteSignedFile(path, 0, &error, nullptr));
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "town.nav"), "old");
}

TEST(VltSignList, SavesByOneIdentityTouchOneRecordAndForeignRecordsStay) {
  VltSignList list;
  list.AddOrTouch(100, 0);
  list.AddOrTouch(200, 0);
  ASSERT_EQ(list.GetRecords().size(), 1u);
  EXPECT_EQ(list.GetRecords()[0].time, 200);
  list.AddOrTouch(300, 1);
  EXPECT_EQ(list.GetRecords().size(), 2u);

  VltSign foreign;
  foreign.number1 = 5;
  foreign.texts[1] = u"他の組織";
  foreign.time = 50;
  list.Records().insert(list.Records().begin(), foreign);
  list.AddOrTouch(400, 0);
  EXPECT_EQ(list.GetRecords().size(), 3u);
  EXPECT_EQ(list.GetRecords()[2].time, 400);

  KwMemFile file;
  list.Write(file, nullptr);  // the built-in sign key
  file.Seek(0, CFile::begin);
  VltSignList back;
  ASSERT_EQ(back.Read(file, int64_t(file.GetLength()), nullptr), 1);
  EXPECT_EQ(back, list);
  EXPECT_EQ(back.GetRecords()[0].texts[1], u"他の組織");

  VltSignList empty;
  KwMemFile none;
  empty.Write(none, nullptr);
  EXPECT_EQ(none.GetLength(), 112u);
  none.Seek(0, CFile::begin);
  EXPECT_EQ(back.Read(none, 112, nullptr), 0);  // a head with no records is refused
}

TEST(VltSign, RecordLayout) {
  VltSign sign;
  sign.number2 = -3;
  sign.time = 0x123456789;
  sign.texts[0] = u"ab";
  KwMemFile file;
  sign.WriteBlock(file);
  const std::vector<uint8_t> b = Bytes(file);
  ASSERT_EQ(b.size(), 80u + 4 + 4);
  EXPECT_EQ(U32At(b, 0), 32u);
  EXPECT_EQ(U32At(b, 8), 3u);
  EXPECT_EQ(int32_t(U32At(b, 20)), -3);
  EXPECT_EQ(U64At(b, 24), 0x123456789u);
  EXPECT_EQ(U32At(b, 32), 8u);   // size of the first text section
  EXPECT_EQ(U32At(b, 36), 2u);   // its count
  EXPECT_EQ(U64At(b, 40), 80u);  // its offset
  EXPECT_EQ(U64At(b, 48), 0u);   // the empty second text has a zero entry
  ByteFile in(b);
  VltSign back;
  ASSERT_TRUE(back.ReadBlock(in, int64_t(b.size())));
  EXPECT_EQ(back, sign);
}
