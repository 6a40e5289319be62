#include "ui/base/KwUiServices.h"

#include <cups/cups.h>

#include <filesystem>
#include <string>

#include "foundation/KwTempFile.h"
#include "platform/KwLastError.h"
#include "platform/KwProcess.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "ui/base/KwResourceImages.h"

namespace {

constexpr char16_t kNotAvailable[] = u"not available: the desktop's service has not been started";

void SetNotAvailable() { KwSetLastError(kKwErrNotAvailable, KwStringView(kNotAvailable)); }

// What stands in for a service until the window system's one is installed.
class UnavailableFileDialogs : public KwFileDialogService {
 public:
  KwFileDialogResult Show(const KwFileDialogRequest&) override {
    SetNotAvailable();
    return {};
  }
  KwString SelectFolder(const KwString&, const KwString&) override {
    SetNotAvailable();
    return {};
  }
};

class UnavailableClipboard : public KwClipboardService {
 public:
  bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>&) override { return Fail(); }
  std::optional<std::vector<uint8_t>> GetData(uint32_t) override {
    Fail();
    return std::nullopt;
  }
  bool HasFormat(uint32_t) override { return false; }
  bool SetImage(const gfx::Bitmap&) override { return Fail(); }
  gfx::Bitmap GetImage() override {
    Fail();
    return {};
  }

 private:
  static bool Fail() {
    SetNotAvailable();
    return false;
  }
};

class UnavailableMonitors : public KwMonitorService {
 public:
  std::vector<KwMonitorInfo> Monitors() override { return {}; }
};

class UnavailableScreenCapture : public KwScreenCapture {
 public:
  bool Available(KwString* why) override {
    if (why) *why = kNotAvailable;
    return false;
  }
  gfx::Bitmap Capture(const RECT&) override {
    SetNotAvailable();
    return {};
  }
};

// A job drawn into a PDF file; `submit` sends the finished file (nothing for the "PDF file"
// printer, whose file is the result).
class PdfPrintJob : public KwPrintJob {
 public:
  PdfPrintJob(const KwPrintRequest& request, std::string path, std::string cupsPrinter)
      : m_request(request),
        m_path(std::move(path)),
        m_cupsPrinter(std::move(cupsPrinter)),
        m_pdf(m_path, request.paperWidthMm, request.paperHeightMm, request.dpi) {}
  ~PdfPrintJob() override {
    if (!m_cupsPrinter.empty()) std::filesystem::remove(m_path);
  }
  bool Ok() const { return m_pdf.Ok(); }
  gfx::DC& Page() override { return m_pdf.Page(); }
  void NextPage() override { m_pdf.NextPage(); }
  bool Finish() override {
    if (!m_pdf.Finish()) {
      KwSetLastError(kKwErrAccess, u"the print file could not be written: " + KwUtf8ToUtf16(m_path));
      return false;
    }
    if (m_cupsPrinter.empty()) return true;
    const std::string copies = std::to_string(std::max(1, m_request.copies));
    cups_option_t* options = nullptr;
    const int count = cupsAddOption("copies", copies.c_str(), 0, &options);
    const int job = cupsPrintFile(m_cupsPrinter.c_str(), m_path.c_str(), KwUtf16ToUtf8(m_request.document).c_str(),
                                  count, options);
    cupsFreeOptions(count, options);
    if (job == 0) {
      KwSetLastError(kKwErrNotAvailable, "the printer refused the job: " + std::string(cupsLastErrorString()));
      return false;
    }
    return true;
  }

 private:
  KwPrintRequest m_request;
  std::string m_path;
  std::string m_cupsPrinter;
  gfx::PdfDocument m_pdf;
};

class FakePrintJob : public KwPrintJob {
 public:
  explicit FakePrintJob(std::shared_ptr<KwFakePrinters::Job> job) : m_job(std::move(job)) { NextPage(); }
  gfx::DC& Page() override { return *m_job->pages.back(); }
  void NextPage() override { m_job->pages.push_back(std::make_unique<gfx::RecordingDC>(nullptr, m_job->request.dpi)); }
  bool Finish() override { return m_job->finished = true; }

 private:
  std::shared_ptr<KwFakePrinters::Job> m_job;
};

}  // namespace

std::vector<std::pair<KwString, KwString>> KwSplitFileFilter(KwStringView filter) {
  std::vector<KwString> parts;
  for (size_t start = 0;;) {
    const size_t bar = filter.find(u'|', start);
    parts.emplace_back(filter.substr(start, bar == KwStringView::npos ? KwStringView::npos : bar - start));
    if (bar == KwStringView::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<KwString, KwString>> pairs;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

KwFileDialogResult KwFakeFileDialogs::Show(const KwFileDialogRequest& request) {
  requests.push_back(request);
  if (answers.empty()) return {};
  KwFileDialogResult r = std::move(answers.front());
  answers.pop_front();
  return r;
}

KwString KwFakeFileDialogs::SelectFolder(const KwString& title, const KwString&) {
  folderTitles.push_back(title);
  if (folderAnswers.empty()) return {};
  KwString r = std::move(folderAnswers.front());
  folderAnswers.pop_front();
  return r;
}

KwString KwPrinterService::DefaultPrinter() {
  const std::vector<KwPrinterInfo> all = Printers();
  for (const KwPrinterInfo& p : all)
    if (p.isDefault) return p.name;
  return all.empty() ? KwString() : all.front().name;
}

std::vector<KwPrinterInfo> KwCupsPrinters::Printers() {
  std::vector<KwPrinterInfo> out;
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests(&dests);
  bool anyDefault = false;
  for (int i = 0; i < n; ++i) {
    KwPrinterInfo p;
    p.name = KwUtf8ToUtf16(dests[i].name);
    if (const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options))
      p.description = KwUtf8ToUtf16(info);
    p.isDefault = dests[i].is_default != 0;
    anyDefault = anyDefault || p.isDefault;
    out.push_back(std::move(p));
  }
  cupsFreeDests(n, dests);
  KwPrinterInfo pdf;
  pdf.name = kKwPdfFilePrinter;
  pdf.isPdfFile = true;
  pdf.isDefault = !anyDefault;
  out.push_back(std::move(pdf));
  return out;
}

std::unique_ptr<KwPrintJob> KwCupsPrinters::StartJob(const KwPrintRequest& request) {
  const KwString printer = request.printer.empty() ? DefaultPrinter() : request.printer;
  bool known = false, pdfFile = false;
  for (const KwPrinterInfo& p : Printers())
    if (p.name == printer) known = true, pdfFile = p.isPdfFile;
  if (!known) {
    KwSetLastError(kKwErrBadArgument, u"unknown printer: " + printer);
    return nullptr;
  }
  std::string path, cupsPrinter;
  if (pdfFile) {
    if (request.outputPath.empty()) {
      KwSetLastError(kKwErrBadArgument, u"the PDF file printer needs a file name");
      return nullptr;
    }
    path = KwUtf16ToUtf8(request.outputPath);
  } else {
    KwString name;
    KwMakeTempNameDefault(name, u"prn", u".pdf");
    if (name.empty()) {
      KwSetLastError(kKwErrAccess, u"no temporary file for the print job");
      return nullptr;
    }
    path = KwUtf16ToUtf8(name);
    cupsPrinter = KwUtf16ToUtf8(printer);
  }
  auto job = std::make_unique<PdfPrintJob>(request, path, cupsPrinter);
  if (!job->Ok()) {
    KwSetLastError(kKwErrAccess, u"the print file could not be created: " + KwUtf8ToUtf16(path));
    return nullptr;
  }
  return job;
}

KwFakePrinters::KwFakePrinters() {
  KwPrinterInfo office{u"Office", u"", true, false};
  KwPrinterInfo pdf{kKwPdfFilePrinter, u"", false, true};
  printers = {office, pdf};
}

KwFakePrinters::~KwFakePrinters() = default;

std::unique_ptr<KwPrintJob> KwFakePrinters::StartJob(const KwPrintRequest& request) {
  const KwString name = request.printer.empty() ? DefaultPrinter() : request.printer;
  bool known = false;
  for (const KwPrinterInfo& p : printers) known = known || p.name == name;
  if (!known) {
    KwSetLastError(kKwErrBadArgument, u"unknown printer: " + name);
    return nullptr;
  }
  auto job = std::make_shared<Job>();
  job->request = request;
  job->request.printer = name;
  jobs.push_back(job);
  return std::make_unique<FakePrintJob>(job);
}

bool KwXdgLauncher::Open(const KwString& target) {
  if (target.empty()) {
    KwSetLastError(kKwErrBadArgument, u"nothing to open");
    return false;
  }
  return Run({u"xdg-open", target});
}

bool KwXdgLauncher::Run(const std::vector<KwString>& argv) {
  if (argv.empty() || argv.front().empty()) {
    KwSetLastError(kKwErrBadArgument, u"no program to start");
    return false;
  }
  std::vector<std::string> args;
  for (const KwString& a : argv) args.push_back(KwUtf16ToUtf8(a));
  const int32_t pid = KwProcessStart(args, {});
  if (pid < 0) {
    KwSetLastError(kKwErrNotAvailable, u"could not start " + argv.front());
    return false;
  }
  KwProcessReapLater(pid);
  return true;
}

bool KwFakeLauncher::Open(const KwString& target) { return Run({u"xdg-open", target}); }

bool KwFakeLauncher::Run(const std::vector<KwString>& argv) {
  started.push_back(argv);
  return succeed;
}

bool KwFakeClipboard::SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) {
  data.clear();
  imageBytes.clear();
  for (const auto& [format, bytes] : formats) data[format] = bytes;
  return true;
}

std::optional<std::vector<uint8_t>> KwFakeClipboard::GetData(uint32_t format) {
  auto it = data.find(format);
  if (it == data.end()) return std::nullopt;
  return it->second;
}

bool KwFakeClipboard::SetImage(const gfx::Bitmap& image) {
  data.clear();
  imageBytes.clear();
  // Stored as another program would find it: a PNG.
  imageBytes = KwEncodePng(image);
  return !imageBytes.empty();
}

gfx::Bitmap KwFakeClipboard::GetImage() { return KwDecodeImage(imageBytes).bitmap; }

bool KwFakeScreenCapture::Available(KwString* why) {
  if (screen) return true;
  if (why) *why = kNotAvailable;
  return false;
}

gfx::Bitmap KwFakeScreenCapture::Capture(const RECT& rect) {
  if (!screen) return {};
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  gfx::Bitmap out(w, h, gfx::BitmapFormat::Rgb24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, screen->GetPixel(rect.left + x, rect.top + y));
  return out;
}

KwUiServices::KwUiServices()
    : fileDialogs(std::make_unique<UnavailableFileDialogs>()),
      printers(std::make_unique<KwCupsPrinters>()),
      launcher(std::make_unique<KwXdgLauncher>()),
      clipboard(std::make_unique<UnavailableClipboard>()),
      monitors(std::make_unique<UnavailableMonitors>()),
      screenCapture(std::make_unique<UnavailableScreenCapture>()) {}

KwUiServices::~KwUiServices() = default;

KwUiServices& KwUiServicesOf(Runtime& runtime) { return runtime.Get<KwUiServices>(); }

KwUiServices& KwGetUiServices() {
  if (Runtime* runtime = Runtime::Current()) return KwUiServicesOf(*runtime);
  static KwUiServices none;
  return none;
}
