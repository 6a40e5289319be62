#include "app/view/wx/TrHoundDocTemplate.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/utils.h>

#include "app/attrdb/wx/CAttrDbDlg.h"
#include "app/attrdb/wx/CAttrInqDlg.h"
#include "app/doc/DocCommands.h"
#include "app/doc/DocViewDialogs.h"
#include "app/view/IndexMap.h"
#include "app/view/wx/IndexMapWnd.h"
#include "foundation/KwProfile.h"
#include "app/attrdb/wx/CDbFieldSetup.h"
#include "app/attrdb/wx/CSearchAllDlg.h"
#include "app/doc/DocTrackServices.h"
#include "app/layers/LayerTreeModel.h"
#include "app/layers/LayersBar2.h"
#include "app/layers/wx/LayerTreeDialogs.h"
#include "app/layers/wx/LayerTreeHost.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CTrHound2App.h"
#include "app/shell/CTrSplitterWnd.h"
#include "app/tiles/TileCommands.h"
#include "app/tiles/wx/TileDialogs.h"
#include "app/tiles/wx/VectorTileCommands.h"
#include "app/tools/KwTrack.h"
#include "app/shell/PrinterHandles.h"
#include "app/view/wx/PrintQuickDlg.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"
#include "ui/base/wx/KwWxCommands.h"
#include "ui/controls/wx/KwPopupMenuWnd.h"

namespace {
// The index map of the active map view's window.
IndexMapWnd* ActiveIndexMap(TrHoundDocTemplate& t) {
  CTrHoundView* view = t.GetActiveMapView();
  auto* window = view ? dynamic_cast<TrHoundViewWnd*>(view->GetHost()) : nullptr;
  return window ? window->IndexMap() : nullptr;
}
}  // namespace

namespace {
// The layers panel's view of the document: its edit layer and the redraw of its views.
class DocLayerAccess : public LtDocumentAccess {
 public:
  explicit DocLayerAccess(CTrHoundDoc& doc) : m_doc(doc) {}
  uint32_t GetEditLayerId() override { return uint32_t(m_doc.m_nEditLayerId); }
  void RedrawViews(int32_t flags) override { m_doc.RedrawViews(flags); }

 private:
  CTrHoundDoc& m_doc;
};

constexpr uint32_t kIdFileSave = 57603, kIdFileSaveAs = 57604;

// The shown button bar of the ribbon that holds a button with that id.
wxRibbonButtonBar* FindShownRibbonButtonBar(wxWindow* parent, int id) {
  if (!parent) return nullptr;
  for (wxWindow* child : parent->GetChildren()) {
    if (!child->IsShownOnScreen()) continue;
    if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child); bar && bar->GetItemById(id)) return bar;
    if (wxRibbonButtonBar* inner = FindShownRibbonButtonBar(child, id)) return inner;
  }
  return nullptr;
}
}  // namespace

TrHoundDocTemplate::TrHoundDocTemplate(CTrHound2App& app) : m_app(app), m_doc(std::make_unique<CTrHoundDoc>()) {
  m_doc->SetFrame(this);
  // The mouse tools reach the application through the document.
  if (Runtime* runtime = Runtime::Current()) {
    auto services = std::make_unique<DocTrackServices>(*m_doc);
    services->beep = [] { wxBell(); };
    services->createInquiryWindow = [](VltMgr& project, int32_t mode) {
      return MakeAttrInqWindow(wxTheApp->GetTopWindow(), project, mode);
    };
    services->closeInquiryWindows = CloseAttrInqWindows;
    m_previousServices = VltSetTrackServices(*runtime, std::move(services));
  }
  // The framework's save and save-as ids.
  m_docCommands.On(kIdFileSave, [this] { m_doc->OnFileSave(); });
  m_docCommands.On(kIdFileSaveAs, [this] { m_doc->OnFileSaveAs(); });
  m_docCommands.OnUpdateRange(kIdFileSave, kIdFileSaveAs, [this](KwCmdUI& ui) { ui.Enable(m_doc->OnFileSaveUI()); });
  // The print commands and their dialogs join the dispatcher before its table is built.
  InstallPrintWindows();
  // The search over all layers is a window of its own.
  GetDocViewDialogs().showSearchAll = [] { ShowSearchAllDlg(); };
  // The ribbon's document and view commands go through the document's dispatcher.
  RegisterTileCommandHandlers();
  RegisterVectorTileCommandHandlers();
  RegisterDisplacementCommand();
  // The geocoding table window is a window of its own, opened by its document command.
  RegisterGeocodeExcelCommand();
  AddDocumentCommands(m_docCommands, *m_doc);
}

TrHoundDocTemplate::~TrHoundDocTemplate() {
  CMainFrameSlots& slots = CMainFrame::Slots();
  slots.createView = nullptr;
  slots.createLayerPanel = nullptr;
  slots.activeDoc = nullptr;
  slots.activeView = nullptr;
  slots.hasProject = nullptr;
  slots.openOrImport = nullptr;
  slots.setViewScale = nullptr;
  slots.mouseToolActive = nullptr;
  if (Runtime* runtime = Runtime::Current()) VltSetTrackServices(*runtime, std::move(m_previousServices));
  m_doc->SetFrame(nullptr);
}

void TrHoundDocTemplate::InstallSlots() {
  CTrHound2AppSlots& slots = m_app.Slots();
  // The start-up printer; a machine without any printer still starts.
  slots.updatePrinters = [] {
    GetAppPrinters().UpdateDefaultPrinter();
    return true;
  };
  slots.freePrinters = [] {
    GetAppPrinters().Free();
    return true;
  };
  slots.openDocument = [this](const KwString& path, bool /*visible*/) -> CTrHoundDoc* {
    return m_doc->OpenProjectFile(path) == 1 ? m_doc.get() : nullptr;
  };
  slots.openOrImport = [this](const std::vector<KwString>& paths) {
    for (const KwString& path : paths)
      if (!path.empty()) m_app.OpenDocumentFile(path.c_str());
    return true;
  };
  CMainFrameSlots& frame = CMainFrame::Slots();
  frame.createView = [this](wxWindow* parent, int index) { return CreateView(parent, index); };
  frame.createLayerPanel = [this](wxWindow* parent) -> wxWindow* {
    LtServices services;
    services.document = std::make_shared<DocLayerAccess>(*m_doc);
    auto commands = std::make_shared<LtTreeCommandHandler>(
        MakeDocTreeHost(*m_doc, [this] { return GetActiveMapView(); }, parent));
    services.commands = commands;
    m_layers = CreateLayersBar(parent, services);
    commands->Attach(&m_layers->Model());
    m_layers->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
      if (e.GetEventObject() == m_layers) m_layers = nullptr;
      e.Skip();
    });
    return m_layers;
  };
  // The index map commands act on the active view's index map.
  InstallIndexMapConfig([this] { return ActiveIndexMap(*this); });
  RegisterDocCommandHandler(u"IndexMapShow", [this](CTrHoundDoc&, DocCommandCall& call) {
    if (IndexMapWnd* map = ActiveIndexMap(*this)) map->Show(call.value);
    return 1;
  });
  for (const auto& [entry, size] : {std::pair{u"IndexMapSmall", 0}, std::pair{u"IndexMapLarge", 1}})
    RegisterDocCommandHandler(entry, [this, size = size](CTrHoundDoc&, DocCommandCall&) {
      KwWriteProfileInt(u"IndexMap", u"Size", size);
      if (IndexMapWnd* map = ActiveIndexMap(*this)) map->Show(1);
      return 1;
    });
  frame.activeDoc = [this] { return m_doc.get(); };
  frame.activeView = [this] { return GetActiveMapView(); };
  frame.hasProject = [this] { return m_doc->GetMgr() != nullptr; };
  frame.openOrImport = [this](const std::vector<KwString>& paths) {
    for (const KwString& path : paths)
      if (!path.empty()) m_app.OpenDocumentFile(path.c_str());
  };
  frame.setViewScale = [this](double scale) {
    if (CTrHoundView* v = GetActiveMapView()) {
      v->SetScale(scale, false, 1);
      m_doc->RedrawViews(0);
    }
  };
  frame.mouseToolActive = [] { return KwTrack::GetActive() != nullptr; };
}

wxWindow* TrHoundDocTemplate::CreateView(wxWindow* parent, int index) {
  TrHoundViewWnd* window = CreateMapViewWindow(parent, *m_doc);
  m_views[index == 0 ? 0 : 1] = window;
  CTrHoundView* view = &window->View();
  // The view that last had the focus is the active one.
  window->Bind(wxEVT_SET_FOCUS, [this, view](wxFocusEvent& e) {
    m_active = view;
    // In the split window the status bar names the view that became active.
    if (IsSplit()) SetPaneText(6, view->IsMainView() ? u"メインビュー" : u"サブビュー");
    e.Skip();
  });
  window->Bind(wxEVT_DESTROY, [this, window, view](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == window) {
      for (TrHoundViewWnd*& w : m_views)
        if (w == window) w = nullptr;
      if (m_active == view) m_active = nullptr;
    }
    e.Skip();
  });
  // A view made after the start (the split's second pane) is set up at once.
  if (m_frame) window->CallAfter([view] { view->OnInitialUpdate(); });
  return window;
}

void TrHoundDocTemplate::AttachFrame(CMainFrame* frame) {
  m_frame = frame;
  m_doc->OnNewDocument();
  for (TrHoundViewWnd* window : m_views)
    if (window) window->View().OnInitialUpdate();
  KwCommandRouter& router = frame->Router();
  router.Set(KwCommandRouter::kDocument, &m_docCommands);
  router.Set(KwCommandRouter::kView, &m_viewCommands);
  frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    // A modified project is offered for saving; Cancel keeps the program open.
    if (e.CanVeto() && !m_doc->SaveModified()) {
      e.Veto();
      return;
    }
    e.Skip();
  });
  frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& e) {
    // The frame's own part is already gone when its window is destroyed: only forget it (its
    // router goes with it).
    if (e.GetEventObject() == frame) m_frame = nullptr;
    e.Skip();
  });
}

void TrHoundDocTemplate::TitleChanged(const KwString& title) {
  if (m_frame) m_frame->SetTitle(wxString::FromUTF8(KwUtf16ToUtf8(title)) + " - TrHound2");
}

void TrHoundDocTemplate::RebuildLayerTree() {
  if (m_layers) m_layers->BuildTree(m_doc->GetMgr());
}

void TrHoundDocTemplate::RefreshLayers() {
  if (m_layers) m_layers->RefreshLayers();
}

void TrHoundDocTemplate::AddTileLinkItem(int32_t value) {
  if (m_layers) m_layers->AddTileLinkItem(value);
}

void TrHoundDocTemplate::AddToRecentFiles(const KwString& path) { m_app.AddToRecentFileList(path); }

bool TrHoundDocTemplate::SetSplit(bool on) {
  if (m_frame && m_frame->GetSplitter()) m_frame->GetSplitter()->SetSplit(on ? 1 : 0);
  return IsSplit();
}

bool TrHoundDocTemplate::IsSplit() {
  return m_frame && m_frame->GetSplitter() && m_frame->GetSplitter()->GetColumnCount() > 1;
}

void TrHoundDocTemplate::SetPaneText(int32_t pane, const KwString& text) {
  if (m_frame) m_frame->SetPaneTextEx(pane, text.c_str());
}

CTrHoundView* TrHoundDocTemplate::GetActiveMapView() {
  if (m_active) return m_active;
  return m_views[0] ? &m_views[0]->View() : nullptr;
}

bool TrHoundDocTemplate::GetPlacement(DocFramePlacement& out) {
  if (!m_frame) return false;
  const wxRect r = m_frame->GetRect();
  out.rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  out.showState = m_frame->IsMaximized() ? 1 : m_frame->IsIconized() ? 2 : 0;
  return true;
}

void TrHoundDocTemplate::SetPlacement(const DocFramePlacement& placement) {
  if (!m_frame) return;
  if (placement.showState == 1) {
    if (m_frame->IsShown()) m_frame->Maximize();
  } else if (placement.showState == 2) {
    if (m_frame->IsShown()) m_frame->Iconize();
  } else {
    if (m_frame->IsMaximized()) m_frame->Maximize(false);
    const RECT& r = placement.rect;
    m_frame->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}


bool TrHoundDocTemplate::IsIndexMapShown() {
  IndexMapWnd* map = ActiveIndexMap(*this);
  return map && map->IsExpanded();
}

int32_t TrHoundDocTemplate::IndexMapSize() { return IsIndexMapLarge() ? 1 : 0; }

bool TrHoundDocTemplate::IsLayersPanelShown() { return m_frame && m_frame->IsLayersBarShown(); }

void TrHoundDocTemplate::ShowLayersPanel(bool show) {
  if (m_frame) m_frame->ShowLayersBar(show);
}

void TrHoundDocTemplate::ShowCommandPopup(const std::vector<DocMenuItem>& items, uint32_t id) {
  if (!m_frame) return;
  auto* menu = new wxMenu;
  for (const DocMenuItem& item : items) {
    // The toolkit shows one scrolling column: the column breaks stay in the item list only.
    if (item.id == 0) {
      menu->AppendSeparator();
    } else {
      const wxString text = wxString::FromUTF8(KwUtf16ToUtf8(item.text));
      wxMenuItem* added = item.checked ? menu->AppendCheckItem(KwMenuIdOf(item.id), text)
                                       : menu->Append(KwMenuIdOf(item.id), text);
      if (item.checked) added->Check(true);
      if (item.disabled) added->Enable(false);
    }
  }
  // Under the ribbon button that asked for it, when one is showing; else at the pointer.
  POINT at = KwCursorPos();
  if (wxRibbonButtonBar* bar = FindShownRibbonButtonBar(m_frame->Ribbon(), int(id))) {
    const wxRect r = bar->GetItemRect(int(id));
    if (r.width > 0) {
      const wxPoint p = bar->ClientToScreen(r.GetBottomLeft());
      at = POINT{p.x, p.y + 1};
    }
  }
  auto* popup = new KwPopupMenuWnd;
  popup->Show(m_frame, at, menu);
}

RECT TrHoundDocTemplate::VirtualScreen() {
  wxRect all;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) all.Union(wxDisplay(i).GetGeometry());
  return RECT{all.x, all.y, all.x + all.width - 1, all.y + all.height - 1};
}
