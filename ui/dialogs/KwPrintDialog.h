#pragma once
// The printer set-up dialog and the printer helpers. Before the set-up opens, the dialog makes
// sure its printer still exists and accepts jobs, else it switches to the first printer that
// does, or tells the user that none is available. The helpers list the printers (the
// printer service: CUPS queues and the built-in "PDF file" printer), test one, build the
// DEVNAMES and DEVMODE blocks of a printer from its queue's defaults, and create print device
// contexts, remembering for a minute a printer that failed.
//
// Blocks from outside (print settings stored in project files) are read only within their own
// bytes: a DEVNAMES name must end inside its block, and a DEVMODE shorter than it claims is
// not used.
//
// How later code uses it:
//   KwPrintDialog dlg(TRUE, kKwPrinterSelectFlags, parent);
//   dlg.m_pd.hDevMode = KwGlobalCopy(appDevMode); dlg.m_pd.hDevNames = KwGlobalCopy(appDevNames);
//   dlg.m_pd.Flags |= PD_PRINTSETUP;
//   if (dlg.DoModal() == IDOK) ... take dlg.m_pd.hDevMode / hDevNames (the caller owns them)
//   auto dc = KwCreatePrinterDCFromHandles(devNames, devMode);
//   dc->StartDoc(u"地図", outputFile); draw on dc->Dc(); dc->EndPage(); dc->EndDoc();
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/KwDevMode.h"
#include "platform/KwGlobalMemory.h"
#include "platform/KwString.h"
#include "ui/base/KwControlTable.h"
#include "ui/base/KwUiServices.h"

namespace gfx {
class DC;
}

// The print dialog's flags the program uses.
inline constexpr uint32_t PD_NOSELECTION = 0x00000004;
inline constexpr uint32_t PD_NOPAGENUMS = 0x00000008;
inline constexpr uint32_t PD_PRINTSETUP = 0x00000040;
inline constexpr uint32_t PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
inline constexpr uint32_t PD_HIDEPRINTTOFILE = 0x00100000;
// The printer selection of the print commands: 0x14000C.
inline constexpr uint32_t kKwPrinterSelectFlags =
    PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;

// The enumeration flags of KwEnumPrinters.
inline constexpr uint32_t PRINTER_ENUM_LOCAL = 0x2;
inline constexpr uint32_t PRINTER_ENUM_CONNECTIONS = 0x4;

struct PRINTDLGW {
  uint32_t Flags = 0;
  HGLOBAL hDevMode = nullptr;   // the caller owns both handles
  HGLOBAL hDevNames = nullptr;
};

class KwPrintDialog {
 public:
  KwPrintDialog(bool setupOnly, uint32_t flags = kKwPrinterSelectFlags, void* parentWnd = nullptr);
  // IDOK, the record's handles then describing the chosen printer and its settings, or
  // IDCANCEL (also when no printer is available, after a message).
  int DoModal();
  PRINTDLGW m_pd;

 private:
  bool m_setupOnly;
  void* m_parent;
};

// The message when no printer can be used, in the user's language.
KwString KwNoPrinterMessage(bool japanese);

// The names of the printers (the "PDF file" printer last when it is on); their number.
int KwGetPrinterNames(std::vector<KwString>& names);
// The printers; every level gives the same entries here. Their number, 0 when there are none.
int KwEnumPrinters(uint32_t flags, int level, std::vector<KwPrinterInfo>& entries);
// True when the printer is installed and its queue is not stopped and accepts jobs.
bool KwIsPrinterReady(const char16_t* name);
// The same for the device name of a DEVNAMES block; false for a null, invalid or bad block.
bool KwIsDevNamesPrinterReady(HGLOBAL devNames);
// New DEVNAMES and DEVMODE blocks of a printer (its driver, name and port; its queue's paper,
// orientation, copies and resolution); on true the caller owns both.
bool KwGetPrinterHandles(const char16_t* name, HGLOBAL* devNames, HGLOBAL* devMode);

// The DEVMODE of a printer's settings.
DEVMODEW KwDevModeOf(const KwString& printer, const KwPrinterSettings& settings);
// The settings a DEVMODE gives, on top of the printer's own.
KwPrinterSettings KwSettingsOf(const DEVMODEW& devMode, KwPrinterSettings base);

// A print device context: the page is drawn on a PDF surface at the printer's resolution; at
// EndDoc the document goes to the printer's queue, or for the "PDF file" printer to the file
// named at StartDoc.
class KwPrinterDC {
 public:
  KwPrinterDC(KwString printer, KwPrinterSettings settings);
  ~KwPrinterDC();
  const KwString& Printer() const { return m_printer; }
  const KwPrinterSettings& Settings() const { return m_settings; }
  int Dpi() const { return m_settings.dpi; }
  // The page in device pixels, oriented as it prints.
  SIZE PageSize() const;
  // Starts the job (the "PDF file" printer needs `output`); false with the last error set.
  bool StartDoc(const KwString& documentName, const KwString& output = {});
  // A new page after the first.
  bool StartPage();
  bool EndPage();
  // Sends the document; false when it could not be written or sent.
  bool EndDoc();
  void AbortDoc();
  // The page being drawn (only between StartDoc and EndDoc).
  gfx::DC* Page();

 private:
  KwString m_printer;
  KwPrinterSettings m_settings;
  std::unique_ptr<KwPrintJob> m_job;
  bool m_pageOpen = false;
};

// A print context for a printer (driver null: any), with its settings from the DEVMODE (null:
// the queue's defaults); null for no name, a printer that failed within the last minute,
// one that is not installed or not ready.
std::unique_ptr<KwPrinterDC> KwCreatePrinterDC(const char16_t* driver, const char16_t* device,
                                               const DEVMODEW* devMode);
// The same with a DEVMODE block, which is not used when it is shorter than it says.
std::unique_ptr<KwPrinterDC> KwCreatePrinterDCFromNames(const char16_t* driver, const char16_t* device,
                                                        HGLOBAL devMode);
std::unique_ptr<KwPrinterDC> KwCreatePrinterDCFromHandles(HGLOBAL devNames, HGLOBAL devMode);

// The printers that gave a device context and those that failed. A failed one is not tried
// again for a minute, or until the set-up dialog opens.
class KwPrinterMemory {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kRetryAfter{60};
  // The memory of the current Runtime.
  static KwPrinterMemory& Get();
  bool IsGood(const KwString& name) const { return m_good.count(name) != 0; }
  bool IsBad(const KwString& name);
  void MarkGood(const KwString& name) { m_good[name] = 1; }
  void MarkBad(const KwString& name) { m_bad[name] = now(); }
  void ForgetBad() { m_bad.clear(); }
  std::function<Clock::time_point()> now = [] { return Clock::now(); };

 private:
  std::map<KwString, int> m_good;
  std::map<KwString, Clock::time_point> m_bad;
};
