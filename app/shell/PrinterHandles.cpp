#include "app/shell/PrinterHandles.h"

#include "foundation/KwGlobalHandle.h"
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
