// Print settings as project files store them: a DEVNAMES block and a DEVMODE block, handed to
// the readiness test and to the making of a print device context over a list of printers.
// The first two bytes split the input into the two blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzSupport.h"
#include "foundation/KwGlobalHandle.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/KwPrintDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  static KwFakePrinters* printers = [] {
    auto& fake = KwInstallFake<KwFakePrinters>(KwGetUiServices().printers);
    KwPrinterInfo stopped;
    stopped.name = u"Stopped";
    stopped.ready = false;
    fake.printers.push_back(stopped);
    return &fake;
  }();
  (void)printers;
  trh_fuzz::Splitter split(data, size);
  const size_t namesSize = std::min<size_t>(split.U16(), split.size());
  const std::span<const uint8_t> names(split.data(), namesSize);
  const std::span<const uint8_t> mode(split.data() + namesSize, split.size() - namesSize);
  HGLOBAL devNames = KwGlobalFromBytes(names);
  HGLOBAL devMode = KwGlobalFromBytes(mode);
  KwIsDevNamesPrinterReady(devNames);
  if (auto dc = KwCreatePrinterDCFromHandles(devNames, devMode)) {
    const SIZE page = dc->PageSize();
    if (page.cx <= 0 || page.cy <= 0 || dc->Dpi() <= 0) std::abort();
  }
  DEVMODEW dm;
  if (dm.Read(mode)) {
    DEVMODEW again;
    if (!again.Read(dm.Write()) || again.DeviceName() != dm.DeviceName()) std::abort();
  }
  KwGlobalFree(devNames);
  KwGlobalFree(devMode);
  KwPrinterMemory::Get().ForgetBad();
  return 0;
}
