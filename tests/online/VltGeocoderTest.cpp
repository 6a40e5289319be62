// The local geocoder on small data files written by GcFileWriter: the text steps, the
// splitting of addresses into fields, the walk to a point with its match level, the
// nearest-address search and damaged files.
#include <gtest/gtest.h>

#include <fstream>

#include "GeocoderFileWriter.h"
#include "OnlineTestFixture.h"
#include "foundation/KwProfile.h"
#include "online/geocode/VltGeocoder.h"

using trh_test::GcFileChome;
using trh_test::GcFileCity;
using trh_test::GcFilePoint;
using trh_test::GcFilePrefecture;
using trh_test::GcFileTown;
using trh_test::GcFileWriter;

namespace {

// Points are placed so that each answer can be told apart by its coordinates.
std::vector<GcFilePrefecture> SampleData() {
  GcFilePrefecture hokkaido{1, u"北海道", {{u"石狩郡", u"当別町", 1303, {{u"弥生", {{0, {{5, 0, 141.5, 43.2}}}}}}}}};
  GcFilePrefecture tokyo{13, u"東京都", {}};
  tokyo.cities.push_back({u"千代田区", u"", 13101,
                          {{u"霞が関",
                            {{1, {{2, 0, 139.751, 35.671}, {2, 3, 139.752, 35.672}, {1, 2, 139.7525, 35.6725}}},
                             {2, {{1, 0, 139.753, 35.673}}}}},
                           {u"丸の内",
                            {{1,
                              {{500, 1, 139.0, 35.0},
                               {500, 3, 139.2, 35.2},
                               {511, 0, 140.0, 36.0},
                               {519, 0, 140.2, 36.2},
                               {1200, 0, 141.0, 37.0}}},
                             {2, {{7, 0, 139.76, 35.68}, {8, 0, 139.76, 35.68}}}}}}});
  tokyo.cities.push_back({u"", u"八王子市", 13201,
                          {{u"元本郷町", {{1, {{1, 0, 139.31, 35.66}}}}}, {u"大字なし", {{0, {{0, 0, 139.3, 35.65}}}}}}});
  tokyo.cities.push_back(
      {u"", u"八丈町", 13401,
       {{u"大賀郷", {{0, {{1, 2, 139.79, 33.10}, {100, 0, 139.78, 33.11}}}}}, {u"カスミ町", {{0, {{4, 0, 139.8, 33.0}}}}}}});
  tokyo.cities.push_back({u"府中市", u"", 13206, {{u"本町", {{1, {{1, 0, 139.47, 35.67}}}}}}});
  GcFilePrefecture kyoto{26, u"京都府", {}};
  kyoto.cities.push_back(
      {u"京都市", u"中京区", 26104, {{u"下丸屋町", {{0, {{3, 0, 135.70, 35.00}, {123, 0, 135.77, 35.01}}}}}}});
  GcFilePrefecture hiroshima{34, u"広島県", {{u"府中市", u"", 34208, {{u"本町", {{1, {{1, 0, 133.23, 34.56}}}}}}}}};
  return {hokkaido, tokyo, kyoto, hiroshima};
}

class GeocoderTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    m_bytes = GcFileWriter::Write(SampleData(), &m_offsets);
    m_path = Write("DavER.pgc", m_bytes);
    ASSERT_EQ(m_geocoder.Open(m_path), 1);
  }
  KwString Write(const std::string& name, const std::string& bytes) {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return KwUtf8ToUtf16(File(name).string());
  }

  std::string m_bytes;
  std::vector<uint64_t> m_offsets;
  KwString m_path;
  VltGeocoder m_geocoder;
};

}  // namespace

TEST(GcAddressText, NumeralsCleaningAndNormalising) {
  EXPECT_EQ(GcParseNumeral(u"十五"), 15);
  EXPECT_EQ(GcParseNumeral(u"二十三"), 23);
  EXPECT_EQ(GcParseNumeral(u"三十"), 30);
  EXPECT_EQ(GcParseNumeral(u"１２"), 12);
  EXPECT_EQ(GcParseNumeral(u"百"), 0);
  EXPECT_EQ(GcKanjiNumeralsToDigits(u"二十三", 100), u"２３");
  EXPECT_EQ(GcKanjiNumeralsToDigits(u"十五", 100), u"１５");
  EXPECT_EQ(GcKanjiNumeralsToDigits(u"十", 100), u"１０");
  EXPECT_EQ(GcKanjiNumeralsToDigits(u"二十", 100), u"２０");
  EXPECT_EQ(GcKanjiNumeralsToDigits(u"第三", 100), u"３");
  EXPECT_EQ(GcCleanAddressText(u"  ,1-2-3 ", 1024), u"１－２－３");
  EXPECT_EQ(GcCleanAddressText(u"霞が関ー１、２", 1024), u"霞が関―１２");
  for (const char16_t* typed : {u"霞が関", u"霞ヶ関", u"霞ケ関"})
    EXPECT_EQ(GcNormalizeForMatch(typed, 128, nullptr, false), u"霞関") << KwUtf16ToUtf8(typed);
  EXPECT_EQ(GcNormalizeForMatch(u"かすみ", 128, nullptr, false), u"カスミ");
  EXPECT_EQ(GcNormalizeForMatch(u"大字三田", 128, nullptr, false), u"３田");
  EXPECT_EQ(GcNormalizeForMatch(u"北上１地割５", 128, nullptr, false), u"北上１");
  // Positions point into the typed text even where a numeral changed length.
  std::vector<int> positions;
  EXPECT_EQ(GcNormalizeForMatch(u"十日町５", 128, &positions, false), u"１０日町５");
  EXPECT_EQ(positions, (std::vector<int>{0, 0, 1, 2, 3}));
}

TEST(GcAddressText, HouseNumbersSplit) {
  struct Case {
    const char16_t* text;
    const char16_t *chome, *banchi, *go, *rest;
  } cases[] = {
      {u"１丁目２番３号", u"１", u"２", u"３", u""},
      {u"１－２－３", u"１", u"２", u"３", u""},
      {u"二十三番地", u"", u"２３", u"", u""},
      {u"５番地", u"", u"５", u"", u""},
      {u"３－５", u"", u"３", u"５", u""},
      {u"１丁目２", u"", u"１", u"２", u""},
      {u"１丁目２番３号　ビル４階", u"１", u"２", u"３", u"ビル４階"},
  };
  for (const Case& c : cases) {
    GcAddressFields f;
    GcParseHouseNumbers(c.text, f);
    EXPECT_EQ(f[4], c.chome) << KwUtf16ToUtf8(c.text);
    EXPECT_EQ(f[5], c.banchi) << KwUtf16ToUtf8(c.text);
    EXPECT_EQ(f[6], c.go) << KwUtf16ToUtf8(c.text);
    EXPECT_EQ(f[7], c.rest) << KwUtf16ToUtf8(c.text);
  }
}

TEST_F(GeocoderTest, EmptyAndPrefectureWithMunicipalityOnly) {
  GcAddressFields f;
  GcLonLat out{9, 9};
  for (const char16_t* blank : {u"", u"  \u3000"}) {
    EXPECT_EQ(m_geocoder.Geocode(blank, f), 0);
    for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(f[i].empty());
    EXPECT_EQ(m_geocoder.Locate(f, out), 0);
  }
  EXPECT_EQ(m_geocoder.Geocode(u"東京都千代田区", f), 0);
  EXPECT_EQ(f[0], u"東京都");
  EXPECT_EQ(f[1], u"千代田区");
  EXPECT_EQ(f[2], u"");
  EXPECT_EQ(m_geocoder.Locate(f, out), -2);  // no town "大字なし" in 千代田区
  EXPECT_EQ(out.x, 9);
  // A municipality with such a town answers it.
  EXPECT_EQ(m_geocoder.Geocode(u"東京都八王子市", f), 0);
  EXPECT_EQ(f[2], u"八王子市");
  EXPECT_EQ(m_geocoder.Locate(f, out), 1);
  EXPECT_DOUBLE_EQ(out.x, 139.3);
}

TEST_F(GeocoderTest, AddressesSplitAndLocate) {
  struct Case {
    const char16_t* address;
    const char16_t *pref, *name1, *name2, *town, *banchi;
    int level;
    double x;
  } cases[] = {
      {u"東京都千代田区霞が関１丁目２番３号", u"東京都", u"千代田区", u"", u"霞が関", u"２", 7, 139.752},
      {u"東京都千代田区霞が関1-2-3", u"東京都", u"千代田区", u"", u"霞が関", u"２", 7, 139.752},
      {u"東京都千代田区霞ヶ関1-2-3", u"東京都", u"千代田区", u"", u"霞が関", u"２", 7, 139.752},
      {u"東京都千代田区霞ケ関1-2-3", u"東京都", u"千代田区", u"", u"霞が関", u"２", 7, 139.752},
      // 丁目 records 1 and 2, none 0: "１丁目２" is 丁目 １, 番地 ２.
      {u"東京都千代田区霞が関１丁目２", u"東京都", u"千代田区", u"", u"霞が関", u"２", 6, 139.751},
      // Only a 丁目 record 0: "１丁目２" is 番地 １, 号 ２.
      {u"東京都八丈町大賀郷１丁目２", u"東京都", u"", u"八丈町", u"大賀郷", u"１", 7, 139.79},
      {u"東京都八丈町かすみ町４", u"東京都", u"", u"八丈町", u"カスミ町", u"４", 6, 139.8},
      // The number comes after the town, not from the street's 三.
      {u"京都府京都市中京区河原町通三条上ル下丸屋町１２３", u"京都府", u"京都市", u"中京区", u"下丸屋町", u"１２３", 6, 135.77},
      {u"北海道石狩支庁石狩郡当別町弥生５番地", u"北海道", u"石狩郡", u"当別町", u"弥生", u"５", 6, 141.5},
      {u"東京都八丈島八丈町大賀郷１００番地", u"東京都", u"", u"八丈町", u"大賀郷", u"１００", 6, 139.78},
      // Without a prefecture every prefecture is tried in code order: Tokyo before Hiroshima.
      {u"府中市本町１丁目１", u"東京都", u"府中市", u"", u"本町", u"１", 6, 139.47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KwUtf16ToUtf8(c.address));
    GcAddressFields f;
    EXPECT_GE(m_geocoder.Geocode(c.address, f), 4);
    EXPECT_EQ(f[0], c.pref);
    EXPECT_EQ(f[1], c.name1);
    EXPECT_EQ(f[2], c.name2);
    EXPECT_EQ(f[3], c.town);
    GcLonLat out;
    EXPECT_EQ(m_geocoder.Locate(f, out), c.level);
    EXPECT_EQ(f[5], c.banchi);
    EXPECT_DOUBLE_EQ(out.x, c.x);
  }
}

TEST_F(GeocoderTest, LevelsFallBackToMeans) {
  ASSERT_EQ(m_geocoder.LoadPrefecture(13), 1);  // Locate alone never loads a body
  struct Case {
    const char16_t *banchi, *go;
    int level;
    double x;
  } cases[] = {
      {u"５００", u"３", 7, 139.2},     {u"５００", u"９", 6, 139.1},  {u"５１３", u"", 5, 140.1},
      {u"５３０", u"", 4, 139.6},      {u"１７００", u"", 3, 141.0},  {u"９９９９", u"", 2, 139.88},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KwUtf16ToUtf8(c.banchi));
    GcAddressFields f;
    f[0] = u"東京都", f[1] = u"千代田区", f[3] = u"丸の内", f[4] = u"１", f[5] = c.banchi, f[6] = c.go;
    GcLonLat out;
    EXPECT_EQ(m_geocoder.Locate(f, out), c.level);
    EXPECT_NEAR(out.x, c.x, 1e-9);
  }
  GcAddressFields f;
  f[0] = u"東京都", f[1] = u"新宿区";
  GcLonLat out;
  EXPECT_EQ(m_geocoder.Locate(f, out), -1);
  f[1] = u"千代田区", f[3] = u"永田町";
  EXPECT_EQ(m_geocoder.Locate(f, out), -2);
}

TEST_F(GeocoderTest, ReverseLookup) {
  GcReverseResult r;
  // An empty box.
  EXPECT_EQ(m_geocoder.ReverseLookup(r, {150, 45}, {0.01, 0.01}, 1.0 / 3600, 0), 0);
  EXPECT_TRUE(r.prefecture.empty() && r.town.empty());
  // Two points at one place: the first in file order.
  EXPECT_EQ(m_geocoder.ReverseLookup(r, {139.76, 35.68}, {1.0 / 60, 1.0 / 60}, 1.0 / 3600, 0), 2);
  EXPECT_EQ(r.town, u"丸の内");
  EXPECT_EQ(r.chome, 2);
  EXPECT_EQ(r.banchi, 7);
  // In the box but not within the distance: 1; a city stored as name 2 comes back as name 1.
  EXPECT_EQ(m_geocoder.ReverseLookup(r, {139.302, 35.652}, {0.01, 0.01}, 1e-6, 0), 1);
  EXPECT_EQ(r.name1, u"八王子市");
  EXPECT_EQ(r.name2, u"");
  EXPECT_DOUBLE_EQ(r.x, 139.3);
  // One prefecture by its list position (Kyoto is the third).
  EXPECT_EQ(m_geocoder.ReverseLookup(r, {135.77, 35.01}, {0.1, 0.1}, 1e-6, 3), 1);
  EXPECT_EQ(r.name2, u"中京区");
  EXPECT_EQ(m_geocoder.ReverseLookup(r, {135.77, 35.01}, {0.1, 0.1}, 1e-6, 2), 0);
  EXPECT_EQ(m_geocoder.ReverseLookup(r, {135.77, 35.01}, {0.1, 0.1}, 1e-6, 9), 0);
}

TEST_F(GeocoderTest, DamagedFilesLoseOnlyWhatIsDamaged) {
  VltGeocoder g;
  EXPECT_EQ(g.Open(KwUtf8ToUtf16(File("missing.pgc").string())), 0);
  // A wrong magic opens with no prefectures.
  std::string bad = m_bytes;
  bad[17] = 'x';
  EXPECT_EQ(g.Open(Write("magic.pgc", bad)), 1);
  EXPECT_TRUE(g.Prefectures().empty());

  // Tokyo's first municipality claims 100 million towns (with a matching check): Tokyo is
  // left without municipalities, the other prefectures still answer.
  std::string huge = m_bytes;
  const size_t townCount = m_offsets[13] + kGcSectionHeadSize + 64;
  GcFileWriter::Put32(huge, townCount, 100000000);
  GcFileWriter::Put32(huge, townCount + 4, uint32_t(-100000000));
  ASSERT_EQ(g.Open(Write("huge.pgc", huge)), 1);
  GcAddressFields f;
  GcLonLat out;
  EXPECT_EQ(g.Geocode(u"東京都千代田区霞が関１丁目２番３号", f), 0);
  EXPECT_EQ(g.Locate(f, out), -1);
  EXPECT_GE(g.Geocode(u"京都府京都市中京区下丸屋町１２３", f), 4);
  EXPECT_EQ(g.Locate(f, out), 6);

  // A section offset past the end and a prefecture count without its check: both absent.
  std::string cut = m_bytes;
  GcFileWriter::Put64(cut, 24 + 8 * 26, uint64_t(1) << 40);
  GcFileWriter::Put32(cut, m_offsets[34] + 36, 7);
  ASSERT_EQ(g.Open(Write("cut.pgc", cut)), 1);
  std::vector<KwString> names;
  for (const GcPrefecture& p : g.Prefectures()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<KwString>{u"北海道", u"東京都"}));
  // A file cut inside a section's body: the body does not read.
  ASSERT_EQ(g.Open(Write("short.pgc", m_bytes.substr(0, m_offsets[13] + 200))), 1);
  EXPECT_EQ(g.LoadPrefecture(13), 0);
  EXPECT_EQ(g.LoadPrefecture(1), 1);
}

TEST_F(GeocoderTest, ApplicationGeocoderReadsTheDataPathSetting) {
  EXPECT_EQ(VltGeocoderGet(), nullptr);  // nothing installed in the data folder
  EXPECT_NE(GcNoDataMessage().find(u"DavER.pgc"), KwString::npos);
  KwWriteProfileString(kGcSettingsSection, kGcDataPathKey, m_path.c_str());
  VltGeocoder* g = VltGeocoderGet();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g, VltGeocoderGet());
  EXPECT_EQ(g->Prefectures().size(), 4u);
}
