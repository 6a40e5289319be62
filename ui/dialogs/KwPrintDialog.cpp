#include "ui/dialogs/KwPrintDialog.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwGlobalHandle.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"

namespace {

KwPrinterService& Printers() { return KwGetUiServices().Printers(); }

// The installed printer of a name: the exact name first, then one that differs in case only.
std::optional<KwPrinterInfo> FindPrinter(KwStringView name) {
  const std::vector<KwPrinterInfo> all = Printers().Printers();
  for (const KwPrinterInfo& p : all)
    if (p.name == name) return p;
  for (const KwPrinterInfo& p : all)
    if (KwAsciiEqualNoCase(p.name, name)) return p;
  return std::nullopt;
}

// The paper sizes with a number of their own, portrait, in millimetres.
struct Paper {
  int16_t code;
  double widthMm, heightMm;
};
constexpr Paper kPapers[] = {
    {DMPAPER_A4, 210, 297},         {DMPAPER_A3, 297, 420},     {DMPAPER_A5, 148, 210},
    {DMPAPER_A6, 105, 148},         {DMPAPER_B4, 257, 364},     {DMPAPER_B5, 182, 257},
    {DMPAPER_LETTER, 215.9, 279.4}, {DMPAPER_LEGAL, 215.9, 355.6}, {DMPAPER_TABLOID, 279.4, 431.8},
    {DMPAPER_JAPANESE_POSTCARD, 100, 148},
};

int16_t PaperCode(double widthMm, double heightMm) {
  for (const Paper& p : kPapers)
    if (std::abs(p.widthMm - widthMm) < 1 && std::abs(p.heightMm - heightMm) < 1) return p.code;
  return DMPAPER_USER;
}

int16_t Tenths(double mm) { return static_cast<int16_t>(std::clamp(std::lround(mm * 10), 1L, 32767L)); }

// The DEVMODE of a block when the block holds all it says it holds.
std::optional<DEVMODEW> UsableDevMode(HGLOBAL handle) {
  if (!KwIsValidGlobal(handle)) return std::nullopt;
  const std::vector<uint8_t> bytes = KwGlobalBytes(handle);
  DEVMODEW dm;
  if (!dm.Read(bytes) || bytes.size() < static_cast<size_t>(dm.dmSize) + dm.dmDriverExtra) return std::nullopt;
  return dm;
}

std::optional<KwString> DevNamesEntry(HGLOBAL handle, int which) {
  if (!handle || (GlobalFlags(handle) & GMEM_INVALID_HANDLE)) return std::nullopt;
  return KwDevNamesEntry(KwGlobalBytes(handle), which);
}

}  // namespace

// ---- printer memory

KwPrinterMemory& KwPrinterMemory::Get() {
  if (Runtime* runtime = Runtime::Current()) return runtime->Get<KwPrinterMemory>();
  static KwPrinterMemory none;
  return none;
}

bool KwPrinterMemory::IsBad(const KwString& name) {
  auto it = m_bad.find(name);
  if (it == m_bad.end()) return false;
  if (now() - it->second < kRetryAfter) return true;
  m_bad.erase(it);  // long enough ago: the printer may be back
  return false;
}

// ---- listing and testing

int KwEnumPrinters(uint32_t, int, std::vector<KwPrinterInfo>& entries) {
  entries = Printers().Printers();
  return static_cast<int>(entries.size());
}

int KwGetPrinterNames(std::vector<KwString>& names) {
  names.clear();
  std::vector<KwPrinterInfo> entries;
  KwEnumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, 4, entries);
  for (const KwPrinterInfo& p : entries) names.push_back(p.name);
  return static_cast<int>(names.size());
}

bool KwIsPrinterReady(const char16_t* name) {
  if (!name || !*name) return false;
  const std::optional<KwPrinterInfo> printer = FindPrinter(name);
  return printer && printer->ready;
}

bool KwIsDevNamesPrinterReady(HGLOBAL devNames) {
  const std::optional<KwString> driver = DevNamesEntry(devNames, 0);
  const std::optional<KwString> device = DevNamesEntry(devNames, 1);
  return driver && device && KwIsPrinterReady(device->c_str());
}

DEVMODEW KwDevModeOf(const KwString& printer, const KwPrinterSettings& s) {
  DEVMODEW dm;
  dm.SetDeviceName(printer);
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY |
                DM_YRESOLUTION;
  dm.dmOrientation = s.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  dm.dmPaperSize = PaperCode(s.paperWidthMm, s.paperHeightMm);
  dm.dmPaperWidth = Tenths(s.paperWidthMm);
  dm.dmPaperLength = Tenths(s.paperHeightMm);
  dm.dmCopies = static_cast<int16_t>(std::clamp(s.copies, 1, 9999));
  dm.dmPrintQuality = dm.dmYResolution = static_cast<int16_t>(std::clamp(s.dpi, 72, 4800));
  if (!s.paper.empty()) {
    dm.SetFormName(s.paper);
    dm.dmFields |= DM_FORMNAME;
  }
  return dm;
}

KwPrinterSettings KwSettingsOf(const DEVMODEW& dm, KwPrinterSettings s) {
  if (dm.dmFields & DM_PAPERSIZE)
    for (const Paper& p : kPapers)
      if (p.code == dm.dmPaperSize) {
        s.paperWidthMm = p.widthMm, s.paperHeightMm = p.heightMm;
        s.paper.clear();
      }
  // A size under a millimetre is no paper: the printer's own stays.
  if ((dm.dmFields & DM_PAPERWIDTH) && (dm.dmFields & DM_PAPERLENGTH) && dm.dmPaperWidth >= 10 && dm.dmPaperLength >= 10) {
    s.paperWidthMm = dm.dmPaperWidth / 10.0, s.paperHeightMm = dm.dmPaperLength / 10.0;
    s.paper.clear();
  }
  if ((dm.dmFields & DM_FORMNAME) && !dm.FormName().empty()) s.paper = dm.FormName();
  if (dm.dmFields & DM_ORIENTATION) s.landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
  if ((dm.dmFields & DM_COPIES) && dm.dmCopies > 0) s.copies = dm.dmCopies;
  // Negative qualities name draft to high; they keep the printer's resolution.
  if ((dm.dmFields & DM_PRINTQUALITY) && dm.dmPrintQuality >= 72) s.dpi = std::min<int>(dm.dmPrintQuality, 4800);
  return s;
}

bool KwGetPrinterHandles(const char16_t* name, HGLOBAL* devNames, HGLOBAL* devMode) {
  if (!devNames || !devMode || !name || !*name) return false;
  const std::optional<KwPrinterInfo> printer = FindPrinter(name);
  if (!printer) return false;
  const std::vector<uint8_t> names = KwBuildDevNames(KwDevNames{printer->driver, printer->name, printer->port, 0});
  const std::vector<uint8_t> mode = KwDevModeOf(printer->name, printer->defaults).Write();
  HGLOBAL n = KwGlobalFromBytes(names);
  HGLOBAL m = KwGlobalFromBytes(mode);
  if (!n || !m) {
    KwGlobalFree(n);
    KwGlobalFree(m);
    return false;
  }
  *devNames = n;
  *devMode = m;
  return true;
}

// ---- the set-up dialog

KwString KwNoPrinterMessage(bool japanese) {
  return japanese ? KwString(u"使用可能なプリンターがありません") : KwString(u"No available Printer!");
}

KwPrintDialog::KwPrintDialog(bool setupOnly, uint32_t flags, void* parentWnd)
    : m_setupOnly(setupOnly), m_parent(parentWnd) {
  m_pd.Flags = flags | (setupOnly ? PD_PRINTSETUP : 0);
}

int KwPrintDialog::DoModal() {
  // Opening the set-up is the user's sign that a printer may be back.
  KwPrinterMemory::Get().ForgetBad();
  if (!KwIsDevNamesPrinterReady(m_pd.hDevNames)) {
    std::vector<KwString> names;
    KwGetPrinterNames(names);
    bool found = false;
    for (const KwString& name : names) {
      HGLOBAL devNames = nullptr, devMode = nullptr;
      if (!KwIsPrinterReady(name.c_str()) || !KwGetPrinterHandles(name.c_str(), &devNames, &devMode)) continue;
      KwGlobalFree(m_pd.hDevNames);
      KwGlobalFree(m_pd.hDevMode);
      m_pd.hDevNames = devNames, m_pd.hDevMode = devMode;
      found = true;
      break;
    }
    if (!found) {
      KwGetUiServices().MessageBoxes().Show(KwNoPrinterMessage(KwIsJapanese() != 0), {}, MB_ICONWARNING);
      return IDCANCEL;
    }
  }
  KwPrinterChoice choice;
  choice.printer = DevNamesEntry(m_pd.hDevNames, 1).value_or(KwString());
  if (const std::optional<KwPrinterInfo> printer = FindPrinter(choice.printer)) choice.settings = printer->defaults;
  if (const std::optional<DEVMODEW> dm = UsableDevMode(m_pd.hDevMode))
    choice.settings = KwSettingsOf(*dm, choice.settings);
  if (!Printers().SetupDialog(choice, m_parent)) return IDCANCEL;
  // The chosen printer's blocks, with what the user set in the dialog.
  HGLOBAL devNames = nullptr, devMode = nullptr;
  if (!KwGetPrinterHandles(choice.printer.c_str(), &devNames, &devMode)) {
    KwSetLastError(kKwErrNotAvailable, u"the chosen printer is not installed: " + choice.printer);
    return IDCANCEL;
  }
  KwGlobalFree(devMode);
  devMode = KwGlobalFromBytes(KwDevModeOf(FindPrinter(choice.printer)->name, choice.settings).Write());
  KwGlobalFree(m_pd.hDevNames);
  KwGlobalFree(m_pd.hDevMode);
  m_pd.hDevNames = devNames, m_pd.hDevMode = devMode;
  return IDOK;
}

// ---- print device contexts

KwPrinterDC::KwPrinterDC(KwString printer, KwPrinterSettings settings)
    : m_printer(std::move(printer)), m_settings(std::move(settings)) {}

KwPrinterDC::~KwPrinterDC() = default;

SIZE KwPrinterDC::PageSize() const {
  const double w = m_settings.landscape ? m_settings.paperHeightMm : m_settings.paperWidthMm;
  const double h = m_settings.landscape ? m_settings.paperWidthMm : m_settings.paperHeightMm;
  return SIZE{static_cast<int32_t>(std::lround(w / 25.4 * m_settings.dpi)),
              static_cast<int32_t>(std::lround(h / 25.4 * m_settings.dpi))};
}

bool KwPrinterDC::StartDoc(const KwString& documentName, const KwString& output) {
  if (m_job) {
    KwSetLastError(kKwErrBadArgument, u"a print job is already running on this device context");
    return false;
  }
  KwPrintRequest request;
  request.printer = m_printer;
  if (!documentName.empty()) request.document = documentName;
  request.paperWidthMm = m_settings.landscape ? m_settings.paperHeightMm : m_settings.paperWidthMm;
  request.paperHeightMm = m_settings.landscape ? m_settings.paperWidthMm : m_settings.paperHeightMm;
  request.dpi = m_settings.dpi;
  request.copies = m_settings.copies;
  request.outputPath = output;
  m_job = Printers().StartJob(request);
  m_pageOpen = m_job != nullptr;
  return m_pageOpen;
}

bool KwPrinterDC::StartPage() {
  if (!m_job) return false;
  if (!m_pageOpen) m_job->NextPage();
  m_pageOpen = true;
  return true;
}

bool KwPrinterDC::EndPage() {
  if (!m_job || !m_pageOpen) return false;
  m_pageOpen = false;
  return true;
}

bool KwPrinterDC::EndDoc() {
  if (!m_job) return false;
  const bool ok = m_job->Finish();
  m_job.reset();
  m_pageOpen = false;
  return ok;
}

void KwPrinterDC::AbortDoc() {
  m_job.reset();  // an unfinished job leaves no file and sends nothing
  m_pageOpen = false;
}

gfx::DC* KwPrinterDC::Page() { return m_job ? &m_job->Page() : nullptr; }

std::unique_ptr<KwPrinterDC> KwCreatePrinterDC(const char16_t*, const char16_t* device, const DEVMODEW* devMode) {
  if (!device || !*device) return nullptr;
  KwPrinterMemory& memory = KwPrinterMemory::Get();
  const KwString name = device;
  if (memory.IsBad(name)) return nullptr;
  std::optional<KwPrinterInfo> printer = FindPrinter(name);
  if (!printer || !printer->ready) {  // not installed, or stopped since it last worked
    memory.MarkBad(name);
    return nullptr;
  }
  memory.MarkGood(name);
  const KwPrinterSettings settings = devMode ? KwSettingsOf(*devMode, printer->defaults) : printer->defaults;
  return std::make_unique<KwPrinterDC>(printer->name, settings);
}

std::unique_ptr<KwPrinterDC> KwCreatePrinterDCFromNames(const char16_t* driver, const char16_t* device,
                                                        HGLOBAL devMode) {
  const std::optional<DEVMODEW> dm = UsableDevMode(devMode);
  return KwCreatePrinterDC(driver, device, dm ? &*dm : nullptr);
}

std::unique_ptr<KwPrinterDC> KwCreatePrinterDCFromHandles(HGLOBAL devNames, HGLOBAL devMode) {
  const std::optional<KwString> driver = DevNamesEntry(devNames, 0);
  const std::optional<KwString> device = DevNamesEntry(devNames, 1);
  if (!driver || !device) return nullptr;
  return KwCreatePrinterDCFromNames(driver->c_str(), device->c_str(), devMode);
}
