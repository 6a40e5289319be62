// The drawing passes whose own files are not part of the painter yet. Until they arrive
// each draws nothing, so that a painter is usable (and derivable) for the steps that are
// already drawn by the neighbouring subsystems. Each body moves to its pass's file.
#include "render/paint/PointSymbolHelpers.h"
#include "render/paint/VltPaint.h"


void VltPaint::DrawSymbolFrame(KwGdiContext* gdip, gfx::DC& dc, POINT centre, const RECT& rect, double angleDeg) {
  DrawSymbolFrameOn(gdip, dc, centre, rect, angleDeg, m_settings.drawPatRect);
}
