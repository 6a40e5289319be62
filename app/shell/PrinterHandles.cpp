#include "app/shell/PrinterHandles.h"

#include <cairo.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "foundation/KwGlobalHandle.h"
#include "ui/base/KwResourceImages.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/KwPrintDialog.h"

namespace {

void Replace(HGLOBAL& slot, HGLOBAL value) {
  KwGlobalFree(slot);
  slot = value;
}

}  // namespace

AppPrinters::~AppPrinters() { Free(); }

void AppPrinters::Free() {
  Replace(m_devMode, nullptr);
  Replace(m_devNames, nullptr);
  Replace(m_startDevMode, nullptr);
  Replace(m_startDevNames, nullptr);
}

void AppPrinters::GetPrinterHandles(HGLOBAL* devMode, HGLOBAL* devNames) {
  if (!KwIsValidGlobal(m_devNames)) {
    // No choice yet: the system's default printer, or else the start-up copies.
    HGLOBAL names = nullptr, mode = nullptr;
    const KwString name = KwGetUiServices().Printers().DefaultPrinter();
    if (!name.empty() && KwGetPrinterHandles(name.c_str(), &names, &mode)) {
      Replace(m_devNames, names);
      Replace(m_devMode, mode);
    } else if (m_startDevNames) {
      Replace(m_devNames, KwGlobalCopy(m_startDevNames));
      Replace(m_devMode, KwGlobalCopy(m_startDevMode));
    }
  }
  if (devMode) *devMode = m_devMode;
  if (devNames) *devNames = m_devNames;
}

void AppPrinters::GetDefaultPrinterHandles(HGLOBAL* devMode, HGLOBAL* devNames) const {
  if (devMode) *devMode = m_startDevMode;
  if (devNames) *devNames = m_startDevNames;
}

void AppPrinters::SaveDefaultPrinter(HGLOBAL devMode, HGLOBAL devNames) {
  if (!devMode || !devNames) return;
  Replace(m_startDevMode, KwGlobalCopy2(devMode));
  Replace(m_startDevNames, KwGlobalCopy2(devNames));
}

bool AppPrinters::UpdateDefaultPrinter() {
  HGLOBAL mode = nullptr, names = nullptr;
  GetPrinterHandles(&mode, &names);
  SaveDefaultPrinter(mode, names);
  return m_startDevNames != nullptr;
}

void AppPrinters::SetPrinter(HGLOBAL devMode, HGLOBAL devNames) {
  if (devMode && devNames) {
    if (devMode != m_devMode) Replace(m_devMode, KwGlobalCopy(devMode));
    if (devNames != m_devNames) Replace(m_devNames, KwGlobalCopy(devNames));
    if (KwCreatePrinterDCFromHandles(m_devNames, m_devMode)) return;
  }
  Replace(m_devMode, KwGlobalCopy(m_startDevMode));
  Replace(m_devNames, KwGlobalCopy(m_startDevNames));
}

std::unique_ptr<KwPrinterDC> AppPrinters::CreatePrinterDC() {
  HGLOBAL mode = nullptr, names = nullptr;
  GetPrinterHandles(&mode, &names);
  if (auto dc = KwCreatePrinterDCFromHandles(names, mode)) return dc;
  return CreateDefaultPrinterDC();
}

std::unique_ptr<KwPrinterDC> AppPrinters::CreateDefaultPrinterDC() const {
  return KwCreatePrinterDCFromHandles(m_startDevNames, m_startDevMode);
}

bool AppPrinters::GetPrinterInfo(KwString& device, int32_t& dpi, int32_t& width, int32_t& height) {
  HGLOBAL mode = nullptr, names = nullptr;
  GetPrinterHandles(&mode, &names);
  if (!mode || !names) GetDefaultPrinterHandles(&mode, &names);
  auto dc = KwCreatePrinterDCFromHandles(names, mode);
  if (!dc) return false;
  device = dc->Printer();
  dpi = dc->Dpi();
  const SIZE page = dc->PageSize();
  width = page.cx;
  height = page.cy;
  return !device.empty() && dpi > 0 && width > 0 && height > 0;
}

AppPrinters& GetAppPrinters() {
  static AppPrinters printers;
  return printers;
}

bool PrintImageFile(const KwString& path, const KwString& output) {
  std::ifstream in(KwUtf16ToUtf8(path), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return PrintBitmap(KwDecodeImage(bytes).bitmap, u"スナップショット", output);
}

bool PrintBitmap(const gfx::Bitmap& picture, const KwString& title, const KwString& output) {
  if (picture.IsNull()) return false;
  std::unique_ptr<KwPrinterDC> printer = GetAppPrinters().CreatePrinterDC();
  if (!printer || !printer->StartDoc(title, output) || !printer->StartPage()) return false;
  bool drawn = false;
  if (gfx::DC* page = printer->Page(); page && page->Native()) {
    const SIZE size = printer->PageSize();
    const double k = std::min(double(size.cx) / picture.Width(), double(size.cy) / picture.Height());
    cairo_t* cr = page->Native();
    cairo_save(cr);
    cairo_translate(cr, (size.cx - picture.Width() * k) / 2, (size.cy - picture.Height() * k) / 2);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, picture.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    drawn = true;
  }
  const bool paged = printer->EndPage();
  return printer->EndDoc() && drawn && paged;
}
