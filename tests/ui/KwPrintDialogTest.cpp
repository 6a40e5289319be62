#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "foundation/KwGlobalHandle.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwProcess.h"
#include "platform/gfx/DC.h"
#include "tests/ui/DialogTestSupport.h"
#include "ui/base/KwResourceImages.h"
#include "ui/dialogs/KwPrintDialog.h"

using ui_test::ScopedFake;
using ui_test::Services;
using ui_test::U16;

namespace {

// Printers from a list that count how often they are listed.
class CountingPrinters : public KwFakePrinters {
 public:
  std::vector<KwPrinterInfo> Printers() override {
    ++listed;
    return KwFakePrinters::Printers();
  }
  int listed = 0;
};

KwPrinterInfo Printer(const char16_t* name, bool ready = true, KwPrinterSettings defaults = {}) {
  KwPrinterInfo p;
  p.name = name;
  p.ready = ready;
  p.driver = u"Generic PostScript";
  p.port = u"socket://192.0.2.7";
  p.defaults = defaults;
  return p;
}

KwPrinterInfo PdfFile() {
  KwPrinterInfo p;
  p.name = kKwPdfFilePrinter;
  p.isPdfFile = true;
  return p;
}

KwPrinterSettings A3Landscape() {
  KwPrinterSettings s;
  s.paperWidthMm = 297, s.paperHeightMm = 420, s.landscape = true, s.copies = 2, s.dpi = 600;
  return s;
}

struct PrintFixture : ::testing::Test {
  PrintFixture() {
    ui_test::UiSession::Get();
    KwPrinterMemory::Get().ForgetBad();
    KwPrinterMemory::Get().now = [this] { return now; };
  }
  ~PrintFixture() override { KwPrinterMemory::Get().now = [] { return KwPrinterMemory::Clock::now(); }; }
  ScopedFake<CountingPrinters, KwPrinterService> printers{Services().printers};
  ScopedFake<KwFakeMessageBoxes, KwMessageBoxService> messages{Services().messageBoxes};
  ui_test::ScopedSections sections{u"SystemEnvMgr"};
  KwPrinterMemory::Clock::time_point now{};

  static HGLOBAL DevNamesOf(const char16_t* device) {
    return KwGlobalFromBytes(KwBuildDevNames(KwDevNames{u"D", device, u"X"}));
  }
  static KwString DeviceOf(HGLOBAL devNames) { return KwDevNamesEntry(KwGlobalBytes(devNames), 1).value_or(u"?"); }
};

}  // namespace

TEST_F(PrintFixture, PrinterHandlesComeFromTheQueue) {
  KwPrinterInfo p = Printer(u"P", true, A3Landscape());
  p.driver = u"D", p.port = u"X";
  printers->printers = {p, PdfFile()};
  HGLOBAL devNames = nullptr, devMode = nullptr;
  ASSERT_TRUE(KwGetPrinterHandles(u"P", &devNames, &devMode));
  EXPECT_EQ(KwGlobalBytes(devNames), KwBuildDevNames(KwDevNames{u"D", u"P", u"X"}));
  EXPECT_EQ(GlobalSize(devNames), 20u);
  DEVMODEW dm;
  ASSERT_TRUE(dm.Read(KwGlobalBytes(devMode)));
  EXPECT_EQ(GlobalSize(devMode), DEVMODEW::kSize);
  EXPECT_EQ(dm.DeviceName(), u"P");
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A3);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmCopies, 2);
  EXPECT_EQ(dm.dmPrintQuality, 600);
  EXPECT_EQ(KwSettingsOf(dm, {}), A3Landscape());  // and back
  KwGlobalFree(devNames);
  KwGlobalFree(devMode);
  EXPECT_FALSE(KwGetPrinterHandles(u"Nope", &devNames, &devMode));
  EXPECT_FALSE(KwGetPrinterHandles(u"P", nullptr, &devMode));
  // A size with no number of its own keeps its length and width.
  KwPrinterSettings odd;
  odd.paperWidthMm = 123.4, odd.paperHeightMm = 567.8;
  const DEVMODEW user = KwDevModeOf(u"P", odd);
  EXPECT_EQ(user.dmPaperSize, DMPAPER_USER);
  EXPECT_EQ(user.dmPaperWidth, 1234);
  EXPECT_EQ(KwSettingsOf(user, {}).paperHeightMm, 567.8);
  // A record from outside with sizes that are no paper keeps the printer's.
  DEVMODEW tiny = user;
  tiny.dmPaperWidth = 1, tiny.dmPaperLength = -5, tiny.dmCopies = -2, tiny.dmPrintQuality = -4;
  EXPECT_EQ(KwSettingsOf(tiny, {}), KwPrinterSettings{});
}

TEST_F(PrintFixture, TheNamesListThePdfPrinterLastWhenItIsOn) {
  printers->printers = {Printer(u"Office"), PdfFile()};
  std::vector<KwString> names = {u"stale"};
  EXPECT_EQ(KwGetPrinterNames(names), 2);
  EXPECT_EQ(names, (std::vector<KwString>{u"Office", kKwPdfFilePrinter}));
  KwWriteProfileInt(u"SystemEnvMgr", u"PdfPrinter", 0);
  EXPECT_EQ(KwGetPrinterNames(names), 1);
  std::vector<KwPrinterInfo> entries;
  EXPECT_EQ(KwEnumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, 1, entries), 1);
  EXPECT_TRUE(KwIsPrinterReady(u"Office"));
  EXPECT_TRUE(KwIsPrinterReady(u"office"));  // printer names ignore case
  EXPECT_FALSE(KwIsPrinterReady(kKwPdfFilePrinter));
  EXPECT_FALSE(KwIsPrinterReady(nullptr));
}

TEST_F(PrintFixture, ARemovedPrinterGivesWayToTheFirstReadyOne) {
  printers->printers = {Printer(u"Stopped", false), Printer(u"Office", true, A3Landscape()), PdfFile()};
  KwPrintDialog dialog(true);
  EXPECT_EQ(dialog.m_pd.Flags, kKwPrinterSelectFlags | PD_PRINTSETUP);
  dialog.m_pd.hDevNames = DevNamesOf(u"Removed");
  dialog.m_pd.hDevMode = KwGlobalFromBytes(KwDevModeOf(u"Removed", {}).Write());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);  // the fake set-up has no answer: cancelled
  ASSERT_EQ(printers->setupRequests.size(), 1u);
  EXPECT_EQ(printers->setupRequests[0].printer, u"Office");
  EXPECT_EQ(printers->setupRequests[0].settings, A3Landscape());
  EXPECT_EQ(DeviceOf(dialog.m_pd.hDevNames), u"Office");
  // OK: the record describes what the user chose.
  KwPrinterSettings b5;
  b5.paperWidthMm = 182, b5.paperHeightMm = 257, b5.copies = 3;
  printers->setupAnswers.push_back(KwPrinterChoice{kKwPdfFilePrinter, b5});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(printers->setupRequests[1].printer, u"Office");  // ready now: no switch
  EXPECT_EQ(DeviceOf(dialog.m_pd.hDevNames), kKwPdfFilePrinter);
  DEVMODEW dm;
  ASSERT_TRUE(dm.Read(KwGlobalBytes(dialog.m_pd.hDevMode)));
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_B5);
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_TRUE(messages->shown.empty());
  KwGlobalFree(dialog.m_pd.hDevNames);
  KwGlobalFree(dialog.m_pd.hDevMode);
}

TEST_F(PrintFixture, WithoutAUsablePrinterTheUserIsToldAndTheSetUpDoesNotOpen) {
  EXPECT_EQ(KwNoPrinterMessage(true), u"使用可能なプリンターがありません");
  EXPECT_EQ(KwNoPrinterMessage(false), u"No available Printer!");
  KwWriteProfileInt(u"SystemEnvMgr", u"PdfPrinter", 0);
  for (auto list : {std::vector<KwPrinterInfo>{}, std::vector<KwPrinterInfo>{Printer(u"Stopped", false), PdfFile()}}) {
    printers->printers = list;
    messages->shown.clear();
    KwPrintDialog dialog(true);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, KwNoPrinterMessage(KwIsJapanese() != 0));
    EXPECT_EQ(messages->shown[0].type, MB_ICONWARNING);
    EXPECT_TRUE(printers->setupRequests.empty());
  }
}

TEST_F(PrintFixture, AShortDevModeIsNotUsed) {
  printers->printers = {Printer(u"Office"), PdfFile()};
  HGLOBAL devNames = DevNamesOf(u"Office");
  const std::vector<uint8_t> extra(10, 0xAB);
  std::vector<uint8_t> whole = KwDevModeOf(u"Office", A3Landscape()).Write(extra);
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 1);  // claims 10 driver bytes, has 9
  HGLOBAL good = KwGlobalFromBytes(whole), shortMode = KwGlobalFromBytes(cut);
  auto dc = KwCreatePrinterDCFromHandles(devNames, good);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->Settings(), A3Landscape());
  EXPECT_EQ(dc->PageSize(), (SIZE{9921, 7016}));  // A3 across at 600 dpi
  dc = KwCreatePrinterDCFromHandles(devNames, shortMode);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->Settings(), KwPrinterSettings{});  // the queue's own
  EXPECT_EQ(KwCreatePrinterDCFromNames(nullptr, u"Office", nullptr)->Settings(), KwPrinterSettings{});
  for (HGLOBAL h : {devNames, good, shortMode}) KwGlobalFree(h);
  // A DEVNAMES block whose device name runs past its end names nothing.
  std::vector<uint8_t> open = KwBuildDevNames(KwDevNames{u"D", u"Office", u""});
  open.resize(open.size() - 4);
  HGLOBAL bad = KwGlobalFromBytes(open);
  EXPECT_EQ(KwCreatePrinterDCFromHandles(bad, nullptr), nullptr);
  EXPECT_FALSE(KwIsDevNamesPrinterReady(bad));
  KwGlobalFree(bad);
  EXPECT_EQ(KwCreatePrinterDCFromHandles(bad, nullptr), nullptr);  // freed: invalid
}

TEST_F(PrintFixture, AFailedPrinterIsTriedAgainAfterAMinuteOrWhenTheSetUpOpens) {
  printers->printers = {Printer(u"Office"), PdfFile()};
  EXPECT_EQ(KwCreatePrinterDC(nullptr, u"Nope", nullptr), nullptr);
  const int listed = printers->listed;
  EXPECT_EQ(KwCreatePrinterDC(nullptr, u"Nope", nullptr), nullptr);
  EXPECT_EQ(printers->listed, listed);  // not listed again while it is bad
  now += std::chrono::seconds(59);
  EXPECT_EQ(KwCreatePrinterDC(nullptr, u"Nope", nullptr), nullptr);
  EXPECT_EQ(printers->listed, listed);
  now += std::chrono::seconds(1);
  EXPECT_EQ(KwCreatePrinterDC(nullptr, u"Nope", nullptr), nullptr);
  EXPECT_GT(printers->listed, listed);  // tried again

  // A printer that stopped is refused, and usable again once it is back and the time is up...
  printers->printers[0].ready = false;
  EXPECT_EQ(KwCreatePrinterDC(nullptr, u"Office", nullptr), nullptr);
  printers->printers[0].ready = true;
  EXPECT_EQ(KwCreatePrinterDC(nullptr, u"Office", nullptr), nullptr);
  now += std::chrono::seconds(60);
  EXPECT_NE(KwCreatePrinterDC(nullptr, u"Office", nullptr), nullptr);
  // ...or at once when the user opens the set-up.
  printers->printers[0].ready = false;
  EXPECT_EQ(KwCreatePrinterDC(nullptr, u"Office", nullptr), nullptr);
  printers->printers[0].ready = true;
  KwPrintDialog dialog(true);
  dialog.m_pd.hDevNames = DevNamesOf(u"Office");
  dialog.DoModal();
  EXPECT_NE(KwCreatePrinterDC(nullptr, u"Office", nullptr), nullptr);
  KwGlobalFree(dialog.m_pd.hDevNames);
  KwGlobalFree(dialog.m_pd.hDevMode);
  EXPECT_EQ(KwCreatePrinterDC(nullptr, nullptr, nullptr), nullptr);
}

TEST(KwPrinterSettings, QueueOptionsGiveThePrintersDefaults) {
  const KwPrinterSettings s = KwPrinterSettingsFromOptions(
      {{"media", "na_letter_8.5x11in,tray-1"}, {"orientation-requested", "4"}, {"copies", "2"},
       {"printer-resolution", "600x1200dpi"}});
  EXPECT_EQ(s.paper, u"na_letter_8.5x11in");
  EXPECT_NEAR(s.paperWidthMm, 215.9, 1e-9);
  EXPECT_NEAR(s.paperHeightMm, 279.4, 1e-9);
  EXPECT_TRUE(s.landscape);
  EXPECT_EQ(s.copies, 2);
  EXPECT_EQ(s.dpi, 600);
  const KwPrinterSettings jis = KwPrinterSettingsFromOptions({{"media", "jis_b5_182x257mm"}, {"printer-resolution", "118dpcm"}});
  EXPECT_EQ(jis.paperWidthMm, 182);
  EXPECT_EQ(jis.dpi, 300);
  // What cannot be read keeps what was there.
  const KwPrinterSettings odd = KwPrinterSettingsFromOptions(
      {{"media", "roll_max_x"}, {"copies", "-3"}, {"orientation-requested", "x"}, {"printer-resolution", "fast"}});
  EXPECT_EQ(odd, KwPrinterSettings{});
  EXPECT_EQ(KwUriWithoutUserInfo("smb://user:secret@host/queue"), "smb://host/queue");
  EXPECT_EQ(KwUriWithoutUserInfo("ipp://printer.local/ipp/print"), "ipp://printer.local/ipp/print");
  EXPECT_EQ(KwUriWithoutUserInfo("usb://Maker/Model?serial=1@2"), "usb://Maker/Model?serial=1@2");
}

namespace {

bool RunTool(const std::vector<std::string>& args) {
  const int32_t pid = KwProcessStart(args, {});
  if (pid <= 0) return false;
  uint32_t code = 1;
  for (int i = 0; i < 2000; ++i) {
    if (KwProcessPollExit(pid, code) == kKwProcessEnded) return code == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(KwPrinterDC, APagePrintedToThePdfFilePrinterReadsBack) {
  if (std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "poppler-utils is not installed";
  ui_test::UiSession::Get();
  ScopedFake<KwFakePrinters, KwPrinterService> unused{Services().printers};
  Services().printers = std::make_unique<KwCupsPrinters>();  // the real one (the fake goes back after)
  KwPrinterMemory::Get().ForgetBad();
  trh_test::TempDir dir;
  KwPrinterSettings a6;
  a6.paperWidthMm = 105, a6.paperHeightMm = 148, a6.dpi = 200;
  const std::vector<uint8_t> mode = KwDevModeOf(kKwPdfFilePrinter, a6).Write();
  DEVMODEW dm;
  dm.Read(mode);
  auto dc = KwCreatePrinterDC(nullptr, kKwPdfFilePrinter, &dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->Page(), nullptr);
  const KwString out = U16(dir / "page.pdf");
  EXPECT_FALSE(dc->StartDoc(u"地図"));  // the file printer needs a file
  ASSERT_TRUE(dc->StartDoc(u"地図", out));
  gfx::DC& page = *dc->Page();
  EXPECT_EQ(page.SurfaceSize(), dc->PageSize());
  page.FillRgn(gfx::Region::FromRect(200, 200, 400, 400), gfx::Brush::Solid(RGB(255, 0, 0)));
  LOGFONTW font;
  font.lfHeight = -40;
  font.SetFaceName(u"DejaVu Sans");
  page.SelectObject(gfx::Font(font));
  page.TextOut(200, 500, u"Printer probe 42");
  ASSERT_TRUE(dc->EndPage());
  ASSERT_TRUE(dc->EndDoc());

  const std::string pdf = (dir / "page.pdf").string();
  ASSERT_TRUE(RunTool({"pdftotext", pdf, (dir / "page.txt").string()}));
  EXPECT_NE(trh_test::ReadFileBytes(dir / "page.txt").find("Printer probe 42"), std::string::npos);
  // At 50 dpi a device pixel is a quarter: the square covers (50, 50) to (100, 100).
  ASSERT_TRUE(RunTool({"pdftoppm", "-r", "50", "-png", "-singlefile", pdf, (dir / "page").string()}));
  const std::string png = trh_test::ReadFileBytes(dir / "page.png");
  const KwDecodedImage shot = KwDecodeImage({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  ASSERT_FALSE(shot.bitmap.IsNull());
  EXPECT_EQ(shot.bitmap.Width(), 207);  // 105 mm at 50 dpi
  EXPECT_EQ(shot.bitmap.GetPixel(75, 75), RGB(255, 0, 0));
  EXPECT_EQ(shot.bitmap.GetPixel(40, 40), RGB(255, 255, 255));
  EXPECT_EQ(shot.bitmap.GetPixel(110, 75), RGB(255, 255, 255));
}
