#pragma once
// The document: the one open project and everything the program keeps beside it while it is
// open (flag marks, control points, the layers' original paths, the KML link credentials),
// the new, open, save and close sequences with their questions and error reports, and the
// link to the map views. No window code: the frame reaches in through CTrHoundDocFrame.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/doc/DocCommands.h"
#include "app/doc/DocDataLists.h"
#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "render/paint/VltFlagMark.h"
#include "ui/base/KwCommandRouter.h"

class CFile;
class CTrHoundView;
class DocViewState;
class KwMemFile;
class VltMgr;
class VltPaint;

// The main frame's placement as the view-state block keeps it (window rectangle in screen
// pixels; show state 0 normal, 1 maximised, 2 minimised).
struct DocFramePlacement {
  RECT rect{};
  int32_t showState = 0;
};

// What the document needs of the window side. Every operation may do nothing.
class CTrHoundDocFrame {
 public:
  virtual ~CTrHoundDocFrame() = default;
  virtual void TitleChanged(const KwString& /*title*/) {}
  virtual void AddToRecentFiles(const KwString& /*path*/) {}
  virtual void RebuildLayerTree() {}
  // Repaints the layers panel; adds the panel's item of a tile link (background item value).
  virtual void RefreshLayers() {}
  virtual void AddTileLinkItem(int32_t /*value*/) {}
  // Splits the view area into two panes (1) or joins them (0); answers whether it is split.
  virtual bool SetSplit(bool /*on*/) { return false; }
  virtual bool IsSplit() { return false; }
  virtual void SetPaneText(int32_t /*pane*/, const KwString& /*text*/) {}
  // The frame's active map view (null: the document's first).
  virtual CTrHoundView* GetActiveMapView() { return nullptr; }
  virtual bool GetPlacement(DocFramePlacement& /*out*/) { return false; }
  virtual void SetPlacement(const DocFramePlacement& /*placement*/) {}
  // The desktop's bounds (all monitors) for checking a stored window rectangle.
  virtual RECT VirtualScreen() { return RECT{0, 0, 0, 0}; }
  // The layers panel.
  virtual bool IsLayersPanelShown() { return false; }
  virtual void ShowLayersPanel(bool /*show*/) {}
  // The active view's index map: shown, and its size (0 small, 1 large).
  virtual bool IsIndexMapShown() { return false; }
  virtual int32_t IndexMapSize() { return 0; }
  // Shows a popup of commands for a ribbon button (under it, else at the cursor); the chosen
  // command comes back through the command routing.
  virtual void ShowCommandPopup(const std::vector<DocMenuItem>& /*items*/, uint32_t /*id*/) {}
};

class CTrHoundDoc {
 public:
  static constexpr int32_t kControlPoints = 256;
  static constexpr int32_t kViewStateFileId = 256;

  CTrHoundDoc();
  ~CTrHoundDoc();
  CTrHoundDoc(const CTrHoundDoc&) = delete;
  CTrHoundDoc& operator=(const CTrHoundDoc&) = delete;

  void SetFrame(CTrHoundDocFrame* frame) { m_frame = frame; }
  CTrHoundDocFrame* GetFrame() const { return m_frame; }

  VltMgr* GetMgr() const { return m_mgr.get(); }
  bool HasLayers() const;
  const KwString& GetTitle() const { return m_title; }
  const KwString& GetPathName() const { return m_pathName; }
  bool IsBeingDestroyed() const { return m_destroying; }
  const KwString& GetKmlUser() const { return m_kmlUser; }
  const KwString& GetKmlPass() const { return m_kmlPass; }

  // ---- new, open, save, close ----
  bool OnNewDocument();
  // Opens a project file of the program's own types: asks to save the current one first,
  // loads, attaches. 1 opened, 0 failed (reported), -9 declined at the question.
  int32_t OpenProjectFile(const KwString& path);
  bool OnOpenDocument(const KwString& path);
  bool OnSaveDocument(const KwString& path);
  bool IsModified() const;
  bool SaveModified();
  // Forgets an answer to the save question, so the next close asks again (after an open that
  // did not replace the project).
  void ForgetSaveAnswer() { m_saveAsked = false; }
  void ResetTitleAndData();
  void AttachLoadedProject(VltMgr* project);
  int32_t SaveProjectAs(const std::vector<KwString>& targets);
  int32_t SaveProject(const std::vector<KwString>& targets);
  void OnFileSave();
  void OnFileSaveAs();
  bool OnFileSaveUI() const { return HasLayers(); }
  void SetDocTitle(KwStringView title);
  void SetDocPath(KwStringView path, bool addToRecent);
  const std::map<int32_t, KwString>& OrgPaths() const { return m_orgPaths; }

  // ---- the view-state block ----
  int32_t ReadViewState(CFile& file, int32_t flags);
  int32_t WriteViewState(CFile& file);
  int32_t ApplyViewState(const DocViewState& block, int32_t flags);
  int32_t CollectViewState(DocViewState& block);

  // ---- views ----
  void AddView(CTrHoundView* view);
  void RemoveView(CTrHoundView* view);
  const std::vector<CTrHoundView*>& Views() const { return m_views; }
  CTrHoundView* GetActiveView();
  CTrHoundView* GetMainView();
  CTrHoundView* GetSubView();
  void UpdateViews(int32_t flags);
  void RedrawViews(int32_t flags);
  void InvalidateViewsNow();
  bool IsSplitView();
  int32_t SetSplitView(int32_t on);
  int32_t GetViewSyncMode() const;
  void SetViewSyncMode(int32_t mode);
  int32_t GetViewSyncModeOp() const;
  void SetViewSyncModeOp(int32_t mode);
  int32_t SyncOtherView(CTrHoundView& view);

  // ---- marks, control points, measure shapes, overlays ----
  void AddFlagMark(const _FPOINT& p, int32_t kind);
  void EraseFlagMarks();
  void MoveFlagMark(const _FPOINT& p, int32_t kind);
  void ClearFlagMarks();
  const std::vector<_FLAGMARK>& FlagMarks() const { return m_flagMarks; }
  int32_t GetControlPoint(int32_t n, _FPOINT& out) const;
  void SetControlPoint(int32_t n, const _FPOINT& p);
  void ClearControlPoint(int32_t n);
  void ClearControlPoints();
  void AddMeasureShape(int32_t kind, const std::vector<_FPOINT>& points);
  void AddMeasureRect(const _FRECT& rect);
  int32_t GetMeasureShapeKind() const;
  // The marks a paint draws: the flag marks, then the set control points numbered 1 to 256.
  std::vector<_FLAGMARK> OverlayMarks() const;
  int32_t PaintOverlay(CTrHoundView& view, VltPaint& paint);
  void SetZoomEffect(int32_t kind, const RECT& from, const RECT& to);
  int32_t GetZoomEffect() const { return m_zoomEffect; }
  // The new view's box in the old view's device coordinates, and the client rectangle.
  const RECT& GetZoomEffectFrom() const { return m_zoomEffectFrom; }
  const RECT& GetZoomEffectTo() const { return m_zoomEffectTo; }

  // ---- mouse tools ----
  // Makes a tool of a registered class the active one with its arguments and mode: 4
  // started, -2 no layers, no view or no such tool, 0 refused by the active tool (beeps).
  int32_t SetTrackTool(KwStringView className, const std::vector<KwString>& args, int32_t mode);
  int32_t SetZoomTool(const std::vector<KwString>& args, int32_t mode) {
    return SetTrackTool(u"VltTrackZoom", args, mode);
  }

  // ---- commands ----
  // The dispatcher of the ribbon's 41000-41799 and 42000-42999 and its update handler.
  void OnCommandRange(uint32_t id);
  void OnCommandRangeUI(KwCmdUI& ui);
  // Shows a built popup for a ribbon button; 1 shown, 0 nothing to show.
  int32_t TrackCommandPopup(const std::vector<DocMenuItem>& items, uint32_t id);
  // The scale dialog: -2 no view, 9 cancelled, -3 no rectangle for that scale, 1 done.
  int32_t OnScaleSet(const std::vector<KwString>& args);
  // 1 with a project, else -2.
  int32_t OnCheckProject() const { return m_mgr ? 1 : -2; }
  // The active view's floating scale bar mode (0 hidden, 1 transparent, 2 opaque).
  int32_t OnZoomBarMode(int32_t mode);
  // Replaces the project, with all that lies over and is drawn on the map, by a fresh one
  // after asking: 1 done, -9 declined.
  int32_t OnClearOverlays();
  // The jump dialog, the bookmarks, the grid settings and the point tools
  // (app/doc/DocViewDialogs.cpp).
  int32_t OnAddrJump();
  int32_t OnSearchAll();
  int32_t OnBookmarkAdd();
  int32_t OnBookmarkManage();
  int32_t OnGridSettings(const std::vector<KwString>& args);
  int32_t OnPointMove(const std::vector<KwString>& args);
  int32_t OnPointSymbol(const std::vector<KwString>& args);
  int32_t OnPointDelete(const std::vector<KwString>& args);
  int32_t StartPointTool(const std::vector<KwString>& args, int32_t mode);
  // The drawing-shape and overlay drawing commands of a kind (app/doc/DocShapeCommands.cpp);
  // the shape commands work on drawing-shape set `setIndex`.
  int32_t OnDrawShape(int32_t kind, int32_t setIndex, std::vector<KwString> args);
  int32_t OnDraw2Shape(int32_t kind, std::vector<KwString> args);
  // Removes every subfolder of the layer, database, picture and rendering-parameter trees
  // with what they hold, and the tile layer's links; what lies at the roots stays.
  void ClearOverlayFolders();
  // The current layer's point pictures as point symbols of a new layer (app/doc/DocImageSymbol.cpp).
  int32_t OnImageToSymbol(const std::vector<KwString>& args);

  // ---- the Japan data sets and the bookmarks ----
  std::vector<JapanDataEntry> m_JapanData;
  std::vector<BookmarkEntry> m_Bookmarks;
  // Merges Japan data set `n` into the project: 1 when something was added.
  int32_t LoadJapanData(const JapanDataEntry& entry);
  void OnJapanDataCommand(uint32_t id);
  void OnBookmarkCommand(uint32_t id);
  // Replaces the bookmarks and saves them at once (kept unsaved while the file on disk
  // could not be read, so that it is never overwritten). False when not saved.
  bool SetBookmarks(std::vector<BookmarkEntry> list);
  bool BookmarksFileUnreadable() const { return m_bookmarksUnreadable; }
  // Reads both lists of the data folder again (at every new document).
  void LoadDataLists();

  // The edit layer of the point and drawing tools (0: editing off).
  int32_t m_nEditLayerId = 0;
  // The edit-layer menu's command ids -> layer ids, as the menu was last built.
  std::map<uint32_t, int32_t> m_editMenuMap;

 private:
  void ReadKmlCredentials();
  bool m_bookmarksUnreadable = false;

  CTrHoundDocFrame* m_frame = nullptr;
  std::unique_ptr<VltMgr> m_mgr;
  KwString m_title;
  KwString m_pathName;
  KwString m_kmlUser;
  KwString m_kmlPass;
  bool m_saveAsked = false;
  bool m_destroying = false;
  bool m_syncing = false;
  std::vector<_FLAGMARK> m_flagMarks;
  int32_t m_zoomEffect = 0;
  RECT m_zoomEffectFrom{}, m_zoomEffectTo{};
  struct ControlPoint {
    double x = 0, y = 0, weight = 0;
  };
  std::array<ControlPoint, kControlPoints> m_controlPoints{};
  std::map<int32_t, KwString> m_orgPaths;
  std::vector<CTrHoundView*> m_views;
};

// Error reports of loading and saving: the message, with the error code's text, shown as it
// stands (a "%" in a path stays a "%").
void ReportSaveError(const KwString& path, int32_t code);
void ReportLoadError(const KwString& path, int32_t code);
// File dialogs of the import and export commands, remembering folders per command.
KwString AskSaveFileName(const KwString& initialPath, const char16_t* defaultExtension, const char16_t* filter,
                         const char16_t* key, const char16_t* title);
KwString AskOpenFileNameEx(const char16_t* defaultExtension, const char16_t* filter, const char16_t* key,
                           const char16_t* title);
int32_t AskOpenFileNames(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* filter,
                         const char16_t* key, const char16_t* title);
// A project read from a file; null (with the error code) when it cannot be read.
std::unique_ptr<VltMgr> LoadProjectFromFile(const KwString& path, int32_t* error);
