#include <gtest/gtest.h>

#include <cstring>

#include "ModelTestUtil.h"
#include "model/base/Vlt3DPrm.h"
#include "xml/KwXmlWrite.h"

using namespace model_test;

TEST(Vlt3DPrm, ANewSetWritesVersionTwoWithItsDefaults) {
  Vlt3DPrm prm;
  KwMemFile file;
  ASSERT_TRUE(prm.WriteBody(file, nullptr, nullptr));
  const std::vector<uint8_t> b = Bytes(file);
  ASSERT_EQ(b.size(), 592u);
  EXPECT_EQ(U32At(b, 0), 2u);
  EXPECT_EQ(U32At(b, 8), 1u);
  EXPECT_EQ(U32At(b, 12), 0u);
  double c = 0;
  std::memcpy(&c, &b[16], 8);
  EXPECT_EQ(c, 10.0);
  EXPECT_EQ(U32At(b, 56 + 16), 0x800000u);  // group 2's fourth value
  EXPECT_EQ(U32At(b, 104), 1u);
  EXPECT_EQ(U32At(b, 200), 0x808080u);
  EXPECT_EQ(b[320], 1);
  EXPECT_EQ(b[321], 1);
  EXPECT_EQ(b[322], 0);
  EXPECT_EQ(U32At(b, 332 + 4), 2u);  // group 3
  for (size_t i = 376; i < 592; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(Vlt3DPrm, VersionsAndShortRecords) {
  Vlt3DPrm source;
  source.SettingA = 5;
  source.Flags[0] = 0x101;
  source.Group3.B = 9;
  KwMemFile file;
  source.WriteBody(file, nullptr, nullptr);
  std::vector<uint8_t> bytes = Bytes(file);

  Vlt3DPrm plain;
  ByteFile same(bytes);
  ASSERT_TRUE(plain.ReadBody(same, nullptr, nullptr));
  EXPECT_EQ(plain.SettingA, 5);
  EXPECT_EQ(plain.Flags[0], 1);
  EXPECT_EQ(plain.Group3.B, 9);

  std::vector<uint8_t> v1 = bytes;
  PutU32(v1, 0, 1);
  Vlt3DPrm older;
  ByteFile olderFile(v1);
  ASSERT_TRUE(older.ReadBody(olderFile, nullptr, nullptr));
  EXPECT_EQ(older.SettingA, 5);
  EXPECT_EQ(older.Group3, Vlt3DPrm::Group44{});  // group 3 keeps its defaults

  std::vector<uint8_t> v3 = bytes;
  PutU32(v3, 0, 3);
  Vlt3DPrm newer;
  ByteFile newerFile(v3);
  ASSERT_TRUE(newer.ReadBody(newerFile, nullptr, nullptr));
  EXPECT_EQ(newer.SettingA, 0);

  Vlt3DPrm cut;
  cut.SettingC = 77;
  ByteFile shortFile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 150));
  ASSERT_TRUE(cut.ReadBody(shortFile, nullptr, nullptr));
  EXPECT_EQ(cut.SettingA, 5);
  EXPECT_EQ(cut.SettingC, 77);  // beyond the bytes read: as held
}

TEST(Vlt3DPrm, TheXmlElementIsEmpty) {
  Vlt3DPrm prm;
  KwMemFile file;
  KwXmlWrite writer;
  writer.SetFile(&file);
  ASSERT_TRUE(prm.WriteXmlElement(writer, 1, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength()),
            "\t<Vlt3DPrm>\r\n\t</Vlt3DPrm>\r\n");
}
