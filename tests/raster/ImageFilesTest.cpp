// Image files by extension: the kit's readers and writers, loading with its georeference
// and orientation, saving through a sibling, and the pixels other programs see.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "RasterTestUtil.h"
#include "foundation/KwProfile.h"
#include "graphics/image/KwWIC.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "platform/KwProcess.h"
#include "raster/files/JpegInfo.h"
#include "raster/files/VltImageFiles.h"
#include "raster/kit/KitCodecs.h"
#include "raster/kit/KitFiles.h"

namespace {

using namespace raster_test;

// Colour (0x00BBGGRR) of pixel (x, y from the top).
uint32_t ColourAt(const PackedDib& dib, int x, int y) {
  auto v = ViewDib(&dib);
  return v ? v->Pixel(x, v->Height() - 1 - y) & 0xFFFFFF : 0xFFFFFFFF;
}

// Largest difference of any colour byte between two pictures of one size.
int MaxDifference(const PackedDib& a, const PackedDib& b) {
  const BITMAPINFOHEADER ha = DibHeader(a), hb = DibHeader(b);
  if (ha.biWidth != hb.biWidth || ha.biHeight != hb.biHeight) return 999;
  int worst = 0;
  for (int y = 0; y < ha.biHeight; ++y)
    for (int x = 0; x < ha.biWidth; ++x) {
      const uint32_t p = ColourAt(a, x, y), q = ColourAt(b, x, y);
      for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int(p >> s & 0xFF) - int(q >> s & 0xFF)));
    }
  return worst;
}

PackedDib Palette8(int w, int h) {
  std::vector<RGBQUAD> table;
  for (int i = 0; i < 256; ++i) table.push_back(RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0});
  return MakeDib(w, h, 8, table, [](int x, int y, int) { return uint8_t(x * 5 + y * 11); });
}

PackedDib Palette4(int w, int h) {
  std::vector<RGBQUAD> table;
  for (int i = 0; i < 16; ++i) table.push_back(RGBQUAD{uint8_t(i * 16), uint8_t(i * 8), uint8_t(255 - i * 16), 0});
  return MakeDib(w, h, 4, table, [](int x, int y, int) { return uint8_t((x * 3 + y) * 17); });
}

PackedDib Mono(int w, int h) {
  return MakeDib(w, h, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}},
                 [](int x, int y, int) { return uint8_t(0x5A ^ (x * 31 + y * 7)); });
}

PackedDib Rgba32(int w, int h) {
  return MakeDib(w, h, 32, {}, [](int x, int y, int b) { return uint8_t(b == 3 ? 255 : x * 9 + y * 5 + b * 70); });
}

class ImageFilesTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    KwWriteProfileInt(u"SystemEnvMgr", u"NoCoordFromName", 1);
  }
  std::unique_ptr<VltImage> Load(const std::string& name, uint32_t* word = nullptr, int32_t options = 0) {
    auto image = std::make_unique<VltImage>();
    uint32_t local = 0;
    if (!image->LoadFileEx(Path(name), word ? word : &local, options, nullptr)) return nullptr;
    return image;
  }
  bool Save(VltImage& image, const std::string& name, int32_t* error = nullptr) {
    int32_t local = 0;
    return image.SaveFile(Path(name), error ? error : &local, nullptr);
  }
  std::string Bytes(const std::string& name) { return trh_test::ReadFileBytes(dir / name); }
};

// Every lossless writer, read back through the loader, gives the pixels it was given.
TEST_F(ImageFilesTest, LosslessFormatsRoundTripTheirPixels) {
  struct Case {
    const char* file;
    PackedDib dib;
  };
  const Case cases[] = {
      {"a.bmp", Palette8(13, 7)}, {"b.bmp", Gradient24(9, 5)},  {"c.png", Mono(19, 6)},   {"d.png", Palette4(7, 5)},
      {"e.png", Palette8(11, 4)}, {"f.png", Gradient24(10, 6)}, {"g.png", Rgba32(5, 5)},  {"h.gif", Palette8(12, 9)},
      {"i.gif", Palette4(5, 3)},  {"j.pcx", Mono(21, 3)},       {"k.pcx", Palette4(9, 4)}, {"l.pcx", Palette8(14, 6)},
      {"m.pcx", Gradient24(7, 7)}, {"n.tga", Palette8(6, 6)},   {"o.tga", Gradient24(9, 2)}, {"p.tga", Rgba32(4, 3)},
      {"q.tif", Gradient24(8, 8)}, {"r.tif", Mono(40, 3)},   {"s.nai", Palette8(9, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    VltImage image;
    image.SetDib(PackedDib(c.dib));
    ASSERT_TRUE(Save(image, c.file));
    auto back = Load(c.file);
    ASSERT_TRUE(back);
    EXPECT_EQ(MaxDifference(*back->GetDib(), c.dib), 0);
    // A TIFF names its page itself (the saved image's name); other files go by their title.
    const std::string file = c.file;
    if (!file.ends_with(".tif") && !file.ends_with(".nai")) {
      EXPECT_EQ(back->GetName(), KwUtf8ToUtf16(file.substr(0, 1)));
    }
  }
}

// Pictures that python3-pil writes read to the pixels it reads itself.
TEST_F(ImageFilesTest, PixelsEqualThoseOfAnotherImageLibrary) {
  if (!trh_test::HaveSystemPythonModule("PIL")) GTEST_SKIP() << "python3-pil is not installed";
  const std::string script = R"(
import sys, os
from PIL import Image
folder = open(sys.argv[1]).read().strip()
img = Image.new('RGB', (23, 11))
img.putdata([((x * 11) % 256, (y * 23) % 256, (x * y) % 256) for y in range(11) for x in range(23)])
pal = img.convert('P', palette=Image.ADAPTIVE, colors=200)
cases = [('p1.png', img), ('p2.png', pal), ('p3.gif', pal), ('p4.bmp', img), ('p5.bmp', pal),
         ('p6.pcx', img), ('p7.pcx', pal), ('p8.tga', img), ('p9.tga', pal), ('p10.jpg', img),
         ('p11.tif', img), ('p12.png', img.convert('1'))]
for name, picture in cases:
    picture.save(os.path.join(folder, name))
    back = Image.open(os.path.join(folder, name)).convert('RGB')
    open(os.path.join(folder, name + '.rgb'), 'wb').write(back.tobytes())
print('ok')
)";
  ASSERT_EQ(trh_test::RunSystemPython(script, dir.path().string()).value_or(""), "ok\n");
  for (const char* name : {"p1.png", "p2.png", "p3.gif", "p4.bmp", "p5.bmp", "p6.pcx", "p7.pcx", "p8.tga", "p9.tga",
                           "p10.jpg", "p11.tif", "p12.png"}) {
    SCOPED_TRACE(name);
    auto image = Load(name);
    ASSERT_TRUE(image);
    const std::string rgb = Bytes(std::string(name) + ".rgb");
    const int w = image->GetWidth(), h = image->GetHeight();
    ASSERT_EQ(rgb.size(), size_t(w) * size_t(h) * 3);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t c = ColourAt(*image->GetDib(), x, y);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(rgb.data()) + 3 * (size_t(y) * size_t(w) + size_t(x));
        for (int s = 0; s < 3; ++s) worst = std::max(worst, std::abs(int(c >> (8 * s) & 0xFF) - int(p[s])));
      }
    // The JPEG decoders may round the inverse transform apart by a level.
    EXPECT_LE(worst, std::string(name).ends_with(".jpg") ? 2 : 0);
  }
}

// PNG transparency and resolution, read and written.
TEST_F(ImageFilesTest, PngTransparencyAndResolution) {
  // Palette entry 3 transparent: that entry's colour becomes the key.
  VltImage pal;
  pal.SetDib(Palette8(4, 4));
  const uint32_t entry3 = ColourAt(*pal.GetDib(), 3, 0);  // index 3 at x 3, row 0
  pal.SetTransparentColor(entry3);
  ASSERT_TRUE(Save(pal, "pal.png"));
  auto back = Load("pal.png");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->IsTransparent());
  EXPECT_EQ(back->GetTransparentColor(), entry3);

  // A 24-bit key of blue is written as word 0x80FF0000 and comes back blue.
  std::vector<uint8_t> bytes;
  ASSERT_EQ(KitWritePng(Gradient24(3, 3), 0x80FF0000u, KitPngResolution{0, 0, 0}, bytes), kKitOk);
  KitImage kit;
  uint32_t word = 0;
  KitPngResolution res;
  ASSERT_EQ(KitReadPng(bytes, kit, word, res), kKitOk);
  EXPECT_EQ(word, 0x800000FFu);  // the kit's reading word holds 0x00RRGGBB
  VltImage blue;
  blue.SetDib(Gradient24(3, 3));
  blue.SetTransparentColor(0x00FF0000);
  ASSERT_TRUE(Save(blue, "blue.png"));
  back = Load("blue.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetTransparentColor(), 0x00FF0000u);

  // 3780 pixels per metre is 96 dpi.
  PackedDib dib = Gradient24(2, 2);
  for (int b = 0; b < 4; ++b) dib[size_t(24 + b)] = dib[size_t(28 + b)] = uint8_t(3780u >> (8 * b));
  ASSERT_EQ(KitWritePng(dib, 0, KitPngResolution{3780, 3780, 1}, bytes), kKitOk);
  trh_test::WriteFileBytes(dir / "ppm.png", std::string(bytes.begin(), bytes.end()));
  back = Load("ppm.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetResolution(), 96);

  // 600 dpi without pixels per metre writes 600 per inch; the DIB's own values win.
  VltImage dpi;
  dpi.SetDib(Gradient24(2, 2));
  dpi.SetResolution(600);
  for (int b = 0; b < 8; ++b) dpi.GetDib()->at(size_t(24 + b)) = 0;
  ASSERT_TRUE(Save(dpi, "dpi.png"));
  std::string text = Bytes("dpi.png");
  std::vector<uint8_t> file(text.begin(), text.end());
  ASSERT_EQ(KitReadPng(file, kit, word, res), kKitOk);
  EXPECT_EQ(res.x, 23622);
  for (int b = 0; b < 4; ++b) dpi.GetDib()->at(size_t(24 + b)) = dpi.GetDib()->at(size_t(28 + b)) = uint8_t(3780u >> (8 * b));
  ASSERT_TRUE(Save(dpi, "dpi.png"));
  text = Bytes("dpi.png");
  file.assign(text.begin(), text.end());
  ASSERT_EQ(KitReadPng(file, kit, word, res), kKitOk);
  EXPECT_EQ(res.x, 3780);
}

// GIF: the table entry equal to the key colour is the transparent index, whatever the
// transparency flag says; reading gives the key back with the flag set.
TEST_F(ImageFilesTest, GifKeyEntryBecomesTransparentIndex) {
  std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {0xC0, 0xC0, 0xC0, 0}, {255, 255, 255, 0}};
  VltImage image;
  image.SetDib(MakeDib(4, 2, 8, table, [](int x, int, int) { return uint8_t(x % 3); }));
  image.SetTransparent(0);
  EXPECT_EQ(image.GetTransparentColor(), 0xC0C0C0u);
  ASSERT_TRUE(Save(image, "key.gif"));
  auto back = Load("key.gif");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->IsTransparent());
  EXPECT_EQ(back->GetTransparentColor(), 0xC0C0C0u);
}

// The system's own BMP reader: V5 headers, a file header and DIB of exact size, RLE handed
// to the kit, rows cut short refused.
TEST_F(ImageFilesTest, BmpHeadersRleAndShortRows) {
  VltImage image;
  image.SetDib(Gradient24(3, 2));
  image.SetResolution(0);
  ASSERT_TRUE(Save(image, "small.bmp"));
  const std::string bmp = Bytes("small.bmp");
  ASSERT_EQ(bmp.size(), 78u);
  EXPECT_EQ(uint8_t(bmp[2]) | uint8_t(bmp[3]) << 8, 78);

  // The same picture behind a 124-byte header.
  std::string v5 = bmp.substr(0, 14);
  std::string info = bmp.substr(14, 40);
  info[0] = 124;
  info.resize(124, '\0');
  v5 += info + bmp.substr(54);
  const uint32_t off = 14 + 124, size = uint32_t(v5.size());
  for (int b = 0; b < 4; ++b) v5[size_t(10 + b)] = char(off >> (8 * b)), v5[size_t(2 + b)] = char(size >> (8 * b));
  trh_test::WriteFileBytes(dir / "v5.bmp", v5);
  auto back = Load("v5.bmp");
  ASSERT_TRUE(back);
  EXPECT_EQ(MaxDifference(*back->GetDib(), Gradient24(3, 2)), 0);

  // RLE8: two runs of 4 pixels of index 1, end of bitmap.
  std::string rle = bmp.substr(0, 14);
  std::string h8 = bmp.substr(14, 40);
  h8[4] = 4, h8[8] = 1, h8[14] = 8, h8[16] = 1, h8[32] = 2, h8[33] = 0;
  rle += h8 + std::string("\0\0\0\0\xFF\xFF\xFF\0", 8) + std::string("\x04\x01\x00\x01", 4);
  const uint32_t rleOff = 14 + 40 + 8;
  for (int b = 0; b < 4; ++b) rle[size_t(10 + b)] = char(rleOff >> (8 * b));
  trh_test::WriteFileBytes(dir / "rle.bmp", rle);
  back = Load("rle.bmp");
  ASSERT_TRUE(back);
  EXPECT_EQ(ColourAt(*back->GetDib(), 2, 0), 0xFFFFFFu);

  // Rows cut short: the system's reader says 102, and the whole load fails.
  trh_test::WriteFileBytes(dir / "short.bmp", bmp.substr(0, 60));
  CFile file;
  ASSERT_TRUE(file.Open(Path("short.bmp"), CFile::modeRead));
  int32_t error = 0;
  EXPECT_TRUE(DibReadBmpFile(file, &error, nullptr).empty());
  EXPECT_EQ(error, kImageErrShortFile);
  uint32_t word = 0;
  EXPECT_FALSE(Load("short.bmp", &word));
  EXPECT_NE(word & 0xFFF, 0u);
}

// An extension no reader knows goes to the decoders by content; nothing decodes: 1009.
TEST_F(ImageFilesTest, UnknownExtensionTriesEveryDecoderThen1009) {
  VltImage image;
  image.SetDib(Gradient24(3, 3));
  ASSERT_TRUE(Save(image, "pic.png"));
  std::filesystem::copy_file(dir / "pic.png", dir / "pic.xyz");
  auto back = Load("pic.xyz");
  ASSERT_TRUE(back);
  EXPECT_EQ(MaxDifference(*back->GetDib(), Gradient24(3, 3)), 0);
  trh_test::WriteFileBytes(dir / "junk.xyz", "not a picture");
  uint32_t word = 0;
  EXPECT_FALSE(Load("junk.xyz", &word));
  EXPECT_EQ(word, uint32_t(kLoadErrUnknownFormat));
  EXPECT_FALSE(Load("missing.png", &word));
  EXPECT_EQ(word, uint32_t(kLoadErrOpen));
  int32_t error = 0;
  EXPECT_FALSE(Save(image, "pic.xyz", &error));
  EXPECT_EQ(error, kImageErrFormat);
}

// EXIF orientation 6 turns the picture a quarter clockwise unless options 4 are given.
TEST_F(ImageFilesTest, ExifOrientationTurnsThePicture) {
  std::vector<uint8_t> jpeg;
  ASSERT_EQ(KitWriteJpeg(Gradient24(16, 8), 95, 0, 0, nullptr, jpeg), kKitOk);
  // An EXIF segment with Orientation 6 in the first directory.
  const uint8_t tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> segment = {0xFF, 0xE1, 0, uint8_t(sizeof tiff + 8), 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff, tiff + sizeof tiff);
  const auto photo = SpliceExifSegment(jpeg, segment);
  ASSERT_FALSE(photo.empty());
  trh_test::WriteFileBytes(dir / "turned.jpg", std::string(photo.begin(), photo.end()));
  auto image = Load("turned.jpg");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 8);
  EXPECT_EQ(image->GetHeight(), 16);
  EXPECT_EQ(image->GetCompress(), VltImage::kCompressJpeg);
  image = Load("turned.jpg", nullptr, kLoadNoExif);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 16);
}

// A JPEG with a world file and a ".prj" naming a plane zone: frame and system known.
TEST_F(ImageFilesTest, JpegWithWorldFileAndPrjReportsFrameAndSystem) {
  VltImage image;
  image.SetDib(Gradient24(10, 10));
  ASSERT_TRUE(Save(image, "map.jpg"));
  std::ofstream(dir / "map.jgw") << "1\n0\n0\n-1\n-5000.5\n3000.5\n";
  std::ofstream(dir / "map.prj")
      << "PROJCS[\"JGD2000 / Japan Plane Rectangular CS IX\",GEOGCS[\"JGD2000\",DATUM[\"Japanese_Geodetic_Datum_2000\","
         "SPHEROID[\"GRS 1980\",6378137,298.257222101]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
         "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",36],PARAMETER[\"central_meridian\","
         "139.833333333333],PARAMETER[\"scale_factor\",0.9999],PARAMETER[\"false_easting\",0],"
         "PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";
  uint32_t word = 0;
  auto back = Load("map.jpg", &word);
  ASSERT_TRUE(back);
  EXPECT_EQ(word & 0x1000, 0x1000u);
  EXPECT_EQ(word & 0x4000, 0x4000u);
  EXPECT_EQ(word & 0xFFF, 0u);
}

// Saving writes a sibling first; a failed replacement keeps the old file and says 111.
TEST_F(ImageFilesTest, SavingNeverLosesTheOldFile) {
  VltImage image;
  image.SetDib(Gradient24(4, 4));
  ASSERT_TRUE(Save(image, "a.png"));
  const std::string before = Bytes("a.png");
  // A picture no writer takes: the old file stays and no sibling is left.
  VltImage mono;
  mono.SetDib(Mono(8, 8));
  int32_t error = 0;
  EXPECT_FALSE(Save(mono, "a.ecw", &error));
  EXPECT_FALSE(std::filesystem::exists(dir / "a.ecw"));
  // A target that cannot be replaced (a folder in the way): 111, nothing lost.
  std::filesystem::create_directories(dir / "b.png" / "inside");
  EXPECT_FALSE(Save(image, "b.png", &error));
  EXPECT_EQ(error, kSaveErrReplace);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "b.png" / "inside"));
  EXPECT_EQ(Bytes("a.png"), before);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // a.png alone
  EXPECT_FALSE(image.SaveFile(u"", &error, nullptr));
  EXPECT_EQ(error, kSaveErrCreate);
}

// Two full pictures and a thumbnail in a multi-picture file: the two side by side.
TEST_F(ImageFilesTest, MultiPictureFileJoinsItsTwoPictures) {
  auto withApp1 = [](const PackedDib& dib) {
    std::vector<uint8_t> jpeg;
    EXPECT_EQ(KitWriteJpeg(dib, 95, 0, 0, nullptr, jpeg), kKitOk);
    // A camera's picture starts with its APP1 segment: the JFIF segment goes.
    const size_t jfif = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    const auto segment = BuildGpsExifSegment(nullptr, 0, u"", u"2020:01:01 00:00:00", u"");
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + long(jfif), jpeg.end());
    return out;
  };
  const PackedDib left = MakeDib(16, 8, 24, {}, [](int, int, int) { return uint8_t(0); });
  const PackedDib right = MakeDib(16, 8, 24, {}, [](int, int, int) { return uint8_t(255); });
  std::string file;
  for (const auto& part : {withApp1(left), withApp1(MakeDib(4, 2, 24, {}, [](int, int, int) { return uint8_t(90); })),
                           withApp1(right)})
    file.append(part.begin(), part.end()).append(300, '\0');
  trh_test::WriteFileBytes(dir / "pair.mpo", file);
  auto image = Load("pair.mpo");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 32);
  EXPECT_EQ(image->GetHeight(), 8);
  EXPECT_LT(ColourAt(*image->GetDib(), 2, 4) & 0xFF, 10u);
  EXPECT_GT(ColourAt(*image->GetDib(), 30, 4) & 0xFF, 245u);
}

// The record the wavelet codecs get names the zone's EPSG number by datum.
TEST_F(ImageFilesTest, EncoderRecordNamesTheZone) {
  VltImage image;
  image.SetDib(Gradient24(4, 2));
  PlaneFrame(image, 1000, 2000, 1400, 2200);
  image.Data().RectKei = 9;
  for (auto [jgd, text] : {std::pair{1, "2451"}, std::pair{0, "30169"}}) {
    image.SetJGD(jgd);
    const auto record = MakeExtRasterEncodeRecord(image);
    EXPECT_STREQ(reinterpret_cast<const char*>(&record[72]), text);
    EXPECT_STREQ(reinterpret_cast<const char*>(&record[56]), jgd ? "JGD2000" : "TOKYO");
    double cell = 0;
    std::memcpy(&cell, &record[24], 8);
    EXPECT_DOUBLE_EQ(cell, 100);
  }
}

// A JPEG 2000 file with its frame in the world file beside it, which GDAL finds.
TEST_F(ImageFilesTest, Jp2IsPlacedThroughItsWorldFile) {
  VltImage image;
  image.SetDib(Gradient24(32, 16));
  PlaneFrame(image, 1000, 2000, 1320, 2160);
  image.SetCompressRatio(0);  // lossless
  ASSERT_TRUE(Save(image, "photo.jp2"));
  ASSERT_TRUE(std::filesystem::exists(dir / "photo.jp2w"));
  auto back = Load("photo.jp2");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetWidth(), 32);
  EXPECT_EQ(MaxDifference(*back->GetDib(), Gradient24(32, 16)), 0);
  if (KwFindProgram("gdalinfo").empty()) GTEST_SKIP() << "gdalinfo is not installed";
  const std::string out = (dir / "gdal.txt").string();
  const auto run = KwProcessRun({"gdalinfo", (dir / "photo.jp2").string()}, {}, out, 60000);
  ASSERT_TRUE(run.Succeeded());
  const std::string text = Bytes("gdal.txt");
  EXPECT_NE(text.find("Origin = (1000.000000000000000,2160.000000000000000)"), std::string::npos) << text;
  EXPECT_NE(text.find("Pixel Size = (10.000000000000000,-10.000000000000000)"), std::string::npos) << text;
}

// A GeoTIFF on a plane system with a datum shift loads with degree corners; the world file
// beside it is not read.
TEST_F(ImageFilesTest, DatumShiftGeoTiffGetsDegreeCorners) {
  if (KwFindProgram("gdal_translate").empty()) GTEST_SKIP() << "gdal_translate is not installed";
  VltImage source;
  source.SetDib(Gradient24(20, 10));
  ASSERT_TRUE(Save(source, "src.tif"));
  const auto run = KwProcessRun({"gdal_translate", "-q", "-of", "GTiff", "-a_srs",
                                 "+proj=tmerc +lat_0=36 +lon_0=139.8333333333333 +k=0.9999 +x_0=0 +y_0=0 "
                                 "+ellps=bessel +towgs84=-146.414,507.337,680.507,0,0,0,0 +units=m +no_defs",
                                 "-a_ullr", "-5000", "3000", "-4800", "2900", (dir / "src.tif").string(),
                                 (dir / "shift.tif").string()},
                                {}, {}, 60000);
  ASSERT_TRUE(run.Succeeded());
  std::ofstream(dir / "shift.tfw") << "1\n0\n0\n-1\n100\n200\n";
  uint32_t word = 0;
  auto image = Load("shift.tif", &word);
  ASSERT_TRUE(image);
  EXPECT_EQ(word & 0x1000, 0x1000u);
  EXPECT_EQ(image->Data().Type, CoordInfoData::kTypeDegrees);
  EXPECT_EQ(image->Data().JGD, CoordInfoData::kDatumJgd2000);
  const _FPOINT& topLeft = image->Data().DegCorners[1];
  EXPECT_NEAR(topLeft.x, 139.78, 0.01);
  EXPECT_NEAR(topLeft.y, 36.03, 0.01);
}

// JPEG XR at quality 100 is lossless; HEIF pictures go through libheif.
TEST_F(ImageFilesTest, HdpAndHeicRoundTrip) {
  VltImage image;
  image.SetDib(MakeDib(64, 32, 24, {}, [](int x, int, int b) { return uint8_t(b == 2 ? 200 : x * 2); }));
  image.SetJpegQ(100);
  ASSERT_TRUE(Save(image, "pic.hdp"));
  auto hdp = Load("pic.hdp");
  ASSERT_TRUE(hdp);
  EXPECT_EQ(MaxDifference(*hdp->GetDib(), *image.GetDib()), 0);
  EXPECT_EQ(hdp->GetCompress(), VltImage::kCompressJpegXr);
  image.SetJpegQ(95);
  int32_t error = 0;
  if (!Save(image, "pic.heic", &error)) GTEST_SKIP() << "no HEVC encoder: " << KwUtf16ToUtf8(KwGetLastError().message);
  auto back = Load("pic.heic");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetWidth(), 64);
  EXPECT_EQ(back->GetCompress(), VltImage::kCompressJpegXr);
  EXPECT_LE(MaxDifference(*back->GetDib(), *image.GetDib()), 24);
}

}  // namespace
