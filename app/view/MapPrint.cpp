#include "app/view/MapPrint.h"


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocCommands.h"
#include "app/doc/DocSmallCommands.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainProgress.h"
#include "app/shell/PrinterHandles.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwErrorText.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "raster/image/VltImage.h"
#include "render/layout/WinPrintInfo.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/KwPrintDialog.h"
#include "platform/KwSystemQuery.h"

namespace {

constexpr int64_t kDefaultBandBytes = 25165824;  // 24 MiB
constexpr int64_t kBandCeiling = 268435456;      // 256 MiB
constexpr uint32_t kMbIconInfo = 0x40;
const char16_t kClipboardPath[] = u"@Clipboard@";

// A white band bitmap, or null when the machine cannot give one.
std::shared_ptr<gfx::Bitmap> MakeBand(int32_t width, int32_t rows) {
  if (width <= 0 || rows <= 0) return nullptr;
  try {
    auto b = std::make_shared<gfx::Bitmap>(width, rows, gfx::BitmapFormat::Rgb24);
    if (b->Width() != width || b->Height() != rows) return nullptr;
    return b;
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

// The band height for an image print, by the band memory setting or the default size.
int32_t BandRows(CTrHoundView& view, const WinPrintInfo& info, int32_t width, int32_t height, int32_t bits,
                 int32_t divisor) {
  const bool rotated = view.GetRotation() != 0 || info.PrintViewRect.angle != 0;
  const int32_t limit = PrintBandLimitMB(KwGetProfileInt(u"SystemEnvMgr", u"MaxBandMB", 0), rotated);
  if (limit > 0) {
    const int32_t rows = ProbePrintBandLines(width, bits, limit, PrintBandCeiling(),
                                             [&](int32_t r) { return MakeBand(width, r) != nullptr; });
    if (rows > 0) return std::min(rows, height);
  }
  return DefaultPrintBandRows(width, height, bits, divisor);
}

// Draws the page band by band into `band`; `sink` takes each band's first `lines` rows at
// image row y. False on cancel or a failed page.
bool RenderBands(CTrHoundView& view, const WinPrintInfo& info, int32_t W, int32_t H, int32_t dpi, int32_t rows,
                 const KwString& text, const std::function<bool(gfx::CairoDC&, int32_t y, int32_t lines)>& sink) {
  auto band = MakeBand(W, rows);
  if (!band) return false;
  gfx::CairoDC dc(band, dpi);
  CMainProgress progress;
  progress.SetStatusText(text);
  progress.Begin(0x11, 1, -1, -1, -1);  // mode 1, Escape asks before it cancels
  bool ok = true;
  for (int32_t y = 0; y < H && ok; y += rows) {
    if (progress.StepTo(y, H)) {
      ok = false;
      break;
    }
    const int32_t lines = std::min(rows, H - y);
    dc.PatBlt(0, 0, W, rows, gfx::WHITENESS);
    // Hatch patterns continue across bands.
    dc.SetBrushOrg(0, (-(y % 8)) & 7);
    ok = view.DrawPrintPage(dc, 0, -y, W, H, dpi, info) == 1 && sink(dc, y, lines);
  }
  progress.End();
  return ok;
}

// Keeps the display mode's scale bar and the tile zoom of the dialog for one job.
class JobState {
 public:
  JobState(CTrHoundView& view, const PrintJobOptions& options) : m_view(view) {
    if (VltDispMode* mode = view.GetDispMode()) {
      m_saved = mode->Block()[DispModeBlockAt::ScaleBar2];
      mode->Block()[DispModeBlockAt::ScaleBar2] = uint8_t(options.scaleBar ? 1 : 0);
    }
    if (options.zoomChoice != 0)
      if (VltCJBK* tiles = view.GetTileLayer()) {
        tiles->SetZoomLimit(19 - options.zoomChoice);
        m_zoom = true;
      }
  }
  ~JobState() {
    if (VltDispMode* mode = m_view.GetDispMode()) mode->Block()[DispModeBlockAt::ScaleBar2] = m_saved;
    if (m_zoom)
      if (VltCJBK* tiles = m_view.GetTileLayer()) tiles->SetZoomLimit(-1);
  }

 private:
  CTrHoundView& m_view;
  uint8_t m_saved = 0;
  bool m_zoom = false;
};

int32_t PrintPageDirect(CTrHoundView& view, KwPrinterDC& printer, const WinPrintInfo& info) {
  gfx::DC* page = printer.Page();
  if (!page || !printer.StartPage()) return 0;
  const SIZE size = printer.PageSize();
  if (view.DrawPrintPage(*page, 0, 0, size.cx, size.cy, printer.Dpi(), info) != 1) return 0;
  return printer.EndPage() ? 1 : 0;
}

int32_t PrintPageAsImage(CTrHoundView& view, KwPrinterDC& printer, const WinPrintInfo& info) {
  gfx::DC* page = printer.Page();
  if (!page) return 0;
  const int32_t v = info.ImageMode == 0 ? 1 : info.ImageMode == 1 ? 2 : 4;
  const SIZE size = printer.PageSize();
  const int32_t W = size.cx / v, H = size.cy / v;
  const int32_t rows = BandRows(view, info, W, H, 24, v);
  if (!printer.StartPage()) return 0;
  const bool ok = RenderBands(view, info, W, H, printer.Dpi() / v, rows, u"印刷処理中．．．",
                              [&](gfx::CairoDC& band, int32_t y, int32_t lines) {
                                return page->StretchBlt(0, y * v, W * v, lines * v, band, 0, 0, W, lines, gfx::SRCCOPY);
                              });
  return ok && printer.EndPage() ? 1 : 0;
}

// Ends a printer job, telling the user why when it failed.
int32_t EndJob(KwPrinterDC& printer) {
  if (printer.EndDoc()) return 1;
  const KwLastErrorInfo& error = KwGetLastError();
  // A failure with a reason is always reported: a job that silently produced nothing would
  // look like a success.
  KwString text = PrintEndDocMessage(PrintEndDocCode(error.code));
  if (!error.message.empty()) text += u"\r\n" + error.message;
  AppMessageBox(text, MB_OK, 0);
  return 0;
}

bool StartJob(CTrHoundView& view, KwPrinterDC& printer, const WinPrintInfo& info, const PrintJobOptions& options) {
  KwString name;
  if (VltMgr* mgr = view.GetMgr()) name = mgr->GetName();
  if (name.size() > 31) name.resize(31);
  KwString output = info.PathName;
  if (output.empty()) output = options.outputPath;
  if (printer.StartDoc(name, output)) return true;
  KwString text = KwGetLastError().message;
  if (text.empty()) KwGetErrorText(text, uint32_t(KwGetLastError().code));
  AppMessageBox(text.empty() ? KwString(u"印刷を開始できません") : text, MB_OK, 0);
  return false;
}

int32_t PrintPoster(CTrHoundView& view, KwPrinterDC& printer, const WinPrintInfo& info, const PrintJobOptions& options) {
  const SIZE page = printer.PageSize();
  const int32_t dpi = printer.Dpi();
  const int32_t posterW = int32_t(options.posterX / 25.4 * dpi), posterH = int32_t(options.posterY / 25.4 * dpi);
  const PosterGrid grid = PosterSheets(posterW, posterH, page.cx, page.cy);
  const int32_t dataW = int32_t(info.SizeX / 25.4 * dpi), dataH = int32_t(info.SizeY / 25.4 * dpi);
  auto sheet = MakeBand(page.cx, page.cy);
  if (!sheet) {
    // Without a sheet bitmap every sheet would print white: stop before the job starts.
    AppMessageBox(KwFormat(u"ビットマップ %d X %d ：作成できません", page.cx, page.cy), MB_OK, 0);
    return 0;
  }
  if (!StartJob(view, printer, info, options)) return 0;
  gfx::CairoDC dc(sheet, dpi);
  for (int32_t i = 0; i < grid.rows; ++i)
    for (int32_t j = 0; j < grid.columns; ++j) {
      const int32_t x = j * page.cx - (grid.columns * page.cx - dataW) / 2;
      const int32_t y = i * page.cy - (grid.rows * page.cy - dataH) / 2;
      dc.PatBlt(0, 0, page.cx, page.cy, gfx::WHITENESS);
      const bool drawn = view.DrawPrintPage(dc, -x, -y, dataW, dataH, dpi, info) == 1;
      gfx::DC* target = printer.Page();
      if (!drawn || !printer.StartPage() || !target ||
          !target->BitBlt(0, 0, page.cx, page.cy, dc, 0, 0, gfx::SRCCOPY) || !printer.EndPage()) {
        printer.AbortDoc();
        return 0;
      }
    }
  return EndJob(printer);
}

PrintDialogRunner& Runner() {
  static PrintDialogRunner runner;
  return runner;
}

}  // namespace

// ---- arithmetic

int32_t DefaultPrintBandRows(int32_t width, int32_t height, int32_t bits, int32_t divisor) {
  const int64_t n = int64_t(width) * height * bits / 8 / std::max(divisor, 1) / kDefaultBandBytes + 1;
  if (n <= 1) return height;
  return int32_t(((height / n) + 31) / 32 * 32);
}

int32_t PrintBandLimitMB(int32_t settingMB, bool rotated) {
  int32_t m = settingMB;
  if (m > 0 && rotated) m = std::max(m / 2, 8);
  return m >= 8 ? m : 0;
}

int64_t PrintBandCeiling() {
  const KwMemoryFigures memory = KwQueryMemory();
  const int64_t half = memory.machineKnown && memory.totalRam > 0 ? int64_t(memory.totalRam / 2) : kBandCeiling;
  return std::min(half, kBandCeiling);
}

int32_t ProbePrintBandLines(int32_t width, int32_t bits, int32_t limitMB, int64_t ceiling,
                            const std::function<bool(int32_t rows)>& canCreate) {
  ceiling = std::min(ceiling, int64_t(limitMB) * 1048576);
  const int64_t rowBytes = (int64_t(width) * bits + 31) / 32 * 4;
  int32_t rows = 128;
  while (rowBytes * rows <= ceiling && canCreate(rows)) rows *= 2;
  return rows / 2;
}

PosterGrid PosterSheets(int32_t posterW, int32_t posterH, int32_t pageW, int32_t pageH) {
  if (pageW <= 0 || pageH <= 0) return {};
  return PosterGrid{(posterW - 1) / pageW + 1, (posterH - 1) / pageH + 1};
}

KwString PrintEndDocMessage(int32_t code) {
  switch (code) {
    case -1: return u"一般的な印刷エラーです";
    case -3: return u"プリント マネージャよりジョブが終了させられました";
    case -4: return u"スプールに必要なディスク領域が十分でありません";
    case -5: return u"スプールに必要なメモリがでありません";
    default: return u"未定義の印刷エラーです";
  }
}

int32_t PrintEndDocCode(int32_t lastError) {
  switch (lastError) {
    case kKwErrCancelled: return -3;
    case ENOSPC:
    case EDQUOT: return -4;
    case ENOMEM: return -5;
    default: return -1;
  }
}

// ---- jobs

int32_t PrintMapPage(CTrHoundView& view, KwPrinterDC& printer, const WinPrintInfo& info) {
  if (info.BitmapPrinter) return 0;
  const int32_t ok = info.ImageOut ? PrintPageAsImage(view, printer, info) : PrintPageDirect(view, printer, info);
  if (!ok) printer.AbortDoc();
  return ok;
}

std::unique_ptr<VltImage> RenderPrintImage(CTrHoundView& view, const WinPrintInfo& info) {
  if (!view.IsTransformReady()) return nullptr;
  const int32_t W = info.PrinterSizeX, H = info.PrinterSizeY, dpi = info.PrinterReso;
  auto image = std::make_unique<VltImage>();
  bool made = false;
  try {
    made = W > 0 && H > 0 && image->Create(W, H, 24, 0, nullptr, false);
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) {
    AppMessageBox(KwFormat(u"ビットマップ %d X %d ：作成できません", W, H), MB_OK, 0);
    return nullptr;
  }
  image->SetResolution(dpi);
  if (VltLayer* layer = view.GetCurrentLayer()) {
    CoordInfoData data;
    image->SetCoordParam(layer->GetCoordParam(data));
  }
  image->SetScaleDenominator(info.ScaleDenomi);
  image->SetFrame(info.PrintViewRect);
  const int32_t rows = BandRows(view, info, W, H, 24, 1);
  if (!MakeBand(W, rows)) {
    AppMessageBox(KwFormat(u"PrintSizeX: %d    LinePerBand : %d ", W, rows), MB_OK, 0);
    return nullptr;
  }
  VltImage* out = image.get();
  const bool ok = RenderBands(view, info, W, H, dpi, rows, u"印刷処理中です．．．",
                              [&](gfx::CairoDC& band, int32_t y, int32_t lines) {
                                VltImage piece;
                                return piece.SetFromBitmap(*band.SelectedBitmap(), nullptr, 24) &&
                                       out->BltFromImage(0, y, W, lines, &piece, 0, 0, 0, 0) != 0;
                              });
  if (!ok) return nullptr;
  return image;
}

int32_t PrintToImageOutput(CTrHoundView& view, const WinPrintInfo& info) {
  const bool clipboard = info.PathName == kClipboardPath;
  if (!clipboard && (!info.FileOut || info.PathName.empty())) return 0;
  std::unique_ptr<VltImage> image = RenderPrintImage(view, info);
  if (!image) return 0;
  if (clipboard) {
    if (image->CopyToClipboard(3)) return 1;
    AppMessageBox(u"クリップボードにコピーできませんでした", kMbIconInfo, 0);
    return 0;
  }
  CMainProgress progress;
  progress.SetStatusText(info.PathName);
  progress.Begin(0x11, 1, -1, -1, -1);  // mode 1, Escape asks before it cancels
  int32_t error = 0;
  const bool saved = image->SaveFile(info.PathName, &error, &progress);
  progress.End();
  if (!saved) AppMessageBox(KwFormat(u"%s に保存できませんでした", info.PathName), kMbIconInfo, 0);
  return saved ? 1 : 0;
}

int32_t PrintMapJob(CTrHoundView& view, KwPrinterDC* printer, const WinPrintInfo& info, const PrintJobOptions& options) {
  if (!view.IsTransformReady() || !view.HasProjectLayers()) return 0;
  if (CTrHoundViewHost* host = view.GetHost()) host->SetWaitCursor(true);
  int32_t result = 0;
  {
    JobState state(view, options);
    if (info.BitmapPrinter) {
      WinPrintInfo copy(info);
      copy.ImageOut = 0;
      copy.ImageMode = 0;
      result = PrintToImageOutput(view, copy);
    } else if (!printer) {
      result = 0;
    } else if (options.poster) {
      result = PrintPoster(view, *printer, info, options);
    } else if (StartJob(view, *printer, info, options)) {
      result = PrintMapPage(view, *printer, info) ? EndJob(*printer) : 0;
    }
  }
  if (CTrHoundViewHost* host = view.GetHost()) host->SetWaitCursor(false);
  return result;
}

// ---- the command

void SetPrintDialogRunner(PrintDialogRunner runner) { Runner() = std::move(runner); }
const PrintDialogRunner& GetPrintDialogRunner() { return Runner(); }

int32_t DocOnPrintMap(CTrHoundDoc& doc, int32_t mode) {
  CTrHoundView* view = doc.GetActiveView();
  if (!doc.HasLayers() || !view) return -2;
  EndAllMouseTools();
  WinPrintInfo probe;
  if (!view->GetPrintInfoForView(probe)) return -2;
  if (mode == 1) {
    doc.SetZoomTool({}, 11);
    return 4;
  }
  if (!Runner()) return -2;
  WinPrintInfo info;
  PrintJobOptions options;
  if (!Runner()(doc, *view, nullptr, info, options)) return 9;
  std::unique_ptr<KwPrinterDC> printer = GetAppPrinters().CreatePrinterDC();
  if (!printer) return -3;
  return PrintMapJob(*view, printer.get(), info, options) ? 1 : -3;
}

int32_t DocPrintRange(CTrHoundDoc& doc, CTrHoundView& view, const _FPOINT& a, const _FPOINT& b) {
  if (!Runner()) return 0;
  WinPrintInfo info;
  PrintJobOptions options;
  const _FPOINT range[2] = {a, b};
  if (!Runner()(doc, view, range, info, options)) return 9;
  std::unique_ptr<KwPrinterDC> printer = GetAppPrinters().CreatePrinterDC();
  if (!printer) return -3;
  return PrintMapJob(view, printer.get(), info, options) ? 1 : -3;
}

void RegisterPrintCommands() {
  RegisterDocCommandHandler(u"OnPrintMap",
                            [](CTrHoundDoc& doc, DocCommandCall& call) { return DocOnPrintMap(doc, call.value); });
}
