#pragma once
// The attribute dialog of the shape tool: it keeps one working element of each drawing
// shape class, which the tool fills with the geometry the user draws, loads an item of the
// edit layer into them together with its attribute rows, and writes the element into the
// layer (add, edit or delete, each one undo step) when the user confirms. The window itself
// is behind AttrTrackMenuWindow (DrawingHooks.h); this class holds everything else.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/drawing/DrawingHooks.h"
#include "app/tools/drawing/DrawingValues.h"
#include "model/shapes/TRShape.h"

class VltLayer;
class VltDb;
class RenderParams;

// The layer's set of render parameters for an item kind, found by its name in the active
// project when the layer cannot find it itself.
RenderParams* FindLayerRenderParams(const VltLayer& layer, int32_t kind);

// The item of a layer that the shape tool and the dialog work on.
struct TrackTarget {
  uint8_t kind = 0;      // 1 line (arc), 3 polygon, 4 point
  uint16_t subKind = 0;  // point: 0 icon, 1 circle (metres), 2 circle marker (pixels); new: tool mode
  int32_t layerId = 0;
  int32_t itemId = 0;
  int32_t resultItemId = 0;
};

// One shown attribute field; colours hold their number, alignments their shown name.
struct AttrMenuRow {
  int32_t field = -1;
  int32_t type = 0;
  KwString name;
  KwString value;
};

class CAttrTrackMenuDlg {
 public:
  CAttrTrackMenuDlg();
  ~CAttrTrackMenuDlg();
  CAttrTrackMenuDlg(const CAttrTrackMenuDlg&) = delete;
  CAttrTrackMenuDlg& operator=(const CAttrTrackMenuDlg&) = delete;

  // ---- the window ----
  // Makes the window (through the hooks, or the window-less stand-in) and shows it.
  bool CreateAndShow();
  bool WindowExists() const;
  void ShowWindow(bool show);
  void DestroyWindow();
  AttrTrackMenuWindow* Window() const { return m_window.get(); }

  // ---- for the tool ----
  // 1: editing (OK "確定" enabled, cancel "取消"); 0: idle (cancel "終了").
  void SetEditState(int32_t editing);
  // Fills the working element and the rows from the target's item (item id 0: a new item,
  // geometry left to the tool). 0 when the layer is missing.
  int32_t LoadTarget(const TrackTarget& target);
  // Writes the working element into the layer, one undo step; 0 on failure.
  int32_t ApplyToLayer();
  int32_t DeleteFromLayer();
  // The edited element on the clipboard; the clipboard's answer.
  int32_t CopyToClipboard();
  // A new packed DIB of the icon address (empty when it cannot be loaded).
  static PackedDib GetIconDib(const KwString& url);
  VltLayer* GetLayer() const;

  // ---- the window's buttons ----
  void OnOkButton();
  void OnCancelButton();
  void OnDeleteButton();
  void OnCopyButton();
  // The window's close box or Esc.
  void OnClose();
  // The button of the "サークル表示設定" row.
  void OnCircleSettings();

  // The name column's share of the list width.
  double columnWidthRate = 0.35;

  TrackTarget target;
  int32_t editExisting = 0;  // 0 adds a new item, 1 edits target.itemId
  int32_t shapeKind = 0;     // 1 point, 3 line, 4 polygon, 5 circle, 6 circle marker
  int32_t buttonState = 1;   // 1 idle, 2 editing
  TRShape::TRPoint point;
  TRShape::TRLine line;
  TRShape::TRPolygon polygon;
  TRShape::TRCircle circle;
  TRShape::TRCircleMarker marker;
  CircleRecord circleRecord;  // the loaded point's "@Circle" record, carried whole
  std::vector<AttrMenuRow> rows;

 private:
  void LoadRows(VltDb* db, int32_t record);
  void StoreRows(VltDb* db, int32_t record);
  bool BeginStep(const char16_t* title);
  void PutLineIntoArc(VltLayer& layer, int32_t arcId, const TRPointList& points);
  // The circle element the record stands for (marker or ground circle).
  TRShape::TRCircle& CircleOfRecord() { return circleRecord.IsMarker() ? marker : circle; }
  void CircleToRecord(const TRShape::TRCircle& from, CircleRecord& to) const;

  std::unique_ptr<AttrTrackMenuWindow> m_window;
};
