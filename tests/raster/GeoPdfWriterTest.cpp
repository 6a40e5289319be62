// The GeoPDF writer: object layout, texts, image encodings, and what outside readers (qpdf,
// poppler, GDAL) make of the files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "PdfTestUtil.h"
#include "raster/pdf/VltPdfInfo.h"

using namespace raster_test;

namespace {

// The kind of each object in number order, found through the cross-reference table; empty
// when the table does not point at "n 0 obj" for every entry.
std::vector<std::string> ObjectKinds(const std::string& pdf) {
  std::vector<std::string> kinds;
  const size_t sx = pdf.rfind("startxref\r\n");
  if (sx == std::string::npos) return {};
  const size_t xref = std::stoul(pdf.substr(sx + 11));
  if (pdf.compare(xref, 6, "xref\r\n") != 0) return {};
  const int count = std::stoi(pdf.substr(xref + 8));
  size_t entry = pdf.find("0000000000 65535 f\r\n", xref) + 20;
  for (int n = 1; n < count; ++n, entry += 20) {
    if (pdf.compare(entry + 10, 10, " 00000 n \n") != 0) return {};
    const size_t at = std::stoul(pdf.substr(entry, 10));
    const std::string head = std::to_string(n) + " 0 obj";
    if (pdf.compare(at, head.size(), head) != 0) return {};
    std::string body = pdf.substr(at + head.size(), 60);
    body = body.substr(0, body.find("endobj"));
    static const std::pair<const char*, const char*> kKinds[] = {
        {"/Type /Catalog", "Catalog"}, {"/Subtype/XML", "Metadata"}, {"/Type /Pages", "Pages"},
        {"/Type /Page\r", "Page"},     {"/ProcSet", "Resources"},     {"/Type /XObject", "Image"},
        {"/Type /Measure", "Measure"}, {"/Type /PROJCS", "GCS"},      {"/Type /GEOGCS", "GCS"},
        {"/Type /LGIDict", "LGI"},     {"/Title", "Info"},            {"<< /Length", "Contents"}};
    std::string kind = "Length";
    for (const auto& [token, name] : kKinds)
      if (body.find(token) != std::string::npos) {
        kind = name;
        break;
      }
    kinds.push_back(kind);
  }
  return kinds;
}

class GeoPdfWriterTest : public RasterTest {
 protected:
  // Writes the pages (one 40 x 30 gradient per descriptor) and returns the file's bytes.
  std::string WritePages(const std::vector<CoordInfoData>& coords, const std::string& name = "out.pdf",
                         const std::function<void(VltGeoPdfWriter&)>& setup = {}) {
    VltGeoPdfWriter w;
    if (setup) setup(w);
    for (const CoordInfoData& c : coords) w.AddImage(&image, {}, 72, &c, 0, 0, {});
    EXPECT_EQ(w.Write(Path(name)), 1);
    return ReadAll(dir / name);
  }
  bool QpdfCheck(const std::string& name) {
    if (!HaveTool("qpdf")) return true;
    std::string out;
    const bool ok = RunTool({"qpdf", "--check", (dir / name).string()}, dir / "qpdf.log", &out);
    EXPECT_TRUE(ok) << out;
    return ok;
  }
  PackedDib image = Gradient24(40, 30);
};

TEST_F(GeoPdfWriterTest, ObjectsAreNumberedInWritingOrderForEachLayout) {
  CoordInfoData paper;
  paper.Type = CoordInfoData::kTypePaper;
  const std::vector<std::string> page = {"Page", "Resources", "Image", "Length", "Contents"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* name;
    std::vector<CoordInfoData> pages;
    int geospatial;
    const char* rights;
    std::vector<std::string> kinds;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  } cases[] = {
      {"plane", {PlaneCoord(9)}, 1, "", join({{"Catalog", "Pages"}, page, {"Measure", "GCS", "Info"}}),
       {"/Kids [\r\n 3 0 R\r\n]", "/VP [ <<", "/Measure 8 0 R", "/GCS 9 0 R", " /Size 11\r\n", " /Info 10 0 R"},
       {"/PageMode", "/Metadata"}},
      {"rights", {PlaneCoord(9)}, 1, "(c) GSI", join({{"Catalog", "Metadata", "Pages"}, page, {"Measure", "GCS", "Info"}}),
       {"/Metadata 2 0 R", "/Pages 3 0 R", " 4 0 R", " /Size 12\r\n"}, {}},
      {"two pages", {PlaneCoord(9), paper}, 1, "",
       join({{"Catalog", "Pages"}, page, {"Measure", "GCS"}, page, {"Info"}}),
       {" 3 0 R\r\n 10 0 R\r\n", "/PageMode /UseThumbs", "/Count 2"}, {}},
      {"lgidict", {PlaneCoord(9)}, 0, "", join({{"Catalog", "Pages"}, page, {"LGI", "Info"}}),
       {"/LGIDict 8 0 R\r\n/MediaBox", "/ProjectionType (TC)", "/OriginLatitude (36.000000000)",
        "/CentralMeridian (139.833333333)", "/ScaleFactor (0.999900000)"},
       {"/VP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = WritePages(c.pages, "layout.pdf", [&](VltGeoPdfWriter& w) {
      w.SetGeospatial(c.geospatial);
      w.SetRights(KwUtf8ToUtf16(c.rights));
    });
    EXPECT_EQ(ObjectKinds(pdf), c.kinds);
    for (const char* s : c.present) EXPECT_NE(pdf.find(s), std::string::npos) << s;
    for (const char* s : c.absent) EXPECT_EQ(pdf.find(s), std::string::npos) << s;
    QpdfCheck("layout.pdf");
  }
  // Of two pages only the georeferenced one has a viewport.
  const std::string two = WritePages({PlaneCoord(9), paper}, "two.pdf");
  EXPECT_EQ(two.find("/VP"), two.rfind("/VP"));
}

TEST_F(GeoPdfWriterTest, EmptyTitleAndProducerGetDefaultsAndVersionComesFromSettings) {
  KwWriteProfileInt(u"PDFExport", u"Version", 17);
  const std::string pdf = WritePages({PlaneCoord(9)}, "t.pdf", [](VltGeoPdfWriter& w) { w.SetRights(u"R"); });
  EXPECT_EQ(pdf.rfind("%PDF-1.7\r\n%\xFE\xEF\r\n", 0), 0u);
  std::string hex = "/Title <FEFF";
  for (char c : std::string("VT-VELTRAS PDF")) hex += KwFormatA("00%02x", int(c));
  EXPECT_NE(pdf.find(hex + ">"), std::string::npos);
  EXPECT_NE(pdf.find("/Producer <FEFF0076006c0074>"), std::string::npos);
  EXPECT_NE(pdf.find("<pdf:Producer>vlt</pdf:Producer>"), std::string::npos);
  EXPECT_NE(pdf.find("/Author \r\n/Creator \r\n"), std::string::npos);  // empty texts: nothing after the key
  QpdfCheck("t.pdf");
}

TEST_F(GeoPdfWriterTest, ImageDictionariesFollowDepthKeyAndQuality) {
  const std::vector<RGBQUAD> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const PackedDib bits1 = MakeDib(40, 30, 1, mono, [](int i, int y, int) { return uint8_t(i * 37 + y * 11); });
  const PackedDib bits8 = MakeDib(40, 30, 8, GreyTable(256), [](int x, int y, int) { return uint8_t(x * 5 + y); });
  struct Case {
    const char* name;
    const PackedDib* dib;
    uint32_t transparent;
    int quality;
    std::vector<const char*> present;
  } cases[] = {
      {"1-bit indexed with key", &bits1, 0xFFFFFF | VltGeoPdfWriter::kTransparentOn, 0,
       {"/BitsPerComponent 1\r\n", "/ColorSpace [ /Indexed /DeviceRGB 1 <000000 FFFFFF> ]\r\n", "/Mask [ 1 1 ]\r\n",
        "/Filter [ /CCITTFaxDecode ] \r\n",
        "/DecodeParms [ << /K -1 /EndOfLine false  /EncodedByteAlign false /Columns 40 /Rows 30 /EndOfBlock true >> "
        "]\r\n",
        "/ProcSet [ /PDF /ImageB ]"}},
      {"24-bit with key", &image, 0x332211 | VltGeoPdfWriter::kTransparentOn, 0,
       {"/ColorSpace /DeviceRGB\r\n", "/Mask [ 17 17 34 34 51 51 ]\r\n", "/Filter [ /FlateDecode ]\r\n",
        "/ProcSet [ /PDF /ImageC ]"}},
      {"24-bit DCT", &image, 0, 80, {"/Filter [ /DCTDecode ]\r\n", "/BitsPerComponent 8\r\n"}},
      {"8-bit palette", &bits8, 0, 80,
       {"/ColorSpace /DeviceRGB\r\n", "/BitsPerComponent 8\r\n", "/Filter [ /FlateDecode ]", "/ProcSet [ /PDF /ImageI ]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VltGeoPdfWriter w;
    const CoordInfoData coord = PlaneCoord(9);
    w.AddImage(c.dib, {}, 72, &coord, c.transparent, c.quality, {});
    ASSERT_EQ(w.Write(Path("img.pdf")), 1);
    const std::string pdf = ReadAll(dir / "img.pdf");
    for (const char* s : c.present) EXPECT_NE(pdf.find(s), std::string::npos) << s;
    QpdfCheck("img.pdf");
  }
}

// The first page rendered by poppler at four times the image's resolution, so that the
// centre of each 4 x 4 block is one source pixel untouched by smoothing: RGB bytes, top
// row first.
std::vector<uint8_t> RenderFirstPage(const std::filesystem::path& pdf, const std::filesystem::path& prefix, int& w,
                                     int& h) {
  std::string log;
  if (!RunTool({"pdftoppm", "-r", "288", "-f", "1", "-l", "1", "-singlefile", pdf.string(), prefix.string()},
               prefix.string() + ".log", &log))
    return {};
  const std::string ppm = ReadAll(prefix.string() + ".ppm");
  std::istringstream in(ppm);
  std::string magic;
  int maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  const size_t at = size_t(in.tellg());
  return std::vector<uint8_t>(ppm.begin() + long(at), ppm.end());
}

TEST_F(GeoPdfWriterTest, PopplerRendersTheSourcePixelsForEveryDepth) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  const std::vector<RGBQUAD> two = {{40, 30, 20, 0}, {200, 210, 220, 0}};
  std::vector<RGBQUAD> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(RGBQUAD{uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5), 0});
  struct Case {
    const char* name;
    PackedDib dib;
    int quality;
    int tolerance;
  } cases[] = {
      {"1-bit", MakeDib(40, 30, 1, two, [](int i, int y, int) { return uint8_t(i * 91 + y * 7); }), 0, 0},
      {"4-bit", MakeDib(40, 30, 4, sixteen, [](int i, int y, int) { return uint8_t(i * 29 + y * 3); }), 0, 0},
      {"8-bit", MakeDib(40, 30, 8, GreyTable(256), [](int x, int y, int) { return uint8_t(x * 5 + y * 2); }), 0, 0},
      // 5-5-5 pixels are written as RGB, not as blank rows.
      {"16-bit", MakeDib(40, 30, 16, {}, [](int x, int y, int b) { return uint8_t(b ? (y & 0x7F) : x * 6); }), 0, 8},
      {"24-bit", Gradient24(40, 30), 0, 0},
      {"32-bit", MakeDib(40, 30, 32, {}, [](int x, int y, int b) { return uint8_t(x * 3 + y * 5 + b * 40); }), 0, 0},
      // JPEG is compared on a smooth picture, within its loss.
      {"24-bit DCT", MakeDib(40, 30, 24, {}, [](int x, int y, int b) { return uint8_t(x * 3 + y * 2 + b * 40); }), 80, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VltGeoPdfWriter w;
    w.AddImage(&c.dib, {}, 72, nullptr, 0, c.quality, {});
    ASSERT_EQ(w.Write(Path("px.pdf")), 1);
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = RenderFirstPage(dir / "px.pdf", dir / "px", width, height);
    ASSERT_EQ(width, 160);
    ASSERT_EQ(height, 120);
    ASSERT_EQ(rgb.size(), size_t(160 * 120 * 3));
    auto view = ViewDib(&c.dib);
    ASSERT_TRUE(view);
    int worst = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const uint32_t expected = view->Pixel(x, 29 - y);
        const uint8_t* got = &rgb[size_t((4 * y + 2) * 160 + 4 * x + 2) * 3];
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(got[k]) - int((expected >> (8 * k)) & 0xFF)));
      }
    EXPECT_LE(worst, c.tolerance);

  }
}

TEST_F(GeoPdfWriterTest, GdalReadsTheGeoreferenceOfEverySystem) {
  if (!HaveTool("gdalinfo")) GTEST_SKIP() << "gdalinfo is not installed";
  struct Case {
    const char* name;
    CoordInfoData coord;
    std::vector<const char*> wkt;
    double tolerance;
  } cases[] = {
      {"zone IX", PlaneCoord(9), {"Transverse_Mercator", "139.83333", "0.9999"}, 0.01},
      {"UTM 54", UtmCoord(54), {"Transverse_Mercator", "141", "0.9996", "500000"}, 0.01},
      {"degrees", DegreeCoord(), {"GEOGCS"}, 1e-8},
      {"Tokyo", PlaneCoord(9, -10000, 20000, 0), {"Bessel", "139.83333"}, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VltGeoPdfWriter w;
    w.AddImage(&image, {}, 72, &c.coord, 0, 0, {});
    ASSERT_EQ(w.Write(Path("g.pdf")), 1);
    std::string out;
    ASSERT_TRUE(RunTool({"gdalinfo", "-json", "-wkt_format", "WKT1", (dir / "g.pdf").string()}, dir / "gdal.log", &out)) << out;
    const auto json = nlohmann::json::parse(out.substr(out.find('{')));
    const std::string wkt = json["coordinateSystem"]["wkt"].get<std::string>();
    for (const char* s : c.wkt) EXPECT_NE(wkt.find(s), std::string::npos) << s << "\n" << wkt;
    const _FPOINT* corners = c.coord.Type == CoordInfoData::kTypeDegrees ? c.coord.DegCorners : c.coord.RectCorners;
    const auto& cc = json["cornerCoordinates"];
    EXPECT_NEAR(cc["upperLeft"][0].get<double>(), corners[1].x, c.tolerance);
    EXPECT_NEAR(cc["upperLeft"][1].get<double>(), corners[1].y, c.tolerance);
    EXPECT_NEAR(cc["lowerRight"][0].get<double>(), corners[3].x, c.tolerance);
    EXPECT_NEAR(cc["lowerRight"][1].get<double>(), corners[3].y, c.tolerance);
  }
}

TEST_F(GeoPdfWriterTest, XmpTextsAreEscapedAndCutAtACharacterBoundary) {
  KwString longTitle(600, u'地');  // 1800 UTF-8 bytes
  const std::string pdf = WritePages({PlaneCoord(9)}, "x.pdf", [&](VltGeoPdfWriter& w) {
    w.SetRights(u"a<b & \"c\"");
    w.SetTitle(longTitle);
  });
  VltPdfInfo info;
  ASSERT_EQ(PdfReadMetadata(info, Path("x.pdf"), kPdfReadXmp), kPdfReadXmp);
  EXPECT_EQ(info.GetRights(), u"a<b & \"c\"");
  EXPECT_EQ(info.xmpTitle, KwString(341, u'地'));  // 1023 bytes hold 341 whole characters
  QpdfCheck("x.pdf");
}

TEST_F(GeoPdfWriterTest, ManyControlPointsAreWrittenWhole) {
  std::vector<_BPOS> points(300);
  for (size_t i = 0; i < points.size(); ++i) {
    points[i].status = 1;
    points[i].coordType = CoordInfoData::kTypeDegrees;
    points[i].pos = {double(i % 40), double(i % 30), 0};
    points[i].ref = {139.5 + i * 1e-4, 35.5 + i * 1e-4, 0};
  }
  VltGeoPdfWriter w;
  const CoordInfoData coord = DegreeCoord();
  w.AddImage(&image, {}, 72, &coord, 0, 0, points);
  ASSERT_EQ(w.Write(Path("m.pdf")), 1);
  const std::string pdf = ReadAll(dir / "m.pdf");
  const size_t g = pdf.find("/GPTS ["), l = pdf.find("/LPTS [");
  ASSERT_NE(g, std::string::npos);
  const std::string gpts = pdf.substr(g, pdf.find("\r\n", g) - g), lpts = pdf.substr(l, pdf.find("\r\n", l) - l);
  EXPECT_GT(gpts.size(), 8192u);
  EXPECT_EQ(gpts.substr(gpts.size() - 2), " ]");
  EXPECT_NE(gpts.find(" 35.529900000000 139.529900000000 ]"), std::string::npos);
  EXPECT_EQ(lpts.substr(lpts.size() - 2), " ]");
  QpdfCheck("m.pdf");
}

// A progress object that cancels at once.
class CancelAtOnce : public KwProgress {
 public:
  int32_t IsCancelled() override { return 1; }
};

TEST_F(GeoPdfWriterTest, FailuresLeaveTheTargetAsItWas) {
  std::filesystem::path target = dir / "keep.pdf";
  std::ofstream(target) << "old";
  const CoordInfoData coord = PlaneCoord(9);
  {
    VltGeoPdfWriter w;  // no page: a null DIB and a resolution of 0 add none
    w.AddImage(nullptr, {}, 72, &coord, 0, 0, {});
    w.AddImage(&image, {}, 0, &coord, 0, 0, {});
    EXPECT_EQ(w.PageCount(), 0u);
    EXPECT_EQ(w.Write(Path("keep.pdf")), 0);
  }
  {
    VltGeoPdfWriter w;
    w.AddImage(&image, {}, 72, &coord, 0, 0, {});
    CancelAtOnce cancel;
    EXPECT_EQ(w.Write(Path("keep.pdf"), &cancel), 0);
  }
  {
    VltGeoPdfWriter w;  // a folder that does not exist
    w.AddImage(&image, {}, 72, &coord, 0, 0, {});
    EXPECT_EQ(w.Write(Path("no/such/folder/x.pdf")), 0);
  }
  EXPECT_EQ(ReadAll(target), "old");
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no sibling left behind
}

}  // namespace
