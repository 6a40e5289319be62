// PDF pages through Ghostscript: georeference of the imported image, resolution, page files,
// a program that fails or hangs, no program at all, and ".pdf" in the image's save and load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "PdfTestUtil.h"
#include "raster/pdf/PdfImport.h"
#include "raster/pdf/VltPdfInfo.h"

using namespace raster_test;

namespace {

class PdfImportTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    KwSetTempFolderForTesting(Path("tmp/"));
    std::filesystem::create_directories(dir / "tmp");
  }
  void TearDown() override { KwSetTempFolderForTesting(u""); }

  // A 40 x 30 page at 72 dpi for each descriptor.
  void WritePdf(const std::string& name, const std::vector<CoordInfoData>& coords, int geospatial = 1) {
    VltGeoPdfWriter w;
    w.SetGeospatial(geospatial);
    for (const CoordInfoData& c : coords) w.AddImage(&image, {}, 72, &c, 0, 0, {});
    ASSERT_EQ(w.Write(Path(name)), 1);
  }
  // Files the import left in the temporary folder.
  size_t TempFiles() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) n += e.is_regular_file();
    return n;
  }
  // A stand-in for Ghostscript: copies `bmp` to the output name, then runs `tail`.
  void FakeGhostscript(const std::string& bmp, const std::string& tail) {
    const auto script = dir / "fake-gs";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in -sOutputFile=*) out=\"${a#-sOutputFile=}\";; "
                             "esac; done\ncp '"
                          << bmp << "' \"$out\"\n"
                          << tail << "\n";
    ::chmod(script.c_str(), 0755);
    KwWriteProfileString(u"PDFImport", u"PdfConv", KwUtf8ToUtf16(script.string()).c_str());
  }
  PackedDib image = Gradient24(40, 30);
};

#define REQUIRE_GHOSTSCRIPT()                                       \
  do {                                                              \
    if (!IsGhostscriptAvailable()) {                                \
      GTEST_SKIP() << "Ghostscript (gs) is not installed";          \
    }                                                               \
  } while (false)

TEST_F(PdfImportTest, GeoreferencedPagesComeBackWithTheirFrame) {
  REQUIRE_GHOSTSCRIPT();
  {
    SCOPED_TRACE("zone IX: the UTM branch gives a degree image on the written frame");
    const CoordInfoData coord = PlaneCoord(9);
    WritePdf("ix.pdf", {coord});
    auto got = ImportPdfAsImage(Path("ix.pdf"), 72, 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetWidth(), 40);
    EXPECT_EQ(got->GetHeight(), 30);
    EXPECT_TRUE(got->IsDegree());
    _FPOINT expected[4];
    DegreeCornersOf(coord, expected);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got->Data().DegCorners[i].x, expected[i].x, 1e-8);
      EXPECT_NEAR(got->Data().DegCorners[i].y, expected[i].y, 1e-8);
    }
    EXPECT_EQ(got->CountEnabledCtrlPoints(), 0);
    EXPECT_EQ(got->GetJGD(), CoordInfoData::kDatumJgd2011);
  }
  {
    SCOPED_TRACE("zone IX on the Tokyo datum keeps its datum");
    WritePdf("tokyo.pdf", {PlaneCoord(9, -10000, 20000, CoordInfoData::kDatumTokyo)});
    auto got = ImportPdfAsImage(Path("tokyo.pdf"), 72, 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetJGD(), CoordInfoData::kDatumTokyo);
  }
  {
    SCOPED_TRACE("degrees: result 1 with four control points in pixels");
    const CoordInfoData coord = DegreeCoord();
    WritePdf("deg.pdf", {coord});
    auto got = ImportPdfAsImage(Path("deg.pdf"), 72, 0);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->IsDegree());
    EXPECT_NEAR(got->Data().DegCorners[1].x, 139.5, 1e-9);
    EXPECT_NEAR(got->Data().DegCorners[1].y, 35.6, 1e-9);
    ASSERT_EQ(got->CountEnabledCtrlPoints(), 4);
    const _BPOS& bottomLeft = got->CtrlPoints()[0];
    EXPECT_EQ(bottomLeft.pos.x, 0);
    EXPECT_EQ(bottomLeft.pos.y, 30);
    EXPECT_NEAR(bottomLeft.ref.y, 35.5, 1e-9);
  }
  {
    SCOPED_TRACE("LGIDict: no georeference");
    WritePdf("lgi.pdf", {PlaneCoord(9)}, 0);
    auto got = ImportPdfAsImage(Path("lgi.pdf"), 72, 0);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->IsPaper());
  }
  {
    SCOPED_TRACE("UTM 54: a UTM image even with the preference off");
    WritePdf("utm.pdf", {UtmCoord(54)});
    auto got = ImportPdfAsImage(Path("utm.pdf"), 72, 0);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->IsUtm());
    EXPECT_EQ(got->Data().UtmZone, 54);
    EXPECT_NEAR(got->Data().RectCorners[1].x, 400000, 1e-3);
    EXPECT_NEAR(got->Data().RectCorners[1].y, 3900800, 1e-3);
  }
  EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(PdfImportTest, LambertPagesAreRectifiedIntoTheirDegreeBox) {
  REQUIRE_GHOSTSCRIPT();
  if (!HaveTool("gdal_create") || !HaveTool("gdal_translate")) GTEST_SKIP() << "GDAL's tools are not installed";
  std::string log;
  ASSERT_TRUE(RunTool({"gdal_create", "-q", "-of", "GTiff", "-outsize", "50", "40", "-bands", "3", "-burn", "200",
                       "-a_srs", "EPSG:3034", "-a_ullr", "4000000", "3000000", "4010000", "2990000",
                       (dir / "in.tif").string()},
                      dir / "gdal.log", &log))
      << log;
  ASSERT_TRUE(RunTool({"gdal_translate", "-q", "-of", "PDF", "-co", "GEO_ENCODING=ISO32000", (dir / "in.tif").string(),
                       (dir / "lcc.pdf").string()},
                      dir / "gdal.log", &log))
      << log;
  _FPOINT corners[4];
  int32_t system = 0;
  std::vector<double> params;
  ASSERT_EQ(PdfReadGeoreferenceFileEx(Path("lcc.pdf"), corners, system, nullptr, &params), kPdfGeoLambert);
  EXPECT_EQ(params, (std::vector<double>{35, 65, 10}));
  auto got = ImportPdfAsImage(Path("lcc.pdf"), 72, 0);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->IsDegree());
  double w = 1e9, e = -1e9, s = 1e9, n = -1e9;
  for (const _FPOINT& c : corners) w = std::min(w, c.x), e = std::max(e, c.x), s = std::min(s, c.y), n = std::max(n, c.y);
  const _FPOINT* frame = got->Data().DegCorners;
  EXPECT_NEAR(frame[0].x, w, 1e-9);
  EXPECT_NEAR(frame[0].y, s, 1e-9);
  EXPECT_NEAR(frame[2].x, e, 1e-9);
  EXPECT_NEAR(frame[2].y, n, 1e-9);
  // The page's grey lands in the middle of the rectified picture.
  auto view = ViewDib(got->GetDib());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Pixel(view->Width() / 2, view->Height() / 2) & 0xFFFFFF, 0xC8C8C8u);
}

TEST_F(PdfImportTest, ResolutionComesFromTheCallerOrTheSetting) {
  REQUIRE_GHOSTSCRIPT();
  WritePdf("p.pdf", {DegreeCoord()});
  struct Case {
    int dpi;
    int resolution;
    int width;
  } cases[] = {{0, 300, 167}, {150, 150, 83}};
  for (const Case& c : cases) {
    auto got = ImportPdfAsImage(Path("p.pdf"), c.dpi, 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetResolution(), c.resolution);
    EXPECT_NEAR(got->GetWidth(), c.width, 1);
  }
}

TEST_F(PdfImportTest, EveryPageBecomesANumberedFile) {
  REQUIRE_GHOSTSCRIPT();
  CoordInfoData paper;
  paper.Type = CoordInfoData::kTypePaper;
  WritePdf("three.pdf", {PlaneCoord(9), paper, DegreeCoord()});
  std::vector<KwString> files;
  ASSERT_EQ(ImportPdfPages(Path("three.pdf"), files, 72, 0), 3);
  ASSERT_EQ(files.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(files[size_t(i)].ends_with(KwUtf8ToUtf16("_00" + std::to_string(i + 1) + ".bmp")));
    VltImage page;
    EXPECT_TRUE(page.LoadFile(files[size_t(i)], nullptr, nullptr));
    EXPECT_EQ(page.GetWidth(), 40);
    std::filesystem::remove(KwUtf16ToUtf8(files[size_t(i)]));
  }
}

TEST_F(PdfImportTest, OnlyTheRenderingOfASuccessfulRunIsLoaded) {
  VltImage source;
  source.SetDib(Gradient24(20, 10));
  ASSERT_TRUE(source.SaveFile(Path("page.bmp"), nullptr, nullptr));
  WritePdf("p.pdf", {DegreeCoord()});
  const std::string bmp = (dir / "page.bmp").string();
  struct Case {
    const char* name;
    std::string tail;
    int wait;
    bool loaded;
  } cases[] = {
      {"success", "exit 0", 0, true},
      {"failure status", "exit 1", 0, false},
      {"killed at the time-out", "exec sleep 30", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGhostscript(bmp, c.tail);
    auto got = ImportPdfAsImage(Path("p.pdf"), 72, c.wait);
    EXPECT_EQ(bool(got), c.loaded);
    if (got) {
      EXPECT_EQ(got->GetWidth(), 20);
    }
    std::vector<KwString> files;
    EXPECT_EQ(ImportPdfPages(Path("p.pdf"), files, 72, c.wait), c.loaded ? 1 : 0);
    for (const KwString& f : files) std::filesystem::remove(KwUtf16ToUtf8(f));
    EXPECT_EQ(TempFiles(), 0u);
  }
}

TEST_F(PdfImportTest, WithoutGhostscriptNothingIsImported) {
  KwWriteProfileString(u"PDFImport", u"PdfConv", Path("no-such-gs").c_str());
  WritePdf("p.pdf", {DegreeCoord()});
  EXPECT_FALSE(IsGhostscriptAvailable());
  EXPECT_EQ(ImportPdfAsImage(Path("p.pdf"), 0, 0), nullptr);
  std::vector<KwString> files;
  EXPECT_EQ(ImportPdfPages(Path("p.pdf"), files, 0, 0), 0);
  VltImage image;
  EXPECT_FALSE(image.LoadFile(Path("p.pdf"), nullptr, nullptr));
}

TEST_F(PdfImportTest, ImageSavedAsPdfLoadsWithItsFrameAndKeys) {
  REQUIRE_GHOSTSCRIPT();
  VltImage original;
  original.SetDib(Gradient24(40, 30));
  original.SetCoordParam(PlaneCoord(9));
  original.SetResolution(72);
  original.SetName(u"地図タイトル");
  const std::pair<const char16_t*, const char16_t*> keys[] = {
      {u"Author", u"作成者"}, {u"Creator", u"creator"}, {u"Producer", u"producer"}, {u"CopyRight", u"(c) 国土"}};
  for (const auto& [k, v] : keys) original.SetKey(k, v);
  ASSERT_TRUE(original.SaveFile(Path("saved.pdf"), nullptr, nullptr));
  if (HaveTool("qpdf")) {
    EXPECT_TRUE(RunTool({"qpdf", "--check", (dir / "saved.pdf").string()}, dir / "q.log", nullptr));
  }

  VltImage loaded;
  ASSERT_TRUE(loaded.LoadFile(Path("saved.pdf"), nullptr, nullptr));
  EXPECT_EQ(loaded.GetWidth(), 40 * 300 / 72 + 1);
  EXPECT_TRUE(loaded.IsDegree());
  EXPECT_EQ(loaded.GetJGD(), CoordInfoData::kDatumJgd2011);
  _FPOINT expected[4];
  DegreeCornersOf(PlaneCoord(9), expected);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(loaded.Data().DegCorners[i].x, expected[i].x, 1e-8);
    EXPECT_NEAR(loaded.Data().DegCorners[i].y, expected[i].y, 1e-8);
  }
  for (const auto& [k, v] : keys) EXPECT_EQ(loaded.GetKey(k), v) << KwUtf16ToUtf8(k);
  EXPECT_EQ(loaded.GetKey(u"Title"), u"地図タイトル");
  EXPECT_EQ(loaded.GetName(), u"地図タイトル");
  EXPECT_TRUE(loaded.GetPathName().empty());
}

}  // namespace
