#include "ui/base/KwUiServices.h"

#include <cups/cups.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>

#include "foundation/KwProfile.h"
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
  KwString SelectFolder(const KwString&, const KwString&, void*) override {
    SetNotAvailable();
    return {};
  }
};

class UnavailableMessageBoxes : public KwMessageBoxService {
 public:
  int32_t Show(const KwString&, const KwString&, uint32_t) override {
    SetNotAvailable();
    return 0;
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

bool KwFakeFileDialogs::Site::SetFileName(const KwString& name) {
  fileName = name;
  namesSet.push_back(name);
  return true;
}

bool KwFakeFileDialogs::Site::SetFileTypeIndex(int index) {
  typeIndex = index;
  typesSet.push_back(index);
  return true;
}

KwFileDialogResult KwFakeFileDialogs::Show(const KwFileDialogRequest& request) {
  requests.push_back(request);
  lastSite = Site();
  lastSite.fileName = request.fileName;
  lastSite.typeIndex = request.filterIndex;
  if (whileShown) whileShown(request, lastSite);
  while (!answers.empty()) {
    KwFileDialogResult r = std::move(answers.front());
    answers.pop_front();
    if (r.ok && request.events) {
      lastSite.fileName = r.paths.empty() ? KwString() : r.paths.front();
      lastSite.typeIndex = r.filterIndex;
      if (!request.events->OnFileOk(lastSite)) continue;  // refused: the dialog stays open
    }
    return r;
  }
  return {};
}

KwString KwFakeFileDialogs::SelectFolder(const KwString& title, const KwString& startFolder, void*) {
  folderTitles.push_back(title);
  folderStarts.push_back(startFolder);
  if (folderAnswers.empty()) return {};
  KwString r = std::move(folderAnswers.front());
  folderAnswers.pop_front();
  return r;
}

bool KwPdfPrinterEnabled() { return KwGetProfileInt(u"SystemEnvMgr", u"PdfPrinter", 1) != 0; }

bool KwPrinterService::SetupDialog(KwPrinterChoice&, void*) {
  SetNotAvailable();
  return false;
}

KwString KwPrinterService::DefaultPrinter() {
  const std::vector<KwPrinterInfo> all = Printers();
  for (const KwPrinterInfo& p : all)
    if (p.isDefault) return p.name;
  return all.empty() ? KwString() : all.front().name;
}

namespace {

bool ParseNumber(std::string_view text, double& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value > 0;
}

bool ParseInt(std::string_view text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// The portrait size of a media name: the PWG form "class_name_WxHunit" ("iso_a4_210x297mm",
// "na_letter_8.5x11in") or one of the short names queues also use.
bool MediaSize(std::string_view media, double& widthMm, double& heightMm) {
  const size_t underscore = media.rfind('_');
  if (underscore != std::string_view::npos) {
    std::string_view dims = media.substr(underscore + 1);
    double unit = 0;
    if (dims.size() > 2 && dims.substr(dims.size() - 2) == "mm") unit = 1;
    else if (dims.size() > 2 && dims.substr(dims.size() - 2) == "in") unit = 25.4;
    const size_t x = dims.find('x');
    double w = 0, h = 0;
    if (unit > 0 && x != std::string_view::npos && ParseNumber(dims.substr(0, x), w) &&
        ParseNumber(dims.substr(x + 1, dims.size() - 2 - x - 1), h)) {
      widthMm = std::min(w, h) * unit, heightMm = std::max(w, h) * unit;
      return true;
    }
  }
  static const struct {
    const char* name;
    double w, h;
  } kShort[] = {{"a3", 297, 420}, {"a4", 210, 297},     {"a5", 148, 210},        {"a6", 105, 148},
                {"b4", 257, 364}, {"b5", 182, 257},     {"letter", 215.9, 279.4}, {"legal", 215.9, 355.6},
                {"postcard", 100, 148}};
  const std::string lower = Lower(media);
  for (const auto& s : kShort)
    if (lower == s.name) {
      widthMm = s.w, heightMm = s.h;
      return true;
    }
  return false;
}

const std::string* Option(const std::map<std::string, std::string>& options, const char* name) {
  auto it = options.find(name);
  return it == options.end() || it->second.empty() ? nullptr : &it->second;
}

// A CUPS destination's options as a map, with the queue's defaults where the options are silent.
std::map<std::string, std::string> DestOptions(cups_dest_t* dest) {
  std::map<std::string, std::string> options;
  for (int i = 0; i < dest->num_options; ++i) options[dest->options[i].name] = dest->options[i].value;
  if (options.count("media") && options.count("copies") && options.count("orientation-requested") &&
      options.count("printer-resolution"))
    return options;
  // Asking the queue needs the server; a printer that does not answer keeps the options.
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (!info) return options;
  cups_size_t size;
  if (!options.count("media") && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size))
    options["media"] = size.media;
  for (const char* name : {"copies", "orientation-requested", "printer-resolution"}) {
    if (options.count(name)) continue;
    ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, name);
    if (!attr) continue;
    if (ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
      int y = 0;
      ipp_res_t units;
      const int x = ippGetResolution(attr, 0, &y, &units);
      if (x > 0) options[name] = std::to_string(x) + (units == IPP_RES_PER_CM ? "dpcm" : "dpi");
    } else if (ippGetValueTag(attr) == IPP_TAG_INTEGER || ippGetValueTag(attr) == IPP_TAG_ENUM) {
      options[name] = std::to_string(ippGetInteger(attr, 0));
    }
  }
  cupsFreeDestInfo(info);
  return options;
}

}  // namespace

std::string KwUriWithoutUserInfo(std::string_view uri) {
  const size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return std::string(uri);
  const size_t hostStart = scheme + 3;
  const size_t hostEnd = std::min(uri.find('/', hostStart), uri.size());
  const size_t at = uri.rfind('@', hostEnd - 1);
  if (at == std::string_view::npos || at < hostStart) return std::string(uri);
  return std::string(uri.substr(0, hostStart)) + std::string(uri.substr(at + 1));
}

KwPrinterSettings KwPrinterSettingsFromOptions(const std::map<std::string, std::string>& options,
                                               KwPrinterSettings base) {
  if (const std::string* media = Option(options, "media")) {
    // A list ("iso_a4_210x297mm,tray-1"): the first entry that names a size.
    for (size_t start = 0; start <= media->size();) {
      size_t comma = media->find(',', start);
      if (comma == std::string::npos) comma = media->size();
      const std::string_view entry = std::string_view(*media).substr(start, comma - start);
      double w = 0, h = 0;
      if (MediaSize(entry, w, h)) {
        base.paper = KwUtf8ToUtf16(entry);
        base.paperWidthMm = w, base.paperHeightMm = h;
        break;
      }
      start = comma + 1;
    }
  }
  int value = 0;
  if (const std::string* o = Option(options, "orientation-requested"); o && ParseInt(*o, value))
    base.landscape = value == 4 || value == 5;  // landscape, reverse landscape
  if (const std::string* c = Option(options, "copies"); c && ParseInt(*c, value) && value > 0)
    base.copies = std::min(value, 9999);
  if (const std::string* r = Option(options, "printer-resolution")) {
    const std::string lower = Lower(*r);
    const bool perCm = lower.size() > 4 && lower.ends_with("dpcm");
    const std::string_view digits = std::string_view(lower).substr(0, lower.find_first_not_of("0123456789"));
    if ((perCm || lower.ends_with("dpi")) && ParseInt(digits, value) && value > 0)
      base.dpi = std::clamp(perCm ? static_cast<int>(value * 2.54 + 0.5) : value, 72, 4800);
  }
  return base;
}

std::vector<KwPrinterInfo> KwCupsPrinters::Printers() {
  std::vector<KwPrinterInfo> out;
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests(&dests);
  bool anyDefault = false;
  for (int i = 0; i < n; ++i) {
    cups_dest_t& dest = dests[i];
    if (dest.instance) continue;  // an instance is a set of options on a queue listed already
    KwPrinterInfo p;
    p.name = KwUtf8ToUtf16(dest.name);
    auto option = [&](const char* name) -> std::string {
      const char* v = cupsGetOption(name, dest.num_options, dest.options);
      return v ? v : "";
    };
    p.description = KwUtf8ToUtf16(option("printer-info"));
    p.driver = KwUtf8ToUtf16(option("printer-make-and-model"));
    p.port = KwUtf8ToUtf16(KwUriWithoutUserInfo(option("device-uri")));
    // 5 is "stopped"; a queue that refuses jobs is no more use than a missing one.
    p.ready = option("printer-state") != "5" && option("printer-is-accepting-jobs") != "false";
    p.defaults = KwPrinterSettingsFromOptions(DestOptions(&dest));
    p.isDefault = dest.is_default != 0;
    anyDefault = anyDefault || p.isDefault;
    out.push_back(std::move(p));
  }
  cupsFreeDests(n, dests);
  if (KwPdfPrinterEnabled()) {
    KwPrinterInfo pdf;
    pdf.name = kKwPdfFilePrinter;
    pdf.isPdfFile = true;
    pdf.isDefault = !anyDefault;
    pdf.driver = u"PDF";
    pdf.port = u"FILE:";
    out.push_back(std::move(pdf));
  }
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

std::vector<KwPrinterInfo> KwFakePrinters::Printers() {
  std::vector<KwPrinterInfo> out = printers;
  if (!KwPdfPrinterEnabled()) std::erase_if(out, [](const KwPrinterInfo& p) { return p.isPdfFile; });
  return out;
}

bool KwFakePrinters::SetupDialog(KwPrinterChoice& choice, void*) {
  setupRequests.push_back(choice);
  if (setupAnswers.empty()) return false;
  choice = std::move(setupAnswers.front());
  setupAnswers.pop_front();
  return true;
}

std::unique_ptr<KwPrintJob> KwFakePrinters::StartJob(const KwPrintRequest& request) {
  const KwString name = request.printer.empty() ? DefaultPrinter() : request.printer;
  bool known = false;
  for (const KwPrinterInfo& p : Printers()) known = known || p.name == name;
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

int32_t KwFakeMessageBoxes::Show(const KwString& text, const KwString& caption, uint32_t type) {
  shown.push_back(Shown{text, caption, type});
  if (answers.empty()) return 1;
  const int32_t answer = answers.front();
  answers.pop_front();
  return answer;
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

bool KwFakeScreenCapture::Cursor(VltCaptureCursor& out) {
  if (!cursor) return false;
  const VltCaptureCursor& c = *cursor;
  out = VltCaptureCursor{c.x, c.y, c.hotX, c.hotY, c.left, c.middle, c.right, c.shift, c.ctrl, c.image.Clone()};
  return true;
}

namespace {
// The raster images' capture source on the current Runtime's services.
class UiCaptureSource : public VltCaptureSource {
 public:
  bool Available(KwString* why) override { return KwGetUiServices().ScreenCapture().Available(why); }
  std::vector<RECT> Monitors() override {
    std::vector<RECT> out;
    for (const KwMonitorInfo& m : KwGetUiServices().Monitors().Monitors()) out.push_back(m.rect);
    return out;
  }
  gfx::Bitmap Capture(const RECT& rect) override { return KwGetUiServices().ScreenCapture().Capture(rect); }
  bool Cursor(VltCaptureCursor& out) override { return KwGetUiServices().ScreenCapture().Cursor(out); }
};
}  // namespace

void KwInstallCaptureSource(bool on) {
  static UiCaptureSource source;
  if (on) VltSetCaptureSource(&source);
  else if (VltGetCaptureSource() == &source) VltSetCaptureSource(nullptr);
}

KwUiServices::KwUiServices()
    : fileDialogs(std::make_unique<UnavailableFileDialogs>()),
      printers(std::make_unique<KwCupsPrinters>()),
      launcher(std::make_unique<KwXdgLauncher>()),
      clipboard(std::make_unique<UnavailableClipboard>()),
      monitors(std::make_unique<UnavailableMonitors>()),
      screenCapture(std::make_unique<UnavailableScreenCapture>()),
      messageBoxes(std::make_unique<UnavailableMessageBoxes>()) {}

KwUiServices::~KwUiServices() = default;

KwUiServices& KwUiServicesOf(Runtime& runtime) { return runtime.Get<KwUiServices>(); }

KwUiServices& KwGetUiServices() {
  if (Runtime* runtime = Runtime::Current()) return KwUiServicesOf(*runtime);
  static KwUiServices none;
  return none;
}
