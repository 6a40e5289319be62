// Printing the map view: the "PDF file" printer's real output read back with poppler and
// zbar, the band and poster arithmetic, the print dialog's rules, and the application's
// printers.
#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>

#include "ViewTestSupport.h"
#include "app/shell/PaneProgress.h"
#include "app/shell/PrinterHandles.h"
#include "ui/base/KwUiSystem.h"
#include "foundation/KwGlobalHandle.h"
#include "platform/KwLastError.h"
#include "raster/image/VltImage.h"
#include "app/view/MapPrint.h"
#include "app/view/PrintPageText.h"
#include "app/view/PrintPreview.h"
#include "app/view/PrintQuickLogic.h"
#include "app/view/SaveViewImage.h"
#include "model/base/CoordInfo.h"
#include "model/base/CoordInfoData.h"
#include "platform/gfx/Bitmap.h"
#include "render/layout/WinPrintInfo.h"
#include "ui/dialogs/KwPrintDialog.h"

namespace {

using view_test::ViewTest;

using trh_test::Shell;

// A binary PPM as pdftoppm writes it: width, height and RGB rows.
struct Ppm {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  COLORREF Pixel(int x, int y) const {
    const size_t i = (size_t(y) * width + x) * 3;
    return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
  }
};
bool ReadPpm(const std::string& path, Ppm& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> out.width >> out.height >> maxValue;
  in.get();
  if (magic != "P6" || maxValue != 255) return false;
  out.rgb.resize(size_t(out.width) * out.height * 3);
  in.read(reinterpret_cast<char*>(out.rgb.data()), std::streamsize(out.rgb.size()));
  return bool(in);
}

// Only the "PDF file" printer, with a chosen paper and resolution; jobs are real PDF files.
class PdfOnlyPrinters : public KwCupsPrinters {
 public:
  KwPrinterSettings settings;
  bool none = false;
  std::vector<KwPrinterInfo> Printers() override {
    if (none) return {};
    KwPrinterInfo pdf{kKwPdfFilePrinter, u"", true, true};
    pdf.defaults = settings;
    return {pdf};
  }
};

class MapPrintTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    printers = &KwInstallFake<PdfOnlyPrinters>(KwUiServicesOf(*m_runtime).printers);
    printers->settings.dpi = 100;
    KwPrinterMemory::Get().ForgetBad();
    GetAppPrinters().Free();
    AddSampleData();
    ShowView();
  }
  void TearDown() override {
    GetAppPrinters().Free();
    ViewTest::TearDown();
  }
  // Print settings of the shown area at a scale, all footer texts on.
  WinPrintInfo Settings(double scale) {
    WinPrintInfo info;
    EXPECT_TRUE(view->GetPrintInfoForView(info));
    info.ScaleDenomi = scale;
    info.Date = info.Time = info.Scale = 1;
    return info;
  }
  int Print(const WinPrintInfo& info, const std::string& pdf, PrintJobOptions options = {}) {
    options.outputPath = KwUtf8ToUtf16(pdf);
    auto dc = GetAppPrinters().CreatePrinterDC();
    return PrintMapJob(*view, dc.get(), info, options);
  }
  PdfOnlyPrinters* printers = nullptr;
};

TEST_F(MapPrintTest, PageToPdfFileHasOnePageOfThePrintersSizeWithFooterAndQrLink) {
  const std::string pdf = Path("page.pdf");
  WinPrintInfo info = Settings(1500);
  info.QRCode = 1;
  ASSERT_EQ(Print(info, pdf), 1);
  const std::string meta = Shell("pdfinfo " + pdf);
  EXPECT_NE(meta.find("Pages:           1"), std::string::npos) << meta;
  EXPECT_NE(meta.find("595.276 x 841.89 pts"), std::string::npos) << meta;
  const std::string text = Shell("pdftotext " + pdf + " -");
  EXPECT_NE(text.find("SCALE: 1/1,500"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\\d+年\\d+月\\d+日"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\\d+:\\d\\d:\\d\\d"))) << text;

  // The QR link's zoom follows the print scale.
  for (auto [scale, zoom] : {std::pair{1500.0, 18}, {1501.0, 17}, {10000000.0, 5}}) {
    info.ScaleDenomi = scale;
    printers->settings.dpi = 300;
    GetAppPrinters().Free();
    ASSERT_EQ(Print(info, pdf), 1);
    Shell("pdftoppm -r 300 -png " + pdf + " " + Path("qr"));
    const std::string code = Shell("zbarimg -q --raw " + Path("qr-1.png") + " 2>/dev/null");
    EXPECT_NE(code.find("#" + std::to_string(zoom) + "/"), std::string::npos) << scale << ": " << code;
  }
}

TEST_F(MapPrintTest, PdfPageAgreesWithThePageDrawnIntoAnImage) {
  const std::string pdf = Path("same.pdf");
  WinPrintInfo info = Settings(5000);
  info.Date = info.Time = 0;  // the clock must not differ between the two
  // Drawn straight onto the printer, and as image bands stretched onto it.
  for (int32_t imageOut : {0, 1}) {
    SCOPED_TRACE(imageOut);
    info.ImageOut = imageOut;
    ASSERT_EQ(Print(info, pdf), 1);
    Shell("pdftoppm -r 100 " + pdf + " " + Path("same"));
    Ppm printed;
    ASSERT_TRUE(ReadPpm(Path("same-1.ppm"), printed));
    auto dc = GetAppPrinters().CreatePrinterDC();
    const SIZE page = dc->PageSize();
    auto drawn = std::make_shared<gfx::Bitmap>(page.cx, page.cy, gfx::BitmapFormat::Rgb24);
    drawn->Fill(RGB(255, 255, 255));
    gfx::CairoDC image(drawn, 100);
    ASSERT_EQ(view->DrawPrintPage(image, 0, 0, page.cx, page.cy, 100, info), 1);
    // The rasteriser rounds the page size, by one pixel at most.
    ASSERT_LE(std::abs(printed.width - page.cx), 1);
    ASSERT_LE(std::abs(printed.height - page.cy), 1);
    // A pixel agrees when the other picture has a like colour at it or one pixel beside it:
    // the rasterisers place antialiased hairlines half a pixel apart.
    const int w = std::min(page.cx, printed.width), h = std::min(page.cy, printed.height);
    auto near = [](COLORREF a, COLORREF b) {
      return std::abs(GetRValue(a) - GetRValue(b)) <= 64 && std::abs(GetGValue(a) - GetGValue(b)) <= 64 &&
             std::abs(GetBValue(a) - GetBValue(b)) <= 64;
    };
    int64_t same = 0, inked = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const COLORREF b = drawn->GetPixel(x, y);
        bool agrees = false;
        for (int dy = -1; dy <= 1 && !agrees; ++dy)
          for (int dx = -1; dx <= 1 && !agrees; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h) agrees = near(printed.Pixel(x + dx, y + dy), b);
        same += agrees;
        inked += b != RGB(255, 255, 255);
      }
    EXPECT_GT(inked, 1000);
    EXPECT_GE(double(same) / (double(page.cx) * page.cy), 0.99);
  }
}

TEST_F(MapPrintTest, FooterFlagsOffLeaveNoFooterButKeepTheQrCode) {
  const std::string pdf = Path("bare.pdf");
  WinPrintInfo info = Settings(1500);
  info.Date = info.Time = info.Scale = 0;
  info.QRCode = 2;
  printers->settings.dpi = 300;
  GetAppPrinters().Free();
  ASSERT_EQ(Print(info, pdf), 1);
  EXPECT_EQ(Shell("pdftotext " + pdf + " -").find("SCALE"), std::string::npos);
  Shell("pdftoppm -r 300 -png " + pdf + " " + Path("bare"));
  const std::string code = Shell("zbarimg -q --raw " + Path("bare-1.png") + " 2>/dev/null");
  EXPECT_NE(code.find("/maps/@"), std::string::npos) << code;
  EXPECT_NE(code.find(",18z"), std::string::npos) << code;
}

TEST_F(MapPrintTest, MapAsWideAsThePageLeavesNoSideMargin) {
  WinPrintInfo info = Settings(5000);
  auto dc = GetAppPrinters().CreatePrinterDC();
  const SIZE page = dc->PageSize();
  info.SizeX = page.cx * 25.4 / 100;
  auto drawn = std::make_shared<gfx::Bitmap>(page.cx, page.cy, gfx::BitmapFormat::Rgb24);
  drawn->Fill(RGB(255, 0, 0));
  gfx::CairoDC image(drawn, 100);
  ASSERT_EQ(view->DrawPrintPage(image, 0, 0, page.cx, page.cy, 100, info), 1);
  // The page starts red: the painter leaves the ground of the map as it is, so red at the
  // left edge beside the map's middle shows that no margin was filled there.
  const int mid = page.cy / 2;
  EXPECT_EQ(drawn->GetPixel(0, 0), RGB(255, 255, 255));  // above the map: margin
  EXPECT_EQ(drawn->GetPixel(0, mid), RGB(255, 0, 0));
  WinPrintInfo narrow = info;
  narrow.SizeX = info.SizeX / 2;
  drawn->Fill(RGB(255, 0, 0));
  ASSERT_EQ(view->DrawPrintPage(image, 0, 0, page.cx, page.cy, 100, narrow), 1);
  EXPECT_EQ(drawn->GetPixel(2, mid), RGB(255, 255, 255));  // a narrower map: white side margin
}

TEST_F(MapPrintTest, BandsBuildTheSameImageAsOneRendering) {
  WinPrintInfo info = Settings(5000);
  info.Date = info.Time = 0;
  // 3000 x 2900 pixels of 24 bits pass the 24 MiB band target: two bands of 1472 and 1428 rows.
  info.PrinterSizeX = 3000;
  info.PrinterSizeY = 2900;
  info.PrinterReso = 100;
  info.SizeX = 700;
  info.SizeY = 700;
  ASSERT_EQ(DefaultPrintBandRows(3000, 2900, 24, 1), 1472);
  std::unique_ptr<VltImage> banded = RenderPrintImage(*view, info);
  ASSERT_TRUE(banded);
  ASSERT_EQ(banded->GetWidth(), 3000);
  ASSERT_EQ(banded->GetHeight(), 2900);
  auto whole = std::make_shared<gfx::Bitmap>(3000, 2900, gfx::BitmapFormat::Rgb24);
  whole->Fill(RGB(255, 255, 255));
  gfx::CairoDC dc(whole, 100);
  ASSERT_EQ(view->DrawPrintPage(dc, 0, 0, 3000, 2900, 100, info), 1);
  int64_t mismatched = 0, inked = 0;
  for (int y = 0; y < 2900; ++y)
    for (int x = 0; x < 3000; ++x) {
      uint32_t v = 0;
      banded->GetPixelValue(x, y, v);
      mismatched += v != whole->GetPixel(x, y);
      inked += v != RGB(255, 255, 255);
    }
  EXPECT_GT(inked, 10000);
  EXPECT_EQ(mismatched, 0);
}

// A status bar that is there, so that the print's progress display polls Escape.
class StatusBarHost : public PaneProgressHost {
 public:
  bool HasWindow() override { return true; }
  KwString GetPaneText(int pane) override { return texts[pane]; }
  void SetPaneText(int pane, const KwString& text) override { texts[pane] = text; }
  void BeginBar(int, int, int, COLORREF, COLORREF, COLORREF) override {}
  void SetBar(int, int) override {}
  void AnimateWait(int, int64_t) override {}
  void InvalidatePane(int) override {}
  // The user presses Escape once the progress display is up.
  void SetWaitCursor(bool on) override {
    if (on) KwGetUiProviders().escape.NotePress();
  }
  KwTaskbarProgress* Taskbar() override { return nullptr; }
  std::map<int, KwString> texts;
};

TEST_F(MapPrintTest, EscapeAnsweredYesAbortsTheImagePrint) {
  StatusBarHost host;
  PaneProgress panes(host);
  SetPaneProgress(&panes);
  KwGetUiProviders().escapeDown = nullptr;
  ProgramWindowActiveHook() = [] { return true; };
  WinPrintInfo info = Settings(5000);
  info.ImageOut = 1;
  for (auto [answer, printed] : {std::pair{IDNO, true}, {IDYES, false}}) {
    const std::string pdf = Path(answer == IDYES ? "yes.pdf" : "no.pdf");
    KwGetUiProviders().escape.Clear();
    boxes->answers.push_back(answer);
    EXPECT_EQ(Print(info, pdf), printed ? 1 : 0) << answer;
    EXPECT_EQ(std::filesystem::exists(pdf), printed) << answer;
  }
  EXPECT_EQ(boxes->shown.size(), 2u);
  SetPaneProgress(nullptr);
  ProgramWindowActiveHook() = nullptr;
  KwGetUiProviders().escape.Clear();
}

TEST_F(MapPrintTest, PosterPrintsFifteenSheetsRowByRow) {
  printers->settings.paperWidthMm = 190;
  printers->settings.paperHeightMm = 270;
  printers->settings.dpi = 20;
  const std::string pdf = Path("poster.pdf");
  WinPrintInfo info = Settings(5000);
  info.SizeX = 760;
  info.SizeY = 570;
  PrintJobOptions options;
  options.poster = 1;
  options.posterX = 800;
  options.posterY = 600;
  ASSERT_EQ(Print(info, pdf, options), 1);
  EXPECT_NE(Shell("pdfinfo " + pdf).find("Pages:           15"), std::string::npos);
}

TEST_F(MapPrintTest, ApplicationPrinters) {
  // A vanished printer gives way to the start-up one.
  AppPrinters& p = GetAppPrinters();
  ASSERT_TRUE(p.UpdateDefaultPrinter());
  HGLOBAL names = nullptr, mode = nullptr;
  ASSERT_TRUE(KwGetPrinterHandles(kKwPdfFilePrinter, &names, &mode));
  std::vector<uint8_t> gone = KwBuildDevNames(KwDevNames{u"", u"Gone", u""});
  HGLOBAL goneNames = KwGlobalFromBytes(gone);
  p.SetPrinter(mode, goneNames);
  KwString device;
  int32_t dpi = 0, w = 0, h = 0;
  ASSERT_TRUE(p.GetPrinterInfo(device, dpi, w, h));
  EXPECT_EQ(device, kKwPdfFilePrinter);
  EXPECT_EQ(dpi, 100);
  KwGlobalFree(goneNames);
  KwGlobalFree(names);
  KwGlobalFree(mode);

  // Width 0 gives false.
  printers->settings.paperWidthMm = 0;
  p.Free();
  EXPECT_FALSE(p.GetPrinterInfo(device, dpi, w, h));

  // No printer at all: no context and no facts.
  printers->none = true;
  p.Free();
  EXPECT_FALSE(p.UpdateDefaultPrinter());
  EXPECT_EQ(p.CreatePrinterDC(), nullptr);
  EXPECT_FALSE(p.GetPrinterInfo(device, dpi, w, h));
}

TEST(MapPrintArithmetic, BandsSheetsAndJobEnds) {
  EXPECT_EQ(DefaultPrintBandRows(1000, 700, 24, 1), 700);  // one band: no rounding
  const int32_t rows = DefaultPrintBandRows(4000, 6000, 24, 1);
  EXPECT_EQ(rows % 32, 0);
  EXPECT_LT(int64_t(rows) * 4000 * 3, 25165824 + 32 * 4000 * 3);
  EXPECT_LT(rows, 6000);
  EXPECT_EQ(PrintBandLimitMB(12, true), 8);
  EXPECT_EQ(PrintBandLimitMB(12, false), 12);
  EXPECT_EQ(PrintBandLimitMB(5, false), 0);
  EXPECT_EQ(PrintBandLimitMB(0, true), 0);
  EXPECT_GT(PrintBandCeiling(), 0);
  EXPECT_EQ(ProbePrintBandLines(1000, 24, 8, 1 << 30, [](int32_t) { return false; }), 64);
  // 8 MiB of 3000-byte rows: 2796 rows, so 2048 is the last that fitted.
  EXPECT_EQ(ProbePrintBandLines(1000, 24, 8, 1 << 30, [](int32_t) { return true; }), 2048);
  const int dpi = 300;
  const PosterGrid g = PosterSheets(int(800 / 25.4 * dpi), int(600 / 25.4 * dpi), int(190 / 25.4 * dpi), int(270 / 25.4 * dpi));
  EXPECT_EQ(g.columns, 5);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(PrintEndDocCode(ENOSPC), -4);
  EXPECT_EQ(PrintEndDocCode(ENOMEM), -5);
  EXPECT_EQ(PrintEndDocCode(kKwErrCancelled), -3);
  EXPECT_EQ(PrintEndDocCode(kKwErrAccess), -1);
  EXPECT_EQ(PrintEndDocMessage(-4), u"スプールに必要なディスク領域が十分でありません");
  EXPECT_EQ(PrintEndDocMessage(-9), u"未定義の印刷エラーです");
  EXPECT_EQ(PrintQrZoom(1500), 18);
  EXPECT_EQ(PrintQrZoom(1501), 17);
  EXPECT_EQ(PrintQrZoom(10000000), 5);
}

TEST(PrintDialogRules, ScalesHistoryPapersAndChecks) {
  for (auto [view, dialog] : {std::pair{24567.0, 24000.0}, {99.7, 100.0}, {55.56, 55.6}, {3.456, 3.46}, {0.5, 0.0}})
    EXPECT_DOUBLE_EQ(PrintDialogScaleFor(view), dialog) << view;
  for (auto [q, shown] : {std::pair{12345.678, 12346.0}, {55.5555, 55.56}, {3.14159, 3.142}})
    EXPECT_DOUBLE_EQ(RoundPreviewScale(q), shown) << q;

  std::vector<int32_t> history{30000, 25000, 10000};
  UpdateScaleHistory(history, 25000.6);
  EXPECT_EQ(history, (std::vector<int32_t>{25001, 30000, 10000}));
  std::vector<int32_t> eleven;
  for (int i = 1; i <= 11; ++i) UpdateScaleHistory(eleven, i * 1000);
  EXPECT_EQ(eleven.front(), 11000);
  EXPECT_EQ(eleven[9], 2000);

  const std::vector<PaperMenuEntry> papers = PaperMenuEntries();
  ASSERT_EQ(papers.size(), 18u);
  EXPECT_EQ(papers[0].text, u"A3縦（少し小さめ） 288 X  407 mm");
  EXPECT_EQ(papers[1].text, u"A3横（少し小さめ） 407 X  288 mm");
  EXPECT_EQ(papers[1].width, 407);
  EXPECT_EQ(papers[1].height, 288);
  EXPECT_TRUE(papers[8].separatorBefore);  // B4

  PrintOutputControls c;
  c.clipboard = true;
  ApplyOutputClick(c, 2602);
  c.file = true;
  ApplyOutputClick(c, 2603);
  EXPECT_FALSE(c.clipboard);
  EXPECT_TRUE(c.file);
  EXPECT_FALSE(c.imageEnabled);
  EXPECT_TRUE(c.resoEnabled);
  EXPECT_TRUE(c.fileEnabled);
  c.poster = true;
  ApplyOutputClick(c, 2606);
  EXPECT_FALSE(c.file);
  EXPECT_FALSE(c.fileEnabled);
  EXPECT_TRUE(c.posterSizeEnabled);
  EXPECT_TRUE(c.imageEnabled);
}

}  // namespace

namespace {

CoordInfo PlaneSystem() {
  CoordInfo c;
  CoordInfoData data;
  data.Type = CoordInfoData::kTypePlane;
  data.RectScaleDenomi = 2500;
  c.SetCoordParam(data);
  return c;
}

TEST(PrintPreviewLayout, ModesFitAndClamp) {
  CoordInfo plane = PlaneSystem();
  PrintLayoutInput in;
  in.area = _ROTRECT{0, 0, 2000, 1000, 0};  // twice as wide as high
  in.pageW = 105, in.pageH = 210, in.pW = 100, in.pH = 200;
  in.mode = 1;
  PrintLayoutResult r = ComputePrintLayout(plane, in);
  EXPECT_DOUBLE_EQ(r.sizeX, 100);
  EXPECT_DOUBLE_EQ(r.sizeY, 50);
  EXPECT_DOUBLE_EQ(r.scale, 20000);  // 2000 m on 100 mm
  EXPECT_TRUE(r.fits);

  // The given scale larger than the page: clamped to the page, the area shrinks around its centre.
  in.mode = 0;
  in.scale = 1000;
  r = ComputePrintLayout(plane, in);
  EXPECT_FALSE(r.fits);
  EXPECT_DOUBLE_EQ(r.sizeX, 105);
  EXPECT_DOUBLE_EQ(r.sizeY, 210);
  EXPECT_NEAR(r.ex, 105, 1e-9);  // 105 mm at 1:1,000
  EXPECT_NEAR(r.ey, 210, 1e-9);

  // Mode 2 keeps the scale on the whole printable area.
  in.mode = 2;
  in.scale = 10000;
  r = ComputePrintLayout(plane, in);
  EXPECT_NEAR(r.ex, 1000, 1);  // 100 mm at 1:10,000
  EXPECT_NEAR(r.ey, 2000, 2);
}

TEST(PrintPreviewLayout, TileCountOfAZoomChoice) {
  // Zoom 18 over a degree square needs far more than the 10,000 tiles allowed.
  EXPECT_GT(PrintTileCount(_FRECT{139, 35, 140, 36}, 18), 10000);
  EXPECT_EQ(PrintTileCount(_FRECT{139.7, 35.68, 139.7001, 35.6801}, 5), 1);
}

TEST_F(MapPrintTest, PreviewReferencePointAndPosterGrid) {
  KwWriteProfileDouble(u"PrintScale", u"CPOSX", 0);
  KwWriteProfileDouble(u"PrintScale", u"CPOSY", 5);
  QPrintPreview preview;
  EXPECT_EQ(preview.Reference().x, 0);  // with CPOSX 0 the centre of the area is used

  PrintQuickState state;
  state.Load();
  ASSERT_TRUE(view->GetPrintInfoForView(state.working));
  state.initial = state.working;
  state.posterState = 1;
  state.posterX = 800;
  state.posterY = 600;
  printers->settings.paperWidthMm = 190;
  printers->settings.paperHeightMm = 270;
  GetAppPrinters().Free();
  auto picture = std::make_shared<gfx::Bitmap>(1000, 400, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(picture);
  std::vector<uint32_t> posted;
  EXPECT_EQ(preview.Render(dc, 1000, 400, state, *doc, nullptr, [&](uint32_t m, uint64_t, int64_t) { posted.push_back(m); }), 0);
  ASSERT_EQ(posted.size(), 1u);
  // Red sheet outlines, a grid centred on the client: 5 columns give 6 verticals; of the 4
  // horizontals of 3 rows the outer two lie beyond this short client. (Counted away from the
  // map, whose layer frame is red too.)
  const int y = 20;
  int edges = 0;
  for (int x = 1; x < 1000; ++x)
    edges += picture->GetPixel(x, y) == RGB(255, 0, 0) && picture->GetPixel(x - 1, y) != RGB(255, 0, 0);
  EXPECT_EQ(edges, 6);
  int rowEdges = 0;
  for (int yy = 1; yy < 400; ++yy)
    rowEdges += picture->GetPixel(200, yy) == RGB(255, 0, 0) && picture->GetPixel(200, yy - 1) != RGB(255, 0, 0);
  EXPECT_EQ(rowEdges, 2);
}

}  // namespace

namespace {

TEST_F(MapPrintTest, PreviewOfAMapLargerThanThePageShrinksItsArea) {
  QPrintPreview preview;
  PrintQuickState state;
  state.Load();
  ASSERT_TRUE(view->GetPrintInfoForView(state.working));
  state.initial = state.working;
  state.mode = 0;
  state.scale = 100;  // the view's 2 km at 1:100 is 20 m of paper
  auto picture = std::make_shared<gfx::Bitmap>(300, 300, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(picture);
  std::vector<uint32_t> posted;
  KwString message;
  EXPECT_EQ(preview.Render(dc, 300, 300, state, *doc, &message, [&](uint32_t m, uint64_t, int64_t) { posted.push_back(m); }), 0);
  EXPECT_EQ(posted, std::vector<uint32_t>{0x501});
  EXPECT_NEAR(state.working.SizeX, 210, 0.2);  // the A4 page in whole printer pixels
  EXPECT_NEAR(state.working.SizeY, 297, 0.2);
  EXPECT_LT(state.working.PrintViewRect.width, state.initial.PrintViewRect.width);
  EXPECT_EQ(state.working.PrintViewRect.cx, state.initial.PrintViewRect.cx);
}

TEST_F(MapPrintTest, PrintCommandsOfTheDispatcher) {
  // Without a dialog to ask with there is nothing to print.
  SetPrintDialogRunner(nullptr);
  EXPECT_EQ(DocOnPrintMap(*doc, 0), -2);
  // The range print starts the zoom tool in its range-print mode.
  EXPECT_EQ(DocOnPrintMap(*doc, 1), 4);
  int asked = 0;
  SetPrintDialogRunner([&](CTrHoundDoc&, CTrHoundView& v, const _FPOINT* range, WinPrintInfo& info, PrintJobOptions& o) {
    ++asked;
    if (asked == 1) return false;  // cancelled
    EXPECT_TRUE(v.GetPrintInfoForView(info));
    if (range) info.PrintViewRect = _ROTRECT{(range[0].x + range[1].x) / 2, (range[0].y + range[1].y) / 2, 500, 400, 0};
    o.outputPath = KwUtf8ToUtf16(Path(range ? "range.pdf" : "command.pdf"));
    return true;
  });
  EXPECT_EQ(DocOnPrintMap(*doc, 0), 9);
  EXPECT_EQ(DocOnPrintMap(*doc, 2), 1);
  EXPECT_TRUE(std::filesystem::exists(Path("command.pdf")));
  EXPECT_EQ(DocPrintRange(*doc, *view, _FPOINT{100, 100, 0}, _FPOINT{600, 500, 0}), 1);
  EXPECT_TRUE(std::filesystem::exists(Path("range.pdf")));
  SetPrintDialogRunner(nullptr);

  // A project without layers prints nothing.
  CTrHoundDoc empty;
  empty.OnNewDocument();
  EXPECT_EQ(DocOnPrintMap(empty, 0), -2);
}

}  // namespace

namespace {

TEST_F(MapPrintTest, ElevenPrintedScalesLeaveTheTenNewestInTheSettings) {
  PrintQuickState state;
  state.Load();
  WinPrintInfo info;
  for (int i = 1; i <= 11; ++i) {
    state.scale = i * 1000 + 0.4;
    state.SetupPrintInfo(info, true);
  }
  PrintQuickState stored;
  stored.Load();
  ASSERT_EQ(stored.history.size(), 10u);
  EXPECT_EQ(stored.history.front(), 11000);
  EXPECT_EQ(stored.history.back(), 2000);
  EXPECT_DOUBLE_EQ(KwGetProfileDouble(u"PrintQuickDlg", u"Scale", 0), 11000.4);
  // Mode 1 takes the preview's scale and leaves the history alone.
  state.mode = 1;
  state.scale = 777;
  state.SetupPrintInfo(info, true);
  stored.Load();
  EXPECT_EQ(stored.history.front(), 11000);
  EXPECT_EQ(info.ScaleDenomi, 777);
}

}  // namespace

namespace {

TEST_F(MapPrintTest, AJobThatCannotWriteItsFileIsReported) {
  WinPrintInfo info = Settings(5000);
  EXPECT_EQ(Print(info, Path("missing/folder/page.pdf")), 0);
  EXPECT_EQ(boxes->shown.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Path("missing/folder/page.pdf")));
}

// A clipboard that refuses everything.
class RefusingClipboard : public KwFakeClipboard {
 public:
  bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>&) override { return false; }
  bool SetImage(const gfx::Bitmap&) override { return false; }
};

TEST_F(MapPrintTest, ClipboardOutputThatTheClipboardRefusesIsReported) {
  KwInstallFake<RefusingClipboard>(KwUiServicesOf(*m_runtime).clipboard);
  InstallImageClipboardSink();
  WinPrintInfo info = Settings(5000);
  info.BitmapPrinter = 1;
  info.FileOut = 1;
  info.PathName = u"@Clipboard@";
  info.PrinterSizeX = 200;
  info.PrinterSizeY = 150;
  info.PrinterReso = 50;
  EXPECT_EQ(PrintToImageOutput(*view, info), 0);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, u"クリップボードにコピーできませんでした");
}

TEST_F(MapPrintTest, ASnapshotPictureIsPrintedOnOnePage) {
  gfx::Bitmap picture(120, 80, gfx::BitmapFormat::Rgb24);
  picture.Fill(RGB(200, 30, 30));
  const std::string png = Path("snap.png"), pdf = Path("snap.pdf");
  ASSERT_TRUE(picture.WritePng(png));
  ASSERT_TRUE(PrintImageFile(KwUtf8ToUtf16(png), KwUtf8ToUtf16(pdf)));
  std::ifstream in(pdf, std::ios::binary);
  std::string head(4, '\0');
  in.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  EXPECT_FALSE(PrintImageFile(KwUtf8ToUtf16(Path("missing.png")), KwUtf8ToUtf16(pdf)));
}

}  // namespace
