#include "app/shell/CTrHoundApp.h"

#include "app/shell/CMainFrame.h"
#include "app/tools/VltTrack.h"
#include "foundation/KwStartup.h"
#include "foundation/KwThreadPool.h"
#include "model/base/VltInfoBlock.h"
#include "model/project/VltModelStartup.h"
#include "net/KwHttpClient.h"
#include "online/OnlineStartup.h"
#include "platform/Runtime.h"
#include "raster/image/VltRasterStartup.h"
#include "render/background/decorations/VltMapDecorations.h"
#include "render/view/VltQShapeStartup.h"
#include "resources/TrhResources.h"
#include "ui/base/KwUiStartup.h"
#include "ui/base/wx/KwWxStartup.h"
#include "xml/KwRegistry.h"

CTrHoundApp::CTrHoundApp() : m_runtime(std::make_unique<Runtime>()) {
  // The process-wide objects exist before the application starts; each library fills its
  // own slot, in the order the start-up sequence gives.
  KwStartupSlots slots;
  slots.registerClasses = [](Runtime& runtime) {
    KwUiRegisterClasses(runtime);
    VltTrackRegisterClasses(runtime);
  };
  slots.registryTree = KwRegistryStartup;
  slots.httpClient = KwNetStartup;
  slots.model = [](Runtime& runtime) {
    VltModelStartup(runtime);
    VltRasterStartup(runtime);
    VltQShapeStartup(runtime);
    VltOnlineStartup(runtime);
    InstallMapDecorations(runtime);
    // Every model file this program writes names it as the writing application.
    VltSetInfoBlockAppId(u"TrHound");
  };
  KwFoundationStartup(*m_runtime, slots, &TrhBuiltInResources());
}

CTrHoundApp::~CTrHoundApp() = default;

bool CTrHoundApp::OnInit() {
  KwWxUiStartup(*m_runtime);
  auto* frame = new CMainFrame();
  frame->Show();
  SetTopWindow(frame);
  return true;
}

int CTrHoundApp::OnExit() {
  // Workers are asked to stop and joined before the runtime's services go away.
  KwThreadPool::Shutdown();
  KwWxUiShutdown(*m_runtime);
  return wxApp::OnExit();
}
