#include <gtest/gtest.h>

#include "GeoRefTestUtil.h"
#include "foundation/KwProfile.h"
#include "model/base/CoordInfo.h"
#include "model/base/CoordInitSettings.h"

namespace {

using georef_test::GeoRefTest;

CoordInfoData g_layers, g_images;
int g_calls = 0;

// The process-wide defaults are put back after each test.
class CoordInitTest : public GeoRefTest {
 protected:
  void SetUp() override {
    GeoRefTest::SetUp();
    GetDefaultDescriptor(m_saved);
    m_savedMethod = GetDegLengthMethod();
    SetDefaultDescriptor(CoordInfoData());
    g_calls = 0;
    SetCoordDefaultReceivers([](const CoordInfoData& d) { g_layers = d, ++g_calls; },
                             [](const CoordInfoData& d) { g_images = d, ++g_calls; });
  }
  void TearDown() override {
    SetCoordDefaultReceivers(nullptr, nullptr);
    SetDefaultDescriptor(m_saved);
    SetDegLengthMethod(m_savedMethod);
  }
  CoordInfoData m_saved;
  int m_savedMethod = 0;
};

}  // namespace

TEST_F(CoordInitTest, WithoutSettingsEveryDefaultIsTheBuiltInDescriptorOnJgd2000) {
  LoadCoordInitSettings();
  CoordInfoData expected;
  CoordInfo().GetData(expected);
  expected.JGD = CoordInfoData::kDatumJgd2000;
  CoordInfoData base;
  GetDefaultDescriptor(base);
  EXPECT_EQ(base.ToBytes(), expected.ToBytes());
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(g_layers.ToBytes(), expected.ToBytes());
  EXPECT_EQ(g_images.ToBytes(), expected.ToBytes());
  EXPECT_EQ(GetDegLengthMethod(), 1);
}

TEST_F(CoordInitTest, SectionsFallBackToCoordInit) {
  KwWriteProfileDouble(u"CoordInit", u"Scale", 5000);
  KwWriteProfileInt(u"CoordInit", u"Kei", 12);
  KwWriteProfileInt(u"CoordInit", u"Std", 2);
  KwWriteProfileDouble(u"LayerCoordInit", u"RectScale", 1000);
  KwWriteProfileInt(u"ImageCoordInit", u"Type", 2);
  KwWriteProfileDouble(u"ImageCoordInit", u"DegReso", 3600);
  KwWriteProfileInt(u"CoordInit", u"CalcDegLengthEx", 0);
  LoadCoordInitSettings();

  CoordInfoData base;
  GetDefaultDescriptor(base);
  EXPECT_EQ(base.RectScaleDenomi, 5000);
  EXPECT_EQ(base.DegScaleDenomi, 5000);
  EXPECT_EQ(base.PaperScaleDenomi, 5000);
  EXPECT_EQ(base.RectKei, 12);
  EXPECT_EQ(base.JGD, 2);
  EXPECT_EQ(g_layers.RectKei, 12);
  EXPECT_EQ(g_layers.RectScaleDenomi, 1000);
  EXPECT_EQ(g_layers.DegScaleDenomi, 5000);
  EXPECT_EQ(g_images.Type, 2);
  EXPECT_EQ(g_images.RectKei, 12);
  EXPECT_EQ(GetDegLengthMethod(), 0);

  // The degree resolution survives the descriptor's recalculation.
  CoordInfo image;
  image.SetCoordParam(g_images);
  EXPECT_DOUBLE_EQ(image.Data().DegPixelsPerDegree[0], 3600);
  EXPECT_DOUBLE_EQ(image.Data().DegPixelsPerDegree[1], 3600);
}
