#pragma once
// The program's main window: the ribbon (or the menu bar), the docked layer tree, the split
// view of one or two maps, and the status bar with its progress display. It keeps the docking
// layout in the workspace file, restores its place, opens or imports dropped files, reacts to
// the update check, serves the status-pane and scale commands, and routes every command
// through its router (view, document, frame, application).
//
// How later code uses it: the document and view come from their own parts through the slots
// (CMainFrame::Slots(): createView, createLayerPanel, activeDoc, ...), set once at start-up
// before the frame is made; GetMainFrame() gives the frame, SetPaneTextEx writes a status pane.
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/MainFrameRules.h"
#include "app/shell/PaneProgress.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "ui/base/KwCommandRouter.h"

class wxRibbonBar;
class wxRibbonButtonBarEvent;
class wxPanel;
class wxMenu;
class CTrHound2App;
class CTrHoundDoc;
class CTrHoundView;
class CTrSplitterWnd;
class KwBackstageView;
class KwQuickAccessBar;
class KwTaskbarProgress;
class VltStatusBar;
class wxListBox;

// What the frame asks of the document, the view and the application. An empty slot answers
// "nothing there" (no document, no project), so the frame runs before those parts land.
struct CMainFrameSlots {
  // The window of map view `index` (0 main, 1 sub) in the splitter; a placeholder without it.
  std::function<wxWindow*(wxWindow* parent, int index)> createView;
  // The content of the layer-tree pane; a placeholder without it.
  std::function<wxWindow*(wxWindow* parent)> createLayerPanel;
  std::function<CTrHoundDoc*()> activeDoc;
  std::function<CTrHoundView*()> activeView;
  // Whether there is an active document with a project manager.
  std::function<bool()> hasProject;
  // The unified open/import of the application (a document file or any importable files).
  std::function<void(const std::vector<KwString>&)> openOrImport;
  // The active document's import of files.
  std::function<void(const std::vector<KwString>&)> importFiles;
  // GPS-tagged photos imported into a layer of that title with those flags, at the world point
  // under a screen point of the active map view.
  std::function<void(const std::vector<KwString>&, wxPoint screenPoint, const KwString& title, int flags)> importPhotos;
  // The tile layers take their local folder again and the views redraw (update check 0).
  std::function<void()> reapplyLocalMode;
  // Whether the system project's tile layer is in local mode.
  std::function<bool()> systemLocalMode;
  // The active view's scale (keeping the centre), then the views redraw and the cursor
  // information is refreshed.
  std::function<void(double scale)> setViewScale;
  // The current geographic and projected display formats.
  std::function<void(int& geoFormat, int& projFormat)> coordFormats;
  // Sets formats in the document's and the system project's environment.
  std::function<void(const CoordFormatChange&)> setCoordFormat;
  std::function<void()> showScaleSlider;
  // True while a mouse tool is active (status messages are then left alone).
  std::function<bool()> mouseToolActive;
  // Reloads the system project from its built-in copy (workspace reset).
  std::function<void()> resetSystemProject;
};

struct CMainFrameOptions {
  CTrHound2App* app = nullptr;
  // The workspace file; empty: the data folder and base name of `app` with ".wks" (none
  // without an application).
  KwString workspacePath;
  // The ribbon override; empty: "ribbon.xml" beside the settings file.
  KwString ribbonXmlPath;
  // Shift and Control held at the start: -1 asks the keyboard.
  int shiftAndControl = -1;
};

class CMainFrame : public wxFrame, private PaneProgressHost {
 public:
  static CMainFrameSlots& Slots();

  CMainFrame();
  explicit CMainFrame(const CMainFrameOptions& options);
  ~CMainFrame() override;

  wxRibbonBar* Ribbon() const { return m_ribbon; }
  // The main map view's window.
  wxWindow* MapArea() const;
  CTrSplitterWnd* GetSplitter() const { return m_splitter; }
  wxWindow* GetLayersBar() const { return m_layerPane; }
  VltStatusBar* StatusBarWindow() const { return m_statusBar; }
  KwBackstageView* Backstage() const { return m_backstage; }
  KwQuickAccessBar* QuickAccess() const { return m_quickAccess; }
  // Opens the backstage view on its "ファイル" page (the recent files).
  void OpenBackstage();
  wxAuiManager& Aui() { return m_aui; }
  KwCommandRouter& Router() { return m_router; }
  KwCommandTable& FrameCommands() { return m_commands; }
  // The ribbon came from the "ribbon.xml" override (else the built-in one, or none).
  bool RibbonFromOverride() const { return m_ribbonFromOverride; }
  int WorkspaceReset() const { return m_workspaceReset; }
  bool IsClickActivated() const { return m_clickActivated; }
  void SetClickActivated(bool on) { m_clickActivated = on; }

  // Shows or hides the layer-tree pane.
  void ShowLayersBar(bool show);
  bool IsLayersBarShown();
  // The classic menu bar and the ribbon: 1 show, 0 hide, -1 switch; the choice is kept in
  // MainFrame/MenuBar and MainFrame/RibbonBar. 1 done, 0 when the frame has no such bar.
  int ShowMenuBar(int show);
  int ShowRibbonBar(int show);
  bool IsMenuBarShown() const;
  bool IsRibbonBarShown();
  // A ribbon category (tab) by index: 1 show, 0 hide, negative switch. Hiding the active one
  // activates the next shown one to its right (after the last, the first). 0 for an index
  // outside the categories or without a ribbon.
  int ShowRibbonCategory(int index, int show);
  // The commands of the quick-access bar, in order; setting them keeps them in the workspace.
  std::vector<uint32_t> QuickAccessCommands() const;
  void SetQuickAccessCommands(const std::vector<uint32_t>& commands);
  // Keeps which categories are hidden in the workspace.
  void SaveHiddenCategories();
  CTrHound2App* App() const { return m_app; }

  // Status panes counted from 1 (1 to 6 address panes 0 to 5); colour 0 is the theme's, width
  // 0 fits the pane to the text (never narrower than it was made). 0 for a pane outside 1
  // to 6 or a null text.
  int SetPaneTextEx(int pane, const char16_t* text, COLORREF colour = 0, int width = 0);
  KwTaskbarProgress* GetTaskbarProgress();
  int BeginPaneProgress(int pane, int mode, int showText, COLORREF barColour, COLORREF barColourDest,
                        COLORREF textColour);
  int EndPaneProgress(int pane);
  int StepPaneProgress(int pane, int64_t pos, int64_t total, int textPane);
  // Restarts the 3 s timer after a drawing pass met two or more failing HTTP status codes.
  int RestartRedrawTimer(int count);
  bool RedrawTimerRunning() const { return m_redrawTimer.IsRunning(); }

  // Handlers reachable directly for their callers and tests.
  void OnCoordFormat(int command);
  int LastCoordFormatCommand() const { return m_lastCoordFormat; }
  void OnFrameCommandRange(int command);
  void OnUpdateCheckResult(int wParam, int64_t lParam);
  void OnDropFiles(const std::vector<KwString>& files, wxPoint screenPoint);
  void OpenDroppedFiles();

  // Saves the place, the docking layout and the workspace (the close sequence without the
  // window's destruction).
  void SaveState();
  const KwString& WorkspacePath() const { return m_workspacePath; }

  // Posts an update-check result to the main frame from any thread (nothing without one).
  static void PostUpdateCheckResult(int wParam, int64_t lParam);

 protected:
  bool TryBefore(wxEvent& event) override;
  void DoGiveHelp(const wxString& text, bool show) override;

 private:
  void LoadWorkspace(const CMainFrameOptions& options);
  void ApplyPlacement();
  bool CreateRibbon(const CMainFrameOptions& options);
  bool LoadRibbonXrc(const std::string& xrc, const std::string& barName);
  void AdjustRibbonButtons();
  void CreateMenuBar();
  void CreateToolBar();
  void CreateStatusPanes();
  void CreateLayerPane();
  void RestoreLayout();
  void SetUpAccelerators();
  void SetUpCommands();
  void CreateBackstage();
  void CreateQuickAccessBar();
  void RestoreHiddenCategories();
  void FillQuickAccess(const std::vector<uint32_t>& commands);
  void ApplyMenuBar(bool on);
  void FillRecentList();
  void FillRecentMenu(wxMenu* menu);
  void OnRibbonDropdown(wxRibbonButtonBarEvent& event);
  void OnHelpCommand(uint32_t command);
  void OnCloseWindow(wxCloseEvent& event);
  void OnActivate(wxActivateEvent& event);

  // PaneProgressHost
  bool HasWindow() override;
  KwString GetPaneText(int pane) override;
  void SetPaneText(int pane, const KwString& text) override;
  void BeginBar(int pane, int range, int showText, COLORREF bar, COLORREF barDest, COLORREF text) override;
  void SetBar(int pane, int pos) override;
  void AnimateWait(int pane, int64_t counter) override;
  void InvalidatePane(int pane) override;
  void SetWaitCursor(bool on) override;
  KwTaskbarProgress* Taskbar() override { return GetTaskbarProgress(); }

  CTrHound2App* m_app = nullptr;
  KwCommandRouter m_router;
  KwCommandTable m_commands;
  KwCommandTable m_appCommands;
  wxAuiManager m_aui;
  wxRibbonBar* m_ribbon = nullptr;
  bool m_ribbonFromOverride = false;
  VltStatusBar* m_statusBar = nullptr;
  std::vector<int> m_paneWidths;      // the status panes' widths now
  std::vector<int> m_paneMadeWidths;  // and as the frame made them
  CTrSplitterWnd* m_splitter = nullptr;
  wxWindow* m_layerPane = nullptr;
  wxMenu* m_recentMenu = nullptr;
  KwBackstageView* m_backstage = nullptr;
  wxListBox* m_recentList = nullptr;
  KwQuickAccessBar* m_quickAccess = nullptr;
  std::unique_ptr<KwTaskbarProgress> m_taskbar;
  std::unique_ptr<PaneProgress> m_panes;
  wxTimer m_redrawTimer;
  wxTimer m_waitTimer;
  std::vector<KwString> m_dropped;
  wxPoint m_dropPoint;
  KwString m_workspacePath;
  int m_workspaceReset = 0;
  int m_lastCoordFormat = 0;
  int m_waitCursors = 0;
  bool m_clickActivated = false;
  bool m_showTooltips = true;
  bool m_stateSaved = false;
};

// The main frame, or null.
CMainFrame* GetMainFrame();
CTrHoundDoc* GetActiveDoc();
CTrHoundView* GetActiveMapView();

// Frame commands that other parts post or test.
inline constexpr int kIdRedrawTimer = 201;
