// NMEA 0183 sentences gathered into one fix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "import/shapes/GpsNMEA.h"
#include "model/db/VltDateTime.h"
#include "support/TestSupport.h"

namespace {

// "$" + body + "*" + checksum.
std::string Sentence(const std::string& body, bool lower = false) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, lower ? "*%02x" : "*%02X", sum);
  return "$" + body + tail;
}

const std::string kGga = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
const std::string kRmc = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

}  // namespace

TEST(GpsNMEATest, TakesInGgaWithItsChecksum) {
  GpsNMEA gps;
  ASSERT_EQ(gps.Parse(Sentence(kGga).c_str(), true), GpsNMEA::kGGA);
  EXPECT_NEAR(gps.position.y, 48.1173, 1e-12);
  EXPECT_NEAR(gps.position.x, 11 + 31.0 / 60, 1e-12);
  EXPECT_DOUBLE_EQ(gps.position.z, 545.4);
  EXPECT_EQ(gps.time, 123519);
  EXPECT_EQ(gps.quality, 1);
  EXPECT_EQ(gps.flags, GpsNMEA::kGGA);
  EXPECT_TRUE(gps.HasPosition());
  EXPECT_FALSE(gps.HasMotion());

  std::string wrong = Sentence(kGga);
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  GpsNMEA other;
  EXPECT_EQ(other.Parse(wrong.c_str(), true), GpsNMEA::kChecksumFailed);
  EXPECT_EQ(other.Parse(("$" + kGga).c_str(), true), GpsNMEA::kChecksumFailed);  // no "*"
  EXPECT_EQ(other.Parse(Sentence(kGga, true).c_str(), true), GpsNMEA::kGGA);     // lower-case digits
  EXPECT_EQ(other.Parse(wrong.c_str(), false), GpsNMEA::kGGA);
}

TEST(GpsNMEATest, RejectsSentencesWithoutAFixAndLeavesTheStateAlone) {
  GpsNMEA gps;
  ASSERT_EQ(gps.Parse(Sentence(kGga).c_str(), true), GpsNMEA::kGGA);
  struct Case {
    std::string body;
    int32_t result;
  } cases[] = {
      {"GPGGA,000001,0000.000,N,00000.000,E,0,08,0.9,1.0,M,46.9,M,,", GpsNMEA::kNoFix},
      {"GPRMC,000001,V,0000.000,N,00000.000,E,022.4,084.4,230394,003.1,W", GpsNMEA::kNoFix},
      {"GPGLL,0000.000,N,00000.000,E,000001,V", GpsNMEA::kNoFix},
      {"GPGLL,0000.000,N,00000.000,E,000001,A,N", GpsNMEA::kNoFix},
      {"GPVTG,054.7,T,034.4,M,005.5,K", GpsNMEA::kNoFix},
      {"GPXYZ,1,2,3", 0},
      {"G", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gps.Parse(Sentence(c.body).c_str(), true), c.result) << c.body;
    EXPECT_NEAR(gps.position.y, 48.1173, 1e-12) << c.body;
    EXPECT_EQ(gps.time, 123519) << c.body;
  }
  EXPECT_EQ(gps.Parse(kGga.c_str(), false), 0);  // no "$"
  EXPECT_EQ(gps.Parse("", true), 0);
  EXPECT_EQ(gps.Parse(nullptr, true), 0);

  GpsNMEA empty;  // an empty quality field is taken in as 0
  EXPECT_EQ(empty.Parse("$GPGGA,123519,4807.038,N,01131.000,E,,08,0.9,545.4,M", false), GpsNMEA::kGGA);
  EXPECT_EQ(empty.quality, 0);
}

TEST(GpsNMEATest, ReadsRmcSpeedCourseAndDate) {
  GpsNMEA gps;
  ASSERT_EQ(gps.Parse(Sentence(kRmc).c_str(), true), GpsNMEA::kRMC);
  EXPECT_NEAR(gps.speed, 41.4848, 1e-9);
  EXPECT_DOUBLE_EQ(gps.course, 84.4);
  EXPECT_EQ(gps.year, 1994);
  EXPECT_EQ(gps.month, 3);
  EXPECT_EQ(gps.day, 23);
  EXPECT_EQ(gps.quality, 1);
  EXPECT_TRUE(gps.HasMotion());
  EXPECT_DOUBLE_EQ(gps.GetUtcTime(), DateTimeToSerial(1994, 3, 23, 12, 35, 19));

  struct Case {
    const char* date;
    int32_t year;
  } years[] = {{"010190", 2090}, {"010191", 1991}, {"311200", 2000}};
  for (const auto& c : years) {
    GpsNMEA g;
    const std::string body = std::string("GPRMC,000000,A,3540.000,N,13945.000,E,10,0,") + c.date + ",,";
    ASSERT_EQ(g.Parse(Sentence(body).c_str(), true), GpsNMEA::kRMC) << body;
    EXPECT_EQ(g.year, c.year) << c.date;
    EXPECT_NEAR(g.speed, 18.52, 1e-12);
  }
  // An empty speed leaves the speed as it was.
  ASSERT_EQ(gps.Parse(Sentence("GPRMC,123520,A,4807.038,S,01131.000,W,,,230394,,").c_str(), true), GpsNMEA::kRMC);
  EXPECT_NEAR(gps.speed, 41.4848, 1e-9);
  EXPECT_LT(gps.position.x, 0);
  EXPECT_LT(gps.position.y, 0);
}

TEST(GpsNMEATest, GathersPartialSentencesAndResetsKeepingThePosition) {
  GpsNMEA gps;
  EXPECT_EQ(gps.Parse(Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K").c_str(), true), GpsNMEA::kVTG);
  EXPECT_EQ(gps.Parse(Sentence("GPZDA,201530.00,04,07,2002,00,00").c_str(), true), GpsNMEA::kZDA);
  EXPECT_EQ(gps.Parse(Sentence("PTNL,GGK,102939.00,051910,5000.97323841,N,00827.62010742,E,5,09,1.9,EHT150.790,M")
                          .c_str(),
                      true),
            GpsNMEA::kGGK);
  EXPECT_EQ(gps.flags, GpsNMEA::kVTG | GpsNMEA::kZDA | GpsNMEA::kGGK);
  EXPECT_DOUBLE_EQ(gps.course, 54.7);
  EXPECT_NEAR(gps.speed, 5.5 * 1.852, 1e-12);
  EXPECT_EQ(gps.year, 2002);
  EXPECT_EQ(gps.time, 102939);
  EXPECT_EQ(gps.quality, 5);
  EXPECT_FALSE(gps.HasPosition());  // GGK alone is not one of the position kinds
  const double lat = gps.position.y;

  gps.Reset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(gps.flags, 0);
  EXPECT_EQ(gps.year, local.tm_year + 1900);
  EXPECT_EQ(gps.month, local.tm_mon + 1);
  EXPECT_EQ(gps.day, local.tm_mday);
  EXPECT_EQ(gps.speed, 0);
  EXPECT_EQ(gps.position.y, lat);

  GpsNMEA copy;
  copy.CopyFrom(gps);
  EXPECT_EQ(copy.position.y, lat);
}

TEST(GpsNMEATest, CollectsSatellitesOfAGsvGroup) {
  GpsNMEA gps;
  EXPECT_EQ(gps.Parse(Sentence("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00").c_str(), true), 0);
  EXPECT_EQ(gps.Parse(Sentence("GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00").c_str(), true), 0);
  EXPECT_EQ(gps.Parse(Sentence("GPGSV,3,3,11,22,42,067,42,24,14,311,43").c_str(), true), GpsNMEA::kGsvComplete);
  ASSERT_EQ(gps.satellites.size(), 10u);
  EXPECT_EQ(gps.satellites[9].prn, 24);
  EXPECT_EQ(gps.satellites[9].snr, 43);  // the checksum after the last field does not disturb it
  EXPECT_EQ(gps.satellites[5].elevation, 57);
  EXPECT_EQ(gps.satellites[5].azimuth, 208);
  EXPECT_EQ(gps.flags, 0);
  EXPECT_EQ(gps.Parse(Sentence("GPGSV,2,1,08,01,40,083,46,02,17,308,41").c_str(), true), 0);
  EXPECT_EQ(gps.satellites.size(), 2u);
}

TEST(GpsNMEATest, SplitsQuotedFieldsAndDoubleByteCharacters) {
  GpsNMEA gps;
  // A double-byte character whose second byte equals a comma ends nothing.
  char text[] = " \"a,\"\"b\"\"\",c,\x81,d\r\ne";
  std::vector<std::string> fields;
  for (char* f = gps.NextField(text); f; f = gps.NextField(nullptr)) fields.push_back(f);
  EXPECT_EQ(fields, (std::vector<std::string>{"a,\"b\"", "c", "\x81,d"}));
  char open[] = "\"unclosed,field";
  EXPECT_STREQ(gps.NextField(open), "unclosed,field");
  EXPECT_EQ(gps.NextField(nullptr), nullptr);
  // Two parsers keep their own places.
  GpsNMEA other;
  char a[] = "1,2,3", b[] = "x,y";
  EXPECT_STREQ(gps.NextField(a), "1");
  EXPECT_STREQ(other.NextField(b), "x");
  EXPECT_STREQ(gps.NextField(nullptr), "2");
  EXPECT_STREQ(other.NextField(nullptr), "y");
  // A line longer than the buffer is cut, not overrun.
  const std::string longLine = Sentence(kGga) + std::string(10000, 'x');
  EXPECT_EQ(gps.Parse(longLine.c_str(), false), GpsNMEA::kGGA);
}

TEST(GpsNMEATest, LocalTimeUsesTheOffsetInForceAtTheFix) {
  struct Case {
    const char* zone;
    const char* date;
    double hours;
  } cases[] = {
      {"Asia/Tokyo", "150124", 9},
      {"Asia/Tokyo", "150724", 9},
      {"Europe/Berlin", "150124", 1},
      {"Europe/Berlin", "150724", 2},
  };
  for (const auto& c : cases) {
    trh_test::ScopedEnv tz("TZ", c.zone);
    tzset();
    GpsNMEA gps;
    const std::string body = std::string("GPRMC,120000,A,3540.000,N,13945.000,E,0,0,") + c.date + ",,";
    ASSERT_EQ(gps.Parse(Sentence(body).c_str(), true), GpsNMEA::kRMC);
    EXPECT_NEAR((gps.GetLocalTime() - gps.GetUtcTime()) * 24, c.hours, 1e-9) << c.zone << " " << c.date;
  }
  tzset();
}

// A generated log of 1,000 fixes read as gpsbabel reads it.
TEST(GpsNMEATest, AgreesWithGpsbabelOnAGeneratedLog) {
  if (std::system("gpsbabel -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
  trh_test::TempDir dir;
  std::string log;
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    const int seconds = 3600 * 3 + i * 7;
    char body[160];
    const double lat = 3530.0 + i * 0.0137, lon = 13940.0 + i * 0.0211;
    std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d,A,%.4f,%c,%.4f,E,%.1f,%.1f,%02d%02d24,,", seconds / 3600,
                  seconds / 60 % 60, seconds % 60, lat, i % 3 ? 'N' : 'S', lon, (i % 40) * 0.5, (i * 13) % 360 + 0.5,
                  1 + i % 28, 1 + i % 12);
    lines.push_back(Sentence(body));
    log += lines.back() + "\r\n";
  }
  const auto nmea = dir / "log.nmea";
  trh_test::WriteFileBytes(nmea, log);
  const auto csv = dir / "log.csv";
  const std::string command = "gpsbabel -t -i nmea -f '" + nmea.string() + "' -o unicsv -F '" + csv.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::istringstream in(trh_test::ReadFileBytes(csv));
  std::string row;
  std::getline(in, row);
  ASSERT_EQ(row, "No,Latitude,Longitude,Speed,Course,Date,Time\r");

  GpsNMEA gps;
  size_t n = 0;
  for (const std::string& line : lines) {
    ASSERT_EQ(gps.Parse(line.c_str(), true), GpsNMEA::kRMC);
    ASSERT_TRUE(std::getline(in, row)) << n;
    double lat, lon, speed, course;
    int number, year, month, day, hour, minute, second;
    ASSERT_EQ(std::sscanf(row.c_str(), "%d,%lf,%lf,%lf,%lf,%d/%d/%d,%d:%d:%d", &number, &lat, &lon, &speed, &course,
                          &year, &month, &day, &hour, &minute, &second),
              11)
        << row;
    EXPECT_NEAR(gps.position.y, lat, 1e-6) << row;
    EXPECT_NEAR(gps.position.x, lon, 1e-6) << row;
    EXPECT_NEAR(gps.speed / 3.6, speed, 0.006) << row;  // metres per second, two decimals
    EXPECT_NEAR(gps.course, course, 1e-9) << row;
    EXPECT_DOUBLE_EQ(gps.GetUtcTime(), DateTimeToSerial(year, month, day, hour, minute, second)) << row;
    gps.Reset();
    ++n;
  }
  EXPECT_EQ(n, 1000u);
}
