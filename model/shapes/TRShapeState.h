#pragma once
// What the drawing-shape sets of one Runtime share: the element defaults read from the
// settings and the two undo stacks.
#include <memory>

#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeUndo.h"

struct TRShapeDefaults {
  // Point.
  KwString symUrl;
  double symFactor = 1.0;
  int32_t symAlpha = 255;
  AbgrColor symTextColor = 0xDDAA0000;
  double symTextFactor = 1.0;
  // Line.
  double lineWidth = 5.0;
  AbgrColor lineColor = 0x7F0000FF;
  // Multi-line.
  double mlineWidthF = 5.0, mlineWidthB = 0.0;
  AbgrColor mlineColorF = 0x7F0000FF, mlineColorB = 0x00FFFFFF;
  // Polygon.
  double polygonWidth = 5.0;
  AbgrColor polygonLine = 0x7F0000FF, polygonFill = 0x7F00FF00;
  // Circle.
  double circleRadius = 1000.0, circleWidth = 5.0;
  AbgrColor circleLine = 0x7F0000FF, circleFill = 0x7F00FF00;
  // Circle marker.
  double markerRadius = 1000.0, markerWidth = 5.0;
  AbgrColor markerLine = 0x7F0000FF, markerFill = 0x7F00FF00;
};

struct TRShapeState {
  bool defaultsLoaded = false;
  TRShapeDefaults defaults;
  std::unique_ptr<TRShapeUndo> undo, redo;
};

// The current Runtime's state, or null without a Runtime.
TRShapeState* TRShapeStateFind();
