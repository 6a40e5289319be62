#pragma once
// The application as the mouse tools see it: the active document (its project and its map
// views), status pane 1, message boxes, the self-closing popup, the beep, the screen's dpi
// and the clock. The shell and the document implement it and install it with
// VltSetTrackServices; tests install a double with a fake clock. Without one installed every
// tool runs detached: no project, no views, a silent beep, 96 dpi and a clock that stands
// still at 0.
//
// Sources of snapping that later subsystems own are reached through here too, as typed
// ports that answer "not available" (null or false) until those subsystems land: the raster
// image of a layer (one-bit line work), the wide-area vector set and the wide-area raster
// set of a project.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/VltInquiryWindow.h"
#include "app/tools/VltMeasureWindow.h"
#include "app/tools/VltNetMeshSource.h"
#include "app/tools/VltSnapSources.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class Runtime;
class VltMgr;
class VltLayer;
class VltTrack;
class VltTrackView;

class VltInquiryWindow;
struct VltAddressRecord;
class VltImage;
class VltCJBK;
class VltProfilePort;

class VltTrackServices {
 public:
  virtual ~VltTrackServices() = default;

  // ---- the active document ----
  // The active document's project manager, null when there is no document.
  virtual VltMgr* GetActiveProject() = 0;
  // The active map view: the active frame's view, else the first view of the active
  // document; null when none.
  virtual VltTrackView* GetActiveMapView() = 0;
  // The document's own idea of its active view (the main frame's active map view, else the
  // document's first view).
  virtual VltTrackView* GetDocActiveView() { return GetActiveMapView(); }
  // Every map view of the active document, in the document's order.
  virtual std::vector<VltTrackView*> GetDocumentViews() = 0;
  // Asks every view of the document to repaint (flags as the views take them).
  virtual void RedrawViews(int32_t flags) = 0;
  // The document's edit layer (run-time layer id; 0: editing off).
  virtual int32_t GetEditLayerId() { return 0; }
  virtual void SetEditLayerId(int32_t /*layerId*/) {}

  // ---- the user ----
  virtual void SetStatusPaneText(int32_t pane, const KwString& text) = 0;
  // The default beep (MB_OK).
  virtual void Beep() = 0;
  // A message box with the application's title (MB_ flags; timeout seconds, 0 none); the
  // button pressed.
  virtual int32_t MessageBox(const KwString& text, uint32_t flags, int32_t timeoutSeconds) = 0;
  // A popup near the main frame that closes itself after that many seconds.
  virtual void ShowPopupMessage(const KwString& text, uint32_t iconFlags, int32_t seconds) = 0;
  // The coordinate-entry step of the Enter key (screen position, the tool's point, the
  // current layer): answers 0 when nothing was entered. The base enters nothing.
  virtual int32_t RunCoordinateEntry(const POINT& /*screen*/, _FPOINT& /*point*/, VltLayer& /*layer*/,
                                     const char16_t* /*text*/, int32_t /*a*/, int32_t /*b*/) {
    return 0;
  }

  // ---- the document's marks and views (until the document provides them: nothing) ----
  // Puts the document's flag mark at a point of the active project's current system.
  virtual void MoveFlagMark(const _FPOINT& /*point*/) {}
  // Draws the document's flag marks again on every view.
  virtual void DrawFlagMarks() {}
  // The layer-shift display: true while it is on, with the screen offset (device pixels) and
  // the ids of the shifted layers.
  virtual bool GetShiftedLayers(POINT& /*offset*/, std::vector<uint32_t>& /*layerIds*/) { return false; }
  // Repaints every view of the document at once.
  virtual void InvalidateViewsNow() {}
  // Brings the main window forward.
  virtual void ActivateMainFrame() {}
  // Stores the document's numbered control point (1 to 256; other numbers are ignored).
  virtual void SetControlPoint(int32_t /*number*/, const _FPOINT& /*point*/) {}

  // ---- the attribute inquiry's window and address lookup ----
  // A new inquiry window (modeless) for the project and the inquiry mode; null until there is one.
  virtual std::unique_ptr<VltInquiryWindow> CreateInquiryWindow(VltMgr& /*project*/, int32_t /*mode*/) {
    return nullptr;
  }
  // Hides and destroys every open inquiry window.
  virtual void CloseInquiryWindows() {}
  // The geocoding database is there (no download is offered).
  virtual bool HasGeocodeDb() { return false; }
  // The nearest address record within the half sizes around p (the current layer's system);
  // the count of records found (0 or less: none).
  virtual int32_t ReverseGeocode(VltLayer& /*current*/, const _FPOINT& /*p*/, double /*halfX*/, double /*halfY*/,
                                 double /*acceptX*/, VltAddressRecord& /*out*/) {
    return 0;
  }
  // A wait cursor and the progress strip of status pane 3 while a lookup runs.
  virtual void BeginWaitProgress() {}
  virtual void EndWaitProgress() {}

  // ---- output jobs of the map range tools (until they exist: cancelled, nothing done) ----
  // The copy/save dialog of a map range; true on OK (the dialog keeps the choice).
  virtual bool RunCopySaveDialog() { return false; }
  // Saves or copies the rendered range image as the copy/save dialog chose (`flag` 1 for a
  // plane rectangular current layer).
  virtual bool SaveRangeImage(VltImage& /*image*/, int32_t /*flag*/) { return false; }
  // The quick print of the range between two world points.
  virtual void PrintRange(VltTrackView& /*view*/, const _FPOINT& /*a*/, const _FPOINT& /*b*/) {}
  // The web-map tile export of a world rectangle.
  virtual void ExportMapTiles(const _FRECT& /*range*/) {}
  // The project's web tile background (null without one).
  virtual VltCJBK* GetTileBackground(VltMgr& /*project*/) { return nullptr; }

  // ---- the measuring tool ----
  // A new measurement result window (modeless, shown) whose rows with a clear bit in
  // `rowMask` hide their values; null where there is no window.
  virtual std::unique_ptr<VltMeasureWindow> CreateMeasureWindow(int32_t /*rowMask*/) { return nullptr; }
  // Results into the project's measurement overlay: kind 0 line, 1 closed polygon, 2 arrowed
  // line (earlier shapes stay); a rectangle replaces every shape of the overlay.
  virtual void AddMeasureShape(int32_t /*kind*/, const std::vector<_FPOINT>& /*points*/) {}
  virtual void AddMeasureRect(const _FRECT& /*rect*/) {}
  // A progress display of the status bar for a long search (flags: 17 cancel with
  // confirmation); null where there is none. The caller ends it by deleting it.
  virtual std::unique_ptr<KwProgress> BeginProgress(int32_t /*flags*/) { return nullptr; }
  // Elevation data and the cross-section window (null until they exist).
  virtual VltProfilePort* GetProfilePort() { return nullptr; }
  // The meshes of the project's wide-area vector slot of that name that hold at least one
  // registered layer (null when there is none, or until the set provides them).
  virtual std::unique_ptr<VltNetMeshSource> OpenNetMeshes(VltMgr& /*project*/, const KwString& /*slot*/) {
    return nullptr;
  }

  // ---- the machine ----
  virtual int32_t GetScreenDpi() = 0;
  // Milliseconds of a steady clock (GetTickCount: wraps at 2^32).
  virtual uint32_t GetTickCount() = 0;

  // ---- sources of snapping owned by later subsystems ----
  // The one-bit line work of a layer's raster image (null when it has none, or until raster
  // images are available to tools).
  virtual std::unique_ptr<VltSnapRaster> LayerSnapRaster(VltLayer& /*layer*/) { return nullptr; }
  // The project's wide-area vector set (null while there is none, or until the set exists).
  virtual VltSnapWideAreaLines* GetWideAreaLines(VltMgr& /*project*/) { return nullptr; }
  // The one-bit images of the project's wide-area raster set around p: each record whose
  // extent holds p goes through tool.SnapImageLines until one succeeds; true then
  // (VltWaiSnap.cpp).
  virtual bool SnapWideAreaRasters(VltTrack& tool, VltMgr& project, _FPOINT& p, const _FPOINT& size, bool ellipse);
};

// The installed services of a Runtime (null when none); installing replaces the previous
// ones, which the caller gets back.
std::unique_ptr<VltTrackServices> VltSetTrackServices(Runtime& runtime, std::unique_ptr<VltTrackServices> services);
// The current Runtime's services, or the detached stand-in described above.
VltTrackServices& VltGetTrackServices();
