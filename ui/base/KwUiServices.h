#pragma once
// The desktop services the user interface calls, each an interface with a real implementation
// and a fake: file and folder dialogs, printers and the print set-up, the launcher of outside
// programs and pages, message boxes, the clipboard, the monitors and screen capture. Logic
// and tests never drive a native dialog: they call the service, and a test installs the fake
// and scripts its answers.
//
// The real ones: printers (CUPS plus the built-in "PDF file" printer) and the launcher
// (xdg-open, with an argument vector, never a shell) need no toolkit and are the defaults;
// the file dialogs, print set-up, message boxes, clipboard and monitors are wx's and screen
// capture is X11's, installed by the wx start-up (ui/base/wx/KwWxServices.h). Until then
// those answer "not available".
//
// How later code uses it:
//   KwFileDialogResult r = KwGetUiServices().FileDialogs().Show(request);
//   auto& fake = KwInstallFake<KwFakeFileDialogs>(KwUiServicesOf(runtime).fileDialogs);   // tests
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "raster/files/ScreenCaptureDib.h"

class Runtime;
namespace gfx {
class DC;
class RecordingDC;
}  // namespace gfx

// ---- file and folder dialogs

// What a running file dialog shows, for its events. The toolkit's chooser cannot change a
// dialog while it runs: there the setters answer false and change nothing.
class KwFileDialogSite {
 public:
  virtual ~KwFileDialogSite() = default;
  // The name in the name field, or the path of the selected file (empty when there is none).
  virtual KwString FileName() = 0;
  virtual bool SetFileName(const KwString& name) = 0;
  virtual int FileTypeIndex() = 0;  // 1-based
  virtual bool SetFileTypeIndex(int index) = 0;
};

// What a running file dialog reports to the code that opened it. Events the toolkit does not
// report (folder changes, share violations, overwrite questions) never arrive.
class KwFileDialogEvents {
 public:
  virtual ~KwFileDialogEvents() = default;
  // The user confirmed; false keeps the dialog open (it is shown again on the same choice).
  virtual bool OnFileOk(KwFileDialogSite&) { return true; }
  virtual void OnSelectionChange(KwFileDialogSite&) {}
  virtual void OnTypeChange(KwFileDialogSite&) {}
  virtual void OnButtonClicked(KwFileDialogSite&, int32_t /*id*/) {}
};

// A push button added below the dialog's own controls.
struct KwFileDialogButton {
  int32_t id = 0;
  KwString label;
  bool operator==(const KwFileDialogButton&) const = default;
};

struct KwFileDialogRequest {
  bool save = false;
  bool multiple = false;          // open: several files may be chosen
  bool overwritePrompt = true;    // save: ask before replacing a file
  KwString title;                 // empty: the toolkit's own title
  KwString folder;                // where the dialog starts (empty: the toolkit's choice)
  KwString fileName;              // the name offered; its folder, when it exists, is where the dialog starts
  KwString filter;                // "説明|*.a;*.b|説明2|*.c||" pairs, as the program writes them
  int filterIndex = 1;            // 1-based
  KwString defaultExtension;      // without the dot; added to a typed name that has none
  std::vector<KwFileDialogButton> buttons;
  KwFileDialogEvents* events = nullptr;  // not owned; null: nobody listens
  void* parent = nullptr;         // the owner window (a wxWindow*); null: the top window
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
  // The chosen folder, empty when cancelled. `parent` is the owner window (a wxWindow*; null:
  // the top window).
  virtual KwString SelectFolder(const KwString& title, const KwString& startFolder, void* parent = nullptr) = 0;
};

// Answers from a queue (cancelled when it runs dry) and keeps every request. While a dialog
// is shown, `whileShown` plays the user: it changes the site and raises the request's events.
// An answer that the events refuse (OnFileOk false) is followed by the next one.
class KwFakeFileDialogs : public KwFileDialogService {
 public:
  class Site : public KwFileDialogSite {
   public:
    KwString FileName() override { return fileName; }
    bool SetFileName(const KwString& name) override;
    int FileTypeIndex() override { return typeIndex; }
    bool SetFileTypeIndex(int index) override;
    KwString fileName;
    int typeIndex = 1;
    std::vector<KwString> namesSet;  // what the events wrote, in order
    std::vector<int> typesSet;
  };
  KwFileDialogResult Show(const KwFileDialogRequest& request) override;
  KwString SelectFolder(const KwString& title, const KwString& startFolder, void* parent = nullptr) override;
  std::deque<KwFileDialogResult> answers;
  std::deque<KwString> folderAnswers;
  std::vector<KwFileDialogRequest> requests;
  std::vector<KwString> folderTitles;
  std::vector<KwString> folderStarts;
  std::function<void(const KwFileDialogRequest&, Site&)> whileShown;
  Site lastSite;  // the site of the last dialog, as the user left it
};

// ---- printers

// What a printer prints on unless told otherwise (or what the set-up dialog chose).
struct KwPrinterSettings {
  KwString paper;                 // the paper's name (a PWG media name such as "iso_a4_210x297mm")
  double paperWidthMm = 210, paperHeightMm = 297;  // portrait
  bool landscape = false;
  int copies = 1;
  int dpi = 300;
  bool operator==(const KwPrinterSettings&) const = default;
};

struct KwPrinterInfo {
  KwString name;
  KwString description;
  bool isDefault = false;
  bool isPdfFile = false;  // the built-in printer that writes a PDF file
  bool ready = true;       // the queue exists, is not stopped and accepts jobs
  KwString driver = {};    // the printer's make and model
  KwString port = {};      // where its jobs go (the device's address)
  KwPrinterSettings defaults = {};
};
// The name of the built-in printer, and whether it is listed ("SystemEnvMgr"/"PdfPrinter",
// default 1).
inline constexpr char16_t kKwPdfFilePrinter[] = u"PDF file";
bool KwPdfPrinterEnabled();

// The printer and settings that a print set-up dialog starts on and answers.
struct KwPrinterChoice {
  KwString printer;
  KwPrinterSettings settings;
  bool operator==(const KwPrinterChoice&) const = default;
};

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
  // The print set-up dialog, starting on `choice`; true (and the choice changed) on OK. Without
  // a window system it is not available (false, with the last error set).
  virtual bool SetupDialog(KwPrinterChoice& choice, void* parent);
  KwString DefaultPrinter();
};

// CUPS's printers and the "PDF file" printer. A CUPS job is drawn into a PDF file that is
// handed to CUPS at Finish.
class KwCupsPrinters : public KwPrinterService {
 public:
  std::vector<KwPrinterInfo> Printers() override;
  std::unique_ptr<KwPrintJob> StartJob(const KwPrintRequest& request) override;
};

// A printer's settings from its queue's options ("media", "orientation-requested", "copies",
// "printer-resolution"); what an option does not say stays as in `base`.
KwPrinterSettings KwPrinterSettingsFromOptions(const std::map<std::string, std::string>& options,
                                               KwPrinterSettings base = {});

// A device address without the user name and password it may carry ("smb://u:p@host/q" gives
// "smb://host/q"): printer ports end up in stored print settings.
std::string KwUriWithoutUserInfo(std::string_view uri);

// Printers from a list (the "PDF file" one left out when the setting says so); jobs are
// recorded page by page; the set-up dialog answers from a queue (cancelled when it runs dry).
class KwFakePrinters : public KwPrinterService {
 public:
  KwFakePrinters();
  ~KwFakePrinters() override;
  std::vector<KwPrinterInfo> Printers() override;
  std::unique_ptr<KwPrintJob> StartJob(const KwPrintRequest& request) override;
  bool SetupDialog(KwPrinterChoice& choice, void* parent) override;
  std::vector<KwPrinterInfo> printers;
  std::deque<KwPrinterChoice> setupAnswers;
  std::vector<KwPrinterChoice> setupRequests;  // what each set-up dialog started on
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

// ---- message boxes

// MessageBox types and answers, as the program passes and reads them.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

class KwMessageBoxService {
 public:
  virtual ~KwMessageBoxService() = default;
  // Shows a modal message (caption empty: the program's name) and answers the button chosen
  // (1 OK, 2 Cancel, 6 Yes, 7 No); 0 when it could not be shown.
  virtual int32_t Show(const KwString& text, const KwString& caption, uint32_t type) = 0;
  // The same with a count-down of `seconds` (<= 0: none) that answers the default button, with
  // the time-out bit 0x80000000 added, when it runs out. Without a count-down of its own a
  // service shows the plain box.
  virtual int32_t ShowTimed(const KwString& text, const KwString& caption, uint32_t type, int seconds) {
    (void)seconds;
    return Show(text, caption, type);
  }
};

// Answers from a queue (1 when it runs dry) and keeps every message.
class KwFakeMessageBoxes : public KwMessageBoxService {
 public:
  struct Shown {
    KwString text, caption;
    uint32_t type = 0;
  };
  int32_t Show(const KwString& text, const KwString& caption, uint32_t type) override;
  std::deque<int32_t> answers;
  std::vector<Shown> shown;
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
  KwString name = {};  // the window system's name of the output (empty when it gives none)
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
  // The mouse cursor: position, hot spot, image, pressed buttons and Shift and Ctrl; false
  // when the window system does not tell.
  virtual bool Cursor(VltCaptureCursor& /*out*/) { return false; }
};

class KwFakeScreenCapture : public KwScreenCapture {
 public:
  bool Available(KwString* why) override;
  gfx::Bitmap Capture(const RECT& rect) override;
  bool Cursor(VltCaptureCursor& out) override;
  std::shared_ptr<gfx::Bitmap> screen;  // the whole screen; null: not available
  std::shared_ptr<VltCaptureCursor> cursor;  // null: no cursor
};

// Makes the window system's capture (the services of the current Runtime) the raster
// images' capture source; false uninstalls it.
void KwInstallCaptureSource(bool on);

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
  std::unique_ptr<KwMessageBoxService> messageBoxes;

  KwFileDialogService& FileDialogs() { return *fileDialogs; }
  KwMessageBoxService& MessageBoxes() { return *messageBoxes; }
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
