// Waypoints and track segments of GPX files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "import/shapes/GpxReader.h"
#include "support/TestSupport.h"

namespace {

struct Read {
  std::unique_ptr<GpxReader> reader = std::make_unique<GpxReader>();
  int32_t result = 0;
};

Read Parse(const trh_test::TempDir& dir, const std::string& text) {
  const auto path = dir / "in.gpx";
  trh_test::WriteFileBytes(path, text);
  Read read;
  EXPECT_EQ(read.reader->Create(), 1);
  EXPECT_EQ(read.reader->Open(KwUtf8ToUtf16(path.string())), 1);
  read.result = read.reader->Parse();
  return read;
}

std::string Gpx(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"t\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">" +
         body + "</gpx>\n";
}

std::string Point(double lat, double lon, const std::string& children = "") {
  char head[96];
  std::snprintf(head, sizeof head, "<trkpt lat=\"%.7f\" lon=\"%.7f\">", lat, lon);
  return head + children + "</trkpt>";
}

}  // namespace

TEST(GpxReaderTest, SplitsTracksIntoSegmentsCarryingTheTrackName) {
  trh_test::TempDir dir;
  std::string seg1, seg2;
  for (int i = 0; i < 3; ++i) {
    seg1 += Point(35 + i, 139, "<time>2024-01-0" + std::to_string(i + 1) + "T00:00:00Z</time>");
    seg2 += Point(36, 140 + i, "<time>t" + std::to_string(i) + "</time>");
  }
  auto read = Parse(dir, Gpx("<trk><name>歩き</name><number>7</number><trkseg>" + seg1 + "</trkseg><trkseg>" + seg2 +
                             "</trkseg><trkseg></trkseg><trkseg/></trk>"
                             "<trk><trkseg>" + Point(1, 2) + "</trkseg><name>late</name><trkseg>" + Point(3, 4) +
                             "</trkseg></trk><trk/>"));
  EXPECT_EQ(read.result, 1);
  const auto& tracks = read.reader->tracks;
  ASSERT_EQ(tracks.size(), 6u);
  EXPECT_EQ(tracks[0].name, u"歩き");
  EXPECT_EQ(tracks[0].number, u"7");
  ASSERT_EQ(tracks[0].points.size(), 3u);
  EXPECT_EQ(tracks[0].times[2], u"2024-01-03T00:00:00Z");
  EXPECT_EQ(tracks[0].points[2].y, 37);
  EXPECT_EQ(tracks[1].name, u"歩き");
  ASSERT_EQ(tracks[1].points.size(), 3u);
  EXPECT_EQ(tracks[1].points[1].x, 141);
  EXPECT_EQ(tracks[1].times.size(), 3u);
  EXPECT_TRUE(tracks[2].points.empty());  // an empty segment still makes an entry
  EXPECT_TRUE(tracks[3].points.empty());  // in either form
  EXPECT_EQ(tracks[4].name, u"");         // the name came after the first segment
  EXPECT_EQ(tracks[5].name, u"late");
  EXPECT_EQ(tracks[5].points[0].x, 4);
}

TEST(GpxReaderTest, CarriesElevationAndTimeToPointsWithoutThem) {
  trh_test::TempDir dir;
  auto read = Parse(dir, Gpx("<trk><trkseg>" + Point(1, 1, "<ele>10</ele><time>a</time>") + Point(2, 2) +
                             Point(3, 3, "<ele>30</ele><ele/>") + "<trkpt lat=\"4\" lon=\"4\"/></trkseg></trk>"));
  ASSERT_EQ(read.reader->tracks.size(), 1u);
  const auto& t = read.reader->tracks[0];
  ASSERT_EQ(t.points.size(), 4u);
  EXPECT_EQ(t.points[0].z, 10);
  EXPECT_EQ(t.points[1].z, 10);
  EXPECT_EQ(t.points[2].z, 30);
  EXPECT_EQ(t.points[3].z, 30);
  EXPECT_EQ(t.times, (std::vector<KwString>{u"a", u"a", u"a", u"a"}));
}

TEST(GpxReaderTest, ReadsWaypointsAnywhereAndPassesRoutesBy) {
  trh_test::TempDir dir;
  auto read = Parse(dir, Gpx("<wpt lat=\"35.5\" lon=\"139.25\"></wpt>"
                             "<wpt lat=\"1\" lon=\"2\"><ele>3</ele><name>A &amp; B</name><desc>x</desc></wpt>"
                             "<wpt lat=\"5\"><name>no lon</name></wpt>"
                             "<rte><name>r</name><rtept lat=\"9\" lon=\"9\"/></rte>"
                             "<extensions><x><wpt lon=\"7\" lat=\"6\"/></x></extensions>"
                             "<gpx:wpt xmlns:gpx=\"urn:x\" lat=\"8\" lon=\"8\"/>"));
  const auto& w = read.reader->waypoints;
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].x, 139.25);
  EXPECT_EQ(w[0].y, 35.5);
  EXPECT_EQ(w[0].z, 0);
  EXPECT_EQ(w[0].name, u"");
  EXPECT_EQ(w[1].z, 3);
  EXPECT_EQ(w[1].name, u"A & B");
  EXPECT_EQ(w[2].x, 7);
  EXPECT_TRUE(read.reader->tracks.empty());
}

TEST(GpxReaderTest, KeepsWhatWasReadBeforeABrokenSegmentOrFile) {
  trh_test::TempDir dir;
  auto read = Parse(dir, Gpx("<trk><trkseg>" + Point(1, 1) + "</trkseg><trkseg>" + Point(2, 2) +
                             "<trkpt lat=\"3\"><ele>5</ele></trkpt>" + Point(4, 4) + "</trkseg><trkseg>" +
                             Point(5, 5) + "</trkseg></trk>"));
  ASSERT_EQ(read.reader->tracks.size(), 2u);  // the segment with a point without lon is dropped
  EXPECT_EQ(read.reader->tracks[1].points[0].x, 5);

  std::string many;
  for (int i = 0; i < 2000; ++i) many += "<wpt lat=\"1\" lon=\"2\"><name>w</name></wpt>\n";
  auto broken = Parse(dir, "<gpx>" + many + "<trk><trkseg><trkpt lat=\"1\" lon=\"1\"></trkseg></trk></gpx>");
  EXPECT_EQ(broken.result, 0);
  EXPECT_GT(broken.reader->waypoints.size(), 1000u);
  EXPECT_TRUE(broken.reader->tracks.empty());
}

// A generated file gives the track points that GDAL's GPX driver lists.
TEST(GpxReaderTest, AgreesWithOgrOnTrackPoints) {
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
  trh_test::TempDir dir;
  std::string body;
  for (int t = 0; t < 3; ++t) {
    body += "<trk><name>T" + std::to_string(t) + "</name>";
    for (int s = 0; s < 2; ++s) {
      body += "<trkseg>";
      for (int i = 0; i < 50; ++i) {
        const int k = (t * 2 + s) * 50 + i;
        char time[32];
        std::snprintf(time, sizeof time, "2024-05-%02dT%02d:%02d:%02dZ", 1 + k % 28, k % 24, k % 60, (k * 7) % 60);
        body += Point(35 + k * 0.00123, 139 + k * 0.00211,
                      "<ele>" + std::to_string(10 + k * 0.5).substr(0, 6) + "</ele><time>" + time + "</time>");
      }
      body += "</trkseg>";
    }
    body += "</trk>";
  }
  const std::string text = Gpx(body);
  auto read = Parse(dir, text);
  const auto listing_path = dir / "ogr.txt";
  const std::string command = "ogrinfo -ro -q '" + (dir / "in.gpx").string() + "' track_points > '" +
                              listing_path.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string listing = trh_test::ReadFileBytes(listing_path);
  const std::regex feature(
      "ele \\(Real\\) = ([-0-9.]+)[^]*?time \\(DateTime\\) = (\\S+) (\\d\\d:\\d\\d:\\d\\d)[^]*?POINT \\(([-0-9.]+) ([-0-9.]+)\\)");
  auto it = std::sregex_iterator(listing.begin(), listing.end(), feature);
  size_t n = 0;
  for (const auto& track : read.reader->tracks)
    for (size_t i = 0; i < track.points.size(); ++i, ++it, ++n) {
      ASSERT_NE(it, std::sregex_iterator()) << n;
      const auto& m = *it;
      EXPECT_NEAR(track.points[i].z, std::stod(m[1]), 1e-9) << n;
      // GDAL lists the time as "2024/05/01 00:00:00+00".
      std::string time = KwUtf16ToUtf8(track.times[i]);
      const std::string theirs = std::regex_replace(m[2].str(), std::regex("/"), "-") + "T" + m[3].str() + "Z";
      EXPECT_EQ(time, theirs) << n;
      EXPECT_NEAR(track.points[i].x, std::stod(m[4]), 1e-7) << n;
      EXPECT_NEAR(track.points[i].y, std::stod(m[5]), 1e-7) << n;
    }
  EXPECT_EQ(n, 300u);
  EXPECT_EQ(it, std::sregex_iterator());
}
