// The PDF byte scan: georeference from our own and GDAL's files and from hand-made pieces,
// the document texts, the XMP packet, inflated streams and the size limits.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/KwProfile.h"
#include "PdfTestUtil.h"
#include "raster/pdf/VltPdfInfo.h"

using namespace raster_test;

namespace {

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

void ExpectCorners(const _FPOINT* got, const _FPOINT* expected, double tolerance) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << "corner " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << "corner " << i;
  }
}

class PdfInfoTest : public RasterTest {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
};

TEST_F(PdfInfoTest, OurFilesGiveTheirFrameAndSystem) {
  const PackedDib image = Gradient24(40, 30);
  struct Case {
    const char* name;
    CoordInfoData coord;
    int32_t system;
    int32_t kind;
  } cases[] = {
      {"zone IX", PlaneCoord(9), 9, kPdfGeoTransverse},
      {"UTM 54", UtmCoord(54), 154, kPdfGeoTransverse},
      {"degrees", DegreeCoord(), 0, kPdfGeoFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VltGeoPdfWriter w;
    w.AddImage(&image, {}, 72, &c.coord, 0, 0, {});
    ASSERT_EQ(w.Write(Path("g.pdf")), 1);
    _FPOINT corners[4], expected[4];
    DegreeCornersOf(c.coord, expected);
    int32_t system = -1;
    std::vector<_BPOS> points;
    std::vector<double> params;
    EXPECT_EQ(PdfReadGeoreferenceFileEx(Path("g.pdf"), corners, system, &points, &params), c.kind);
    EXPECT_EQ(system, c.system);
    ExpectCorners(corners, expected, 1e-9);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].pos.x, 0);  // the bottom-left corner's unit-square point
    EXPECT_EQ(points[0].pos.y, 1);
    EXPECT_NEAR(points[0].ref.x, expected[0].x, 1e-9);
    EXPECT_TRUE(PdfReadGeoreferenceFile(Path("g.pdf"), corners, system));
  }
}

TEST_F(PdfInfoTest, ControlPointsInAPlaneSystemAreWrittenAsDegrees) {
  // The image's own corner points: pixels and plane coordinates of the frame.
  const PackedDib image = Gradient24(40, 30);
  const CoordInfoData coord = PlaneCoord(9);
  const _FPOINT pixels[4] = {{0, 30, 0}, {0, 0, 0}, {40, 0, 0}, {40, 30, 0}};
  std::vector<_BPOS> points(4);
  for (int i = 0; i < 4; ++i) {
    points[size_t(i)].status = 1;
    points[size_t(i)].coordType = CoordInfoData::kTypePlane;
    points[size_t(i)].pos = pixels[i];
    points[size_t(i)].ref = coord.RectCorners[i];
  }
  VltGeoPdfWriter w;
  w.AddImage(&image, {}, 72, &coord, 0, 0, points);
  ASSERT_EQ(w.Write(Path("cp.pdf")), 1);
  _FPOINT corners[4], expected[4];
  DegreeCornersOf(coord, expected);
  int32_t system = 0;
  ASSERT_GT(PdfReadGeoreferenceFileEx(Path("cp.pdf"), corners, system, nullptr, nullptr), 0);
  ExpectCorners(corners, expected, 1e-9);
}

TEST_F(PdfInfoTest, GdalFilesGiveTheirFrameAndSystem) {
  if (!HaveTool("gdal_create") || !HaveTool("gdal_translate")) GTEST_SKIP() << "GDAL's tools are not installed";
  struct Case {
    const char* epsg;
    CoordInfoData coord;
    int32_t system;
  } cases[] = {
      {"EPSG:6677", PlaneCoord(9), 9},
      {"EPSG:3100", UtmCoord(54), 154},
      {"EPSG:6671", PlaneCoord(3), 3},
      {"EPSG:3099", UtmCoord(53), 153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epsg);
    const _FPOINT* r = c.coord.RectCorners;
    std::string log;
    ASSERT_TRUE(RunTool({"gdal_create", "-q", "-of", "GTiff", "-outsize", "50", "40", "-bands", "3", "-a_srs", c.epsg,
                         "-a_ullr", std::to_string(r[1].x), std::to_string(r[1].y), std::to_string(r[3].x),
                         std::to_string(r[3].y), (dir / "in.tif").string()},
                        dir / "gdal.log", &log))
        << log;
    ASSERT_TRUE(RunTool({"gdal_translate", "-q", "-of", "PDF", "-co", "GEO_ENCODING=ISO32000", (dir / "in.tif").string(),
                         (dir / "gdal.pdf").string()},
                        dir / "gdal.log", &log))
        << log;
    _FPOINT corners[4], expected[4];
    DegreeCornersOf(c.coord, expected);
    int32_t system = -1;
    EXPECT_GT(PdfReadGeoreferenceFileEx(Path("gdal.pdf"), corners, system, nullptr, nullptr), 0);
    EXPECT_EQ(system, c.system);
    ExpectCorners(corners, expected, 1e-6);
  }
}

TEST_F(PdfInfoTest, SystemNumberComesFromTheWktNameOrItsOrigin) {
  struct Case {
    const char* wkt;
    int32_t system;
  } cases[] = {
      {"PROJCS[\"JGD2000_Japan_Zone_3\",GEOGCS[\"GCS_JGD_2000\"]]", 3},
      {"PROJCS[\"JGD2000 / Japan Zone 12\"]", 12},
      {"PROJCS[\"WGS_1984_UTM_Zone_53N\"]", 153},
      {"PROJCS[\"JGD2000 / UTM zone 53N\"]", 153},
      // A zone number outside the systems is passed over: the origin decides.
      {"PROJCS[\"Japan_Zone_20\",PARAMETER[\"Central_Meridian\",139.8333333],PARAMETER[\"Latitude_Of_Origin\",36.0]]", 9},
      {"PROJCS[\"UTM_Zone_0\",PARAMETER[\"Central_Meridian\",132.1666667],PARAMETER[\"Latitude_Of_Origin\",36]]", 3},
      {"GEOGCS[\"GCS_JGD_2011\"]", 0},
  };
  for (const Case& c : cases) {
    int32_t system = 0;
    PdfZoneFromWkt(Bytes(c.wkt), system);
    EXPECT_EQ(system, c.system) << c.wkt;
  }
}

// A page dictionary with the given box and point lists.
std::string GeoPiece(const char* box, const char* gpts, const char* lpts) {
  return std::string("%PDF-1.6\n/VP [ << /Type /Viewport /BBox ") + box + " /Measure << /Subtype /GEO /GPTS " + gpts +
         " /LPTS " + lpts + " /GCS << /Type /GEOGCS /WKT (GEOGCS[\"GCS_JGD_2011\"]) >> >> >> ]\n";
}

TEST_F(PdfInfoTest, CornersFollowTheBoxAndThePointLists) {
  // GPTS in the order south-west, north-west, north-east, south-east (latitude first).
  const char* gpts = "[ 35 139 36 139 36 140 35 140 ]";
  const _FPOINT sw{139, 35, 0}, nw{139, 36, 0}, ne{140, 36, 0}, se{140, 35, 0};
  _FPOINT corners[4];
  int32_t system = 0;
  std::vector<_BPOS> points;
  {
    SCOPED_TRACE("two LPTS pairs: the GPTS bounding box, no control points");
    EXPECT_EQ(PdfReadGeoreference(Bytes(GeoPiece("[ 0 0 595 842 ]", "[ 35.2 139 36 139.5 36.1 140 35 140.3 ]",
                                                 "[ 0 1 0 0 ]")),
                                  corners, system, &points, nullptr),
              kPdfGeoFound);
    const _FPOINT box[4] = {{139, 35, 0}, {139, 36.1, 0}, {140.3, 36.1, 0}, {140.3, 35, 0}};
    ExpectCorners(corners, box, 1e-12);
    EXPECT_TRUE(points.empty());
  }
  {
    SCOPED_TRACE("box [ 0 842 595 0 ]: LPTS growing northward are flipped");
    points.clear();
    EXPECT_EQ(PdfReadGeoreference(Bytes(GeoPiece("[ 0 842 595 0 ]", gpts, "[ 0 0 0 1 1 1 1 0 ]")), corners, system,
                                  &points, nullptr),
              kPdfGeoFound);
    const _FPOINT frame[4] = {sw, nw, ne, se};
    ExpectCorners(corners, frame, 1e-12);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].pos.y, 1);  // south-west at the bottom of the unit square
    EXPECT_EQ(points[1].pos.y, 0);
  }
  {
    SCOPED_TRACE("box [ 0 0 595 842 ]: y grows upward, corners 1-2 and 3-4 swap");
    points.clear();
    PdfReadGeoreference(Bytes(GeoPiece("[ 0 0 595 842 ]", gpts, "[ 0 0 0 1 1 1 1 0 ]")), corners, system, &points,
                        nullptr);
    const _FPOINT frame[4] = {sw, nw, ne, se};
    ExpectCorners(corners, frame, 1e-12);
    EXPECT_EQ(points[0].pos.y, 1);
  }
  EXPECT_EQ(PdfReadGeoreference(Bytes(GeoPiece("[ 0 0 1 1 ]", "[ 35 139 ]", "[ 0 0 ]")), corners, system, nullptr,
                                nullptr),
            kPdfGeoNone);  // one GPTS pair is no frame
}

TEST_F(PdfInfoTest, DocumentTextsAreDecoded) {
  struct Case {
    const char* name;
    std::string bytes;
    const char16_t* title;
    const char16_t* author;
    const char16_t* creator;
  } cases[] = {
      {"literal", "<< /Title (a) /Author (b)>>", u"a", u"b", u""},
      {"lines", "/Title (a)\r\n/Author (b)\r\n/Creator <FEFF00430044>\r\n", u"a", u"b", u"CD"},
      {"empty title: author from the start", "/Author (b)\n/Title ()\n", u"", u"b", u""},
      {"hex UTF-16", "/Title <FEFF0041>\n", u"A", u"", u""},
      {"hex bytes", "/Title <41 42>\n", u"AB", u"", u""},
      {"literal UTF-16BE", "/Title (\xFE\xFF\x57\x30\x56\xF3)\n", u"地図", u"", u""},
      {"literal UTF-8", "/Title (\xE5\x9C\xB0\xE5\x9B\xB3)\n", u"地図", u"", u""},
      {"unclosed", "/Title (abc\n/Author <FEFF", u"", u"", u""},
      {"author missing: creator from the start", "/Creator (c)\n" + std::string(5000, ' ') + "/Title (t)\n", u"t", u"", u"c"},
      {"creator within 4096 bytes before the author", "/Creator (c)\n" + std::string(3000, ' ') + "/Title (t)\n/Author (a)\n",
       u"t", u"a", u"c"},
      {"creator further before the author", "/Creator (c)\n" + std::string(5000, ' ') + "/Title (t)\n/Author (a)\n",
       u"t", u"a", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VltPdfInfo info;
    PdfReadMetadataBytes(info, Bytes(c.bytes), kPdfReadInfo);
    EXPECT_EQ(info.title, c.title);
    EXPECT_EQ(info.author, c.author);
    EXPECT_EQ(info.creator, c.creator);
  }
}

TEST_F(PdfInfoTest, XmpTextsComeFromEveryDescription) {
  const std::string packet =
      "junk <x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF>"
      "<rdf:Description><dc:title><rdf:Alt><rdf:li>first</rdf:li><rdf:li>second</rdf:li></rdf:Alt></dc:title>"
      "<xmp:CreatorTool>tool</xmp:CreatorTool></rdf:Description>"
      "<rdf:Description><pdf:Producer>prod</pdf:Producer><pdfx:Company>co</pdfx:Company>"
      "<dc:rights><rdf:Alt><rdf:li>(c)</rdf:li></rdf:Alt></dc:rights></rdf:Description>"
      "</rdf:RDF></x:xmpmeta> /Title (info title) /Creator (info creator)";
  VltPdfInfo info;
  EXPECT_EQ(PdfReadMetadataBytes(info, Bytes(packet), kPdfReadInfo | kPdfReadXmp), kPdfReadInfo | kPdfReadXmp);
  EXPECT_EQ(info.GetTitle(), u"second");
  EXPECT_EQ(info.title, u"info title");
  EXPECT_EQ(info.GetCreator(), u"tool");
  EXPECT_EQ(info.GetProducer(), u"prod");
  EXPECT_EQ(info.GetCompany(), u"co");
  EXPECT_EQ(info.GetRights(), u"(c)");
}

std::string Deflate(const std::string& text) {
  uLongf size = compressBound(uLong(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
  out.resize(size);
  return out;
}

TEST_F(PdfInfoTest, GeoreferenceInCompressedStreamsIsFoundWithinTheLimits) {
  const std::string text = GeoPiece("[ 0 842 595 0 ]", "[ 35 139 36 139 36 140 35 140 ]", "[ 0 1 0 0 1 0 1 1 ]");
  const std::string packed = Deflate(text);
  auto file = [&](size_t length) {
    return "%PDF-1.6\n1 0 obj << /Filter/FlateDecode/Length " + std::to_string(length) + ">>stream\r\n" + packed +
           "\r\nendstream endobj\n";
  };
  _FPOINT corners[4];
  int32_t system = 0;
  WriteFile("z.pdf", file(packed.size()));
  EXPECT_EQ(PdfReadGeoreferenceFileEx(Path("z.pdf"), corners, system, nullptr, nullptr), kPdfGeoFound);
  EXPECT_EQ(corners[1].y, 36);
  // A length past the end of the file ends the scan instead of reading beyond it.
  WriteFile("z.pdf", file(packed.size() + 1000));
  EXPECT_EQ(PdfReadGeoreferenceFileEx(Path("z.pdf"), corners, system, nullptr, nullptr), kPdfGeoNone);
  // The inflated text is capped, also while one small stream inflates to much more.
  EXPECT_EQ(PdfInflateAllStreams(Bytes(file(packed.size())), 10).size(), 10u);
  const std::string bomb = Deflate(std::string(50 << 20, 'a'));
  ASSERT_LT(bomb.size(), 100000u);
  EXPECT_EQ(PdfInflateStream(Bytes(bomb), 1 << 20).size(), size_t(1) << 20);
  KwWriteProfileInt(u"PDFImport", u"PdfInflateMaxMB", 0);
  WriteFile("z.pdf", file(packed.size()));
  EXPECT_EQ(PdfReadGeoreferenceFileEx(Path("z.pdf"), corners, system, nullptr, nullptr), kPdfGeoNone);
}

TEST_F(PdfInfoTest, FilesAtTheSizeLimitAreNotRead) {
  const std::string piece = GeoPiece("[ 0 842 595 0 ]", "[ 35 139 36 139 36 140 35 140 ]", "[ 0 1 0 0 1 0 1 1 ]") +
                            "/Title (t)\n";
  auto make = [&](const char* name, off_t size) {
    WriteFile(name, piece);
    ASSERT_EQ(::truncate((dir / name).c_str(), size), 0);  // sparse: no disk used
  };
  make("big.pdf", off_t(300) << 20);
  _FPOINT corners[4];
  int32_t system = 0;
  VltPdfInfo info;
  EXPECT_EQ(PdfReadGeoreferenceFileEx(Path("big.pdf"), corners, system, nullptr, nullptr), kPdfGeoNone);
  EXPECT_EQ(PdfReadMetadata(info, Path("big.pdf"), kPdfReadGeo | kPdfReadInfo | kPdfReadXmp), 0);
  make("small.pdf", off_t(2) << 20);
  KwWriteProfileInt(u"PDFImport", u"PdfConvMaxMB", 2);
  EXPECT_EQ(PdfReadMetadata(info, Path("small.pdf"), kPdfReadInfo), 0);  // 2 MiB is at the limit
  KwWriteProfileInt(u"PDFImport", u"PdfConvMaxMB", 3);
  EXPECT_EQ(PdfReadMetadata(info, Path("small.pdf"), kPdfReadInfo), kPdfReadInfo);
  EXPECT_EQ(PdfReadMetadata(info, Path("missing.pdf"), kPdfReadInfo), 0);
}

}  // namespace
