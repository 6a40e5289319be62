#include <gtest/gtest.h>

#include "foundation/ProfileFixture.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"

namespace {

class KwGdiSettings : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    m_path = UseSettings();
  }
  KwString m_path;
};

}  // namespace

TEST_F(KwGdiSettings, AbsentSectionGivesTheSettingsDefaultsAndKeepsConstructorParameters) {
  KwGdiLib lib;
  lib.LoadSettings();
  EXPECT_EQ(lib.IsEnabled(), 1);
  EXPECT_EQ(lib.UseForLines(), 0);
  EXPECT_EQ(lib.UseForPolygons(), 1);
  EXPECT_EQ(lib.UseForImages(), 1);
  EXPECT_EQ(lib.UseAntiAliasFont(), 0);
  EXPECT_EQ(lib.IsNoPrint(), 0);
  const std::map<int, int> defaults{{10, 0}, {30, 3}, {31, 1}, {32, 1}, {40, 1}, {41, 0}, {42, 24}, {43, 128}, {44, 1}};
  EXPECT_EQ(lib.GetParams(), defaults);
  EXPECT_EQ(lib.GetParam(45), 0) << "numbers not in the map read 0";
}

TEST_F(KwGdiSettings, SentinelLeavesAParameterAndOtherValuesReplaceIt) {
  KwWriteProfileInt(u"KwGdi", u"Param30", kKwGdiParamAbsent);
  KwWriteProfileInt(u"KwGdi", u"Param40", 7);
  KwWriteProfileInt(u"KwGdi", u"Param45", 2);
  KwGdiLib lib;
  lib.LoadSettings();
  EXPECT_EQ(lib.GetParam(30), 3);
  EXPECT_EQ(lib.GetParam(45), 2);

  KwWriteProfileInt(u"KwGdi", u"Param30", 0);
  lib.LoadSettings();
  EXPECT_EQ(lib.GetParam(30), 0);
  gfx::RecordingDC dc;
  KwGdiLib::GetInstance()->SetParam(30, 0);
  KwGdiLib::GetInstance()->SetParam(40, 7);
  auto ctx = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(ctx);
  EXPECT_EQ(ctx->GetInterpolationMode(), gfx::InterpolationModeBilinear);
  EXPECT_EQ(ctx->GetTextRenderingHint(), KwGdiLib::GetDefaultTextRenderingHint()) << "7 is no listed hint";
  KwGdiLib::DeleteInstance();
}

TEST_F(KwGdiSettings, SaveRewritesTheSectionAndRoundTrips) {
  KwWriteProfileString(u"KwGdi", u"ByHand", u"1");
  KwGdiLib lib;
  lib.SetUseForLines(1);
  lib.SetNoPrint(1);
  lib.SetParam(45, 2);
  lib.SaveSettings();
  EXPECT_EQ(Raw(m_path, u"KwGdi", u"ByHand"), u"<absent>");
  EXPECT_EQ(Raw(m_path, u"KwGdi", u"Param45"), u"2");
  EXPECT_EQ(Raw(m_path, u"KwGdi", u"Param46"), u"<absent>");

  KwGdiLib back;
  back.LoadSettings();
  EXPECT_EQ(back.UseForLines(), 1);
  EXPECT_EQ(back.IsNoPrint(), 1);
  EXPECT_EQ(back.UseAntiAliasFont(), 1);
  EXPECT_EQ(back.GetParams(), lib.GetParams());
}

TEST_F(KwGdiSettings, NestedStartupSavesOnlyAtTheLastShutdown) {
  KwGdiLib lib;
  lib.Startup();
  lib.Startup();
  lib.SetUseForLines(1);
  lib.Shutdown();
  EXPECT_EQ(Raw(m_path, u"KwGdi", u"LineDraw"), u"<absent>");
  EXPECT_EQ(lib.GetStartCount(), 1);
  lib.Shutdown();
  EXPECT_EQ(Raw(m_path, u"KwGdi", u"LineDraw"), u"1");
}

TEST_F(KwGdiSettings, LineDrawScaleNeedsBothSwitchesAndAPositiveFactor) {
  KwWriteProfileInt(u"KwGdi", u"LineDraw", 1);
  KwWriteProfileInt(u"KwGdi", u"LineDrawScale", 1);
  KwWriteProfileDouble(u"KwGdi", u"LineDrawScaleF", 0);
  KwGdiLib lib;
  lib.LoadSettings();
  double factor = -1;
  EXPECT_EQ(lib.GetLineDrawScale(&factor), 0);
  EXPECT_EQ(factor, 0);
  EXPECT_EQ(lib.GetLineDrawScale(nullptr), 1);
  KwWriteProfileDouble(u"KwGdi", u"LineDrawScaleF", 1.25);
  lib.LoadSettings();
  EXPECT_EQ(lib.GetLineDrawScale(&factor), 1);
  EXPECT_EQ(factor, 1.25);
  lib.SetUseForLines(0);
  EXPECT_EQ(lib.GetLineDrawScale(nullptr), 0);
}
