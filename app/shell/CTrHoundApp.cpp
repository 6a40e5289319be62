#include "app/shell/CTrHoundApp.h"
#include "app/shell/AppGeodata.h"
#include "app/shell/ImageShowFrame.h"

#include <wx/stdpaths.h>

#include "app/shell/AppCommands.h"
#include "app/shell/AppDialogs.h"
#include "app/tools/wx/CMeasureMsgDlg.h"
#include "app/view/wx/ViewDialogs.h"
#include "app/shell/CMainFrame.h"
#include "app/view/CTrHoundView.h"
#include "online/tiles/VltCJBK.h"
#include "model/project/VltMgr.h"
#include "model/layer/VltLayer.h"
#include "app/doc/DocViewDialogs.h"
#include "app/layers/grid/wx/CDispGridDlg.h"
#include "app/view/ViewAttrTip.h"
#include "app/view/ViewLinks.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "ui/controls/KwToolTip.h"
#include "app/view/CursorInfo.h"
#include "app/shell/CTrHound2App.h"
#include "app/tools/VltTrack.h"
#include "app/tools/VltTrackMAttr.h"
#include "app/view/wx/TrHoundDocTemplate.h"
#include "app/shell/AppInfoDialogs.h"
#include "app/shell/AppKeyHookWx.h"
#include "app/shell/PrinterHandles.h"
#include "app/shell/AppSetupDialogs.h"
#include "foundation/KwStartup.h"
#include "foundation/KwThreadPool.h"
#include "model/base/VltInfoBlock.h"
#include "model/project/VltModelStartup.h"
#include "net/KwHttpClient.h"
#include "online/OnlineStartup.h"
#include "online/tiles/CJElevation.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "platform/Runtime.h"
#include "raster/image/VltRasterStartup.h"
#include "render/background/decorations/VltMapDecorations.h"
#include "render/background/surfaces/VltSurfacePainting.h"
#include "render/background/tiles/VltTileDrawers.h"
#include "render/background/webmaps/VltWideAreaPainting.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/view/VltQShapeStartup.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "app/tools/drawing/wx/DrawingToolWindows.h"
#include "app/tools/drawing/wx/TRShapeWindows.h"
#include "resources/TrhResources.h"
#include "ui/base/KwUiStartup.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxSession.h"
#include "ui/base/wx/KwWxStartup.h"
#include "xml/KwRegistry.h"

CTrHoundApp::CTrHoundApp() : m_runtime(std::make_unique<Runtime>()) {
  // The process-wide objects exist before the application starts; each library fills its
  // own slot, in the order the start-up sequence gives.
  KwStartupSlots slots;
  slots.registerClasses = [](Runtime& runtime) {
    KwUiRegisterClasses(runtime);
    VltTrackRegisterClasses(runtime);
    VltDrawingToolsStartup(runtime);
    DrawingToolWindowsStartup();
    TRShapeWindowsStartup();
  };
  slots.registryTree = KwRegistryStartup;
  slots.httpClient = KwNetStartup;
  slots.model = [](Runtime& runtime) {
    VltModelStartup(runtime);
    VltRasterStartup(runtime);
    VltQShapeStartup(runtime);
    VltOnlineStartup(runtime);
    InstallMapDecorations(runtime);
    InstallTileDrawers(runtime);
    InstallWideAreaPainting(runtime);
    InstallSurfacePainting(runtime);
    PrintLayoutStartup(runtime);
    // Every model file this program writes names it as the writing application.
    VltSetInfoBlockAppId(u"TrHound");
  };
  KwFoundationStartup(*m_runtime, slots, &TrhBuiltInResources());
}

CTrHoundApp::~CTrHoundApp() = default;

namespace {

bool HoldsWindow(const wxWindow* parent, const wxWindow* wanted) {
  if (parent == wanted) return true;
  for (const wxWindow* child : parent->GetChildren())
    if (HoldsWindow(child, wanted)) return true;
  return false;
}

// True when the window is still one of the application's windows.
bool IsLiveWindow(const wxWindow* window) {
  if (!window) return false;
  for (const wxWindow* top : wxTopLevelWindows)
    if (HoldsWindow(top, window)) return true;
  return false;
}

}  // namespace

bool CTrHoundApp::OnInit() {
  KwWxCloseOnTerminationSignals();
  KwWxUiStartup(*m_runtime);
  AppRegisterDialogs();
  RegisterMeasureDialogs();
  ViewRegisterDialogs();
  m_app = std::make_unique<CTrHound2App>(KwUtf8ToUtf16(wxStandardPaths::Get().GetExecutablePath().utf8_string()));
  AppInstallKeyHookSlots(*m_app);
  // Pause prints the snapshot it saved on the current printer.
  AppSnapshotPrinter() = [](const KwString& png) { return PrintImageFile(png); };
  AppInstallInfoDialogSlots(*m_app);
  AppInstallSetupSlots(*m_app);
  // The single-document template: the document, the frame's map views and their link.
  m_app->Slots().createDocTemplate = [this] {
    m_docTemplate = std::make_unique<TrHoundDocTemplate>(*m_app);
    m_docTemplate->InstallSlots();
    // Files named on the command line or dropped on the frame go through the open command.
    m_app->Slots().openOrImport = [](const std::vector<KwString>& paths) {
      OpenOrImportFiles(paths);
      return true;
    };
    CMainFrame::Slots().openOrImport = [](const std::vector<KwString>& paths) { OpenOrImportFiles(paths); };
    // The status bar follows the cursor over every map view.
    GetViewInputSlots().showCursorInfo = [](CTrHoundView& view, const _FPOINT& world, int32_t mode) {
      view.ShowCursorInfo(&world, mode == 1);
    };
    // The grid settings dialog behind the grid command (only the running program opens it).
    GetDocViewDialogs().gridDialog = [](GridDialogData& data) { return RunGridDialogForCommand(data); };
    // The attribute tooltip of the main map view: shown on hover, hidden on leaving and on
    // larger moves unless the owner keeps it (auto-hide off) or the pointer went into it.
    ViewInputSlots& tips = GetViewInputSlots();
    tips.showAttributeTip = [](CTrHoundView& view, const POINT& client) {
      if (auto* window = dynamic_cast<TrHoundViewWnd*>(view.GetHost()))
        ShowAttrTipOnHover(view, window->AttrToolTip(), client, wxGetDisplayPPI().GetWidth());
    };
    tips.hideToolTip = [](CTrHoundView& view) {
      auto* window = dynamic_cast<TrHoundViewWnd*>(view.GetHost());
      if (window && window->AttrToolTipShowing(nullptr) && window->AttrToolTip().autoHide)
        window->AttrToolTip().Hide();
    };
    // The multi-feature chooser shows the ordinary tip of the one feature under the pointer.
    GetMAttrTipPort().showTip = [](VltTrackView& target, const POINT& screen, const _ITEMID& item) {
      auto* view = dynamic_cast<CTrHoundView*>(&target);
      auto* window = view ? dynamic_cast<TrHoundViewWnd*>(view->GetHost()) : nullptr;
      if (window) ShowAttrTipForItem(*view, window->AttrToolTip(), screen, item);
    };
    GetMAttrTipPort().hideTip = [](VltTrackView& target) {
      auto* view = dynamic_cast<CTrHoundView*>(&target);
      auto* window = view ? dynamic_cast<TrHoundViewWnd*>(view->GetHost()) : nullptr;
      if (window) window->AttrToolTip().Hide();
    };
    tips.toolTipShowing = [](CTrHoundView& view, const POINT* over) {
      auto* window = dynamic_cast<TrHoundViewWnd*>(view.GetHost());
      return window && window->AttrToolTipShowing(over);
    };
    // Links of point items: a click on the map opens them, a move only tests for the cursor.
    tips.openLinkAtPoint = [](CTrHoundView& view, const POINT& client, uint32_t flags) {
      return OpenLinkAtPoint(view, flags, client, wxGetDisplayPPI().GetWidth(), GetViewLinkServices()) == 1;
    };
    GetViewLinkServices().addTempFiles = [this](const std::vector<KwString>& paths) { m_app->AddTempFiles(paths); };
    // Pictures of links and attachments open in the image viewer, in front of the main window
    // at the next corner of the map view.
    ImageShowMainFrame() = [] { return wxTheApp->GetTopWindow(); };
    ImageShowViewArea() = [](wxRect& area) {
      CTrHoundView* view = GetActiveMapView();
      auto* window = view ? dynamic_cast<wxWindow*>(view->GetHost()) : nullptr;
      if (!window) return false;
      area = wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
      return true;
    };
    ImageShowAddTempFile() = [this](const KwString& path) { m_app->AddTempFile(path); };
    GetViewLinkServices().showImage = [](const KwString& path, const KwString& title) {
      ImageShowFrame* frame = ShowImageFile(path, title, nullptr, wxTheApp->GetTopWindow());
      if (!frame) return false;
      frame->Show();
      frame->Raise();
      frame->SetFocus();
      return true;
    };
    tips.anyToolTipShowing = [](CTrHoundView& view) {
      auto* window = dynamic_cast<TrHoundViewWnd*>(view.GetHost());
      return window && window->AttrToolTipShowing(nullptr) && window->AttrToolTip().IsCursorOver();
    };
    // The status bar's elevation: the web-tile layer asks the service for the cursor's
    // longitude and latitude; the answer comes back to the view's window.
    CursorElevationQuery() = [](CTrHoundView& view, const _FPOINT& world) {
      VltMgr* mgr = view.GetMgr();
      VltLayer* layer = mgr ? mgr->GetCurrentLayer() : nullptr;
      auto* tiles = mgr ? dynamic_cast<VltCJBK*>(mgr->GetCJBK()) : nullptr;
      auto* window = dynamic_cast<TrHoundViewWnd*>(view.GetHost());
      _FPOINT ll;
      if (!layer || !tiles || !window || !layer->NativeToLonLat(world, ll)) return;
      const double point[3] = {ll.x, ll.y, 0};
      tiles->StartElevationQuery(static_cast<wxWindow*>(window), kCJElevationMessage, point);
    };
    return true;
  };
  m_app->Slots().startUpdateCheck = [this] {
    m_app->StartUpdateCheck(0);
    return true;
  };
  CMainFrame* frame = nullptr;
  m_app->Slots().newDocument = [this, &frame] {
    CMainFrameOptions options;
    options.app = m_app.get();
    frame = new CMainFrame(options);
    SetTopWindow(frame);
    if (m_docTemplate) m_docTemplate->AttachFrame(frame);
    return true;
  };
  // At exit the tile disk cache is held to its size limit and the memory tiles are freed.
  m_app->Slots().shutDownCaches = [] {
    CJMaintainCacheAtExit();
    CJMemCacheDestroy();
    return true;
  };
  // The elevation under the cursor is answered on the query's thread; the answer goes to
  // the main loop and from there to the window that asked, while that window still lives
  // (a window closed meanwhile leaves nothing to deliver to, and the next query may start).
  CJElevationSetNotify([](void* window, int message, intptr_t result, CJElevationRecord* record) {
    wxTheApp->CallAfter([window, message, result, record] {
      auto* target = static_cast<wxWindow*>(window);
      if (!IsLiveWindow(target)) {
        CJElevationCloseThread();
        return;
      }
      auto* event = new KwMessageEvent(KwMessage{static_cast<uint32_t>(message), 0, static_cast<uintptr_t>(result),
                                                 reinterpret_cast<intptr_t>(record)});
      event->SetEventObject(target);
      target->GetEventHandler()->QueueEvent(event);
    });
  });
  m_app->Slots().showMainWindow = [&frame] {
    if (frame) frame->Show();
    return frame != nullptr;
  };
  std::vector<KwString> args;
  for (int i = 1; i < argc; ++i) args.push_back(KwUtf8ToUtf16(argv[i].utf8_string()));
  return m_app->InitInstance(args);
}

int CTrHoundApp::FilterEvent(wxEvent& event) { return AppFilterKeyEvent(event); }

int CTrHoundApp::OnExit() {
  CJElevationShutdown();  // its report would reach for the windows and the application
  FreeZoneLayer();
  m_docTemplate.reset();  // the document and its project go before the services they use
  if (m_app) m_app->ExitInstance();
  AppRemovePrivateTempFolder();
  // Workers are asked to stop and joined before the runtime's services go away.
  KwThreadPool::Shutdown();
  KwWxUiShutdown(*m_runtime);
  return wxApp::OnExit();
}
