#pragma once
// The drawing-element property dialog as the drawing tool sees it: the kind it was opened
// for and a working copy of the element of that kind. The tool fills the copy before the
// dialog opens and takes it back when the user confirms; the window (when the program has
// one) edits the copy through the TRShapeToolHooks of VltTrackTRShape.h.
//
// Kinds: 1 point marker, 11 text (a point with a label), 3 line, 4 polygon, 5 circle,
// 6 circle marker.
#include <cstdint>

#include "model/shapes/TRShape.h"

class CTRShapeMenuDlg {
 public:
  explicit CTRShapeMenuDlg(int32_t kind) : kind(kind) {}

  // The working copy of the kind as a general element (null for an unknown kind).
  TRShape::TRElm* Element();
  // Copies the element (of a matching class) into the working copy of the kind.
  void Load(const TRShape::TRElm& element);

  int32_t kind;
  TRShape::TRPoint point;
  TRShape::TRLine line;
  TRShape::TRPolygon polygon;
  TRShape::TRCircle circle;
  TRShape::TRCircleMarker marker;
};
