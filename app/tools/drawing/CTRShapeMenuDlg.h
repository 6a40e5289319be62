#pragma once
// The drawing-element property dialog's logic: the kind it was opened for, a working copy
// of the element of every kind, and the values its controls show. LoadControls fills the
// values from the element of the kind, SaveControls writes them back; the window (when the
// program has one) shows and edits the values through the TRShapeToolHooks of
// VltTrackTRShape.h, and the drawing tool copies the element in and out.
//
// Kinds: 1 point marker, 2 text being edited in place, 11 text (a point with a label),
// 3 line, 4 polygon, 5 circle, 6 circle marker.
#include <cstdint>
#include <utility>
#include <vector>

#include "model/shapes/TRShape.h"

// Transparency list entry 0 ("透過なし") .. 10 (100 %) and the alpha byte, on top of a colour.
uint32_t TransparencyIndexToAlpha(int32_t index);
int32_t AlphaToTransparencyIndex(AbgrColor color);

class CTRShapeMenuDlg {
 public:
  explicit CTRShapeMenuDlg(int32_t kind);

  // The working copy of the kind as a general element (null for an unknown kind).
  TRShape::TRElm* Element();
  // Copies the element (of a matching class) into the working copy of the kind.
  void Load(const TRShape::TRElm& element);

  // The window opens: the controls' values from the element, the information mode from its
  // description.
  void Open();
  void LoadControls();
  void SaveControls();
  // The information panel's buttons: 2301 add a row, 2302 delete the selected rows, 2303
  // update the selected row, 2306 append a link, 2307 append an image.
  void OnInfoCommand(int32_t id);
  // One selected row shows in the two edits.
  void OnRowSelected();

  // List entries.
  static const std::vector<KwString>& IconScaleEntries();
  static const std::vector<KwString>& LabelSizeEntries();
  static std::vector<KwString> TransparencyEntries();
  // "%2d px" of the width list's entry.
  static KwString WidthLabel(int32_t index);
  // Pixel height of the label preview for the label size entry (0: hidden).
  static int32_t LabelPreviewHeight(int32_t entry);

  int32_t kind;
  TRShape::TRPoint point;
  TRShape::TRLine line;
  TRShape::TRPolygon polygon;
  TRShape::TRCircle circle;
  TRShape::TRCircleMarker marker;

  // ---- what the controls show ----
  int32_t iconScaleEntry = 1;   // 2201
  int32_t labelSizeEntry = 1;   // 2202
  COLORREF labelColor = 0;      // 2311
  int32_t iconId = 1;           // negative: no icon
  int32_t widthEntry = 2;       // 2203
  COLORREF lineColor = 0;       // 2312
  int32_t lineTransparency = 0; // 2204
  COLORREF fillColor = 0;       // 2313
  int32_t fillTransparency = 0; // 2205
  KwString name;                // 2101
  KwString itemName;            // 2102
  KwString itemValue;           // 2103
  KwString freeText;            // 2104
  KwString html;                // 2105
  int32_t infoMode = 0;         // 0 table (2401), 1 free text (2402)
  TRPropertyList rows;          // 2501
  std::vector<int32_t> selectedRows;
};
