// The layer display blocks and their binary records.
#include <gtest/gtest.h>

#include "ModelTestUtil.h"
#include "model/layer/LayerDisp.h"

using namespace model_test;

TEST(LayerDisp, RecordRoundTripsEveryFieldWithReservedBytesZero) {
  LayerDisp block;
  block.LDShape = {1, 2, 3, 4, 5, 6, 7, 8};
  block.LDAttrib[6] = 9;
  block.Horzontal = 1;
  block.NoMark = 1;
  block.OptionsA = {0xA1, 0xA2, 0xA3, 0xA4};
  block.OptionsB[11] = 0xB0;
  block.FontColor = 0x00123456;
  block.Font.SetFaceName(u"Noto Sans CJK JP");
  CMemFile file;
  block.Write(file);
  const std::vector<uint8_t> bytes = Bytes(file);
  ASSERT_EQ(bytes.size(), 184u);
  EXPECT_EQ(U32At(bytes, 0), 184u);
  for (size_t i = 4; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
  for (size_t i = 148; i < 184; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(U32At(bytes, 40), 0x00123456u);
  EXPECT_EQ(bytes[147], 0xB0);

  file.SeekToBegin();
  LayerDisp back;
  ASSERT_EQ(back.Read(file), 1);
  EXPECT_TRUE(back.Equals(block));
}

TEST(LayerDisp, MisSizedRecordLeavesTheBlockUnchanged) {
  LayerDisp block;
  block.SizeFix = 1;
  CMemFile out;
  block.Write(out);
  std::vector<uint8_t> bytes = Bytes(out);
  PutU32(bytes, 0, 183);
  ByteFile bad(bytes);
  LayerDisp target;
  target.NoMark = 7;
  EXPECT_EQ(target.Read(bad), 0);
  EXPECT_EQ(target.NoMark, 7);
  ByteFile shortFile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
  EXPECT_EQ(target.Read(shortFile), 0);
}

TEST(LayerBkImage, AlphaAndModeKeepTheirLowBytesAndTheBlockIsLocated) {
  LayerBkImage image;
  image.Alpha = 300;
  image.ImageMode = 1;
  image.ImagePath = u"bg.png";
  image.BitMask.Byte0 = 5;
  image.BitMask.Data[31] = 0xEE;
  CMemFile file;
  image.Write(file);
  const std::vector<uint8_t> bytes = Bytes(file);
  ASSERT_EQ(file.GetPosition(), bytes.size());
  const uint32_t pathSize = 4 + 6 * 2;
  EXPECT_EQ(U64At(bytes, 72), 80u + pathSize);
  EXPECT_EQ(U32At(bytes, 68), 1u);
  EXPECT_EQ(U32At(bytes, 64), 180u);
  EXPECT_EQ(bytes.size(), 80u + pathSize + 180u);

  file.SeekToBegin();
  LayerBkImage back;
  ASSERT_EQ(back.Read(file), 1);
  EXPECT_EQ(back.Alpha, 44);
  EXPECT_EQ(back.ImageMode, 1);
  EXPECT_EQ(back.ImagePath, u"bg.png");
  EXPECT_EQ(back.BitMask, image.BitMask);
  EXPECT_EQ(back.OptionsC, (std::array<uint8_t, 3>{1, 0, 0}));
}

TEST(LayerBkImage, EmptyPathAndNoBlockReadBackFromTheRecordAlone) {
  LayerBkImage image;
  image.BitMask.Byte0 = 3;
  CMemFile out;
  image.Write(out);
  std::vector<uint8_t> bytes = Bytes(out);
  EXPECT_EQ(U32At(bytes, 80), 0u);  // zero-length path
  PutU32(bytes, 68, 0);
  ByteFile in(bytes);
  LayerBkImage back;
  back.BitMask.Data[0] = 0x77;
  ASSERT_EQ(back.Read(in), 1);
  EXPECT_EQ(back.BitMask.Byte0, 3);
  EXPECT_EQ(back.BitMask.Data[0], 0x77);
  EXPECT_EQ(in.GetPosition(), 84u);

  PutU32(bytes, 0, 81);
  ByteFile bad(bytes);
  EXPECT_EQ(back.Read(bad), 0);
}
