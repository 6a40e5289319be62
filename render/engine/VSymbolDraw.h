#pragma once
// Vector point symbols drawn at a size given in millimetres, turned by an angle, with
// optional pen-colour and fill overrides and an inset outline, through the anti-aliased
// context or the device context; and the device region the same symbol covers.
#include "foundation/KwArray.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"
#include "render/engine/LinePatternRegions.h"

class KwGdiContext;

// width and height in mm (0 or less: not given; a given size on a symbol whose Rect has no
// extent that way draws nothing); angle in radians, counter-clockwise on the screen; dpi
// below 1: the dc's; outline in mm (0 or less: none). penOverride gives only its Color.
void DrawVSymbol(KwGdiContext* context, gfx::DC& dc, const PntPat& pntPat, gfx::PointF point, double width,
                 double angle, const ArcPen* penOverride, const PolBrush* brushOverride, int dpi, double height,
                 double outline, double penFactor);
void DrawVSymbolAt(KwGdiContext* context, gfx::DC& dc, const PntPat& pntPat, POINT point, double width, double angle,
                   const ArcPen* penOverride, const PolBrush* brushOverride, int dpi, double height, double outline,
                   double penFactor);

// The region the symbol covers (polylines count as closed areas); none for a record
// without a VSymbol, or when no segment yields a region. dpi below 1 means 96.
OptRegion GetVSymbolRegion(const PntPat& pntPat, gfx::PointF point, double width, double angle, int dpi, double height,
                           double outline);

// Box of the ellipse round an integer centre through a rim point (height by ratio), and
// its outline when `outline` is given.
void RimEllipse(const POINT points[2], int& left, int& top, int& width, int& height, KwArray<POINT>* outline,
                double ratio);
// The same from double points.
void RimEllipseF(const gfx::PointF points[2], int& left, int& top, int& width, int& height, KwArray<POINT>* outline,
                 double ratio);

// a when b is none, b when a is none, else their union.
OptRegion UnionRegions(OptRegion a, OptRegion b);
