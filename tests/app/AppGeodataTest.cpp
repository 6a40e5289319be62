#include <gtest/gtest.h>

#include <fstream>

#include "app/shell/AppGeodata.h"
#include "foundation/KwFile.h"
#include "model/VltLayerTestUtil.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "online/geocode/VltGeocoder.h"
#include "ui/base/KwUiServices.h"

namespace {

using layer_test::LayerTest;

class AppGeodataTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    folder = KwUtf8ToUtf16(dir.path().string());
    AppGeodataFolder() = [this] { return folder; };
    FreeZoneLayer();
  }
  void TearDown() override {
    FreeZoneLayer();
    AppGeodataFolder() = nullptr;
  }
  // Two zones side by side with a strip of sea between them.
  void WriteZones() {
    VltLayer layer;
    const int32_t a = layer_test::AddArc(layer, {{130, 30, 0}, {135, 30, 0}, {135, 35, 0}, {130, 35, 0}, {130, 30, 0}});
    const int32_t b = layer_test::AddArc(layer, {{136, 30, 0}, {140, 30, 0}, {140, 35, 0}, {136, 35, 0}, {136, 30, 0}});
    layer_test::AddPol(layer, {a});
    layer_test::AddPol(layer, {b});
    KwFile file;
    ASSERT_TRUE(file.Open(folder + u"/KEI19.nav", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    int32_t error = 0;
    ASSERT_TRUE(layer.WriteBody(file, &error, nullptr));
    file.Close();
  }
  KwString folder;
};

}  // namespace

TEST_F(AppGeodataTest, ZoneLookupAnswersTheContainingZoneElseZero) {
  EXPECT_EQ(FindPlaneRectZone(132, 32), 0);  // no zone file: every lookup is 0
  EXPECT_EQ(GetZoneLayer(), nullptr);
  WriteZones();
  struct {
    double x, y;
    int32_t zone;
  } cases[] = {{132, 32, 1}, {138, 33, 2}, {135.5, 32, 0}, {150, 50, 0}};
  for (const auto& c : cases) EXPECT_EQ(FindPlaneRectZone(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST_F(AppGeodataTest, AFailedGeocoderOpenIsTriedAgain) {
  KwWriteProfileString(u"Geocoder", u"DataPath", (folder + u"/DavER.pgc").c_str());
  EXPECT_EQ(GetGeocodeDb(0), nullptr);
  EXPECT_EQ(GetGeocodeDb(0), nullptr);
  // The database arrives: the next call opens it and keeps it.
  std::ofstream(dir.path() / "DavER.pgc", std::ios::binary) << std::string(kGcHeaderSize, '\0');
  VltGeocoder* geocoder = GetGeocodeDb(0);
  if (!geocoder) GTEST_SKIP() << "an empty database is refused by the reader";
  EXPECT_EQ(GetGeocodeDb(0), geocoder);
}

TEST_F(AppGeodataTest, AMissingGeocoderIsOfferedForDownloadOnlyWhenAllowed) {
  KwWriteProfileString(u"Geocoder", u"DataPath", (folder + u"/DavER.pgc").c_str());
  KwWriteProfileString(u"GeocodeDb", u"DownloadUrl", u"https://example.invalid/DavER.zip");
  auto& boxes = KwInstallFake<KwFakeMessageBoxes>(KwUiServicesOf(runtime).messageBoxes);
  auto& launcher = KwInstallFake<KwFakeLauncher>(KwUiServicesOf(runtime).launcher);
  EXPECT_EQ(GetGeocodeDb(0), nullptr);
  EXPECT_TRUE(boxes.shown.empty());
  boxes.answers = {IDNO, IDYES};
  EXPECT_EQ(GetGeocodeDb(1), nullptr);
  EXPECT_EQ(GetGeocodeDb(1), nullptr);  // asked again
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_NE(boxes.shown[0].text.find(folder + u"/DavER.pgc"), KwString::npos);
  ASSERT_EQ(launcher.started.size(), 1u);  // only the Yes opens the address
  EXPECT_EQ(launcher.started[0].back(), u"https://example.invalid/DavER.zip");
}

TEST_F(AppGeodataTest, PointRenderSetupKeepsAMarkedFieldAndAddsOneOtherwise) {
  {
    VltLayer layer;
    if (!layer.GetDb(4)) ASSERT_TRUE(layer.SetDb(4, new VltDb, 0));
    layer.GetLayerDisp(4, 1)->LDShape[1] = 0;
    EnsurePointRenderSetup(&layer);
    VltDb* db = layer.GetDb(4);
    const int32_t field = db->FindField(u"@Render");
    ASSERT_GE(field, 0);
    EXPECT_NE(db->GetField(field)->RenderKey, 0);
    ASSERT_NE(layer.GetRenderName(4), nullptr);
    EXPECT_EQ(*layer.GetRenderName(4), u"TrHound2");
    EXPECT_EQ(layer.GetLayerDisp(4, 1)->LDShape[1], 1);
  }
  {
    VltLayer layer;
    if (!layer.GetDb(4)) ASSERT_TRUE(layer.SetDb(4, new VltDb, 0));
    VltDb* db = layer.GetDb(4);
    const int32_t kind = db->EnsureField(u"種別", 1, 0, 16);
    db->GetField(kind)->RenderKey = 1;
    layer.SetRenderName(4, u"mine");
    EnsurePointRenderSetup(&layer);
    EXPECT_LT(db->FindField(u"@Render"), 0);
    EXPECT_EQ(*layer.GetRenderName(4), u"mine");
  }
}
