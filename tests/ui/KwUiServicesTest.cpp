#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/KwStartup.h"
#include "platform/KwLastError.h"
#include "platform/KwProcess.h"
#include "platform/gfx/DC.h"
#include "support/TestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiServices.h"

namespace fs = std::filesystem;

namespace {

bool WaitForFile(const fs::path& p, int milliseconds = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!fs::exists(p)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

gfx::Bitmap Checker() {
  gfx::Bitmap b(8, 6, gfx::BitmapFormat::Rgb24);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) b.SetPixel(x, y, (x + y) % 2 ? RGB(200, 30, 40) : RGB(10, 220, 90));
  return b;
}

}  // namespace

TEST(KwUiServices, FileFiltersSplitIntoDescriptionAndPatternPairs) {
  using Pairs = std::vector<std::pair<KwString, KwString>>;
  EXPECT_EQ(KwSplitFileFilter(u"プロジェクト (*.vlt)|*.vlt;*.vlts|すべて|*.*||"),
            (Pairs{{u"プロジェクト (*.vlt)", u"*.vlt;*.vlts"}, {u"すべて", u"*.*"}}));
  EXPECT_EQ(KwSplitFileFilter(u"KML|*.kml"), (Pairs{{u"KML", u"*.kml"}}));  // without the closing bars
  EXPECT_EQ(KwSplitFileFilter(u"odd|"), (Pairs{{u"odd", u""}}));
  EXPECT_EQ(KwSplitFileFilter(u""), Pairs{});
}

TEST(KwUiServices, TheLauncherPassesArgumentsWithoutAShell) {
  trh_test::TempDir dir;
  const fs::path odd = dir / "a; touch b $(id) `id`";
  KwXdgLauncher launcher;
  ASSERT_TRUE(launcher.Run({u"touch", KwUtf8ToUtf16(odd.string())}));
  EXPECT_TRUE(WaitForFile(odd));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(dir / "b"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(launcher.Open(u""));
  EXPECT_FALSE(launcher.Run({}));
  EXPECT_FALSE(launcher.Run({u"/no/such/program"}));
}

TEST(KwUiServices, ThePdfFilePrinterWritesEveryPageAtItsResolution) {
  KwCupsPrinters printers;
  const std::vector<KwPrinterInfo> all = printers.Printers();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().name, kKwPdfFilePrinter);
  EXPECT_TRUE(all.back().isPdfFile);
  EXPECT_FALSE(printers.DefaultPrinter().empty());

  trh_test::TempDir dir;
  KwPrintRequest request;
  request.printer = kKwPdfFilePrinter;
  request.paperWidthMm = 100, request.paperHeightMm = 50, request.dpi = 200;
  EXPECT_EQ(printers.StartJob(request), nullptr);  // the PDF file printer needs a file name
  request.outputPath = KwUtf8ToUtf16((dir / "map.pdf").string());
  std::unique_ptr<KwPrintJob> job = printers.StartJob(request);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Page().SurfaceSize(), (SIZE{787, 394}));
  EXPECT_EQ(job->Page().Dpi(), 200);
  job->Page().FillRgn(gfx::Region::FromRect(10, 10, 100, 100), gfx::Brush::Solid(RGB(0, 0, 0)));
  job->NextPage();
  job->Page().FillRgn(gfx::Region::FromRect(10, 10, 100, 100), gfx::Brush::Solid(RGB(0, 0, 0)));
  EXPECT_FALSE(fs::exists(dir / "map.pdf"));  // written whole at Finish, never half
  ASSERT_TRUE(job->Finish());
  const std::string pdf = trh_test::ReadFileBytes(dir / "map.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);  // two pages

  KwClearLastError();
  request.printer = u"No such printer";
  EXPECT_EQ(printers.StartJob(request), nullptr);
  EXPECT_NE(KwGetLastError().message.find(u"No such printer"), KwString::npos);
}

TEST(KwUiServicesGui, MonitorsComeFromTheDisplay) {
  UI_REQUIRE_DISPLAY();
  const std::vector<KwMonitorInfo> monitors = KwGetUiServices().Monitors().Monitors();
  ASSERT_FALSE(monitors.empty());
  int primaries = 0;
  for (const KwMonitorInfo& m : monitors) {
    EXPECT_GT(m.rect.right - m.rect.left, 0);
    EXPECT_GT(m.rect.bottom - m.rect.top, 0);
    EXPECT_GE(m.work.left, m.rect.left);
    EXPECT_LE(m.work.right, m.rect.right);
    primaries += m.primary;
  }
  EXPECT_EQ(primaries, 1);
}

TEST(KwUiServicesGui, PicturesOtherProgramsOfferAreReadByTheProgramsReaders) {
  UI_REQUIRE_DISPLAY();
  KwClipboardService& clipboard = KwGetUiServices().Clipboard();
  const gfx::Bitmap checker = Checker();
  // As another program offers it: PNG bytes, or a BMP file.
  const std::vector<uint8_t> png = KwEncodePng(checker);
  const std::vector<uint8_t> dib = checker.ToPackedDib(24);
  std::vector<uint8_t> bmp = {'B', 'M'};
  for (uint32_t v : {static_cast<uint32_t>(14 + dib.size()), 0u, 54u})
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<uint8_t>(v >> (8 * i)));
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  for (const auto& [type, bytes] : {std::pair{"image/png", png}, std::pair{"image/bmp", bmp}}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(wxTheClipboard->Open());
    auto* offer = new wxCustomDataObject(wxDataFormat(wxString(type)));
    offer->SetData(bytes.size(), bytes.data());
    wxTheClipboard->SetData(offer);
    wxTheClipboard->Close();
    const gfx::Bitmap got = clipboard.GetImage();
    ASSERT_EQ(got.Width(), 8);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(got.GetPixel(x, y), checker.GetPixel(x, y)) << x << "," << y;
  }
  // And what the program puts there comes back the same.
  ASSERT_TRUE(clipboard.SetImage(checker));
  EXPECT_EQ(clipboard.GetImage().GetPixel(1, 0), RGB(200, 30, 40));
  // Text is no picture.
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("text"));
  wxTheClipboard->Close();
  EXPECT_TRUE(clipboard.GetImage().IsNull());
}

TEST(KwUiServicesGui, TwoProgramsShareTheTrShapeFormatAndPassItsBytes) {
  UI_REQUIRE_DISPLAY();
  const uint32_t format = g_cfTrShape();
  ASSERT_NE(format, 0u);
  const std::vector<uint8_t> bytes = {0x56, 0x4C, 0x54, 0x00, 0xFF, 0x01, 0x80, 0x7F};
  KwClipboardService& clipboard = KwGetUiServices().Clipboard();
  ASSERT_TRUE(clipboard.SetData({{format, bytes}}));
  ASSERT_TRUE(clipboard.HasFormat(format));
  EXPECT_FALSE(clipboard.HasFormat(g_cfVar()));

  // The other program: this test program again, running only the peer side below.
  trh_test::TempDir dir;
  const fs::path answer = dir / "peer.txt";
  trh_test::ScopedEnv peer("TRH_CLIPBOARD_PEER_ANSWER", answer.string());
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const int32_t pid = KwProcessStart({self, "--gtest_filter=KwUiServicesGui.ThePeerSideReadsTheClipboard"}, {});
  ASSERT_GT(pid, 0);
  uint32_t code = 1;
  // Events are processed meanwhile: the clipboard's owner answers the peer's request.
  ASSERT_TRUE(ui_test::WaitFor([&] { return KwProcessPollExit(pid, code) == kKwProcessEnded; }, 30000));
  EXPECT_EQ(code, 0u);
  std::ifstream in(answer);
  uint32_t peerFormat = 0;
  std::string hex;
  in >> peerFormat >> hex;
  EXPECT_EQ(peerFormat, format);  // the same atom in both programs
  EXPECT_EQ(hex, "564c5400ff01807f");
}

TEST(KwUiServicesGui, ThePeerSideReadsTheClipboard) {
  const char* answer = std::getenv("TRH_CLIPBOARD_PEER_ANSWER");
  if (!answer) GTEST_SKIP() << "runs only as the other program of TwoProgramsShareTheTrShapeFormatAndPassItsBytes";
  UI_REQUIRE_DISPLAY();
  const std::optional<std::vector<uint8_t>> bytes = KwGetUiServices().Clipboard().GetData(g_cfTrShape());
  ASSERT_TRUE(bytes.has_value());
  std::ofstream out(answer);
  out << g_cfTrShape() << ' ';
  for (uint8_t b : *bytes) out << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
  out << '\n';
}
