#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "geometry/datum/Convert2000.h"
#include "model/base/CoordBlockConvert.h"
#include "model/base/CoordInfoData.h"

namespace {

double F64At(const std::array<uint8_t, CoordInfoData::kSize>& b, size_t offset) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[offset + size_t(i)];
  double v = 0;
  std::memcpy(&v, &u, 8);
  return v;
}

int32_t I32At(const std::array<uint8_t, CoordInfoData::kSize>& b, size_t offset) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | b[offset + size_t(i)];
  return int32_t(u);
}

}  // namespace

TEST(CoordInfoData, RecordIs692BytesWithEveryFieldAtItsOffset) {
  CoordInfoData d;
  d.Type = 1;
  d.JGD = 2;
  d.RectFrameMode = 11;
  d.RectCorners[3] = _FPOINT(4.5, 5.5, 6.5);
  d.RectResolution[1] = 7.5;
  d.RectKei = 12;
  d.UtmZone = 13;
  d.RectScaleDenomi = 14.5;
  d.DegFrameMode = 15;
  d.DegCorners[0] = _FPOINT(16.5, 17.5, 18.5);
  d.DegPixelsPerDegree[0] = 19.5;
  d.HorizontalUnit = 20.5;
  d.VerticalUnit = 21.5;
  d.HorizontalPixel = 22.5;
  d.VerticalPixel = 23.5;
  d.DegScaleDenomi = 24.5;
  d.DegCenter = _FPOINT(25.5, 26.5, 27.5);
  d.DegOriginUtm = _FPOINT(28.5, 29.5, 30.5);
  d.DegMetresPerDegree[1] = 31.5;
  d.PaperSize[0] = 32.5;
  d.PaperResolution[1] = 33.5;
  d.PaperScaleDenomi = 34.5;
  d.PaperOrigin = _FPOINT(35.5, 36.5, 37.5);
  d.ZOffset = 38.5;
  d.ZFactor = 39.5;
  d.Tolerance = 40.5;
  d.FixedTolerance = 41;
  d.FreeCorners = 42;
  d.Projection = 43;
  d.OrgPos = _FPOINT(44.5, 45.5, 46.5);
  d.iEP = 47;
  d.MO = 48.5;
  d.reserved492[199] = 0xAB;

  KwBinaryWriter w;
  d.Write(w);
  ASSERT_EQ(w.Buffer().size(), CoordInfoData::kSize);
  const auto b = d.ToBytes();
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 0);
  struct IntField {
    size_t offset;
    int32_t value;
  };
  for (const IntField& f : {IntField{4, 11}, IntField{120, 12}, IntField{124, 13}, IntField{136, 15},
                            IntField{444, 41}, IntField{448, 42}, IntField{452, 43}, IntField{480, 47}})
    EXPECT_EQ(I32At(b, f.offset), f.value) << f.offset;
  struct DoubleField {
    size_t offset;
    double value;
  };
  const DoubleField doubles[] = {
      {8 + 3 * 24, 4.5}, {8 + 3 * 24 + 16, 6.5}, {112, 7.5},  {128, 14.5}, {140, 16.5}, {156, 18.5},
      {236, 19.5},       {252, 20.5},            {260, 21.5}, {268, 22.5}, {276, 23.5}, {284, 24.5},
      {292, 25.5},       {308, 27.5},            {316, 28.5}, {348, 31.5}, {356, 32.5}, {380, 33.5},
      {388, 34.5},       {396, 35.5},            {412, 37.5}, {420, 38.5}, {428, 39.5}, {436, 40.5},
      {456, 44.5},       {472, 46.5},            {484, 48.5},
  };
  for (const DoubleField& f : doubles) EXPECT_EQ(F64At(b, f.offset), f.value) << f.offset;
  EXPECT_EQ(b[691], 0xAB);

  CoordInfoData back;
  ASSERT_TRUE(back.FromBytes(b));
  EXPECT_EQ(back.ToBytes(), b);
}

TEST(CoordInfoData, BuiltInDefaultsAndShortInput) {
  const CoordInfoData d;
  const auto b = d.ToBytes();
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(I32At(b, 120), 9);
  EXPECT_EQ(F64At(b, 8 + 24 + 8), 1500);  // corner 1's y
  EXPECT_EQ(F64At(b, 104), 1000);
  EXPECT_NEAR(F64At(b, 140 + 8), 35 + 20.0 / 60, 1e-12);
  EXPECT_EQ(F64At(b, 236 + 8), 120000);
  EXPECT_NEAR(F64At(b, 260), 1.0 / 12, 1e-15);
  EXPECT_EQ(F64At(b, 292), 139.0625);
  EXPECT_EQ(F64At(b, 428), 0.001);
  EXPECT_EQ(F64At(b, 436), 1e-10);
  EXPECT_EQ(I32At(b, 480), 1);
  EXPECT_EQ(F64At(b, 484), 0.9999);

  CoordInfoData r;
  r.RectKei = 5;
  EXPECT_FALSE(r.FromBytes(std::span<const uint8_t>(b.data(), CoordInfoData::kSize - 1)));
  EXPECT_EQ(r.RectKei, 5);  // unchanged
}

TEST(CoordInfoData, DatumConversionOfAPaperAndADegreeDescriptor) {
  Convert2000Environment env;
  env.readSetting = [](const char16_t*, int def) { return def; };
  env.programFolderFile = [](const char16_t*) { return KwString(); };
  env.settingsFolderFile = [](const char16_t*) { return KwString(); };
  env.tickCount = [] { return uint64_t(1); };
  Convert2000 service(env);  // no grid: the three-parameter shift
  CoordInfoData paper;
  const auto before = paper.ToBytes();
  EXPECT_EQ(ConvertCoordBlock(service, paper), 0);
  EXPECT_EQ(paper.ToBytes(), before);

  CoordInfoData deg;
  deg.Type = CoordInfoData::kTypeDegrees;
  EXPECT_EQ(ConvertCoordBlock(service, deg), 0);
  EXPECT_EQ(deg.JGD, 1);
  EXPECT_GT(deg.DegCorners[0].y, 35 + 20.0 / 60 + 10.0 / 3600);  // moved about 11.6" north
  EXPECT_EQ(deg.RectCorners[2].x, 2000);                           // the plane frame untouched
}
