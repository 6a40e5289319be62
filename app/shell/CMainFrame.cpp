#include "app/shell/CMainFrame.h"

#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/fs_mem.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/xrc/xh_ribbon.h>
#include <wx/xrc/xh_bmp.h>
#include <wx/xrc/xmlres.h>
#include <wx/app.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/shell/AppCommands.h"
#include "app/shell/AppHelp.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainProgress.h"
#include "app/shell/CTrHound2App.h"
#include "app/shell/CTrSplitterWnd.h"
#include "app/shell/RibbonCustomize.h"
#include "app/shell/RibbonXmlCheck.h"
#include "app/shell/SysEnv.h"
#include "app/shell/UpdateCheck.h"
#include "app/shell/VltRegistry.h"
#include "app/shell/VltStatusBar.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "foundation/KwRecentFileList.h"
#include "foundation/KwResourceModules.h"
#include "platform/Runtime.h"
#include "resources/ribbon/TrhCommands.h"
#include "ui/base/wx/KwWxCommands.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/KwDockingBar.h"
#include "ui/controls/wx/KwBackstageView.h"
#include "app/shell/AppInfoDialogs.h"
#include "ui/controls/wx/KwDockingBarWnd.h"
#include "ui/controls/wx/KwPopupMenuWnd.h"
#include "ui/controls/wx/KwQuickAccessBar.h"
#include "ui/dialogs/CMonitors.h"
#include "ui/dialogs/KwTaskbarProgress.h"
#include "xml/KwRegistry.h"

namespace {

std::atomic<CMainFrame*> g_mainFrame{nullptr};

wxDEFINE_EVENT(TRH_EVT_UPDATE_CHECK, wxThreadEvent);

constexpr char16_t kWorkspaceKey[] = u"Workspace\\MainFrame";
constexpr char16_t kPerspectiveValue[] = u"AuiPerspective";
constexpr char kLayerPaneName[] = "LayerTree";
constexpr char kRibbonPaneName[] = "Ribbon";
constexpr char kToolBarPaneName[] = "ToolBar";
// Window ids are kept below 32767 here, so of the frame's bars only the layer pane keeps its
// number; the others take the toolkit's own.
constexpr int kLayerPaneId = 129;

// Framework help commands.
constexpr uint32_t kIdHelpFinder = 57667;
constexpr uint32_t kIdContextHelp = 57669;
constexpr uint32_t kIdHelp = 57670;
constexpr uint32_t kIdDefaultHelp = 57671;
constexpr uint32_t kIdExit = 40105;

wxString Wx(const char* utf8) { return wxString::FromUTF8(utf8); }

// ---- generated icons

wxColour TabColour(const char* tab) {
  size_t count = 0;
  const char* const* tabs = TrhRibbonTabs(count);
  size_t index = 0;
  for (size_t i = 0; i < count; ++i)
    if (std::string(tabs[i]) == tab) index = i;
  // Evenly spread hues, soft enough for dark text-free squares.
  const double hue = static_cast<double>(index) / static_cast<double>(std::max<size_t>(count, 1));
  wxImage::HSVValue hsv(hue, 0.55, 0.80);
  const wxImage::RGBValue rgb = wxImage::HSVtoRGB(hsv);
  return wxColour(rgb.red, rgb.green, rgb.blue);
}

wxImage DrawCommandIcon(const TrhCommandRow& row, int size) {
  wxBitmap bitmap(size, size, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(250, 250, 250)));
    dc.Clear();
    dc.SetPen(wxPen(TabColour(row.tab).ChangeLightness(70)));
    dc.SetBrush(wxBrush(TabColour(row.tab)));
    dc.DrawRoundedRectangle(1, 1, size - 2, size - 2, size / 6.0);
    wxString label = Wx(row.label);
    if (!label.empty()) {
      const wxString first = label.Left(1);
      wxFont font(wxFontInfo(size * 9 / 16).Bold());
      dc.SetFont(font);
      dc.SetTextForeground(*wxWHITE);
      const wxSize extent = dc.GetTextExtent(first);
      dc.DrawText(first, (size - extent.x) / 2, (size - extent.y) / 2);
    }
  }
  return bitmap.ConvertToImage();
}

void RegisterCommandIcons() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxFileSystem::AddHandler(new wxMemoryFSHandler);
  size_t count = 0;
  const TrhCommandRow* rows = TrhCommandRows(count);
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].kind == TrhCommandKind::kHidden) continue;
    const wxString name = wxString::Format("trh_cmd_%u", rows[i].id);
    wxMemoryFSHandler::AddFile(name + ".png", DrawCommandIcon(rows[i], 32), wxBITMAP_TYPE_PNG);
    wxMemoryFSHandler::AddFile(name + "_s.png", DrawCommandIcon(rows[i], 16), wxBITMAP_TYPE_PNG);
  }
}

wxBitmap CommandIcon(uint32_t id, bool small) {
  wxLogNull quiet;
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> file(fs.OpenFile(wxString::Format("memory:trh_cmd_%u%s.png", id, small ? "_s" : "")));
  if (!file) return wxNullBitmap;
  wxImage image(*file->GetStream(), wxBITMAP_TYPE_PNG);
  return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

// ---- accelerators

bool ParseAccelerator(const std::string& key, int& flags, std::vector<int>& codes) {
  flags = wxACCEL_NORMAL;
  std::string rest = key;
  if (rest.rfind("Ctrl+", 0) == 0) {
    flags |= wxACCEL_CTRL;
    rest = rest.substr(5);
  }
  if (rest.rfind("Shift+", 0) == 0) {
    flags |= wxACCEL_SHIFT;
    rest = rest.substr(6);
  }
  codes.clear();
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    codes.push_back(std::toupper(static_cast<unsigned char>(rest[0])));
  } else if (rest.size() >= 2 && rest[0] == 'F' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
    codes.push_back(WXK_F1 + std::stoi(rest.substr(1)) - 1);
  } else if (rest.size() == 4 && rest.rfind("Num", 0) == 0 && std::isdigit(static_cast<unsigned char>(rest[3]))) {
    const int digit = rest[3] - '0';
    codes.push_back(WXK_NUMPAD0 + digit);
    // With Num Lock off the keypad sends its navigation keys.
    static const int kNavigation[] = {WXK_NUMPAD_INSERT, WXK_NUMPAD_END,  WXK_NUMPAD_DOWN,  WXK_NUMPAD_PAGEDOWN,
                                      WXK_NUMPAD_LEFT,   WXK_NUMPAD_BEGIN, WXK_NUMPAD_RIGHT, WXK_NUMPAD_HOME,
                                      WXK_NUMPAD_UP,     WXK_NUMPAD_PAGEUP};
    codes.push_back(kNavigation[digit]);
  }
  return !codes.empty();
}

// ---- drops

class FrameDropTarget : public wxFileDropTarget {
 public:
  explicit FrameDropTarget(CMainFrame* frame) : m_frame(frame) {}
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override {
    std::vector<KwString> files;
    for (const wxString& name : names) files.push_back(KwFromWx(name));
    m_frame->OnDropFiles(files, m_frame->ClientToScreen(wxPoint(x, y)));
    return true;
  }

 private:
  CMainFrame* m_frame;
};

wxWindow* Placeholder(wxWindow* parent, const wxString& text, const wxColour& background) {
  auto* panel = new wxPanel(parent, wxID_ANY);
  panel->SetBackgroundColour(background);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* label = new wxStaticText(panel, wxID_ANY, text);
  label->SetForegroundColour(wxColour(128, 128, 128));
  sizer->AddStretchSpacer();
  sizer->Add(label, 0, wxALIGN_CENTER);
  sizer->AddStretchSpacer();
  panel->SetSizer(sizer);
  return panel;
}

std::string ReadFileBytes(const KwString& path) {
  std::ifstream in(KwUtf16ToUtf8(path), std::ios::binary);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The name of the wxRibbonBar object of an XRC document (empty when it has none).
std::string RibbonBarName(const std::string& xrc) {
  const size_t bar = xrc.find("\"wxRibbonBar\"");
  if (bar == std::string::npos) return {};
  const size_t open = xrc.rfind('<', bar);
  const size_t close = xrc.find('>', bar);
  if (open == std::string::npos || close == std::string::npos) return {};
  const std::string tag = xrc.substr(open, close - open);
  const size_t name = tag.find("name=\"");
  if (name == std::string::npos) return {};
  const size_t end = tag.find('"', name + 6);
  return end == std::string::npos ? std::string() : tag.substr(name + 6, end - name - 6);
}

constexpr char16_t kHiddenCategoriesValue[] = u"HiddenCategories";
constexpr char16_t kQuickAccessValue[] = u"QuickAccess";

std::vector<uint32_t> ParseIdList(const KwString& text) {
  std::vector<uint32_t> ids;
  uint64_t value = 0;
  bool any = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char16_t c = i < text.size() ? text[i] : u',';
    if (c >= u'0' && c <= u'9') {
      value = value * 10 + static_cast<uint64_t>(c - u'0');
      any = value <= 0xFFFFFFFFu;
      if (!any) value = 0x100000000u;
    } else {
      if (any) ids.push_back(static_cast<uint32_t>(value));
      value = 0;
      any = false;
    }
  }
  return ids;
}

KwString IdListText(const std::vector<uint32_t>& ids) {
  KwString text;
  for (uint32_t id : ids) {
    if (!text.empty()) text += u',';
    text += KwUtf8ToUtf16(std::to_string(id));
  }
  return text;
}

}  // namespace

// ---- slots and free functions

CMainFrameSlots& CMainFrame::Slots() {
  static CMainFrameSlots slots;
  return slots;
}

CMainFrame* GetMainFrame() { return g_mainFrame.load(); }

CTrHoundDoc* GetActiveDoc() {
  const auto& slot = CMainFrame::Slots().activeDoc;
  return GetMainFrame() && slot ? slot() : nullptr;
}

CTrHoundView* GetActiveMapView() {
  const auto& slot = CMainFrame::Slots().activeView;
  return GetMainFrame() && slot ? slot() : nullptr;
}

void CMainFrame::PostUpdateCheckResult(int wParam, int64_t lParam) {
  CMainFrame* frame = g_mainFrame.load();
  if (!frame) return;
  auto* event = new wxThreadEvent(TRH_EVT_UPDATE_CHECK);
  event->SetInt(wParam);
  event->SetExtraLong(static_cast<long>(lParam));
  wxQueueEvent(frame, event);
}

// ---- construction

CMainFrame::CMainFrame() : CMainFrame(CMainFrameOptions{}) {}

CMainFrame::CMainFrame(const CMainFrameOptions& options) : m_app(options.app), m_redrawTimer(this, kIdRedrawTimer) {
  const KwSysEnvUi ui = ApplySysEnvUiSettings();
  LoadWorkspace(options);
  m_showTooltips = KwGetProfileInt(u"AppEnv", u"ShowTooltips", 1) != 0;
  Create(nullptr, wxID_ANY, wxString::FromUTF8("TrHound2"), wxDefaultPosition, wxSize(1280, 860),
         wxDEFAULT_FRAME_STYLE);
  ApplyPlacement();
  if (ui.hoverTime > 0) wxToolTip::SetDelay(ui.hoverTime);
  m_aui.SetManagedWindow(this);
  KwSetDockingBarSettings({ui.dockBarMinWidth, ui.dockBarMinHeight, ui.paneButtons});
  KwBindDockingPaneMenu(m_aui);
  m_panes = std::make_unique<PaneProgress>(static_cast<PaneProgressHost&>(*this));
  SetPaneProgress(m_panes.get());
  g_mainFrame = this;

  // The ribbon is always made, so that switching it on later needs no rebuild; the setting
  // only decides whether it shows.
  const bool ribbonMade = CreateRibbon(options);
  const bool ribbon = ribbonMade && KwGetProfileInt(u"MainFrame", u"RibbonBar", 1) != 0;
  CreateMenuBar();
  CreateToolBar();
  CreateStatusPanes();
  CreateLayerPane();
  m_splitter = new CTrSplitterWnd(this, [](wxWindow* parent, int index) -> wxWindow* {
    const auto& create = Slots().createView;
    if (wxWindow* view = create ? create(parent, index) : nullptr) return view;
    return Placeholder(parent, index == 0 ? wxString::FromUTF8("地図ビュー") : wxString::FromUTF8("サブビュー"), *wxWHITE);
  });
  m_aui.AddPane(m_splitter, wxAuiPaneInfo().Name("MapViews").CenterPane().PaneBorder(false));
  CreateQuickAccessBar();
  RestoreLayout();
  RestoreHiddenCategories();
  if (ribbonMade && !ribbon) {
    m_aui.GetPane(m_ribbon).Hide();
    if (m_quickAccess) m_aui.GetPane(m_quickAccess).Hide();
  }
  m_aui.GetPane(kToolBarPaneName).Show(KwGetProfileInt(u"MainFrame", u"ToolBar", 0) != 0);
  // Without a ribbon the menu bar carries the commands, whatever the setting says.
  ApplyMenuBar(!ribbon || KwGetProfileInt(u"MainFrame", u"MenuBar", 0) != 0);

  m_taskbar = std::make_unique<KwTaskbarProgress>();
  m_taskbar->Create(KwWindowRef{this, [this] { return g_mainFrame.load() == this; }});

  SetUpCommands();
  SetUpAccelerators();
  CreateBackstage();
  SetDropTarget(new FrameDropTarget(this));
  ProgramWindowActiveHook() = [] { return wxGetActiveWindow() != nullptr || wxTheApp->IsActive(); };

  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
  Bind(TRH_EVT_UPDATE_CHECK, [this](wxThreadEvent& e) { OnUpdateCheckResult(e.GetInt(), e.GetExtraLong()); });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    m_redrawTimer.Stop();
    OnUpdateCheckResult(0, 1);
  }, kIdRedrawTimer);
  // The wait animation's frames are drawn here, on the main thread, as its thread advances them.
  m_waitTimer.SetOwner(this, wxID_ANY);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_panes->PollWaitSources(); }, m_waitTimer.GetId());
  m_waitTimer.Start(std::max(20, KwGetProfileInt(u"VltStatusBar", u"WaitProgInterval", 100)));
  m_aui.Update();
}

CMainFrame::~CMainFrame() {
  // The update-check thread reports to this window: it ends before the window does.
  StopUpdateCheckThread();
  m_waitTimer.Stop();
  m_redrawTimer.Stop();
  if (GetPaneProgress() == m_panes.get()) SetPaneProgress(nullptr);
  CMainFrame* self = this;
  g_mainFrame.compare_exchange_strong(self, nullptr);
  ProgramWindowActiveHook() = nullptr;
  m_router.Set(KwCommandRouter::kFrame, nullptr);
  m_router.Set(KwCommandRouter::kApplication, nullptr);
  m_aui.UnInit();
}

void CMainFrame::LoadWorkspace(const CMainFrameOptions& options) {
  m_workspacePath = options.workspacePath;
  if (m_workspacePath.empty() && m_app) m_workspacePath = m_app->GetDataFolder() + m_app->GetBaseName() + u".wks";
  const int resetWks = KwGetProfileInt(u"MainFrame", u"ResetWks", 0);
  KwWriteProfileInt(u"MainFrame", u"ResetWks", 0);
  const bool shiftCtrl = options.shiftAndControl >= 0 ? options.shiftAndControl != 0
                                                      : wxGetKeyState(WXK_SHIFT) && wxGetKeyState(WXK_CONTROL);
  m_workspaceReset = DecideWorkspaceReset(resetWks, KwGetProfileInt(u"MainFrame", u"WksSerial", 0), shiftCtrl);
  KwRegKey& root = KwRegRoot();
  const auto loadBuiltIn = [&root] {
    root.Clear();
    root.SetRevision(1);
    Runtime* runtime = Runtime::Current();
    KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
    std::unique_ptr<CFile> file = modules ? modules->OpenResource(u"StdWks", u"WorkSpace-CPZ") : nullptr;
    if (!file) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(file->GetLength(), 1u << 20)));
    bytes.resize(file->Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    root.LoadXmlBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  };
  if (m_workspaceReset != 0) {
    // Without a saved copy the system project already is the built-in one: nothing to reset,
    // and nothing is written on a first start.
    if (Slots().resetSystemProject) {
      Slots().resetSystemProject();
    } else if (m_app) {
      const KwString saved = m_app->GetDataFolder() + m_app->GetBaseName() + m_app->GetDocExtension();
      if (KwFileExists(saved)) m_app->LoadSystemProject(1);
    }
    if (m_workspaceReset <= 1) loadBuiltIn();
    else root.Clear();
    return;
  }
  root.Clear();
  if (m_workspacePath.empty() || !root.LoadXmlFile(m_workspacePath)) loadBuiltIn();
}

void CMainFrame::ApplyPlacement() {
  const KwWindowPlacement p = KwWindowPlacement::Read(u"MainFrame");
  RECT screen{};
  GetVirtualScreenRect(screen);
  if (AcceptFramePlacement(p, screen)) SetSize(p.x, p.y, p.width, p.height);
  if (p.zoom == 1) Maximize(true);
}

// ---- ribbon

bool CMainFrame::LoadRibbonXrc(const std::string& xrc, const std::string& barName) {
  if (barName.empty()) return false;
  RegisterCommandIcons();
  wxLogNull quiet;
  wxXmlResource resources(wxXRC_NO_SUBCLASSING | wxXRC_NO_RELOADING);
  resources.AddHandler(new wxRibbonXmlHandler);
  resources.AddHandler(new wxBitmapXmlHandler);
  static int serial = 0;
  const wxString name = wxString::Format("trh_ribbon_%d.xrc", ++serial);
  wxMemoryFSHandler::AddFile(name, xrc.data(), xrc.size());
  wxRibbonBar* bar = nullptr;
  if (resources.Load("memory:" + name))
    bar = dynamic_cast<wxRibbonBar*>(resources.LoadObject(this, wxString::FromUTF8(barName), "wxRibbonBar"));
  wxMemoryFSHandler::RemoveFile(name);
  if (!bar) return false;
  if (bar->GetPageCount() == 0) {
    bar->Destroy();
    return false;
  }
  m_ribbon = bar;
  return true;
}

bool CMainFrame::CreateRibbon(const CMainFrameOptions& options) {
  KwString path = options.ribbonXmlPath;
  if (path.empty()) KwGetProfileSiblingPath(path, u"ribbon", u".xml");
  const std::string text = path.empty() ? std::string() : ReadFileBytes(path);
  if (!text.empty()) {
    KwString why;
    if (CheckRibbonXml(reinterpret_cast<const uint8_t*>(text.data()), text.size(), why) &&
        LoadRibbonXrc(text, RibbonBarName(text))) {
      m_ribbonFromOverride = true;
    } else {
      KwLogWriteLine("ribbon.xml not used: " + KwUtf16ToUtf8(why.empty() ? KwString(u"the ribbon could not be built") : why));
    }
  }
  if (!m_ribbon) {
    const std::string builtIn = TrhBuiltInRibbonXrc();
    if (!LoadRibbonXrc(builtIn, RibbonBarName(builtIn))) {
      KwLogWriteLine("the built-in ribbon could not be built; the menu bar stands in");
      return false;
    }
  }
  AdjustRibbonButtons();
  // The accent colour of the settings tints the ribbon.
  const COLORREF accent = KwGetProfileColor(u"MainFrame", u"CCA", RGB(180, 220, 230));
  const wxColour primary(GetRValue(accent), GetGValue(accent), GetBValue(accent));
  m_ribbon->GetArtProvider()->SetColourScheme(primary.ChangeLightness(115), primary, primary.ChangeLightness(60));
  m_ribbon->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, &CMainFrame::OnRibbonDropdown, this);
  m_ribbon->Realise();
  m_aui.AddPane(m_ribbon, wxAuiPaneInfo()
                              .Name(kRibbonPaneName)
                              .Top()
                              .Layer(10)
                              .CaptionVisible(false)
                              .PaneBorder(false)
                              .Floatable(false)
                              .Movable(false)
                              .Dockable(false)
                              .CloseButton(false)
                              .MinSize(-1, m_ribbon->GetBestSize().y)
                              .BestSize(-1, m_ribbon->GetBestSize().y)
                              .DockFixed(true));
  return true;
}

// XRC knows plain and hybrid buttons only: the table's toggle buttons are made again as
// toggles, and with tooltips switched off every known button loses its tooltip.
void CMainFrame::AdjustRibbonButtons() {
  for (size_t p = 0; p < m_ribbon->GetPageCount(); ++p) {
    wxRibbonPage* page = m_ribbon->GetPage(static_cast<int>(p));
    for (wxWindow* panelWindow : page->GetChildren()) {
      for (wxWindow* child : panelWindow->GetChildren()) {
        auto* bar = dynamic_cast<wxRibbonButtonBar*>(child);
        if (!bar) continue;
        bool changed = false;
        for (size_t i = 0; i < bar->GetButtonCount(); ++i) {
          const int id = bar->GetItemId(bar->GetItem(i));
          const TrhCommandRow* row = TrhFindCommand(static_cast<uint32_t>(id));
          if (!row || (row->kind != TrhCommandKind::kToggle && m_showTooltips)) continue;
          const wxRibbonButtonKind kind = row->kind == TrhCommandKind::kToggle   ? wxRIBBON_BUTTON_TOGGLE
                                          : row->kind == TrhCommandKind::kDropdown ? wxRIBBON_BUTTON_HYBRID
                                                                                   : wxRIBBON_BUTTON_NORMAL;
          const wxString help = m_showTooltips ? wxString::FromUTF8(row->tip) : wxString();
          bar->DeleteButton(id);
          bar->InsertButton(i, id, Wx(row->label), CommandIcon(row->id, false), CommandIcon(row->id, true),
                            wxNullBitmap, wxNullBitmap, kind, help);
          changed = true;
        }
        if (changed) bar->Realize();
      }
    }
  }
}

void CMainFrame::OnRibbonDropdown(wxRibbonButtonBarEvent& event) {
  const int id = event.GetId();
  if (id == ID_FILE_MRU_FIRST) {
    wxMenu menu;
    FillRecentMenu(&menu);
    event.PopupMenu(&menu);
    return;
  }
  // The other popup buttons build their popup in their own command.
  m_router.Route(static_cast<uint32_t>(id));
}

// ---- bars

void CMainFrame::CreateMenuBar() {
  auto* bar = new wxMenuBar();
  size_t tabCount = 0;
  const char* const* tabs = TrhRibbonTabs(tabCount);
  size_t count = 0;
  const TrhCommandRow* rows = TrhCommandRows(count);
  for (size_t t = 0; t < tabCount; ++t) {
    auto* menu = new wxMenu();
    std::string panel;
    for (size_t i = 0; i < count; ++i) {
      const TrhCommandRow& row = rows[i];
      if (row.kind == TrhCommandKind::kHidden || std::string(row.tab) != tabs[t]) continue;
      if (!panel.empty() && panel != row.panel) menu->AppendSeparator();
      panel = row.panel;
      const wxString help = m_showTooltips ? KwToWx(CommandStatusMessage(*GetCommandPrompt(row.id, {}), true)) : wxString();
      if (row.id == ID_FILE_MRU_FIRST) {
        m_recentMenu = new wxMenu();
        menu->AppendSubMenu(m_recentMenu, Wx(row.label), help);
        continue;
      }
      wxString label = Wx(row.label);
      if (*row.key) label += "\t" + Wx(row.key);
      menu->Append(KwMenuIdOf(row.id), label, help,
                   row.kind == TrhCommandKind::kToggle ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    bar->Append(menu, Wx(tabs[t]));
  }
  SetMenuBar(bar);
  Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
    event.Skip();
    if (m_recentMenu && event.GetMenu() == m_recentMenu) FillRecentMenu(m_recentMenu);
  });
}

void CMainFrame::FillRecentMenu(wxMenu* menu) {
  while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
  KwRecentFileList* list = m_app ? m_app->RecentFileList() : nullptr;
  int shown = 0;
  for (int i = 0; list && i < list->GetSize() && i <= ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST; ++i) {
    if ((*list)[i].empty()) continue;
    menu->Append(KwMenuIdOf(ID_FILE_MRU_FIRST + i), wxString::Format("&%d %s", i + 1, KwToWx((*list)[i])));
    ++shown;
  }
  if (shown == 0) menu->Append(wxID_ANY, wxString::FromUTF8("(なし)"))->Enable(false);
}

void CMainFrame::CreateToolBar() {
  auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
  RegisterCommandIcons();
  for (uint32_t id : {57600u, 57601u, 57603u, 41005u}) {
    const TrhCommandRow* row = TrhFindCommand(id);
    if (!row) continue;
    bar->AddTool(static_cast<int>(id), Wx(row->label), CommandIcon(id, true), m_showTooltips ? Wx(row->tip) : wxString());
  }
  bar->Realize();
  m_aui.AddPane(bar, wxAuiPaneInfo().Name(kToolBarPaneName).ToolbarPane().Top().Row(1).Hide());
}

void CMainFrame::CreateStatusPanes() {
  m_statusBar = new VltStatusBar(this);
  SetStatusBar(m_statusBar);
  const int c = std::max(1, m_statusBar->GetCharWidth());
  const int widths[VltStatusBar::kPaneCount] = {-1, 24 * c, 28 * c, 12 * c, 8 * c, 8 * c};
  m_paneWidths.assign(widths, widths + VltStatusBar::kPaneCount);
  m_paneMadeWidths = m_paneWidths;
  m_statusBar->SetStatusWidths(VltStatusBar::kPaneCount, widths);
  for (int i = 1; i < VltStatusBar::kPaneCount; ++i) m_statusBar->SetStatusText(wxString(), i);
  m_statusBar->LoadImages();
  const COLORREF statusColour = KwGetProfileColor(u"MainFrame", u"CCS", RGB(120, 220, 220));
  m_statusBar->SetBackgroundColour(wxColour(GetRValue(statusColour), GetGValue(statusColour), GetBValue(statusColour)));
  SetStatusBarPane(0);
}

void CMainFrame::CreateLayerPane() {
  const auto& create = Slots().createLayerPanel;
  m_layerPane = create ? create(this) : nullptr;
  auto* bar = dynamic_cast<KwDockingBarWnd*>(m_layerPane);
  if (!m_layerPane) {
    // Until the layer panel is there, an empty docking bar holds its place.
    bar = new KwDockingBarWnd(this, wxSize(200, 200), kLayerPaneId);
    bar->SetBackgroundColour(wxColour(252, 252, 252));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(Placeholder(bar, wxString::FromUTF8("レイヤーツリー"), wxColour(252, 252, 252)), 1, wxEXPAND);
    bar->SetSizer(sizer);
    m_layerPane = bar;
  }
  m_layerPane->SetId(kLayerPaneId);
  const wxString caption = wxString::FromUTF8("レイヤーツリー");
  wxAuiPaneInfo info = bar ? bar->PaneInfo(kLayerPaneName, caption)
                           : wxAuiPaneInfo()
                                 .Name(kLayerPaneName)
                                 .Caption(caption)
                                 .BestSize(200, 200)
                                 .MinSize(KwDockingBarMinWidth(), KwDockingBarMinHeight());
  m_aui.AddPane(m_layerPane, info.Left().Layer(1).LeftDockable(true).RightDockable(true).TopDockable(false).BottomDockable(false));
}

void CMainFrame::CreateQuickAccessBar() {
  if (!m_ribbon) return;
  m_quickAccess = new KwQuickAccessBar(this, m_router);
  std::vector<uint32_t> commands = {57603u, 42201u, 42202u};
  {
    VltRegistry registry(true);
    KwString text;
    if (registry.Open(kWorkspaceKey) && registry.ReadString(kQuickAccessValue, text)) commands = ParseIdList(text);
  }
  FillQuickAccess(commands);
  // Customising starts from the bar's own context menu, on its page of the sheet.
  m_quickAccess->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    wxMenu menu;
    const int item = wxWindow::NewControlId();
    menu.Append(item, wxString::FromUTF8("クイック アクセス ツール バーのユーザー設定(&C)..."));
    menu.Bind(wxEVT_MENU, [this](wxCommandEvent&) { CallAfter([this] { OpenRibbonCustomizeSheet(this, 0); }); }, item);
    m_quickAccess->PopupMenu(&menu);
  });
  m_aui.AddPane(m_quickAccess, wxAuiPaneInfo()
                                   .Name("QuickAccess")
                                   .ToolbarPane()
                                   .Top()
                                   .Layer(11)
                                   .CaptionVisible(false)
                                   .Gripper(false)
                                   .Floatable(false)
                                   .Movable(false)
                                   .Dockable(false)
                                   .DockFixed(true));
}

void CMainFrame::CreateBackstage() {
  if (!m_ribbon) return;
  m_backstage = new KwBackstageView(this, m_router);
  // The "ファイル" page: the recent files; a click opens one.
  const int recent = m_backstage->AddPage(u"ファイル");
  auto* page = new wxPanel(m_backstage->PageParent(), wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  const TrhCommandRow* recentRow = TrhFindCommand(ID_FILE_MRU_FIRST);
  sizer->Add(new wxStaticText(page, wxID_ANY, recentRow ? Wx(recentRow->label) : wxString()), 0, wxALL, 8);
  m_recentList = new wxListBox(page, wxID_ANY);
  sizer->Add(m_recentList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  page->SetSizer(sizer);
  m_backstage->SetPage(recent, page);
  m_recentList->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& event) {
    const int index = event.GetSelection();
    if (index < 0) return;
    m_backstage->Close();
    m_router.Route(static_cast<uint32_t>(ID_FILE_MRU_FIRST + index));
  });
  // The information pages: the notices and links, and the snapshot keys.
  m_backstage->SetPage(m_backstage->AddPage(u"情報"), CreateBackstageInfoPage(m_backstage->PageParent()));
  m_backstage->SetPage(m_backstage->AddPage(u"キー操作"), CreateBackstageKeysPage(m_backstage->PageParent()));
  // The file panel's commands and the exit, in the table's order; the rest stays on the ribbon.
  size_t count = 0;
  const TrhCommandRow* rows = TrhCommandRows(count);
  const TrhCommandRow* fileRow = TrhFindCommand(57600);
  for (size_t i = 0; i < count; ++i) {
    const bool filePanel = fileRow && std::string(rows[i].tab) == fileRow->tab && std::string(rows[i].panel) == fileRow->panel;
    if ((filePanel && rows[i].id != ID_FILE_MRU_FIRST) || rows[i].id == kIdExit)
      m_backstage->AddCommand(KwUtf8ToUtf16(rows[i].label), rows[i].id);
  }
  // The recent-files button opens the backstage on that page; its arrow lists the files.
  m_ribbon->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, [this](wxRibbonButtonBarEvent& event) {
    if (event.GetId() == ID_FILE_MRU_FIRST) OpenBackstage();
    else event.Skip();
  });
}

void CMainFrame::FillRecentList() {
  if (!m_recentList) return;
  m_recentList->Clear();
  KwRecentFileList* list = m_app ? m_app->RecentFileList() : nullptr;
  for (int i = 0; list && i < list->GetSize() && i <= ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST; ++i)
    if (!(*list)[i].empty()) m_recentList->Append(KwToWx((*list)[i]));
}

void CMainFrame::OpenBackstage() {
  if (!m_backstage) return;
  FillRecentList();
  m_backstage->Open();
}

void CMainFrame::RestoreLayout() {
  VltRegistry registry(true);
  KwString perspective;
  if (registry.Open(kWorkspaceKey) && registry.ReadString(kPerspectiveValue, perspective) && !perspective.empty()) {
    // A layout saved by another build may name panes this one lacks: it is applied only when
    // every pane it names exists, else the built-in layout stays.
    if (m_aui.LoadPerspective(KwToWx(perspective), false)) {
      // The ribbon keeps its place and size whatever the layout said.
      if (m_ribbon) m_aui.GetPane(m_ribbon).Show().Top().Layer(10).DockFixed(true);
      m_aui.GetPane(m_splitter).Show();
      return;
    }
  }
  uint32_t dock = 4, width = 240;
  if (registry.Open(kWorkspaceKey)) {
    registry.ReadInt(u"LayerTreeDock", dock);
    registry.ReadInt(u"LayerTreeWidth", width);
  }
  wxAuiPaneInfo& pane = m_aui.GetPane(m_layerPane);
  pane.Direction(dock == 2 ? wxAUI_DOCK_RIGHT : wxAUI_DOCK_LEFT).BestSize(static_cast<int>(width), 200);
}

void CMainFrame::ShowLayersBar(bool show) {
  m_aui.GetPane(m_layerPane).Show(show);
  m_aui.Update();
}

bool CMainFrame::IsLayersBarShown() { return m_aui.GetPane(m_layerPane).IsShown(); }

void CMainFrame::ApplyMenuBar(bool on) {
  if (wxMenuBar* bar = GetMenuBar()) {
    bar->Show(on);
    SendSizeEvent();
  }
}

int CMainFrame::ShowMenuBar(int show) {
  wxMenuBar* bar = GetMenuBar();
  if (!bar || IsBeingDeleted()) return 0;
  const bool on = show < 0 ? !bar->IsShown() : show != 0;
  ApplyMenuBar(on);
  KwWriteProfileInt(u"MainFrame", u"MenuBar", on ? 1 : 0);
  return 1;
}

bool CMainFrame::IsMenuBarShown() const { return GetMenuBar() && GetMenuBar()->IsShown(); }

int CMainFrame::ShowRibbonBar(int show) {
  if (!m_ribbon || IsBeingDeleted()) return 0;
  wxAuiPaneInfo& pane = m_aui.GetPane(m_ribbon);
  const bool on = show < 0 ? !pane.IsShown() : show != 0;
  pane.Show(on);
  // The quick-access bar belongs to the ribbon.
  if (m_quickAccess) m_aui.GetPane(m_quickAccess).Show(on);
  if (on) m_ribbon->Realize();
  // As at start: without the ribbon the menu bar carries the commands, so the ribbon can always
  // be switched back on; with it, the menu bar follows its own setting again.
  ApplyMenuBar(!on || KwGetProfileInt(u"MainFrame", u"MenuBar", 0) != 0);
  // The client area is laid out now, not at the next size event.
  m_aui.Update();
  KwWriteProfileInt(u"MainFrame", u"RibbonBar", on ? 1 : 0);
  return 1;
}

bool CMainFrame::IsRibbonBarShown() { return m_ribbon && m_aui.GetPane(m_ribbon).IsShown(); }

int CMainFrame::ShowRibbonCategory(int index, int show) {
  if (!m_ribbon || IsBeingDeleted()) return 0;
  const int count = static_cast<int>(m_ribbon->GetPageCount());
  if (index < 0 || index >= count) return 0;
  const bool on = show < 0 ? !m_ribbon->IsPageShown(static_cast<size_t>(index)) : show != 0;
  if (!on && m_ribbon->GetActivePage() == index) {
    for (int step = 1; step <= count; ++step) {
      const int next = (index + step) % count;
      if (m_ribbon->IsPageShown(static_cast<size_t>(next))) {
        m_ribbon->SetActivePage(static_cast<size_t>(next));
        break;
      }
    }
  }
  m_ribbon->ShowPage(static_cast<size_t>(index), on);
  m_ribbon->Realize();
  m_ribbon->Refresh();
  return 1;
}


void CMainFrame::SaveHiddenCategories() {
  if (!m_ribbon) return;
  std::vector<uint32_t> hidden;
  for (size_t i = 0; i < m_ribbon->GetPageCount(); ++i)
    if (!m_ribbon->IsPageShown(i)) hidden.push_back(static_cast<uint32_t>(i));
  VltRegistry registry;
  if (registry.CreateKey(kWorkspaceKey)) registry.WriteString(kHiddenCategoriesValue, IdListText(hidden));
}

void CMainFrame::RestoreHiddenCategories() {
  if (!m_ribbon) return;
  VltRegistry registry(true);
  KwString text;
  if (!registry.Open(kWorkspaceKey) || !registry.ReadString(kHiddenCategoriesValue, text)) return;
  const std::vector<uint32_t> hidden = ParseIdList(text);
  // A ribbon with every category hidden could not be given back by the user: keep it whole.
  if (hidden.size() >= m_ribbon->GetPageCount()) return;
  for (uint32_t index : hidden)
    if (index < m_ribbon->GetPageCount()) ShowRibbonCategory(static_cast<int>(index), 0);
}

std::vector<uint32_t> CMainFrame::QuickAccessCommands() const {
  return m_quickAccess ? m_quickAccess->Commands() : std::vector<uint32_t>();
}

void CMainFrame::FillQuickAccess(const std::vector<uint32_t>& commands) {
  std::vector<KwQuickAccessItem> items;
  for (uint32_t id : commands) {
    const TrhCommandRow* row = TrhFindCommand(id);
    if (row) items.push_back({id, m_showTooltips ? KwUtf8ToUtf16(row->label) : KwString(), CommandIcon(id, true)});
  }
  m_quickAccess->SetItems(items);
  m_quickAccess->Realize();
}

void CMainFrame::SetQuickAccessCommands(const std::vector<uint32_t>& commands) {
  if (!m_quickAccess) return;
  FillQuickAccess(commands);
  wxAuiPaneInfo& pane = m_aui.GetPane(m_quickAccess);
  pane.BestSize(m_quickAccess->GetBestSize());
  m_aui.Update();
  VltRegistry registry;
  if (registry.CreateKey(kWorkspaceKey)) registry.WriteString(kQuickAccessValue, IdListText(commands));
}

// ---- commands

void CMainFrame::SetUpAccelerators() {
  std::vector<wxAcceleratorEntry> entries;
  size_t count = 0;
  const TrhCommandRow* rows = TrhCommandRows(count);
  for (size_t i = 0; i < count; ++i) {
    if (!*rows[i].key) continue;
    int flags = 0;
    std::vector<int> codes;
    if (!ParseAccelerator(rows[i].key, flags, codes)) continue;
    for (int code : codes) entries.emplace_back(flags, code, KwMenuIdOf(rows[i].id));
  }
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void CMainFrame::SetUpCommands() {
  m_commands.OnRange(kIdIndicatorFirst, kIdIndicatorLast, [this](uint32_t id) { OnCoordFormat(static_cast<int>(id)); });
  m_commands.OnUpdateRange(kIdIndicatorFirst, kIdIndicatorLast, [](KwCmdUI& ui) { ui.Enable(); });
  m_commands.OnRange(30001, 30199, [this](uint32_t id) { OnFrameCommandRange(static_cast<int>(id)); });
  m_commands.OnRange(kIdHelpFinder, kIdHelpFinder, [this](uint32_t id) { OnHelpCommand(id); });
  m_commands.OnRange(kIdContextHelp, kIdDefaultHelp, [this](uint32_t id) { OnHelpCommand(id); });
  m_router.Set(KwCommandRouter::kFrame, &m_commands);
  // The application's commands: the program-wide group and the recent files.
  InstallAppCommands(m_appCommands, m_app);
  if (m_app) {
    m_appCommands.OnRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST,
                          [this](uint32_t id) { m_app->OnOpenRecentFile(static_cast<int>(id)); });
    m_appCommands.OnUpdate(ID_FILE_MRU_FIRST, [this](KwCmdUI& ui) { ui.Enable(m_app->IsRecentFileEnabled()); });
  }
  m_router.Set(KwCommandRouter::kApplication, &m_appCommands);
}

bool CMainFrame::TryBefore(wxEvent& event) { return KwRouteCommandEvent(m_router, event) || wxFrame::TryBefore(event); }

void CMainFrame::OnHelpCommand(uint32_t command) {
  // F1 over a ribbon button shows that command's page; otherwise the index.
  uint32_t hovered = 0;
  if (m_ribbon && command != kIdHelpFinder) {
    if (wxRibbonPage* page = m_ribbon->GetPage(m_ribbon->GetActivePage()))
      for (wxWindow* panel : page->GetChildren())
        for (wxWindow* child : panel->GetChildren())
          if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child))
            if (wxRibbonButtonBarButtonBase* item = bar->GetHoveredItem()) hovered = static_cast<uint32_t>(bar->GetItemId(item));
  }
  if (m_app) {
    if (hovered) m_app->HtmlHelp(0x10000 + hovered, kHelpContext);
    else m_app->HtmlHelp(0, command == kIdHelpFinder ? kHelpFinder : kHelpIndex);
  } else {
    KwString page;
    ShowHelpTopic(hovered ? 0x10000 + hovered : 0, hovered ? kHelpContext : kHelpIndex, page);
  }
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show) {
  const auto& toolActive = Slots().mouseToolActive;
  if (toolActive && toolActive()) return;
  wxFrame::DoGiveHelp(m_showTooltips ? text : wxString(), show);
}

void CMainFrame::OnCoordFormat(int command) {
  m_lastCoordFormat = command;
  const CMainFrameSlots& slots = Slots();
  if (!slots.hasProject || !slots.hasProject()) return;
  if (command == kIdIndicatorFirst + 2) {
    if (slots.showScaleSlider) slots.showScaleSlider();
    return;
  }
  int geo = 0, proj = 0;
  if (slots.coordFormats) slots.coordFormats(geo, proj);
  const std::vector<CoordMenuItem> items = CoordFormatMenu(command, geo, proj);
  if (items.empty()) return;
  auto* menu = new wxMenu;
  for (const CoordMenuItem& item : items) menu->AppendCheckItem(KwMenuIdOf(item.command), KwToWx(item.text))->Check(item.checked);
  auto* popup = new KwPopupMenuWnd;
  popup->m_keepItemStates = 1;
  popup->Show(this, KwCursorPos(), menu);
}

void CMainFrame::OnFrameCommandRange(int command) {
  const CMainFrameSlots& slots = Slots();
  if (!slots.hasProject || !slots.hasProject()) return;
  if (const std::optional<double> scale = ScaleOfPreset(command, GetScreenDpi())) {
    if (slots.setViewScale) slots.setViewScale(*scale);
    return;
  }
  if (const std::optional<CoordFormatChange> change = CoordFormatOfCommand(command))
    if (slots.setCoordFormat) slots.setCoordFormat(*change);
}

void CMainFrame::OnUpdateCheckResult(int wParam, int64_t lParam) {
  const CMainFrameSlots& slots = Slots();
  const bool local = slots.systemLocalMode ? slots.systemLocalMode() : AppIsLocalMode();
  switch (DecideUpdateCheckResult(wParam, lParam, local)) {
    case UpdateCheckAction::kReapplyLocalMode:
      if (slots.hasProject && slots.hasProject() && slots.reapplyLocalMode) slots.reapplyLocalMode();
      break;
    case UpdateCheckAction::kPostSilentCheck: {
      wxCommandEvent command(wxEVT_MENU, KwMenuIdOf(kIdUpdateCheckSilent));
      wxPostEvent(this, command);
      break;
    }
    case UpdateCheckAction::kLocalModePopup:
      ShowPopupMessage(kLocalModeNotice, MB_ICONINFORMATION, kLocalModeNoticeSeconds);
      break;
    case UpdateCheckAction::kNothing: break;
  }
}

int CMainFrame::RestartRedrawTimer(int count) {
  if (count < 2) return 0;
  m_redrawTimer.Stop();
  m_redrawTimer.StartOnce(3000);
  return 1;
}

// ---- drops

void CMainFrame::OnDropFiles(const std::vector<KwString>& files, wxPoint screenPoint) {
  m_dropPoint = screenPoint;
  m_dropped = files;
  CallAfter([this] { OpenDroppedFiles(); });
}

void CMainFrame::OpenDroppedFiles() {
  CMainWaitProgress wait(3, nullptr, 0);
  const std::vector<KwString> files = std::move(m_dropped);
  m_dropped.clear();
  const CMainFrameSlots& slots = Slots();
  const KwString extension = m_app ? m_app->GetDocExtension() : KwString(u".trh");
  const DropPlan plan = PlanDroppedFiles(files, extension, slots.hasProject && slots.hasProject());
  if (!plan.openOrImport.empty()) {
    if (slots.openOrImport) slots.openOrImport(plan.openOrImport);
    return;
  }
  if (!plan.imports.empty() && slots.importFiles) slots.importFiles(plan.imports);
  if (!plan.photos.empty() && slots.importPhotos)
    slots.importPhotos(plan.photos, m_dropPoint, kDroppedPhotoLayerTitle, kDroppedPhotoFlags);
}

// ---- status panes and progress

wxWindow* CMainFrame::MapArea() const { return m_splitter ? m_splitter->View(0) : nullptr; }

int CMainFrame::SetPaneTextEx(int pane, const char16_t* text, COLORREF colour, int width) {
  if (!m_statusBar || pane < 1 || pane > VltStatusBar::kPaneCount || !text) return 0;
  const int index = pane - 1;
  // Width 0 fits the pane to its text, never narrower than the pane was made.
  if (index > 0 && width <= 0 && size_t(index) < m_paneMadeWidths.size()) {
    const int c = std::max(1, m_statusBar->GetCharWidth());
    width = std::max(m_paneMadeWidths[size_t(index)], m_statusBar->GetTextExtent(KwToWx(text)).x + 4 * c);
  }
  if (index > 0 && width > 0 && size_t(index) < m_paneWidths.size() && m_paneWidths[size_t(index)] != width) {
    m_paneWidths[size_t(index)] = width;
    m_statusBar->SetStatusWidths(VltStatusBar::kPaneCount, m_paneWidths.data());
  }
  m_statusBar->SetPaneTextColour(index, colour);
  m_statusBar->SetStatusText(KwToWx(text), index);
  return 1;
}

KwTaskbarProgress* CMainFrame::GetTaskbarProgress() { return m_taskbar.get(); }

int CMainFrame::BeginPaneProgress(int pane, int mode, int showText, COLORREF barColour, COLORREF barColourDest,
                                  COLORREF textColour) {
  return m_panes->BeginPaneProgress(pane, mode, showText, barColour, barColourDest, textColour);
}
int CMainFrame::EndPaneProgress(int pane) { return m_panes->EndPaneProgress(pane); }
int CMainFrame::StepPaneProgress(int pane, int64_t pos, int64_t total, int textPane) {
  return m_panes->StepPaneProgress(pane, pos, total, textPane);
}

bool CMainFrame::HasWindow() { return m_statusBar != nullptr && !IsBeingDeleted(); }
KwString CMainFrame::GetPaneText(int pane) { return KwFromWx(m_statusBar->GetStatusText(pane)); }
void CMainFrame::SetPaneText(int pane, const KwString& text) {
  m_statusBar->SetStatusText(KwToWx(text), pane);
  m_statusBar->Update();
}
void CMainFrame::BeginBar(int pane, int range, int showText, COLORREF bar, COLORREF barDest, COLORREF text) {
  m_statusBar->BeginProgress(pane, range, showText, bar, barDest, text);
  if (range < 0) m_statusBar->StopWait(pane);
}
void CMainFrame::SetBar(int pane, int pos) { m_statusBar->SetProgress(pane, pos, true); }
void CMainFrame::AnimateWait(int pane, int64_t counter) { m_statusBar->AnimateWait(pane, counter); }
void CMainFrame::InvalidatePane(int pane) {
  m_statusBar->StopWait(pane);
  wxRect rect;
  if (m_statusBar->GetFieldRect(pane, rect)) m_statusBar->RefreshRect(rect);
}
void CMainFrame::SetWaitCursor(bool on) {
  if (on) {
    if (m_waitCursors++ == 0) wxBeginBusyCursor();
  } else if (m_waitCursors > 0 && --m_waitCursors == 0) {
    wxEndBusyCursor();
  }
}

// ---- activation and closing

void CMainFrame::OnActivate(wxActivateEvent& event) {
  event.Skip();
  if (event.GetActive() && wxGetMouseState().LeftIsDown()) m_clickActivated = true;
}

void CMainFrame::SaveState() {
  if (m_stateSaved) return;
  m_stateSaved = true;
  if (IsShown() && !IsIconized() && !IsFullScreen()) {
    KwWindowPlacement p = KwWindowPlacement::Read(u"MainFrame");
    if (!IsMaximized()) {
      const wxRect rect = GetRect();
      p.x = rect.x;
      p.y = rect.y;
      p.width = rect.width;
      p.height = rect.height;
      p.Write(u"MainFrame", KwWindowPlacement::kPosition | KwWindowPlacement::kSize);
    }
    KwWriteProfileInt(u"MainFrame", u"Zoom", IsMaximized() ? 1 : 0);
  }
  if (m_taskbar) m_taskbar->Release();
  VltRegistry registry;
  if (registry.CreateKey(kWorkspaceKey)) registry.WriteString(kPerspectiveValue, KwFromWx(m_aui.SavePerspective()));
  if (!m_workspacePath.empty()) {
    if (!KwRegRoot().SaveXmlFile(m_workspacePath)) KwLogWriteLine("the workspace could not be saved");
    KwWriteProfileInt(u"MainFrame", u"WksSerial", kWorkspaceSerial);
  }
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event) {
  SaveState();
  event.Skip();
}
