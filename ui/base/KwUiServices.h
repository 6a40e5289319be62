#pragma once
// The desktop services the user interface calls, each an interface with a real implementation
// and a fake: file and folder dialogs, printers, the launcher of outside programs and pages,
// the clipboard, the monitors and screen capture. Logic and tests never drive a native dialog:
// they call the service, and a test installs the fake and scripts its answers.
//
// The real ones: printers (CUPS plus the built-in "PDF file" printer) and the launcher
// (xdg-open, with an argument vector, never a shell) need no toolkit and are the defaults;
// the file dialogs, clipboard and monitors are wx's and screen capture is X11's, installed by
// the wx start-up (ui/base/wx/KwWxServices.h). Until then those answer "not available".
//
// How later code uses it:
//   KwFileDialogResult r = KwGetUiServices().FileDialogs().Show(request);
//   auto& fake = KwInstallFake<KwFakeFileDialogs>(KwUiServicesOf(runtime).fileDialogs);   // tests
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"

class Runtime;
namespace gfx {
class DC;
class RecordingDC;
}  // namespace gfx

// ---- file and folder dialogs

struct KwFileDialogRequest {
  bool save = false;
  bool multiple = false;          // open: several files may be chosen
  bool overwritePrompt = true;    // save: ask before replacing a file
  KwString title;
  KwString folder;                // where the dialog starts (empty: the toolkit's choice)
  KwString fileName;              // the name offered
  KwString filter;                // "説明|*.a;*.b|説明2|*.c||" pairs, as the program writes them
  int filterIndex = 1;            // 1-based
  KwString defaultExtension;      // without the dot; added to a typed name that has none
};

struct KwFileDialogResult {
  bool ok = false;                // false: cancelled (no error, nothing chosen)
  std::vector<KwString> paths;    // full paths
  int filterIndex = 1;
};

// The filter's (description, patterns) pairs; a trailing empty pair ends the list.
std::vector<std::pair<KwString, KwString>> KwSplitFileFilter(KwStringView filter);

class KwFileDialogService {
 public:
  virtual ~KwFileDialogService() = default;
  virtual KwFileDialogResult Show(const KwFileDialogRequest& request) = 0;
  // The chosen folder, empty when cancelled.
  virtual KwString SelectFolder(const KwString& title, const KwString& startFolder) = 0;
};

// Answers from a queue (cancelled when it runs dry) and keeps every request.
class KwFakeFileDialogs : public KwFileDialogService {
 public:
  KwFileDialogResult Show(const KwFileDialogRequest& request) override;
  KwString SelectFolder(const KwString& title, const KwString& startFolder) override;
  std::deque<KwFileDialogResult> answers;
  std::deque<KwString> folderAnswers;
  std::vector<KwFileDialogRequest> requests;
  std::vector<KwString> folderTitles;
};

// ---- printers

struct KwPrinterInfo {
  KwString name;
  KwString description;
  bool isDefault = false;
  bool isPdfFile = false;  // the built-in printer that writes a PDF file
};
// The name of the built-in printer.
inline constexpr char16_t kKwPdfFilePrinter[] = u"PDF file";

struct KwPrintRequest {
  KwString printer;               // empty: the default printer
  KwString document = u"TrHound2";
  double paperWidthMm = 210, paperHeightMm = 297;
  int dpi = 300;
  int copies = 1;
  KwString outputPath;            // the "PDF file" printer writes here (required for it)
};

// One print job: draw each page on Page(), NextPage() between pages, Finish() to send it
// (false when it could not be written or sent; the last error says why).
class KwPrintJob {
 public:
  virtual ~KwPrintJob() = default;
  virtual gfx::DC& Page() = 0;
  virtual void NextPage() = 0;
  virtual bool Finish() = 0;
};

class KwPrinterService {
 public:
  virtual ~KwPrinterService() = default;
  // The printers, the built-in "PDF file" printer last; one of them is the default.
  virtual std::vector<KwPrinterInfo> Printers() = 0;
  // Null (with the last error set) when the printer is unknown or the job cannot start.
  virtual std::unique_ptr<KwPrintJob> StartJob(const KwPrintRequest& request) = 0;
  KwString DefaultPrinter();
};

// CUPS's printers and the "PDF file" printer. A CUPS job is drawn into a PDF file that is
// handed to CUPS at Finish.
class KwCupsPrinters : public KwPrinterService {
 public:
  std::vector<KwPrinterInfo> Printers() override;
  std::unique_ptr<KwPrintJob> StartJob(const KwPrintRequest& request) override;
};

// Printers from a list; jobs are recorded page by page.
class KwFakePrinters : public KwPrinterService {
 public:
  KwFakePrinters();
  ~KwFakePrinters() override;
  std::vector<KwPrinterInfo> Printers() override { return printers; }
  std::unique_ptr<KwPrintJob> StartJob(const KwPrintRequest& request) override;
  std::vector<KwPrinterInfo> printers;
  struct Job {
    KwPrintRequest request;
    std::vector<std::unique_ptr<gfx::RecordingDC>> pages;
    bool finished = false;
  };
  std::vector<std::shared_ptr<Job>> jobs;
};

// ---- launcher

class KwLauncher {
 public:
  virtual ~KwLauncher() = default;
  // Opens a web address or a file with the desktop's program for it. False when it could not
  // be started.
  virtual bool Open(const KwString& target) = 0;
  // Starts a program with its arguments (argv[0] looked up on PATH), no shell between.
  virtual bool Run(const std::vector<KwString>& argv) = 0;
};

class KwXdgLauncher : public KwLauncher {
 public:
  bool Open(const KwString& target) override;
  bool Run(const std::vector<KwString>& argv) override;
};

class KwFakeLauncher : public KwLauncher {
 public:
  bool Open(const KwString& target) override;
  bool Run(const std::vector<KwString>& argv) override;
  std::vector<std::vector<KwString>> started;  // as argument vectors: {"xdg-open", target} for Open
  bool succeed = true;
};

// ---- clipboard

class KwClipboardService {
 public:
  virtual ~KwClipboardService() = default;
  // Replaces the clipboard's contents with these formats (registered ids, g_cf*) and bytes.
  virtual bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) = 0;
  virtual std::optional<std::vector<uint8_t>> GetData(uint32_t format) = 0;
  virtual bool HasFormat(uint32_t format) = 0;
  // A picture for every program (PNG and the desktop's image forms).
  virtual bool SetImage(const gfx::Bitmap& image) = 0;
  // A picture another program put there (PNG, BMP or DIB, read by the program's own readers);
  // null when there is none or it cannot be read.
  virtual gfx::Bitmap GetImage() = 0;
};

class KwFakeClipboard : public KwClipboardService {
 public:
  bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) override;
  std::optional<std::vector<uint8_t>> GetData(uint32_t format) override;
  bool HasFormat(uint32_t format) override { return data.count(format) != 0; }
  bool SetImage(const gfx::Bitmap& image) override;
  gfx::Bitmap GetImage() override;
  std::map<uint32_t, std::vector<uint8_t>> data;
  std::vector<uint8_t> imageBytes;  // what another program put there (PNG, BMP or DIB bytes)
};

// ---- monitors

struct KwMonitorInfo {
  RECT rect{};       // the whole monitor in virtual-screen pixels
  RECT work{};       // without panels and docks
  bool primary = false;
  bool operator==(const KwMonitorInfo&) const = default;
};

class KwMonitorService {
 public:
  virtual ~KwMonitorService() = default;
  virtual std::vector<KwMonitorInfo> Monitors() = 0;
};

class KwFakeMonitors : public KwMonitorService {
 public:
  std::vector<KwMonitorInfo> Monitors() override { return monitors; }
  std::vector<KwMonitorInfo> monitors{{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true}};
};

// ---- screen capture

class KwScreenCapture {
 public:
  virtual ~KwScreenCapture() = default;
  // False with the reason when the window system offers no capture.
  virtual bool Available(KwString* why = nullptr) = 0;
  // The screen's pixels in the rectangle (virtual-screen pixels); null when not available.
  virtual gfx::Bitmap Capture(const RECT& rect) = 0;
};

class KwFakeScreenCapture : public KwScreenCapture {
 public:
  bool Available(KwString* why) override;
  gfx::Bitmap Capture(const RECT& rect) override;
  std::shared_ptr<gfx::Bitmap> screen;  // the whole screen; null: not available
};

// ---- the set on the Runtime

class KwUiServices {
 public:
  KwUiServices();
  ~KwUiServices();
  KwUiServices(KwUiServices&&) noexcept = default;
  KwUiServices& operator=(KwUiServices&&) noexcept = default;
  std::unique_ptr<KwFileDialogService> fileDialogs;
  std::unique_ptr<KwPrinterService> printers;
  std::unique_ptr<KwLauncher> launcher;
  std::unique_ptr<KwClipboardService> clipboard;
  std::unique_ptr<KwMonitorService> monitors;
  std::unique_ptr<KwScreenCapture> screenCapture;

  KwFileDialogService& FileDialogs() { return *fileDialogs; }
  KwPrinterService& Printers() { return *printers; }
  KwLauncher& Launcher() { return *launcher; }
  KwClipboardService& Clipboard() { return *clipboard; }
  KwMonitorService& Monitors() { return *monitors; }
  KwScreenCapture& ScreenCapture() { return *screenCapture; }
};

KwUiServices& KwUiServicesOf(Runtime& runtime);
// The current Runtime's services (one shared set without a Runtime).
KwUiServices& KwGetUiServices();

// Replaces a service with a new fake and answers it, for tests:
//   auto& files = KwInstallFake<KwFakeFileDialogs>(KwGetUiServices().fileDialogs);
template <class Fake, class Service>
Fake& KwInstallFake(std::unique_ptr<Service>& slot) {
  auto fake = std::make_unique<Fake>();
  Fake& ref = *fake;
  slot = std::move(fake);
  return ref;
}
