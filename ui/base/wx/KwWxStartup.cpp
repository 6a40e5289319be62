#include "ui/base/wx/KwWxStartup.h"

#include <wx/gdicmn.h>

#include "foundation/KwStartup.h"
#include "foundation/KwWinApi.h"
#include "platform/Runtime.h"
#include "render/paint/VltPaintNeighbours.h"
#include "ui/base/KwUiPaintNeighbour.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiStartup.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxPump.h"
#include "ui/base/wx/KwWxServices.h"
#include "ui/colour/KwChooseColor.h"
#include "ui/colour/wx/KwColorDialogWnd.h"

void KwWxUiStartup(Runtime& runtime) {
  KwSetScreenLogPixels(wxGetDisplayPPI().x);
  KwRefreshDpi();
  KwRegisterUiFaceNames();

  if (auto* names = runtime.Find<KwRegisteredNames>())
    names->Bind([](const char16_t* name, bool isMessage) {
      return isMessage ? KwRegisterWindowMessage(name) : KwWxRegisterClipboardFormat(name);
    });

  KwUiProviders& providers = KwUiProvidersOf(runtime);
  providers.messageFont = KwWxMessageFont;
  providers.sysColor = KwWxSysColor;
  providers.pumpSafeEvents = KwWxPumpSafeEvents;
  providers.escapeDown = KwWxEscapeDown;

  KwUiServices& services = KwUiServicesOf(runtime);
  services.fileDialogs = std::make_unique<KwWxFileDialogs>();
  services.printers = std::make_unique<KwWxPrinters>();
  services.messageBoxes = std::make_unique<KwWxMessageBoxes>();
  services.clipboard = std::make_unique<KwWxClipboard>();
  services.monitors = std::make_unique<KwWxMonitors>();
  services.screenCapture = std::make_unique<KwX11ScreenCapture>();
  KwInstallCaptureSource(true);
  KwColorDialogRunnerOf(runtime) = std::make_unique<KwWxColorDialogRunner>();

  // The painters poll the same Escape state as the progress display.
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<KwUiPaintNeighbour>());
}

void KwWxUiShutdown(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::shared_ptr<VltPaintUi>());
  KwUiProviders& providers = KwUiProvidersOf(runtime);
  providers.messageFont = nullptr;
  providers.sysColor = nullptr;
  providers.pumpSafeEvents = nullptr;
  providers.escapeDown = nullptr;
  // The wx services go before wx does; the headless ones answer "not available" again.
  KwInstallCaptureSource(false);
  KwUiServicesOf(runtime) = KwUiServices();
  KwColorDialogRunnerOf(runtime).reset();
}
