#pragma once
// Printing the map view: one page straight onto the printer, one page as image bands
// stretched onto it, a poster over several sheets, or an image for the clipboard or a file.
// Each page, band and sheet is drawn by CTrHoundView::DrawPrintPage.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class CTrHoundDoc;
class CTrHoundView;
class KwPrinterDC;
class VltImage;
class WinPrintInfo;

// What the print dialog adds to the print settings of a job.
struct PrintJobOptions {
  int32_t scaleBar = 1;    // the scale bar on the printed map
  int32_t zoomChoice = 0;  // 0 automatic, 1..9 web-map zoom 18..10
  int32_t poster = 0;      // print a poster over several sheets
  double posterX = 800, posterY = 600;  // poster size in mm
  KwString outputPath;     // where the "PDF file" printer writes the job
};

// ---- band and sheet arithmetic ----
// The band height that keeps a band of a W x H image at `bits` under 24 MiB (divisor v):
// H itself when one band will do, else a multiple of 32 rows.
int32_t DefaultPrintBandRows(int32_t width, int32_t height, int32_t bits, int32_t divisor);
// The band memory limit in MiB from the setting (0: none): halved for a rotated print, never
// below 8; 0 when memory mode is not used (below 8).
int32_t PrintBandLimitMB(int32_t settingMB, bool rotated);
// Half the machine's physical memory, at most 256 MiB.
int64_t PrintBandCeiling();
// The largest power-of-two band height (from 128 rows) whose rows fit the ceiling and the
// limit and that `canCreate` accepts, halved as the probe ends; 64 when 128 already fail.
int32_t ProbePrintBandLines(int32_t width, int32_t bits, int32_t limitMB, int64_t ceiling,
                            const std::function<bool(int32_t rows)>& canCreate);
// Sheets of a poster: columns and rows of pages of pageW x pageH pixels for a poster of
// posterW x posterH pixels.
struct PosterGrid {
  int32_t columns = 0, rows = 0;
};
PosterGrid PosterSheets(int32_t posterW, int32_t posterH, int32_t pageW, int32_t pageH);
// The message of a failed job end: -1, -3, -4, -5 and any other code.
KwString PrintEndDocMessage(int32_t code);
// The job end code of a last error (errno values and the program's own codes).
int32_t PrintEndDocCode(int32_t lastError);

// ---- jobs ----
// The whole job for the settings and the dialog's options; 1 on success.
int32_t PrintMapJob(CTrHoundView& view, KwPrinterDC* printer, const WinPrintInfo& info, const PrintJobOptions& options);
// One page directly (or as image bands when ImageOut is set); aborts the job on failure.
int32_t PrintMapPage(CTrHoundView& view, KwPrinterDC& printer, const WinPrintInfo& info);
// The page as an image of PrinterSizeX x PrinterSizeY at PrinterReso, built band by band;
// null after a message when it cannot be made, or on cancel.
std::unique_ptr<VltImage> RenderPrintImage(CTrHoundView& view, const WinPrintInfo& info);
// The image to the clipboard ("@Clipboard@") or the file PathName; 1 when it got there.
int32_t PrintToImageOutput(CTrHoundView& view, const WinPrintInfo& info);

// The print commands (mode 0 and 2 the current view through the dialog, 1 the range tool).
int32_t DocOnPrintMap(CTrHoundDoc& doc, int32_t mode);
// The quick print of a rectangle the range tool dragged (two world corners); 1 printed.
int32_t DocPrintRange(CTrHoundDoc& doc, CTrHoundView& view, const _FPOINT& a, const _FPOINT& b);
// The quick-print dialog's run for a job: fills the settings and options and answers true on
// OK. The window side installs it; without one the command has nothing to ask with.
using PrintDialogRunner = std::function<bool(CTrHoundDoc& doc, CTrHoundView& view, const _FPOINT* range,
                                             WinPrintInfo& info, PrintJobOptions& options)>;
void SetPrintDialogRunner(PrintDialogRunner runner);
const PrintDialogRunner& GetPrintDialogRunner();
// Registers the print commands with the document's dispatcher.
void RegisterPrintCommands();
