#pragma once
// The device geometry of labels fitted into polygons: the visible pieces of a polygon and
// the baseline a label box can run along inside a piece. All in device pixels, y down.
#include <vector>

#include "foundation/KwTypes.h"

class PolyMaskOp;

using LabelRing = std::vector<_FPOINT>;

// a and b moved by distance x (dy, -dx) / |b - a|; a negative distance moves them to the
// right of a->b as seen on the screen.
void OffsetSegment(const _FPOINT& a, const _FPOINT& b, double distance, _FPOINT& a2, _FPOINT& b2);
// The first ring's absolute area is larger.
bool CompareRingAreaDesc(const LabelRing& a, const LabelRing& b);

// The margins of the baseline search, in text heights.
struct LabelFitMargins {
  double v = 0.25, ov1 = 0.1, ov2 = 0.9;
};

// A baseline J->K inside the piece (closed ring) for a box of width w and height h, the
// box lying on the screen-right side of J->K; fit mode 0 keeps the band off the edge by
// the vertical margin, 1 by the near and far margins. False when none fits.
bool FindLabelBaseline(const LabelRing& piece, double w, double h, int fitMode, const std::vector<LabelRing>& holes,
                       const LabelFitMargins& margins, _FPOINT& j, _FPOINT& k);

// The visible pieces of an outline with its holes (each a closed ring) inside the
// rectangle: clipped, holes of the largest piece joined back into it (each followed by a
// return to the piece's first point), slivers that only share an edge with a larger piece
// dropped. The mask operation finds interior points.
std::vector<LabelRing> BuildLabelPieces(const LabelRing& outline, const std::vector<LabelRing>& holes,
                                        const _FRECT& rect, PolyMaskOp& mask);

// A point inside the piece, false when there is none.
bool PieceInteriorPoint(const LabelRing& piece, PolyMaskOp& mask, _FPOINT& out);
