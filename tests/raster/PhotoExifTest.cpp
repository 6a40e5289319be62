// Photo EXIF and GPS tags: the directory walker on both byte orders, the key lines, the
// segment the saver splices in, and exiftool started with an argument list and a time-out.
#include <sys/stat.h>

#include <fstream>

#include "RasterTestUtil.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "platform/KwProcess.h"
#include "raster/files/JpegInfo.h"
#include "raster/files/JpegInfoEx.h"
#include "raster/kit/KitCodecs.h"
#include "raster/kit/KitFiles.h"

namespace {

using namespace raster_test;

class PhotoExifTest : public RasterTest {
 protected:
  std::vector<uint8_t> Jpeg() {
    std::vector<uint8_t> jpeg;
    EXPECT_EQ(KitWriteJpeg(Gradient24(8, 8), 90, 0, 0, nullptr, jpeg), kKitOk);
    return jpeg;
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    trh_test::WriteFileBytes(dir / name, std::string(bytes.begin(), bytes.end()));
  }
  std::vector<uint8_t> Read(const std::string& name) {
    const std::string s = trh_test::ReadFileBytes(dir / name);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  // Runs exiftool with the arguments on the file; false when it is not installed or fails.
  bool ExifTool(std::vector<std::string> args, const std::string& name, const std::string& out = {}) {
    if (KwFindProgram("exiftool").empty()) return false;
    args.insert(args.begin(), "exiftool");
    args.push_back((dir / name).string());
    return KwProcessRun(args, {}, out.empty() ? std::string() : (dir / out).string(), 60000).Succeeded();
  }
};

// Replaces the first run of the little-endian words `from` in the bytes by `to`.
bool PatchWords(std::vector<uint8_t>& bytes, std::vector<uint32_t> from, std::vector<uint32_t> to) {
  auto le = [](const std::vector<uint32_t>& w) {
    std::vector<uint8_t> b;
    for (uint32_t v : w)
      for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return b;
  };
  const auto f = le(from), t = le(to);
  const auto at = std::search(bytes.begin(), bytes.end(), f.begin(), f.end());
  if (at == bytes.end()) return false;
  std::copy(t.begin(), t.end(), at);
  return true;
}

// A segment spliced in after the JFIF segment is found (offsets from the TIFF header), its
// time stamp is taken whole, and the key lines follow the record.
TEST_F(PhotoExifTest, SplicedSegmentAfterJfifReadsBack) {
  _FPOINT p;
  p.x = 139.75, p.y = 35.5, p.z = -12.25;
  auto segment = BuildGpsExifSegment(&p, 123.5, u"12:30:45", u"2021:02:03 04:05:06", u"(c) 写真");
  ASSERT_TRUE(PatchWords(segment, {12, 1, 30, 1, 45, 1}, {12, 1, 30, 1, 4599, 100}));
  const auto photo = SpliceExifSegment(Jpeg(), segment);
  ASSERT_FALSE(photo.empty());
  EXPECT_EQ(photo[3], 0xE0);  // JFIF first
  JpegInfo walker;
  ASSERT_EQ(walker.ParseExif(photo), 1);
  ExifGpsRecord r;
  ASSERT_EQ(walker.GetRecord(r), 1);
  EXPECT_NEAR(r.latitude, 35.5, 1e-9);
  EXPECT_NEAR(r.longitude, 139.75, 1e-9);
  EXPECT_NEAR(r.altitude, -12.25, 1e-9);
  EXPECT_NEAR(r.direction, 123.5, 1e-9);
  EXPECT_EQ(r.flags, uint32_t(ExifGpsRecord::kDate | ExifGpsRecord::kGps | ExifGpsRecord::kDirection));
  EXPECT_EQ(KwString(r.mapDatum), u"WGS-84");
  EXPECT_EQ(KwString(r.dateTime), u"2021:02:03 04:05:06");
  VltImage image;
  EXPECT_EQ(SetExifKeys(image, r), 7);
  EXPECT_EQ(image.GetKey(u"GPS-UTC"), u"12:30:45");
  EXPECT_EQ(image.GetKey(u"MeasureDateTime"), u"2021:02:03 04:05:06");
  EXPECT_EQ(image.GetKey(u"GPS-ALTITUDE"), u"-12.25");
  EXPECT_NE(image.GetMemo().find(u"GPS-POS="), KwString::npos);
  JpegInfo gdi;
  EXPECT_EQ(gdi.ParseGdiplus(photo), 1);
  EXPECT_EQ(gdi.GetCopyright(), u"(c) 写真");
}

// Without GPS directory the directory reader answers 1 for the date alone; a photo without
// a position answers 2 only when the caller allows it; a null position and a zero direction
// write no GPS tags and no direction tag.
TEST_F(PhotoExifTest, DateWithoutGpsAndWhatIsLeftOut) {
  Write("dated.jpg", SpliceExifSegment(Jpeg(), BuildGpsExifSegment(nullptr, 0, u"", u"2020:01:01 00:00:00", u"me")));
  JpegInfo walker;
  EXPECT_EQ(walker.ReadFile(Path("dated.jpg")), 1);
  ExifGpsRecord r;
  EXPECT_EQ(walker.GetRecord(r), 0);
  EXPECT_EQ(r.flags, uint32_t(ExifGpsRecord::kDate));
  EXPECT_EQ(ReadJpegExifInfo(Path("dated.jpg"), r, 1), 2);
  EXPECT_EQ(ReadJpegExifInfo(Path("dated.jpg"), r, 0), 0);
  _FPOINT p;
  const auto noDirection = BuildGpsExifSegment(&p, 0, u"", u"", u"");
  JpegInfo gps;
  gps.ParseGdiplus(SpliceExifSegment(Jpeg(), noDirection));
  gps.GetRecord(r);
  EXPECT_EQ(r.flags & ExifGpsRecord::kDirection, 0u);
}

// Broken segments: a zero denominator drops the value, offsets outside the segment and
// markers that are not there give nothing, and nothing is read past the bytes.
TEST_F(PhotoExifTest, MalformedSegmentsAreRefused) {
  _FPOINT p;
  p.x = 139, p.y = 35;
  auto segment = BuildGpsExifSegment(&p, 0, u"", u"", u"");
  ASSERT_TRUE(PatchWords(segment, {35, 1, 0, 1}, {35, 0, 0, 1}));
  JpegInfo zero;
  zero.ParseExif(SpliceExifSegment(Jpeg(), segment));
  ExifGpsRecord r;
  EXPECT_EQ(zero.GetRecord(r), 0);
  const auto good = SpliceExifSegment(Jpeg(), BuildGpsExifSegment(&p, 0, u"", u"", u""));
  for (size_t cut = 0; cut < 120; ++cut) {
    JpegInfo a;
    a.ParseExif(std::span(good).first(cut));
    a.ParseGdiplus(std::span(good).first(cut));
  }
  std::vector<uint8_t> wrongId = good;
  const auto exif = std::search(wrongId.begin(), wrongId.end(), std::begin("Exif"), std::begin("Exif") + 4);
  ASSERT_NE(exif, wrongId.end());
  *exif = 'X';
  JpegInfo id;
  EXPECT_EQ(id.ParseExif(wrongId), 0);
  std::vector<uint8_t> notJpeg = good;
  notJpeg[1] = 0;
  EXPECT_EQ(id.ParseExif(notJpeg), 0);
}

// The same GPS data written by exiftool in either byte order gives the same record.
TEST_F(PhotoExifTest, BigAndLittleEndianPhotosGiveEqualRecords) {
  ExifGpsRecord records[2];
  const char* orders[2] = {"II", "MM"};
  for (int i = 0; i < 2; ++i) {
    const std::string name = std::string("order") + orders[i] + ".jpg";
    Write(name, Jpeg());
    if (!ExifTool({"-q", "-overwrite_original", "-n", std::string("-ExifByteOrder=") + orders[i],
                   "-GPSLatitude=35.5", "-GPSLatitudeRef=S", "-GPSLongitude=139.25", "-GPSLongitudeRef=W",
                   "-GPSAltitude=7.5", "-GPSAltitudeRef=1", "-GPSTimeStamp=12:30:45", "-GPSMapDatum=TOKYO",
                   "-DateTimeOriginal=2019:05:06 07:08:09"},
                  name))
      GTEST_SKIP() << "exiftool is not installed";
    const std::vector<uint8_t> bytes = Read(name);
    const auto block = ExifTiffBlock(bytes);
    ASSERT_GE(block.size(), 2u);
    EXPECT_EQ(block[0], uint8_t(orders[i][0]));
    JpegInfo walker;
    ASSERT_EQ(walker.ParseExif(bytes), 1);
    walker.GetRecord(records[i]);
  }
  EXPECT_NEAR(records[0].latitude, -35.5, 1e-9);
  EXPECT_NEAR(records[0].longitude, -139.25, 1e-9);
  EXPECT_NEAR(records[0].altitude, -7.5, 1e-9);
  EXPECT_EQ(std::memcmp(&records[0], &records[1], sizeof(ExifGpsRecord)), 0);
  EXPECT_EQ(records[1].hour * 10000 + records[1].minute * 100 + records[1].second, 123045);
  EXPECT_EQ(KwString(records[1].mapDatum), u"TOKYO");
}

// Orientation 3 turns the image direction half round in the property reader.
TEST_F(PhotoExifTest, HalfTurnedPhotoTurnsItsDirection) {
  Write("turn.jpg", Jpeg());
  if (!ExifTool({"-q", "-overwrite_original", "-n", "-Orientation=3", "-GPSImgDirection=350", "-GPSLatitude=35",
                 "-GPSLongitude=139"},
                "turn.jpg"))
    GTEST_SKIP() << "exiftool is not installed";
  JpegInfo info;
  info.ReadGdiplus(Path("turn.jpg"));
  ExifGpsRecord r;
  info.GetRecord(r);
  EXPECT_EQ(r.orientation, 3);
  EXPECT_NEAR(r.direction, 170, 1e-9);
}

// A JPEG saved from an image with GPS keys carries them where exiftool finds them, and its
// pixels are those of the same save without tags.
TEST_F(PhotoExifTest, SavedJpegCarriesGpsKeysWithPixelsUnchanged) {
  VltImage image;
  image.SetDib(Gradient24(16, 16));
  image.SetKey(u"GPS-POS", u"E139.45.00 N35.40.30");
  image.SetKey(u"GPS-ALTITUDE", u"42.5");
  image.SetKey(u"GPS-IMAGEDIRECTION", u"90");
  image.SetKey(u"GPS-UTC", u"01:02:03");
  int32_t error = 0;
  ASSERT_TRUE(image.SaveFile(Path("gps.jpg"), &error, nullptr)) << error;
  std::vector<uint8_t> plain;
  ASSERT_EQ(KitWriteJpeg(*image.GetDib(), image.GetJpegQ(), image.GetJpegMode(), image.GetResolution(), nullptr, plain),
            kKitOk);
  PackedDib a, b;
  ASSERT_EQ(KitJpegDecode(Read("gps.jpg"), nullptr, a), kKitOk);
  ASSERT_EQ(KitJpegDecode(plain, nullptr, b), kKitOk);
  EXPECT_EQ(a, b);
  JpegInfo walker;
  ASSERT_EQ(walker.ReadFile(Path("gps.jpg")), 1);
  ExifGpsRecord r;
  walker.GetRecord(r);
  EXPECT_NEAR(r.longitude, 139.75, 1e-6);
  EXPECT_NEAR(r.latitude, 35 + 40.5 / 60, 1e-6);
  if (!ExifTool({"-n", "-s", "-s", "-GPS*"}, "gps.jpg", "tags.txt")) GTEST_SKIP() << "exiftool is not installed";
  const std::string tags = trh_test::ReadFileBytes(dir / "tags.txt");
  for (const char* line : {"GPSLatitude: 35.675", "GPSLongitude: 139.75", "GPSAltitude: 42.5",
                           "GPSImgDirection: 90", "GPSTimeStamp: 01:02:03"})
    EXPECT_NE(tags.find(line), std::string::npos) << line << "\n" << tags;
}

// exiftool's tab-separated lines, its argument list, a photo path of full-width characters
// copied first, a missing program and a run past its time limit.
TEST_F(PhotoExifTest, ExifToolLinesAndRuns) {
  JpegInfoEx lines;
  EXPECT_EQ(lines.TakeOutput("Make\tCanon\nno tab here\nMake\tNikon\nModel\tX1\tY\r\n"), 3);
  VltImage image;
  EXPECT_EQ(lines.SetKeys(image), 3);
  EXPECT_EQ(image.GetKey(u"Make"), u"Canon");
  EXPECT_EQ(image.GetKey(u"Model"), u"X1");

  const std::filesystem::path temp = dir / "temp";
  std::filesystem::create_directories(temp);
  KwSetTempFolderForTesting(KwUtf8ToUtf16(temp.string()) + u"/");
  Write("写真.jpg", Jpeg());
  JpegInfoEx tool;
  if (tool.ProgramFound()) {
    const auto args = tool.CommandLine(Path("写真.jpg"));
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[1], "-t");
    EXPECT_EQ(args[args.size() - 2], "--");
    EXPECT_GT(tool.Run(Path("写真.jpg")), 3);
    const auto name = tool.Tags().find(u"File Name");
    ASSERT_NE(name, tool.Tags().end());
    EXPECT_EQ(name->second.rfind(u"ExIf", 0), 0u) << KwUtf16ToUtf8(name->second);
    EXPECT_TRUE(std::filesystem::is_empty(temp));
  }
  // A program that never ends is stopped at the time limit.
  const std::filesystem::path slow = dir / "slow.sh";
  std::ofstream(slow) << "#!/bin/sh\nexec sleep 30\n";
  ::chmod(slow.c_str(), 0755);
  KwWriteProfileString(u"exiftool", u"Path", KwUtf8ToUtf16(slow.string()).c_str());
  KwWriteProfileInt(u"exiftool", u"Timeout", 1);
  JpegInfoEx stopped;
  ASSERT_TRUE(stopped.ProgramFound());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stopped.Run(Path("写真.jpg")), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(std::filesystem::is_empty(temp));
  KwWriteProfileString(u"exiftool", u"Path", u"/nonexistent/exiftool");
  JpegInfoEx missing;
  EXPECT_FALSE(missing.ProgramFound());
  EXPECT_EQ(missing.Run(Path("写真.jpg")), 0);
  KwSetTempFolderForTesting(u"");
}

}  // namespace
