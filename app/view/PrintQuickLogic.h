#pragma once
// The quick print dialog's state and rules without its window: the stored choices, the scale
// history, the paper menu, which controls are enabled, the print layout of the preview and
// the print settings a job gets (SetupPrintInfo).
#include <cstdint>
#include <vector>

#include "app/view/MapPrint.h"
#include "foundation/KwTypes.h"
#include "platform/KwString.h"
#include "render/layout/WinPrintInfo.h"

class CoordInfo;

// The dialog's scale for a view scale: two significant digits from 99.5 up, one decimal from
// 10, two below 10; 0 below 1 (the dialog then keeps its own).
double PrintDialogScaleFor(double viewScale);
// The fit mode's scale as the dialog shows it: whole from 100, two decimals from 10, three below.
double RoundPreviewScale(double q);
// The scale history after a print at `scale`: the first entry within 2 of it goes, its rounded
// value (from 1 up) comes first.
void UpdateScaleHistory(std::vector<int32_t>& history, double scale);

struct PaperMenuEntry {
  uint32_t id = 0;      // 31000 + 2 x paper (+1 landscape)
  KwString text;
  int32_t width = 0, height = 0;  // mm, 97 % of the paper
  bool separatorBefore = false;
};
std::vector<PaperMenuEntry> PaperMenuEntries();
inline constexpr int32_t kScalePresets[] = {2500, 5000, 10000, 25000, 50000, 100000, 200000};

// Enabled and checked states of the output controls.
struct PrintOutputControls {
  bool image = true, clipboard = false, file = false, poster = false;         // checks
  bool imageEnabled = true, resoEnabled = false, fileEnabled = false, posterSizeEnabled = false;
};
// After a click on the clipboard (2602), file (2603) or poster (2606) check box.
void ApplyOutputClick(PrintOutputControls& c, int32_t id);

// The print layout of the preview for a page or poster.
struct PrintLayoutInput {
  int32_t mode = 0;       // 0 given scale, 1 fit, 2 given scale on the whole page
  double scale = 25000;   // dialog scale
  double pageW = 0, pageH = 0;  // page (or poster) in mm
  double pW = 0, pH = 0;        // printable area in mm
  _ROTRECT area;                // the initial settings' area
  _FPOINT reference{};          // reference point (both > 0: used instead of the centre)
};
struct PrintLayoutResult {
  double sizeX = 0, sizeY = 0;  // map on paper (mm)
  double ex = 0, ey = 0;        // world size printed
  double scale = 0;             // the scale obtained (fit mode: rounded)
  bool fits = true;             // 0x500 (fits) or 0x501
  bool tooLarge = false;        // more than ten pages: no map in the preview
};
PrintLayoutResult ComputePrintLayout(CoordInfo& coord, const PrintLayoutInput& in);
// Tiles of zoom z covering a lon/lat rectangle.
int64_t PrintTileCount(const _FRECT& lonLat, int32_t z);

// The dialog's stored choices ("PrintQuickDlg").
struct PrintQuickState {
  int64_t maxTiles = 10000, warnTiles = 1000;
  double scale = 25000;
  int32_t mode = 0;
  int32_t image = 1, fileOut = 0, clipboard = 0, resoIndex = 0;
  KwString imageFile;
  int32_t imageFrame = 0, compass = 1, scaleBar = 1;
  int32_t ftTitle = 1, ftDate = 1, ftTime = 1, ftScale = 1;
  int32_t qrCode = 0, qrMap = 1, zoomChoice = 0;
  int32_t poster = 0;
  double posterX = 800, posterY = 600;
  int32_t posterState = -1;
  bool rangeMode = false;
  std::vector<int32_t> history;
  WinPrintInfo working, initial;

  void Load();
  // The settings the controls' reading writes, in their order.
  void Save() const;
  // The print settings of the job (final) or the dialog's working copy.
  void SetupPrintInfo(WinPrintInfo& target, bool final);
  PrintJobOptions JobOptions() const;
};
// Resolution of a resolution index.
int32_t PrintResolution(int32_t index);
